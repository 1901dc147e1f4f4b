/*
 * Bends the turtle's heading for the tropism commands, rolls the frame toward the vertical and
 * turns it at random, editing the shared turtle's heading, up and left in place. Each tropism
 * settles its amount from the parameter, the stored amount or the -P override. It returns early
 * where the bend has no defined direction, changes the heading, then turns up and left after it so
 * the frame follows. randomTurn applies three drawn angles one after another, so their order
 * matters.
 */
#include "turtle/tropisms.h"

#include "distributions/random.h"
#include "driver/run_settings.h"
#include "turtle/orientation.h"
#include "turtle/turtle_state.h"

#include <algorithm>
#include <cmath>

namespace arborist {

namespace {

constexpr float kDegree = 0.017453f;
// Per-component threshold below which a vector counts as zero, so nothing is normalized or rotated
// about it.
constexpr float kNearlyZero = 0.001f;

// -P overrides the amount of every tropism without changing the turtle's own amount.
float tropismAmountToUse(float amount) {
    return runSettings.tAmountGiven ? runSettings.tAmount : amount;
}

bool allNearlyZero(const Vec3& v) {
    return std::fabs(v.x) < kNearlyZero && std::fabs(v.y) < kNearlyZero && std::fabs(v.z) < kNearlyZero;
}

// The angle between two unit vectors; their dot product may round just past 1.
float angleBetween(const Vec3& a, const Vec3& b) {
    return static_cast<float>(std::acos(static_cast<double>(std::clamp(dot(a, b), -1.0f, 1.0f))));
}

// After the heading was bent, turns up and left about the axis and by the angle of that bend.
// With checkAxis, an axis too short to trust leaves up and left as they are.
void turnFrameAfterHeadingChange(const Vec3& oldHeading, bool checkAxis) {
    const Vec3 axis = cross(oldHeading, turtle.heading);
    if (checkAxis && allNearlyZero(axis)) {
        return;
    }
    rotatePair(turtle.up, turtle.left, axis, angleBetween(oldHeading, turtle.heading));
}

float drawTurnAngle(float range) {
    return static_cast<float>(2.0 * range * uniformRandom() - range);
}

}  // namespace

void horizontalTropism(std::optional<float> parameter) {
    // The stored amount carries on as the default for later x, y, w and s commands on this branch;
    // only t scales it by the depth fraction.
    if (parameter) {
        turtle.tropismAmount = *parameter;
        if (turtleWalk.fractionalMode) {
            turtle.tropismAmount *= runSettings.depthFraction;
        }
    }
    const Vec3& h = turtle.heading;
    // A vertical heading has no horizontal part to normalize.
    if (h.x == 0.0f && h.y == 0.0f) {
        return;
    }
    const float amount = tropismAmountToUse(turtle.tropismAmount);
    Vec3 horizontal{-h.x, -h.y, 0.0f};
    normalize(horizontal);
    // beta is minus the length of the heading's horizontal part times the amount: heading (0.6, 0,
    // 0.8) with amount 0.2 gives horizontal (−1, 0, 0), beta −0.12 and a turn of 0.12.
    const float beta = dot(turtle.heading, horizontal) * amount;
    rotatePair(turtle.heading, turtle.up, turtle.left, -beta);
}

void axisTropism(Axis axis, std::optional<float> parameter) {
    // Unlike t and s, the parameter is used for this command only and not stored.
    float amount = parameter.value_or(turtle.tropismAmount);
    const Vec3& h = turtle.heading;
    // A heading already along the axis, either way, cannot be pulled toward it.
    const bool alongAxis = axis == Axis::X   ? std::fabs(h.y) < kNearlyZero && std::fabs(h.z) < kNearlyZero
                           : axis == Axis::Y ? std::fabs(h.x) < kNearlyZero && std::fabs(h.z) < kNearlyZero
                                             : std::fabs(h.x) < kNearlyZero && std::fabs(h.y) < kNearlyZero;
    if (alongAxis) {
        return;
    }
    amount = tropismAmountToUse(amount);
    const Vec3 oldHeading = turtle.heading;
    float& component = axis == Axis::X ? turtle.heading.x : axis == Axis::Y ? turtle.heading.y : turtle.heading.z;
    // Adding the amount to one component and renormalizing pulls the heading toward the axis: (0,
    // 0, 1) with 0.2 on x becomes about (0.196, 0, 0.981).
    component += amount;
    normalize(turtle.heading);
    turnFrameAfterHeadingChange(oldHeading, false);
}

void somaTropism(std::optional<float> parameter) {
    if (parameter) {
        turtle.tropismAmount = *parameter;
    }
    Vec3 away = turtle.position;
    if (allNearlyZero(away)) {
        return;
    }
    normalize(away);
    const Vec3& h = turtle.heading;
    // A heading along or against the outward direction gives no axis to bend about.
    if (allNearlyZero(Vec3{h.x - away.x, h.y - away.y, h.z - away.z}) ||
        allNearlyZero(Vec3{h.x + away.x, h.y + away.y, h.z + away.z})) {
        return;
    }
    const float amount = tropismAmountToUse(turtle.tropismAmount);
    const Vec3 oldHeading = turtle.heading;
    turtle.heading = Vec3{h.x + amount * away.x, h.y + amount * away.y, h.z + amount * away.z};
    normalize(turtle.heading);
    turnFrameAfterHeadingChange(oldHeading, true);
}

void rollToVertical() {
    const Vec3& h = turtle.heading;
    // A heading without a horizontal part gives no direction to roll to.
    if (h.x == 0.0f && h.y == 0.0f) {
        return;
    }
    const Vec3 vertical{0.0f, 0.0f, 1.0f};
    turtle.left = cross(turtle.heading, vertical);
    turtle.up = cross(turtle.heading, turtle.left);
    if (turtle.up.z < 0.0f) {
        turtle.up = Vec3{-turtle.up.x, -turtle.up.y, -turtle.up.z};
        turtle.left = Vec3{-turtle.left.x, -turtle.left.y, -turtle.left.z};
    }
}

void randomTurn(std::optional<float> parameter) {
    float range = 6.0f;  // radians, used without conversion
    if (parameter) {
        range = *parameter * kDegree;
    } else if (runSettings.tildeAmountGiven) {
        range = kDegree * runSettings.tildeAmount;
    }
    rotatePair(turtle.heading, turtle.left, turtle.up, drawTurnAngle(range));
    rotatePair(turtle.heading, turtle.up, turtle.left, drawTurnAngle(range));
    rotatePair(turtle.left, turtle.up, turtle.heading, drawTurnAngle(range));
}

}  // namespace arborist
