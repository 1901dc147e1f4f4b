#include "output/base_element.h"

#include "output/blob_lines.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/segment_frame.h"
#include "output/text_sink.h"

#include <cmath>
#include <string_view>

namespace arborist {

namespace {

// Three group codes with their values; each code text carries the end of the line before it.
char* putCodedNumbers(char* out, const std::string_view (&codes)[3], float first, float second, float third) {
    const float values[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        out = putText(out, codes[i]);
        out = formatFloatG(out, values[i]);
    }
    return out;
}

constexpr std::size_t kLineRoom = 256 + 12 * kFloatGRoom;

// The last texts of the values that neighbouring segments often share (a memo: it changes
// no output, so it needs no resetting between runs).
struct RepeatedSceneValues {
    RepeatedFloatG width;
    RepeatedFloatG length;
    RepeatedFloatG tilt;
    RepeatedFloatG turn;
};
RepeatedSceneValues repeatedSceneValues;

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

    static constexpr std::string_view kPoint[3] = {"\n10\n", "\n20\n", "\n30\n"};
    static constexpr std::string_view kScale[3] = {"\n41\n", "\n42\n", "\n43\n"};
    static constexpr std::string_view kExtrusion[3] = {"\n210\n", "\n220\n", "\n230\n"};
    char* out = putLiteral(textRoom(sink, kLineRoom), "0\nINSERT\n8\n");
    out = putInt(out, colour);
    out = putLiteral(out, "\n2\nBLOCK");
    out = putCodedNumbers(out, kPoint, dot(axisX, from), dot(axisY, from), dot(normal, from));
    out = putCodedNumbers(out, kScale, measure.width, measure.width, measure.length);
    out = putCodedNumbers(out, kExtrusion, dir.x, dir.y, dir.z);
    textWritten(sink, putLiteral(out, "\n"));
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
    char* out = putLiteral(textRoom(sink, kLineRoom), "object{l_base finish{t_base} pigment{color col_");
    out = putInt(out, colour % 16);
    out = putLiteral(out, "}scale<");
    // The width twice: its text is made once. The zeros of the two rotations are "0".
    RepeatedSceneValues& repeated = repeatedSceneValues;
    out = formatFloatG(out, width, repeated.width);
    out = putLiteral(out, ", ");
    out = formatFloatG(out, length, repeated.length);
    out = putLiteral(out, ", ");
    out = formatFloatG(out, width, repeated.width);
    out = putLiteral(out, ">rotate<0, 0, ");
    out = formatFloatG(out, -tilt, repeated.tilt);
    out = putLiteral(out, ">rotate<0, ");
    out = formatFloatG(out, -turn, repeated.turn);
    out = putLiteral(out, ", 0>translate<");
    out = putPovTriple(out, from.x, from.z, from.y);
    textWritten(sink, putLiteral(out, ">}\n"));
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
    const OutputFormat format = outputState.format;
    const bool writesLine = format == OutputFormat::DxfPolyface || writesSceneElements(format);
    if (!writesLine) {
        copyPlacedMesh(from, measure, buildSegmentFrame(measure, up));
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
    if (isBlobFormat(format)) {
        writeBlobLine(stream, from, measure.length);
        return;
    }
    TextSink sink;
    sink.stream = stream;
    switch (format) {
        case OutputFormat::DxfPolyface:
            insertDxfBlock(sink, from, measure, segmentDirection(measure), colour);
            break;
        case OutputFormat::PovObjects:
            placePovObject(sink, from, measure, segmentDirection(measure), colour);
            break;
        default:
            break;
    }
    flushTextSink(sink);
}

}  // namespace arborist
