#include "mesh_formats/complete_file.h"

#include "driver/console.h"
#include "output/output_paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace arborist {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A name in path's folder that no file has: ".NAME.<process>.<count>.part".
std::string freshTemporaryPath(const std::string& path, int count) {
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + "." + std::to_string(::getpid()) + "." +
           std::to_string(count) + ".part";
}

// An unnamed file in the folder, or -1 with errno set; the mode is the one fopen gives.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// A file under a fresh temporary name beside path, or -1 with errno set.
int openNamed(const std::string& path, std::string& temporaryPath) {
    for (int count = 0; count < 100; ++count) {
        temporaryPath = freshTemporaryPath(path, count);
        const int descriptor = ::open(temporaryPath.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// Whether the failure of an unnamed file says only that the folder's file system has none.
bool unnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool canNameUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// Gives an unnamed file a fresh temporary name beside its path (a link cannot replace a
// file, a rename can); false with errno set.
bool nameUnnamedFile(PendingFile& file) {
    const std::string link = "/proc/self/fd/" + std::to_string(file.descriptor);
    for (int count = 0; count < 100; ++count) {
        const std::string name = freshTemporaryPath(file.path, count);
        if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.temporaryPath = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

}  // namespace

PendingFile createPendingFile(const std::string& path) {
    PendingFile file;
    file.path = path;
    // An unnamed file is named through /proc once complete; without /proc it gets a name now.
    const bool unnamed = canNameUnnamedFiles();
    file.descriptor = unnamed ? openUnnamed(folderOf(path)) : -1;
    if (file.descriptor < 0 && (!unnamed || unnamedFilesUnsupported(errno))) {
        file.descriptor = openNamed(path, file.temporaryPath);
    }
    if (file.descriptor < 0) {
        failToCreate(path, errno);
    }
    return file;
}

void publishPendingFile(PendingFile& file) {
    if ((file.temporaryPath.empty() && !nameUnnamedFile(file)) ||
        ::rename(file.temporaryPath.c_str(), file.path.c_str()) != 0) {
        const int reason = errno;
        discardPendingFile(file);
        failToCreate(file.path, reason);
    }
    file.temporaryPath.clear();
    closeDescriptor(file.descriptor);
}

void discardPendingFile(PendingFile& file) {
    closeDescriptor(file.descriptor);
    if (!file.temporaryPath.empty()) {
        ::unlink(file.temporaryPath.c_str());
        file.temporaryPath.clear();
    }
}

int createScratchFile(const std::string& path) {
    int descriptor = openUnnamed(folderOf(path));
    if (descriptor < 0 && unnamedFilesUnsupported(errno)) {
        std::string temporaryPath;
        descriptor = openNamed(path, temporaryPath);
        if (descriptor >= 0) {
            ::unlink(temporaryPath.c_str());
        }
    }
    if (descriptor < 0) {
        failToCreate(path, errno);
    }
    return descriptor;
}

}  // namespace arborist
