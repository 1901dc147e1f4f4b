// The number in parentheses after a command symbol, as in F(12.5) or +(-30).
#pragma once

#include <cstdint>

namespace arborist {

// Given the index of a command symbol followed by "(", reads the text up to the next ")"
// as "%f" reads a number (0 when there is none), scales it by the depth fraction in
// fractional mode, and moves index onto the ")". A "(" that is never closed takes the
// text up to the end of the string and leaves index on the terminator.
float readParameter(const char* lString, int64_t& index);

}  // namespace arborist
