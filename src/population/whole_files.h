// Files that are whole or absent. Each is written under a temporary name in its own folder
// and renamed to its final name once complete, so that a run stopped at any moment, even
// killed, leaves no half-written file under a final name; a later run removes what a
// stopped one left under temporary names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace arborist {

// The temporary name of a final path: ".partial-" before its file name, in the same folder.
std::string temporaryPath(const std::string& finalPath);

// The final file name of a temporary file name; empty when the name is not a temporary one.
std::string finalNameOfTemporary(const std::string& fileName);

// Gives the temporary file its final name. Returns 0, or the errno of the failure.
int commitTemporary(const std::string& finalPath);

// Writes the contents to path through its temporary. Throws PopulationError on failure.
void writeWholeFile(const std::string& path, const std::string& contents);

// Writes every byte to the open file, again after interruptions. Returns 0, or the errno.
int writeAll(int file, const void* bytes, std::size_t size);

// The contents of a file; nullopt when there is no such file. Throws PopulationError when
// it exists and cannot be read.
std::optional<std::string> readFileIfPresent(const std::string& path);

}  // namespace arborist
