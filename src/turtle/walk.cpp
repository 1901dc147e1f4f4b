#include "turtle/walk.h"

#include "driver/console.h"
#include "driver/options.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "output/base_element.h"
#include "output/output_files.h"
#include "turtle/commands.h"
#include "turtle/turtle_state.h"

#include <cstdio>
#include <cstring>

namespace arborist {

namespace {

// The listing of -l: the same bytes as one message per character, written in large pieces.
void listLString(const char* lString, std::size_t length) {
    printMessage("Production     : ");
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t at = 0; at < length; at += kPiece) {
        std::fwrite(lString + at, 1, length - at < kPiece ? length - at : kPiece, stdout);
    }
    flushStandardOutput();
    printMessage("\n");
}

float progressProduct(int64_t index) {
    return static_cast<float>(static_cast<uint32_t>(index)) * progressMeter.scale;
}

// The meter's own test, inlined: most symbols do not change the printed percentage.
void stepProgress(int64_t index) {
    const float product = progressProduct(index);
    if (product >= static_cast<float>(progressMeter.lastPercentage) + 1.0f ||
        product < static_cast<float>(progressMeter.lastPercentage)) {
        progressStep(static_cast<uint32_t>(index));
    }
}

// The next index after this one at which stepProgress can print. Until the index wraps
// at 2^32 the product never decreases, and after a step it is at least the percentage
// printed, so the test can only pass where the product first reaches the next whole
// percentage, or where the index wraps: found by halving, so that the walk compares one
// index per symbol and still steps the meter exactly where it would at every symbol.
int64_t nextProgressIndex(int64_t index) {
    const float next = static_cast<float>(progressMeter.lastPercentage) + 1.0f;
    const int64_t wrap = (index | int64_t{0xFFFFFFFF}) + 1;
    int64_t low = index;  // the product here is below next
    int64_t high = wrap;  // the test passes here (or the index wraps)
    if (progressProduct(index) >= next) {
        return index + 1;
    }
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (progressProduct(middle) >= next) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

bool beyondPolygonLimit() {
    return static_cast<uint32_t>(outputState.objectCount) > static_cast<uint32_t>(runSettings.polygonLimit);
}

}  // namespace

WalkOutcome interpretLString() {
    const char* lString = workingBuffers.lString;
    const std::size_t length = std::strlen(lString);
    if (queryOption('l')) {
        listLString(lString, length);
    }
    if (runSettings.baseElementEnabled) {
        loadBaseElement();
    }
    startTurtle();
    openOutput();
    progressStart(static_cast<uint32_t>(length));
    WalkOutcome outcome;
    int64_t nextProgress = 0;
    for (int64_t index = 0; lString[index] != '\0'; ++index) {
        if (index >= nextProgress) {
            stepProgress(index);
            nextProgress = nextProgressIndex(index);
        }
        if (beyondPolygonLimit()) {
            outcome.stoppedAtObjectLimit = true;
            break;
        }
        performCommand(lString, index);
        if (lString[index] == '\0') {
            break;  // a parameter without its ")" ran to the end of the string
        }
    }
    progressClear();
    outcome.somaWritten = turtleWalk.somaWritten;
    outcome.compartmentLines = turtleWalk.somaWritten ? turtleWalk.swcNextIndex - 1 : 0;
    resetTurtle();
    return outcome;
}

}  // namespace arborist
