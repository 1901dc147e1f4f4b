/*
 * Formats a printf-style message from the variable arguments and hands it to failOnStandardError;
 * parameterError never returns.
 */
#include "distributions/parameter_error.h"

#include "driver/console.h"

#include <cstdarg>
#include <string>

namespace arborist {

void parameterError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatText(format, arguments);
    va_end(arguments);
    failOnStandardError(text);
}

}  // namespace arborist
