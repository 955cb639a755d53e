// report --threads=N holds the whole report to N threads: with one, the
// process never starts a thread besides its own. Run in a fresh process (a
// death test), whose threads /proc counts once the report is made.
#include <gtest/gtest.h>
#include <tbb/info.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/report_command.h"
#include "design/design_file.h"
#include "tests/support/design_builder.h"
#include "tests/support/temporary_directory.h"

namespace {

int threadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Makes the JSON report of a tilted system with a field (spots, workshop
// figures and wavefront of five field points) and exits with the number of
// the process's threads.
[[noreturn]] void reportThenExitWithThreadCount(const std::string& threads) {
    const TemporaryDirectory dir("report-threads");
    OpticalDesign design;
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    const std::string file = dir.path() + "/tilted.qd";
    std::ofstream(file, std::ios::binary) << designFileText(design);
    std::ostringstream out, err;
    if (runReportCommand({"--format=json", "--threads=" + threads, file}, out, err) != 0) std::_Exit(100);
    std::_Exit(threadsOfThisProcess());
}

TEST(ReportThreads, OneThreadStartsNoOther) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(reportThenExitWithThreadCount("1"), testing::ExitedWithCode(1), "");
    // The count can tell: two threads, where the process may use two cores, leave two.
    if (tbb::info::default_concurrency() >= 2) {
        EXPECT_EXIT(reportThenExitWithThreadCount("2"), testing::ExitedWithCode(2), "");
    }
}

}  // namespace
