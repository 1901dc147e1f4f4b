// The picture of a run (-o NAME.png): the triangles of every mesh drawn by a small software
// rasteriser with a depth buffer, flat faces in the palette's colours lit by two lights
// (a key light from the upper left front and a weaker one from the eye), on a grey
// background, seen as preview_camera.h frames the structure (the ground plane of -g is
// drawn but not framed). Every pixel is the mean of 3 x 3 samples, so thin stems stay whole.
//
// The meshes are kept as records in a spilled stream until the end, when the box of the
// whole structure is known; the samples are drawn in bands of rows so that memory stays
// bounded for any picture size. The same meshes give the same bytes.
#pragma once

#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/preview_camera.h"
#include "mesh_formats/spill_stream.h"

#include <cstdint>

namespace arborist {

struct PreviewOutput {
    SpillStream meshes;  // per mesh: vertex count, face count, colour, ground flag, vertices, faces
    bool framed = false;  // whether the box holds any point of the structure
    Point3 low;
    Point3 high;
    int width = 800;
    int height = 800;
};

constexpr int kPreviewSamples = 3;  // samples per pixel each way

void addPreviewPolygons(PreviewOutput& output, ScratchFile& scratch, const MeshFaces& mesh, int16_t colour,
                        bool groundPlane);

void writePreviewFile(const PreviewOutput& output, const ScratchFile& scratch, FileWriter& writer);

}  // namespace arborist
