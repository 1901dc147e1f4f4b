// A fault of an SWC file: the file, the line (0 when the fault is the whole file's) and
// what is wrong. what() gives "file:line: fault", the form that editors jump to.
#pragma once

#include <stdexcept>
#include <string>

namespace arborist {

struct SwcError : std::runtime_error {
    std::string file;
    int line = 0;
    std::string fault;

    SwcError(std::string fileName, int lineNumber, std::string what);
};

}  // namespace arborist
