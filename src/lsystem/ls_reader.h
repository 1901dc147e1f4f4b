// The ls file: recursion depth, basic angle, thickness, axiom and rules, one per line.
#pragma once

#include <cstdio>
#include <string>

namespace arborist {

// Reads the ls file named on the command line (".ls" appended) into runSettings,
// the L-string (the axiom) and the rule table, echoing what it reads.
void readLsFile();

// One line without its line feed and without any carriage return, its text ending at a
// NUL; at the end of the file the characters read so far. Returns false once the file was
// already exhausted.
bool readLine(std::FILE* stream, std::string& line);

// The first token of a line: a run of characters other than blank, tab, CR, LF and '#'.
std::string firstToken(const std::string& line);

}  // namespace arborist
