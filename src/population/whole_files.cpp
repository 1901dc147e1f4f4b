/*
 * Handles the population's own files: writes one whole through writeFileWhole, removes the
 * temporaries that a killed run left, and reads a file whole or reports that it is absent.
 * Failures are thrown as PopulationError.
 */
#include "population/whole_files.h"

#include "output/atomic_output.h"
#include "output/whole_text_file.h"
#include "population/cell_files.h"
#include "population/population_error.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace arborist {

void writeWholeFile(const std::string& path, const std::string& contents) {
    // writeFileWhole returns an empty text on success and the reason otherwise.
    if (const std::string failure = writeFileWhole(path, contents); !failure.empty()) {
        throw PopulationError(failure);
    }
}

void removeLeftTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& stale) {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory{::opendir(folder.c_str()), ::closedir};
    if (!directory) {
        failWithSystemError("Cannot read the folder " + folder, errno);
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string finalName = finalNameOfTemporary(entry->d_name);
        // Only entries that finalNameOfTemporary maps to a final name can be removed, and only
        // when `stale` picks that name.
        if (!finalName.empty() && stale(finalName)) {
            left.push_back(folderPrefix(folder) + entry->d_name);
        }
    }
    // Removes the files only after the scan, since POSIX leaves it unspecified whether readdir
    // sees entries removed during the walk.
    for (const std::string& path : left) {
        ::unlink(path.c_str());
    }
}

std::optional<std::string> readFileIfPresent(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        // Only a missing file counts as absent; any other failure, such as a refused permission,
        // is thrown.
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
            // errno is saved before close, which may change it.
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
