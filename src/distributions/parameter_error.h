// Failures of the parameter files and of the values drawn from them. Their messages,
// which begin with "ERROR: ", go to standard error; then the run ends with status 1.
#pragma once

namespace arborist {

[[noreturn]] void parameterError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace arborist
