/*
 * Repeats the rounding a drawn number meets on its way to the SWC file, using the program's own
 * formatting and parameter-reading routines.
 */
#include "validation/turtle_numbers.h"

#include "output/text_format.h"
#include "turtle/parameter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace arborist {

namespace {

constexpr float kTurtleDegree = 0.017453f;  // the turtle's radians per degree

}  // namespace

float asTurtleReads(double value, int digits) {
    if (!std::isfinite(value)) {
        return static_cast<float>(value);  // never printed into a string: the model stops first
    }
    // Wrapped as F(value) so that readParameter reads it in the same form it meets in the
    // L-string.
    char text[600] = "F(";
    char* end = formatFixed(text + 2, value, digits);
    *end++ = ')';
    *end = '\0';
    int64_t index = 0;
    return readParameter(text, index);
}

double asSwcWrites(double value) {
    char text[600];
    *formatF(text, value) = '\0';
    return std::strtod(text, nullptr);
}

double turnInDegrees(float degrees) {
    return static_cast<double>(degrees * kTurtleDegree) * (180.0 / std::numbers::pi);
}

double foldAngle(double degrees) {
    // remainder brings the angle into -180 to 180 before fabs: 270 gives -90, then 90.
    return std::fabs(std::remainder(degrees, 360.0));
}

}  // namespace arborist
