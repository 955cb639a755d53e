/*
 * Plays a parsed key script to the program; both kinds of read advance the same position, next_. A
 * non-blocking read yields keys only after a wait has run down, while a waiting read goes straight
 * to the next key, skipping waits and taking snapshots on the way.
 */
#include "platform/scripted/scripted_backend.h"

#include <stdexcept>

#include "platform/pc_display.h"
#include "platform/scripted/snapshot.h"

ScriptedBackend::ScriptedBackend(const PcDisplay& display, std::vector<ScriptEvent> script, std::string shotDirectory)
    : display_(display), script_(std::move(script)), shotDirectory_(std::move(shotDirectory)) {}

void ScriptedBackend::takeSnapshot(const std::string& name) {
    // The copy is stored before the files are written, so it is there even when writing fails and
    // throws.
    snapshots_.emplace_back(name, display_);
    if (shotDirectory_.empty()) return;
    if (const std::string unwritten = writeSnapshot(display_, shotDirectory_, name); !unwritten.empty())
        throw SessionEnded{EXIT_OUTPUT_ERROR, "cannot write the snapshot " + unwritten};
}

const PcDisplay& ScriptedBackend::snapshot(const std::string& name) const {
    for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it)
        if (it->first == name) return it->second;
    throw std::out_of_range("no snapshot named " + name);
}

std::optional<Key> ScriptedBackend::pollKey() {
    ++polls_;
    while (next_ < script_.size()) {
        const ScriptEvent& event = script_[next_];
        if (event.kind == ScriptEvent::Kind::Wait) {
            // With <wait 2> two polls return nothing and the third returns the key behind it.
            if (countdown_ < 0) countdown_ = event.waitReads;
            if (countdown_ > 0) {
                --countdown_;
                return std::nullopt;
            }
            countdown_ = -1;
            released_ = true;
            ++next_;
            continue;
        }
        if (event.kind == ScriptEvent::Kind::Key && released_) {
            ++next_;
            return event.key;
        }
        break;
    }
    // A snapshot ends the release, so keys behind it need waitKey or another wait.
    released_ = false;
    return std::nullopt;
}

Key ScriptedBackend::waitKey() {
    // Drops a wait that polls have partly counted down; the loop then steps over it.
    countdown_ = -1;
    released_ = false;
    while (next_ < script_.size()) {
        const ScriptEvent& event = script_[next_++];
        if (event.kind == ScriptEvent::Kind::Key) return event.key;
        if (event.kind == ScriptEvent::Kind::Shot) takeSnapshot(event.shotName);
    }
    takeSnapshot("final");
    throw SessionEnded{EXIT_OK};
}
