// Design file names and sizes at their edges, through the real program: the
// extension in another case with and without a folder, Save through a chain
// of symbolic links, and a file of exactly the largest size Load reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "design/design_file.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

std::string designText(double radius) {
    OpticalDesign design;
    buildDesign(design, {{radius, 1, 0, radius / 2}, {0, 0, 0, 0}}, 6, 0);
    return designFileText(design);
}

// The radius of surface 1 as the text report lists it.
std::string listedRadius(const std::string& report) {
    const size_t at = report.find("\n        1 ");
    return at == std::string::npos ? "" : report.substr(at + 10, 14);
}

class DesignFilePaths : public ::testing::Test {
protected:
    void write(const std::string& path, const std::string& text) { std::ofstream(dir.prefix() + path, std::ios::binary) << text; }
    TemporaryDirectory dir{"paths"};
};

TEST_F(DesignFilePaths, ExtensionInAnotherCaseWithAFolder) {
    fs::create_directory(dir.prefix() + "d");
    write("d/UPPER.QD", designText(96));
    for (const char* name : {"d/UPPER.QD", "d/UPPER.qd", "d/UPPER"}) {
        const CommandRun run = runProgramIn(dir.path(), std::string("report ") + name);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_NE(run.out.find("design report: UPPER\n"), std::string::npos) << name << "\n" << run.out;
        EXPECT_EQ(listedRadius(run.out), "     96.000000") << name << "\n" << run.out;
    }
    ScriptedSession session("<F10>" + dir.prefix() + "d/<Enter>LUPPER<Enter><shot loaded>");
    ASSERT_EQ(session.run(), 0);
    EXPECT_EQ(session.state().design.designName, "UPPER");
    EXPECT_EQ(session.state().design.surface(1).radius, 96) << screenDump(session.shot("loaded"));
}

// Run from the folder that holds the file, with a design of the same name in
// the folder above it: the name must lead to the file beside the program.
TEST_F(DesignFilePaths, ExtensionInAnotherCaseWithoutAFolder) {
    fs::create_directory(dir.prefix() + "d");
    write("d/UPPER.QD", designText(96));
    write("UPPER.QD", designText(64));
    const std::string here = dir.prefix() + "d";
    for (const char* name : {"UPPER.QD", "UPPER"}) {
        const CommandRun run = runProgramIn(here, std::string("report ") + name);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(listedRadius(run.out), "     96.000000") << name << "\n" << run.out;
    }
    write("d/keys.txt", "LUPPER<Enter><shot loaded>D<shot listing>");
    const CommandRun session = runProgramIn(here, "--keys=keys.txt --shots=shots");
    EXPECT_EQ(session.status, 0) << session.err;
    EXPECT_NE(fileContents(here + "/shots/listing.json").find("96"), std::string::npos)
        << fileContents(here + "/shots/listing.json");
}

// Save follows every link of a chain and replaces the file at its end; both
// links stay links to where they pointed.
TEST_F(DesignFilePaths, SaveThroughAChainOfTwoLinksReplacesTheFinalTarget) {
    fs::create_directories(dir.prefix() + "middle");
    fs::create_directories(dir.prefix() + "real");
    write("real/target.qd", "old");
    const std::string finalTarget = dir.prefix() + "real/target.qd";
    fs::create_symlink(finalTarget, dir.prefix() + "middle/second.qd");  // absolute
    fs::create_symlink("middle/second.qd", dir.prefix() + "first.qd");   // relative to its folder
    ScriptedSession session("<F10>" + dir.prefix() + "<Enter>N2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>Sfirst<Enter>");
    ASSERT_EQ(session.run(), 0);
    ASSERT_TRUE(fs::is_symlink(dir.prefix() + "first.qd"));
    ASSERT_TRUE(fs::is_symlink(dir.prefix() + "middle/second.qd"));
    EXPECT_EQ(fs::read_symlink(dir.prefix() + "first.qd"), "middle/second.qd");
    EXPECT_EQ(fs::read_symlink(dir.prefix() + "middle/second.qd"), finalTarget);
    EXPECT_EQ(fileContents(finalTarget), designFileText(session.state().design));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.prefix() + "middle"), fs::directory_iterator{}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.prefix() + "real"), fs::directory_iterator{}), 1)
        << "no temporary left";
}

// A design padded with blanks after its last number (which Load does not
// read) to exactly the largest size Load reads, and to one byte more.
TEST_F(DesignFilePaths, FileOfExactlyTheSizeLimitIsReadAndOneByteMoreIsNot) {
    const std::string text = designText(96);
    write("exact.qd", text + std::string(MAX_DESIGN_FILE_BYTES - text.size(), ' '));
    write("over.qd", text + std::string(MAX_DESIGN_FILE_BYTES + 1 - text.size(), ' '));
    ASSERT_EQ(fs::file_size(dir.prefix() + "exact.qd"), size_t{1} << 20);

    const CommandRun exact = runProgramIn(dir.path(), "report exact.qd");
    EXPECT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(listedRadius(exact.out), "     96.000000") << exact.out;
    const CommandRun over = runProgramIn(dir.path(), "report over.qd");
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(over.err, "quandometrix report: over.qd: larger than 1 MiB\n");

    ScriptedSession session("<F10>" + dir.prefix() + "<Enter>Lexact<Enter><shot exact>Lover<Enter><shot over>");
    ASSERT_EQ(session.run(), 0);
    EXPECT_EQ(textAt(session.shot("exact"), 1, 1, 7), " exact ") << screenDump(session.shot("exact"));
    EXPECT_EQ(session.shot("over").rowText(24).substr(0, 27), "    Not a valid design file") << screenDump(session.shot("over"));
    EXPECT_EQ(session.state().design.designName, "exact") << "the design in memory stays";
}

}  // namespace
