#include "turtle/parameter.h"

#include "driver/run_settings.h"
#include "turtle/turtle_state.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace arborist {

float readParameter(const char* lString, int64_t& index) {
    const char* text = lString + index + 2;
    const char* close = std::strchr(text, ')');
    const std::size_t length = close != nullptr ? static_cast<std::size_t>(close - text) : std::strlen(text);
    index += 2 + static_cast<int64_t>(length);

    // The number is read from a terminated copy, so that it cannot run past the ")".
    char shortCopy[64];
    std::string longCopy;
    const char* number = shortCopy;
    if (length < sizeof shortCopy) {
        std::memcpy(shortCopy, text, length);
        shortCopy[length] = '\0';
    } else {
        longCopy.assign(text, length);
        number = longCopy.c_str();
    }
    float value = std::strtof(number, nullptr);
    if (turtleWalk.fractionalMode) {
        value *= runSettings.depthFraction;
    }
    return value;
}

}  // namespace arborist
