#include "output/atomic_output.h"

#include "driver/console.h"

#include <cerrno>
#include <climits>
#include <csignal>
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

// One open output file. The signal handler reads only `live` and `temporaryPath`, which
// is why the path is a fixed array and not a string. A stream written in place (a device,
// a pipe) has no temporary path.
struct OutputFileEntry {
    volatile std::sig_atomic_t live = 0;
    char temporaryPath[kLongestTemporaryPath] = {};
    std::FILE* stream = nullptr;
    std::string finalPath;
    const char* writeFailure = kOutputWriteFailure;
};

struct OutputFileRegistry {
    OutputFileEntry entries[kMaxOutputFiles];
    struct sigaction previousActions[kCleanupSignalCount] = {};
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

OutputFileEntry* entryOf(std::FILE* stream) {
    if (stream == nullptr) {
        return nullptr;
    }
    for (OutputFileEntry& entry : registry.entries) {
        if (entry.live != 0 && entry.stream == stream) {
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
// finished file could replace: they are written in place. Nothing under /dev or /proc is
// ever replaced, whatever it resolves to.
bool writtenInPlace(const std::string& finalPath) {
    if (finalPath.starts_with("/dev/") || finalPath.starts_with("/proc/")) {
        return true;
    }
    struct stat target {};
    return ::stat(finalPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

// "<folder>/.<name>.XXXXXX": in the final name's folder, so that the rename stays on one
// file system, and named after the file it will become.
std::string temporaryPattern(const std::string& finalPath) {
    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (name.size() > kLongestNameInTemporary) {
        name.resize(kLongestNameInTemporary);
    }
    return folder + "." + name + ".XXXXXX";
}

void forget(OutputFileEntry& entry) {
    entry.live = 0;
    entry.temporaryPath[0] = '\0';
    entry.stream = nullptr;
    entry.finalPath.clear();
    entry.writeFailure = kOutputWriteFailure;
}

// Closes the entry's stream (if still open) and removes its temporary file.
void discard(OutputFileEntry& entry) {
    const CleanupSignalsHeld held;
    if (entry.stream != nullptr) {
        std::fclose(entry.stream);
    }
    if (entry.temporaryPath[0] != '\0') {
        ::unlink(entry.temporaryPath);
    }
    forget(entry);
}

// Flushes and closes the entry's stream; returns 0, or the error number of the first
// failure: an earlier write (the stream's error flag), the flush or the close. A stream
// that closes cleanly leaves errno as it was, so that the reason of a write that failed
// earlier in another stream survives until that stream is closed.
int closeStream(OutputFileEntry& entry) {
    std::FILE* stream = std::exchange(entry.stream, nullptr);
    const int earlierError = errno;
    int error = 0;
    bool failed = std::ferror(stream) != 0;
    if (failed) {
        error = earlierError;  // the failed write's reason, unless something changed it since
    } else {
        errno = 0;
        failed = std::fflush(stream) != 0;
        error = errno;
    }
    errno = 0;
    if (std::fclose(stream) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed) {
        errno = earlierError;
        return 0;
    }
    return error != 0 ? error : EIO;
}

[[noreturn]] void failGroup(std::vector<OutputFileEntry*>& group, const OutputFileEntry& failed,
                            int error) {
    const std::string finalPath = failed.finalPath;
    const char* writeFailure = failed.writeFailure;
    for (OutputFileEntry* entry : group) {
        if (entry->live != 0) {
            discard(*entry);
        }
    }
    fatalError("%s [%s]: %s", writeFailure, finalPath.c_str(), std::strerror(error));
}

}  // namespace

void failOutputCreation(const std::string& finalPath, int error) {
    fatalError("Cannot open file [%s]: %s", finalPath.c_str(), std::strerror(error));
}

std::FILE* createOutputFile(const std::string& finalPath, const char* writeFailure) {
    if (writtenInPlace(finalPath)) {
        // Opening a named pipe waits for its reader: a signal may still end the run meanwhile.
        std::FILE* stream = std::fopen(finalPath.c_str(), "w");
        if (stream == nullptr) {
            failOutputCreation(finalPath, errno);
        }
        OutputFileEntry* entry = freeEntry();
        if (entry == nullptr) {
            std::fclose(stream);
            failOutputCreation(finalPath, EMFILE);
        }
        entry->stream = stream;
        entry->finalPath = finalPath;
        entry->writeFailure = writeFailure;
        entry->live = 1;
        return stream;
    }
    struct stat existing {};
    const bool exists = ::lstat(finalPath.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        failOutputCreation(finalPath, EISDIR);
    }
    const mode_t permissions = permissionsFor(exists ? &existing : nullptr);
    const std::string pattern = temporaryPattern(finalPath);
    if (pattern.size() >= kLongestTemporaryPath) {
        failOutputCreation(finalPath, ENAMETOOLONG);
    }
    int error = 0;
    {
        const CleanupSignalsHeld held;
        OutputFileEntry* entry = freeEntry();
        if (entry == nullptr) {
            error = EMFILE;
        } else {
            std::memcpy(entry->temporaryPath, pattern.c_str(), pattern.size() + 1);
            const int descriptor = ::mkostemp(entry->temporaryPath, O_CLOEXEC);
            if (descriptor < 0) {
                error = errno;
                forget(*entry);
            } else {
                entry->live = 1;
                entry->finalPath = finalPath;
                entry->writeFailure = writeFailure;
                if (::fchmod(descriptor, permissions) == 0) {
                    entry->stream = ::fdopen(descriptor, "w");
                }
                if (entry->stream != nullptr) {
                    return entry->stream;
                }
                error = errno;
                ::close(descriptor);
                discard(*entry);
            }
        }
    }
    failOutputCreation(finalPath, error);
}

void commitOutputFiles(std::span<std::FILE* const> streams) {
    std::vector<OutputFileEntry*> group;
    for (std::FILE* stream : streams) {
        if (OutputFileEntry* entry = entryOf(stream)) {
            group.push_back(entry);
        }
    }
    // Every file is closed before any is renamed: a set of files is replaced whole or not at all.
    for (OutputFileEntry* entry : group) {
        if (const int error = closeStream(*entry); error != 0) {
            failGroup(group, *entry, error);
        }
    }
    for (OutputFileEntry* entry : group) {
        const CleanupSignalsHeld held;
        if (entry->temporaryPath[0] != '\0' && ::rename(entry->temporaryPath, entry->finalPath.c_str()) != 0) {
            failGroup(group, *entry, errno);
        }
        forget(*entry);
    }
}

void commitOutputFile(std::FILE* stream) {
    commitOutputFiles(std::span<std::FILE* const>(&stream, 1));
}

void failOutputWrite(std::FILE* stream, int error) {
    const OutputFileEntry* entry = entryOf(stream);
    if (entry == nullptr) {
        fatalError("%s: %s", kOutputWriteFailure, std::strerror(error));
    }
    fatalError("%s [%s]: %s", entry->writeFailure, entry->finalPath.c_str(), std::strerror(error));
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
        if (entry.live != 0 && entry.finalPath == finalPath) {
            return entry.temporaryPath;
        }
    }
    return {};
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
