#pragma once
// What the terminal key decoder makes of bytes, in a form a failed test prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

// The keys as "<code>" for a character and "<0,scan>" for an extended key.
inline std::string describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& k : keys) {
        text += k.isExtended() ? "<0," : "<";
        text += std::to_string(k.isExtended() ? k.scan : k.code);
        text += ">";
    }
    return text;
}

// Every key the bytes give, the last sequence settled as after the Escape time-out.
inline std::vector<Key> decodeAll(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    std::vector<Key> keys;
    while (const auto key = decoder.next(false)) keys.push_back(*key);
    while (const auto key = decoder.next(true)) keys.push_back(*key);
    return keys;
}

// The bytes decode into exactly these keys.
inline void expectDecoded(const std::string& bytes, const std::vector<Key>& keys, const std::string& what) {
    EXPECT_EQ(describe(decodeAll(bytes)), describe(keys)) << what << " bytes " << ::testing::PrintToString(bytes);
}
inline void expectDecoded(const std::string& bytes, Key key, const std::string& what) {
    expectDecoded(bytes, std::vector<Key>{key}, what);
}
