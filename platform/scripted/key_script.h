#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

// One step of a key script: a key, a snapshot, or a wait before the keys
// that follow become visible to non-blocking reads.
struct ScriptEvent {
    enum class Kind { Key, Shot, Wait } kind;
    Key key{};
    std::string shotName;
    long waitReads = 0;
};

struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the key-script notation; throws KeyScriptError naming line and column.
std::vector<ScriptEvent> parseKeyScript(std::string_view text);
