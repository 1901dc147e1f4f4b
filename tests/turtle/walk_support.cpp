/*
 * Sets the global run settings and working buffers so that tests can drive the turtle over a whole
 * L-string or one command at a time. walkString builds a command line, starts a run, sizes and
 * fills the L-string buffer, then interprets and closes the output inside runCatchingFatal,
 * returning the console text and whether a fatal error occurred. startTurtleForCommands resets the
 * process state instead of starting a run, after which perform feeds the commands to
 * performCommand. In both paths the settings are prepared before allocateWorkingBuffers.
 */
#include "turtle/walk_support.h"

#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "output/output_files.h"
#include "support/test_support.h"
#include "turtle/commands.h"
#include "turtle/turtle_state.h"
#include "turtle/walk.h"

#include <cstring>
#include <memory>

namespace arborist::testing {

namespace {

void prepareLsSettings(const std::function<void()>& configure) {
    RunSettings& s = runSettings;
    // 90 degrees in radians, about 1.5708.
    s.angle = static_cast<float>(90 / 180.0 * 3.141592654);
    s.thickness = 0.1f;
    s.segmentLength = 100.0f;
    s.halfSegmentLength = 50.0f;
    // configure runs last, so it can override any of the four values above.
    if (configure) {
        configure();
    }
}

}  // namespace

WalkResult walkString(const std::string& lString, OutputFormat format,
                      const std::function<void()>& configure, const std::vector<std::string>& options) {
    // Kept static so the object handed by reference to startRun stays alive after walkString
    // returns; each call replaces the previous one.
    static std::unique_ptr<CommandLine> commandLine;
    // The options go between the program name and "walk", e.g. {"arborist", "-q", "walk"} for
    // options {"-q"}.
    std::vector<std::string> words{"arborist"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("walk");
    commandLine = std::make_unique<CommandLine>(words);
    startRun(*commandLine);
    // Leaves 1024 bytes beyond the string; the copy below needs size + 1 of them for the
    // terminating null.
    runSettings.stringSize = static_cast<int64_t>(lString.size()) + 1024;
    prepareLsSettings(configure);
    allocateWorkingBuffers();
    std::memcpy(workingBuffers.lString, lString.c_str(), lString.size() + 1);
    outputState.format = format;
    WalkResult result;
    const FatalOutcome outcome = runCatchingFatal([] {
        interpretLString();
        closeOutput();
    });
    result.console = outcome.output;
    result.fatal = outcome.fatal;
    // Clears the output state so the next walk or test starts without this run's format or files.
    resetOutputState();
    return result;
}

void startTurtleForCommands(const std::function<void()>& configure) {
    resetProcessState();
    prepareLsSettings(configure);
    allocateWorkingBuffers();
    startTurtle();
}

void perform(const std::string& commands) {
    for (int64_t index = 0; index < static_cast<int64_t>(commands.size()); ++index) {
        // Each call gets the whole string and the index of one command, taken in order from 0.
        performCommand(commands.c_str(), index);
    }
}

}  // namespace arborist::testing
