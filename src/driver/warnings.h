// A word for the mistakes that do not stop a run, or that stop it for a reason the user
// may not see at once. Each goes to standard error as "Warning: ..." and changes nothing
// else: the run prints, writes and exits as it would without it.
#pragma once

#include "turtle/walk.h"

#include <string>

namespace arborist {

// "Warning: -v after the file name is not read; options come first", once for each word
// after the file name that begins with '-'.
void warnAboutWordsAfterFileName();

// Called when the ls file typedName + ".ls" cannot be opened: a name typed with its ".ls"
// that exists as typed, or a parameter file given without -M, -H or -Y, gets a hint.
void explainMissingLsFile(const std::string& typedName);

// After the walk of the ls road: the object limit that cut it short, and a compartment
// output (-T) that stayed empty because the string never set a colour.
void warnAboutWalk(const WalkOutcome& outcome, bool lsRoad);

}  // namespace arborist
