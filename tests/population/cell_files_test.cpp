// The names of a population's files, and which cell a name in its folder belongs to.
#include "population/cell_files.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

// Fills in only the format, extension and mutation flag; every other field of the recipe keeps its
// default value.
CellRecipe recipeFor(OutputFormat format, const std::string& extension, bool mutates = false) {
    CellRecipe recipe;
    recipe.format = format;
    recipe.extension = extension;
    recipe.mutates = mutates;
    return recipe;
}

// The cell number is zero-padded to five digits, and a wider number such as 123456 keeps all its
// digits. The folder is joined with one slash whether or not it already ends in one, as "out/" and
// "out" show. Without mutation the mutation path is empty.
TEST(CellFiles, NameTheCellWithFiveDigitsAtLeast) {
    const CellFiles files = cellFiles(recipeFor(OutputFormat::SouthamptonArchive, ".swc"), "out/", 17);
    EXPECT_EQ(files.outputs, std::vector<std::string>{"out/cell_00017.swc"});
    EXPECT_EQ(files.log, "out/cell_00017.log");
    EXPECT_EQ(files.mutation, "");
    EXPECT_EQ(files.runOutputPath, "out/cell_00017.swc");
    EXPECT_EQ(files.listedName, "cell_00017.swc");
    EXPECT_EQ(cellFiles(recipeFor(OutputFormat::Vol, ".vol"), "out", 123456).outputs,
              std::vector<std::string>{"out/cell_123456.vol"});
}

// A blob set names eight outputs, with the digits 0 to 7 after an underscore. Setting mutates is
// what gives the cell a ".mutation.ls" file.
TEST(CellFiles, NameABlobSetAndTheMutatedRules) {
    const CellFiles files = cellFiles(recipeFor(OutputFormat::PovBlobSet, ".inc", true), "d", 3);
    ASSERT_EQ(files.outputs.size(), 8u);
    EXPECT_EQ(files.outputs[0], "d/cell_00003_0.inc");
    EXPECT_EQ(files.outputs[7], "d/cell_00003_7.inc");
    EXPECT_EQ(files.runOutputPath, "d/cell_00003_.inc");  // the run puts the digit before ".inc"
    EXPECT_EQ(files.listedName, "cell_00003_[0-7].inc");
    EXPECT_EQ(files.mutation, "d/cell_00003.mutation.ls");
}

// An obj cell has two outputs, the .obj and its .mtl, but only the .obj is the run's path and the
// listed name.
TEST(CellFiles, NameAnObjFileWithItsMaterialLibrary) {
    const CellFiles files = cellFiles(recipeFor(OutputFormat::WavefrontObj, ".obj"), "d", 4);
    EXPECT_EQ(files.outputs, (std::vector<std::string>{"d/cell_00004.obj", "d/cell_00004.mtl"}));
    EXPECT_EQ(files.runOutputPath, "d/cell_00004.obj");  // the .obj names the cell's .mtl
    EXPECT_EQ(files.listedName, "cell_00004.obj");
}

// As the cases show, a name belongs to a cell only if it begins with "cell_" and five or more
// plain digits, followed by the end of the name, a dot or an underscore. Four digits, a sign, a
// letter after the digits, a leading dot or any prefix all give 0, which stands for no cell.
TEST(CellFiles, TellTheCellOfAFileName) {
    const std::pair<const char*, int64_t> cases[] = {
        {"cell_00017.swc", 17},  {"cell_00017.log", 17},   {"cell_00017_3.pov", 17},
        {"cell_123456.mutation.ls", 123456}, {"cell_00017", 17}, {"cell_0017.swc", 0},
        {"cell_+0017.swc", 0},   {"cell_00017x.swc", 0},  {"manifest.csv", 0},
        {".cell_00017.swc.Ab12Cd", 0},  {"my_cell_00017.swc", 0},
    };
    for (const auto& [name, cell] : cases) {
        EXPECT_EQ(cellOfFileName(name), cell) << name;
    }
}

}  // namespace
}  // namespace arborist
