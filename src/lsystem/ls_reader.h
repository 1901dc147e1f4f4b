// The ls file: recursion depth, basic angle, thickness, axiom and rules, one per line.
#pragma once

namespace arborist {

// Reads the ls file named on the command line (".ls" appended) into runSettings,
// the L-string (the axiom) and the rule table, echoing what it reads.
void readLsFile();

}  // namespace arborist
