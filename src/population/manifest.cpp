/*
 * Writes and reads the manifest text: an identity line of labelled parts, the fixed header, and
 * one CSV row per cell. Reading finds the identity's labels, splits each row with a small CSV
 * reader that unquotes doubled quotes, and checks each field's form. It throws, naming the line,
 * on the first line that does not fit. Rows are kept in a map by cell, so they come back in cell
 * order. Slice manifests are named by their zero-padded first and last cells and found by listing
 * the folder.
 */
#include "population/manifest.h"

#include "morphometry/table.h"
#include "population/population_error.h"
#include "population/population_version.h"
#include "population/whole_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <sstream>

namespace arborist {

namespace {

constexpr const char* kSeedLabel = "; seed ";
constexpr const char* kArgumentsLabel = "; arguments ";
constexpr const char* kInputLabel = "; input ";
constexpr const char* kDigestLabel = " sha256 ";

// The fields of one CSV line; nullopt when a quoted field is not closed.
std::optional<std::vector<std::string>> csvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives one empty field. A quote opens quoting
    // only at a field's start, and inside quotes a doubled quote is one quote: a,"b,""c""",d gives
    // a, b,"c" and d.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    return fields;
}

bool readInteger(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops early and fails, and from_chars also fails on
    // empty text, on a leading plus and on a value beyond int64_t.
    return error == std::errc{} && stop == end && !text.empty();
}

std::optional<PopulationIdentity> parseIdentityLine(const std::string& line) {
    const std::string start = std::string("# ") + kPopulationProgramName + " ";
    // Seed and arguments are found at their first label and input and digest at their last, so
    // arguments that contain the input or digest label stay inside the arguments part. The four
    // labels must also appear in that order.
    const auto seedAt = line.find(kSeedLabel);
    const auto argumentsAt = line.find(kArgumentsLabel);
    const auto inputAt = line.rfind(kInputLabel);
    const auto digestAt = line.rfind(kDigestLabel);
    if (!line.starts_with(start) || seedAt == std::string::npos || argumentsAt == std::string::npos ||
        inputAt == std::string::npos || digestAt == std::string::npos ||
        !(seedAt < argumentsAt && argumentsAt < inputAt && inputAt < digestAt)) {
        return std::nullopt;
    }
    PopulationIdentity identity;
    // The version is everything between the program name and the seed label.
    identity.version = line.substr(start.size(), seedAt - start.size());
    const std::size_t seedStart = seedAt + std::char_traits<char>::length(kSeedLabel);
    if (!readInteger(line.substr(seedStart, argumentsAt - seedStart), identity.seed)) {
        return std::nullopt;
    }
    const std::size_t argumentsStart = argumentsAt + std::char_traits<char>::length(kArgumentsLabel);
    identity.arguments = line.substr(argumentsStart, inputAt - argumentsStart);
    const std::size_t inputStart = inputAt + std::char_traits<char>::length(kInputLabel);
    identity.inputFile = line.substr(inputStart, digestAt - inputStart);
    identity.inputSha256 = line.substr(digestAt + std::char_traits<char>::length(kDigestLabel));
    return identity;
}

// Empty, or a number as the manifest writes them: digits, with a point in the seconds.
bool plainNumber(const std::string& text, bool withPoint) {
    // Empty text passes, since all_of holds when there are no characters; so a failed row's empty
    // numbers pass too.
    return std::all_of(text.begin(), text.end(), [&](char c) { return (c >= '0' && c <= '9') || (withPoint && c == '.'); });
}

std::optional<ManifestRow> parseRow(const std::string& line) {
    const auto fields = csvFields(line);
    if (!fields || fields->size() != 9) {
        return std::nullopt;
    }
    const std::vector<std::string>& f = *fields;
    ManifestRow row;
    // Cells count from 1, and the seed may be any int64_t. The file and message fields take any
    // text.
    if (!readInteger(f[0], row.cell) || row.cell < 1 || !readInteger(f[1], row.seed) ||
        (f[2] != "ok" && f[2] != "failed") || !plainNumber(f[3], true) || !plainNumber(f[4], false) ||
        !plainNumber(f[5], false) || !plainNumber(f[6], false)) {
        return std::nullopt;
    }
    row.ok = f[2] == "ok";
    row.seconds = f[3];
    row.compartments = f[4];
    row.objects = f[5];
    row.bytes = f[6];
    row.file = f[7];
    row.message = f[8];
    return row;
}

[[noreturn]] void notAManifest(const std::string& path, int lineNumber, const std::string& why) {
    throw PopulationError(path + " is not a population manifest: line " + std::to_string(lineNumber) + " " + why);
}

}  // namespace

// Writes the labels in the order parseIdentityLine requires, with the seed in decimal.
std::string identityLine(const PopulationIdentity& identity) {
    return std::string("# ") + kPopulationProgramName + " " + identity.version + kSeedLabel +
           std::to_string(identity.seed) + kArgumentsLabel + identity.arguments + kInputLabel +
           identity.inputFile + kDigestLabel + identity.inputSha256;
}

std::string identityDifference(const PopulationIdentity& there, const PopulationIdentity& here) {
    std::string difference;
    // Parts are compared in a fixed order, and every differing one is named, not only the first.
    auto compare = [&](const char* what, const std::string& a, const std::string& b) {
        if (a != b) {
            difference += (difference.empty() ? "" : "; ") + std::string(what) + " " + a + " there, " + b + " here";
        }
    };
    compare("version", there.version, here.version);
    compare("seed", std::to_string(there.seed), std::to_string(here.seed));
    compare("arguments", there.arguments, here.arguments);
    compare("input file", there.inputFile, here.inputFile);
    compare("input SHA-256", there.inputSha256, here.inputSha256);
    return difference;
}

std::string manifestText(const Manifest& manifest) {
    std::string text = identityLine(manifest.identity) + "\n" + kManifestHeader + "\n";
    // Rows go out in map order, that is by cell. The number fields are written bare, since only
    // digits and points pass parsing, while file and message go through csvField.
    for (const auto& [cell, row] : manifest.rows) {
        text += std::to_string(row.cell) + "," + std::to_string(row.seed) + "," + (row.ok ? "ok" : "failed") + "," +
                row.seconds + "," + row.compartments + "," + row.objects + "," + row.bytes + "," + csvField(row.file) +
                "," + csvField(row.message) + "\n";
    }
    return text;
}

std::optional<Manifest> readManifest(const std::string& path) {
    const std::optional<std::string> contents = readFileIfPresent(path);
    if (!contents) {
        return std::nullopt;
    }
    std::istringstream file(*contents);
    Manifest manifest;
    std::string line;
    int lineNumber = 1;
    if (!std::getline(file, line)) {
        notAManifest(path, lineNumber, "is missing: the file is empty");
    }
    const auto identity = parseIdentityLine(line);
    if (!identity) {
        notAManifest(path, lineNumber, "does not name the program, seed, arguments and input");
    }
    manifest.identity = *identity;
    ++lineNumber;
    // A file that stops after the identity line fails here as well.
    if (!std::getline(file, line) || line != kManifestHeader) {
        notAManifest(path, lineNumber, std::string("is not the header ") + kManifestHeader);
    }
    while (std::getline(file, line)) {
        ++lineNumber;
        const auto row = parseRow(line);
        if (!row) {
            notAManifest(path, lineNumber,
                         "is not a row of nine fields: cell, seed, ok or failed, and four numbers before the file");
        }
        // A later row for the same cell replaces an earlier one.
        manifest.rows[row->cell] = *row;
    }
    return manifest;
}

std::string manifestName(bool slice, int64_t first, int64_t last) {
    if (!slice) {
        return kManifestName;
    }
    char name[64];
    // Five-digit padding: cells 26 and 50 give manifest-00026-00050.csv, and larger cells simply
    // take more digits.
    std::snprintf(name, sizeof name, "manifest-%05lld-%05lld.csv", static_cast<long long>(first),
                  static_cast<long long>(last));
    return name;
}

std::vector<std::string> sliceManifestNames(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory{::opendir(folder.c_str()), ::closedir};
    if (!directory) {
        failWithSystemError("Cannot read the folder " + folder, errno);
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name.starts_with("manifest-") && name.ends_with(".csv")) {
            names.push_back(name);
        }
    }
    // Thanks to the padding, name order is cell order while the numbers stay within five digits.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace arborist
