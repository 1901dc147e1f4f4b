/*
 * Opens, heads and closes the run's output according to outputState.format, the state every writer
 * shares. openOutput takes one of three paths: triangle formats go to the triangle output, the POV
 * blob set opens kBlobSetFiles streams that each start with a component line, and any other format
 * gets one stream holding either a Vol header or the leading text followed by the format's header.
 * closeOutput ends the same path: it first waits for any blob lines still queued, then writes the
 * trailer, prints the object count and commits the files. resetOutputState abandons queued lines
 * before the files are discarded.
 */
#include "output/output_files.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "mesh_formats/triangle_output.h"
#include "output/atomic_output.h"
#include "output/base_element.h"
#include "output/binary_io.h"
#include "output/blob_lines.h"
#include "output/output_paths.h"
#include "output/text_sink.h"
#include "output/vol_format.h"

#include <string>
#include <string_view>
#include <utility>

namespace arborist {

OutputState outputState;

// Gives the label printed before each file's path. Formats of one family share a label, and Vol
// falls through to "Datafile".
const char* outputEchoLine(OutputFormat format) {
    switch (format) {
        case OutputFormat::PovObjects:
        case OutputFormat::PovBlob:
        case OutputFormat::PovBlobSet:
            return "Pov file       : %s\n";
        case OutputFormat::BlobSculptor:
            return "Blob file      : %s\n";
        case OutputFormat::DxfPolyface:
        case OutputFormat::Dxf3dFace:
            return "Dxf file       : %s\n";
        case OutputFormat::RawTriangles:
            return "Raw file       : %s\n";
        case OutputFormat::Vrml:
            return "VRML file      : %s\n";
        case OutputFormat::SouthamptonArchive:
            return "Turner Southampton Archive file      : %s\n";
        case OutputFormat::GltfBinary:
        case OutputFormat::GltfText:
            return "glTF file      : %s\n";
        case OutputFormat::WavefrontObj:
            return "OBJ file       : %s\n";
        case OutputFormat::Ply:
            return "PLY file       : %s\n";
        case OutputFormat::Stl:
            return "STL file       : %s\n";
        case OutputFormat::PngPreview:
            return "PNG file       : %s\n";
        case OutputFormat::Vol:
            break;
    }
    return "Datafile       : %s\n";
}

namespace {

// The label follows outputState.format, so the format must be set before any file is created.
std::FILE* createFile(const std::string& path) {
    printMessage(outputEchoLine(outputState.format), path.c_str());
    return createOutputFile(path);
}

// Each stream is stored in blobStreams under its index, so that closeOutput can commit the files
// in that order.
void openBlobSet() {
    for (int index = 0; index < kBlobSetFiles; ++index) {
        std::FILE* stream = createFile(runFilePath(RunFile::BlobSetFile, index));
        outputState.blobStreams[index] = stream;
        const std::string_view component = "component 1.0 1.0 <0, 0, 0>\n";
        writeChecked(stream, component.data(), component.size());
    }
}

// The base element as the block "BLOCK", which every segment then inserts.
void putBaseElementBlock(TextSink& sink) {
    // Declares the APPID RAMULUS in the tables section, which the 1001 group of the polyline below
    // refers to. Then it opens the BLOCKS section with the definition of "BLOCK".
    putText(sink,
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n70\n4\n0\nAPPID\n2\nRAMULUS\n70\n0\n"
            "0\nENDTAB\n0\nENDSEC\n");
    putText(sink, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nBLOCK\n70\n0\n");
    putText(sink, "10\n0.0\n20\n0.0\n30\n0.0\n3\nBLOCK\n");
    putText(sink, "0\nPOLYLINE\n66\n1\n8\n0\n62\n0\n70\n64\n");
    putText(sink, "1001\nRAMULUS\n1071\n18500\n1070\n11003\n1000\n<byblock>\n1070\n10999\n");
    // Vertices are numbered from 1 to baseVertexCount. Each record reserves 64 bytes for its
    // literals plus room for three %g numbers.
    for (int i = 1; i <= baseElement.baseVertexCount; ++i) {
        const Vec3& vertex = baseElement.baseVertices[i];
        char* out = putLiteral(textRoom(sink, 64 + 3 * kFloatGRoom), "0\nVERTEX\n8\n0\n62\n0\n10\n");
        out = formatFloatG(out, vertex.x);
        out = putLiteral(out, "\n20\n");
        out = formatFloatG(out, vertex.y);
        out = putLiteral(out, "\n30\n");
        out = formatFloatG(out, vertex.z);
        textWritten(sink, putLiteral(out, "\n70\n192\n"));
    }
    // Each face is written as a VERTEX record with flag 128 and its four vertex indices in groups
    // 71 to 74.
    for (int i = 1; i <= baseElement.baseFaceCount; ++i) {
        const Face& face = baseElement.baseFaces[i];
        char* out = putLiteral(textRoom(sink, 64 + 4 * kIntRoom),
                               "0\nVERTEX\n8\n0\n62\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n");
        out = putInt(out, face.index[0]);
        out = putLiteral(out, "\n72\n");
        out = putInt(out, face.index[1]);
        out = putLiteral(out, "\n73\n");
        out = putInt(out, face.index[2]);
        out = putLiteral(out, "\n74\n");
        out = putInt(out, face.index[3]);
        textWritten(sink, putLiteral(out, "\n"));
    }
    putText(sink, "0\nSEQEND\n8\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n");
}

// Text goes through a sink and is written out by the flush at the end. Formats not listed here
// write no header.
void writeTextHeader(std::FILE* stream) {
    TextSink sink;
    sink.stream = stream;
    switch (outputState.format) {
        case OutputFormat::BlobSculptor:
            putText(sink, "[blob]\nThreshold = 0.5\n");
            break;
        case OutputFormat::DxfPolyface:
            putText(sink, "999\nRamulus\n999\nPolyline Polyface Meshes\n");
            if (runSettings.baseElementEnabled) {
                putBaseElementBlock(sink);
            }
            // For the polyface format the block must come before ENTITIES, since the segments
            // insert it there.
            putText(sink, "0\nSECTION\n2\nENTITIES\n");
            break;
        case OutputFormat::Dxf3dFace:
            putText(sink, "999\nRamulus\n999\n3d Faces List\n0\nSECTION\n2\nENTITIES\n");
            break;
        case OutputFormat::Vrml:
            putText(sink,
                    "#VRML V1.0 ascii\n\nSeparator {\n\tShapeHints {\n"
                    "\t\tvertexOrdering UNKNOWN_ORDERING\n\t\tshapeType UNKNOWN_SHAPE_TYPE\n"
                    "\t\tfaceType CONVEX\n\t\tcreaseAngle 0.5\n\t}\n"
                    "\tDirectionalLight {\n\t\tdirection -0.3 -0.6 -0.9\n\t}\n");
            break;
        default:
            break;
    }
    flushTextSink(sink);
}

}  // namespace

// The triangle and blob-set paths return early, so outputStream stays null for them and
// writeOutputText writes nothing.
void openOutput() {
    if (isTriangleFormat(outputState.format)) {
        openTriangleOutput(runFilePath(RunFile::Output));
        return;
    }
    if (outputState.format == OutputFormat::PovBlobSet) {
        openBlobSet();
        return;
    }
    outputState.outputStream = createFile(runFilePath(RunFile::Output));
    attachFileBuffer(outputState.outputStream, 0);
    if (outputState.format == OutputFormat::Vol) {
        writeVolHeader(outputState.outputStream);
    } else {
        // The leading text comes before the format header. The Vol path never writes it.
        const std::string& leading = runFileOverrides.leadingText;
        writeChecked(outputState.outputStream, leading.data(), leading.size());
        writeTextHeader(outputState.outputStream);
    }
}

void closeOutput() {
    // Runs before any trailer or commit, so every line handed to the second thread is in its
    // stream first. A failed write there ends the run before anything is committed.
    finishBlobLines();
    if (isTriangleFormat(outputState.format)) {
        printMessage("Objects        : %ld\n", static_cast<long>(outputState.objectCount));
        closeTriangleOutput();
        return;
    }
    if (outputState.format == OutputFormat::PovBlobSet) {
        printMessage("Objects        : %ld\n", static_cast<long>(outputState.objectCount));
        // Taking the streams out leaves blobStreams null, so a later reset does not find them.
        std::FILE* streams[kBlobSetFiles];
        for (int index = 0; index < kBlobSetFiles; ++index) {
            streams[index] = std::exchange(outputState.blobStreams[index], nullptr);
        }
        commitOutputFiles(streams);
        return;
    }
    // The trailer stays empty for formats that need none, and nothing is then written.
    std::string_view trailer;
    if (outputState.format == OutputFormat::DxfPolyface ||
        outputState.format == OutputFormat::Dxf3dFace) {
        trailer = "0\nENDSEC\n0\nEOF\n";
    } else if (outputState.format == OutputFormat::Vrml) {
        trailer = "}\n";
    }
    writeOutputText(trailer.data(), trailer.size());
    printMessage("Objects        : %ld\n", static_cast<long>(outputState.objectCount));
    // Clearing outputStream first means any later writeOutputText writes nothing.
    commitOutputFile(std::exchange(outputState.outputStream, nullptr));
}

void writeOutputText(const char* text, std::size_t length) {
    if (outputState.outputStream != nullptr) {
        writeChecked(outputState.outputStream, text, length);
    }
}

// abandonBlobLines must come first, since the thread may still be writing to streams that
// discardOutputFiles would close. The state then goes back to its defaults.
void resetOutputState() {
    abandonBlobLines();
    resetTriangleOutput();
    discardOutputFiles();
    outputState = OutputState{};
}

}  // namespace arborist
