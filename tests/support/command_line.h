// A command line built from words, installed in the option scanner as the program does at
// start. Shared by the tests and the fuzz targets, so it needs nothing but the library.
#pragma once

#include <string>
#include <vector>

namespace arborist::testing {

// An argument vector for the option scanner; word 0 is the program's name.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> words);
    CommandLine(const CommandLine&) = delete;  // the scanner keeps pointers into the words
    CommandLine& operator=(const CommandLine&) = delete;
    char** argv() { return pointers_.data(); }
    int argc() const { return static_cast<int>(words_.size()); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// Resets every process-wide record and installs the command line in the option scanner
// with the program's option string.
void startRun(CommandLine& commandLine);

}  // namespace arborist::testing
