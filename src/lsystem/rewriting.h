// Rewriting: each generation replaces every symbol of the L-string, in parallel,
// by the successor of its rule.
#pragma once

#include <cstdint>

namespace arborist {

struct RewriteOutcome {
    int64_t length = 0;
    bool incomplete = false;  // the size limit stopped rewriting
};

// Expands the axiom in the L-string through runSettings.generationCount generations,
// with the progress meter, and prints the final size.
void rewriteLString();

// The same without the size message; used by rewriteLString and the benchmarks.
RewriteOutcome expandLString();

}  // namespace arborist
