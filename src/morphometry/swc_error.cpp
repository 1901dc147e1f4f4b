/*
 * Builds the SwcError message by joining file, line and fault as "file:line: fault", and leaves
 * out the ":line" part when the line is 0 or below.
 */
#include "morphometry/swc_error.h"

namespace arborist {

namespace {

std::string located(const std::string& file, int line, const std::string& fault) {
    std::string text = file;
    if (line > 0) {
        text.append(":").append(std::to_string(line));
    }
    text.append(": ").append(fault);
    return text;
}

}  // namespace

SwcError::SwcError(std::string fileName, int lineNumber, std::string what)
    : std::runtime_error(located(fileName, lineNumber, what)),
      file(std::move(fileName)),
      line(lineNumber),
      fault(std::move(what)) {}

}  // namespace arborist
