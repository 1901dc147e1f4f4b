#include "output/whole_text_file.h"

#include "driver/console.h"
#include "driver/console_capture.h"
#include "output/atomic_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace arborist {

namespace {

// The reason in the output mechanism's message "... [PATH]: REASON".
std::string reasonIn(const std::string& message, const std::string& path) {
    const std::string framed = "[" + path + "]: ";
    const std::size_t at = message.find(framed);
    return at == std::string::npos ? message : message.substr(at + framed.size());
}

}  // namespace

std::string writeFileWhole(const std::string& path, std::string_view contents) {
    // The mechanism reports a failure as a run's fatal error; its console frame stays unshown,
    // and the message goes back to the caller to tell in its own words.
    const ConsoleCapture unshown;
    try {
        std::FILE* file = createOutputFile(path, "Cannot write file");
        std::fwrite(contents.data(), 1, contents.size(), file);
        commitOutputFile(file);
    } catch (const FatalError& error) {
        return error.message;
    }
    return {};
}

void writeWholeTextFile(const std::string& path, const std::string& text, const std::string& what) {
    if (const std::string failure = writeFileWhole(path, text); !failure.empty()) {
        throw std::runtime_error("cannot write the " + what + " " + path + ": " + reasonIn(failure, path));
    }
}

void writeToStandardOutput(std::string_view text, const std::string& what) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        const int error = errno != 0 ? errno : EIO;
        throw std::runtime_error("cannot write the " + what + " to standard output: " + std::strerror(error));
    }
}

}  // namespace arborist
