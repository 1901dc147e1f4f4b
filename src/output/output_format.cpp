#include "output/output_format.h"

#include "driver/run_settings.h"

namespace arborist {

OutputFormat resolveOutputFormat(const RunSettings& settings) {
    if (settings.povObjectOutput) return OutputFormat::PovObjects;
    if (settings.povBlobOutput) return OutputFormat::PovBlob;
    if (settings.povMultiBlobOutput) return OutputFormat::PovBlobSet;
    if (settings.blbOutput) return OutputFormat::BlobSculptor;
    if (settings.dxfPolyfaceOutput) return OutputFormat::DxfPolyface;
    if (settings.dxf3dFaceOutput) return OutputFormat::Dxf3dFace;
    if (settings.rawOutput) return OutputFormat::RawTriangles;
    if (settings.vrmlOutput) return OutputFormat::Vrml;
    if (settings.swcOutput) return OutputFormat::SouthamptonArchive;
    return OutputFormat::Vol;
}

bool writesSceneElements(OutputFormat format) {
    return format == OutputFormat::PovObjects || isBlobFormat(format);
}

bool isBlobFormat(OutputFormat format) {
    return format == OutputFormat::PovBlob || format == OutputFormat::PovBlobSet ||
           format == OutputFormat::BlobSculptor;
}

}  // namespace arborist
