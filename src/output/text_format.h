// Number formatting for the text outputs, byte-identical to printf's conversions but
// without its cost. Each writes at out and returns the end of the written text
// (no terminator). A buffer of 512 bytes holds any single number; the writers may store a
// few bytes past the end they return, but never past those 512.
#pragma once

namespace arborist {

char* formatG(char* out, double value);   // "%g"
char* formatF(char* out, double value);   // "%f"
char* formatFixed(char* out, double value, int digits);  // "%.<digits>f"
char* formatInt(char* out, long value);   // "%d", "%ld", "%i"

// The same texts for single-precision values, which every coordinate is: "%g" and "%f" of
// the value widened to double, by a faster route where the float's few bits allow it.
char* formatFloatG(char* out, float value);
char* formatFloatF(char* out, float value);

}  // namespace arborist
