/*
 * Renders a preview picture of the structure. addPreviewPolygons keeps each mesh as a record in a
 * spilled stream and widens a box over the structure's used vertices, leaving the ground plane
 * out. A record is a head, the mesh's vertices and its drawable faces. writePreviewFile frames a
 * camera on that box, fits it to the extent of the vertices as seen, then draws the picture in
 * bands of sample rows. For every band each record is loaded back into the polygon tables and its
 * faces are lit flat, clipped at the near distance, projected and filled with a depth test; each
 * pixel becomes the mean of kPreviewSamples by kPreviewSamples samples, written as PNG.
 */
#include "mesh_formats/png_preview.h"

#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/palette.h"
#include "mesh_formats/png_file.h"
#include "output/polygon_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace arborist {

namespace {

struct MeshRecordHead {
    int16_t vertexCount = 0;
    int16_t faceCount = 0;
    int16_t colour = 0;
    int16_t groundPlane = 0;
};

constexpr std::size_t kLargestRecord =
    sizeof(MeshRecordHead) + (kVertexSlots - 1) * sizeof(Vec3) + (kFaceSlots - 1) * sizeof(Face);
// visitMeshes parses each piece that readSpillStream hands it starting from a record's head, so a
// record must lie whole in one piece; this keeps the largest possible record within a chunk.
static_assert(kLargestRecord <= kSpillChunkBytes);

constexpr double kBackground = 0.5;  // linear grey
constexpr double kAmbient = 0.2;
constexpr double kKeyLight = 0.75;
constexpr double kEyeLight = 0.3;
constexpr std::size_t kBandBytes = 32u << 20;  // the samples of one band of rows at most

Point3 pointOf(const Vec3& v) {
    return {v.x, v.y, v.z};
}

void widenBox(PreviewOutput& output, const Vec3& v) {
    const Point3 p = pointOf(v);
    if (!output.framed) {
        output.low = output.high = p;
        output.framed = true;
        return;
    }
    output.low = {std::min(output.low.x, p.x), std::min(output.low.y, p.y), std::min(output.low.z, p.z)};
    output.high = {std::max(output.high.x, p.x), std::max(output.high.y, p.y), std::max(output.high.z, p.z)};
}

// A linear colour of 16 bits a channel.
struct Shade {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// The samples of the rows firstRow .. firstRow + rows - 1.
struct Band {
    int firstRow = 0;
    int rows = 0;
    int width = 0;
    // A larger value is nearer and 0 is below any drawn value, so clearing depth to 0 empties the
    // band without touching shade.
    std::vector<float> depth;  // 1 / distance ahead of the eye; 0 where nothing is drawn
    std::vector<Shade> shade;
};

struct ScreenPoint {
    double x = 0.0;  // in samples, across and down
    double y = 0.0;
    double w = 0.0;  // 1 / distance ahead of the eye
};

int clampedSample(double value, int lowest, int highest) {
    return static_cast<int>(std::clamp(value, static_cast<double>(lowest), static_cast<double>(highest)));
}

// Draws the triangle into the samples whose centres it covers, keeping the nearest.
void fillTriangle(Band& band, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, Shade shade) {
    // Twice the signed area; its sign is the winding on screen, and the negated test also drops a
    // NaN area.
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::fabs(area) > 0.0)) {
        return;
    }
    const int lastRow = band.firstRow + band.rows - 1;
    // The first and last samples whose centres, at index + 0.5, lie in the triangle's span: a span
    // 2.3..5.4 gives samples 2 to 4 (centres 2.5 to 4.5). x0 is clamped to at most width and x1 to
    // at least -1, so a triangle off the band leaves the loops empty.
    const int x0 = clampedSample(std::ceil(std::min({a.x, b.x, c.x}) - 0.5), 0, band.width);
    const int x1 = clampedSample(std::floor(std::max({a.x, b.x, c.x}) - 0.5), -1, band.width - 1);
    const int y0 = clampedSample(std::ceil(std::min({a.y, b.y, c.y}) - 0.5), band.firstRow, lastRow + 1);
    const int y1 = clampedSample(std::floor(std::max({a.y, b.y, c.y}) - 0.5), band.firstRow - 1, lastRow);
    // Multiplying by sign lets either winding fill, so both sides of a face are drawn; a sample
    // exactly on an edge has weight 0 and is filled.
    const double sign = area > 0.0 ? 1.0 : -1.0;
    const double inverseArea = 1.0 / area;
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            const double weightA = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
            const double weightB = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
            const double weightC = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
            if (weightA * sign < 0.0 || weightB * sign < 0.0 || weightC * sign < 0.0) {
                continue;
            }
            // The three weights sum to the area, so dividing gives barycentric weights; 1/distance
            // varies linearly across the screen, so interpolating w gives the true depth for the
            // test.
            const double w = (weightA * a.w + weightB * b.w + weightC * c.w) * inverseArea;
            const std::size_t at = static_cast<std::size_t>(y - band.firstRow) * static_cast<std::size_t>(band.width) +
                                   static_cast<std::size_t>(x);
            if (w > band.depth[at]) {
                band.depth[at] = static_cast<float>(w);
                band.shade[at] = shade;
            }
        }
    }
}

// The part of a triangle (in the camera's axes) at least `nearest` ahead of the eye: none,
// a triangle or a quadrilateral.
int clipNear(const Point3 (&in)[3], double nearest, Point3 (&out)[4]) {
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const Point3& from = in[i];
        const Point3& to = in[(i + 1) % 3];
        // Walks the edges against the plane z = nearest, keeping the corners inside and adding a
        // crossing point where an edge passes the plane: one corner inside gives a triangle, two
        // give a quadrilateral.
        const bool fromInside = from.z >= nearest;
        if (fromInside) {
            out[count++] = from;
        }
        if (fromInside != (to.z >= nearest)) {
            const double t = (nearest - from.z) / (to.z - from.z);
            // The point at t along the edge lies on the plane, so its z is set to nearest exactly.
            out[count++] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), nearest};
        }
    }
    return count;
}

ScreenPoint projected(const PreviewCamera& camera, const Point3& p) {
    const double w = 1.0 / p.z;
    // Perspective with screen y growing downward, hence the minus; w is kept for the depth test.
    return {camera.centreX + camera.focal * p.x * w, camera.centreY - camera.focal * p.y * w, w};
}

Point3 inCameraAxes(const PreviewCamera& camera, const Vec3& v) {
    const Point3 offset = pointOf(v) - camera.eye;
    // Coordinates along right, upward and forward, so z is the distance ahead of the eye.
    return {dot(offset, camera.right), dot(offset, camera.upward), dot(offset, camera.forward)};
}

// The face's colour as lit: both sides lit alike (leaves are seen from either side).
Shade shadeOf(const PreviewCamera& camera, const FaceCorners& corners, const Vec3& faceNormal, int16_t colour) {
    const Vec3& first = vertexTable[corners.slot[0]];
    Point3 normal = pointOf(faceNormal);
    const Point3 toEye = unitVector(camera.eye - pointOf(first));
    // The normal is turned toward the eye, as seen from the face's first corner, so either side
    // lights alike.
    if (dot(normal, toEye) < 0.0) {
        normal = {-normal.x, -normal.y, -normal.z};
    }
    static const Point3 kKeyDirection = unitVector({-1.0, -1.2, 1.5});
    // light runs from 0.2 to 1.25, so a channel is clamped at 1: albedo 0.5 at light 1.25 gives
    // 0.625 × 65535 + 0.5, stored as 40959.
    const double light = kAmbient + kKeyLight * std::max(0.0, dot(normal, kKeyDirection)) +
                         kEyeLight * std::max(0.0, dot(normal, toEye));
    const PaletteColour& albedo = kPalette[paletteIndexOf(colour)];
    const auto channel = [light](float value) {
        return static_cast<uint16_t>(std::min(1.0, value * light) * 65535.0 + 0.5);
    };
    return {channel(albedo.red), channel(albedo.green), channel(albedo.blue)};
}

void drawMesh(const MeshRecordHead& head, const PreviewCamera& camera, Band& band) {
    // Every slot is transformed, used or not, since the faces index by slot.
    static Point3 seen[kVertexSlots];
    for (int slot = 1; slot <= head.vertexCount; ++slot) {
        seen[slot] = inCameraAxes(camera, vertexTable[slot]);
    }
    static MeshFaces mesh;
    // The record holds only drawable faces, so this pass reads them all back, now with normals.
    readMeshFaces(head.vertexCount, head.faceCount, true, mesh);
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        const Shade shade = shadeOf(camera, corners, mesh.normals[i], head.colour);
        for (int t = 0; t < triangleCount(corners); ++t) {
            const Point3 triangle[3] = {seen[corners.slot[kTriangleCorners[t][0]]],
                                        seen[corners.slot[kTriangleCorners[t][1]]],
                                        seen[corners.slot[kTriangleCorners[t][2]]]};
            Point3 clipped[4];
            // Each triangle of a quadrilateral is clipped on its own. A result of 3 or 4 corners
            // is drawn as a fan from clipped[0], and fewer corners draw nothing.
            const int count = clipNear(triangle, camera.nearest, clipped);
            for (int k = 2; k < count; ++k) {
                fillTriangle(band, projected(camera, clipped[0]), projected(camera, clipped[k - 1]),
                             projected(camera, clipped[k]), shade);
            }
        }
    }
}

// Hands every kept mesh to the visitor, back in the polygon tables.
template <typename Visitor>
void visitMeshes(const PreviewOutput& output, const ScratchFile& scratch, Visitor&& visit) {
    readSpillStream(scratch, output.meshes, [&](const unsigned char* bytes, std::size_t length) {
        std::size_t at = 0;
        while (at < length) {
            MeshRecordHead head;
            std::memcpy(&head, bytes + at, sizeof head);
            at += sizeof head;
            // The record's vertices and faces overwrite vertexTable and faceTable from slot 1,
            // which the visitor then reads as a mesh.
            std::memcpy(&vertexTable[1], bytes + at, static_cast<std::size_t>(head.vertexCount) * sizeof(Vec3));
            at += static_cast<std::size_t>(head.vertexCount) * sizeof(Vec3);
            std::memcpy(&faceTable[1], bytes + at, static_cast<std::size_t>(head.faceCount) * sizeof(Face));
            at += static_cast<std::size_t>(head.faceCount) * sizeof(Face);
            visit(head);
        }
    });
}

// The extent of the structure (not the ground plane) as the eye sees it.
ViewExtent extentInView(const PreviewOutput& output, const ScratchFile& scratch, const PreviewCamera& camera) {
    ViewExtent extent;
    visitMeshes(output, scratch, [&](const MeshRecordHead& head) {
        // The ground plane is left out, so the camera fits the structure alone.
        if (head.groundPlane != 0) {
            return;
        }
        static MeshFaces mesh;
        readMeshFaces(head.vertexCount, head.faceCount, false, mesh);
        for (int slot = 1; slot <= head.vertexCount; ++slot) {
            if (mesh.number[slot] < 0) {
                continue;
            }
            const Point3 seen = inCameraAxes(camera, vertexTable[slot]);
            // Only points at least nearest ahead count, taken as x/z and y/z.
            if (seen.z >= camera.nearest) {
                widenExtent(extent, seen.x / seen.z, seen.y / seen.z);
            }
        }
    });
    return extent;
}

// One row of the picture: each pixel the mean of its samples, background where none is drawn.
void averageRow(const Band& band, int pictureRow, int width, unsigned char* row) {
    constexpr int kSamples = kPreviewSamples * kPreviewSamples;
    // The band's sample row where this picture row's samples start; bands begin at a multiple of
    // kPreviewSamples, so they hold whole pixels' rows.
    const int firstSampleRow = pictureRow * kPreviewSamples - band.firstRow;
    for (int x = 0; x < width; ++x) {
        double sum[3] = {0.0, 0.0, 0.0};
        for (int sy = 0; sy < kPreviewSamples; ++sy) {
            const std::size_t rowStart = static_cast<std::size_t>(firstSampleRow + sy) * static_cast<std::size_t>(band.width);
            for (int sx = 0; sx < kPreviewSamples; ++sx) {
                const std::size_t at = rowStart + static_cast<std::size_t>(x * kPreviewSamples + sx);
                if (band.depth[at] > 0.0f) {
                    sum[0] += band.shade[at].red / 65535.0;
                    sum[1] += band.shade[at].green / 65535.0;
                    sum[2] += band.shade[at].blue / 65535.0;
                } else {
                    sum[0] += kBackground;
                    sum[1] += kBackground;
                    sum[2] += kBackground;
                }
            }
        }
        for (int channel = 0; channel < 3; ++channel) {
            // Averaged in linear intensity, then turned into sRGB bytes.
            row[3 * x + channel] = srgbByte(static_cast<float>(sum[channel] / kSamples));
        }
    }
}

}  // namespace

void addPreviewPolygons(PreviewOutput& output, ScratchFile& scratch, const MeshFaces& mesh, int16_t colour,
                        bool groundPlane) {
    if (mesh.faceCount == 0) {
        return;
    }
    const int nVertices = mesh.vertexCount;
    // The ground plane does not widen the box.
    if (!groundPlane) {
        for (int slot = 1; slot <= nVertices; ++slot) {
            if (mesh.number[slot] >= 0) {
                widenBox(output, vertexTable[slot]);
            }
        }
    }
    // The record keeps the vertices as they are and the faces that can be drawn.
    unsigned char record[kLargestRecord];
    const MeshRecordHead head{static_cast<int16_t>(nVertices), static_cast<int16_t>(mesh.faceCount), colour,
                              static_cast<int16_t>(groundPlane ? 1 : 0)};
    std::memcpy(record, &head, sizeof head);
    std::size_t length = sizeof head;
    std::memcpy(record + length, &vertexTable[1], static_cast<std::size_t>(nVertices) * sizeof(Vec3));
    length += static_cast<std::size_t>(nVertices) * sizeof(Vec3);
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        Face face;
        for (int c = 0; c < 4; ++c) {
            // Corners past the count repeat corner 2, so a triangle's fourth index equals its
            // third, which readMeshFaces reads back as a triangle: slots (5, 7, 9) give (5, 7, 9,
            // 9).
            face.index[c] = static_cast<int16_t>(corners.slot[c < corners.count ? c : 2]);
        }
        std::memcpy(record + length, &face, sizeof face);
        length += sizeof face;
    }
    spillBytes(scratch, output.meshes, record, length);
}

void writePreviewFile(const PreviewOutput& output, const ScratchFile& scratch, FileWriter& writer) {
    Band band;
    band.width = output.width * kPreviewSamples;
    const int sampleRows = output.height * kPreviewSamples;
    const std::size_t bytesPerRow = static_cast<std::size_t>(band.width) * (sizeof(float) + sizeof(Shade));
    // Each sample takes a float depth and a 6-byte Shade, 10 bytes, and a band holds as many whole
    // picture rows as fit in kBandBytes, at least one. With 3 samples a side and 800 pixels, a
    // sample row is 24000 bytes; 1398 sample rows fit, giving 466 picture rows and a band of 1398
    // sample rows.
    const int bandPictureRows = std::max(1, static_cast<int>(kBandBytes / bytesPerRow) / kPreviewSamples);
    const int bandRows = std::min(sampleRows, bandPictureRows * kPreviewSamples);
    band.depth.resize(static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(band.width));
    band.shade.resize(band.depth.size());
    band.rows = 0;
    PreviewCamera camera = frameBox(output.low, output.high, band.width, sampleRows);
    // The camera is fitted, and meshes drawn, only when some structure vertex widened the box;
    // otherwise every pixel is background.
    if (output.framed) {
        fitExtent(camera, extentInView(output, scratch, camera), band.width, sampleRows);
    }
    writePngPicture(writer, output.width, output.height, [&](int y, unsigned char* row) {
        // Rows come in order from 0. band.rows starts at 0, so the first row draws the first band,
        // and a new band is drawn, replaying every record, once the row's samples pass the current
        // one.
        if (y * kPreviewSamples >= band.firstRow + band.rows) {
            band.firstRow = y * kPreviewSamples;
            // The last band may be shorter than bandRows.
            band.rows = std::min(bandRows, sampleRows - band.firstRow);
            std::fill(band.depth.begin(), band.depth.end(), 0.0f);
            if (output.framed) {
                visitMeshes(output, scratch, [&](const MeshRecordHead& head) { drawMesh(head, camera, band); });
            }
        }
        averageRow(band, y, output.width, row);
    });
}

}  // namespace arborist
