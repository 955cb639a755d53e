// Files that a careless or hostile user puts where a design should be, and
// names at the edge of what the file system allows. Load runs in the real
// program as a child process, so that a hang or a runaway allocation shows
// as a time-out or a peak memory far above what the program needs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/shell_command.h"

#if defined(__SANITIZE_ADDRESS__)
#define QMX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMX_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string NEW_TWO_SURFACES = "N2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>";
const std::string TWO_SURFACE_FILE =
    " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n";
const std::string COULD_NOT_BE_READ = "    The file could not be read";
const std::string NOT_A_DESIGN = "    Not a valid design file";
const std::string NOT_SAVED = "    The design was not saved";

// Far above what the program needs (a few megabytes, more under the sanitizers).
constexpr long MEMORY_BOUND_KB = 400 * 1024;
constexpr auto TIME_BOUND = std::chrono::seconds(20);

struct ChildRun {
    bool finished = false;  // within TIME_BOUND
    int status = -1;
    long peakKb = 0;
    std::string errors;
};

// The program with these options, its standard error kept; killed when it
// runs past the time bound. A non-zero addressSpace limits its memory.
ChildRun runProgram(const std::vector<std::string>& options, const std::string& errorsPath, rlim_t addressSpace = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        const int fd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(QUANDOMETRIX_BINARY)};
        for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
        argv.push_back(nullptr);
        execv(QUANDOMETRIX_BINARY, argv.data());
        _exit(127);
    }
    ChildRun run;
    const auto deadline = Clock::now() + TIME_BOUND;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            run.errors = fileContents(errorsPath);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.finished = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    run.errors = fileContents(errorsPath);
    return run;
}

struct HostileFile {
    const char* what;
    std::function<void(const std::string& path)> make;  // makes DIR/x.qd
    std::string message;
};
void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.what; }


class HostileLoad : public testing::TestWithParam<HostileFile> {
protected:
    TemporaryDirectory directory_{"hostile"};
    const std::string dir_ = directory_.prefix();
};

// A design is made, Load is pointed at the hostile file, and the design is
// saved afterwards: the saved file shows that the design in memory survived.
TEST_P(HostileLoad, IsRefusedPromptlyAndTheDesignIsKept) {
    const HostileFile& c = GetParam();
    c.make(dir_ + "x.qd");
    fs::create_directory(dir_ + "shots");
    const std::string script = dir_ + "keys.txt";
    std::ofstream(script) << "<F10>" << dir_ << "<Enter>" << NEW_TWO_SURFACES << "Lx<Enter><shot refused>Skept<Enter>";
    const ChildRun run = runProgram({"--keys=" + script, "--shots=" + dir_ + "shots"}, dir_ + "errors.txt");
    ASSERT_TRUE(run.finished) << c.what << ": the program did not finish within the time bound";
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.errors;
    EXPECT_LT(run.peakKb, MEMORY_BOUND_KB) << c.what;
    const std::string refused = fileContents(dir_ + "shots/refused.json");
    EXPECT_NE(refused.find(c.message), std::string::npos) << c.what << "\n" << refused;
    EXPECT_EQ(fileContents(dir_ + "kept.qd"), TWO_SURFACE_FILE) << c.what;
}

void makeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void linkToDevZero(const std::string& path) { fs::create_symlink("/dev/zero", path); }
void makeDirectory(const std::string& path) { fs::create_directory(path); }
void makeSparseTwoGigabytes(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);
    close(fd);
}
// A real design followed by more than the most Load reads.
void designAndMegabytes(const std::string& path) {
    std::ofstream(path, std::ios::binary) << TWO_SURFACE_FILE << std::string(size_t{1} << 20, ' ');
}
void binaryNoise(const std::string& path) {
    std::string noise;
    for (int i = 0; i < 70000; ++i) noise += static_cast<char>((i * 7919) % 256);
    std::ofstream(path, std::ios::binary) << noise;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileLoad,
    testing::Values(HostileFile{"a FIFO without a writer", makeFifo, COULD_NOT_BE_READ},
                    HostileFile{"a link to /dev/zero", linkToDevZero, COULD_NOT_BE_READ},
                    HostileFile{"a directory", makeDirectory, COULD_NOT_BE_READ},
                    HostileFile{"a sparse file of 2 GB", makeSparseTwoGigabytes, NOT_A_DESIGN},
                    HostileFile{"a design padded past 1 MiB", designAndMegabytes, NOT_A_DESIGN},
                    HostileFile{"binary noise", binaryNoise, NOT_A_DESIGN}),
    [](const testing::TestParamInfo<HostileFile>& param) {
        std::string name;
        for (const char ch : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(HostileKeyScript, EndlessScriptIsRefusedWithinBounds) {
    TemporaryDirectory directory("hostile");
    const ChildRun run = runProgram({"--keys=/dev/zero"}, directory.prefix() + "errors.txt");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.peakKb, MEMORY_BOUND_KB);
    EXPECT_EQ(run.errors, "quandometrix: key script /dev/zero is larger than 1 MiB\n");
}

// Out of memory where no command expects it: the report names it and the
// status is that of a fatal error. (The sanitizers need more address space
// than any limit that would show it.)
TEST(HostileKeyScript, OutOfMemoryEndsWithAReport) {
#ifdef QMX_ADDRESS_SANITIZER
    GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#endif
    TemporaryDirectory directory("hostile");
    const std::string script = directory.prefix() + "keys.txt";
    std::ofstream(script) << std::string(1000000, 'x');  // a million keys need more than the limit
    const ChildRun run = runProgram({"--keys=" + script}, directory.prefix() + "errors.txt", rlim_t{32} << 20);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "quandometrix: ended by an unexpected error (std::bad_alloc); the design in memory was not saved\n");
}

TEST(OutputErrors, HelpAndVersionIntoAFullDiskFail) {
    for (const char* option : {"--help", "--version"}) {
        const std::string command = std::string(QUANDOMETRIX_BINARY) + " " + option + " > /dev/full";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 4) << option;
    }
    const std::string command = std::string(QUANDOMETRIX_BINARY) + " --help > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

class FileNames : public testing::Test {
protected:
    ScriptedSession session(const std::string& keys) const {
        return ScriptedSession("<F10>" + dir_ + "<Enter>" + NEW_TWO_SURFACES + keys);
    }
    TemporaryDirectory directory_{"names"};
    const std::string dir_ = directory_.prefix();
};

// "Müller" typed in code page 437 (ü is 129) is saved, listed and loaded under
// its UTF-8 name; names that code page 437 cannot show get a stand-in.
TEST_F(FileNames, AccentedNameSavesListsAndLoads) {
    std::ofstream(dir_ + "\xe6\x97\xa5\xe6\x9c\xac.qd") << TWO_SURFACE_FILE;  // two CJK letters
    std::ofstream(dir_ + "bad\xff.qd") << TWO_SURFACE_FILE;                     // no UTF-8 at all
    ScriptedSession s = session("SM\x81ller<Enter>L<shot listed>M\x81ller<Enter><shot loaded>SM\x81ller<Enter>");
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(fileContents(dir_ + "M\xc3\xbcller.qd"), TWO_SURFACE_FILE);
    std::vector<std::string> shown;
    for (const auto& entry : fs::directory_iterator(dir_)) shown.push_back(entry.path().filename().string());
    EXPECT_EQ(shown.size(), 3u) << "no file under another name, no temporary left";

    const PcDisplay& listed = s.shot("listed");
    std::string names;
    for (int column : {1, 19, 37}) names += textAt(listed, 3, column, column + 7) + "|";
    for (const std::string name : {"M\x81ller  |", "??      |", "bad?    |"})
        EXPECT_NE(names.find(name), std::string::npos) << name << screenDump(listed);
    EXPECT_EQ(textAt(s.shot("loaded"), 1, 1, 8), " M\x81ller ") << screenDump(s.shot("loaded"));
    EXPECT_EQ(s.state().design.designName, "M\x81ller");
}

TEST_F(FileNames, SaveThroughASymbolicLinkReplacesItsTarget) {
    fs::create_directory(dir_ + "real");
    std::ofstream(dir_ + "real/target.qd") << "old";
    fs::create_symlink("real/target.qd", dir_ + "link.qd");
    ScriptedSession s = session("Slink<Enter>");
    ASSERT_EQ(s.run(), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ + "link.qd"));
    EXPECT_EQ(fileContents(dir_ + "real/target.qd"), TWO_SURFACE_FILE);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "real"), fs::directory_iterator{}), 1) << "no temporary left";
}

TEST_F(FileNames, ReadOnlyFileIsNotOverwritten) {
    std::ofstream(dir_ + "locked.qd") << "old";
    fs::permissions(dir_ + "locked.qd", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedSession s = session("Slocked<Enter><shot refused>");
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(fileContents(dir_ + "locked.qd"), "old");
    EXPECT_EQ(textAt(s.shot("refused"), 24, 1, static_cast<int>(NOT_SAVED.size())), NOT_SAVED) << screenDump(s.shot("refused"));
    EXPECT_EQ(s.state().design.designName, "NEW DESIGN") << "the name stays as it was";
}

TEST_F(FileNames, NameOfTheLongestLegalLengthIsSaved) {
    const std::string stem(255 - 3, 'n');  // with ".qd", 255 bytes: the most a name may have
    ScriptedSession s = session("S" + stem + "<Enter><shot saved>");
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(fileContents(dir_ + stem + ".qd"), TWO_SURFACE_FILE);
    EXPECT_EQ(s.state().design.designName, stem);
}

}  // namespace
