// The real arborist-population: each cell is exactly the single arborist run of its seed,
// slices equal the same cells of the whole, failed cells and stopped runs leave a manifest
// that a second run resumes from, and bad requests are refused before any cell grows.
#include "output/atomic_output.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace arborist {
namespace {

using testing::example;
using testing::fixture;
using testing::ProcessResult;
using testing::linesOf;
using testing::readFile;
using testing::ScratchDirectory;

namespace fs = std::filesystem;

// Runs the arborist-population binary, whose path ARBORIST_POPULATION_BINARY gives, inside the
// directory, and returns its exit status and both captured streams for the tests to compare.
ProcessResult runPopulation(const std::vector<std::string>& arguments, const std::string& directory) {
    return testing::runProgram(ARBORIST_POPULATION_BINARY, arguments, directory);
}

// Takes the first list by value so it can append to it and return it without changing the caller's
// list; the population options come first, then the words after "--".
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Fills the one %d of the pattern with the cell number, so ("cell_%05d.swc", 3) gives
// "cell_00003.swc"; a pattern with no conversion, such as "-o", comes back as it was. Results
// longer than 127 characters are cut by snprintf.
std::string cellFile(const char* pattern, int cell) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, cell);
    return name;
}

// The text after the leading "#" lines.
std::string withoutComments(const std::string& text) {
    // Only a "#" at the start of a line counts; each pass skips one such line and its newline, so
    // "# a\n# b\n1 2\n" moves at to 4, then 8, and returns "1 2\n".
    std::size_t at = 0;
    while (at < text.size() && text[at] == '#') {
        at = text.find('\n', at) + 1;
    }
    return text.substr(at);
}

// Splits on every comma with no quoting, starting from one empty field: "" gives one empty field,
// "a,,b" three, and a failed manifest row such as "1,1,failed,0.2,,,,,text" nine.
std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> fields(1);
    for (const char c : row) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The rows of a manifest with the seconds column left out, which differs from run to run.
std::string rowsWithoutSeconds(const std::string& manifest) {
    std::string rows;
    const auto lines = linesOf(manifest);
    // Starts at the third line, past the "#" provenance line and the column names.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        auto fields = fieldsOf(lines[i]);
        // Drops field 3, the seconds column of "cell,seed,status,seconds,...", so "1,1,ok,0.31,42"
        // becomes "1,1,ok,42,"; every kept field ends in a comma, making the rows comparable as
        // one string.
        fields.erase(fields.begin() + 3);
        for (const auto& field : fields) {
            rows += field + ",";
        }
        rows += "\n";
    }
    return rows;
}

std::string sha256Of(const std::string& path) {
    // The pipe is closed by pclose when the pointer goes out of scope, on every return path.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe{::popen(("sha256sum " + path).c_str(), "r"), ::pclose};
    // sha256sum prints the 64 hex digits first, then the path; reading exactly 64 bytes into a
    // zeroed 65-byte buffer keeps only the digest and leaves it terminated.
    char digest[65] = {};
    EXPECT_EQ(std::fread(digest, 1, 64, pipe.get()), 64u);
    return digest;
}

// Lists the entries directly in the folder, hidden temporaries included, sorted so the comparisons
// with expected lists do not depend on the order the directory yields them.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The console text without the lines that name the run's files, whose names differ.
std::string consoleWithoutFileNames(const std::string& text, const std::vector<std::string>& names) {
    std::string kept;
    for (const std::string& line : linesOf(text)) {
        // A line naming "cell_" or "output" is dropped as well as one naming a given file, since
        // the population's log and the single run's console name the files differently.
        bool namesAFile = line.find("cell_") != std::string::npos || line.find("output") != std::string::npos;
        for (const std::string& name : names) {
            namesAFile = namesAFile || line.find(name) != std::string::npos;
        }
        if (!namesAFile) {
            kept += line + "\n";
        }
    }
    return kept;
}

// One way of growing a cell: the arborist arguments, each file that run writes, and the words, if
// any, that must precede those arguments in the single run.
struct Road {
    std::vector<std::string> arguments;
    // Each file of the single run, and the population's name for it (with %05d for the cell).
    std::vector<std::pair<std::string, std::string>> files;
    // Words before the arguments of the single run: "-o cell_%05d.obj" for an OBJ file,
    // which names its material library inside, as the cell's does.
    std::vector<std::string> singleRunFirst = {};
};

class PopulationCells : public ::testing::TestWithParam<Road> {};

// Cell k of a population with --seed 5 is expected to equal the single run with -s 4+k: cell 1
// with -s 5, cell 3 with -s 7. With -q the population's own console stays empty.
TEST_P(PopulationCells, EqualTheSingleRunsOfTheirSeedsByteForByte) {
    ScratchDirectory scratch;
    const Road& road = GetParam();
    const auto result = runPopulation(joined({"-q", "-j", "2", "-n", "3", "--seed", "5", "--out", "cells", "--"},
                                             road.arguments),
                                      scratch.path());
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");

    std::vector<std::string> expectedNames{"manifest.csv"};
    for (int cell = 1; cell <= 3; ++cell) {
        // Each single run gets its own folder, with an "out" folder inside for the roads that
        // write out/neuron.wrl.
        const std::string single = scratch.file("single" + std::to_string(cell));
        fs::create_directories(single + "/out");
        std::vector<std::string> first{"-s", std::to_string(4 + cell)};
        for (const std::string& word : road.singleRunFirst) {
            // The words go through cellFile: "-o" is kept and "cell_%05d.obj" becomes
            // "cell_00002.obj" for cell 2, so the OBJ names its material library as the cell's
            // does.
            first.push_back(cellFile(word.c_str(), cell));
        }
        const auto run = testing::runArborist(joined(first, road.arguments), single);
        ASSERT_EQ(run.exitStatus, 0) << run.standardOutput;
        std::vector<std::string> singleNames;
        for (const auto& [singlePattern, pattern] : road.files) {
            const std::string singleName = cellFile(singlePattern.c_str(), cell);
            const std::string name = cellFile(pattern.c_str(), cell);
            expectedNames.push_back(name);
            singleNames.push_back(singleName);
            const std::string cellText = readFile(scratch.file("cells/" + name));
            const std::string singleText = readFile(single + "/" + singleName);
            ASSERT_FALSE(singleText.empty()) << singleName;
            // Only SWC cells open with "#" provenance lines, which the single run lacks; every
            // other format must match byte for byte.
            EXPECT_EQ(name.ends_with(".swc") ? withoutComments(cellText) : cellText, singleText) << name;
        }
        const std::string log = cellFile("cell_%05d.log", cell);
        expectedNames.push_back(log);
        // The cell's log must hold what the single run printed to both streams, apart from the
        // lines that name files.
        EXPECT_EQ(consoleWithoutFileNames(readFile(scratch.file("cells/" + log)), singleNames),
                  consoleWithoutFileNames(run.standardOutput + run.standardError, singleNames));
    }
    // Sorted because namesIn returns sorted names.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(namesIn(scratch.file("cells")), expectedNames);  // nothing else, no temporaries
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PopulationCells,
    ::testing::Values(
        Road{{"-H", "-T", example("small_cell.prm")}, {{"output.swc", "cell_%05d.swc"}}},
        Road{{"-M", "-v", example("motoneuron.prm")}, {{"output.pov", "cell_%05d.pov"}}},
        Road{{"-V", "-o", "out/neuron.wrl", "-Y", example("ca1_basal.prm")}, {{"out/neuron.wrl", "cell_%05d.wrl"}}},
        // The triangle formats, chosen by the extension of -o.
        Road{{"-o", "out/neuron.glb", "-H", example("small_cell.prm")}, {{"out/neuron.glb", "cell_%05d.glb"}}},
        Road{{"-o", "plant.obj", "-r", "3", fixture("ls/random_turns")},
             {{"cell_%05d.obj", "cell_%05d.obj"}, {"cell_%05d.mtl", "cell_%05d.mtl"}},
             {"-o", "cell_%05d.obj"}},
        // The ls road: -s seeds the random turns and the mutations.
        Road{{"-r", "3", fixture("ls/random_turns")}, {{"output.vol", "cell_%05d.vol"}}},
        Road{{"-u", "2", "-V", "-r", "2", fixture("ls/random_turns")},
             {{"output.wrl", "cell_%05d.wrl"}, {"mutation.ls", "cell_%05d.mutation.ls"}}},
        Road{{"-B", "-c", "-r", "3", fixture("ls/random_turns")},
             {{"output0.inc", "cell_%05d_0.inc"}, {"output1.inc", "cell_%05d_1.inc"},
              {"output2.inc", "cell_%05d_2.inc"}, {"output3.inc", "cell_%05d_3.inc"},
              {"output4.inc", "cell_%05d_4.inc"}, {"output5.inc", "cell_%05d_5.inc"},
              {"output6.inc", "cell_%05d_6.inc"}, {"output7.inc", "cell_%05d_7.inc"}}}));

// With --seed 7, cell 2 grows with -s 8; the header names the population, the cell, the full
// single-run command, the model, the seed, the parameter file and that file's digest.
TEST(PopulationEndToEnd, NeuronFilesOpenWithTheirProvenance) {
    ScratchDirectory scratch;
    const std::string parameters = example("small_cell.prm");
    ASSERT_EQ(runPopulation({"-q", "-n", "2", "--seed", "7", "--out", "cells", "-H", "-T", parameters}, scratch.path())
                  .exitStatus,
              0);
    const std::string cell = readFile(scratch.file("cells/cell_00002.swc"));
    // The part of the file before its body, that is, only its leading "#" lines.
    EXPECT_EQ(cell.substr(0, cell.size() - withoutComments(cell).size()),
              "# arborist-population 1.08, cell 2: arborist -s 8 -H -T " + parameters + "\n"
              "# model: Hillman\n"
              "# seed: 8\n"
              "# parameter file: " + parameters + "\n"
              "# sha256: " + sha256Of(parameters) + "\n");
}

// With no --seed the header says seed 1, so cell k grows with seed k and the seed column equals
// the cell column.
TEST(PopulationEndToEnd, ManifestHasARowPerCellInCellOrder) {
    ScratchDirectory scratch;
    const std::string parameters = example("small_cell.prm");
    ASSERT_EQ(runPopulation({"-q", "-j", "2", "-n", "6", "--out", "cells", "--", "-H", "-T", parameters}, scratch.path())
                  .exitStatus,
              0);
    const auto lines = linesOf(readFile(scratch.file("cells/manifest.csv")));
    // Two header lines and one row for each of the six cells, in cell order, though two workers
    // finish them in any order.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "# arborist-population 1.08; seed 1; arguments -H -T " + parameters + "; input " +
                            parameters + " sha256 " + sha256Of(parameters));
    EXPECT_EQ(lines[1], "cell,seed,status,seconds,compartments,objects,bytes,file,message");
    for (int cell = 1; cell <= 6; ++cell) {
        const auto fields = fieldsOf(lines[static_cast<std::size_t>(cell) + 1]);
        ASSERT_EQ(fields.size(), 9u);
        const std::string name = cellFile("cell_%05d.swc", cell);
        const std::string swc = readFile(scratch.file("cells/" + name));
        const std::string log = readFile(scratch.file("cells/" + cellFile("cell_%05d.log", cell)));
        EXPECT_EQ(fields[0], std::to_string(cell));
        EXPECT_EQ(fields[1], std::to_string(cell));
        EXPECT_EQ(fields[2], "ok");
        EXPECT_GE(std::stod(fields[3]), 0.0);
        // The compartments column counts the rows of the SWC body, not its comment lines.
        EXPECT_EQ(fields[4], std::to_string(testing::parseSwc(withoutComments(swc)).size()));
        EXPECT_NE(log.find("Objects        : " + fields[5] + "\n"), std::string::npos);
        // The bytes column is the whole file's size, provenance lines included.
        EXPECT_EQ(fields[6], std::to_string(swc.size()));
        EXPECT_EQ(fields[7], name);
        EXPECT_EQ(fields[8], "");
    }
}

// Slices write manifests named after their first and last cell instead of manifest.csv; after
// --merge the folder must hold exactly the whole run's names, so the slice manifests are gone and
// manifest.csv takes their place.
TEST(PopulationEndToEnd, SliceEqualsTheSameCellsOfTheWholeAndMergesIntoIt) {
    ScratchDirectory scratch;
    const std::vector<std::string> arguments{"-q", "--seed", "3", "--", "-M", "-T", example("motoneuron.prm")};
    ASSERT_EQ(runPopulation(joined({"-n", "5", "--out", "whole"}, arguments), scratch.path()).exitStatus, 0);
    ASSERT_EQ(runPopulation(joined({"--first", "1", "-n", "2", "--out", "sliced"}, arguments), scratch.path()).exitStatus,
              0);
    ASSERT_EQ(runPopulation(joined({"--first", "3", "-n", "3", "--out", "sliced"}, arguments), scratch.path()).exitStatus,
              0);
    EXPECT_TRUE(fs::exists(scratch.file("sliced/manifest-00001-00002.csv")));
    EXPECT_TRUE(fs::exists(scratch.file("sliced/manifest-00003-00005.csv")));
    EXPECT_FALSE(fs::exists(scratch.file("sliced/manifest.csv")));
    for (int cell = 1; cell <= 5; ++cell) {
        const std::string name = cellFile("cell_%05d.swc", cell);
        EXPECT_EQ(readFile(scratch.file("sliced/" + name)), readFile(scratch.file("whole/" + name))) << name;
    }

    const auto merge = runPopulation({"--merge", "sliced"}, scratch.path());
    EXPECT_EQ(merge.exitStatus, 0) << merge.standardError;
    const std::string merged = readFile(scratch.file("sliced/manifest.csv"));
    const std::string whole = readFile(scratch.file("whole/manifest.csv"));
    // The provenance line is the same for the merged and the whole manifest, so it does not depend
    // on slicing.
    EXPECT_EQ(linesOf(merged)[0], linesOf(whole)[0]);
    EXPECT_EQ(rowsWithoutSeconds(merged), rowsWithoutSeconds(whole));
    EXPECT_EQ(namesIn(scratch.file("sliced")), namesIn(scratch.file("whole")));
}

TEST(PopulationEndToEnd, MergeNamesTheCellsThatHaveNoRow) {
    ScratchDirectory scratch;
    const std::vector<std::string> arguments{"-q", "--", "-H", "-T", example("small_cell.prm")};
    ASSERT_EQ(runPopulation(joined({"--first", "1", "-n", "2", "--out", "d"}, arguments), scratch.path()).exitStatus, 0);
    // Cells 1-2 and 6-7 are grown, leaving 3 to 5 without a row.
    ASSERT_EQ(runPopulation(joined({"--first", "6", "-n", "2", "--out", "d"}, arguments), scratch.path()).exitStatus, 0);
    const auto merge = runPopulation({"--merge", "d"}, scratch.path());
    EXPECT_EQ(merge.exitStatus, 1);
    EXPECT_EQ(merge.standardError, "arborist-population: no row for cells 3 to 5: grow them, then merge again\n");
    // The merge still writes manifest.csv, with two header lines and the four rows it has, though
    // it exits with 1.
    EXPECT_EQ(linesOf(readFile(scratch.file("d/manifest.csv"))).size(), 6u);
}

TEST(PopulationEndToEnd, FailedCellIsListedWithItsMessageAndTheOthersGrow) {
    ScratchDirectory scratch;
    // With 200 Kbytes of string the motoneurons of seeds 1 and 4 do not fit; 2 and 3 do.
    const std::vector<std::string> arguments{"-S", "200", "-M", "-T", example("motoneuron.prm")};
    const auto result = runPopulation(joined({"-q", "-j", "2", "-n", "4", "--out", "cells", "--"}, arguments),
                                      scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "arborist-population: 2 of 4 cells failed; cells/manifest.csv says why\n");
    const auto lines = linesOf(readFile(scratch.file("cells/manifest.csv")));
    ASSERT_EQ(lines.size(), 6u);
    for (int cell = 1; cell <= 4; ++cell) {
        // Each single run writes output.swc in the scratch folder, overwriting the last one, so
        // the comparison below reads this seed's run.
        const auto single = testing::runArborist(joined({"-s", std::to_string(cell)}, arguments), scratch.path());
        const auto fields = fieldsOf(lines[static_cast<std::size_t>(cell) + 1]);
        const std::string name = cellFile("cell_%05d.swc", cell);
        EXPECT_TRUE(fs::exists(scratch.file("cells/" + cellFile("cell_%05d.log", cell))));
        if (single.exitStatus == 0) {
            EXPECT_EQ(fields[2], "ok");
            EXPECT_EQ(withoutComments(readFile(scratch.file("cells/" + name))), readFile(scratch.file("output.swc")));
        } else {
            // A failed row leaves the compartments, objects, bytes and file columns empty and
            // carries arborist's message; 204800 is the 200 of -S times 1024.
            EXPECT_EQ(lines[static_cast<std::size_t>(cell) + 1],
                      std::to_string(cell) + "," + std::to_string(cell) + ",failed," + fields[3] +
                          ",,,,,Neuron longer than the string size of 204800 bytes (option -S)");
            EXPECT_FALSE(fs::exists(scratch.file("cells/" + name)));
        }
    }
    EXPECT_TRUE(lines[2].starts_with("1,1,failed,"));  // the premise holds: one cell fails, the next grows
    EXPECT_TRUE(lines[3].starts_with("2,2,ok,"));
}

// With identical requests, a second run keeps finished cells, regrows cell 2, whose file was
// deleted, and removes the stray temporary planted for cell 4.
TEST(PopulationEndToEnd, RunAgainGrowsOnlyWhatIsNotDone) {
    ScratchDirectory scratch;
    const std::vector<std::string> request{"-j", "1", "-n", "4", "--out", "cells", "--", "-H", "-T",
                                           example("small_cell.prm")};
    ASSERT_EQ(runPopulation(request, scratch.path()).exitStatus, 0);
    const std::string cell2 = readFile(scratch.file("cells/cell_00002.swc"));
    fs::remove(scratch.file("cells/cell_00002.swc"));
    // A name of the temporary form, as a killed run could leave behind.
    testing::writeFile(scratch.file("cells/.cell_00004.swc.Ab12Cd"), "left by a killed run");
    // Overwriting the log shows that cell 1 is not grown again: a regrown cell would write a new
    // log.
    testing::writeFile(scratch.file("cells/cell_00001.log"), "not grown again");

    const auto again = runPopulation(request, scratch.path());
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_TRUE(again.standardOutput.starts_with("cells 4 of 4 done (3 kept from an earlier run), "))
        << again.standardOutput;
    // Regrown from the same seed, cell 2 comes back identical.
    EXPECT_EQ(readFile(scratch.file("cells/cell_00002.swc")), cell2);
    EXPECT_EQ(readFile(scratch.file("cells/cell_00001.log")), "not grown again");
    EXPECT_FALSE(fs::exists(scratch.file("cells/.cell_00004.swc.Ab12Cd")));
}

// Starts a population too large to finish soon and waits until its manifest has rows.
testing::RunningProcess startLongPopulation(const ScratchDirectory& scratch, const std::string& folder) {
    // A million cells keeps it running for the whole test; the loop waits for a third manifest
    // line, meaning one cell has its row, or for 60 seconds, after which it returns anyway and the
    // caller's checks fail.
    const auto started = testing::startProgram(
        ARBORIST_POPULATION_BINARY,
        {"-q", "-j", "2", "-n", "1000000", "--out", folder, "--", "-H", "-T", example("small_cell.prm")},
        scratch.path(), {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (linesOf(readFile(scratch.file(folder + "/manifest.csv"))).size() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return started;
}

// A name is a temporary when finalNameOfTemporary finds a final name for it, that is, returns a
// non-empty one.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> temporaries;
    for (const std::string& name : namesIn(folder)) {
        if (!finalNameOfTemporary(name).empty()) {
            temporaries.push_back(name);
        }
    }
    return temporaries;
}

TEST(PopulationEndToEnd, AKilledWorkerFailsOnlyTheCellItWasGrowing) {
    ScratchDirectory scratch;
    const auto started = startLongPopulation(scratch, "cells");
    // On Linux this file lists the children of the population's main thread; the first one is
    // taken as a worker and killed.
    std::istringstream children(readFile("/proc/" + std::to_string(started.pid) + "/task/" +
                                         std::to_string(started.pid) + "/children"));
    int worker = 0;
    ASSERT_TRUE(children >> worker);
    ::kill(worker, SIGKILL);
    const std::string message = "The cell's worker process was ended by signal 9 (Killed)";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until the killed worker's cell is written as failed, then for 100 more rows, so the
    // run is seen to go on after the kill before it is stopped with SIGINT.
    while (readFile(scratch.file("cells/manifest.csv")).find(message) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::size_t rowsAtTheKill = linesOf(readFile(scratch.file("cells/manifest.csv"))).size();
    while (linesOf(readFile(scratch.file("cells/manifest.csv"))).size() < rowsAtTheKill + 100 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(started.pid, SIGINT);
    EXPECT_EQ(testing::finishProcess(started).exitStatus, 128 + SIGINT);

    const auto rows = linesOf(readFile(scratch.file("cells/manifest.csv")));
    const auto failed = std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find(",failed,") != std::string::npos;
    });
    // Only the cell the killed worker was growing fails.
    EXPECT_EQ(failed, 1);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const auto fields = fieldsOf(rows[i]);
        const std::string name = cellFile("cell_%05d.swc", std::stoi(fields[0]));
        if (fields[2] == "failed") {
            EXPECT_EQ(fields[8], message);
            // A failed cell leaves no output file, and a finished one leaves its file whole.
            EXPECT_FALSE(fs::exists(scratch.file("cells/" + name)));
        } else {
            EXPECT_TRUE(fs::exists(scratch.file("cells/" + name))) << name;
        }
    }
    EXPECT_GT(rows.size(), rowsAtTheKill + 50);  // the others went on, with a new worker
    EXPECT_EQ(temporariesIn(scratch.file("cells")), std::vector<std::string>{});
}

TEST(PopulationEndToEnd, KilledRunLeavesWholeFilesAndAManifestToResumeFrom) {
    ScratchDirectory scratch;
    // Killed with SIGKILL it gets no chance to clean up, so what it leaves is only whole files and
    // manifest rows written before the kill.
    const auto started = startLongPopulation(scratch, "killed");
    ::kill(started.pid, SIGKILL);
    EXPECT_EQ(testing::finishProcess(started).exitStatus, 128 + SIGKILL);

    // The first 300 cells, resumed, are those of a run that was never stopped.
    const std::vector<std::string> request{"-j", "2", "-n", "300", "--", "-H", "-T", example("small_cell.prm")};
    // The manifest header holds the seed and the arguments but not -n, so a run asking for 300
    // cells resumes in the folder of the million-cell run.
    const auto resumed = runPopulation(joined({"--out", "killed"}, request), scratch.path());
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.standardError;
    EXPECT_NE(resumed.standardOutput.find(" kept from an earlier run"), std::string::npos) << resumed.standardOutput;
    ASSERT_EQ(runPopulation(joined({"-q", "--out", "fresh"}, request), scratch.path()).exitStatus, 0);
    for (int cell = 1; cell <= 300; ++cell) {
        const std::string name = cellFile("cell_%05d.swc", cell);
        ASSERT_EQ(readFile(scratch.file("killed/" + name)), readFile(scratch.file("fresh/" + name))) << name;
    }
    const auto resumedRows = linesOf(rowsWithoutSeconds(readFile(scratch.file("killed/manifest.csv"))));
    const auto freshRows = linesOf(rowsWithoutSeconds(readFile(scratch.file("fresh/manifest.csv"))));
    // The killed folder's manifest may hold rows beyond cell 300; rows are in cell order, so its
    // first 300 must equal the fresh run's.
    EXPECT_EQ(std::vector<std::string>(resumedRows.begin(), resumedRows.begin() + 300), freshRows);
}

TEST(PopulationEndToEnd, CtrlCStopsWithEveryFinishedCellListed) {
    ScratchDirectory scratch;
    const auto started = startLongPopulation(scratch, "stopped");
    ::kill(started.pid, SIGINT);
    const auto result = testing::finishProcess(started);
    EXPECT_EQ(result.exitStatus, 128 + SIGINT);
    // The rows below the two header lines are the cells reported done in the message.
    const auto rows = linesOf(readFile(scratch.file("stopped/manifest.csv"))).size() - 2;
    EXPECT_EQ(result.standardError, "arborist-population: stopped by signal 2 with " + std::to_string(rows) +
                                        " of 1000000 cells done; run the same command again to grow the rest\n");
    EXPECT_EQ(temporariesIn(scratch.file("stopped")), std::vector<std::string>{});
}

TEST(PopulationEndToEnd, AManifestThatCannotBeWrittenStopsItAndLeavesNothingHalfWritten) {
    ScratchDirectory scratch;
    // Given 100 as runProgram's last argument, writing the manifest fails with "File too large",
    // as the message expects; the folder must then be empty, with no cell and no temporary.
    const auto result = testing::runProgram(ARBORIST_POPULATION_BINARY,
                                            {"-n", "2", "--out", "cells", "--", "-H", "-T", example("small_cell.prm")},
                                            scratch.path(), 100);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "arborist-population: Cannot write file [cells/manifest.csv]: File too large\n");
    EXPECT_EQ(namesIn(scratch.file("cells")), std::vector<std::string>{});
}

TEST(PopulationEndToEnd, StandardOutputClosedTakesNoFileAndStandardOutputFullIsAFailure) {
    ScratchDirectory scratch;
    const std::vector<std::string> request{"-n", "2", "--out", "cells", "--", "-H", "-T", example("small_cell.prm")};
    testing::ProcessSetup closed;
    closed.closeStandardOutput = true;
    const auto withoutOutput =
        testing::finishProcess(testing::startProgram(ARBORIST_POPULATION_BINARY, request, scratch.path(), closed));
    EXPECT_EQ(withoutOutput.exitStatus, 0) << withoutOutput.standardError;
    // With standard output closed, a file opened by the run could take its descriptor; no cell
    // file or log may contain the progress line.
    for (const std::string& name : namesIn(scratch.file("cells"))) {
        EXPECT_EQ(readFile(scratch.file("cells/" + name)).find("cells 2 of 2 done"), std::string::npos) << name;
    }

    testing::ProcessSetup full;
    full.standardOutput = "/dev/full";
    // Both --version and a real slice, cells 3 and 4, must exit with 1 when standard output is
    // full.
    for (const auto& arguments : {std::vector<std::string>{"--version"}, joined({"--first", "3"}, request)}) {
        const auto result =
            testing::finishProcess(testing::startProgram(ARBORIST_POPULATION_BINARY, arguments, scratch.path(), full));
        EXPECT_EQ(result.exitStatus, 1) << arguments[0];
        EXPECT_EQ(result.standardError, "arborist-population: Cannot write standard output: No space left on device\n");
    }
    // Cell 4 is in the slice grown with --first 3, so the failing console did not stop the cells.
    EXPECT_TRUE(fs::exists(scratch.file("cells/cell_00004.swc")));  // the cells grew all the same
}

struct Refusal {
    std::vector<std::string> arguments;
    std::string message;
};

class PopulationEndToEndRejects : public ::testing::TestWithParam<Refusal> {};

TEST_P(PopulationEndToEndRejects, WithStatusOneAndThisMessageBeforeAnyCellGrows) {
    ScratchDirectory scratch;
    // A file named "taken" makes --out taken/cells fail with "Not a directory".
    testing::writeFile(scratch.file("taken"), "a file where a folder should be");
    const auto result = runPopulation(GetParam().arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "arborist-population: " + GetParam().message + "\n");
    EXPECT_EQ(result.standardOutput, "");
    // No refusal may create the population's folder.
    EXPECT_FALSE(fs::exists(scratch.file("cells")));
}

// For the seed case, --seed 16777215 with -n 3 and the first cell 1 gives seeds 16777215 to
// 16777217, so the last is past the 16777216 bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopulationEndToEndRejects,
    ::testing::Values(
        Refusal{{"-n", "0", "--out", "cells", "-T", "plant"}, "The number of cells must be 1 or more"},
        Refusal{{"-n", "ten", "--out", "cells", "-T", "plant"}, "Option -n needs a whole number, not \"ten\""},
        Refusal{{"--out", "cells", "-T", "plant"}, "Give the number of cells with -n N (see --help)"},
        Refusal{{"-n", "3", "-T", "plant"}, "Give the population's folder with --out DIR (see --help)"},
        Refusal{{"-n", "3", "--out", "cells"}, "No arborist arguments: give the options and the file of one run"},
        Refusal{{"-n", "3", "--seed", "16777215", "--out", "cells", "-T", "plant"},
                "The cells' seeds S+K-1 .. S+K+N-2 must lie between 0 and 16777216, where every whole number "
                "is a seed of its own"},
        Refusal{{"-n", "3", "--out", "taken/cells", "-H", "-T", example("small_cell.prm")},
                "Cannot make the folder taken/cells: Not a directory"},
        Refusal{{"-n", "3", "--out", "cells", "-G", "plant"}, "Option -G not known"},
        Refusal{{"-n", "3", "--out", "cells", "-M", "missing.prm"}, "Cannot find file [missing.prm]: No such file or directory"},
        Refusal{{"-n", "3", "--out", "cells", "-H", example("motoneuron.prm")}, "ERROR: unknown parameter BINLENGTH"},
        Refusal{{"-n", "3", "--out", "cells", "-s", "9", "-M", example("motoneuron.prm")},
                "Leave -s out of the arborist arguments: cell i grows with -s S+i-1, S given by --seed"}));

TEST(PopulationEndToEnd, RefusesToMixAnotherPopulationIntoItsFolder) {
    ScratchDirectory scratch;
    const std::string parameters = example("small_cell.prm");
    // A first population with seed 1 and -H -T fills the folder, and its manifest is kept for the
    // comparison after both refusals.
    ASSERT_EQ(runPopulation({"-q", "-n", "2", "--out", "cells", "-H", "-T", parameters}, scratch.path()).exitStatus, 0);
    const std::string manifest = readFile(scratch.file("cells/manifest.csv"));

    const auto otherSeed = runPopulation({"-n", "2", "--seed", "9", "--out", "cells", "-H", "-T", parameters},
                                         scratch.path());
    EXPECT_EQ(otherSeed.exitStatus, 1);
    EXPECT_EQ(otherSeed.standardError,
              "arborist-population: cells/manifest.csv is of another population (seed 1 there, 9 here): grow this "
              "one into another folder\n");
    const auto otherModel = runPopulation({"-n", "2", "--out", "cells", "-Y", "-T", parameters}, scratch.path());
    EXPECT_EQ(otherModel.exitStatus, 1);
    EXPECT_EQ(otherModel.standardError,
              "arborist-population: cells/manifest.csv is of another population (arguments -H -T " + parameters +
                  " there, -Y -T " + parameters + " here): grow this one into another folder\n");
    // Neither refused run may rewrite the manifest.
    EXPECT_EQ(readFile(scratch.file("cells/manifest.csv")), manifest);
}

}  // namespace
}  // namespace arborist
