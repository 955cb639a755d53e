// Any byte stream from a terminal through the key decoder, fed whole and fed
// one byte at a time as slow reads give it. Either way every key is a
// character or an extended key with a scan code, there are never more keys
// than bytes, a pasted key is a printable character, and once the Escape
// time-out has settled the stream nothing is left pending.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "key decoder fuzzer: %s (%zu bytes)\n", what, bytes.size());
    std::abort();
}

void check(const KeyDecoder& decoder, const Key& key, std::string_view bytes) {
    if (key.isExtended() && key.scan == 0) fail("an extended key without a scan code", bytes);
    if (decoder.pasted() && (key.isExtended() || key.code < 0x20 || key.code == 0x7f))
        fail("a pasted key that is no printable character", bytes);
}

// The keys of the stream fed in pieces of `piece` bytes; the last sequence
// settled as after the Escape time-out.
size_t decodeInPieces(std::string_view bytes, size_t piece) {
    KeyDecoder decoder;
    size_t keys = 0;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.substr(at, piece));
        while (const auto key = decoder.next(false)) {
            check(decoder, *key, bytes);
            ++keys;
        }
    }
    while (const auto key = decoder.next(true)) {
        check(decoder, *key, bytes);
        ++keys;
    }
    if (decoder.hasPending()) fail("bytes left pending after the time-out", bytes);
    if (keys > bytes.size()) fail("more keys than bytes", bytes);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decodeInPieces(bytes, size == 0 ? 1 : size);
    decodeInPieces(bytes, 1);
    return 0;
}
