/*
 * Writes the compartment lines of the morphology text. startCompartmentClass runs after a colour
 * change: it resets the parent to the soma's index 1, takes the type from the colour, and writes
 * the soma line the first time the colour is not 2. writeCompartmentLine then writes one line per
 * segment and makes that line's index the next parent, so the segments of one branch chain
 * together. Segments drawn before the soma line are dropped.
 */
#include "turtle/compartments.h"

#include "driver/run_settings.h"
#include "output/output_files.h"
#include "output/text_format.h"
#include "turtle/turtle_state.h"

namespace arborist {

namespace {

constexpr int16_t kSomaColour = 2;

char* appendText(char* out, const char* text) {
    while (*text != '\0') {
        *out++ = *text++;
    }
    return out;
}

char* appendPoint(char* out, const Vec3& point) {
    out = formatFloatF(out, point.x);
    *out++ = ' ';
    out = formatFloatF(out, point.y);
    *out++ = ' ';
    out = formatFloatF(out, point.z);
    *out++ = ' ';
    return out;
}

void writeLine(const char* line, const char* end) {
    writeOutputText(line, static_cast<std::size_t>(end - line));
}

}  // namespace

void startCompartmentClass() {
    TurtleWalk& walk = turtleWalk;
    turtle.swcParent = 1;
    // The type is the colour minus one, so colour 3 gives type 2.
    walk.swcType = turtle.colour - 1;
    if (!walk.somaWritten && turtle.colour != kSomaColour) {
        walk.somaWritten = true;
        char line[2048];
        char* out = appendText(line, "1 1 ");
        out = appendPoint(out, turtle.position);
        out = formatF(out, runSettings.somaDiameter / 2.0);
        // A parent of -1 marks the soma as the root of the tree.
        out = appendText(out, " -1\n");
        writeLine(line, out);
    }
}

void writeCompartmentLine(const Vec3& end, float radius) {
    TurtleWalk& walk = turtleWalk;
    if (!walk.somaWritten) {
        return;
    }
    char line[2048];
    char* out = formatInt(line, walk.swcNextIndex);
    *out++ = ' ';
    out = formatInt(out, walk.swcType);
    *out++ = ' ';
    out = appendPoint(out, end);
    out = formatFloatF(out, radius);
    *out++ = ' ';
    out = formatInt(out, turtle.swcParent);
    *out++ = '\n';
    writeLine(line, out);
    // The next segment hangs from this one until a c command resets the parent to 1.
    turtle.swcParent = walk.swcNextIndex;
    ++walk.swcNextIndex;
}

}  // namespace arborist
