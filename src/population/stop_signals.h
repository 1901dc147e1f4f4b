// Ctrl-C (SIGINT), a kill (SIGTERM) or a hang-up (SIGHUP) ask a population to stop. While
// they are caught, their handlers only note the signal and make a file readable, which
// wakes whoever waits for the workers; the population then stops its workers, writes its
// manifest and ends.
#pragma once

namespace arborist {

void catchStopSignals();
void releaseStopSignals();  // back to what they were before

// The stop signal received since catchStopSignals, or 0.
int stopSignalReceived();

// Readable once a stop signal has arrived; -1 while the signals are not caught.
int stopSignalFile();

// For a worker process: the stop signals are left to its population, and the file is closed.
void ignoreStopSignalsInWorker();

}  // namespace arborist
