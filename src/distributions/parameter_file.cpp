/*
 * Reads a whole parameter file line by line into the shared parameter table, and sniffs whether a
 * file looks like one. Each line starting with a digit is matched against the accepted parameters,
 * range-checked by type, parsed by readDistributionLine into that parameter's record for the type,
 * and then tropism and contraction lines set their given flags. Any bad line ends the run through
 * parameterError.
 */
#include "distributions/parameter_file.h"

#include "distributions/distribution_line.h"
#include "distributions/parameter_error.h"

#include <cctype>
#include <cstring>

namespace arborist {

namespace {

// The first accepted parameter whose name equals the upper-cased name exactly wins.
bool findParameter(const char* upperName, std::span<const Parameter> accepted, Parameter& found) {
    for (const Parameter parameter : accepted) {
        if (std::strcmp(upperName, parameterName(parameter)) == 0) {
            found = parameter;
            return true;
        }
    }
    return false;
}

void requireValidTropism(const DistributionRecord& record, const char* axisName, const char* line) {
    // Only the first entry is checked, which for a mixture is its first component.
    if (!tropismValueValid(record.entries[0].component)) {
        parameterError("ERROR: Invalid value for %s tropism: %s\n", axisName, line);
    }
}

// Tropism lines must be usable; a valid one (and any CONTRACTION line) marks its type.
void markGiven(Parameter parameter, int type, const DistributionRecord& record, const char* line) {
    ParameterTable& table = parameterTable;
    switch (parameter) {
        case Parameter::XTropism:
            requireValidTropism(record, "X", line);
            table.xTropismGiven[type] = 1;
            break;
        case Parameter::YTropism:
            requireValidTropism(record, "Y", line);
            table.yTropismGiven[type] = 1;
            break;
        case Parameter::ZTropism:
            requireValidTropism(record, "Z", line);
            table.zTropismGiven[type] = 1;
            break;
        case Parameter::SomaTropism:
            requireValidTropism(record, "SOMA", line);
            table.somaTropismGiven[type] = 1;
            break;
        case Parameter::Contraction:
            table.contractionGiven[type] = 1;
            break;
        default:
            break;
    }
}

// How many pieces of at most 79 characters a look at a file's start reads.
constexpr int kLinesToLookAt = 100;

}  // namespace

// True at the first digit-led line whose second word, upper-cased, names any of the
// kParameterCount parameters, accepted or not. It reads from the current position and leaves the
// file advanced.
bool looksLikeParameterFile(std::FILE* file) {
    char line[kParameterLineSize];
    for (int read = 0; read < kLinesToLookAt && readParameterLine(file, line); ++read) {
        long type = 0;
        char name[kParameterLineSize];
        if (!std::isdigit(static_cast<unsigned char>(line[0])) ||
            std::sscanf(line, "%li %79s", &type, name) < 2) {
            continue;
        }
        char upperName[kParameterLineSize];
        toUpperCopy(upperName, name);
        for (int parameter = 0; parameter < kParameterCount; ++parameter) {
            if (std::strcmp(upperName, parameterName(static_cast<Parameter>(parameter))) == 0) {
                return true;
            }
        }
    }
    return false;
}

void readParameterFile(std::FILE* file, std::span<const Parameter> acceptedParameters) {
    char line[kParameterLineSize];
    while (readParameterLine(file, line)) {
        // A line with a leading space is skipped too.
        if (!std::isdigit(static_cast<unsigned char>(line[0]))) {
            continue;  // comments and blank lines
        }
        long type = 0;
        char name[kParameterLineSize];
        if (std::sscanf(line, "%li %79s", &type, name) < 2) {
            parameterError("ERROR: no parameter name in line: %.*s\n",
                           static_cast<int>(std::strcspn(line, "\n")), line);
        }
        char upperName[kParameterLineSize];
        toUpperCopy(upperName, name);
        Parameter parameter{};
        // A name known to another model but absent from acceptedParameters is refused as unknown.
        if (!findParameter(upperName, acceptedParameters, parameter)) {
            parameterError("ERROR: unknown parameter %s\n", name);
        }
        if (type < 0 || type >= kTypeSlots) {
            parameterError("ERROR: type %ld of %s is not a neurite type from 0 to %d\n", type, name,
                           kTypeSlots - 1);
        }
        // readDistributionLine replaces the record whole, so a later line for the same parameter
        // and type wins over an earlier one.
        DistributionRecord& record = parameterRecord(parameter, static_cast<int>(type));
        readDistributionLine(file, line, record);
        // For a mixture the buffer now holds its last component line, which is what an invalid
        // tropism message quotes.
        markGiven(parameter, static_cast<int>(type), record, line);
    }
}

}  // namespace arborist
