#include "output/polygon_tables.h"

#include "driver/console.h"
#include "mesh_formats/triangle_output.h"
#include "output/output_files.h"
#include "output/text_sink.h"
#include "output/vol_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace arborist {

namespace {

bool isTriangle(const Face& face) {
    return face.index[2] == face.index[3];
}

// The POV, blob and VRML formats write points as x, z, y: their vertical axis is the second.
void putPovCorner(TextSink& sink, const Vec3& p) {
    putText(sink, "<");
    putG(sink, p.x);
    putText(sink, ", ");
    putG(sink, p.z);
    putText(sink, ", ");
    putG(sink, p.y);
    putText(sink, ">");
}

void putPovTriangle(TextSink& sink, int a, int b, int c, int pigment) {
    putText(sink, "object{triangle{");
    putPovCorner(sink, vertexTable[a]);
    putPovCorner(sink, vertexTable[b]);
    putPovCorner(sink, vertexTable[c]);
    putText(sink, "}finish{t_leaf} pigment{color col_");
    putInt(sink, pigment);
    putText(sink, "}}\n");
}

// Whether the two numbers read back alike once written with "%g". Numbers further apart
// than a "%g" text's six significant digits can hold are told apart without writing them.
bool writtenAlike(float a, float b) {
    if (a == b) {
        return true;  // also 0 and -0, which POV-Ray reads as the same number
    }
    const float larger = std::max(std::fabs(a), std::fabs(b));
    if (std::fabs(a - b) > 2e-5f * larger) {
        return false;
    }
    char textA[kNumberRoom];
    char textB[kNumberRoom];
    const char* endA = formatG(textA, a);
    const char* endB = formatG(textB, b);
    return endA - textA == endB - textB && std::memcmp(textA, textB, static_cast<std::size_t>(endA - textA)) == 0;
}

bool writtenAlike(const Vec3& p, const Vec3& q) {
    return writtenAlike(p.x, q.x) && writtenAlike(p.y, q.y) && writtenAlike(p.z, q.z);
}

// A POV-Ray triangle needs three distinct corners; one whose corners coincide once written
// is dropped by POV-Ray anyway, and it would make the whole union unbounded.
bool cornersStayDistinctWhenWritten(int a, int b, int c) {
    const Vec3& p = vertexTable[a];
    const Vec3& q = vertexTable[b];
    const Vec3& r = vertexTable[c];
    return !writtenAlike(p, q) && !writtenAlike(q, r) && !writtenAlike(r, p);
}

void putPovTriangleIfDistinct(TextSink& sink, int a, int b, int c, int pigment) {
    if (cornersStayDistinctWhenWritten(a, b, c)) {
        putPovTriangle(sink, a, b, c, pigment);
    }
}

void writePovObjects(TextSink& sink, int nFaces, int16_t colour) {
    const int pigment = colour % 16;
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        putPovTriangleIfDistinct(sink, f.index[0], f.index[1], f.index[2], pigment);
        if (!isTriangle(f)) {
            putPovTriangleIfDistinct(sink, f.index[2], f.index[3], f.index[0], pigment);
        }
    }
}

void putLayer(TextSink& sink, const char* lead, int16_t colour) {
    putText(sink, lead);
    putInt(sink, colour);
    putText(sink, "\n");
}

void putCode(TextSink& sink, const char* code, float value) {
    putText(sink, code);
    putG(sink, value);
    putText(sink, "\n");
}

void writeDxfPolyface(TextSink& sink, int nVertices, int nFaces, int16_t colour) {
    putLayer(sink, "0\nPOLYLINE\n66\n1\n8\n", colour);
    putText(sink, "70\n64\n");
    for (int i = 1; i <= nVertices; ++i) {
        const Vec3& p = vertexTable[i];
        putLayer(sink, "0\nVERTEX\n8\n", colour);
        putCode(sink, "10\n", p.x);
        putCode(sink, "20\n", p.y);
        putCode(sink, "30\n", p.z);
        putText(sink, "70\n192\n");
    }
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        putLayer(sink, "0\nVERTEX\n8\n", colour);
        putText(sink, "10\n0\n20\n0\n30\n0\n70\n128\n");
        putLayer(sink, "71\n", f.index[0]);
        putLayer(sink, "72\n", f.index[1]);
        putLayer(sink, "73\n", f.index[2]);
        putLayer(sink, "74\n", f.index[3]);
    }
    putLayer(sink, "0\nSEQEND\n8\n", colour);
}

void writeDxf3dFaces(TextSink& sink, int nFaces, int16_t colour) {
    static const char* const kCornerCodes[4][3] = {
        {"10\n", "20\n", "30\n"}, {"11\n", "21\n", "31\n"},
        {"12\n", "22\n", "32\n"}, {"13\n", "23\n", "33\n"}};
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        putLayer(sink, "0\n3DFACE\n8\n", colour);
        for (int corner = 0; corner < 4; ++corner) {
            const Vec3& p = vertexTable[faceTable[i].index[corner]];
            putCode(sink, kCornerCodes[corner][0], p.x);
            putCode(sink, kCornerCodes[corner][1], p.y);
            putCode(sink, kCornerCodes[corner][2], p.z);
        }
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
    return colour >= 1 && colour <= 15 ? kColours[colour] : kColours[0];
}

void writeVrmlSeparator(TextSink& sink, int nVertices, int nFaces, int16_t colour) {
    if (nVertices == 0 || nFaces == 0) {
        return;  // the form needs a last vertex and a last face
    }
    const DiffuseColour diffuse = vrmlColour(colour);
    putText(sink, "\tSeparator {\n\t\tMaterial {\n\t\t\tdiffuseColor ");
    putF(sink, diffuse.red);
    putText(sink, " ");
    putF(sink, diffuse.green);
    putText(sink, " ");
    putF(sink, diffuse.blue);
    putText(sink, "\n\t\t}\n\t\tCoordinate3 {\n\t\t\tpoint [\n");
    for (int i = 1; i <= nVertices; ++i) {
        const Vec3& p = vertexTable[i];
        putText(sink, "\t\t\t\t");
        putF(sink, p.x);
        putText(sink, " ");
        putF(sink, p.z);
        putText(sink, " ");
        putF(sink, p.y);
        putText(sink, i < nVertices ? ",\n" : "\n");
    }
    putText(sink,
            "\t\t\t]\n\t\t}\n\t\tMaterialBinding {\n\t\t\tvalue OVERALL\n\t\t}\n"
            "\t\tIndexedFaceSet {\n\t\t\tcoordIndex [\n");
    for (int i = 1; i <= nFaces; ++i) {
        const Face& f = faceTable[i];
        putText(sink, "\t\t\t\t");
        const int corners = isTriangle(f) ? 3 : 4;
        for (int corner = 0; corner < corners; ++corner) {
            putInt(sink, f.index[corner] - 1);
            putText(sink, ", ");
        }
        putText(sink, i < nFaces ? "-1,\n" : "-1\n");
    }
    putText(sink, "\t\t\t]\n\t\t}\n\t}\n");
}

void putRawTriangle(TextSink& sink, int a, int b, int c) {
    const int corners[3] = {a, b, c};
    for (int corner = 0; corner < 3; ++corner) {
        const Vec3& p = vertexTable[corners[corner]];
        putG(sink, p.x);
        putText(sink, " ");
        putG(sink, p.y);
        putText(sink, " ");
        putG(sink, p.z);
        putText(sink, corner < 2 ? " " : "\n");
    }
}

void writeRawTriangles(TextSink& sink, int nFaces) {
    for (int i = 1; i <= nFaces; ++i) {
        if (isFaceDegenerate(i)) {
            continue;
        }
        const Face& f = faceTable[i];
        putRawTriangle(sink, f.index[0], f.index[1], f.index[2]);
        if (!isTriangle(f)) {
            putRawTriangle(sink, f.index[0], f.index[2], f.index[3]);
        }
    }
}

}  // namespace

void writePolygons(int16_t nVertices, int16_t nFaces, int16_t colour) {
    const OutputFormat format = outputState.format;
    if (isBlobFormat(format)) {
        return;
    }
    if (nVertices < 0 || nVertices >= kVertexSlots || nFaces < 0 || nFaces >= kFaceSlots) {
        fatalError("A mesh of %d vertices and %d faces does not fit the polygon tables (%d, %d)", nVertices,
                   nFaces, kVertexSlots - 1, kFaceSlots - 1);
    }
    // Dropped faces count too, so the polygon limit acts alike in every format.
    outputState.objectCount += nFaces;
    if (isTriangleFormat(format)) {
        addTrianglePolygons(nVertices, nFaces, colour);
        return;
    }
    std::FILE* stream = outputState.outputStream;
    if (stream == nullptr || format == OutputFormat::SouthamptonArchive) {
        return;
    }
    if (format == OutputFormat::Vol) {
        writeVolRecord(stream, nVertices, nFaces, colour);
        return;
    }
    TextSink sink;
    sink.stream = stream;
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
    flushTextSink(sink);
}

}  // namespace arborist
