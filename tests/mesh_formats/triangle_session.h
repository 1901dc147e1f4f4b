// A run of the output stage in a triangle format, inside a scratch directory: a fresh
// process state with -o NAME, whose extension chooses the format, and a small structure
// to draw: a block of colour 2, a leaf triangle of colour 4 and a triangle of colour 4
// whose corners coincide.
#pragma once

#include "driver/run.h"
#include "driver/run_settings.h"
#include "mesh_formats/triangle_output.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/ground_plane.h"
#include "output/primitives.h"
#include "support/test_support.h"

#include <string>

namespace arborist::testing {

class TriangleSession {
public:
    explicit TriangleSession(const std::string& name) : path_(scratch_.file(name)) {
        resetProcessState();
        runSettings.outputPathGiven = true;
        runSettings.outputPath = name;
        runSettings.thickness = 0.1f;
        outputState.format = resolveOutputFormat(runSettings);
    }
    ~TriangleSession() { resetOutputState(); }
    TriangleSession(const TriangleSession&) = delete;
    TriangleSession& operator=(const TriangleSession&) = delete;

    std::string open() { return captureOutput(openOutput); }
    std::string close() { return captureOutput(closeOutput); }
    const std::string& path() const { return path_; }
    std::string contents() const { return readFile(path_); }
    const ScratchDirectory& directory() const { return scratch_; }

private:
    ScratchDirectory scratch_;
    std::string path_;
};

// The block from (0, 0, 0) to (0, 0, 10), 1 wide: 8 vertices, 6 quadrilaterals.
inline void drawTestBlock() {
    drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
}

// A leaf triangle in the plane z = 0, counter-clockwise seen from +z, and one whose
// corners coincide: 3 vertices, 2 triangles, colour 4.
inline void drawTestLeaves() {
    vertexTable[1] = {1, 0, 0};
    vertexTable[2] = {2, 0, 0};
    vertexTable[3] = {1, 1, 0};
    faceTable[1].index[0] = 1;
    faceTable[1].index[1] = 2;
    faceTable[1].index[2] = 3;
    faceTable[1].index[3] = 3;
    faceTable[2].index[0] = 1;
    faceTable[2].index[1] = 1;
    faceTable[2].index[2] = 1;
    faceTable[2].index[3] = 1;
    writePolygons(3, 2, 4);
}

// The structure: 12 triangles of colour 2, then 2 of colour 4.
inline void drawTestStructure() {
    drawTestBlock();
    drawTestLeaves();
}

}  // namespace arborist::testing
