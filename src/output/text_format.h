// Number formatting for the text outputs, byte-identical to printf's conversions but
// without its cost. Each writes at out and returns the end of the written text
// (no terminator). A buffer of 512 bytes holds any single number.
#pragma once

namespace arborist {

char* formatG(char* out, double value);   // "%g"
char* formatF(char* out, double value);   // "%f"
char* formatFixed(char* out, double value, int digits);  // "%.<digits>f"
char* formatInt(char* out, long value);   // "%d", "%ld", "%i"

}  // namespace arborist
