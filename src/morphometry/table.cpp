/*
 * Formats each value once as a cell's text and writes a Table either as CSV, quoting only the
 * fields that need it, or as JSON, quoting text cells and writing numbers bare. Both writers use
 * the same cell text, so a value prints alike in both forms.
 */
#include "morphometry/table.h"

#include <cmath>
#include <cstdio>

namespace arborist {

TableCell textCell(std::string text) {
    return TableCell{std::move(text), true};
}

TableCell integerCell(int64_t value) {
    return TableCell{std::to_string(value), false};
}

TableCell realCell(double value, int digits) {
    if (!std::isfinite(value)) {
        return TableCell{"", false};
    }
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", digits, value == 0.0 ? 0.0 : value);  // no "-0.0000"
    return TableCell{text, false};
}

TableCell significantCell(double value) {
    if (!std::isfinite(value)) {
        return TableCell{"", false};
    }
    char text[64];
    // Switches to an exponent for large or small values: 12345.6 gives "1.235e+04", while 0.5
    // gives "0.5".
    std::snprintf(text, sizeof text, "%.4g", value);
    return TableCell{text, false};
}

namespace {

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // Quotes are doubled inside the quoted field: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string tableCsv(const Table& table, bool withHeader) {
    std::string csv;
    if (withHeader) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (c > 0) {
                csv += ',';
            }
            csv += csvField(table.columns[c]);
        }
        csv += '\n';
    }
    for (const auto& row : table.rows) {
        // Each row writes as many cells as it holds; that count is not compared with the header's.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                csv += ',';
            }
            csv += csvField(row[c].text);
        }
        csv += '\n';
    }
    return csv;
}

std::string tableJson(const Table& table) {
    std::string json = "[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        json += r > 0 ? ",\n {" : "\n {";
        const auto& row = table.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                json += ", ";
            }
            // Cell c takes the name of column c, so a row must hold no more cells than there are
            // columns.
            json += jsonString(table.columns[c]);
            json += ": ";
            const TableCell& cell = row[c];
            json += cell.isText ? jsonString(cell.text) : (cell.text.empty() ? "null" : cell.text);
        }
        json += "}";
    }
    // An empty table gives "[]" and a line break; otherwise each row object stands on its own
    // line.
    json += table.rows.empty() ? "]\n" : "\n]\n";
    return json;
}

}  // namespace arborist
