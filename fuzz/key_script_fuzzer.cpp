// Any text as a key script. It parses or is refused with a message that
// names the line and column; a parsed script has no more events than the
// text has bytes, its snapshot names are usable file names and its waits
// are not negative. (A NUL byte is typed as it stands, like every byte.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/scripted/key_script.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "key script fuzzer: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    try {
        events = parseKeyScript(text);
    } catch (const KeyScriptError& e) {
        if (!std::string_view(e.what()).starts_with("key script, line ")) fail(std::string("refusal without its place: ") + e.what());
        return 0;
    }
    if (events.size() > size) fail("more events than bytes");
    for (const ScriptEvent& event : events) {
        if (event.kind == ScriptEvent::Kind::Shot &&
            (event.shotName.empty() || event.shotName.front() == '.' || event.shotName.find('/') != std::string::npos))
            fail("snapshot name " + event.shotName);
        if (event.kind == ScriptEvent::Kind::Wait && event.waitReads < 0) fail("a negative wait");
    }
    return 0;
}
