/*
 * Turns measure rows and Sholl profiles into Table values for output: each MeasureRow becomes one
 * line whose cells follow measureColumns, and each Sholl point becomes one line tagged with its
 * file and type.
 */
#include "morphometry/measure_tables.h"

namespace arborist {

namespace {

// An absent type stands for the whole cell or for every neurite, and shows as the text all.
TableCell typeCell(std::optional<int32_t> type) {
    return type ? integerCell(*type) : textCell("all");
}

}  // namespace

Table measureTable(const std::vector<MeasureRow>& rows) {
    Table table{measureColumns(), {}};
    for (const MeasureRow& r : rows) {
        // Cells must stay in the order of measureColumns, which names the header; a new field has
        // to be added in both places.
        table.rows.push_back({textCell(r.file), typeCell(r.type), realCell(r.somaDiameter), integerCell(r.stems),
                              integerCell(r.bifurcations), integerCell(r.tips), integerCell(r.branches),
                              realCell(r.totalLength), realCell(r.totalSurface), realCell(r.totalVolume),
                              integerCell(r.maxBranchOrder), realCell(r.maxPathDistance),
                              realCell(r.maxEuclideanDistance), realCell(r.meanBranchLength),
                              realCell(r.meanContraction), realCell(r.meanBifurcationAmplitude),
                              realCell(r.meanPartitionAsymmetry), realCell(r.meanDiameter)});
    }
    return table;
}

Table shollTable(const std::vector<ShollProfileOfFile>& profiles) {
    Table table{{"file", "type", "radius", "intersections"}, {}};
    for (const ShollProfileOfFile& p : profiles) {
        for (const ShollPoint& point : p.profile) {
            table.rows.push_back({textCell(p.file), typeCell(p.type), realCell(point.radius),
                                  integerCell(point.intersections)});
        }
    }
    return table;
}

}  // namespace arborist
