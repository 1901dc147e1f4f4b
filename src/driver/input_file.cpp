/*
 * Opens input files for reading and turns failures into fatal errors that name the file and give
 * the system's reason. openInputFile is tryOpenInputFile plus a fatal error when the open fails.
 * requireReadSucceeded is checked after reading.
 */
#include "driver/input_file.h"

#include "driver/console.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace arborist {

namespace {

[[noreturn]] void failRead(const std::string& name, int error) {
    fatalError("Cannot read file [%s]: %s", name.c_str(), std::strerror(error));
}

}  // namespace

InputFile tryOpenInputFile(const std::string& name) {
    InputFile file{std::fopen(name.c_str(), "r")};
    // A folder opens for reading, but every read of it fails.
    struct stat status {};
    // Even the try variant ends the run for a folder, while a missing file just returns an empty
    // InputFile.
    if (file && ::fstat(::fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
        failRead(name, EISDIR);
    }
    return file;
}

void failInputOpen(const std::string& name, const char* openFailure, int error) {
    fatalError("%s [%s]: %s", openFailure, name.c_str(), std::strerror(error));
}

InputFile openInputFile(const std::string& name, const char* openFailure) {
    InputFile file = tryOpenInputFile(name);
    if (!file) {
        failInputOpen(name, openFailure, errno);
    }
    return file;
}

void requireReadSucceeded(std::FILE* stream, const std::string& name) {
    if (std::ferror(stream) != 0) {
        // A failed read may leave errno at 0; EIO still gives the message a reason.
        failRead(name, errno != 0 ? errno : EIO);
    }
}

}  // namespace arborist
