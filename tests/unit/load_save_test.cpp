/*
 * Drives the save, load and path commands with typed scripts against real files in a temporary
 * directory, then checks the files, the design in memory, the screen and the beeps. Each test of
 * the fixture gets its own directory, whose prefix is handed to the program state before a command
 * runs. Failures are provoked with real conditions where possible, such as a file-size limit or a
 * directory in place of a file, and with a replaced opendir for a drive that is not ready. The
 * failure cases also check that the old file or the design in memory is left as it was. A few
 * tests call the file functions directly, because the screen messages are coarser than the error
 * conditions.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "design/design_file.h"
#include "platform/file_system.h"
#include "platform/scripted/snapshot.h"
#include "tests/unit/design_command_fixture.h"
#include "tests/support/temporary_directory.h"

// A drive that is not ready: the test binary is linked with --wrap=opendir,
// and listing this one directory fails as an unready drive does.
constexpr const char* NOT_READY_DIRECTORY = "/quandometrix-drive-not-ready/";

// With --wrap the linker sends calls of opendir to the __wrap_ function and binds the __real_ name
// to the library's own function, so every other directory is listed as usual.
extern "C" DIR* __real_opendir(const char* name);
extern "C" DIR* __wrap_opendir(const char* name) {
    // The whole name is compared, including the slash at its end, so the code under test has to
    // open the prefix exactly as it was set.
    if (std::strcmp(name, NOT_READY_DIRECTORY) == 0) {
        // opendir reports a failure as a null pointer with the reason in errno. EIO is one of the
        // codes that map to error 71.
        errno = EIO;
        return nullptr;
    }
    return __real_opendir(name);
}

namespace {

namespace fs = std::filesystem;

// The exact bytes that a save has to produce for the design of makeTwoSurfaceDesign: the count,
// one sign more than there are surfaces, a line for each surface and a closing line. That last
// line begins with 3, half of the aperture of 6.
const std::string TWO_SURFACE_FILE =
    " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n";
const std::string LOAD_QUESTION = "    Which file do you wish to load? ";
const std::string SAVE_QUESTION = "    What will be the file name (8 characters max.)? ";

// Googletest builds a new fixture object for each test, so no file is carried over from one test
// to the next.
class DesignFiles : public testing::Test {
protected:

    void write(const std::string& name, const std::string& text) const {
        // Binary mode keeps the "\r\n" line ends byte for byte, and the same holds for read below.
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        out << text;
    }
    // A file that cannot be opened reads as empty text, so a comparison with the expected content
    // fails instead of throwing.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a command with the prefix of the test directory.
    MenuReturn run(DesignCommandRun& r, MenuReturn (*command)(ProgramState&), const std::string& keys) const {
        // A prefix that is already set stays. Tests that need a special one set it first and call
        // r.run themselves.
        if (r.state().designPathPrefix.empty()) r.state().designPathPrefix = prefix_;
        return r.run(command, keys);
    }
    static void makeTwoSurfaceDesign(DesignCommandRun& r) {
        // A bare Return leaves its value at 0. Typed are the count 2, the radius 48, the
        // separation 24 and the aperture 6, which together make the design in TWO_SURFACE_FILE.
        r.run(runNewCommand, "2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>");
    }
    size_t entriesInDirectory() const {
        // Subdirectories and leftover temporary files count too, which is how the tests notice a
        // save that does not clean up.
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}));
    }

    // Has to be declared before dir_ and prefix_: members are initialised in the order of their
    // declaration, and both of these read directory_.
    TemporaryDirectory directory_{"files"};
    const std::string dir_ = directory_.path();
    const std::string prefix_ = directory_.prefix();
};

TEST_F(DesignFiles, SaveWritesTheFileAndHighlightsLoad) {
    DesignCommandRun r;
    makeTwoSurfaceDesign(r);
    // Any value other than 1 would do here. It makes the move of the selection to 1 after a
    // successful save visible.
    r.state().menuSelection = 10;
    // The name ends at the comma, so the file is scope.qd. The snapshot comes before Return and
    // shows the answer as typed.
    EXPECT_EQ(run(r, runSaveCommand, "scope,ignored<shot asked><Enter>"), MenuReturn::Text);
    EXPECT_EQ(read("scope.qd"), TWO_SURFACE_FILE);
    EXPECT_EQ(r.design().designName, "scope");
    EXPECT_EQ(r.state().menuSelection, 1);
    expectRows(r.shot("asked"), {{23, rowWith({{1, SAVE_QUESTION + "scope,ignored"}})}});
    expectBlankRows(r.display(), 23, 23);
    EXPECT_EQ(entriesInDirectory(), 1u);  // no temporary file is left behind

    // Saving again replaces the file and keeps its permissions.
    ASSERT_EQ(chmod((dir_ + "/scope.qd").c_str(), 0640), 0);
    // The file is written from signedRadius, so this is the member to change for the new content
    // to show.
    r.design().surfaces[1].signedRadius = 50;
    run(r, runSaveCommand, "scope<Enter>");
    EXPECT_NE(read("scope.qd").find(" 50 ,"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat((dir_ + "/scope.qd").c_str(), &info), 0);
    // The mask removes the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DesignFiles, SaveWithAnEmptyAnswerWritesNothing) {
    DesignCommandRun r;
    makeTwoSurfaceDesign(r);
    r.state().menuSelection = 10;
    EXPECT_EQ(run(r, runSaveCommand, "<Enter>"), MenuReturn::Text);
    // An empty answer cancels the save: no file, no new name, and the menu selection stays where
    // it was.
    EXPECT_EQ(entriesInDirectory(), 0u);
    EXPECT_EQ(r.design().designName, "NEW DESIGN");
    EXPECT_EQ(r.state().menuSelection, 10);
}

TEST_F(DesignFiles, SaveIntoADirectoryThatCannotBeWritten) {
    // Tests run as root, so permissions would not stop the write: the
    // directory named by the prefix is a regular file instead.
    write("plain", "not a directory");
    // The first prefix leads through a regular file and the second through a directory that does
    // not exist. Both have to end in the same message, with the name and the selection unchanged.
    for (const std::string& prefix : {dir_ + "/plain/", dir_ + "/missing/"}) {
        DesignCommandRun r;
        makeTwoSurfaceDesign(r);
        r.state().designPathPrefix = prefix;
        r.state().menuSelection = 10;
        EXPECT_EQ(r.run(runSaveCommand, "scope<Enter>"), MenuReturn::Text);
        EXPECT_EQ(r.beeps(), 1);
        EXPECT_EQ(r.design().designName, "NEW DESIGN");
        EXPECT_EQ(r.state().menuSelection, 10);
        expectRows(r.display(), {{24, rowWith({{1, "    The design was not saved"}})}});
    }
    EXPECT_EQ(read("plain"), "not a directory");
}

TEST_F(DesignFiles, FailedWriteKeepsTheOldFile) {
    write("scope.qd", "the old design");
    DesignCommandRun r;
    makeTwoSurfaceDesign(r);
    // A file-size limit makes the write stop part way, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal would end the test process. When it is ignored, the write past the
    // limit fails with an error that the save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 20 bytes are fewer than the design needs, so the write starts and then fails part way.
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MenuReturn back = run(r, runSaveCommand, "scope<Enter>");
    // Limit and handler are restored before the checks, so that nothing later in the process runs
    // under the 20-byte limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(back, MenuReturn::Text);
    EXPECT_EQ(read("scope.qd"), "the old design");
    // The only entry is the old file, so the partly written temporary file has been removed.
    EXPECT_EQ(entriesInDirectory(), 1u);
    EXPECT_EQ(r.beeps(), 1);
    EXPECT_EQ(r.design().designName, "NEW DESIGN");
    expectRows(r.display(), {{24, rowWith({{1, "    The design was not saved"}})}});
}

TEST(FileSystem, FullDiskIsAnAccessError) {
    // Linux lets this device be opened for writing but fails each write with ENOSPC, so the error
    // comes from the write and not from the open.
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeAndSync(fd, TWO_SURFACE_FILE), PlatformError::PathAccessError);
    close(fd);
}

TEST(FileSystem, OperatingSystemErrorsMapToErrorNumbers) {
    // A path that cannot be followed gives 76, a device that does not answer gives 71, and refused
    // access, a full disk or a name that is too long gives 75.
    const std::pair<int, int> table[] = {
        {ENOENT, 76}, {ENOTDIR, 76}, {EIO, 71},    {ENXIO, 71},   {ENODEV, 71},  {ENOMEDIUM, 71},
        {EACCES, 75}, {EPERM, 75},   {EROFS, 75},  {EISDIR, 75},  {ENOSPC, 75},  {ENAMETOOLONG, 75},
    };
    for (auto [osError, number] : table) EXPECT_EQ(errorNumber(fileErrorFor(osError)), number) << osError;
}

// The condition each failed file operation reports; the messages of Save and
// Load above do not tell them apart.
TEST_F(DesignFiles, FailedFileOperationsNameTheirConditions) {
    write("plain", "not a directory");
    fs::create_directory(dir_ + "/folder.qd");
    EXPECT_EQ(replaceFileAtomically(dir_ + "/missing/scope.qd", "x"), PlatformError::PathNotFound);
    EXPECT_EQ(replaceFileAtomically(dir_ + "/plain/scope.qd", "x"), PlatformError::PathNotFound);
    // RegularOnly makes a directory an error, even one with a design file's name.
    const auto readError = [](const std::string& path) { return readFileUpTo(path, 100, FileKind::RegularOnly).error; };
    EXPECT_EQ(readError(dir_ + "/folder.qd"), PlatformError::PathAccessError);
    // Both this and the next case are missing paths, but the result depends on whether the
    // directory exists. The plain mapping of ENOENT to 76 cannot make that distinction.
    EXPECT_EQ(readError(dir_ + "/absent.qd"), PlatformError::FileNotFound);
    EXPECT_EQ(readError(dir_ + "/missing/absent.qd"), PlatformError::PathNotFound);
}

TEST_F(DesignFiles, LoadListsReadsAndShowsTheDesign) {
    write("scope.qd", TWO_SURFACE_FILE);
    DesignCommandRun r;
    // A marker: the signs in the file start at index 1, so a load has to leave index 0 alone. The
    // 7 is looked for again below.
    r.design().mediumSign[0] = 7;
    EXPECT_EQ(run(r, runLoadCommand, "scope<shot asked><Enter>"), MenuReturn::Text);
    const PcDisplay& asked = r.shot("asked");
    expectRows(asked, {
                          {1, rowWith({{23, "          AVAILABLE FILES          "}})},
                          {3, rowWith({{1, "scope"}})},
                          {23, rowWith({{1, LOAD_QUESTION + "scope"}})},
                      });
    // The heading is 35 columns wide with its blanks, 10 on each side of 15 letters, and is shown
    // in reverse colours.
    expectColours(asked, 1, 23, 35, 0, 7);
    expectBlankRows(asked, 2, 2);
    // The listing of the loaded design follows.
    expectRows(r.display(), {
                                {1, rowWith({{1, " scope "}})},
                                {4, rowWith({{8, " 1 "}, {15, " 48 "}, {29, " 0 "}, {43, " 0 "}, {57, " 24 "}})},
                                {7, rowWith({{1, "Aperture 6 inches     Field semi-angle 0 degrees"}})},
                            });
    const OpticalDesign& d = r.design();
    EXPECT_EQ(d.designName, "scope");
    EXPECT_TRUE(d.designLoaded);
    EXPECT_EQ(d.surfaceCount, 2);
    EXPECT_EQ(d.mediumSign[0], 7);
    EXPECT_EQ(d.surfaces[1].radius, 48);
    // The file does not have to hold the curvature exactly: the loaded value equals the quotient
    // computed from the radius.
    EXPECT_EQ(d.surfaces[1].curvature, 1.0 / 48);
    EXPECT_EQ(d.aperture, 6);
    EXPECT_EQ(r.beeps(), 0);
}

TEST_F(DesignFiles, SaveAndLoadRoundTrip) {
    DesignCommandRun first;
    first.run(runNewCommand,
              "3<Enter>48.1<Enter>1<Enter>-20.25<Enter>-0.5<Enter><Enter><Enter>"
              "1.5<Enter><Enter>-2<Enter>24<Enter>12.125<Enter>.5<Enter>6.1<Enter>");
    run(first, runSaveCommand, "Round<Enter>");

    DesignCommandRun second;
    run(second, runLoadCommand, "Round<Enter>");
    const OpticalDesign& a = first.design();
    const OpticalDesign& b = second.design();
    EXPECT_EQ(b.designName, "Round");
    EXPECT_EQ(b.surfaceCount, a.surfaceCount);
    // Three surfaces have four signs, one more than the count.
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(b.mediumSign[i], a.mediumSign[i]);
    for (size_t i = 1; i <= 3; ++i) {
        const Surface& x = a.surfaces[i];
        const Surface& y = b.surfaces[i];
        EXPECT_EQ(y.radius, x.radius);
        EXPECT_EQ(y.conicConstant, x.conicConstant);
        EXPECT_EQ(y.tiltDeg, x.tiltDeg);
        EXPECT_NEAR(y.tiltSin, x.tiltSin, 1e-17);  // 16 digits keep all but the last bits
        EXPECT_EQ(y.radiusDisplay, x.radiusDisplay);
        EXPECT_EQ(y.conicConstantDisplay, x.conicConstantDisplay);
        EXPECT_EQ(y.tiltDegDisplay, x.tiltDegDisplay);
        EXPECT_EQ(y.curvature, x.curvature);
        // The last surface has no separation to compare, since nothing follows it.
        if (i < 3) {
            EXPECT_EQ(y.separation, x.separation);
            EXPECT_EQ(y.separationDisplay, x.separationDisplay);
        }
    }
    EXPECT_EQ(b.aperture, a.aperture);
    EXPECT_EQ(b.fieldAngleDeg, a.fieldAngleDeg);
    EXPECT_NEAR(b.fieldSin, a.fieldSin, 1e-17);
    EXPECT_NEAR(b.fieldCos, a.fieldCos, 1e-16);
}

TEST_F(DesignFiles, ListingFieldsDirectoriesAndCase) {
    // Three of these must not be listed: notes.txt, four.qd.bak, whose extension is not the last
    // part, and .qd, which has no name in front of it. The extension counts in any case and is not
    // shown.
    for (const char* name : {"one.qd", "TWO.QD", "three.Qd", "notes.txt", "four.qd.bak", ".qd", "averyverylongname.qd"})
        write(name, TWO_SURFACE_FILE);
    // A directory with the extension is listed as well, marked <DIR>.
    fs::create_directory(dir_ + "/old.qd");
    DesignCommandRun r;
    run(r, runLoadCommand, "<shot asked><Enter>");
    const PcDisplay& d = r.shot("asked");
    // Every field holds a name at column 1, 19, 37 or 55 of rows 3 and 4.
    std::vector<std::string> shown;
    for (int row = 3; row <= 4; ++row) {
        const std::string text = d.rowText(row);
        for (int column : {1, 19, 37, 55}) {
            // Screen columns count from 1 and string positions from 0. Four fields of 18 columns
            // take 72 of the 80.
            const std::string field = text.substr(static_cast<size_t>(column - 1), 18);
            if (field != std::string(18, ' ')) shown.push_back(field);
        }
    }
    // The order in which a directory returns its entries is not fixed, so the names are compared
    // sorted, with capitals before small letters.
    std::sort(shown.begin(), shown.end());
    // The 17-letter name fills its field but for the last column.
    const std::vector<std::string> expected = {"TWO               ", "averyverylongname ", "old         <DIR> ",
                                               "one               ", "three             "};
    EXPECT_EQ(shown, expected) << screenDump(d);
    expectBlankRows(d, 5, 22);
}

TEST_F(DesignFiles, LoadAcceptsTheExtensionInAnotherCase) {
    write("Mirror.QD", TWO_SURFACE_FILE);
    DesignCommandRun r;
    // The answer has no extension, and the file is found although its own is written .QD.
    run(r, runLoadCommand, "Mirror<Enter>");
    EXPECT_EQ(r.design().designName, "Mirror");
    EXPECT_EQ(r.design().surfaceCount, 2);

    // The name itself is matched exactly: "mirror" does not exist.
    DesignCommandRun other;
    // The first name fails with a beep and the question comes back. The second Return answers it
    // with nothing and leaves the command.
    run(other, runLoadCommand, "mirror<Enter><Enter>");
    EXPECT_EQ(other.beeps(), 1);
    EXPECT_FALSE(other.design().designLoaded);
}

TEST_F(DesignFiles, PrefixWithoutSlashFiltersNames) {
    write("optA.qd", TWO_SURFACE_FILE);
    write("optB.qd", TWO_SURFACE_FILE);
    write("other.qd", TWO_SURFACE_FILE);
    DesignCommandRun r;
    // What follows the last slash is the start of a file name, so only optA and optB are
    // candidates.
    r.state().designPathPrefix = dir_ + "/opt";
    r.run(runLoadCommand, "<shot asked>A<Enter>");
    const std::string row3 = r.shot("asked").rowText(3);
    EXPECT_EQ(row3.find("other"), std::string::npos) << screenDump(r.shot("asked"));
    EXPECT_NE(row3.find("optA"), std::string::npos);
    // The typed name goes after the prefix: "opt" + "A" + ".qd".
    EXPECT_EQ(r.design().designName, "A");
    EXPECT_EQ(r.design().surfaceCount, 2);
}

TEST_F(DesignFiles, ManyFilesArePagedAboveTheQuestion) {
    // A page holds 20 rows of four names, rows 3 to 22. The 85 files therefore fill one page with
    // 80 names and leave 5 for the next.
    for (int i = 0; i < 85; ++i) {
        const std::string number = std::to_string(i);
        write("f" + number + ".qd", TWO_SURFACE_FILE);
    }
    DesignCommandRun r;
    // The blank between the two snapshots is the key that turns the page.
    run(r, runLoadCommand, "<shot first> <shot second><Enter>");
    const PcDisplay& first = r.shot("first");
    expectRows(first, {{23, rowWith({{1, "    More files follow: press any key"}})}});
    int onFirst = 0;
    for (int row = 3; row <= 22; ++row)
        for (int column : {1, 19, 37, 55}) onFirst += first.cell(row, column).ch == 'f';
    EXPECT_EQ(onFirst, 80);
    const PcDisplay& second = r.shot("second");
    int onSecond = 0;
    for (int column : {1, 19, 37, 55}) onSecond += second.cell(3, column).ch == 'f';
    EXPECT_EQ(onSecond, 4);
    // The fifth remaining name starts the next row, after the four on row 3.
    EXPECT_EQ(second.cell(4, 1).ch, 'f');
    expectBlankRows(second, 5, 22);
    expectRows(second, {{23, rowWith({{1, LOAD_QUESTION}})}});
}

TEST_F(DesignFiles, EmptyDirectory) {
    write("notes.txt", "x");
    DesignCommandRun r;
    // The script holds no keys, because an empty listing is reported without asking for a name.
    EXPECT_EQ(run(r, runLoadCommand, ""), MenuReturn::Text);
    expectRows(r.display(), {{4, rowWith({{1, "No files in this directory"}})}});
    EXPECT_EQ(r.beeps(), 0);
}

TEST_F(DesignFiles, DriveNotReadyBlinksAboveTheTextBar) {
    DesignCommandRun r;
    // Set directly and run without the fixture's helper, because the replaced opendir knows only
    // this one name.
    r.state().designPathPrefix = NOT_READY_DIRECTORY;
    EXPECT_EQ(r.run(runLoadCommand, ""), MenuReturn::Text);
    EXPECT_EQ(r.beeps(), 1);
    expectRows(r.display(), {{21, rowWith({{35, "Disk not ready"}})}});
    // 23 is the normal colour 7 plus 16 for blinking. The message is 14 columns wide.
    expectColours(r.display(), 21, 35, 14, 23, 0);
    // The blinking colour must not stay set for what is printed next.
    EXPECT_EQ(r.display().foreground(), 7);
    // The snapshot keeps the blink: colour 23 is the digit n.
    const nlohmann::json snapshot = nlohmann::json::parse(snapshotJson(r.display()));
    // Index 20 is screen row 21. The message takes columns 35 to 48, so 34 normal columns stand
    // before it and 32 after it, 80 in all.
    EXPECT_EQ(snapshot.at("fg").at(20), std::string(34, '7') + std::string(14, 'n') + std::string(32, '7')) << snapshot.dump();
}

TEST_F(DesignFiles, MissingDirectoryLeadsToThePathPrompt) {
    write("plain", "x");
    // A missing directory and a file used as one both count as a path that was not found.
    for (const std::string& prefix : {dir_ + "/missing/", dir_ + "/plain/"}) {
        DesignCommandRun r;
        r.state().designPathPrefix = prefix;
        // The snapshot is taken before the typing, so it shows the empty prompt and the old path.
        // The path typed afterwards becomes the new prefix.
        EXPECT_EQ(r.run(runLoadCommand, "<shot prompt>" + prefix_ + "<Enter>"), MenuReturn::Text);
        const PcDisplay& shot = r.shot("prompt");
        expectRows(shot, {
                             {21, rowWith({{37, "Path not found"}})},
                             {23, rowWith({{1, "    Enter new path to files > "}})},
                             {25, rowWith({{1, "       Present file path is > " + prefix}})},
                         });
        expectColours(shot, 21, 37, 14, 0, 7);
        EXPECT_EQ(r.beeps(), 1);
        EXPECT_EQ(r.state().designPathPrefix, prefix_);
        // Both prompt rows are cleared once the answer is in.
        expectBlankRows(r.display(), 23, 23);
        expectBlankRows(r.display(), 25, 25);
    }
}

TEST_F(DesignFiles, FileThatDoesNotExistListsAgain) {
    write("scope.qd", TWO_SURFACE_FILE);
    DesignCommandRun r;
    // A name that is not found brings the list and the question back. The last Return is an empty
    // answer that leaves the command.
    EXPECT_EQ(run(r, runLoadCommand, "nothing<Enter><shot again><Enter>"), MenuReturn::Text);
    EXPECT_EQ(r.beeps(), 1);
    expectRows(r.shot("again"), {
                                    {3, rowWith({{1, "scope"}})},
                                    {23, rowWith({{1, LOAD_QUESTION}})},
                                });
    expectBlankRows(r.shot("again"), 24, 24);
    EXPECT_FALSE(r.design().designLoaded);
}

TEST_F(DesignFiles, MalformedFileKeepsThePreviousDesign) {
    // The count promises two surfaces but the line of the second one breaks off, so the error
    // shows only after part of the file has been read.
    write("broken.qd", " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 \r\n");
    write("toomany.qd", " 19 \r\n");
    // A complete file of 19 surfaces, valid but for its count: 20 alternating signs, +1 at the focal plane.
    std::string nineteen = " 19 \r\n";
    // Odd entries are 1 and even ones -1, so entry 19, the focal plane, is 1 and entry 20 is -1.
    // The last entry ends the line instead of adding a comma.
    for (int i = 1; i <= 20; ++i) nineteen += std::string(i % 2 == 1 ? " 1 " : "-1 ") + (i < 20 ? "," : "\r\n");
    for (int i = 1; i <= 19; ++i) nineteen += " 0 , 1 , 0 , 0 , 0 , 1 \r\n";
    write("nineteen.qd", nineteen + " 3 , 0 , 0 , 1 \r\n");
    for (const char* name : {"broken", "toomany", "nineteen"}) {
        SCOPED_TRACE(name);
        DesignCommandRun r;
        makeTwoSurfaceDesign(r);
        // 11 is neither the radius in the files nor the one of the design, so a load that
        // overwrites the design before it has read the whole file is noticed.
        r.design().surfaces[1].radius = 11;
        const OpticalDesign before = r.design();
        EXPECT_EQ(run(r, runLoadCommand, std::string(name) + "<Enter>"), MenuReturn::Text);
        EXPECT_EQ(r.beeps(), 1);
        expectRows(r.display(), {{24, rowWith({{1, "    Not a valid design file"}})}});
        EXPECT_EQ(r.design().designName, "NEW DESIGN");
        EXPECT_EQ(r.design().surfaceCount, before.surfaceCount);
        EXPECT_EQ(r.design().surfaces[1].radius, 11);
        EXPECT_EQ(r.design().mediumSign, before.mediumSign);
        EXPECT_EQ(r.design().surfaces[2].signedRadius, before.surfaces[2].signedRadius);
    }
}

TEST_F(DesignFiles, UnreadableFileIsReportedAndChangesNothing) {
    // The name exists, so this is not a case of a missing file: the command reports a read failure
    // and does not ask again.
    fs::create_directory(dir_ + "/folder.qd");
    DesignCommandRun r;
    EXPECT_EQ(run(r, runLoadCommand, "folder<Enter>"), MenuReturn::Text);
    EXPECT_EQ(r.beeps(), 1);
    expectRows(r.display(), {{24, rowWith({{1, "    The file could not be read"}})}});
    EXPECT_FALSE(r.design().designLoaded);
}

TEST_F(DesignFiles, EmptyAnswerToTheLoadQuestion) {
    write("scope.qd", TWO_SURFACE_FILE);
    DesignCommandRun r;
    makeTwoSurfaceDesign(r);
    // An empty answer leaves the design as it is and is no error, hence no beep.
    EXPECT_EQ(run(r, runLoadCommand, "<Enter>"), MenuReturn::Text);
    EXPECT_EQ(r.design().designName, "NEW DESIGN");
    EXPECT_EQ(r.beeps(), 0);
}

TEST(PathPrompt, ShowsAndSetsThePrefix) {
    DesignCommandRun r;
    r.state().designPathPrefix = "old/";
    // Starting from graphics mode shows that the prompt goes back to text first.
    ASSERT_TRUE(r.state().display.setMode(9));
    EXPECT_EQ(r.run(runPathPrompt, "designs/<shot prompt><Enter>"), MenuReturn::Text);
    EXPECT_FALSE(r.display().inGraphicsMode());
    expectRows(r.shot("prompt"), {
                                     {23, rowWith({{1, "    Enter new path to files > designs/"}})},
                                     {25, rowWith({{1, "       Present file path is > old/"}})},
                                 });
    EXPECT_EQ(r.state().designPathPrefix, "designs/");
    expectBlankRows(r.display(), 23, 25);

    // An empty answer is taken as the new prefix and clears the old one. It does not cancel, as it
    // does for Save and Load.
    r.run(runPathPrompt, "<Enter>");
    EXPECT_EQ(r.state().designPathPrefix, "");
}

TEST(PathPrompt, LongPrefixStaysOnRow25) {
    DesignCommandRun r;
    const std::string prefix = "/a/very/long/directory/name/that/does/not/fit/on/the/bottom/row/";
    r.state().designPathPrefix = prefix;
    const long scrolls = r.display().scrollCount();
    r.run(runPathPrompt, "<shot prompt><Enter>");
    // The label takes 30 columns and the dots 3, which leaves 47 of the 80 for the end of the
    // path. The end is kept rather than the beginning.
    const std::string expected = "       Present file path is > ..." + prefix.substr(prefix.size() - 47);
    expectRows(r.shot("prompt"), {{25, expected}});
    // Row 25 is filled to its last column, and that must not scroll the screen.
    EXPECT_EQ(r.display().scrollCount(), scrolls);
}

TEST(PathPrompt, AnswerDoesNotEndItsLine) {
    DesignCommandRun r;
    // This message stands in for one left by a failed load. Its row shows below whether anything
    // has moved.
    r.state().display.locate(21, 37);
    r.state().display.print("Path not found");
    // The prompt is 30 columns wide, so 50 of the 60 letters fit on row 23 and the other 10 run
    // onto row 24.
    const std::string path(60, 'p');
    const long scrolls = r.display().scrollCount();
    r.run(runPathPrompt, path + "<Enter>");
    // The answer ran onto row 24; Return leaves the cursor there, so nothing scrolls.
    EXPECT_EQ(r.display().scrollCount(), scrolls);
    expectRows(r.display(), {
                                {21, rowWith({{37, "Path not found"}})},
                                {24, rowWith({{1, path.substr(50)}})},
                            });
    expectBlankRows(r.display(), 23, 23);
    expectBlankRows(r.display(), 25, 25);
    EXPECT_EQ(r.state().designPathPrefix, path);
}

}  // namespace
