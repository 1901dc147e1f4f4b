// The real binary writes its output files behind the run, on a thread of its own, and makes
// the blob formats' lines on another; the same run inside this process does both on its own
// thread. Both must leave the very same bytes.
#include "driver/run.h"
#include "output/write_behind.h"
#include "support/command_line.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace arborist {
namespace {

namespace fs = std::filesystem;

using testing::example;
using testing::namesIn;
using testing::readFile;
using testing::runArborist;
using testing::ScratchDirectory;

// ---- writes correctly ----

TEST(WriteBehindE2e, TheBinaryWritesWhatASynchronousRunWrites) {
    // Megabytes of output in each (a single file, and the blob set's eight at once).
    const std::vector<std::vector<std::string>> runs = {{"-R", "-r", "8"}, {"-r", "9"}, {"-B", "-r", "9"},
                                                        {"-b", "-r", "9"}, {"-O", "-r", "9"}, {"-d", "-r", "7"}};
    for (const std::vector<std::string>& options : runs) {
        ScratchDirectory scratch;
        fs::create_directory("behind");
        fs::create_directory("synchronous");
        std::vector<std::string> arguments = options;
        arguments.push_back(example("plant"));
        const auto behind = runArborist(arguments, scratch.file("behind"));
        ASSERT_EQ(behind.exitStatus, 0) << options[0];

        fs::current_path("synchronous");
        resetProcessState();
        std::vector<std::string> words{"arborist"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        testing::CommandLine commandLine(words);
        int status = -1;
        const std::string console =
            testing::captureOutput([&] { status = runProgram(commandLine.argc(), commandLine.argv()); });
        resetProcessState();
        fs::current_path(scratch.path());
        ASSERT_EQ(status, 0) << options[0];
        EXPECT_EQ(behind.standardOutput, console) << options[0];

        const std::vector<std::string> names = namesIn("synchronous");
        EXPECT_EQ(namesIn("behind"), names) << options[0];
        std::size_t bytes = 0;
        for (const std::string& name : names) {
            const std::string written = readFile("synchronous/" + name);
            bytes += written.size();
            // Compared whole: a mismatch would print megabytes.
            EXPECT_TRUE(readFile("behind/" + name) == written) << options[0] << " " << name;
        }
        // Past what a run writes straight to its files, by more than a couple of blocks.
        EXPECT_GT(bytes, kWriteBehindDirectBytes + (std::size_t{2} << 20)) << options[0];
    }
}

}  // namespace
}  // namespace arborist
