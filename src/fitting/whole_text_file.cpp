/*
 * Turns write failures into std::runtime_error messages naming what was written: file writes go
 * through writeWholeFile, keeping only the reason from its PopulationError, and standard output
 * writes report errno.
 */
#include "fitting/whole_text_file.h"

#include "population/population_error.h"
#include "population/whole_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace arborist {

namespace {

// The reason in the output mechanism's message "... [PATH]: REASON".
std::string reasonIn(const std::string& message, const std::string& path) {
    // E.g. path a.txt with message "x [a.txt]: disk full" gives "disk full"; without the frame the
    // whole message is kept.
    const std::string framed = "[" + path + "]: ";
    const std::size_t at = message.find(framed);
    return at == std::string::npos ? message : message.substr(at + framed.size());
}

}  // namespace

void writeWholeTextFile(const std::string& path, const std::string& text, const std::string& what) {
    try {
        writeWholeFile(path, text);
    } catch (const PopulationError& error) {
        throw std::runtime_error("cannot write the " + what + " " + path + ": " + reasonIn(error.what(), path));
    }
}

void writeToStandardOutput(std::string_view text, const std::string& what) {
    // Cleared so an earlier errno is not reported; EIO is given when a failure set none.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        const int error = errno != 0 ? errno : EIO;
        throw std::runtime_error("cannot write the " + what + " to standard output: " + std::strerror(error));
    }
}

}  // namespace arborist
