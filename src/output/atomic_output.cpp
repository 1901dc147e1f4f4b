#include "output/atomic_output.h"

#include "driver/console.h"
#include "output/write_behind.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace arborist {

namespace {

constexpr int kMaxOutputFiles = 32;  // the eight blob-set files and room for whatever comes
constexpr std::size_t kLongestTemporaryPath = PATH_MAX;
constexpr std::size_t kLongestNameInTemporary = 200;  // keeps ".<name>.XXXXXX" within NAME_MAX
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr std::size_t kCleanupSignalCount = std::size(kCleanupSignals);

// One open output file. The signal handler reads only `live` and `temporaryPath`, which is
// why the path is a fixed array and not a string. The path is empty while the file has no
// name at all, and for a stream written in place (a device, a pipe).
struct OutputFileEntry {
    volatile std::sig_atomic_t live = 0;
    char temporaryPath[kLongestTemporaryPath] = {};
    int descriptor = -1;
    std::FILE* stream = nullptr;  // over the descriptor, for the writers that use a stream
    WriteBehindFile* writeBehind = nullptr;  // the stream's blocks, when it writes behind
    std::string finalPath;
    const char* writeFailure = kOutputWriteFailure;
    bool inPlace = false;
    bool replacesFile = false;  // a regular file of the final name exists
};

struct OutputFileRegistry {
    OutputFileEntry entries[kMaxOutputFiles];
    struct sigaction previousActions[kCleanupSignalCount] = {};
    bool unnamedFilesAllowed = true;
};
OutputFileRegistry registry;

// Holds the cleanup signals back while an entry and the file system disagree, so that a
// signal never finds a temporary file that the registry does not know.
class CleanupSignalsHeld {
public:
    CleanupSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : kCleanupSignals) {
            sigaddset(&held, signalNumber);
        }
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~CleanupSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
    CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

extern "C" void removeTemporariesAndPassOn(int signalNumber) {
    const int savedError = errno;
    for (const OutputFileEntry& entry : registry.entries) {
        if (entry.live != 0 && entry.temporaryPath[0] != '\0') {
            ::unlink(entry.temporaryPath);
        }
    }
    for (std::size_t i = 0; i < kCleanupSignalCount; ++i) {
        if (kCleanupSignals[i] == signalNumber) {
            sigaction(signalNumber, &registry.previousActions[i], nullptr);
        }
    }
    // Held back until this handler returns, then delivered to the previous action.
    raise(signalNumber);
    errno = savedError;
}

OutputFileEntry* freeEntry() {
    for (OutputFileEntry& entry : registry.entries) {
        if (entry.live == 0) {
            return &entry;
        }
    }
    return nullptr;
}

OutputFileEntry* entryOfStream(std::FILE* stream) {
    for (OutputFileEntry& entry : registry.entries) {
        if (stream != nullptr && entry.live != 0 && entry.stream == stream) {
            return &entry;
        }
    }
    return nullptr;
}

OutputFileEntry* entryOfDescriptor(int descriptor) {
    for (OutputFileEntry& entry : registry.entries) {
        if (descriptor >= 0 && entry.live != 0 && entry.stream == nullptr && entry.descriptor == descriptor) {
            return &entry;
        }
    }
    return nullptr;
}

// The permissions creating the final name would give: those of the regular file it
// replaces, or 0666 less the umask.
mode_t permissionsFor(const struct stat* replaced) {
    if (replaced != nullptr && S_ISREG(replaced->st_mode)) {
        return replaced->st_mode & 0777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Devices and pipes (/dev/null, a named pipe, /dev/stdout) are streams, not files that a
// finished file could replace: they are written in place. Nothing under /proc is ever
// replaced, nor any link or special entry under /dev, whatever it resolves to (/dev/stdout
// may lead to a regular file); ordinary files under /dev, as in /dev/shm, are replaced whole.
bool writtenInPlace(const std::string& finalPath) {
    if (finalPath.starts_with("/proc/")) {
        return true;
    }
    struct stat entry {};
    if (finalPath.starts_with("/dev/") && ::lstat(finalPath.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode) &&
        !S_ISDIR(entry.st_mode)) {
        return true;
    }
    struct stat target {};
    return ::stat(finalPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

std::string folderOf(const std::string& finalPath) {
    const std::size_t slash = finalPath.rfind('/');
    return slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
}

constexpr std::size_t kTemporarySuffix = 6;  // the letters and digits mkstemp puts for XXXXXX

// "<folder>/.<name>.XXXXXX": in the final name's folder, so that the rename stays on one
// file system, and named after the file it will become.
std::string temporaryPattern(const std::string& finalPath) {
    const std::string folder = folderOf(finalPath);
    std::string name = finalPath.substr(folder.size());
    if (name.size() > kLongestNameInTemporary) {
        name.resize(kLongestNameInTemporary);
    }
    return folder + "." + name + "." + std::string(kTemporarySuffix, 'X');
}

// A file without a name in the final name's folder, which nothing outlives the process:
// -1 (errno set) where the file system has no such files.
int openUnnamedBeside(const std::string& finalPath) {
#ifdef O_TMPFILE
    const std::string folder = folderOf(finalPath);
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
    (void)finalPath;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// An unnamed file gets its name through /proc once it is complete.
bool canNameUnnamedFiles() {
    return registry.unnamedFilesAllowed && ::access("/proc/self/fd", X_OK) == 0;
}

bool unnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Creates the file under a fresh temporary name beside the final one (in entry.temporaryPath);
// false with errno set.
bool createNamedTemporary(OutputFileEntry& entry) {
    const std::string pattern = temporaryPattern(entry.finalPath);
    if (pattern.size() >= kLongestTemporaryPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(entry.temporaryPath, pattern.c_str(), pattern.size() + 1);
    entry.descriptor = ::mkostemp(entry.temporaryPath, O_CLOEXEC);
    if (entry.descriptor < 0) {
        entry.temporaryPath[0] = '\0';
    }
    return entry.descriptor >= 0;
}

// Gives the complete unnamed file a fresh temporary name beside the final one (a link cannot
// replace a file, a rename can); false with errno set.
bool linkUnderTemporaryName(OutputFileEntry& entry) {
    const std::string pattern = temporaryPattern(entry.finalPath);
    if (pattern.size() >= kLongestTemporaryPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    const std::string openFile = "/proc/self/fd/" + std::to_string(entry.descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::memcpy(entry.temporaryPath, pattern.c_str(), pattern.size() + 1);
        const int probe = ::mkstemp(entry.temporaryPath);  // a name that nobody has
        if (probe < 0) {
            break;
        }
        ::close(probe);
        ::unlink(entry.temporaryPath);
        if (::linkat(AT_FDCWD, openFile.c_str(), AT_FDCWD, entry.temporaryPath, AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }  // someone took the name meanwhile: another try
    }
    entry.temporaryPath[0] = '\0';
    return false;
}

void forget(OutputFileEntry& entry) {
    entry.live = 0;
    entry.temporaryPath[0] = '\0';
    entry.descriptor = -1;
    entry.stream = nullptr;
    entry.writeBehind = nullptr;
    entry.finalPath.clear();
    entry.writeFailure = kOutputWriteFailure;
    entry.inPlace = false;
    entry.replacesFile = false;
}

void closeEntry(OutputFileEntry& entry) {
    if (entry.writeBehind != nullptr) {
        abandonWriteBehind(*entry.writeBehind);  // nothing more written to a file going away
    }
    if (entry.stream != nullptr) {
        std::fclose(entry.stream);
    } else if (entry.descriptor >= 0) {
        ::close(entry.descriptor);
    }
    entry.stream = nullptr;
    entry.writeBehind = nullptr;
    entry.descriptor = -1;
}

// Closes the entry's file (if still open) and removes its temporary name.
void discard(OutputFileEntry& entry) {
    const CleanupSignalsHeld held;
    closeEntry(entry);
    if (entry.temporaryPath[0] != '\0') {
        ::unlink(entry.temporaryPath);
    }
    forget(entry);
}

// Finds a free entry and opens the file that will become finalPath (or finalPath itself,
// for a stream written in place); ends the run with "Cannot open file [...]: <reason>".
OutputFileEntry& openEntry(const std::string& finalPath, const char* writeFailure) {
    OutputFileEntry* entry = freeEntry();
    if (entry == nullptr) {
        failOutputCreation(finalPath, EMFILE);
    }
    entry->finalPath = finalPath;
    entry->writeFailure = writeFailure;
    if (writtenInPlace(finalPath)) {
        // Opening a named pipe waits for its reader: a signal may still end the run meanwhile.
        entry->descriptor = ::open(finalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (entry->descriptor < 0) {
            const int error = errno;
            forget(*entry);
            failOutputCreation(finalPath, error);
        }
        entry->inPlace = true;
        entry->live = 1;
        return *entry;
    }
    struct stat existing {};
    const bool exists = ::lstat(finalPath.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        forget(*entry);
        failOutputCreation(finalPath, EISDIR);
    }
    const mode_t permissions = permissionsFor(exists ? &existing : nullptr);
    entry->replacesFile = exists && S_ISREG(existing.st_mode);
    int error = 0;
    {
        const CleanupSignalsHeld held;
        const bool unnamed = canNameUnnamedFiles();
        entry->descriptor = unnamed ? openUnnamedBeside(finalPath) : -1;
        if (entry->descriptor < 0 && (!unnamed || unnamedFilesUnsupported(errno))) {
            createNamedTemporary(*entry);
        }
        entry->live = entry->descriptor >= 0 ? 1 : 0;
        if (entry->descriptor >= 0 && ::fchmod(entry->descriptor, permissions) == 0) {
            return *entry;
        }
        error = errno;
        discard(*entry);
    }
    failOutputCreation(finalPath, error);
}

// Flushes the entry's stream, if it has one, and waits for the blocks it writes behind;
// returns 0 or the error number of the first failure: an earlier write (the stream's error
// flag), the flush or a write of its blocks. A stream that flushes
// cleanly leaves errno as it was, so that the reason of a write that failed earlier in
// another stream survives until that stream's turn.
int flushEntry(OutputFileEntry& entry) {
    if (entry.stream == nullptr) {
        return 0;
    }
    const int earlierError = errno;
    if (std::ferror(entry.stream) != 0) {
        return earlierError != 0 ? earlierError : EIO;  // the failed write's reason, if still known
    }
    errno = 0;
    if (std::fflush(entry.stream) != 0) {
        return errno != 0 ? errno : EIO;
    }
    if (entry.writeBehind != nullptr) {
        if (const int error = drainWriteBehind(*entry.writeBehind); error != 0) {
            return error;
        }
    }
    errno = earlierError;
    return 0;
}

// Closes the entry's file; 0 or the error number of a failed close.
int closeChecked(OutputFileEntry& entry) {
    const int earlierError = errno;
    errno = 0;
    const bool failed = entry.stream != nullptr ? std::fclose(entry.stream) != 0 : ::close(entry.descriptor) != 0;
    const int error = failed ? (errno != 0 ? errno : EIO) : 0;
    entry.stream = nullptr;
    entry.writeBehind = nullptr;
    entry.descriptor = -1;
    errno = failed ? errno : earlierError;
    return error;
}

[[noreturn]] void failGroup(const std::vector<OutputFileEntry*>& group, const OutputFileEntry& failed, int error) {
    const std::string finalPath = failed.finalPath;
    const char* writeFailure = failed.writeFailure;
    for (OutputFileEntry* entry : group) {
        if (entry->live != 0) {
            discard(*entry);
        }
    }
    fatalError("%s [%s]: %s", writeFailure, finalPath.c_str(), std::strerror(error));
}

// Every file of the group is written out, named and closed before any is renamed: a set of
// files is replaced whole or not at all.
void commitGroup(const std::vector<OutputFileEntry*>& group) {
    for (OutputFileEntry* entry : group) {
        if (const int error = flushEntry(*entry); error != 0) {
            failGroup(group, *entry, error);
        }
    }
    for (OutputFileEntry* entry : group) {
        if (!entry->inPlace && entry->temporaryPath[0] == '\0') {
            const CleanupSignalsHeld held;
            if (!linkUnderTemporaryName(*entry)) {
                failGroup(group, *entry, errno);
            }
        }
    }
    for (OutputFileEntry* entry : group) {
        if (const int error = closeChecked(*entry); error != 0) {
            failGroup(group, *entry, error);
        }
    }
    for (OutputFileEntry* entry : group) {
        const CleanupSignalsHeld held;
        if (!entry->inPlace && ::rename(entry->temporaryPath, entry->finalPath.c_str()) != 0) {
            failGroup(group, *entry, errno);
        }
        forget(*entry);
    }
}

}  // namespace

void failOutputCreation(const std::string& finalPath, int error) {
    fatalError("Cannot open file [%s]: %s", finalPath.c_str(), std::strerror(error));
}

std::FILE* createOutputFile(const std::string& finalPath, const char* writeFailure) {
    OutputFileEntry& entry = openEntry(finalPath, writeFailure);
    // A file replaced whole is written behind the run, where the program asked for that;
    // a stream written in place keeps the order of everything else written to it.
    if (writeBehindInUse() && !entry.inPlace) {
        entry.stream = openWriteBehindStream(entry.descriptor, entry.writeBehind, entry.replacesFile);
    }
    if (entry.stream == nullptr) {
        entry.stream = ::fdopen(entry.descriptor, "w");
    }
    if (entry.stream == nullptr) {
        const int error = errno;
        discard(entry);
        failOutputCreation(finalPath, error);
    }
    return entry.stream;
}

int createOutputDescriptor(const std::string& finalPath) {
    return openEntry(finalPath, kOutputWriteFailure).descriptor;
}

int createScratchDescriptor(const std::string& finalPath) {
    int descriptor = openUnnamedBeside(finalPath);
    if (descriptor < 0 && unnamedFilesUnsupported(errno)) {
        std::string name = temporaryPattern(finalPath);
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            ::unlink(name.c_str());  // named only for the moment it takes to remove the name
        }
    }
    if (descriptor < 0) {
        failOutputCreation(finalPath, errno);
    }
    return descriptor;
}

void commitOutputFiles(std::span<std::FILE* const> streams) {
    std::vector<OutputFileEntry*> group;
    for (std::FILE* stream : streams) {
        if (OutputFileEntry* entry = entryOfStream(stream)) {
            group.push_back(entry);
        }
    }
    commitGroup(group);
}

void commitOutputFile(std::FILE* stream) {
    commitOutputFiles(std::span<std::FILE* const>(&stream, 1));
}

void commitOutputDescriptor(int descriptor) {
    if (OutputFileEntry* entry = entryOfDescriptor(descriptor)) {
        commitGroup({entry});
    }
}

void discardOutputDescriptor(int descriptor) {
    if (OutputFileEntry* entry = entryOfDescriptor(descriptor)) {
        discard(*entry);
    }
}

void failOutputWrite(std::FILE* stream, int error) {
    const OutputFileEntry* entry = entryOfStream(stream);
    if (entry == nullptr) {
        fatalError("%s: %s", kOutputWriteFailure, std::strerror(error));
    }
    fatalError("%s [%s]: %s", entry->writeFailure, entry->finalPath.c_str(), std::strerror(error));
}

bool replacedWhole(std::FILE* stream) {
    const OutputFileEntry* entry = entryOfStream(stream);
    return entry != nullptr && !entry->inPlace;
}

void discardOutputFiles() {
    for (OutputFileEntry& entry : registry.entries) {
        if (entry.live != 0) {
            discard(entry);
        }
    }
}

std::string pendingOutputPath(const std::string& finalPath) {
    for (const OutputFileEntry& entry : registry.entries) {
        if (entry.live == 0 || entry.inPlace || entry.finalPath != finalPath) {
            continue;
        }
        if (entry.temporaryPath[0] != '\0') {
            return entry.temporaryPath;
        }
        return "/proc/self/fd/" + std::to_string(entry.descriptor);
    }
    return {};
}

std::string finalNameOfTemporary(const std::string& fileName) {
    const std::size_t size = fileName.size();
    if (size < kTemporarySuffix + 3 || fileName[0] != '.' || fileName[size - kTemporarySuffix - 1] != '.') {
        return {};
    }
    for (std::size_t at = size - kTemporarySuffix; at < size; ++at) {
        if (std::isalnum(static_cast<unsigned char>(fileName[at])) == 0) {
            return {};
        }
    }
    return fileName.substr(1, size - kTemporarySuffix - 2);
}

void allowUnnamedOutputFiles(bool allowed) {
    registry.unnamedFilesAllowed = allowed;
}

void removeOutputFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndPassOn;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kCleanupSignals) {
        sigaddset(&action.sa_mask, signalNumber);
    }
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCleanupSignalCount; ++i) {
        struct sigaction current {};
        sigaction(kCleanupSignals[i], nullptr, &current);
        const bool plainHandler = (current.sa_flags & SA_SIGINFO) == 0;
        if (plainHandler && current.sa_handler == removeTemporariesAndPassOn) {
            continue;  // installed before
        }
        if (plainHandler && current.sa_handler == SIG_IGN) {
            continue;  // ignored by whoever started the run (nohup, a background job): stays so
        }
        registry.previousActions[i] = current;
        sigaction(kCleanupSignals[i], &action, nullptr);
    }
}

}  // namespace arborist
