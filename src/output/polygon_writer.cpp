/*
 * Writes one staged mesh from vertexTable and faceTable in the run's text format, or hands it to
 * the triangle-format or Vol writers. writePolygons counts faces, dispatches by format and flushes
 * one TextSink per mesh. For POV, 3D-face and RAW output, the "%g" text of each used vertex
 * coordinate is built once into the shared coordinateTexts, and the writers copy those slots. That
 * table is valid only for the current mesh, so formatMeshCoordinates must run before those
 * writers. Quads are written whole where the format has four corners, otherwise split into two
 * triangles.
 */
#include "output/polygon_tables.h"

#include "driver/console.h"
#include "mesh_formats/triangle_output.h"
#include "output/output_files.h"
#include "output/text_sink.h"
#include "output/vol_format.h"

#include <cstring>
#include <initializer_list>

namespace arborist {

namespace {

// A triangle repeats its third index as its fourth, so equal last two indices mean three corners.
bool isTriangle(const Face& face) {
    return face.index[2] == face.index[3];
}

// The "%g" text of every vertex coordinate, made once per call: a vertex is a corner of
// several faces, and each appearance copies the same text.
constexpr std::size_t kCoordinateTextBytes = 16;  // a float's "%g" takes at most 13

// Indexed by vertex slot and axis; length is the real text length, while each text slot is copied
// whole at 16 bytes.
struct CoordinateTexts {
    char text[kVertexSlots][3][kCoordinateTextBytes];
    uint8_t length[kVertexSlots][3];
};
CoordinateTexts coordinateTexts;

enum Axis { X = 0, Y = 1, Z = 2 };

float coordinateOf(const Vec3& point, Axis axis) {
    return axis == X ? point.x : axis == Y ? point.y : point.z;
}

void formatCoordinates(int vertex) {
    CoordinateTexts& texts = coordinateTexts;
    for (const Axis axis : {X, Y, Z}) {
        char number[kFloatGRoom];
        const auto length =
            static_cast<std::size_t>(formatFloatG(number, coordinateOf(vertexTable[vertex], axis)) - number);
        // The full slot is copied, not just length bytes, so putCoordinateText can later move a
        // fixed 16 bytes in one copy.
        std::memcpy(texts.text[vertex][axis], number, kCoordinateTextBytes);
        texts.length[vertex][axis] = static_cast<uint8_t>(length);
    }
}

// The texts of the mesh's vertices and of any other vertex of the table that a face names.
void formatMeshCoordinates(int nVertices, int nFaces) {
    // Slots 1..nVertices are the mesh's own vertices.
    for (int vertex = 1; vertex <= nVertices; ++vertex) {
        formatCoordinates(vertex);
    }
    for (int i = 1; i <= nFaces; ++i) {
        for (const int16_t vertex : faceTable[i].index) {
            // A face may name a slot outside the mesh, slot 0 included, that isFaceDegenerate
            // still accepts; its text is refreshed so no text left from an earlier mesh is
            // written.
            if ((vertex < 1 || vertex > nVertices) && vertex >= 0 && vertex < kVertexSlots) {
                formatCoordinates(vertex);
            }
        }
    }
}

// Copies the whole slot and moves on by the text's length: one fixed-size copy.
char* putCoordinateText(char* out, int vertex, Axis axis) {
    // Up to 16 bytes past the text's end may be written, so every caller's room allows a full slot
    // for its last coordinate.
    std::memcpy(out, coordinateTexts.text[vertex][axis], kCoordinateTextBytes);
    return out + coordinateTexts.length[vertex][axis];
}

// The POV, blob and VRML formats write points as x, z, y: their vertical axis is the second.
char* putPovCorner(char* out, int vertex) {
    *out++ = '<';
    // Order X, Z, Y swaps the file's vertical axis into second place.
    out = putCoordinateText(out, vertex, X);
    out = putLiteral(out, ", ");
    out = putCoordinateText(out, vertex, Z);
    out = putLiteral(out, ", ");
    out = putCoordinateText(out, vertex, Y);
    *out++ = '>';
    return out;
}

// Each corner is "<", two ", " and ">" (6 bytes, within 8) plus three full slots; 32 covers
// "object{triangle{" (16 bytes).
constexpr std::size_t kPovTriangleRoom = 32 + 3 * (8 + 3 * kCoordinateTextBytes) + sizeof(TextPiece::text);

void putPovTriangle(TextSink& sink, int a, int b, int c, const TextPiece& pigment) {
    char* out = textRoom(sink, kPovTriangleRoom);
    out = putLiteral(out, "object{triangle{");
    out = putPovCorner(out, a);
    out = putPovCorner(out, b);
    out = putPovCorner(out, c);
    textWritten(sink, putPiece(out, pigment));
}

// Whether two coordinates read back alike once written with "%g": equal numbers (also 0
// and -0, which POV-Ray reads as the same number), or the same text.
bool writtenAlike(int p, int q, Axis axis) {
    // Float equality makes 0 and -0 alike even though their texts differ.
    if (coordinateOf(vertexTable[p], axis) == coordinateOf(vertexTable[q], axis)) {
        return true;
    }
    // Different numbers can still round to the same "%g" text, for instance two values agreeing in
    // their first six significant digits.
    const CoordinateTexts& texts = coordinateTexts;
    return texts.length[p][axis] == texts.length[q][axis] &&
           std::memcmp(texts.text[p][axis], texts.text[q][axis], texts.length[p][axis]) == 0;
}

bool writtenAlike(int p, int q) {
    return writtenAlike(p, q, X) && writtenAlike(p, q, Y) && writtenAlike(p, q, Z);
}

// A POV-Ray triangle needs three distinct corners; one whose corners coincide once written
// is dropped by POV-Ray anyway, and it would make the whole union unbounded.
bool cornersStayDistinctWhenWritten(int a, int b, int c) {
    return !writtenAlike(a, b) && !writtenAlike(b, c) && !writtenAlike(c, a);
}

void putPovTriangleIfDistinct(TextSink& sink, int a, int b, int c, const TextPiece& pigment) {
    if (cornersStayDistinctWhenWritten(a, b, c)) {
        putPovTriangle(sink, a, b, c, pigment);
    }
}

void writePovObjects(TextSink& sink, int nFaces, int16_t colour) {
    // The pigment text is built once per mesh; colour % 16 picks one of the col_ names 0..15 for a
    // non-negative colour.
    const TextPiece pigment = numberedPiece("}finish{t_leaf} pigment{color col_", colour % 16, "}}\n");
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        putPovTriangleIfDistinct(sink, f.index[0], f.index[1], f.index[2], pigment);
        // A quad a, b, c, d becomes a, b, c and c, d, a, each checked separately for distinct
        // corners.
        if (!isTriangle(f)) {
            putPovTriangleIfDistinct(sink, f.index[2], f.index[3], f.index[0], pigment);
        }
    }
}

// A group code's line and the value's line: the code text, for instance "\n20\n", carries
// the end of the line before it.
char* putCoordinate(char* out, const char (&code)[5], float value) {
    // Only the four characters of the code are copied; its terminating null is left out.
    std::memcpy(out, code, 4);
    return formatFloatG(out + 4, value);
}

char* putCoordinate(char* out, const char (&code)[5], int vertex, Axis axis) {
    std::memcpy(out, code, 4);
    return putCoordinateText(out + 4, vertex, axis);
}

// 12 coordinates is the most a record holds: the four corners of a 3D face, three each.
constexpr std::size_t kDxfRecordRoom = 256 + 12 * (8 + kFloatGRoom);

// A POLYLINE flagged 64 (polyface mesh), then every vertex with flag 192, then one face record per
// kept face with flag 128, and SEQEND.
void writeDxfPolyface(TextSink& sink, int nVertices, int nFaces, int16_t colour) {
    // Every VERTEX record starts with its layer line taken from colour.
    const TextPiece vertexStart = numberedPiece("0\nVERTEX\n8\n", colour, "");
    char* out = textRoom(sink, kDxfRecordRoom);
    out = putPiece(out, numberedPiece("0\nPOLYLINE\n66\n1\n8\n", colour, "\n70\n64\n"));
    textWritten(sink, out);
    for (int i = 1; i <= nVertices; ++i) {
        const Vec3& p = vertexTable[i];
        // Vertices are written by value through formatFloatG, so this writer needs no coordinate
        // texts.
        out = putPiece(textRoom(sink, kDxfRecordRoom), vertexStart);
        out = putCoordinate(out, "\n10\n", p.x);
        out = putCoordinate(out, "\n20\n", p.y);
        out = putCoordinate(out, "\n30\n", p.z);
        textWritten(sink, putLiteral(out, "\n70\n192\n"));
    }
    // Vertices are listed before any face, and a dropped face only removes its own record; the
    // vertex numbering stays the table's 1-based slots.
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        out = putPiece(textRoom(sink, kDxfRecordRoom), vertexStart);
        out = putLiteral(out, "\n10\n0\n20\n0\n30\n0\n70\n128\n71\n");
        out = putInt(out, f.index[0]);
        out = putLiteral(out, "\n72\n");
        out = putInt(out, f.index[1]);
        out = putLiteral(out, "\n73\n");
        out = putInt(out, f.index[2]);
        out = putLiteral(out, "\n74\n");
        // A triangle's fourth index equals its third, so the 74 value repeats the 73 value.
        out = putInt(out, f.index[3]);
        textWritten(sink, putLiteral(out, "\n"));
    }
    textWritten(sink, putPiece(textRoom(sink, kDxfRecordRoom), numberedPiece("0\nSEQEND\n8\n", colour, "\n")));
}

void writeDxf3dFaces(TextSink& sink, int nFaces, int16_t colour) {
    // Each corner k uses the group codes 1k, 2k and 3k for x, y and z.
    static const char kCornerCodes[4][3][5] = {{"\n10\n", "\n20\n", "\n30\n"},
                                               {"\n11\n", "\n21\n", "\n31\n"},
                                               {"\n12\n", "\n22\n", "\n32\n"},
                                               {"\n13\n", "\n23\n", "\n33\n"}};
    const TextPiece faceStart = numberedPiece("0\n3DFACE\n8\n", colour, "");
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        char* out = putPiece(textRoom(sink, kDxfRecordRoom), faceStart);
        // All four corners are written; a triangle's fourth repeats its third.
        for (int corner = 0; corner < 4; ++corner) {
            const int vertex = faceTable[i].index[corner];
            out = putCoordinate(out, kCornerCodes[corner][0], vertex, X);
            out = putCoordinate(out, kCornerCodes[corner][1], vertex, Y);
            out = putCoordinate(out, kCornerCodes[corner][2], vertex, Z);
        }
        textWritten(sink, putLiteral(out, "\n"));
    }
}

struct DiffuseColour {
    double red, green, blue;
};

DiffuseColour vrmlColour(int16_t colour) {
    static const DiffuseColour kColours[16] = {
        {0.5, 0.5, 0.5}, {0.3, 0.3, 0.3}, {0.8, 0.4, 0.4}, {0.8, 0.8, 0.4},
        {0.4, 0.8, 0.4}, {0.4, 0.8, 0.8}, {0.4, 0.4, 0.8}, {0.8, 0.4, 0.8},
        {0.2, 0.5, 0.2}, {0.2, 0.5, 0.5}, {0.2, 0.2, 0.5}, {0.5, 0.2, 0.5},
        {0.6, 0.2, 0.2}, {0.5, 0.5, 0.5}, {0.7, 0.7, 0.7}, {0.9, 0.9, 0.9}};
    // Colours outside 1..15, zero and negatives included, take entry 0.
    return colour >= 1 && colour <= 15 ? kColours[colour] : kColours[0];
}

// A point line is a tab prefix plus three fixed-point numbers with their separators.
constexpr std::size_t kVrmlLineRoom = 16 + 3 * kFloatFRoom;

void writeVrmlSeparator(TextSink& sink, int nVertices, int nFaces, int16_t colour) {
    // Leaving out an empty mesh keeps the separator lists from ending with a dangling comma or
    // with no entries.
    if (nVertices == 0 || nFaces == 0) {
        return;  // the form needs a last vertex and a last face
    }
    const DiffuseColour diffuse = vrmlColour(colour);
    putText(sink, "\tSeparator {\n\t\tMaterial {\n\t\t\tdiffuseColor ");
    char* out = formatF(textRoom(sink, 3 * kNumberRoom), diffuse.red);
    *out++ = ' ';
    out = formatF(out, diffuse.green);
    *out++ = ' ';
    textWritten(sink, formatF(out, diffuse.blue));
    putText(sink, "\n\t\t}\n\t\tCoordinate3 {\n\t\t\tpoint [\n");
    for (int i = 1; i <= nVertices; ++i) {
        const Vec3& p = vertexTable[i];
        out = putLiteral(textRoom(sink, kVrmlLineRoom), "\t\t\t\t");
        // VRML points are x, z, y, as in the POV writer.
        out = formatFloatF(out, p.x);
        *out++ = ' ';
        out = formatFloatF(out, p.z);
        *out++ = ' ';
        out = formatFloatF(out, p.y);
        // The last point has no trailing comma.
        textWritten(sink, i < nVertices ? putLiteral(out, ",\n") : putLiteral(out, "\n"));
    }
    putText(sink,
            "\t\t\t]\n\t\t}\n\t\tMaterialBinding {\n\t\t\tvalue OVERALL\n\t\t}\n"
            "\t\tIndexedFaceSet {\n\t\t\tcoordIndex [\n");
    for (int i = 1; i <= nFaces; ++i) {
        const Face& f = faceTable[i];
        out = putLiteral(textRoom(sink, 16 + 4 * (2 + kIntRoom)), "\t\t\t\t");
        // Unlike the other writers, this one keeps every face, and a quad stays one four-corner
        // face.
        const int corners = isTriangle(f) ? 3 : 4;
        for (int corner = 0; corner < corners; ++corner) {
            // coordIndex counts from 0 while the table counts from 1, so slot 1 is written as 0.
            out = putInt(out, f.index[corner] - 1);
            out = putLiteral(out, ", ");
        }
        // -1 closes each face's index list; only the last face has no comma after it.
        textWritten(sink, i < nFaces ? putLiteral(out, "-1,\n") : putLiteral(out, "-1\n"));
    }
    putText(sink, "\t\t\t]\n\t\t}\n\t}\n");
}

// One line of nine numbers: the three corners, each as x y z.
void putRawTriangle(TextSink& sink, int a, int b, int c) {
    // Nine slots of 16 bytes each with one separator, enough for the full-slot copy of the last
    // coordinate.
    char* out = textRoom(sink, 9 * (1 + kCoordinateTextBytes));
    for (const int corner : {a, b, c}) {
        out = putCoordinateText(out, corner, X);
        *out++ = ' ';
        out = putCoordinateText(out, corner, Y);
        *out++ = ' ';
        out = putCoordinateText(out, corner, Z);
        *out++ = ' ';
    }
    // Every coordinate is followed by a space; the last one turns into the end of the line.
    out[-1] = '\n';
    textWritten(sink, out);
}

void writeRawTriangles(TextSink& sink, int nFaces) {
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        putRawTriangle(sink, f.index[0], f.index[1], f.index[2]);
        if (!isTriangle(f)) {
            // A quad a, b, c, d becomes a, b, c and a, c, d, a different split from the POV
            // writer.
            putRawTriangle(sink, f.index[0], f.index[2], f.index[3]);
        }
    }
}

}  // namespace

void writePolygons(int16_t nVertices, int16_t nFaces, int16_t colour) {
    const OutputFormat format = outputState.format;
    // Blob formats draw no polygons and add nothing to the object count.
    if (isBlobFormat(format)) {
        return;
    }
    // nVertices must stay within 0..399 and nFaces within 0..400, so that every slot read lies in
    // the tables.
    if (nVertices < 0 || nVertices >= kVertexSlots || nFaces < 0 || nFaces >= kFaceSlots) {
        fatalError("A mesh of %d vertices and %d faces does not fit the polygon tables (%d, %d)", nVertices,
                   nFaces, kVertexSlots - 1, kFaceSlots - 1);
    }
    // Dropped faces count too, so the polygon limit acts alike in every format.
    outputState.objectCount += nFaces;
    // Triangle formats collect the mesh whole; they write nothing to outputStream here.
    if (isTriangleFormat(format)) {
        addTrianglePolygons(nVertices, nFaces, colour);
        return;
    }
    std::FILE* stream = outputState.outputStream;
    // No open stream, or the neuron format, whose file holds compartment lines only: the faces are
    // counted but nothing is written.
    if (stream == nullptr || format == OutputFormat::SouthamptonArchive) {
        return;
    }
    if (format == OutputFormat::Vol) {
        writeVolRecord(stream, nVertices, nFaces, colour);
        return;
    }
    TextSink sink;
    sink.stream = stream;
    // Only these three writers use putCoordinateText; the DXF polyface and VRML writers format
    // numbers themselves.
    if (format == OutputFormat::PovObjects || format == OutputFormat::Dxf3dFace ||
        format == OutputFormat::RawTriangles) {
        formatMeshCoordinates(nVertices, nFaces);
    }
    switch (format) {
        case OutputFormat::PovObjects:
            writePovObjects(sink, nFaces, colour);
            break;
        case OutputFormat::DxfPolyface:
            writeDxfPolyface(sink, nVertices, nFaces, colour);
            break;
        case OutputFormat::Dxf3dFace:
            writeDxf3dFaces(sink, nFaces, colour);
            break;
        case OutputFormat::Vrml:
            writeVrmlSeparator(sink, nVertices, nFaces, colour);
            break;
        case OutputFormat::RawTriangles:
            writeRawTriangles(sink, nFaces);
            break;
        default:
            break;
    }
    // The whole mesh goes from the sink to the stream in one flush at the end.
    flushTextSink(sink);
}

}  // namespace arborist
