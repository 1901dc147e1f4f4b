#include "population/cell_workers.h"

#include "output/atomic_output.h"
#include "output/binary_io.h"
#include "population/cell_files.h"
#include "population/population_error.h"
#include "population/stop_signals.h"
#include "population/whole_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arborist {

namespace {

constexpr std::size_t kCellsAhead = 2;  // handed to a worker before it reports the first
constexpr int kMappedAllocation = 1 << 20;  // allocations from this size on are mapped

// A result as it travels from a worker; the message follows it.
struct ResultRecord {
    int64_t cell;
    int64_t compartments;
    int64_t objects;
    int64_t bytes;
    double seconds;
    uint32_t ok;
    uint32_t messageLength;
};

bool readExactly(int file, void* bytes, std::size_t size) {
    char* next = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t count = ::read(file, next, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

[[noreturn]] void workAsWorker(const CellWorkers& pool, int taskFile, int resultFile) {
    // Each cell allocates its working buffers (megabytes) and releases them. Mapped afresh
    // for each cell, they cost only the pages the cell touches; left to the allocator's
    // own threshold, which rises after the first release, they would grow and shrink the
    // heap for every cell, which costs the system more than the cell. String buffers of
    // -S 8192 and more are mapped by the string memory itself; this covers the smaller
    // ones (2 MB by default) and the turtle's stores.
    ::mallopt(M_MMAP_THRESHOLD, kMappedAllocation);
    int64_t cell = 0;
    while (readExactly(taskFile, &cell, sizeof cell)) {
        const CellResult result = growCell(*pool.recipe, pool.folder, cell, pool.seedOfCellZero + cell);
        ResultRecord record{result.cell, result.compartments, result.objects, result.bytes,
                            result.seconds, result.ok ? 1u : 0u,
                            static_cast<uint32_t>(result.message.size())};
        std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
        bytes += result.message;
        if (writeAll(resultFile, bytes.data(), bytes.size()) != 0) {
            ::_exit(1);
        }
    }
    ::_exit(0);
}

void closeFile(int& file) {
    if (file >= 0) {
        ::close(file);
    }
    file = -1;
}

void handOut(CellWorker& worker, int64_t cell) {
    worker.assigned.push_back(cell);
    // A worker that cannot take it has died: its end is noticed on its result file.
    [[maybe_unused]] const int error = writeAll(worker.taskFile, &cell, sizeof cell);
}

// Keeps the worker kCellsAhead cells ahead while cells wait; a worker with nothing left
// to do is told so by the end of its task file.
void keepBusy(CellWorkers& pool, CellWorker& worker) {
    while (worker.assigned.size() < kCellsAhead && !pool.waiting.empty()) {
        handOut(worker, pool.waiting.front());
        pool.waiting.pop_front();
    }
    if (worker.assigned.empty()) {
        closeFile(worker.taskFile);
    }
}

void startWorker(CellWorkers& pool) {
    int task[2];
    int result[2];
    if (::pipe2(task, O_CLOEXEC) != 0) {
        failWithSystemError("Cannot start a worker", errno);
    }
    if (::pipe2(result, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(task[0]);
        ::close(task[1]);
        failWithSystemError("Cannot start a worker", error);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t population = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ignoreStopSignalsInWorker();
        removeOutputFilesOnSignals();  // a broken pipe to the population ends the worker without leftovers
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no worker outlives its population
        if (::getppid() != population) {
            ::_exit(1);
        }
        for (CellWorker& other : pool.workers) {
            closeFile(other.taskFile);
            closeFile(other.resultFile);
        }
        ::close(task[1]);
        ::close(result[0]);
        workAsWorker(pool, task[0], result[1]);
    }
    ::close(task[0]);
    ::close(result[1]);
    if (pid < 0) {
        const int error = errno;
        ::close(task[1]);
        ::close(result[0]);
        failWithSystemError("Cannot start a worker", error);
    }
    CellWorker worker;
    worker.pid = pid;
    worker.taskFile = task[1];
    worker.resultFile = result[0];
    pool.workers.push_back(worker);
    keepBusy(pool, pool.workers.back());
}

std::string deathReason(int status) {
    if (WIFSIGNALED(status)) {
        return "The cell's worker process was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "The cell's worker process ended with status " + std::to_string(WEXITSTATUS(status)) +
           " before the cell was done";
}

// A worker's result file has ended: it is gone. The cell it was growing fails, the cells
// handed to it after that wait again, and a new worker starts when cells are left.
void buryWorker(CellWorkers& pool, std::size_t index) {
    CellWorker worker = pool.workers[index];
    pool.workers.erase(pool.workers.begin() + static_cast<std::ptrdiff_t>(index));
    closeFile(worker.taskFile);
    closeFile(worker.resultFile);
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (worker.assigned.empty()) {
        return;
    }
    CellResult failed;
    failed.cell = worker.assigned.front();
    failed.message = deathReason(status);
    removeCellOutputs(*pool.recipe, pool.folder, failed.cell);
    removeLeftTemporaries(pool.folder, [&](const std::string& name) { return cellOfFileName(name) == failed.cell; });
    pool.ready.push_back(failed);
    worker.assigned.pop_front();
    pool.waiting.insert(pool.waiting.begin(), worker.assigned.begin(), worker.assigned.end());
    if (!pool.waiting.empty()) {
        startWorker(pool);
    }
}

// Takes the complete results out of the bytes a worker sent.
void collectResults(CellWorkers& pool, CellWorker& worker) {
    for (;;) {
        if (worker.received.size() < sizeof(ResultRecord)) {
            return;
        }
        ResultRecord record;
        std::memcpy(&record, worker.received.data(), sizeof record);
        const std::size_t size = sizeof record + record.messageLength;
        if (worker.received.size() < size) {
            return;
        }
        CellResult result;
        result.cell = record.cell;
        result.ok = record.ok != 0;
        result.seconds = record.seconds;
        result.compartments = record.compartments;
        result.objects = record.objects;
        result.bytes = record.bytes;
        result.message = worker.received.substr(sizeof record, record.messageLength);
        worker.received.erase(0, size);
        if (!worker.assigned.empty() && worker.assigned.front() == result.cell) {
            worker.assigned.pop_front();
        }
        pool.ready.push_back(result);
        keepBusy(pool, worker);
    }
}

}  // namespace

void startCellWorkers(CellWorkers& pool, const std::vector<int64_t>& cells) {
    pool.waiting.assign(cells.begin(), cells.end());
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(pool.jobs, 1)), cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        startWorker(pool);
    }
}

bool awaitCellResult(CellWorkers& pool, CellResult& result) {
    for (;;) {
        if (!pool.ready.empty()) {
            result = pool.ready.front();
            pool.ready.pop_front();
            return true;
        }
        if (stopSignalReceived() != 0) {
            pool.stopSignal = stopSignalReceived();
            return false;
        }
        if (pool.workers.empty()) {
            return false;
        }
        std::vector<pollfd> files;
        files.push_back({stopSignalFile(), POLLIN, 0});
        for (const CellWorker& worker : pool.workers) {
            files.push_back({worker.resultFile, POLLIN, 0});
        }
        if (::poll(files.data(), files.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWithSystemError("Cannot wait for the workers", errno);
        }
        // Backwards, so that burying a worker leaves the indices still to visit in place.
        for (std::size_t i = files.size() - 1; i >= 1; --i) {
            if (files[i].revents == 0) {
                continue;
            }
            CellWorker& worker = pool.workers[i - 1];
            char block[1 << 14];
            const ssize_t count = ::read(worker.resultFile, block, sizeof block);
            if (count > 0) {
                worker.received.append(block, static_cast<std::size_t>(count));
                collectResults(pool, worker);
            } else if (count == 0 || errno != EINTR) {
                buryWorker(pool, i - 1);
            }
        }
    }
}

void stopCellWorkers(CellWorkers& pool) {
    for (CellWorker& worker : pool.workers) {
        ::kill(worker.pid, SIGKILL);
    }
    std::set<int64_t> unfinished;
    for (CellWorker& worker : pool.workers) {
        closeFile(worker.taskFile);
        closeFile(worker.resultFile);
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        for (const int64_t cell : worker.assigned) {
            removeCellOutputs(*pool.recipe, pool.folder, cell);
            unfinished.insert(cell);
        }
    }
    pool.workers.clear();
    if (!unfinished.empty()) {
        removeLeftTemporaries(pool.folder,
                              [&](const std::string& name) { return unfinished.contains(cellOfFileName(name)); });
    }
}

}  // namespace arborist
