// The temporaries an interrupted Save leaves are removed at the next start;
// nothing else is, however like one it looks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/stray_temporaries.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr time_t AN_HOUR = 3600;

void makeFile(const std::string& path, time_t age) {
    std::ofstream(path) << "part of a design";
    const time_t when = time(nullptr) - age;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::set<std::string> namesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

// A folder holding two stray temporaries and what must stay: a Save's
// temporary of a moment ago, names one letter off, a directory, a link.
void fillFolder(const std::string& dir) {
    makeFile(dir + "/.qd-aB3xYz", AN_HOUR);
    makeFile(dir + "/.qd-PPPPPP", 2 * AN_HOUR);
    makeFile(dir + "/.qd-young1", 0);
    makeFile(dir + "/.qd-abc12", AN_HOUR);
    makeFile(dir + "/.qd-abc1234", AN_HOUR);
    makeFile(dir + "/.qd-ab_123", AN_HOUR);
    makeFile(dir + "/.QD-abcdef", AN_HOUR);
    makeFile(dir + "/x.qd-abcdef", AN_HOUR);
    makeFile(dir + "/design.qd", AN_HOUR);
    fs::create_directory(dir + "/.qd-folder");
    makeFile(dir + "/linked.qd", AN_HOUR);
    fs::create_symlink("linked.qd", dir + "/.qd-link01");
    const struct timespec old[2] = {{time(nullptr) - AN_HOUR, 0}, {time(nullptr) - AN_HOUR, 0}};
    utimensat(AT_FDCWD, (dir + "/.qd-link01").c_str(), old, AT_SYMLINK_NOFOLLOW);
}

const std::set<std::string> KEPT = {".qd-young1", ".qd-abc12", ".qd-abc1234", ".qd-ab_123", ".QD-abcdef", "x.qd-abcdef",
                                    "design.qd",  ".qd-folder", "linked.qd",  ".qd-link01"};

TEST(StrayTemporaries, OnlyTheProgramsOwnOldTemporariesGo) {
    TemporaryDirectory folder("strays");
    fillFolder(folder.path());
    removeStrayTemporaries(folder.path());
    EXPECT_EQ(namesIn(folder.path()), KEPT);
}

// The program removes them from its design folder, the current directory, as it starts.
TEST(StrayTemporaries, TheProgramRemovesThemAtStart) {
    TemporaryDirectory folder("strays-start");
    fillFolder(folder.path());
    std::ofstream(folder.path() + "/quit.keys") << "QY";
    const std::string command =
        "cd '" + folder.path() + "' && " + QUANDOMETRIX_BINARY + " --keys=quit.keys --shots=. >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::set<std::string> expected = KEPT;
    expected.insert("quit.keys");
    std::set<std::string> names = namesIn(folder.path());
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".json") || name.ends_with(".png"); });
    EXPECT_EQ(names, expected);
}

}  // namespace
