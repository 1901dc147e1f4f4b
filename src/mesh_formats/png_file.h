// An 8-bit RGB picture written as PNG by libpng, row by row as the caller makes the rows:
// the same rows give the same bytes (no time stamp is written).
#pragma once

#include "mesh_formats/file_writer.h"

#include <functional>

namespace arborist {

// Fills row y (y from 0 down to height - 1, in that order) with width red, green, blue bytes.
using PictureRows = std::function<void(int y, unsigned char* row)>;

void writePngPicture(FileWriter& writer, int width, int height, const PictureRows& rows);

}  // namespace arborist
