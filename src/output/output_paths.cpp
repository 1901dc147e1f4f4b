/*
 * Turns runSettings and outputState.format into the paths of a run's files and checks the -o
 * target before any work is done. runFilePath gives the single output, each blob-set file and the
 * mutation file; each is a fixed name without -o and is derived from outputPath with it.
 * runFileOverrides, set between runs, replaces the mutation path. outputState.format must already
 * be chosen before the Output path is asked for.
 */
#include "output/output_paths.h"

#include "driver/run_settings.h"
#include "output/atomic_output.h"
#include "output/output_files.h"

#include <cerrno>
#include <sys/stat.h>

namespace arborist {

RunFileOverrides runFileOverrides;

namespace {

// includeFiles switches the POV formats to the ".inc" name; every format without a case of its own
// falls through to "output.vol".
const char* fixedOutputName(OutputFormat format, bool includeFiles) {
    switch (format) {
        case OutputFormat::PovObjects:
        case OutputFormat::PovBlob:
            return includeFiles ? "output.inc" : "output.pov";
        case OutputFormat::BlobSculptor:
            return "output.blb";
        case OutputFormat::DxfPolyface:
        case OutputFormat::Dxf3dFace:
            return "output.dxf";
        case OutputFormat::RawTriangles:
            return "output.raw";
        case OutputFormat::Vrml:
            return "output.wrl";
        case OutputFormat::SouthamptonArchive:
            return "output.swc";
        case OutputFormat::PovBlobSet:
        case OutputFormat::Vol:
            break;
        case OutputFormat::GltfBinary:
        case OutputFormat::GltfText:
        case OutputFormat::WavefrontObj:
        case OutputFormat::Ply:
        case OutputFormat::Stl:
        case OutputFormat::PngPreview:
            break;  // chosen only by the name given to -o
    }
    return "output.vol";
}

// The length of the folder part of a path, its last '/' included (0 for a bare name).
std::size_t folderLength(const std::string& path) {
    // For "a/b.pov" the slash is at 1, giving 2; for "b.pov" there is no slash, giving 0.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Why PATH cannot name an output file, as an errno value; 0 when it can.
int reasonPathCannotBeCreated(const std::string& path) {
    if (path.empty()) {
        return ENOENT;
    }
    const std::size_t folderEnd = folderLength(path);
    if (folderEnd == path.size()) {
        return EISDIR;  // "out/" names a folder, not a file in it
    }
    // A bare name is looked up in the current folder, so "x.pov" stats ".".
    const std::string folder = folderEnd == 0 ? "." : path.substr(0, folderEnd);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // errno still holds the reason stat failed, for instance ENOENT for a missing folder.
        return errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        return ENOTDIR;
    }
    // An existing directory at the path itself is refused; a missing file is fine, since it will
    // be created.
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    return 0;
}

}  // namespace

std::string withDigitBeforeExtension(const std::string& path, int digit) {
    const std::size_t nameStart = folderLength(path);
    const auto dot = path.rfind('.');
    // Only a dot after the folder part and after the name's first character counts, so "plant.pov"
    // with 3 gives "plant3.pov", "dir.v/plant" gives "dir.v/plant3" and ".pov" gives ".pov3".
    const std::size_t insertAt = dot != std::string::npos && dot > nameStart ? dot : path.size();
    return path.substr(0, insertAt) + std::to_string(digit) + path.substr(insertAt);
}

std::string runFilePath(RunFile file, int blobIndex) {
    const std::string& path = runSettings.outputPath;
    const bool fixed = !runSettings.outputPathGiven;
    switch (file) {
        case RunFile::Output:
            return fixed ? fixedOutputName(outputState.format, runSettings.povIncludeFiles) : path;
        case RunFile::BlobSetFile:
            if (fixed) {
                // Without -o the blob files are "output0".."output7" with ".inc" or ".pov",
                // following povIncludeFiles.
                return "output" + std::to_string(blobIndex) + (runSettings.povIncludeFiles ? ".inc" : ".pov");
            }
            return withDigitBeforeExtension(path, blobIndex);
        case RunFile::MutationFile:
            break;
    }
    // A non-empty override wins whether or not -o was given.
    if (!runFileOverrides.mutationPath.empty()) {
        return runFileOverrides.mutationPath;
    }
    // The folder part of outputPath with "mutation.ls"; an empty folder part gives the bare name.
    return path.substr(0, folderLength(path)) + "mutation.ls";
}

void requireOutputFolder() {
    if (!runSettings.outputPathGiven) {
        return;
    }
    const int reason = reasonPathCannotBeCreated(runSettings.outputPath);
    if (reason != 0) {
        // reason is the errno value that failOutputCreation reports with the path.
        failOutputCreation(runSettings.outputPath, reason);
    }
}

}  // namespace arborist
