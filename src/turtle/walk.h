// The turtle's walk: one pass over the L-string, from its first symbol to its terminator
// or until the object count passes the polygon limit.
#pragma once

namespace arborist {

// Lists the string with -l, loads the base element if one is in use, opens the output
// and interprets every symbol. The output stays open for the driver.
void interpretLString();

}  // namespace arborist
