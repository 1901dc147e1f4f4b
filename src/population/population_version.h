// The population program's name; its version is arborist's.
#pragma once

namespace arborist {

constexpr const char* kPopulationProgramName = "arborist-population";

}  // namespace arborist
