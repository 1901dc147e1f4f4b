#include "output/base_element.h"

#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/segment_frame.h"
#include "output/text_sink.h"

#include <cmath>

namespace arborist {

namespace {

void putNumbers(TextSink& sink, const char* const codes[3], float first, float second, float third) {
    const float values[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        putText(sink, codes[i]);
        putG(sink, values[i]);
        putText(sink, "\n");
    }
}

// One insertion of the block "BLOCK" in the object coordinates of the DXF arbitrary-axis
// algorithm, with the segment as the extrusion direction.
void insertDxfBlock(TextSink& sink, const Vec3& from, const SegmentMeasure& measure, const Vec3& dir,
                    int16_t colour) {
    Vec3 normal = dir;
    normalize(normal);
    constexpr float kArbitraryAxisBound = 1.0f / 64.0f;
    const bool nearVertical =
        std::fabs(dir.x) < kArbitraryAxisBound && std::fabs(dir.y) < kArbitraryAxisBound;
    Vec3 axisX = cross(nearVertical ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f}, normal);
    normalize(axisX);
    Vec3 axisY = cross(normal, axisX);
    normalize(axisY);

    static const char* const kPoint[3] = {"10\n", "20\n", "30\n"};
    static const char* const kScale[3] = {"41\n", "42\n", "43\n"};
    static const char* const kExtrusion[3] = {"210\n", "220\n", "230\n"};
    putText(sink, "0\nINSERT\n8\n");
    putInt(sink, colour);
    putText(sink, "\n2\nBLOCK\n");
    putNumbers(sink, kPoint, dot(axisX, from), dot(axisY, from),
               dot(normal, from));
    putNumbers(sink, kScale, measure.width, measure.width, measure.length);
    putNumbers(sink, kExtrusion, dir.x, dir.y, dir.z);
}

// The POV, blob and VRML formats write points as x, z, y: their vertical axis is the second.
void putPovTriple(TextSink& sink, const char* lead, float x, float y, float z, const char* tail) {
    putText(sink, lead);
    putG(sink, x);
    putText(sink, ", ");
    putG(sink, y);
    putText(sink, ", ");
    putG(sink, z);
    putText(sink, tail);
}

void placePovObject(TextSink& sink, const Vec3& from, const SegmentMeasure& measure, const Vec3& dir,
                    int16_t colour) {
    const float length = measure.length * 0.7f;
    const float width = measure.width * 0.7f;
    const auto horizontal =
        static_cast<float>(std::sqrt(static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y));
    // 57.0 rather than 57.29578: scenes are made for the angles written this way.
    const float tilt = planarAngle(0.0f, 0.0f, dir.z, horizontal) * 57.0f;
    const float turn = planarAngle(0.0f, 0.0f, dir.x, dir.y) * 57.0f;
    putText(sink, "object{l_base finish{t_base} pigment{color col_");
    putInt(sink, colour % 16);
    putText(sink, "}");
    putPovTriple(sink, "scale<", width, length, width, ">");
    putPovTriple(sink, "rotate<", 0.0f, 0.0f, -tilt, ">");
    putPovTriple(sink, "rotate<", 0.0f, -turn, 0.0f, ">");
    putPovTriple(sink, "translate<", from.x, from.z, from.y, ">}\n");
}

void putBlobComponent(TextSink& sink, const Vec3& from, float radius) {
    putText(sink, "component 1.0 ");
    putG(sink, radius);
    putPovTriple(sink, " <", from.x, from.z, from.y, ">\n");
}

void putSculptorSphere(TextSink& sink, const Vec3& from, float radius) {
    putText(sink, "Sphere = ");
    putG(sink, from.x);
    putText(sink, " ");
    putG(sink, from.z);
    putText(sink, " ");
    putG(sink, from.y);
    putText(sink, " 1.0 ");
    putG(sink, radius);
    putText(sink, "\n");
}

// Colours share the eight files by their remainder; a negative colour by its non-negative one.
int blobFileOf(int16_t colour) {
    return (colour % kBlobSetFiles + kBlobSetFiles) % kBlobSetFiles;
}

// Stretches the element along the segment and scales it across to the width.
void copyPlacedMesh(const Vec3& from, const SegmentMeasure& measure, const SegmentFrame& frame) {
    for (int i = 1; i <= baseElement.baseVertexCount; ++i) {
        const Vec3& v = baseElement.baseVertices[i];
        const float px = measure.width * v.x;
        const float py = measure.width * v.y;
        const float pz = measure.length * v.z;
        vertexTable[i] = {from.x + px * frame.side.x + py * frame.up.x + pz * frame.dir.x,
                          from.y + px * frame.side.y + py * frame.up.y + pz * frame.dir.y,
                          from.z + px * frame.side.z + py * frame.up.z + pz * frame.dir.z};
    }
    for (int i = 1; i <= baseElement.baseFaceCount; ++i) {
        faceTable[i] = baseElement.baseFaces[i];
    }
}

}  // namespace

void placeBaseElement(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour) {
    SegmentMeasure measure;
    if (!measureSegment(from, to, measure)) {
        return;
    }
    const SegmentFrame frame = buildSegmentFrame(measure.delta, up);
    const OutputFormat format = outputState.format;
    const bool writesLine = format == OutputFormat::DxfPolyface || writesSceneElements(format);
    if (!writesLine) {
        copyPlacedMesh(from, measure, frame);
        writePolygons(baseElement.baseVertexCount, baseElement.baseFaceCount, colour);
        return;
    }
    std::FILE* stream = format == OutputFormat::PovBlobSet
                            ? outputState.blobStreams[blobFileOf(colour)]
                            : outputState.outputStream;
    outputState.objectCount += 1;
    if (stream == nullptr) {
        return;
    }
    TextSink sink;
    sink.stream = stream;
    switch (format) {
        case OutputFormat::DxfPolyface:
            insertDxfBlock(sink, from, measure, frame.dir, colour);
            break;
        case OutputFormat::PovObjects:
            placePovObject(sink, from, measure, frame.dir, colour);
            break;
        case OutputFormat::PovBlob:
        case OutputFormat::PovBlobSet:
            putBlobComponent(sink, from, measure.length);
            break;
        case OutputFormat::BlobSculptor:
            putSculptorSphere(sink, from, measure.length);
            break;
        default:
            break;
    }
    flushTextSink(sink);
}

}  // namespace arborist
