/*
 * Writes OBJ text straight to the file as meshes arrive: a mesh's used vertices as "v" lines, a
 * "usemtl" when the palette entry changes, and for each face one "vn" line and one or two "f"
 * lines. ObjOutput carries the running vertex and normal counts that the file-wide indices need,
 * and the entries used, which writeMaterialLibrary then defines. startObjFile comes before the
 * first mesh and writeMaterialLibrary after the last.
 */
#include "mesh_formats/obj_writer.h"

#include "driver/help.h"
#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/number_text.h"

#include <charconv>

namespace arborist {

namespace {

char* putLiteral(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* putPointLine(char* out, const char* lead, const Vec3& p) {
    out = putLiteral(out, lead);
    out = putShortestFloat(out, p.x);
    *out++ = ' ';
    out = putShortestFloat(out, p.y);
    *out++ = ' ';
    out = putShortestFloat(out, p.z);
    *out++ = '\n';
    return out;
}

char* putCount(char* out, uint64_t value) {
    // 24 bytes hold any uint64_t in decimal, which needs at most 20 digits.
    return std::to_chars(out, out + 24, value).ptr;
}

constexpr std::size_t kLineRoom = 128;

std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // Only '/' separates folders here. The mtllib line names the library without its folder, since
    // it lies beside the OBJ file.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string materialLibraryPath(const std::string& objPath) {
    // Replaces the last four characters, the ".obj", by ".mtl".
    return objPath.substr(0, objPath.size() - 4) + ".mtl";
}

void startObjFile(const std::string& materialLibrary, FileWriter& writer) {
    putText(writer, std::string("# ") + kProgramName + " " + kProgramVersion + ": y up\nmtllib " +
                        fileNameOf(materialLibrary) + "\no arborist\n");
}

void addObjPolygons(ObjOutput& output, FileWriter& writer, const MeshFaces& mesh, int16_t colour) {
    if (mesh.faceCount == 0) {
        // An empty mesh writes nothing, not even its usemtl.
        return;
    }
    for (int slot = 1; slot <= mesh.vertexCount; ++slot) {
        // Used vertices go out in slot order, the order of mesh.number, so a vertex's OBJ index is
        // first plus its number.
        if (mesh.number[slot] >= 0) {
            commitText(writer, putPointLine(textRoomFor(writer, kLineRoom), "v ", turnedToYUp(vertexTable[slot])));
        }
    }
    const int material = paletteIndexOf(colour);
    if (material != output.material) {
        putText(writer, "usemtl " + materialName(material) + "\n");
        output.material = material;
        output.used[material] = true;
    }
    const uint64_t first = output.vertexCount + 1;  // OBJ counts from 1
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        // Raised before the line is written: OBJ normals count from 1, so the new count is this
        // face's normal index, which both triangles of a quadrilateral share.
        ++output.normalCount;
        char* out = putPointLine(textRoomFor(writer, 3 * kLineRoom), "vn ", turnedToYUp(mesh.normals[i]));
        for (int t = 0; t < triangleCount(corners); ++t) {
            *out++ = 'f';
            for (const int corner : kTriangleCorners[t]) {
                *out++ = ' ';
                out = putCount(out, first + static_cast<uint64_t>(mesh.number[corners.slot[corner]]));
                out = putLiteral(out, "//");
                out = putCount(out, output.normalCount);
            }
            *out++ = '\n';
        }
        commitText(writer, out);
    }
    output.vertexCount += static_cast<uint64_t>(mesh.usedCount);
}

void writeMaterialLibrary(const ObjOutput& output, FileWriter& writer) {
    putText(writer, std::string("# ") + kProgramName + " " + kProgramVersion + ": the colours of the OBJ file\n");
    for (int p = 0; p < kPaletteSize; ++p) {
        if (!output.used[p]) {
            continue;
        }
        const PaletteColour& colour = kPalette[p];
        putText(writer, "\nnewmtl " + materialName(p) + "\nKd " + shortestFloatText(colour.red) + " " +
                            shortestFloatText(colour.green) + " " + shortestFloatText(colour.blue) +
                            "\nKs 0 0 0\nillum 1\n");
    }
}

}  // namespace arborist
