// The command line of arborist-measure: measure SWC files, print their Sholl profiles, or
// validate a population against the parameter file it was grown from.
#pragma once

namespace arborist {

// Exit statuses: 0 done (every feature passed), 1 an error, 3 a feature failed validation.
constexpr int kMeasureFailedValidation = 3;

// The whole program; returns its exit status.
int runMeasureProgram(int argumentCount, char** argumentVector);

}  // namespace arborist
