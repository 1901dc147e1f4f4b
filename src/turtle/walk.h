// The turtle's walk: one pass over the L-string, from its first symbol to its terminator
// or until the object count passes the polygon limit.
#pragma once

#include <cstdint>

namespace arborist {

// How a walk ended, for the driver to tell the user.
struct WalkOutcome {
    bool stoppedAtObjectLimit = false;  // the object count passed the polygon limit (-p)
    bool somaWritten = false;           // the compartment output (-T) has its first line
    int32_t compartmentLines = 0;       // lines of the compartment output, the soma's included
};

// Lists the string with -l, loads the base element if one is in use, opens the output
// and interprets every symbol. The output stays open for the driver.
WalkOutcome interpretLString();

}  // namespace arborist
