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

InputFile openInputFile(const std::string& name, const char* openFailure) {
    InputFile file{std::fopen(name.c_str(), "r")};
    if (!file) {
        fatalError("%s [%s]: %s", openFailure, name.c_str(), std::strerror(errno));
    }
    // A folder opens for reading, but every read of it fails.
    struct stat status {};
    if (::fstat(::fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
        failRead(name, EISDIR);
    }
    return file;
}

void requireReadSucceeded(std::FILE* stream, const std::string& name) {
    if (std::ferror(stream) != 0) {
        failRead(name, errno != 0 ? errno : EIO);
    }
}

}  // namespace arborist
