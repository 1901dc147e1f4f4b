// The VOL mesh format of the Glimmer viewer: a 31-byte header, then polygon records of
// (kind 20, vertex count, face count, colour, vertices as x y z floats, faces as four
// 1-based 16-bit indices). Written little-endian; read in the order the first byte announces.
#pragma once

#include "output/base_element.h"

#include <cstdint>
#include <cstdio>

namespace arborist {

constexpr int kVolHeaderBytes = 31;
constexpr int16_t kVolRecordKind = 20;
constexpr int kVolLittleEndianMarker = 11;
constexpr int kMaxVolRecords = kFaceSlots - 1;  // a mesh file of more records cannot fit the tables

void writeVolHeader(std::FILE* stream);

// One record of slots 1..nVertices of vertexTable and 1..nFaces of faceTable, every face included.
void writeVolRecord(std::FILE* stream, int16_t nVertices, int16_t nFaces, int16_t colour);

// Reads every record of the open file into one mesh (indices renumbered into the running
// vertex list). A record cut off by the end of the file is dropped; a negative count, a
// face index outside its record, more than 399 vertices, 400 faces or 400 records in all,
// and a failed read end the run with an error naming fileName.
void readVolMesh(std::FILE* stream, BaseElement& mesh, const char* fileName);

}  // namespace arborist
