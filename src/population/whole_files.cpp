#include "population/whole_files.h"

#include "population/population_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace arborist {

namespace {

constexpr const char* kTemporaryPrefix = ".partial-";

}  // namespace

std::string temporaryPath(const std::string& finalPath) {
    const auto slash = finalPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, nameStart) + kTemporaryPrefix + finalPath.substr(nameStart);
}

std::string finalNameOfTemporary(const std::string& fileName) {
    const std::string prefix = kTemporaryPrefix;
    return fileName.starts_with(prefix) ? fileName.substr(prefix.size()) : std::string{};
}

int commitTemporary(const std::string& finalPath) {
    return std::rename(temporaryPath(finalPath).c_str(), finalPath.c_str()) == 0 ? 0 : errno;
}

void writeWholeFile(const std::string& path, const std::string& contents) {
    const std::string temporary = temporaryPath(path);
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        failWithSystemError("Cannot write " + path, errno);
    }
    const int writeError = writeAll(file, contents.data(), contents.size());
    if (writeError != 0) {
        ::close(file);
        ::unlink(temporary.c_str());
        failWithSystemError("Cannot write " + path, writeError);
    }
    if (::close(file) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failWithSystemError("Cannot write " + path, error);
    }
    const int error = commitTemporary(path);
    if (error != 0) {
        ::unlink(temporary.c_str());
        failWithSystemError("Cannot write " + path, error);
    }
}

int writeAll(int file, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t count = ::write(file, next, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}

std::optional<std::string> readFileIfPresent(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failWithSystemError("Cannot read " + path, errno);
    }
    std::string contents;
    char block[1 << 16];
    for (;;) {
        const ssize_t count = ::read(file, block, sizeof block);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int error = errno;
            ::close(file);
            failWithSystemError("Cannot read " + path, error);
        }
        if (count == 0) {
            break;
        }
        contents.append(block, static_cast<std::size_t>(count));
    }
    ::close(file);
    return contents;
}

}  // namespace arborist
