/*
 * Chooses the run's single output format from RunSettings and classifies formats for the writers.
 * A run picks its format by asking the table of format options first, the table of file-name
 * extensions second, and otherwise falls back to Vol. requireOneOutputFormat uses the same two
 * tables to stop a run where both a flag and the -o name ask for a format. The predicates at the
 * end sort formats into scene-element, blob and triangle families, and the last of these is read
 * straight from the extension table.
 */
#include "output/output_format.h"

#include "driver/console.h"
#include "driver/run_settings.h"

#include <cctype>

namespace arborist {

namespace {

// flag is a pointer to a bool member of RunSettings, read through settings.*flag; letter and name
// serve only the conflict message of requireOneOutputFormat.
struct FormatOption {
    bool RunSettings::*flag;
    char letter;
    OutputFormat format;
    const char* name;
};

// In the order of precedence.
constexpr FormatOption kFormatOptions[] = {
    {&RunSettings::povObjectOutput, 'v', OutputFormat::PovObjects, "POV-Ray objects"},
    {&RunSettings::povBlobOutput, 'b', OutputFormat::PovBlob, "a POV-Ray blob"},
    {&RunSettings::povMultiBlobOutput, 'B', OutputFormat::PovBlobSet, "POV-Ray blob files"},
    {&RunSettings::blbOutput, 'O', OutputFormat::BlobSculptor, "Blob Sculptor spheres"},
    {&RunSettings::dxfPolyfaceOutput, 'd', OutputFormat::DxfPolyface, "DXF polyface meshes"},
    {&RunSettings::dxf3dFaceOutput, '3', OutputFormat::Dxf3dFace, "DXF 3D faces"},
    {&RunSettings::rawOutput, 'R', OutputFormat::RawTriangles, "RAW triangles"},
    {&RunSettings::vrmlOutput, 'V', OutputFormat::Vrml, "a VRML world"},
    {&RunSettings::swcOutput, 'T', OutputFormat::SouthamptonArchive, "a neuron morphology"},
};

struct NamedFormat {
    const char* extension;
    OutputFormat format;
    const char* name;
};

// A triangle format is defined by having an entry here, so an extension added to this table also
// makes isTriangleFormat true for its format.
constexpr NamedFormat kNamedFormats[] = {
    {".glb", OutputFormat::GltfBinary, "binary glTF"},
    {".gltf", OutputFormat::GltfText, "glTF"},
    {".obj", OutputFormat::WavefrontObj, "Wavefront OBJ"},
    {".ply", OutputFormat::Ply, "PLY"},
    {".stl", OutputFormat::Stl, "STL"},
    {".png", OutputFormat::PngPreview, "a PNG picture"},
};

// Only the text is lowered, so each ending must be written in lower case; for "Tree.GLB" and
// ".glb", start is 8 - 4 = 4 and "GLB" lowers to match.
bool endsWithIgnoringCase(const std::string& text, const char* ending) {
    const std::string_view end(ending);
    if (text.size() < end.size()) {
        return false;
    }
    const std::size_t start = text.size() - end.size();
    for (std::size_t i = 0; i < end.size(); ++i) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(text[start + i])) != end[i]) {
            return false;
        }
    }
    return true;
}

// Table order decides: with both -v and -d set, the -v entry comes first and PovObjects wins.
const FormatOption* firstFormatOption(const RunSettings& settings) {
    for (const FormatOption& option : kFormatOptions) {
        if (settings.*option.flag) {
            return &option;
        }
    }
    return nullptr;
}

const NamedFormat* namedFormatOf(const std::string& path) {
    for (const NamedFormat& named : kNamedFormats) {
        if (endsWithIgnoringCase(path, named.extension)) {
            return &named;
        }
    }
    return nullptr;
}

}  // namespace

// A flag silently beats the -o extension here; requireOneOutputFormat is what turns that pairing
// into an error.
OutputFormat resolveOutputFormat(const RunSettings& settings) {
    if (const FormatOption* option = firstFormatOption(settings)) {
        return option->format;
    }
    if (settings.outputPathGiven) {
        if (const auto named = formatNamedBy(settings.outputPath)) {
            return *named;
        }
    }
    return OutputFormat::Vol;
}

std::optional<OutputFormat> formatNamedBy(const std::string& path) {
    if (const NamedFormat* named = namedFormatOf(path)) {
        return named->format;
    }
    return std::nullopt;
}

void requireOneOutputFormat(const RunSettings& settings) {
    const FormatOption* option = firstFormatOption(settings);
    // The extension only counts when -o was given, matching resolveOutputFormat.
    const NamedFormat* named = settings.outputPathGiven ? namedFormatOf(settings.outputPath) : nullptr;
    if (option != nullptr && named != nullptr) {
        fatalError("Option -%c asks for %s and the name %s for %s: give one output format", option->letter,
                   option->name, settings.outputPath.c_str(), named->name);
    }
}

bool writesSceneElements(OutputFormat format) {
    return format == OutputFormat::PovObjects || isBlobFormat(format);
}

bool isBlobFormat(OutputFormat format) {
    return format == OutputFormat::PovBlob || format == OutputFormat::PovBlobSet ||
           format == OutputFormat::BlobSculptor;
}

bool isTriangleFormat(OutputFormat format) {
    for (const NamedFormat& named : kNamedFormats) {
        if (named.format == format) {
            return true;
        }
    }
    return false;
}

}  // namespace arborist
