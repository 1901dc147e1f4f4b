// The measures and the Sholl profiles of several files as tables.
#pragma once

#include "morphometry/measures.h"
#include "morphometry/sholl.h"
#include "morphometry/table.h"

#include <optional>
#include <string>
#include <vector>

namespace arborist {

// One line per row; the type column says "all" for the whole cell.
Table measureTable(const std::vector<MeasureRow>& rows);

struct ShollProfileOfFile {
    std::string file;
    std::optional<int32_t> type;  // none: every neurite
    std::vector<ShollPoint> profile;
};

// Columns file, type, radius, intersections: one line per sphere.
Table shollTable(const std::vector<ShollProfileOfFile>& profiles);

}  // namespace arborist
