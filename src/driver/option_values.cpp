#include "driver/option_values.h"

#include "driver/console.h"
#include "driver/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace arborist {

bool readFiniteOption(char letter, float& field) {
    std::string argument;
    if (!queryOption(letter, argument)) {
        return false;
    }
    float value = 0.0f;
    if (std::sscanf(argument.c_str(), "%f", &value) == 1) {
        if (!std::isfinite(value)) {
            fatalError("Option -%c: %s is not a finite number", letter, argument.c_str());
        }
        field = value;
    }
    return true;
}

bool readWholeOption(char letter, long lowest, long highest, long& field) {
    std::string argument;
    if (!queryOption(letter, argument)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(argument.c_str(), &end, 10);
    if (end != argument.c_str()) {
        if (errno == ERANGE || value < lowest || value > highest) {
            fatalError("Option -%c: %s is not in the range %ld to %ld", letter, argument.c_str(),
                       lowest, highest);
        }
        field = value;
    }
    return true;
}

}  // namespace arborist
