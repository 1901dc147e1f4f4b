// The numbers that options carry, read with the conversions the run has always used and
// refused where the program could not use them: a number that parses to an infinity or a
// NaN, or a whole number outside the range of the field it goes to. An argument that does
// not parse as a number at all leaves its field as it was.
#pragma once

namespace arborist {

// The option's argument read with "%f". Ends the run with
// "Option -%c: %s is not a finite number" for an infinity or a NaN.
// Returns whether the option is present.
bool readFiniteOption(char letter, float& field);

// The option's argument read as a decimal whole number (as "%ld" reads it). Ends the run
// with "Option -%c: %s is not in the range %ld to %ld" when it lies outside lowest..highest.
// Returns whether the option is present.
bool readWholeOption(char letter, long lowest, long highest, long& field);

}  // namespace arborist
