/*
 * Turns one distribution line of a parameter file into a DistributionRecord. readDistributionLine
 * scans type, name and letter, then either scans the kind's numbers with scanLine and builds one
 * component through makeComponent, or, for M, passes to readMixedDistribution, which reads the
 * component lines into the same buffer. Each kind's constructor checks the field count and fills
 * bounds the line left out. Every failure goes to parameterError, which does not return, and every
 * parsed line raises maxType of the shared parameterTable.
 */
#include "distributions/distribution_line.h"

#include "distributions/parameter_error.h"
#include "distributions/parameter_table.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace arborist {

namespace {

// The deviation (or rate) multiple that stands in for a bound the line left out.
constexpr double kMissingBoundSpread = 1000.0;
constexpr double kProbabilityTolerance = 1e-8;
constexpr double kSmallestTropism = 1e-8;

// Numbers that a line did not give. They are read only where a rule fills them.
struct LineNumbers {
    // Zeroed, so a number the scan did not reach reads as 0.
    double values[5] = {};
};

// A component of the given letter, from the numbers that follow the letter (and the
// probability, for a component line). fieldCount counts the fields as a simple line would.
DistributionComponent makeComponent(char upperLetter, int fieldCount, const char* name,
                                    const LineNumbers& numbers) {
    const double* v = numbers.values;
    // Every letter but G, U and K builds a gamma; both callers pass only simple letters, so that
    // is Y.
    switch (upperLetter) {
        case 'G':
            return makeGaussian(fieldCount, name, v[0], v[1], v[2], v[3]);
        case 'U':
            return makeUniform(fieldCount, name, v[0], v[1]);
        case 'K':
            return makeConstant(fieldCount, name, v[0]);
        default:
            return makeGamma(fieldCount, name, v[0], v[1], v[2], v[3], v[4]);
    }
}

bool isSimpleLetter(char upperLetter) {
    return upperLetter == 'G' || upperLetter == 'U' || upperLetter == 'K' || upperLetter == 'Y';
}

// The unsigned char cast keeps toupper defined for characters with the high bit set.
char upperOf(char letter) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

// The numbers that follow the letter of each kind, in line order.
int numberCountOf(char upperLetter) {
    switch (upperLetter) {
        case 'G':
            return 4;
        case 'U':
            return 2;
        case 'K':
            return 1;
        default:
            return 5;
    }
}

// Scans a line with the field list of its kind; text beyond the list is ignored. Returns the
// number of fields converted, type, name and letter included. A component line has its
// probability before the kind's numbers.
int scanLine(const char* line, char upperLetter, double* probability, LineNumbers& numbers) {
    // Index n-1 holds the format for n numbers, so a simple line has at most 7 fields for G, 5 for
    // U, 4 for K and 8 for Y; kComponentFormats adds one %lf for the leading probability. Pointers
    // beyond a format's conversions are never written.
    static constexpr const char* kSimpleFormats[] = {
        "%li %79s %c %lf", "%li %79s %c %lf %lf", "%li %79s %c %lf %lf %lf",
        "%li %79s %c %lf %lf %lf %lf", "%li %79s %c %lf %lf %lf %lf %lf"};
    static constexpr const char* kComponentFormats[] = {
        "%li %79s %c %lf %lf", "%li %79s %c %lf %lf %lf", "%li %79s %c %lf %lf %lf %lf",
        "%li %79s %c %lf %lf %lf %lf %lf", "%li %79s %c %lf %lf %lf %lf %lf %lf"};
    long type = 0;
    char name[kParameterLineSize];
    char letter = 0;
    double* v = numbers.values;
    const int format = numberCountOf(upperLetter) - 1;
    if (probability == nullptr) {
        return std::sscanf(line, kSimpleFormats[format], &type, name, &letter, &v[0], &v[1], &v[2],
                           &v[3], &v[4]);
    }
    // The probability counts among the converted fields here; readMixedDistribution subtracts it.
    return std::sscanf(line, kComponentFormats[format], &type, name, &letter, probability, &v[0],
                       &v[1], &v[2], &v[3], &v[4]);
}

void checkBoundsOrder(const char* kindName, const char* name, double lowerBound,
                      double upperBound) {
    // No value could ever be drawn between them.
    if (lowerBound > upperBound) {
        parameterError("ERROR: lower bound %g above upper bound %g for %s %s\n", lowerBound,
                       upperBound, kindName, name);
    }
}

// The length of a line without its newline, for messages that end in their own.
int lengthWithoutNewline(const char* line) {
    // strcspn stops at the newline or at the terminator, so a piece without a newline is printed
    // whole.
    const std::size_t length = std::strcspn(line, "\n");
    return static_cast<int>(length);
}

}  // namespace

// A line longer than 79 characters comes back in pieces: the first 79 characters without their
// newline, then the rest as the next line.
bool readParameterLine(std::FILE* file, char* line) {
    int length = 0;
    while (length < kParameterLineSize - 1) {
        const int c = std::getc(file);
        if (c == EOF) {
            line[length] = '\0';
            return false;
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    line[length] = '\0';
    return true;
}

DistributionComponent makeGaussian(int fieldCount, const char* name, double mean, double deviation,
                                   double lowerBound, double upperBound) {
    // Fields are type, name, letter, mean, deviation and up to two bounds: 5 leaves both bounds
    // out, 6 only the upper one.
    if (fieldCount < 5 || fieldCount > 7) {
        parameterError("ERROR: incorrect fields for GAUSSIAN %s\n", name);
    }
    // Example: mean 50, deviation 6 and no bounds give -5950 to 6050. A negative deviation with a
    // missing bound can put the lower bound above the upper, which checkBoundsOrder refuses.
    if (fieldCount == 5) {
        lowerBound = mean - kMissingBoundSpread * deviation;
    }
    if (fieldCount <= 6) {
        upperBound = mean + kMissingBoundSpread * deviation;
    }
    DistributionComponent component{DistributionKind::Gaussian, mean, deviation, lowerBound,
                                    upperBound, 0.0};
    checkBoundsOrder("GAUSSIAN", name, lowerBound, upperBound);
    return component;
}

DistributionComponent makeUniform(int fieldCount, const char* name, double firstEnd,
                                  double secondEnd) {
    // Exactly type, name, letter and two ends; their order is not checked, so either end may be
    // the larger.
    if (fieldCount != 5) {
        parameterError("ERROR: incorrect fields for UNIFORM %s\n", name);
    }
    return DistributionComponent{DistributionKind::Uniform, firstEnd, secondEnd, 0.0, 0.0, 0.0};
}

DistributionComponent makeConstant(int fieldCount, const char* name, double value) {
    if (fieldCount != 4) {
        parameterError("ERROR: incorrect fields for %s\n", name);
    }
    return DistributionComponent{DistributionKind::Constant, value, 0.0, 0.0, 0.0, 0.0};
}

DistributionComponent makeGamma(int fieldCount, const char* name, double shape, double rate,
                                double multiplier, double lowerBound, double upperBound) {
    // Fields are type, name, letter, shape, rate, multiplier and up to two bounds, the missing
    // ones spread from the shape by 1000 rates: shape 2 and rate 0.5 give -498 to 502.
    if (fieldCount < 6 || fieldCount > 8) {
        parameterError("ERROR: incorrect fields for Gamma %s\n", name);
    }
    if (fieldCount == 6) {
        lowerBound = shape - kMissingBoundSpread * rate;
    }
    if (fieldCount <= 7) {
        upperBound = shape + kMissingBoundSpread * rate;
    }
    DistributionComponent component{DistributionKind::Gamma, shape, rate, multiplier, lowerBound,
                                    upperBound};
    checkBoundsOrder("Gamma", name, lowerBound, upperBound);
    return component;
}

void toUpperCopy(char* destination, const char* source) {
    do {
        *destination++ = upperOf(*source);
    } while (*source++ != '\0');
}

bool tropismValueValid(const DistributionComponent& component) {
    // A NaN constant fails the comparison and is invalid, as are 0 and every negative value.
    return !(component.kind == DistributionKind::Constant && !(component.p1 > kSmallestTropism));
}

int readDistributionLine(std::FILE* file, char* line, DistributionRecord& record) {
    long type = 0;
    char name[kParameterLineSize];
    char letter = 0;
    // sscanf returns EOF, a negative count, on a blank line, so that also lands in the first
    // error.
    const int scanned = std::sscanf(line, "%li %79s %c", &type, name, &letter);
    if (scanned < 2) {
        parameterError("ERROR: no parameter name in line: %.*s\n", lengthWithoutNewline(line), line);
    }
    if (scanned < 3) {
        parameterError("ERROR: no distribution type for %s\n", name);
    }
    const char upperLetter = upperOf(letter);
    if (isSimpleLetter(upperLetter)) {
        LineNumbers numbers;
        const int fieldCount = scanLine(line, upperLetter, nullptr, numbers);
        const DistributionComponent component = makeComponent(upperLetter, fieldCount, name, numbers);
        // The component is built before the record is reset, so a refused simple line leaves the
        // old record untouched.
        record = DistributionRecord{};
        record.componentCount = 1;
        record.entries[0].cumulativeProbability = 1.0;
        record.entries[0].component = component;
    } else if (upperLetter == 'M') {
        long componentCount = 0;
        const int fieldCount =
            std::sscanf(line, "%li %79s %c %li", &type, name, &letter, &componentCount);
        readMixedDistribution(file, line, fieldCount, name, componentCount, record);
    } else {
        parameterError("ERROR: invalid distribution type %c\n", letter);
    }
    // The reading loop has checked the range; the record of a line is indexed by it.
    const int lineType = static_cast<int>(type);
    if (lineType > parameterTable.maxType) {
        parameterTable.maxType = lineType;
    }
    return lineType;
}

void readMixedDistribution(std::FILE* file, char* line, int headerFieldCount,
                           const char* headerName, long componentCount, DistributionRecord& record) {
    if (headerFieldCount != 4) {
        parameterError("ERROR: incorrect fields for %s\n", headerName);
    }
    // A count above ten is refused; zero or a negative count gives an empty record, whose sum of 0
    // then fails the probability check.
    if (componentCount > kMaxComponents) {
        parameterError("ERROR: mixed %s distribution of %ld components, at most %d are allowed\n",
                       headerName, componentCount, kMaxComponents);
    }
    const int count = componentCount > 0 ? static_cast<int>(componentCount) : 0;
    record = DistributionRecord{};
    record.componentCount = count;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        // Each component line overwrites the shared buffer, so after return it holds the last
        // component line, not the header.
        if (!readParameterLine(file, line)) {
            parameterError("ERROR: file ends inside mixed %s distribution\n", headerName);
        }
        long type = 0;
        char name[kParameterLineSize];
        char letter = 0;
        const int scanned = std::sscanf(line, "%li %79s %c", &type, name, &letter);
        // The name must equal the header's exactly, case included, as strcmp sees the raw scanned
        // text.
        if (scanned < 2 || std::strcmp(name, headerName) != 0) {
            parameterError("ERROR: invalid mixed distribution %s\n", headerName);
        }
        if (scanned < 3) {
            parameterError("ERROR: no distribution type for %s\n", name);
        }
        const char upperLetter = upperOf(letter);
        if (!isSimpleLetter(upperLetter)) {
            parameterError("ERROR: invalid distribution type %c\n", letter);
        }
        double probability = 0.0;
        LineNumbers numbers;
        // Minus one drops the probability, so the constructor sees the count a simple line would
        // give: G with only mean and deviation is 5.
        const int fieldCount = scanLine(line, upperLetter, &probability, numbers) - 1;
        record.entries[i].component = makeComponent(upperLetter, fieldCount, headerName, numbers);
        sum += probability;
        // Entries hold the running sum: probabilities 0.3 and 0.7 store 0.3 and 1.0.
        record.entries[i].cumulativeProbability = sum;
    }
    if (std::fabs(sum - 1.0) > kProbabilityTolerance) {
        parameterError("ERROR: probabilities must add to 1 in mixed %s distribution\n", headerName);
    }
}

}  // namespace arborist
