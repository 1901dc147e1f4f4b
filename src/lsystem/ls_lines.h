// The lines of an ls file, read character by character so that memory stays flat whatever
// the length of a line: carriage returns are dropped wherever they stand, a NUL ends the
// text of its line, and comment lines (a '#' in the first column) are skipped unstored.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace arborist {

// The text of the next line that is not a comment line, cut to its first `limit`
// characters (the rest of the line is read and dropped). Empty once the file is exhausted.
std::string readLineStart(std::FILE* stream, std::size_t limit);

// The first token of the next line that is not a comment line: a run of characters other
// than blank, tab and '#', after any of them. The rest of the line is read and dropped.
// Reading stops as soon as the token passes `limit` characters: it then holds limit + 1
// characters and the rest of the line is left unread. Empty once the file is exhausted.
std::string readFirstToken(std::FILE* stream, std::size_t limit);

}  // namespace arborist
