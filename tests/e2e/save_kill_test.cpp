// Killing the program while it saves, at any moment, leaves the design file
// as it was before that save or as that save writes it, whole. A child process
// saves two different designs in turn through the Save command; it is killed
// with SIGKILL at random moments, and the file is then read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "design/design_file.h"
#include "platform/file_system.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"
#include "tests/support/temporary_directory.h"

namespace {

// Answers every question with the same file name.
class FileNameKeyboard : public Platform {
public:
    std::optional<Key> pollKey() override { return std::nullopt; }
    Key waitKey() override {
        const Key key = Key::character(static_cast<uint8_t>(answer_[next_]));
        next_ = (next_ + 1) % answer_.size();
        return key;
    }
    void beep() override {}

private:
    std::string answer_ = "scope\r";
    size_t next_ = 0;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

OpticalDesign smallDesign() {
    OpticalDesign design;
    buildDesign(design, {{48, 0, 0, 24}, {0, 0, 0, 0}}, 6, 0);
    return design;
}

OpticalDesign largeDesign() {
    std::vector<SurfaceValues> surfaces;
    for (int i = 1; i < MAX_SURFACES; ++i)
        surfaces.push_back({400.0 + i / 3.0, 0.125 * i, i % 3 ? 0.0 : 2.5, 50 + i / 7.0});
    surfaces.push_back({0, 0, 1.25, 0});
    OpticalDesign design;
    buildDesign(design, surfaces, 6.1, 0.37);
    return design;
}

// Saves the two designs in turn for ever; writes one byte to `ready` after the first save.
[[noreturn]] void saveForEver(const std::string& prefix, int ready) {
    ProgramState state(DisplayAdapter::Ega);
    FileNameKeyboard keyboard;
    state.platform = &keyboard;
    state.designPathPrefix = prefix;
    const OpticalDesign designs[2] = {smallDesign(), largeDesign()};
    for (long i = 0;; ++i) {
        state.design = designs[i % 2];
        runSaveCommand(state);
        if (i == 0 && write(ready, "s", 1) != 1) _exit(2);
    }
}

TEST(SaveKill, TheFileIsAlwaysTheOldOrTheNewDesignWhole) {
    const TemporaryDirectory directory("savekill");
    const std::string dir = directory.path();
    const std::string target = dir + "/scope.qd";
    const std::string smallText = designFileText(smallDesign());
    const std::string largeText = designFileText(largeDesign());
    ASSERT_NE(smallText.size(), largeText.size());

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int seenSmall = 0, seenLarge = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int trial = 0; trial < 300 && std::chrono::steady_clock::now() < deadline; ++trial) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            saveForEver(dir + "/", pipeEnds[1]);
        }
        close(pipeEnds[1]);
        char byte = 0;
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1) << "the child did not save";
        close(pipeEnds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";

        const std::string text = readFile(target);
        if (text == smallText)
            ++seenSmall;
        else if (text == largeText)
            ++seenLarge;
        else
            FAIL() << "after kill " << trial << " the file is neither design, " << text.size() << " bytes:\n" << text;
    }
    // The kills fell both after saves of the one design and after saves of the other.
    EXPECT_GT(seenSmall, 0);
    EXPECT_GT(seenLarge, 0);
    // Unfinished temporary files of killed saves are never listed as designs.
    const DirectoryListing listing = listMatching(dir + "/", ".qd");
    ASSERT_EQ(listing.error, PlatformError::None);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].baseName, "scope");
}

}  // namespace
