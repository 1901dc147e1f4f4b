// The population's own files, whole or absent: the logs and the manifests are output files
// like every other (created without a name or under a temporary one, named when complete),
// so that a run stopped at any moment, even killed, leaves no half-written file under a
// final name; a later run removes what a killed one left under temporary names.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace arborist {

// Writes the contents to path, replacing what was there only once all is written. Throws
// PopulationError with the reason on failure.
void writeWholeFile(const std::string& path, const std::string& contents);

// Removes the files in the folder that a killed process left under temporary names, of the
// final names that `stale` picks.
void removeLeftTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& stale);

// The contents of a file; nullopt when there is no such file. Throws PopulationError when
// it exists and cannot be read.
std::optional<std::string> readFileIfPresent(const std::string& path);

}  // namespace arborist
