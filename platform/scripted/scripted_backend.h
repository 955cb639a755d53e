#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_display.h"
#include "platform/platform.h"
#include "platform/scripted/key_script.h"

// A headless session fed by a key script. Keys arrive when the program waits
// for one; a non-blocking read sees no key unless a <wait N> released them.
// When the script runs out at a wait for a key, the snapshot "final" is taken
// and the session ends with EXIT_OK; a snapshot that cannot be written ends
// it at once with EXIT_OUTPUT_ERROR (both by throwing SessionEnded).
class ScriptedBackend : public Platform {
public:
    // shotDirectory empty: snapshots are kept in memory only.
    ScriptedBackend(const PcDisplay& display, std::vector<ScriptEvent> script, std::string shotDirectory = {});

    std::optional<Key> pollKey() override;
    Key waitKey() override;
    void beep() override { ++beeps_; }

    int beeps() const { return beeps_; }
    long pollCount() const { return polls_; }
    // Copies of the display at each snapshot taken so far, by name, in order.
    const std::vector<std::pair<std::string, PcDisplay>>& snapshots() const { return snapshots_; }
    // The last snapshot of that name; throws std::out_of_range when there is none.
    const PcDisplay& snapshot(const std::string& name) const;

private:
    void takeSnapshot(const std::string& name);

    const PcDisplay& display_;
    std::vector<ScriptEvent> script_;
    std::string shotDirectory_;
    size_t next_ = 0;
    long countdown_ = -1;  // reads left before the keys after a wait arrive; -1 when none is armed
    bool released_ = false;  // keys after an elapsed wait are visible to non-blocking reads
    int beeps_ = 0;
    long polls_ = 0;
    std::vector<std::pair<std::string, PcDisplay>> snapshots_;
};
