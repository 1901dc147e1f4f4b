/*
 * Builds a null-terminated argument vector that points into the words it owns, then resets
 * process-wide state and installs that vector in the option scanner.
 */
#include "support/command_line.h"

#include "driver/options.h"
#include "driver/run.h"

#include <utility>

namespace arborist::testing {

CommandLine::CommandLine(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) {
        pointers_.push_back(word.data());
    }
    pointers_.push_back(nullptr);
}

void startRun(CommandLine& commandLine) {
    resetProcessState();
    setScannerArguments(commandLine.argc(), commandLine.argv());
    setOptionString(kOptionString);
}

}  // namespace arborist::testing
