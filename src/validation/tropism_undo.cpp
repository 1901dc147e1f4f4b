/*
 * Collects the tropism bends a neurite type gets and takes them off a measured direction.
 * tropismUndoOf reads the x, y, z and soma tropisms that the parameter table marks as given for
 * the type. It keeps each amount as the turtle reads it, and it clears possible when an amount is
 * not a single constant below 1 in magnitude. undoTropisms then removes the bends one by one.
 */
#include "validation/tropism_undo.h"

#include "distributions/parameter_table.h"
#include "validation/turtle_numbers.h"

#include <cmath>

namespace arborist {

namespace {

struct GivenTropism {
    Parameter parameter;
    const int32_t* given;
    Point3 axis;
    bool awayFromSoma;
};

// h' = (h + a v) / |h + a v| with |h| = 1: h = s h' - a v, where s > 0 makes |h| = 1.
Point3 unbend(const Point3& bent, const Point3& towards, double amount) {
    const double along = dot(bent, towards);
    // With |bent| = |towards| = 1, requiring |h| = 1 gives s^2 - 2 a s along + a^2 - 1 = 0, and
    // scale is its positive root; for a = 0.5 and bent equal to towards, root is 1, scale 1.5 and
    // h = 1.5v - 0.5v = v.
    const double root = amount * amount * along * along - amount * amount + 1.0;
    const double scale = amount * along + std::sqrt(root > 0.0 ? root : 0.0);
    return unit(scale * bent - amount * towards);
}

}  // namespace

TropismUndo tropismUndoOf(int type) {
    const ParameterTable& table = parameterTable;
    const GivenTropism tropisms[] = {
        {Parameter::XTropism, table.xTropismGiven, Point3{1, 0, 0}, false},
        {Parameter::YTropism, table.yTropismGiven, Point3{0, 1, 0}, false},
        {Parameter::ZTropism, table.zTropismGiven, Point3{0, 0, 1}, false},
        {Parameter::SomaTropism, table.somaTropismGiven, Point3{}, true},
    };
    TropismUndo undo;
    for (const GivenTropism& t : tropisms) {
        if (t.given[type] == 0) {
            continue;
        }
        const DistributionRecord& record = parameterRecord(t.parameter, type);
        const DistributionComponent& component = record.entries[0].component;
        const double amount = asTurtleReads(component.p1, 3);
        if (record.componentCount != 1 || component.kind != DistributionKind::Constant) {
            undo.possible = false;
            undo.reason = std::string(parameterName(t.parameter)) + " is drawn from a distribution";
        } else if (!(std::fabs(amount) < 1.0)) {
            undo.possible = false;
            undo.reason = std::string(parameterName(t.parameter)) + " is 1 or more";
        }
        undo.axisTerms = undo.axisTerms || !t.awayFromSoma;
        undo.terms.push_back(TropismTerm{t.axis, t.awayFromSoma, amount});
    }
    return undo;
}

Point3 undoTropisms(const TropismUndo& undo, const Point3& direction, const Point3& fromSoma) {
    Point3 heading = unit(direction);
    const Point3 away = unit(fromSoma);
    // Reverse order, because the turtle applied x, y, z and then the soma pull, so the last bend
    // is taken off first.
    for (auto term = undo.terms.rbegin(); term != undo.terms.rend(); ++term) {
        if (term->awayFromSoma && norm(away) == 0.0) {
            continue;  // at the soma's centre the turtle has no direction to pull away from
        }
        heading = unbend(heading, term->awayFromSoma ? away : term->axis, term->amount);
    }
    return heading;
}

}  // namespace arborist
