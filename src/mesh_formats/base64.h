// Base64 (RFC 4648, with padding) written straight into a file as the bytes arrive, for
// the buffer that a .gltf file carries inside its JSON as a data URI.
#pragma once

#include "mesh_formats/file_writer.h"

#include <cstddef>

namespace arborist {

struct Base64Encoder {
    unsigned char carried[2] = {0, 0};  // the bytes of an unfinished group of three
    int carriedCount = 0;
};

void putBase64(FileWriter& writer, Base64Encoder& encoder, const unsigned char* bytes, std::size_t length);

// Writes the last group, padded with '='.
void finishBase64(FileWriter& writer, Base64Encoder& encoder);

}  // namespace arborist
