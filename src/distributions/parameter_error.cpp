#include "distributions/parameter_error.h"

#include "driver/console.h"

#include <cstdarg>
#include <cstdio>

namespace arborist {

void parameterError(const char* format, ...) {
    std::fflush(stdout);  // what the run printed so far stays before the message
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
    endRunWithFailure();
}

}  // namespace arborist
