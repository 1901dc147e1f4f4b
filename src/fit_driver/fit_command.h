// The command line of arborist-fit: fit a growth model's parameter file to neurons in SWC
// files, and with --check prove the fit by growing cells from it.
#pragma once

namespace arborist {

// Exit statuses: 0 done (with --check: every feature passed), 1 an error, 3 the check found
// a feature that fails.
constexpr int kFitCheckFailed = 3;

// The whole program; returns its exit status.
int runFitProgram(int argumentCount, char** argumentVector);

}  // namespace arborist
