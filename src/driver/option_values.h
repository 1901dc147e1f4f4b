// The numbers given to options. Each is parsed from the start of its argument with its
// scanf conversion, as the run always has. An argument that is no number at all keeps the
// value the setting has; one that only begins with a number is read as far as the number
// goes. Either way the run goes on and says so on standard error, naming the option, the
// text and the value used instead. A number the program cannot use stops the run: an
// infinity or a NaN, or a whole number outside the range of its setting. Every check of an
// option's value lives here.
#pragma once

#include <cstdint>
#include <string>

namespace arborist {

enum class NumberParse { Nothing, Start, Whole };

// "%f", "%ld" and "%hd"; value is left as it is when nothing parses.
NumberParse parseNumber(const std::string& text, float& value);
NumberParse parseNumber(const std::string& text, long& value);
NumberParse parseNumber(const std::string& text, short& value);

// "Warning: option -r: 3abc is not a number; 3 is used instead".
void warnNotANumber(char letter, const std::string& text, const std::string& used);

// Whether the option is on the command line; if so its argument is parsed into value,
// with the warning above when the argument is not wholly a number. A float that parses to
// an infinity or a NaN ends the run with "Option -%c: %s is not a finite number".
bool readOptionNumber(char letter, float& value);
bool readOptionNumber(char letter, long& value);
bool readOptionNumber(char letter, short& value);

// A whole number as above that must lie in lowest..highest; one outside ends the run with
// "Option -%c: %s is not in the range %ld to %ld".
bool readOptionNumber(char letter, long lowest, long highest, long& value);

// The polygon limit (-p): a 32-bit number as above, and a limit below 0 is compared as the
// unsigned count its bits make, which is no limit at all; a warning says so.
bool readObjectLimit(char letter, int32_t& limit);

// The size of a picture, "WIDTHxHEIGHT" or one number for a square, from 16 to 8192 pixels
// each way; anything else stops the run. A size given without a picture to make gets a
// warning (picture tells whether the run makes one).
bool readPictureSize(char letter, int& width, int& height, bool picture);

}  // namespace arborist
