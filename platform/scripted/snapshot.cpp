/*
 * Saves a display's state as JSON and, in graphics mode, a PNG beside it, stopping at the first
 * file that fails.
 */
#include "platform/scripted/snapshot.h"

#include <fstream>

#include "platform/pc_display.h"
#include "platform/png_writer.h"

std::string writeSnapshot(const PcDisplay& display, const std::string& directory, const std::string& name) {
    const std::string base = directory + "/" + name;
    std::ofstream json(base + ".json", std::ios::binary | std::ios::trunc);
    json << snapshotJson(display);
    // Closing flushes the buffered text, so the test below also catches a failed last write.
    json.close();
    if (!json) return base + ".json";
    if (display.inGraphicsMode() && !writeDisplayPng(display, base + ".png")) return base + ".png";
    return {};
}
