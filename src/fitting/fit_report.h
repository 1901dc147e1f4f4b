// A fit as one self-contained HTML page that a browser shows without a network: with a
// check the grown cells beside the real ones; each fitted distribution's density over the
// values it was fitted to; each rate's fitted chance over the share of events the cells
// show; with a check the cells against the fitted file; and the fitted file.
#pragma once

#include "fitting/fit_check.h"
#include "fitting/model_fit.h"
#include "fitting/parameter_file_text.h"

#include <string>

namespace arborist {

// check may be null (no --check).
std::string fitReportHtml(const ModelFit& fit, const FitProvenance& provenance, const std::string& fileText,
                          const FitCheck* check);

}  // namespace arborist
