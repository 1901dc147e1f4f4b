// The manifest of a population, "manifest.csv" in its folder: a comment line naming the
// program, its version, the seed S, the arborist arguments and the input file with its
// SHA-256; a header line; one row per cell, in cell order:
//   cell,seed,status,seconds,compartments,objects,bytes,file,message
// A slice (a run given --first) keeps its rows in a manifest of its own,
// "manifest-00026-00050.csv", until --merge joins the slices into "manifest.csv".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace arborist {

constexpr const char* kManifestName = "manifest.csv";
constexpr const char* kManifestHeader = "cell,seed,status,seconds,compartments,objects,bytes,file,message";

// What makes two runs grow the same cells.
struct PopulationIdentity {
    std::string version;
    int64_t seed = 1;
    std::string arguments;  // the arborist arguments, as a shell would need them typed
    std::string inputFile;
    std::string inputSha256;
};

struct ManifestRow {
    int64_t cell = 0;
    int64_t seed = 0;
    bool ok = false;
    std::string seconds;
    std::string compartments;  // empty for formats without compartments
    std::string objects;
    std::string bytes;
    std::string file;
    std::string message;  // why a failed cell failed, on one line
};

struct Manifest {
    PopulationIdentity identity;
    std::map<int64_t, ManifestRow> rows;  // by cell
};

std::string identityLine(const PopulationIdentity& identity);

// How the second population differs from the first, in words ("seed 1 there, 5 here");
// empty when they are the same population.
std::string identityDifference(const PopulationIdentity& there, const PopulationIdentity& here);

std::string manifestText(const Manifest& manifest);

// Reads a manifest file; nullopt when there is none. Throws PopulationError for a file
// that is not a manifest, naming the line.
std::optional<Manifest> readManifest(const std::string& path);

// The name of the manifest of cells first .. last: "manifest.csv" for a whole run,
// "manifest-00026-00050.csv" for a slice.
std::string manifestName(bool slice, int64_t first, int64_t last);

// The slices' manifests in a folder, by name.
std::vector<std::string> sliceManifestNames(const std::string& folder);

}  // namespace arborist
