/*
 * Builds a binary PLY whose header needs both final counts. putVertices writes each mesh's used
 * vertices with the palette colour as 15-byte records, and putFaces writes its triangles as
 * 13-byte records numbered past the vertices already added. Vertices are spilled until their bytes
 * reach directFromBytes; they are then copied into the file at offset kHeaderRoom and written
 * there from then on. writePlyFile either appends the faces and patches a padded header at offset
 * 0, or writes header, vertices and faces in that order.
 */
#include "mesh_formats/ply_writer.h"

#include "driver/console.h"
#include "driver/help.h"
#include "mesh_formats/palette.h"
#include "output/binary_io.h"

#include <bit>
#include <cstring>
#include <string>

namespace arborist {

// The floats' and numbers' bytes in memory order, which the file's little-endian order is.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::size_t kVertexBytes = 15;
constexpr std::size_t kFaceBytes = 13;
constexpr std::size_t kHeaderRoom = 512;  // for the header in front of vertices written straight in

std::string header(const PlyOutput& output) {
    return std::string("ply\nformat binary_little_endian 1.0\ncomment ") + kProgramName + " " + kProgramVersion +
           ": z up, colours per vertex\nelement vertex " + std::to_string(output.vertexCount) +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
           "element face " +
           std::to_string(output.faceCount) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// The header made exactly kHeaderRoom long by spaces at the end of its comment line.
std::string headerFillingRoom(const PlyOutput& output) {
    std::string text = header(output);
    const std::size_t commentEnd = text.find('\n', text.find("comment "));
    // Spaces go before the newline that ends the comment line, which leaves the lines readers
    // parse intact and makes the text exactly kHeaderRoom bytes, the room the vertices sit behind.
    text.insert(commentEnd, kHeaderRoom - text.size(), ' ');
    return text;
}

struct VertexColour {
    unsigned char rgb[3];
};

VertexColour colourOf(int16_t colour) {
    // The palette's sRGB bytes are worked out once, on the first call; the struct lets the lambda
    // return the array by value.
    static const auto kColours = [] {
        struct Table {
            VertexColour entry[kPaletteSize];
        } table{};
        for (int p = 0; p < kPaletteSize; ++p) {
            table.entry[p] = {{srgbByte(kPalette[p].red), srgbByte(kPalette[p].green), srgbByte(kPalette[p].blue)}};
        }
        return table;
    }();
    return kColours.entry[paletteIndexOf(colour)];
}

void putVertices(PlyOutput& output, ScratchFile& scratch, FileWriter& writer, const MeshFaces& mesh,
                 int16_t colour) {
    const VertexColour rgb = colourOf(colour);
    unsigned char records[kVertexSlots * kVertexBytes];
    unsigned char* out = records;
    for (int slot = 1; slot <= mesh.vertexCount; ++slot) {
        if (mesh.number[slot] < 0) {
            continue;
        }
        const float coordinates[3] = {vertexTable[slot].x, vertexTable[slot].y, vertexTable[slot].z};
        std::memcpy(out, coordinates, sizeof coordinates);
        std::memcpy(out + sizeof coordinates, rgb.rgb, sizeof rgb.rgb);
        out += kVertexBytes;
    }
    const auto length = static_cast<std::size_t>(out - records);
    // Once the vertices are in the file, the writer's position is past the copied ones, so new
    // records follow them.
    if (output.verticesInFile) {
        putBytes(writer, records, length);
    } else {
        spillBytes(scratch, output.vertices, records, length);
    }
}

void putFaces(PlyOutput& output, ScratchFile& scratch, const MeshFaces& mesh) {
    // The limit check in addPlyPolygons keeps vertexCount within 31 bits, so the cast loses
    // nothing; mesh numbers from 0 plus first give file-wide numbers from 0.
    const auto first = static_cast<uint32_t>(output.vertexCount);
    // A face gives at most two triangles.
    unsigned char records[2 * kFaceSlots * kFaceBytes];
    unsigned char* out = records;
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        for (int t = 0; t < triangleCount(corners); ++t) {
            *out++ = 3;
            for (const int corner : kTriangleCorners[t]) {
                const uint32_t number = first + static_cast<uint32_t>(mesh.number[corners.slot[corner]]);
                std::memcpy(out, &number, sizeof number);
                out += sizeof number;
            }
            ++output.faceCount;
        }
    }
    spillBytes(scratch, output.faces, records, static_cast<std::size_t>(out - records));
}

}  // namespace

void addPlyPolygons(PlyOutput& output, ScratchFile& scratch, FileWriter& writer, const MeshFaces& mesh,
                    int16_t colour) {
    // Checked before anything is added, against the count with this mesh included.
    if (output.vertexCount + static_cast<uint64_t>(mesh.usedCount) > kLargestPlyVertexCount) {
        fatalError("The mesh is too large for a PLY file: it would hold more than %llu vertices",
                   static_cast<unsigned long long>(kLargestPlyVertexCount));
    }
    // Tested before this mesh's vertices are added, so the switch happens on the first call after
    // the spilled bytes reach directFromBytes. The spilled stream is then emptied, so writePlyFile
    // copies no vertex twice.
    if (!output.verticesInFile && output.vertices.bytes >= output.directFromBytes) {
        seekFileWriter(writer, kHeaderRoom);
        copySpillStream(scratch, output.vertices, writer);
        output.vertices = SpillStream{};
        output.verticesInFile = true;
    }
    putVertices(output, scratch, writer, mesh, colour);
    putFaces(output, scratch, mesh);
    output.vertexCount += static_cast<uint64_t>(mesh.usedCount);
}

void writePlyFile(const PlyOutput& output, const ScratchFile& scratch, FileWriter& writer) {
    if (output.verticesInFile) {
        // The vertices are already in the file behind the header room, so only the faces follow
        // them.
        copySpillStream(scratch, output.faces, writer);
        const std::string head = headerFillingRoom(output);
        patchBytes(writer, 0, head.data(), head.size());
        return;
    }
    // Here nothing was written yet, so the exact header goes first with no padding.
    putText(writer, header(output));
    copySpillStream(scratch, output.vertices, writer);
    copySpillStream(scratch, output.faces, writer);
}

}  // namespace arborist
