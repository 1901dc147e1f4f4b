// What the program says about itself when asked instead of run: the help text of
// --help (or -h without a file name) and the version line of --version.
#pragma once

namespace arborist {

constexpr const char* kProgramName = "arborist";
constexpr const char* kProgramVersion = "1.08";

// Both on standard output.
void printHelp();
void printVersion();

}  // namespace arborist
