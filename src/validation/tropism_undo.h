// Undoing the tropisms of a compartment. Before every drawn segment the growth models
// bend the turtle's heading by the tropisms given for the type: towards +x, +y, +z, and
// away from the soma, in that order, each as heading + amount * direction, normalised.
// With constant amounts below 1 that bend can be undone exactly, which gives back the
// direction that the model's turns alone set.
#pragma once

#include "morphometry/point3.h"

#include <string>
#include <vector>

namespace arborist {

struct TropismTerm {
    Point3 axis;              // the direction pulled towards; unused for the soma term
    bool awayFromSoma = false;
    double amount = 0.0;      // as the turtle reads it
};

struct TropismUndo {
    bool possible = true;
    std::string reason;              // why not, when not possible
    std::vector<TropismTerm> terms;  // in the order the turtle applies them
    bool axisTerms = false;          // a pull towards +x, +y or +z is among them
};

// The tropisms of the type in the loaded parameter table.
TropismUndo tropismUndoOf(int type);

// The direction before the tropisms bent it; fromSoma is the compartment's start relative
// to the soma's centre.
Point3 undoTropisms(const TropismUndo& undo, const Point3& direction, const Point3& fromSoma);

}  // namespace arborist
