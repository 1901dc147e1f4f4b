#include "turtle/commands.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "output/base_element.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/primitives.h"
#include "turtle/compartments.h"
#include "turtle/orientation.h"
#include "turtle/parameter.h"
#include "turtle/tropisms.h"
#include "turtle/turtle_state.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <optional>

namespace arborist {

namespace {

constexpr float kDegree = 0.017453f;
constexpr float kPi = 3.1415927410125732f;

// Two pointers, passed in registers.
struct CommandContext {
    const char* lString;
    int64_t& index;

    std::optional<float> parameter() const {
        if (lString[index + 1] != '(') {
            return std::nullopt;
        }
        return readParameter(lString, index);
    }
};

float depthFraction() {
    return runSettings.depthFraction;
}

// With a parameter, a turn in degrees for this command only (and once more scaled in
// fractional mode); without one, the current angle.
float turnAngle(CommandContext context) {
    if (const auto p = context.parameter()) {
        float angle = *p * kDegree;
        if (turtleWalk.fractionalMode) {
            angle *= depthFraction();
        }
        return angle;
    }
    return runSettings.angle;
}

// The factor of a scaling command given a parameter: the parameter itself, or in
// fractional mode only the fraction d of its change.
float scaleFactor(float p) {
    return turtleWalk.fractionalMode ? (p - 1.0f) * depthFraction() + 1.0f : p;
}

// The default factor of a scaling command: f, or in fractional mode 1 - (1 - f) d,
// written as 1 - shrink * d with the constants 0.3 and 0.1.
float defaultShrink(float factor, float shrink) {
    return turtleWalk.fractionalMode ? 1.0f - shrink * depthFraction() : factor;
}

// The scaling commands: with a parameter the values are multiplied by its factor; without
// one they are multiplied (shrink) or divided (grow) by the command's default factor.
void scaleValues(CommandContext context, bool grow, float factor, float shrink,
                 std::initializer_list<float*> values) {
    if (const auto p = context.parameter()) {
        const float multiplier = scaleFactor(*p);
        for (float* value : values) {
            *value *= multiplier;
        }
        return;
    }
    const float defaultFactor = defaultShrink(factor, shrink);
    for (float* value : values) {
        *value = grow ? *value / defaultFactor : *value * defaultFactor;
    }
}

[[gnu::noinline]] void scaleThickness(CommandContext context, bool grow) {
    scaleValues(context, grow, 0.7f, 0.3f, {&runSettings.thickness});
}

[[gnu::noinline]] void scaleAngle(CommandContext context, bool grow) {
    scaleValues(context, grow, 0.9f, 0.1f, {&runSettings.angle});
}

[[gnu::noinline]] void scaleLengths(CommandContext context, bool grow) {
    scaleValues(context, grow, 0.9f, 0.1f, {&runSettings.segmentLength, &runSettings.halfSegmentLength});
}

[[gnu::noinline]] void recordPolygonVertex() {
    TurtleWalk& walk = turtleWalk;
    // A polygon holds at most 399 vertices; further ones are ignored.
    if (walk.inPolygon && walk.vertexCount <= kMaxPolygonVertices) {
        walk.polygonVertices[walk.vertexCount] = turtle.position;
        ++walk.vertexCount;
    }
}

enum class Move { Draw, DrawHalf, Record, Silent, RecordHalf };

void move(CommandContext context, Move kind) {
    const bool half = kind == Move::DrawHalf || kind == Move::RecordHalf;
    float step = half ? runSettings.halfSegmentLength : runSettings.segmentLength;
    if (const auto p = context.parameter()) {
        step = turtleWalk.fractionalMode ? *p * depthFraction() : *p;
    }
    const Vec3& from = turtle.position;
    const Vec3& h = turtle.heading;
    const Vec3 end{from.x + step * h.x, from.y + step * h.y, from.z + step * h.z};
    if (kind == Move::Draw) {
        emitSegment(turtle.position, end, step * runSettings.thickness / 2.0f);
    } else if (kind == Move::DrawHalf) {
        emitSegment(turtle.position, end, runSettings.thickness / 2.0f);
    }
    turtle.position = end;
    if (kind == Move::Record || kind == Move::RecordHalf) {
        recordPolygonVertex();
    }
}

[[gnu::noinline]] void startPolygon() {
    TurtleWalk& walk = turtleWalk;
    if (walk.inPolygon) {
        if (walk.pendingCount == kPendingPolygonEntries) {
            fatalError("Ran out of stack");
        }
        const int recorded = walk.vertexCount;
        auto* copy = new (std::nothrow) Vec3[static_cast<std::size_t>(recorded)];
        if (copy == nullptr) {
            fatalError("Ran out of memory");
        }
        for (int i = 1; i < recorded; ++i) {
            copy[i] = walk.polygonVertices[i];
        }
        walk.pendingPolygons[walk.pendingCount++] = PendingPolygon{walk.vertexCount, copy};
    }
    walk.inPolygon = true;
    walk.polygonVertices[1] = turtle.position;
    walk.vertexCount = 2;
}

// A fan of triangles over the recorded vertices, each written as four indices.
[[gnu::noinline]] void closePolygon() {
    TurtleWalk& walk = turtleWalk;
    if (!walk.inPolygon) {
        return;
    }
    const int vertices = walk.vertexCount - 1;
    if (vertices >= 3) {
        for (int i = 1; i <= vertices; ++i) {
            vertexTable[i] = walk.polygonVertices[i];
        }
        for (int k = 1; k <= vertices - 2; ++k) {
            const auto second = static_cast<int16_t>(k + 1);
            const auto third = static_cast<int16_t>(k + 2);
            faceTable[k] = Face{{1, second, third, third}};
        }
        writePolygons(static_cast<int16_t>(vertices), static_cast<int16_t>(vertices - 2), turtle.colour);
    }
    walk.inPolygon = false;
    if (walk.pendingCount > 0) {
        PendingPolygon& pending = walk.pendingPolygons[--walk.pendingCount];
        for (int i = 1; i < pending.vertexCount; ++i) {
            walk.polygonVertices[i] = pending.vertices[i];
        }
        walk.vertexCount = pending.vertexCount;
        walk.inPolygon = true;
        delete[] pending.vertices;
        pending.vertices = nullptr;
    }
}

int16_t colourFromParameter(float p) {
    if (!(p > -32769.0f)) {  // also not a number
        return std::isnan(p) ? 0 : -32768;
    }
    return p < 32768.0f ? static_cast<int16_t>(p) : 32767;
}

[[gnu::noinline]] void setColour(CommandContext context) {
    if (const auto p = context.parameter()) {
        turtle.colour = colourFromParameter(*p);
    } else {
        turtle.colour = static_cast<int16_t>(turtle.colour + 1);
    }
    if (outputState.format == OutputFormat::SouthamptonArchive) {
        startCompartmentClass();
    }
}

[[gnu::noinline]] void toggleFractionalMode() {
    TurtleWalk& walk = turtleWalk;
    RunSettings& s = runSettings;
    walk.fractionalMode = !walk.fractionalMode;
    if (walk.fractionalMode) {
        walk.savedThickness = s.thickness;
        walk.savedAngle = s.angle;
        walk.savedSegmentLength = s.segmentLength;
        walk.savedHalfSegmentLength = s.halfSegmentLength;
        walk.savedTAmount = s.tAmount;
        const float d = s.depthFraction;
        s.thickness *= d;
        s.angle *= d;
        s.segmentLength *= d;
        s.halfSegmentLength *= d;
        s.tAmount *= d;
    } else {
        s.thickness = walk.savedThickness;
        s.angle = walk.savedAngle;
        s.segmentLength = walk.savedSegmentLength;
        s.halfSegmentLength = walk.savedHalfSegmentLength;
        s.tAmount = walk.savedTAmount;
    }
}

void saveBranch() {
    TurtleWalk& walk = turtleWalk;
    if (walk.stackDepth == kStackEntries) {
        fatalError("Ran out of stack");
    }
    TurtleState& entry = walk.stack[walk.stackDepth];
    entry.position = turtle.position;
    entry.heading = turtle.heading;
    entry.left = turtle.left;
    entry.up = turtle.up;
    if (runSettings.linkBaseElements) {
        entry.link = linkState;
    }
    entry.segmentLength = runSettings.segmentLength;
    entry.angle = runSettings.angle;
    entry.thickness = runSettings.thickness;
    entry.halfSegmentLength = runSettings.halfSegmentLength;
    entry.tropismAmount = turtle.tropismAmount;
    entry.colour = turtle.colour;
    entry.swcParent = turtle.swcParent;
    ++walk.stackDepth;
}

void restoreBranch() {
    TurtleWalk& walk = turtleWalk;
    if (walk.stackDepth == 0) {
        return;  // a ']' without its '[' is ignored
    }
    const TurtleState& entry = walk.stack[--walk.stackDepth];
    turtle.position = entry.position;
    turtle.heading = entry.heading;
    turtle.left = entry.left;
    turtle.up = entry.up;
    if (runSettings.linkBaseElements) {
        linkState = entry.link;
    }
    runSettings.segmentLength = entry.segmentLength;
    runSettings.angle = entry.angle;
    runSettings.thickness = entry.thickness;
    runSettings.halfSegmentLength = entry.halfSegmentLength;
    turtle.tropismAmount = entry.tropismAmount;
    turtle.colour = entry.colour;
    turtle.swcParent = entry.swcParent;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the symbols after index, up to the ']' that closes the branch, are all ones
// the walk ignores: whatever index does to the frame is undone before anything reads it.
// Common at the tips of plants, where "[+X]" turns into a branch that is never grown.
bool frameUndoneNext(const char* lString, int64_t index) {
    if (turtleWalk.stackDepth == 0) {
        return false;  // a ']' here is ignored and keeps the frame
    }
    const char* at = lString + index + 1;
    while (!actsOnSymbol(*at)) {
        ++at;
    }
    return *at == ']';
}

// A turn of the frame, left out when nothing would see it (the angle's parameter is read
// all the same, so that the walk goes on after it). The commands' bodies are kept out of
// performCommand (noinline), so that a symbol's way through it is a jump and no more.
[[gnu::noinline]] void turn(CommandContext context, Vec3& a, Vec3& b, const Vec3& k, float theta) {
    if (!frameUndoneNext(context.lString, context.index)) {
        rotatePair(a, b, k, theta);
    }
}

// A turn by the angle (or the parameter's), the other way round when negated.
[[gnu::noinline]] void turnByAngle(CommandContext context, Vec3& a, Vec3& b, const Vec3& k, bool negated) {
    const float angle = turnAngle(context);
    turn(context, a, b, k, negated ? -angle : angle);
}

}  // namespace

void emitSegment(const Vec3& from, const Vec3& to, float compartmentRadius) {
    if (runSettings.baseElementEnabled) {
        placeBaseElement(from, to, turtle.up, turtle.colour);
    } else if (runSettings.linkBaseElements) {
        drawLinkedTube(from, to, turtle.up, turtle.colour);
    } else if (outputState.format == OutputFormat::SouthamptonArchive) {
        writeCompartmentLine(to, compartmentRadius);
    } else {
        drawBlock(from, to, turtle.up, turtle.colour);
    }
}

// The symbols acted on here are the ones kActingSymbols lists (commands.h).
void performCommand(const char* lString, int64_t& index) {
    const CommandContext context{lString, index};
    TurtleState& t = turtle;
    switch (lString[index]) {
        case '+': turnByAngle(context, t.heading, t.left, t.up, true); break;
        case '-':
            if (!isDigit(lString[index + 1])) {
                turnByAngle(context, t.heading, t.left, t.up, false);
            }
            break;
        case '&': turnByAngle(context, t.heading, t.up, t.left, false); break;
        case '^': turnByAngle(context, t.heading, t.up, t.left, true); break;
        case '<': turnByAngle(context, t.left, t.up, t.heading, true); break;
        case '>': turnByAngle(context, t.left, t.up, t.heading, false); break;
        case '%': turn(context, t.left, t.up, t.heading, kPi); break;
        case '|': turn(context, t.heading, t.left, t.up, kPi); break;
        case '~': randomTurn(context.parameter()); break;
        case 't': horizontalTropism(context.parameter()); break;
        case 'x': axisTropism(Axis::X, context.parameter()); break;
        case 'y': axisTropism(Axis::Y, context.parameter()); break;
        case 'w': axisTropism(Axis::Z, context.parameter()); break;
        case 's': somaTropism(context.parameter()); break;
        case '$': rollToVertical(); break;
        case '!': scaleThickness(context, false); break;
        case '?': scaleThickness(context, true); break;
        case ':': scaleAngle(context, false); break;
        case ';': scaleAngle(context, true); break;
        case '\'': scaleLengths(context, false); break;
        case '"': scaleLengths(context, true); break;
        case 'F': move(context, Move::Draw); break;
        case 'Z': move(context, Move::DrawHalf); break;
        case 'f': move(context, Move::Record); break;
        case 'g': move(context, Move::Silent); break;
        case 'z': move(context, Move::RecordHalf); break;
        case '.': recordPolygonVertex(); break;
        case '{': startPolygon(); break;
        case '}': closePolygon(); break;
        case '[': saveBranch(); break;
        case ']': restoreBranch(); break;
        case 'c': setColour(context); break;
        case '@': toggleFractionalMode(); break;
        default: break;
    }
}

}  // namespace arborist
