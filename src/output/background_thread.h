// The output's helper threads (the write-behind writer, the blob formats' line maker) take
// no signal meant for the process: the run's own handlers stay on the thread that runs it.
#pragma once

#include <thread>

namespace arborist {

// Starts body on a thread that blocks every signal except those its own faults and writes
// raise (a write past the file size limit still meets SIGXFSZ, a write into a closed pipe
// SIGPIPE). The returned thread is not joinable when none could be started.
std::thread startBackgroundThread(void (*body)());

}  // namespace arborist
