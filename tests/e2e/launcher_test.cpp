// The real executable: options, scripted sessions with snapshot files, and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/exit_status.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// How a run ended and what it printed. The status is the exit status, or -1 if the command did not
// exit normally, a value no test expects.
struct Result {
    int status;
    std::string output;
};

// Runs the program with its messages in the result; with `fullDisk` its
// standard output goes to /dev/full.
Result runProgram(const std::string& arguments, bool fullDisk = false) {
    // The shell applies redirections from left to right. 2>&1 first points standard error at the
    // pipe, then >/dev/full moves standard output alone, so messages still reach the result; in
    // the other order they would be lost too. The arguments are not quoted, so the shell splits
    // them at spaces. Standard input is /dev/null, hence never a terminal.
    const std::string command =
        std::string(QUANDOMETRIX_BINARY) + " " + arguments + " </dev/null 2>&1" + (fullDisk ? " >/dev/full" : "");
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // The loop above has read to the end of the output, so the program cannot be stuck on a full
    // pipe while pclose waits for it. The value returned is a raw wait status, which the next line
    // decodes.
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

class LauncherTest : public ::testing::Test {
protected:
    // Writes the key script and returns its path. Each call replaces the same keys.txt, so a path
    // returned earlier leads to the newest text.
    std::string script(const std::string& text) {
        const fs::path path = dir / "keys.txt";
        std::ofstream(path) << text;
        return path.string();
    }
    // Gives the file's bytes, or an empty string if it cannot be opened, so a search in a snapshot
    // that was not written fails the test's expectation.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Declared before dir, which is initialised from it. Each test has its own fixture object and
    // so its own directory.
    TemporaryDirectory directory{"launcher"};
    const fs::path dir = directory.path();
};

TEST_F(LauncherTest, ScriptedSessionWritesSnapshotsAndEndsWithFinal) {
    // The script has no Q, so the session ends by running out of keys, and that is the ending that
    // writes final.json. The shot comes before <Right>, so start.json holds the cursor's first
    // position.
    const Result r = runProgram("--keys=" + script("<shot start><Right>") + " --shots=" + dir.string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string json = read(dir / "start.json");
    EXPECT_NE(json.find("\"mode\": \"text\""), std::string::npos);
    EXPECT_NE(json.find("\"cursor\": [23, 77]"), std::string::npos) << json;
    EXPECT_NE(json.find("╒════"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "final.json"));
    EXPECT_FALSE(fs::exists(dir / "start.png")) << "text screens have no pixels";
}

TEST_F(LauncherTest, QuitEndsWithStatusZeroAndNoFinalSnapshot) {
    // Q asks to quit and y confirms it. Unlike a script that runs out, this ending leaves no
    // final.json.
    const Result r = runProgram("--keys=" + script("Qy") + " --shots=" + dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir / "final.json"));
}

TEST_F(LauncherTest, NoGraphicsModeEndsAtOnceWithoutAMessage) {
    // The shot is the first thing in the script, so the absence of x.json shows that the program
    // ended before it took up the keys.
    const Result r = runProgram("--display=none --keys=" + script("<shot x>") + " --shots=" + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(fs::exists(dir / "x.json"));
}

// The four cases are an unknown option, an unknown value for a known option, --shots without
// --keys, and a key script that does not exist.
TEST_F(LauncherTest, BadOptionsAndScriptsAreRefusedWithStatus2) {
    for (const std::string& args : {std::string("--bogus"), std::string("--display=vga"), std::string("--shots=/tmp"),
                                    std::string("--keys=/nonexistent/keys.txt")}) {
        const Result r = runProgram(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("quandometrix:"), std::string::npos) << args << r.output;
        // The first line break must be the last character, so there is exactly one. Empty output
        // would pass here, since npos equals size() - 1 when the size is 0, but the check before
        // this one rules that out.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
    }
    const Result malformed = runProgram("--keys=" + script("ab\n<Nope>"));
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.output.find("line 2, column 1"), std::string::npos) << malformed.output;
    // A snapshot name too long for a file is refused before the session, not when its file is written.
    const Result longShot =
        runProgram("--keys=" + script("ab\nL<shot " + std::string(300, 'n') + ">") + " --shots=" + dir.string());
    EXPECT_EQ(longShot.status, 2);
    // The L takes column 1 of the second line, so the error is placed at column 2, where <shot
    // begins.
    EXPECT_NE(longShot.output.find("line 2, column 2"), std::string::npos) << longShot.output;
}

// --shots belongs to a scripted session: refused whether or not a terminal is there.
TEST_F(LauncherTest, ShotsWithoutKeysIsRefusedAlsoOnATerminal) {
    const std::string shots = "--shots=" + dir.string();
    const Result piped = runProgram(shots);
    EXPECT_EQ(piped.status, 2) << piped.output;
    EXPECT_NE(piped.output.find("--keys"), std::string::npos) << piped.output;
    // The same option again, now with a pseudo-terminal, so the refusal cannot come from the lack
    // of a terminal.
    PtyTerminal terminal({shots});
    EXPECT_EQ(terminal.waitForExit(), 2) << terminal.output();
    EXPECT_NE(terminal.output().find("--keys"), std::string::npos) << terminal.output();
    // Screen control sequences start with an escape character, so output without one shows that
    // the screen was never taken over.
    EXPECT_EQ(terminal.output().find('\x1b'), std::string::npos) << "no session was started: " << terminal.output();
}

TEST_F(LauncherTest, WithoutATerminalOrScriptItSaysSoAndExits2) {
    const Result r = runProgram("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("terminal"), std::string::npos) << r.output;
}

TEST_F(LauncherTest, ValuesFollowTheirOptionWithEqualsOrAsTheNextArgument) {
    const std::string keys = script("<shot start>");
    const fs::path shots = dir / "new";
    for (const std::string& separator : {std::string("="), std::string(" ")}) {
        // The second round would otherwise find the directory the first one made, and would not
        // show that the program makes it. In the first round there is nothing to remove, which is
        // no error.
        fs::remove_all(shots);
        const Result r = runProgram("--graphics" + separator + "mosaic --keys" + separator + keys + " --shots" +
                                    separator + shots.string());
        ASSERT_EQ(r.status, 0) << separator << r.output;
        EXPECT_TRUE(fs::is_directory(shots)) << "a missing snapshot directory is made";
        EXPECT_NE(read(shots / "start.json").find("\"cursor\": [23, 77]"), std::string::npos);
        // Status 1 proves that the value none was taken in, because this script run to its end
        // gives 0.
        EXPECT_EQ(runProgram("--display" + separator + "none --keys " + keys).status, 1) << separator;
    }
    // A value can be missing because the arguments end or because nothing follows the equals sign.
    // In the last case --shots= must not take --keys=x as its value, so the message has to name
    // --shots.
    const struct {
        const char* options;
        const char* message;
    } missingValues[] = {{"--keys", "--keys needs a value"},
                         {"--keys=", "--keys needs a value"},
                         {"--shots= --keys=x", "--shots needs a value"}};
    for (const auto& c : missingValues) {
        const Result r = runProgram(c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.options << ": " << r.output;
    }
}

TEST_F(LauncherTest, ASnapshotDirectoryNeedsAnExistingParent) {
    const std::string keys = script("<shot start>");
    std::ofstream(dir / "plain") << "a file";
    // The first path lacks its parent directory, and the second is already taken by a regular
    // file.
    for (const fs::path& shots : {dir / "missing" / "shots", dir / "plain"}) {
        const Result r = runProgram("--keys=" + keys + " --shots=" + shots.string());
        EXPECT_EQ(r.status, 2) << shots;
        EXPECT_NE(r.output.find("cannot make the snapshot directory"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir / "missing")) << "only the last component is made";
    }
}

// Every command ends through the one entry: what no command handles, and
// output that does not arrive, end it with the same statuses and one line.
TEST_F(LauncherTest, EveryCommandEndsWithTheStatusOfHowItEnded) {
    // Going up twice from the test data directory leads to the directory that also holds examples:
    // a/b/c gives a, then a/examples.
    const fs::path design = fs::path(QUANDOMETRIX_TEST_DATA).parent_path().parent_path() / "examples" / "newton8.qd";
    // A directory occupies the name the snapshot a needs, so writing it fails even for a user whom
    // file permissions do not stop.
    fs::create_directories(dir / "shots" / "a.json");
    const struct {
        std::string arguments;
        bool fullDisk;
        int status;
        std::string message;
    } cases[] = {
        {"--keys=" + script("Qy"), false, EXIT_OK, ""},
        {"--display=none --keys=" + script("Qy"), false, EXIT_NO_GRAPHICS_MODE, ""},
        {"--bogus", false, EXIT_USAGE, "quandometrix: unknown option '--bogus' (see --help)\n"},
        {"report --bogus", false, EXIT_USAGE, "quandometrix report: unknown option '--bogus'\n"},
        {"--help", true, EXIT_OUTPUT_ERROR, "quandometrix: cannot write the output\n"},
        {"report " + design.string(), true, EXIT_REPORT_NOT_WRITTEN, "quandometrix: cannot write the output\n"},
        {"--keys=" + script("<shot a>Qy") + " --shots=" + (dir / "shots").string(), false, EXIT_OUTPUT_ERROR,
         "quandometrix: cannot write the snapshot " + (dir / "shots" / "a.json").string() + "\n"},
    };
    // The whole output is compared, so an extra line fails as well as a wrong one. EXPECT lets the
    // remaining cases run after a failure.
    for (const auto& c : cases) {
        const Result r = runProgram(c.arguments, c.fullDisk);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_EQ(r.output, c.message) << c.arguments;
    }
}

TEST_F(LauncherTest, HelpAndVersion) {
    const Result help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    // The leading line break ties each option to the start of a line. The blanks pad every option
    // to 21 characters, so the descriptions must begin in one column.
    for (const char* line : {"\n  --display=ADAPTER  ", "\n  --graphics=HOW     ", "\n  --keys=FILE        ",
                             "\n  --shots=DIR        ", "\n  --help             ", "\n  --version          ",
                             "\nExit status: 0 ", "quandometrix(1)"})
        EXPECT_NE(help.output.find(line), std::string::npos) << line << "\n" << help.output;
    const Result v = runProgram("--version");
    EXPECT_EQ(v.status, 0);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test of the prefix.
    EXPECT_EQ(v.output.rfind("quandometrix ", 0), 0u) << v.output;
}

}  // namespace
