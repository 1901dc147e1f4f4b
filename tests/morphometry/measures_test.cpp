// The measures and Sholl profiles of hand-made cells whose answers follow from their geometry.
#include "morphometry/measure_tables.h"
#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/sholl.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace arborist {
namespace {

constexpr double kPi = std::numbers::pi;

Morphology cell(const std::string& name) {
    return readMorphology(testing::fixture("swc/" + name));
}

// The Y: soma radius 5 at the origin; a stem of radius 1 from the centre to z = 15, of which
// 10 lie outside the soma; two daughters of radius 0.5, each 5 long (3-4-5 triangles).
TEST(Measures, OfTheYShapedCellFollowFromItsGeometry) {
    const MeasureRow r = measureMorphology(cell("y_shaped.swc"), false).front();
    EXPECT_FALSE(r.type.has_value());
    EXPECT_DOUBLE_EQ(r.somaDiameter, 10.0);
    EXPECT_EQ(r.stems, 1);
    EXPECT_EQ(r.bifurcations, 1);
    EXPECT_EQ(r.tips, 2);
    EXPECT_EQ(r.branches, 3);
    EXPECT_DOUBLE_EQ(r.totalLength, 20.0);
    // Sphere of the soma; a cylinder for the stem, which leaves the soma; cones for the daughters.
    const double daughter = kPi * (1.0 + 0.5) * std::sqrt(25.0 + 0.25);
    EXPECT_NEAR(r.totalSurface, 4 * kPi * 25 + 2 * kPi * 1 * 10 + 2 * daughter, 1e-9);
    EXPECT_NEAR(r.totalVolume, 4.0 / 3 * kPi * 125 + kPi * 10 + 2 * kPi * 5 * (1 + 0.5 + 0.25) / 3, 1e-9);
    EXPECT_EQ(r.maxBranchOrder, 1);
    EXPECT_DOUBLE_EQ(r.maxPathDistance, 15.0);
    EXPECT_DOUBLE_EQ(r.maxEuclideanDistance, std::sqrt(9.0 + 361.0));
    EXPECT_DOUBLE_EQ(r.meanBranchLength, 20.0 / 3);
    EXPECT_DOUBLE_EQ(r.meanContraction, 1.0);
    EXPECT_NEAR(r.meanBifurcationAmplitude, 2 * std::atan(3.0 / 4.0) * 180 / kPi, 1e-9);
    EXPECT_DOUBLE_EQ(r.meanPartitionAsymmetry, 0.0);
    EXPECT_DOUBLE_EQ(r.meanDiameter, (2.0 + 1.0 + 1.0) / 3);
}

TEST(Measures, OfAnyWritersFileEqualThoseOfThePlainFile) {
    const std::vector<std::string> columns = measureColumns();
    const Table plain = measureTable(measureMorphology(cell("y_shaped.swc"), true));
    const Table any = measureTable(measureMorphology(cell("y_shaped_any_writer.swc"), true));
    ASSERT_EQ(plain.rows.size(), any.rows.size());
    for (std::size_t row = 0; row < plain.rows.size(); ++row) {
        for (std::size_t column = 1; column < columns.size(); ++column) {  // all but the file name
            EXPECT_EQ(plain.rows[row][column].text, any.rows[row][column].text) << columns[column];
        }
    }
}

TEST(Measures, PerTypeSplitTheCellAndTheSomaKeepsItsSphere) {
    const std::vector<MeasureRow> rows = measureMorphology(cell("no_soma.swc"), true);
    ASSERT_EQ(rows.size(), 3u);  // the whole cell, the axon (2), the dendrite (3)
    EXPECT_TRUE(std::isnan(rows[0].somaDiameter));
    EXPECT_EQ(rows[0].stems, 2);
    EXPECT_DOUBLE_EQ(rows[0].totalLength, 17.0);
    EXPECT_EQ(*rows[1].type, 2);
    EXPECT_DOUBLE_EQ(rows[1].totalLength, 10.0);
    EXPECT_DOUBLE_EQ(rows[1].maxEuclideanDistance, 10.0);  // from the first sample
    EXPECT_EQ(*rows[2].type, 3);
    EXPECT_DOUBLE_EQ(rows[2].totalLength, 7.0);
    EXPECT_DOUBLE_EQ(rows[2].maxEuclideanDistance, 12.0);
    EXPECT_TRUE(std::isnan(rows[2].meanBifurcationAmplitude));  // no bifurcation: no mean

    const std::vector<MeasureRow> withSoma = measureMorphology(cell("y_shaped.swc"), true);
    ASSERT_EQ(withSoma.size(), 3u);
    EXPECT_EQ(*withSoma[1].type, 1);
    EXPECT_NEAR(withSoma[1].totalSurface, 4 * kPi * 25, 1e-9);
    EXPECT_EQ(withSoma[1].stems, 0);
    EXPECT_DOUBLE_EQ(withSoma[2].totalLength, 20.0);
}

TEST(Measures, TakeEachSomaShapeAsASphere) {
    // Three points: the centre's radius. The stem from the centre to x = 15 counts from the surface.
    const MeasureRow three = measureMorphology(cell("three_point_soma.swc"), false).front();
    EXPECT_DOUBLE_EQ(three.somaDiameter, 10.0);
    EXPECT_DOUBLE_EQ(three.totalLength, 10.0);
    EXPECT_NEAR(three.totalSurface, 4 * kPi * 25 + 2 * kPi * 10, 1e-9);
    // An outline: the points' mean distance from their centroid, 6. The stem runs from the
    // outline point (6, 0, 0) to (0, 0, 16), a length of sqrt(292); it first dips into the
    // sphere and leaves it again at 72/292 of its length.
    const MeasureRow contour = measureMorphology(cell("contour_soma.swc"), false).front();
    EXPECT_NEAR(contour.somaDiameter, 12.0, 1e-12);
    EXPECT_NEAR(contour.totalLength, std::sqrt(292.0) * (1.0 - 72.0 / 292.0), 1e-9);
    EXPECT_DOUBLE_EQ(contour.maxEuclideanDistance, 16.0);
}

TEST(Sholl, CountsTheCompartmentsThatCrossEachSphere) {
    // The stem runs from the soma's surface (5) to 15, the daughters from 15 to 19.2.
    const std::vector<ShollPoint> profile = shollProfile(cell("y_shaped.swc"), 5.0);
    ASSERT_EQ(profile.size(), 4u);
    const int64_t expected[] = {0, 1, 1, 0};
    for (std::size_t k = 0; k < profile.size(); ++k) {
        EXPECT_DOUBLE_EQ(profile[k].radius, 5.0 * static_cast<double>(k + 1));
        EXPECT_EQ(profile[k].intersections, expected[k]) << "radius " << profile[k].radius;
    }
    const std::vector<ShollPoint> fine = shollProfile(cell("y_shaped.swc"), 1.0);
    EXPECT_EQ(fine[16].intersections, 2);  // radius 17: both daughters
    EXPECT_EQ(shollProfile(cell("no_soma.swc"), 1.0, 2).size(), 11u);  // the axon reaches 10
}

TEST(Sholl, RefusesAStepThatMakesTooManySpheres) {
    EXPECT_THROW(shollProfile(cell("y_shaped.swc"), 1e-9), std::invalid_argument);
    EXPECT_THROW(shollProfile(cell("y_shaped.swc"), 0.0), std::invalid_argument);
}

TEST(MeasureTables, WriteCsvAndJsonWithTheSameCells) {
    const Table table = measureTable(measureMorphology(cell("no_soma.swc"), false));
    const std::string csv = tableCsv(table);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "file,type,soma_diameter,stems,bifurcations,tips,branches,total_length,total_surface,total_volume,"
              "max_branch_order,max_path_distance,max_euclidean_distance,mean_branch_length,mean_contraction,"
              "mean_bifurcation_amplitude,mean_partition_asymmetry,mean_diameter");
    const std::string row = csv.substr(csv.find('\n') + 1);
    EXPECT_NE(row.find(",all,,2,0,2,2,17.0000,"), std::string::npos) << row;  // no soma: empty diameter
    const std::string json = tableJson(table);
    EXPECT_NE(json.find("\"type\": \"all\", \"soma_diameter\": null, \"stems\": 2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"mean_bifurcation_amplitude\": null"), std::string::npos);

    Table awkward{{"file"}, {{textCell("a,\"b\".swc")}}};
    EXPECT_EQ(tableCsv(awkward), "file\n\"a,\"\"b\"\".swc\"\n");
    EXPECT_EQ(tableJson(awkward), "[\n {\"file\": \"a,\\\"b\\\".swc\"}\n]\n");
}

}  // namespace
}  // namespace arborist
