/*
 * Gathers polygon meshes by palette colour into one glTF 2.0 mesh and writes it as .gltf, JSON
 * with a base64 data URI, or as .glb. addGltfPolygons gives each face its own corners, each
 * carrying the face's normal. It keeps bounds, counts and runs of faces for each colour, and
 * spills vertices and runs to the scratch file. writeGltfFile lays the colours out in the order
 * they first arrived, writes the JSON and streams the buffer after it. In a .glb the first
 * colour's vertices can instead go straight into the output behind room kept for the JSON, which
 * is patched in at the end.
 */
#include "mesh_formats/gltf_writer.h"

#include "driver/console.h"
#include "driver/help.h"
#include "mesh_formats/base64.h"
#include "mesh_formats/number_text.h"
#include "output/binary_io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace arborist {

// The buffer holds the floats' and indices' bytes in memory order, which glTF's
// little-endian order is.
static_assert(std::endian::native == std::endian::little);

namespace {

// A vertex is a position and a normal of three floats each: 24 bytes.
constexpr int kVertexFloats = 6;
constexpr uint64_t kVertexBytes = kVertexFloats * sizeof(float);
constexpr uint64_t kLargestIndexedVertex = 0xFFFFFFFEull;  // the largest value of an index is reserved
// Colours with at most this many vertices use 16-bit indices, so every index stays below 0xFFFF.
constexpr uint64_t kLargestShortIndexedVertex = 0xFFFEull;

[[noreturn]] void failTooLarge() {
    fatalError("The mesh is too large for a glTF file: its buffer would hold more than %llu bytes",
               static_cast<unsigned long long>(kLargestGltfBuffer));
}

// The bounds are kept in the turned coordinates that the POSITION accessor's min and max describe.
void widenBounds(GltfMaterial& material, const Vec3& p) {
    material.low[0] = std::min(material.low[0], p.x);
    material.low[1] = std::min(material.low[1], p.y);
    material.low[2] = std::min(material.low[2], p.z);
    material.high[0] = std::max(material.high[0], p.x);
    material.high[1] = std::max(material.high[1], p.y);
    material.high[2] = std::max(material.high[2], p.z);
}

// Counts a face in its colour's runs of faces of one kind, from which the indices follow.
void countFace(ScratchFile& scratch, GltfMaterial& material, int corners) {
    const auto kind = static_cast<uint32_t>(corners);
    // A new run starts when the corner count changes or when the run's 32-bit face count is full.
    // The finished run goes to the scratch file, and only the current run stays in material.run.
    if (material.run.corners != kind || material.run.faces == 0xFFFFFFFFu) {
        if (material.run.faces > 0) {
            spillBytes(scratch, material.runs, &material.run, sizeof material.run);
        }
        material.run = {kind, 0};
    }
    ++material.run.faces;
    // A face of k corners becomes k − 2 triangles: 3 indices for a triangle, 6 for a
    // quadrilateral.
    material.indexCount += 3u * (kind - 2u);
}

bool usesShortIndices(const GltfMaterial& material) {
    return material.vertexCount <= kLargestShortIndexedVertex;
}

uint64_t indexBytesOf(const GltfMaterial& material) {
    return material.indexCount * (usesShortIndices(material) ? 2u : 4u);
}

// Rounds up to a multiple of 4: for example, 78 becomes 80 and 108 stays 108.
uint64_t paddedTo4(uint64_t length) {
    return (length + 3u) & ~uint64_t{3};
}

// Where each colour's data lies in the buffer.
struct MaterialLayout {
    int palette = 0;
    uint64_t vertexOffset = 0;
    uint64_t indexOffset = 0;
};

// Colours follow output.order, and each takes its vertices, then its indices, then zero padding to
// 4 bytes. For example, one triangle with 16-bit indices takes 72 + 6 = 78 bytes, padded to 80.
// One quadrilateral takes 96 + 12 = 108 bytes, with no padding.
std::vector<MaterialLayout> layoutOf(const GltfOutput& output, uint64_t& bufferLength) {
    std::vector<MaterialLayout> layout;
    bufferLength = 0;
    for (int m = 0; m < output.materialCount; ++m) {
        const GltfMaterial& material = output.materials[output.order[m]];
        MaterialLayout place;
        place.palette = output.order[m];
        place.vertexOffset = bufferLength;
        place.indexOffset = bufferLength + material.vertexCount * kVertexBytes;
        bufferLength = paddedTo4(place.indexOffset + indexBytesOf(material));
        layout.push_back(place);
    }
    return layout;
}

// Appends the pieces (texts and numbers) to the JSON text.
template <typename... Pieces>
void append(std::string& json, const Pieces&... pieces) {
    const auto appendOne = [&json](const auto& piece) {
        // Numbers go through std::to_string; every other piece is appended to the string as it is.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(piece)>>) {
            json += std::to_string(piece);
        } else {
            json += piece;
        }
    };
    (appendOne(pieces), ...);
}

void appendBounds(std::string& json, const float (&values)[3]) {
    append(json, "[", exactFloatText(values[0]), ",", exactFloatText(values[1]), ",", exactFloatText(values[2]), "]");
}

void appendMaterial(std::string& json, int palette) {
    const PaletteColour& colour = kPalette[palette];
    // Alpha is fixed at 1, and doubleSided keeps faces visible from either side.
    append(json, R"({"name":")", materialName(palette), R"(","pbrMetallicRoughness":{"baseColorFactor":[)",
           shortestFloatText(colour.red), ",", shortestFloatText(colour.green), ",", shortestFloatText(colour.blue),
           R"(,1],"metallicFactor":0,"roughnessFactor":0.8},"doubleSided":true})");
}

// Accessors 3m, 3m + 1 and 3m + 2 (positions, normals, indices) read the views 2m (the
// vertices, a position and a normal each) and 2m + 1 (the indices).
void appendAccessors(std::string& json, std::size_t m, const GltfMaterial& material) {
    // 5126 marks float components. The normal accessor reads the same view 12 bytes in, just past
    // each position.
    append(json, R"({"bufferView":)", 2 * m, R"(,"componentType":5126,"count":)", material.vertexCount,
           R"(,"type":"VEC3","min":)");
    appendBounds(json, material.low);
    append(json, R"(,"max":)");
    appendBounds(json, material.high);
    // Index components are 5123 (unsigned short) or 5125 (unsigned int), whichever
    // usesShortIndices chose.
    append(json, R"(},{"bufferView":)", 2 * m, R"(,"byteOffset":12,"componentType":5126,"count":)",
           material.vertexCount, R"(,"type":"VEC3"},{"bufferView":)", 2 * m + 1, R"(,"componentType":)",
           usesShortIndices(material) ? "5123" : "5125", R"(,"count":)", material.indexCount, R"(,"type":"SCALAR"})");
}

void appendViews(std::string& json, const MaterialLayout& place, const GltfMaterial& material) {
    // The vertex view has a stride of 24 and the vertex-data target 34962. The index view is
    // packed tight, with the index target 34963.
    append(json, R"({"buffer":0,"byteOffset":)", place.vertexOffset, R"(,"byteLength":)",
           material.vertexCount * kVertexBytes, R"(,"byteStride":24,"target":34962},{"buffer":0,"byteOffset":)",
           place.indexOffset, R"(,"byteLength":)", indexBytesOf(material), R"(,"target":34963})");
}

// The JSON up to the buffer's byte length; the caller closes it, with the data URI for .gltf.
std::string jsonHead(const GltfOutput& output, const std::vector<MaterialLayout>& layout, uint64_t bufferLength) {
    std::string json;
    append(json, R"({"asset":{"version":"2.0","generator":")", kProgramName, " ", kProgramVersion, R"("})");
    // With no colours the JSON holds only the asset, and the caller closes it.
    if (layout.empty()) {
        return json;
    }
    std::string primitives, materials, accessors, views;
    // Primitive m, material m, accessors 3m to 3m + 2, and views 2m and 2m + 1 all belong to the
    // m-th colour in layout order.
    for (std::size_t m = 0; m < layout.size(); ++m) {
        const GltfMaterial& material = output.materials[layout[m].palette];
        const char* separator = m == 0 ? "" : ",";
        append(primitives, separator, R"({"attributes":{"POSITION":)", 3 * m, R"(,"NORMAL":)", 3 * m + 1,
               R"(},"indices":)", 3 * m + 2, R"(,"material":)", m, R"(,"mode":4})");
        append(materials, separator);
        appendMaterial(materials, layout[m].palette);
        append(accessors, separator);
        appendAccessors(accessors, m, material);
        append(views, separator);
        appendViews(views, layout[m], material);
    }
    // The text stops inside the buffer object, right after its byteLength value.
    append(json, R"(,"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"arborist"}],"meshes":[{"primitives":[)",
           primitives, R"(]}],"materials":[)", materials, R"(],"accessors":[)", accessors, R"(],"bufferViews":[)",
           views, R"(],"buffers":[{"byteLength":)", bufferLength);
    return json;
}

// The buffer's bytes go either straight into a .glb file or as base64 into a .gltf file.
struct BufferSink {
    FileWriter& writer;
    bool base64 = false;
    Base64Encoder encoder;
};

void putBufferBytes(BufferSink& sink, const void* bytes, std::size_t length) {
    if (sink.base64) {
        putBase64(sink.writer, sink.encoder, static_cast<const unsigned char*>(bytes), length);
    } else {
        putBytes(sink.writer, bytes, length);
    }
}

void putBufferStream(BufferSink& sink, const ScratchFile& scratch, const SpillStream& stream) {
    // A .glb copies the spilled bytes from file to file; base64 has to read them into memory to
    // encode them.
    if (!sink.base64) {
        copySpillStream(scratch, stream, sink.writer);
        return;
    }
    readSpillStream(scratch, stream, [&](const unsigned char* bytes, std::size_t length) {
        putBufferBytes(sink, bytes, length);
    });
}

// The indices of a run of faces from vertex `first` on: a triangle's three corners, a
// quadrilateral's triangles (0, 1, 2) and (0, 2, 3).
template <typename Index>
class IndexWriter {
public:
    explicit IndexWriter(BufferSink& sink) : sink_(sink) {}
    // The destructor writes out the indices still held, so the sink has them all by the time
    // putIndices returns.
    ~IndexWriter() { flush(); }
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    void putRun(const FaceRun& run) {
        for (uint32_t face = 0; face < run.faces; ++face) {
            // Flushes before a face whose indices could overrun the piece; six is the most a face
            // of four corners gives.
            if (used_ + 6 > kPiece) {
                flush();
            }
            // A face's corners are consecutive vertices counted from next_, which starts at 0 for
            // each colour. The narrowing to Index holds because usesShortIndices chose the type
            // from the colour's vertex count.
            for (int t = 0; t < static_cast<int>(run.corners) - 2; ++t) {
                for (const int corner : kTriangleCorners[t]) {
                    piece_[used_++] = static_cast<Index>(next_ + static_cast<uint64_t>(corner));
                }
            }
            next_ += run.corners;
        }
    }

private:
    void flush() {
        putBufferBytes(sink_, piece_, used_ * sizeof(Index));
        used_ = 0;
    }

    static constexpr std::size_t kPiece = 16384;
    BufferSink& sink_;
    Index piece_[kPiece];
    std::size_t used_ = 0;
    uint64_t next_ = 0;
};

template <typename Index>
void putIndices(BufferSink& sink, const ScratchFile& scratch, const GltfMaterial& material) {
    IndexWriter<Index> indices(sink);
    // Runs spilled earlier are read back in order, and the current, unspilled run comes last.
    readSpillStream(scratch, material.runs, [&](const unsigned char* bytes, std::size_t length) {
        for (std::size_t at = 0; at + sizeof(FaceRun) <= length; at += sizeof(FaceRun)) {
            FaceRun run;
            std::memcpy(&run, bytes + at, sizeof run);
            indices.putRun(run);
        }
    });
    // The current run may hold no faces, in which case it adds nothing.
    indices.putRun(material.run);
}

// The buffer, colour after colour; the first colour's vertices left out when they are in
// the file already.
void putBuffer(BufferSink& sink, const GltfOutput& output, const ScratchFile& scratch,
               const std::vector<MaterialLayout>& layout) {
    static const unsigned char kZeros[3] = {0, 0, 0};
    for (const MaterialLayout& place : layout) {
        const GltfMaterial& material = output.materials[place.palette];
        // The lead colour is first in the layout, at offset 0. When its vertices are already in
        // the file, only its indices and padding follow here.
        if (!(output.leadInFile && place.vertexOffset == 0)) {
            putBufferStream(sink, scratch, material.vertices);
        }
        if (usesShortIndices(material)) {
            putIndices<uint16_t>(sink, scratch, material);
        } else {
            putIndices<uint32_t>(sink, scratch, material);
        }
        const uint64_t end = place.indexOffset + indexBytesOf(material);
        // Zero padding to the next multiple of 4, where layoutOf placed the next colour.
        putBufferBytes(sink, kZeros, static_cast<std::size_t>(paddedTo4(end) - end));
    }
}

// The room kept for the JSON chunk in front of vertices written straight into the file:
// enough for the JSON of every palette colour with the longest numbers there can be.
std::size_t jsonRoom() {
    // Computed once, from every palette colour at the largest vertex count allowed, an index count
    // to match, and bounds of the longest float text. Then 3 bytes are added for the closing "}]}"
    // and the sum is rounded up to 4.
    static const std::size_t room = [] {
        GltfOutput largest;
        for (int p = 0; p < kPaletteSize; ++p) {
            GltfMaterial& material = largest.materials[p];
            material.vertexCount = kLargestIndexedVertex + 1;
            // Quadrilaterals give the most indices per vertex: 6 for every 4 vertices.
            material.indexCount = material.vertexCount / 4 * 6;
            std::fill(std::begin(material.low), std::end(material.low), -1.17549435e-38f);  // 23 characters
            std::fill(std::begin(material.high), std::end(material.high), -1.17549435e-38f);
            largest.order[largest.materialCount++] = p;
        }
        uint64_t bufferLength = 0;
        const std::vector<MaterialLayout> layout = layoutOf(largest, bufferLength);
        return static_cast<std::size_t>(paddedTo4(jsonHead(largest, layout, bufferLength).size() + 3));
    }();
    return room;
}

constexpr uint64_t kHeaderBytes = 12;
constexpr uint64_t kChunkHeadBytes = 8;

// The .glb's header, its JSON chunk (padded with spaces to jsonLength) and the head of its
// BIN chunk.
std::string glbHead(std::string json, std::size_t jsonLength, uint64_t bufferLength, bool withBuffer) {
    // The spaces pad the JSON chunk to jsonLength, which the callers always make a multiple of 4.
    json.resize(jsonLength, ' ');
    const uint64_t total =
        kHeaderBytes + kChunkHeadBytes + jsonLength + (withBuffer ? kChunkHeadBytes + bufferLength : 0);
    // The .glb length field has 32 bits, so a larger total stops the run.
    if (total > 0xFFFFFFFFull) {
        failTooLarge();
    }
    unsigned char numbers[12];
    // After the magic "glTF" come the version 2, the total length and the JSON chunk's length,
    // each stored in four bytes.
    storeU32(storeU32(storeU32(numbers, 2), static_cast<uint32_t>(total)), static_cast<uint32_t>(jsonLength));
    std::string head = "glTF";
    head.append(reinterpret_cast<const char*>(numbers), 12);
    head += "JSON";
    head += json;
    // Without a buffer the file ends with the JSON chunk.
    if (withBuffer) {
        storeU32(numbers, static_cast<uint32_t>(bufferLength));
        head.append(reinterpret_cast<const char*>(numbers), 4);
        head.append("BIN\0", 4);  // the chunk type 0x004E4942
    }
    return head;
}

// The first colour's vertices go into the file behind the room for the JSON: those spilled
// so far, and from now on every new one.
void moveLeadIntoFile(GltfOutput& output, const ScratchFile& scratch, FileWriter& writer) {
    GltfMaterial& lead = output.materials[output.order[0]];
    // The seek leaves a gap for the header, the JSON room and the head of the BIN chunk, which
    // writeGltfFile patches later. The vertices spilled so far are copied behind the gap, and
    // their spill stream is emptied.
    seekFileWriter(writer, kHeaderBytes + kChunkHeadBytes + jsonRoom() + kChunkHeadBytes);
    copySpillStream(scratch, lead.vertices, writer);
    lead.vertices = SpillStream{};
    output.leadInFile = true;
}

}  // namespace

void addGltfPolygons(GltfOutput& output, ScratchFile& scratch, FileWriter& writer, const MeshFaces& mesh,
                     int16_t colour) {
    // An empty mesh adds nothing; in particular, its colour takes no place in the order.
    if (mesh.faceCount == 0) {
        return;
    }
    const int palette = paletteIndexOf(colour);
    GltfMaterial& material = output.materials[palette];
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    for (int i = 0; i < mesh.faceCount; ++i) {
        vertexCount += static_cast<uint64_t>(mesh.faces[i].count);
        indexCount += 3u * static_cast<uint64_t>(triangleCount(mesh.faces[i]));
    }
    // The reserve counts 4-byte indices, which covers either index width.
    const uint64_t bytes = vertexCount * kVertexBytes + indexCount * sizeof(uint32_t);
    // The second test checks the largest index this colour would reach once this mesh is added.
    if (output.bufferBytes + bytes > kLargestGltfBuffer || material.vertexCount + vertexCount - 1 > kLargestIndexedVertex) {
        failTooLarge();
    }
    // A colour takes the next place in the order with its first faces, so colours lie in the
    // buffer in the order they first arrived.
    if (material.vertexCount == 0) {
        output.order[output.materialCount++] = palette;
    }
    const bool lead = palette == output.order[0];
    // Once the lead colour's vertices already stored reach directFromBytes, they move from scratch
    // into the .glb itself, before this mesh's vertices are added.
    if (lead && output.binary && !output.leadInFile &&
        material.vertexCount * kVertexBytes >= output.directFromBytes) {
        moveLeadIntoFile(output, scratch, writer);
    }
    for (int slot = 1; slot <= mesh.vertexCount; ++slot) {
        // Only slots whose number is non-negative widen the bounds.
        if (mesh.number[slot] >= 0) {
            widenBounds(material, turnedToYUp(vertexTable[slot]));
        }
    }
    // Each face's corners, each with the face's normal.
    float vertices[(kFaceSlots - 1) * 4 * kVertexFloats];
    // The array holds four corners, six floats each, for each of kFaceSlots − 1 faces.
    float* v = vertices;
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        const Vec3 normal = turnedToYUp(mesh.normals[i]);
        for (int c = 0; c < corners.count; ++c, v += kVertexFloats) {
            const Vec3 p = turnedToYUp(vertexTable[corners.slot[c]]);
            v[0] = p.x;
            v[1] = p.y;
            v[2] = p.z;
            v[3] = normal.x;
            v[4] = normal.y;
            v[5] = normal.z;
        }
        countFace(scratch, material, corners.count);
    }
    const auto vertexBytes = static_cast<std::size_t>(vertexCount * kVertexBytes);
    // After the move, the lead colour's vertices append to the file in arrival order, right behind
    // the reserved head.
    if (lead && output.leadInFile) {
        putBytes(writer, vertices, vertexBytes);
    } else {
        spillBytes(scratch, material.vertices, vertices, vertexBytes);
    }
    // The counts grow only after the vertices are stored, so the move test above sees just the
    // bytes stored before this mesh.
    material.vertexCount += vertexCount;
    output.bufferBytes += bytes;
}

void writeGltfFile(const GltfOutput& output, const ScratchFile& scratch, FileWriter& writer) {
    uint64_t bufferLength = 0;
    const std::vector<MaterialLayout> layout = layoutOf(output, bufferLength);
    std::string json = jsonHead(output, layout, bufferLength);
    BufferSink sink{writer, !output.binary, {}};
    // In .gltf the buffer is base64 inside the JSON, followed by the text that closes the URI
    // string, the buffer, the buffers array and the top object.
    if (!output.binary) {
        if (layout.empty()) {
            append(json, "}\n");
            putText(writer, json);
            return;
        }
        append(json, R"(,"uri":"data:application/octet-stream;base64,)");
        putText(writer, json);
        putBuffer(sink, output, scratch, layout);
        finishBase64(writer, sink.encoder);
        putText(writer, "\"}]}\n");
        return;
    }
    // This closes the buffer, the buffers array and the top object, or only the top object when
    // there are no colours.
    json += layout.empty() ? "}" : "}]}";
    // Here position is already past the lead colour's vertices, so the rest of the buffer follows
    // them. Then the head, with its JSON padded to jsonRoom, is patched over the gap at offset 0.
    if (output.leadInFile) {
        putBuffer(sink, output, scratch, layout);
        const std::string head = glbHead(json, jsonRoom(), bufferLength, true);
        patchBytes(writer, 0, head.data(), head.size());
        return;
    }
    // Otherwise the head goes first, with the JSON padded only to a multiple of 4, and the whole
    // buffer follows. With no colours the file has no BIN chunk.
    putText(writer, glbHead(json, static_cast<std::size_t>(paddedTo4(json.size())), bufferLength, !layout.empty()));
    putBuffer(sink, output, scratch, layout);
}

}  // namespace arborist
