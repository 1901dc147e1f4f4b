// The SHA-256 of a file, which names the input of a population in its manifest and in the
// provenance lines of its cells. Computed by OpenSSL's libcrypto.
#pragma once

#include <string>

namespace arborist {

// Sixty-four lower-case hexadecimal digits. Throws PopulationError when the file cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace arborist
