// The report command's output files and names through the real executable:
// outputs that would overwrite the design or each other are refused, every
// file is written whole or none of them, and a name's control characters
// never reach the terminal raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "platform/exit_status.h"
#include "tests/support/design_builder.h"
#include "tests/support/command_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A Cassegrain that traces, and the same with a secondary too small for its field.
const std::vector<SurfaceValues> TRACES = {{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}};
const std::vector<SurfaceValues> FIELD_MISSES = {{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}};

// Everything a folder holds, hidden files and subfolders too: each entry's
// path with its kind and its bytes (a link's target).
std::map<std::string, std::string> folderState(const std::string& folder) {
    std::map<std::string, std::string> state;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            state[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            state[name] = "folder";
        } else {
            state[name] = "file " + fileContents(entry.path().string());
        }
    }
    return state;
}

std::string listing(const std::map<std::string, std::string>& state) {
    std::string text;
    for (const auto& [name, what] : state) text += name + ": " + what.substr(0, what.find(' ') + 1) + "\n";
    return text;
}

// A report's arguments and the words of the one line that refuses them.
struct RefusedReport {
    std::string args;
    std::string message;
};

class ReportOutputsTest : public ::testing::Test {
protected:
    CommandRun report(const std::string& args, const std::string& folder = "") {
        return runProgramIn(dir.path() + folder, "report " + args);
    }
    void writeDesign(const std::string& path, const std::vector<SurfaceValues>& surfaces, double aperture = 10,
                     double field = 0.5) {
        OpticalDesign design;
        buildDesign(design, surfaces, aperture, field);
        std::ofstream(dir.path() + "/" + path, std::ios::binary) << designFileText(design);
    }
    void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(dir.path() + "/" + path, std::ios::binary) << text;
    }
    std::string at(const std::string& path) const { return dir.path() + "/" + path; }

    // Runs the report and checks that it was refused with one line naming
    // `message`, printed nothing and left the folder exactly as it was.
    void expectRefusedUntouched(const std::string& args, int status, const std::string& message) {
        const auto before = folderState(dir.path());
        const CommandRun run = report(args);
        EXPECT_EQ(run.status, status) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err.find("quandometrix"), 0u) << args << ": " << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << args << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << args << ": one line: " << run.err;
        const auto after = folderState(dir.path());
        EXPECT_EQ(after, before) << args << "\nbefore:\n" << listing(before) << "after:\n" << listing(after);
    }

    TemporaryDirectory dir{"report-outputs"};
};

TEST_F(ReportOutputsTest, AnOutputThatReachesTheDesignOrAnotherOutputIsRefused) {
    writeDesign("victim.qd", TRACES);
    writeDesign("UPPER.QD", TRACES);
    fs::create_directory(at("sub"));
    fs::create_symlink("victim.qd", at("to-victim.svg"));
    fs::create_symlink("later.png", at("to-later.svg"));  // a link to a file not yet made
    writeFile("old.png", "an older picture");
    fs::create_hard_link(at("old.png"), at("same-inode.svg"));
    const RefusedReport cases[] = {
        {"--layout=victim.qd victim.qd", "--layout=victim.qd would overwrite the design file"},
        {"--layout=victim.qd victim", "would overwrite the design file"},
        {"--spots=./victim.qd victim.qd", "--spots=./victim.qd would overwrite the design file"},
        {"--layout=sub/../victim.qd victim.qd", "would overwrite the design file"},
        {"--layout=to-victim.svg victim.qd", "--layout=to-victim.svg would overwrite the design file"},
        {"--layout=" + at("victim.qd") + " victim.qd", "would overwrite the design file"},
        // The file read, whose extension is in another case than the name typed.
        {"--layout=UPPER.QD UPPER", "--layout=UPPER.QD would overwrite the design file"},
        {"--spots=same.png --layout=same.png victim.qd", "--spots=same.png and --layout=same.png name the same file"},
        {"--spots=new.png --layout=./sub/../new.png victim.qd", "name the same file"},
        {"--spots=later.png --layout=to-later.svg victim.qd", "name the same file"},
        {"--spots=old.png --layout=same-inode.svg victim.qd", "--spots=old.png and --layout=same-inode.svg name the same file"},
    };
    for (const auto& c : cases) expectRefusedUntouched(c.args, EXIT_USAGE, c.message);
}

// Every output goes to a temporary first: when one cannot be written, the
// others are not made or keep their old contents, and no temporary stays.
TEST_F(ReportOutputsTest, WhenAnOutputCannotBeWrittenNoneIsLeftBehind) {
    writeDesign("cass.qd", TRACES);
    writeDesign("missing.qd", FIELD_MISSES, 10, 10);
    fs::create_directory(at("folder.svg"));
    writeFile("locked.svg", "a drawing to keep");
    fs::permissions(at("locked.svg"), fs::perms::owner_read | fs::perms::group_read);
    writeFile("spots.png", "the last picture");
    const RefusedReport cases[] = {
        {"--spots=spots.png --layout=nowhere/l.svg cass.qd", "cannot write nowhere/l.svg"},
        {"--spots=new.png --layout=folder.svg cass.qd", "cannot write folder.svg"},
        {"--spots=spots.png --layout=locked.svg cass.qd", "cannot write locked.svg"},
        {"--spots=nowhere/s.png --layout=new.svg cass.qd", "cannot write nowhere/s.png"},
        // A design that does not trace: its layout would still be written, but not without the rest.
        {"--spots=new.png --layout=nowhere/l.svg missing.qd", "cannot write nowhere/l.svg"},
        {"--layout=new.svg --spots=new.png missing.qd >/dev/full", "cannot write the output"},
        // A report that does not reach stdout keeps none of its files.
        {"--spots=spots.png --layout=new.svg cass.qd >/dev/full", "cannot write the output"},
        {"--format=json --spots=new.png cass.qd >/dev/full", "cannot write the output"},
    };
    for (const auto& c : cases) expectRefusedUntouched(c.args, EXIT_REPORT_NOT_WRITTEN, c.message);

    // The same outputs where they can be written: both replaced, nothing else made.
    const auto before = folderState(dir.path());
    const CommandRun run = report("--spots=spots.png --layout=new.svg cass.qd");
    ASSERT_EQ(run.status, EXIT_OK) << run.err;
    const auto after = folderState(dir.path());
    EXPECT_EQ(after.size(), before.size() + 1) << listing(after);
    EXPECT_EQ(fileContents(at("spots.png")).substr(1, 3), "PNG");
    EXPECT_NE(fileContents(at("new.svg")).find("<svg"), std::string::npos);
}

// A name holding a terminal's control sequences (retitle, clear) is shown as
// the screens show it, in the text report, the SVG and the messages; the
// JSON keeps the name itself, escaped.
TEST_F(ReportOutputsTest, ControlCharactersOfANameNeverReachTheTerminalRaw) {
    const std::string name = "t\x1b]0;owned\x07\x1b[2J\x7f\xc2\x9bz";
    const std::string shown = "t\xe2\x86\x90]0;owned\xe2\x80\xa2\xe2\x86\x90[2J\xe2\x8c\x82?z";  // ← • ⌂ and C1 CSI as '?'
    writeDesign(name + ".qd", TRACES);
    const std::string file = "'" + name + ".qd'";

    const CommandRun text = report(file);
    ASSERT_EQ(text.status, EXIT_OK) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "QUANDOMETRIX design report: " + shown);
    EXPECT_EQ(text.out.find_first_of("\x1b\x07\x7f"), std::string::npos);
    EXPECT_EQ(text.out.find("\xc2\x9b"), std::string::npos);

    const CommandRun json = report("--format=json --layout=layout.svg " + file);
    ASSERT_EQ(json.status, EXIT_OK) << json.err;
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << "JSON escapes it as \\u001b";
    EXPECT_EQ(Json::parse(json.out)["design"], name);
    EXPECT_NE(fileContents(at("layout.svg")).find("<title>" + shown + ": layout</title>"), std::string::npos);

    const CommandRun missing = report("'x\x1b[2J.qd'");
    EXPECT_EQ(missing.status, EXIT_USAGE);
    EXPECT_EQ(missing.err, "quandometrix report: cannot read x\xe2\x86\x90[2J.qd: no such file\n");
}

}  // namespace
