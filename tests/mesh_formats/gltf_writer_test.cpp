// The glTF files, read back by tinygltf.
#include "mesh_formats/gltf_writer.h"

#include "triangle_session.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::TriangleSession;

// Chooses the binary or the text loader by the ".glb" ending, and expects the load to succeed
// without warnings.
tinygltf::Model load(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error;
    std::string warning;
    const bool loaded = path.ends_with(".glb") ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                                               : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    EXPECT_TRUE(loaded) << error;
    EXPECT_EQ(warning, "");
    return model;
}

// The default threshold of 16u << 20 bytes, 16777216, is far above the test meshes; passing 0
// makes the writer put vertices straight into the file.
tinygltf::Model written(const std::string& name, void (*draw)(), uint64_t directFromBytes = 16u << 20) {
    TriangleSession session(name);
    session.open();
    triangleOutput.gltf.directFromBytes = directFromBytes;
    draw();
    session.close();
    return load(session.path());
}

const unsigned char* elementAt(const tinygltf::Model& model, int accessorIndex, std::size_t element,
                               std::size_t elementBytes) {
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessorIndex)];
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    // A byte stride of 0 means the elements are tightly packed, so the element size is used
    // instead: element 3 of a Vec3 accessor lies 36 bytes in.
    const std::size_t stride = view.byteStride != 0 ? view.byteStride : elementBytes;
    return model.buffers[static_cast<std::size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset +
           element * stride;
}

std::vector<Vec3> points(const tinygltf::Model& model, int accessorIndex) {
    std::vector<Vec3> result(model.accessors[static_cast<std::size_t>(accessorIndex)].count);
    for (std::size_t i = 0; i < result.size(); ++i) {
        // The element is copied with memcpy because its place in the buffer need not be aligned
        // for a Vec3.
        std::memcpy(&result[i], elementAt(model, accessorIndex, i, sizeof(Vec3)), sizeof(Vec3));
    }
    return result;
}

std::vector<uint32_t> indices(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessorIndex)];
    std::vector<uint32_t> result(accessor.count);
    for (std::size_t i = 0; i < result.size(); ++i) {
        // Index accessors may hold 16-bit or 32-bit values; both are widened to uint32_t.
        if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t value = 0;
            std::memcpy(&value, elementAt(model, accessorIndex, i, 2), 2);
            result[i] = value;
        } else {
            std::memcpy(&result[i], elementAt(model, accessorIndex, i, 4), 4);
        }
    }
    return result;
}

Vec3 minus(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double dotOf(const Vec3& a, const Vec3& b) {
    // The products are summed in double, so the sign and unit-length checks are not lost to
    // single-precision rounding.
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

Vec3 crossOf(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Every triangle is wound as its normal says (or has no area), every normal is of unit
// length, and the bounds are those of the positions.
void expectConsistentPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
    EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
    const std::vector<Vec3> positions = points(model, primitive.attributes.at("POSITION"));
    const std::vector<Vec3> normals = points(model, primitive.attributes.at("NORMAL"));
    const std::vector<uint32_t> corners = indices(model, primitive.indices);
    ASSERT_EQ(corners.size() % 3, 0u);
    for (std::size_t t = 0; t < corners.size(); t += 3) {
        const Vec3& a = positions[corners[t]];
        const Vec3 wound = crossOf(minus(positions[corners[t + 1]], a), minus(positions[corners[t + 2]], a));
        // Faces are flat, so the normal at a triangle's first corner stands for the whole
        // triangle.
        const Vec3& normal = normals[corners[t]];
        // A degenerate triangle has a zero cross product, so no winding can be checked against its
        // normal.
        EXPECT_TRUE(dotOf(wound, normal) > 0.0 || dotOf(wound, wound) == 0.0) << "triangle " << t / 3;
    }
    for (const Vec3& normal : normals) {
        EXPECT_NEAR(dotOf(normal, normal), 1.0, 1e-6);
    }
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))];
    for (int axis = 0; axis < 3; ++axis) {
        float low = INFINITY;
        float high = -INFINITY;
        for (const Vec3& p : positions) {
            const float value = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        // The stored bounds must equal the smallest and largest written coordinates exactly, not
        // just approximately.
        EXPECT_EQ(accessor.minValues[static_cast<std::size_t>(axis)], low);
        EXPECT_EQ(accessor.maxValues[static_cast<std::size_t>(axis)], high);
    }
}

// ---- writes correctly ----

TEST(GltfWriter, OnePrimitivePerColourWithFlatFacesYUp) {
    const tinygltf::Model model = written("mesh.glb", testing::drawTestStructure);
    EXPECT_EQ(model.asset.version, "2.0");
    EXPECT_EQ(model.asset.generator, "arborist 1.08");
    ASSERT_EQ(model.meshes.size(), 1u);
    const std::vector<tinygltf::Primitive>& primitives = model.meshes[0].primitives;
    ASSERT_EQ(primitives.size(), 2u);
    ASSERT_EQ(model.materials.size(), 2u);
    // Materials are named by colour number, one for each colour drawn.
    EXPECT_EQ(model.materials[0].name, "col_2");
    EXPECT_EQ(model.materials[1].name, "col_4");
    const std::vector<double> leafColour = {0.25, 0.45, 0.8, 1.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(static_cast<float>(model.materials[1].pbrMetallicRoughness.baseColorFactor[i]),
                        static_cast<float>(leafColour[i]));
    }
    // The block: 6 quadrilaterals of 4 corners each, 2 triangles each; the leaves: 2 triangles.
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(primitives[0].attributes.at("POSITION"))].count, 24u);
    // Six faces of 4 corners give 24 vertices, and each face splits into 2 triangles, so 12
    // triangles give 36 indices.
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(primitives[0].indices)].count, 36u);
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(primitives[1].attributes.at("POSITION"))].count, 6u);
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(primitives[1].indices)].count, 6u);
    // Only 24 vertices are indexed, so 16-bit indices are enough.
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(primitives[0].indices)].componentType,
              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    for (const tinygltf::Primitive& primitive : primitives) {
        expectConsistentPrimitive(model, primitive);
    }
    // The segment ran up z: it runs up y. The leaf lay in z = 0 facing +z: now y = 0, facing +y.
    const tinygltf::Accessor& block = model.accessors[static_cast<std::size_t>(primitives[0].attributes.at("POSITION"))];
    EXPECT_EQ(block.minValues[1], 0.0);
    EXPECT_EQ(block.maxValues[1], 10.0);
    const std::vector<Vec3> leaf = points(model, primitives[1].attributes.at("POSITION"));
    // The turn to y up sends the structure's y to -z, so y = 1 becomes z = -1.
    EXPECT_EQ(leaf[2].z, -1.0f);  // the structure's (1, 1, 0)
    const Vec3 leafNormal = points(model, primitives[1].attributes.at("NORMAL"))[0];
    EXPECT_EQ(leafNormal.y, 1.0f);
}

TEST(GltfWriter, ColourNumbersOfOnePaletteEntryShareAPrimitive) {
    const tinygltf::Model model = written("mesh.glb", [] {
        drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
        drawBlock({0, 0, 10}, {0, 0, 20}, {1, 0, 0}, 18);
    });
    ASSERT_EQ(model.meshes[0].primitives.size(), 1u);
    // The two blocks share one primitive: 2 × 36 = 72 indices over 48 vertices, so the last index
    // is 47.
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(model.meshes[0].primitives[0].indices)].count, 72u);
    EXPECT_EQ(indices(model, model.meshes[0].primitives[0].indices).back(), 47u);
}

TEST(GltfWriter, TheTextFormCarriesTheSameBufferAsADataUri) {
    const tinygltf::Model binary = written("mesh.glb", testing::drawTestStructure);
    const tinygltf::Model text = written("mesh.gltf", testing::drawTestStructure);
    ASSERT_EQ(text.buffers.size(), 1u);
    EXPECT_TRUE(text.buffers[0].uri.starts_with("data:application/octet-stream;base64,"));
    // The decoded data URI must match the binary chunk byte for byte.
    EXPECT_EQ(text.buffers[0].data, binary.buffers[0].data);
    EXPECT_EQ(text.accessors.size(), binary.accessors.size());
}

TEST(GltfWriter, VerticesWrittenStraightIntoTheFileGiveTheSameModel) {
    const tinygltf::Model spilled = written("mesh.glb", testing::drawTestStructure);
    const tinygltf::Model direct = written("direct.glb", testing::drawTestStructure, 0);
    // Both paths must give the same buffer bytes and the same counts and bounds for every
    // accessor.
    EXPECT_EQ(direct.buffers[0].data, spilled.buffers[0].data);
    ASSERT_EQ(direct.accessors.size(), spilled.accessors.size());
    for (std::size_t i = 0; i < direct.accessors.size(); ++i) {
        EXPECT_EQ(direct.accessors[i].count, spilled.accessors[i].count);
        EXPECT_EQ(direct.accessors[i].minValues, spilled.accessors[i].minValues);
        EXPECT_EQ(direct.accessors[i].maxValues, spilled.accessors[i].maxValues);
    }
}

TEST(GltfWriter, ColoursOfManyVerticesTakeThirtyTwoBitIndices) {
    const tinygltf::Model model = written("mesh.glb", [] {
        // 3000 blocks of 24 vertices make 72000 vertices, too many for 16-bit indices.
        for (int i = 0; i < 3000; ++i) {  // 72000 vertices
            drawBlock({0, 0, static_cast<float>(i)}, {0, 0, static_cast<float>(i + 1)}, {1, 0, 0}, 2);
        }
    });
    const int accessor = model.meshes[0].primitives[0].indices;
    EXPECT_EQ(model.accessors[static_cast<std::size_t>(accessor)].componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    const std::vector<uint32_t> corners = indices(model, accessor);
    ASSERT_EQ(corners.size(), 3000u * 36u);
    // The last block starts at vertex 2999 × 24 = 71976, and its last face uses 71996 to 71999.
    // That face splits into (0, 1, 2) and (0, 2, 3), so its six indices begin with 71996 and end
    // with 71999.
    EXPECT_EQ(corners[corners.size() - 6], 71996u);
    EXPECT_EQ(corners.back(), 71999u);
}

TEST(GltfWriter, NothingDrawnGivesAnAssetWithoutMeshes) {
    for (const char* name : {"empty.glb", "empty.gltf"}) {
        const tinygltf::Model model = written(name, [] {});
        EXPECT_EQ(model.asset.version, "2.0") << name;
        EXPECT_TRUE(model.meshes.empty()) << name;
        // With nothing drawn, neither form writes any mesh or buffer.
        EXPECT_TRUE(model.buffers.empty()) << name;
    }
}

TEST(GltfWriter, OpeningEchoesTheFile) {
    TriangleSession session("mesh.gltf");
    EXPECT_EQ(session.open(), "glTF file      : mesh.gltf\n");
}

// ---- rejects with this message ----

TEST(GltfWriter, ABufferBeyondItsLimitStopsTheRunAndLeavesNoFile) {
    TriangleSession session("mesh.glb");
    session.open();
    // The buffer is placed 100 bytes short of its largest size, so drawing one block pushes it
    // over.
    triangleOutput.gltf.bufferBytes = kLargestGltfBuffer - 100;
    const testing::FatalOutcome outcome = testing::runCatchingFatal(testing::drawTestBlock);
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, testing::framedError("The mesh is too large for a glTF file: its buffer would hold "
                                                   "more than 4293918719 bytes"));
    // After the output state is reset, the session directory must hold no file at all.
    resetOutputState();
    EXPECT_TRUE(std::filesystem::is_empty(session.directory().path()));
}

}  // namespace
}  // namespace arborist
