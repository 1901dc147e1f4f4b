// Files written in one piece from text held in memory (the programs' parameter files,
// reports, logs and manifests), through the output files' one atomic mechanism: each appears
// whole under its name or not at all, and a file of that name written before stays as it was
// when the new one cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace arborist {

// Writes the contents as the file at path. Returns an empty text, or the message of the
// failure: "Cannot write file [PATH]: REASON" (or "Cannot open file [PATH]: REASON" when it
// cannot even be created). Prints nothing.
[[nodiscard]] std::string writeFileWhole(const std::string& path, std::string_view contents);

// Writes the text as the file at path. Throws std::runtime_error("cannot write the WHAT PATH:
// REASON") when it cannot be written whole.
void writeWholeTextFile(const std::string& path, const std::string& text, const std::string& what);

// Writes the text to standard output; std::runtime_error("cannot write the WHAT to standard
// output: REASON") when a write or the flush fails.
void writeToStandardOutput(std::string_view text, const std::string& what);

}  // namespace arborist
