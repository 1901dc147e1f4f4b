// A table of text cells, written as CSV (a header line, then one line per row) or as JSON
// (an array with one object per row, keyed by the column names). The measures, the Sholl
// profiles and the validation all print through it, so that both forms say the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

struct TableCell {
    std::string text;     // as the CSV shows it; empty for a number that is not a number
    bool isText = false;  // JSON writes text quoted, numbers bare, an empty number as null
};

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<TableCell>> rows;
};

TableCell textCell(std::string text);
TableCell integerCell(int64_t value);
// Fixed-point with the given digits after the point; empty when not a finite number.
TableCell realCell(double value, int digits = 4);
// Four significant digits, for values that span many orders of magnitude (p-values).
TableCell significantCell(double value);

std::string tableCsv(const Table& table, bool withHeader = true);
// One CSV field: a field with a comma, quote or line break is quoted, its quotes doubled
// (a population's manifest writes its fields this way too).
std::string csvField(const std::string& text);
std::string tableJson(const Table& table);

}  // namespace arborist
