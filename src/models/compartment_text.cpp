/*
 * Writes the text of one compartment. For each of the four tropisms flagged as given for the type,
 * it writes a drawn value as a three-digit command, in the fixed order x, y, z, soma, and then the
 * F that draws the compartment.
 */
#include "models/compartment_text.h"

#include "distributions/parameter_table.h"
#include "models/model_draws.h"

namespace arborist {

namespace {

void appendTropism(NeuronBuild& build, const char (&opening)[3], Parameter parameter, int type) {
    appendCommand(build, opening, drawParameter(parameter, type), 3);
}

}  // namespace

void compartmentText(NeuronBuild& build, int type) {
    const ParameterTable& table = parameterTable;
    // A zero flag skips both the term and its draw, so a tropism that was not given takes no value
    // from its distribution.
    if (table.xTropismGiven[type] != 0) {
        appendTropism(build, "x(", Parameter::XTropism, type);
    }
    if (table.yTropismGiven[type] != 0) {
        appendTropism(build, "y(", Parameter::YTropism, type);
    }
    if (table.zTropismGiven[type] != 0) {
        // The z tropism is written with the w( command, not a z( command.
        appendTropism(build, "w(", Parameter::ZTropism, type);
    }
    if (table.somaTropismGiven[type] != 0) {
        appendTropism(build, "s(", Parameter::SomaTropism, type);
    }
    appendText(build, "F");
}

}  // namespace arborist
