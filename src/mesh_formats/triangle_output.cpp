/*
 * Routes the meshes of a run to the writer of one triangle format, all kept in the global
 * triangleOutput. openTriangleOutput resets, creates the unnamed output (and for OBJ its material
 * library), starts the writer and the format's state, and opens a scratch file for the formats
 * that write at the end. addTrianglePolygons reads each mesh into meshFaces and hands it to the
 * format. closeTriangleOutput lets the format finish, flushes, names the file(s) and resets. A
 * descriptor below zero means no output is open, and then adding and closing do nothing.
 */
#include "mesh_formats/triangle_output.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "output/output_files.h"

namespace arborist {

TriangleOutput triangleOutput;

namespace {

MeshFaces meshFaces;  // the faces of the latest mesh, as every triangle format takes them

// These are the formats that keep their data in the scratch file until the end: glTF, PLY and the
// picture.
bool keepsScratch(OutputFormat format) {
    return format == OutputFormat::GltfBinary || format == OutputFormat::GltfText || format == OutputFormat::Ply ||
           format == OutputFormat::PngPreview;
}

}  // namespace

void openTriangleOutput(const std::string& path) {
    TriangleOutput& out = triangleOutput;
    // Resetting first discards any file left unfinished by an earlier open.
    resetTriangleOutput();
    out.format = outputState.format;
    printMessage(outputEchoLine(out.format), path.c_str());
    out.file = createPendingFile(path);
    startFileWriter(out.writer, out.file.descriptor, path);
    if (out.format == OutputFormat::WavefrontObj) {
        const std::string library = materialLibraryPath(path);
        printMessage("Materials      : %s\n", library.c_str());
        out.materialLibrary = createPendingFile(library);
        startObjFile(library, out.writer);
    } else if (out.format == OutputFormat::GltfBinary) {
        // Only the binary flag is set here; .gltf keeps the default.
        out.gltf.binary = true;
    } else if (out.format == OutputFormat::Stl) {
        startStlFile(out.stl, out.writer);
    } else if (out.format == OutputFormat::PngPreview) {
        out.preview.width = runSettings.pictureWidth;
        out.preview.height = runSettings.pictureHeight;
    }
    // The scratch file goes in the output's folder, so the output path is passed.
    if (keepsScratch(out.format)) {
        openScratchFile(out.scratch, path);
    }
}

void addTrianglePolygons(int16_t nVertices, int16_t nFaces, int16_t colour) {
    TriangleOutput& out = triangleOutput;
    if (out.file.descriptor < 0) {
        return;
    }
    MeshFaces& mesh = meshFaces;
    readMeshFaces(nVertices, nFaces, out.format != OutputFormat::Ply, mesh);  // PLY has no normals
    switch (out.format) {
        case OutputFormat::GltfBinary:
        case OutputFormat::GltfText:
            addGltfPolygons(out.gltf, out.scratch, out.writer, mesh, colour);
            break;
        case OutputFormat::WavefrontObj:
            addObjPolygons(out.obj, out.writer, mesh, colour);
            break;
        case OutputFormat::Ply:
            addPlyPolygons(out.ply, out.scratch, out.writer, mesh, colour);
            break;
        case OutputFormat::Stl:
            addStlPolygons(out.stl, out.writer, mesh);
            break;
        case OutputFormat::PngPreview:
            // The ground flag lets the picture draw the ground plane without framing it.
            addPreviewPolygons(out.preview, out.scratch, mesh, colour, outputState.drawingGroundPlane);
            break;
        default:
            break;
    }
}

void closeTriangleOutput() {
    TriangleOutput& out = triangleOutput;
    if (out.file.descriptor < 0) {
        return;
    }
    switch (out.format) {
        case OutputFormat::GltfBinary:
        case OutputFormat::GltfText:
            writeGltfFile(out.gltf, out.scratch, out.writer);
            break;
        case OutputFormat::Ply:
            writePlyFile(out.ply, out.scratch, out.writer);
            break;
        case OutputFormat::Stl:
            finishStlFile(out.stl, out.writer);
            break;
        case OutputFormat::PngPreview:
            writePreviewFile(out.preview, out.scratch, out.writer);
            break;
        default:
            break;
    }
    // The flush follows the format's last write so that the file is whole before it gets its name.
    flushFileWriter(out.writer);
    if (out.format == OutputFormat::WavefrontObj) {
        // Both files whole before either gets its name; the OBJ file last, so that it is
        // never there without its materials.
        FileWriter library;
        startFileWriter(library, out.materialLibrary.descriptor, out.materialLibrary.path);
        writeMaterialLibrary(out.obj, library);
        flushFileWriter(library);
        publishPendingFile(out.materialLibrary);
    }
    publishPendingFile(out.file);
    // Closes the scratch file and clears every format's state, ready for the next open.
    resetTriangleOutput();
}

void resetTriangleOutput() {
    TriangleOutput& out = triangleOutput;
    // Any file not yet named is thrown away.
    discardPendingFile(out.file);
    discardPendingFile(out.materialLibrary);
    closeScratchFile(out.scratch);
    out = TriangleOutput{};
}

}  // namespace arborist
