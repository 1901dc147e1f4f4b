// Random edits of the file rules (option -u) and the ls file that records the result.
#pragma once

namespace arborist {

// One mutation: at most one random edit of one file rule.
void mutateRules();

// The operators, each given the number of file rules (at least 1); exposed for tests.
void replaceSymbol(int fileRules);
void insertBranch(int fileRules);
void appendSymbol(int fileRules);
void flipOrientationCommand(int fileRules);
void flipSegmentCommand(int fileRules);

// Writes "mutation.ls": the header, the axiom (the L-string before rewriting) and the file rules.
// The file replaces an earlier one only when it was written completely.
void saveMutationFile();

}  // namespace arborist
