// Runs an L-string through the turtle's walk in one process, as the driver would.
#pragma once

#include "output/output_format.h"

#include <functional>
#include <string>
#include <vector>

namespace arborist::testing {

struct WalkResult {
    std::string console;
    bool fatal = false;
};

// Prepares the settings of an ls run (angle 90 degrees, thickness 0.1, steps 100 and 50),
// lets configure change them, walks the string in the format, and closes the output.
// The files land in the current directory.
WalkResult walkString(const std::string& lString, OutputFormat format,
                      const std::function<void()>& configure = {},
                      const std::vector<std::string>& options = {});

// Prepares the same settings and an empty turtle for commands performed one by one.
void startTurtleForCommands(const std::function<void()>& configure = {});
void perform(const std::string& commands);

}  // namespace arborist::testing
