// The manifest: written and read back, how two populations differ, and files that are not
// manifests, refused with the line that shows it.
#include "population/manifest.h"

#include "population/population_error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

// The fields are, in order, the program version, the seed, the arguments, the input's name and its
// SHA-256. They appear in the same order in the identity line that the next test expects.
PopulationIdentity smallCells() {
    return {"1.08", 1, "-H -T 'my cells.prm'", "my cells.prm", std::string(64, 'a')};
}

// The rows are keyed by cell and listed with cell 2 first, so the written text shows that writing
// orders them by cell. The failed row leaves its number and file fields empty, and its message
// holds a comma and quotes so that CSV quoting gets exercised.
Manifest twoRows() {
    Manifest manifest;
    manifest.identity = smallCells();
    ManifestRow ok{1, 1, true, "0.000512", "67", "0", "3516", "cell_00001.swc", ""};
    ManifestRow failed{2, 2, false, "0.001000", "", "", "", "", "Cannot open file [x, \"y\"]: No such file"};
    manifest.rows = {{2, failed}, {1, ok}};
    return manifest;
}

// The message with a comma and quotes is wrapped in quotes, and each inner quote is doubled. An
// empty message leaves nothing after the last comma.
TEST(Manifest, IsWrittenInCellOrderWithQuotedMessages) {
    EXPECT_EQ(manifestText(twoRows()),
              "# arborist-population 1.08; seed 1; arguments -H -T 'my cells.prm'; input my cells.prm sha256 " +
                  std::string(64, 'a') + "\n"
                  "cell,seed,status,seconds,compartments,objects,bytes,file,message\n"
                  "1,1,ok,0.000512,67,0,3516,cell_00001.swc,\n"
                  "2,2,failed,0.001000,,,,,\"Cannot open file [x, \"\"y\"\"]: No such file\"\n");
}

// The round trip compares written text, not fields. A missing manifest yields an empty result,
// whereas a malformed one throws, as the rejection cases below show.
TEST(Manifest, ReadsBackWhatItWrote) {
    testing::ScratchDirectory scratch;
    testing::writeFile("manifest.csv", manifestText(twoRows()));
    const auto manifest = readManifest("manifest.csv");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifestText(*manifest), manifestText(twoRows()));
    EXPECT_EQ(identityDifference(manifest->identity, smallCells()), "");
    EXPECT_FALSE(readManifest("no-such-manifest.csv"));
}

// Each differing field is named as "first there, second here", and the fields are joined by "; ".
// Equal identities give an empty string.
TEST(Manifest, NamesEveryDifferenceBetweenTwoPopulations) {
    PopulationIdentity other = smallCells();
    other.seed = 5;
    other.inputSha256 = std::string(64, 'b');
    EXPECT_EQ(identityDifference(smallCells(), other),
              "seed 1 there, 5 here; input SHA-256 " + std::string(64, 'a') + " there, " + std::string(64, 'b') +
                  " here");
}

// An unsliced population uses the plain name. A slice adds its first and last cells, each padded
// to five digits, and wider numbers are kept whole.
TEST(Manifest, NamesSlicesAfterTheirCells) {
    EXPECT_EQ(manifestName(false, 1, 100), "manifest.csv");
    EXPECT_EQ(manifestName(true, 26, 50), "manifest-00026-00050.csv");
    EXPECT_EQ(manifestName(true, 99999, 100001), "manifest-99999-100001.csv");
}

struct NotAManifest {
    std::string contents;
    std::string message;
};

class ManifestRejects : public ::testing::TestWithParam<NotAManifest> {};

// readManifest must throw PopulationError. The message begins with the file's name, and the case
// supplies the rest after "line ".
TEST_P(ManifestRejects, WithTheLineThatShowsIt) {
    testing::ScratchDirectory scratch;
    testing::writeFile("m.csv", GetParam().contents);
    try {
        readManifest("m.csv");
        FAIL() << "read as a manifest";
    } catch (const PopulationError& error) {
        EXPECT_EQ(std::string(error.what()), "m.csv is not a population manifest: line " + GetParam().message);
    }
}

// The reader accepts this identity line, short hash included, so the cases built on it fail only
// at a later line.
const std::string kIdentity = "# arborist-population 1.08; seed 1; arguments -T plant; input plant.ls sha256 ab\n";
// kHeader ends in a newline for building file contents. The expected message drops that newline
// with substr.
const std::string kHeader = std::string(kManifestHeader) + "\n";

std::string badRow(const std::string& line) {
    return line + " is not a row of nine fields: cell, seed, ok or failed, and four numbers before the file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRejects,
    ::testing::Values(
        NotAManifest{"", "1 is missing: the file is empty"},
        NotAManifest{"cell,seed\n", "1 does not name the program, seed, arguments and input"},
        NotAManifest{"# arborist-population 1.08; seed one; arguments -T plant; input plant.ls sha256 ab\n",
                     "1 does not name the program, seed, arguments and input"},
        NotAManifest{kIdentity + "cell,seed\n", "2 is not the header " + kHeader.substr(0, kHeader.size() - 1)},
        NotAManifest{kIdentity + kHeader + "1,1,ok,0.1,,1,2,cell_00001.vol,\n1,1,done,0.1,,1,2,x,\n",
                     badRow("4")},
        NotAManifest{kIdentity + kHeader + "0,1,ok,0.1,,1,2,x,\n",
                     badRow("3")},
        NotAManifest{kIdentity + kHeader + "1,1,failed,0.1,,,,,\"unclosed\n", badRow("3")},
        NotAManifest{kIdentity + kHeader + "1,1,ok,0.1,,\"1,2\",3,x,\n", badRow("3")}));

}  // namespace
}  // namespace arborist
