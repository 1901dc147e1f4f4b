// Input files (the ls file, the parameter file, the base element): opened with a message
// that names the file and the reason when that fails, and read errors reported the same way
// instead of passing for the end of the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace arborist {

struct InputFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, InputFileCloser>;

// Opens the file for reading; null, with errno saying why, when it cannot be opened. A
// folder opens, but ends the run with "Cannot read file [name]: Is a directory".
InputFile tryOpenInputFile(const std::string& name);

// Ends the run with "<openFailure> [name]: <reason>" for a file that could not be opened.
[[noreturn]] void failInputOpen(const std::string& name, const char* openFailure, int error);

// Both in one: the file open for reading, or the end of the run.
InputFile openInputFile(const std::string& name, const char* openFailure);

// Ends the run with "Cannot read file [name]: <reason>" when a read from the stream failed.
void requireReadSucceeded(std::FILE* stream, const std::string& name);

}  // namespace arborist
