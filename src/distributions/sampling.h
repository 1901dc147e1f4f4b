// Drawing one value from a distribution record: pick the component by cumulative
// probability, then draw from it, again and again until the value lies within its bounds.
#pragma once

#include "distributions/distribution_record.h"

namespace arborist {

// Draws in all for one bounded value before the bounds are taken to exclude every value.
constexpr long kMaximumBoundedDraws = 1000000;

// One value from the record. parameterName is only for messages: a record without any
// component, or bounds that a million draws never meet, end the run with an "ERROR: ".
double sampleDistribution(const DistributionRecord& record, const char* parameterName);

// A record of one constant component, which draws nothing: its value comes straight out.
inline bool isConstantRecord(const DistributionRecord& record) {
    return record.componentCount == 1 && record.entries[0].component.kind == DistributionKind::Constant;
}

}  // namespace arborist
