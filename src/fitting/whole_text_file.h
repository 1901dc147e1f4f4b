// The files arborist-fit writes (the fitted parameter file, the report), written through the
// output files' one atomic mechanism: each appears whole under its name or not at all, and
// a file of that name written before stays as it was when the new one cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace arborist {

// Writes the text as the file at path. Throws std::runtime_error("cannot write the WHAT PATH:
// REASON") when it cannot be written whole.
void writeWholeTextFile(const std::string& path, const std::string& text, const std::string& what);

// Writes the text to standard output; std::runtime_error("cannot write the WHAT to standard
// output: REASON") when a write or the flush fails.
void writeToStandardOutput(std::string_view text, const std::string& what);

}  // namespace arborist
