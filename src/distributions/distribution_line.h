// One distribution line of a parameter file: "type NAME letter numbers...", or a mixed
// header "type NAME M n" followed by n component lines that each begin with a probability.
#pragma once

#include "distributions/distribution_record.h"

#include <cstdio>

namespace arborist {

constexpr int kParameterLineSize = 80;  // a line is read 79 characters at a time

// Reads the next line (with its newline, at most 79 characters) into line. Returns false
// when the end of the file was reached during the read: a last line without a newline
// is never processed.
bool readParameterLine(std::FILE* file, char* line);

// The kinds' constructors: each checks the line's field count, fills the bounds the line
// left out and returns the component.
DistributionComponent makeGaussian(int fieldCount, const char* name, double mean, double deviation,
                                   double lowerBound, double upperBound);
DistributionComponent makeUniform(int fieldCount, const char* name, double firstEnd,
                                  double secondEnd);
DistributionComponent makeConstant(int fieldCount, const char* name, double value);
DistributionComponent makeGamma(int fieldCount, const char* name, double shape, double rate,
                                double multiplier, double lowerBound, double upperBound);

// Copies source, terminator included, converting every character to upper case.
void toUpperCopy(char* destination, const char* source);

// A constant tropism must be greater than 1e-8; every other kind is accepted.
bool tropismValueValid(const DistributionComponent& component);

// Parses the line in the buffer into record, replacing it whole; for a mixed header it
// reads the component lines from the file into the same buffer. Raises maxType of the
// parameter table and returns the line's type number.
int readDistributionLine(std::FILE* file, char* line, DistributionRecord& record);

// The component lines of a mixed distribution whose header named headerName.
void readMixedDistribution(std::FILE* file, char* line, int headerFieldCount,
                           const char* headerName, long componentCount, DistributionRecord& record);

}  // namespace arborist
