// How a number that a growth model draws reaches the SWC file: printed into the L-string
// with a fixed number of digits, read back by the turtle as a single-precision number,
// turned into radians with the turtle's factor, and written with six decimals. The
// expected values of the validation go the same way, so that measured and expected
// values can be equal where the model makes them equal.
#pragma once

namespace arborist {

// The number that the turtle reads from the value printed with "%.<digits>f".
float asTurtleReads(double value, int digits);

// The value as an SWC line gives it back ("%f", six decimals).
double asSwcWrites(double value);

// The turn, in degrees, that the turtle makes for a parameter it read as the given degrees.
double turnInDegrees(float degrees);

// The angle between two directions that a turn of the given degrees sets apart: 0 to 180.
double foldAngle(double degrees);

}  // namespace arborist
