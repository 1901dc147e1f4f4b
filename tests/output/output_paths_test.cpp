/*
 * Checks how run file names are built. Without an output path each format has a fixed name, and
 * povIncludeFiles turns POV names into .inc. With a path, the output uses the path itself, a blob
 * set file's number goes before the last extension of the file name, and the mutation file sits in
 * the path's folder. useOutputPath resets the whole process state before each case, so no setting
 * from an earlier case carries over.
 */
#include "output/output_paths.h"

#include "driver/run.h"
#include "driver/run_settings.h"
#include "output/output_files.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

void useOutputPath(const char* path) {
    resetProcessState();
    // A null path leaves outputPathGiven false, so the fixed names apply.
    if (path != nullptr) {
        runSettings.outputPathGiven = true;
        runSettings.outputPath = path;
    }
}

TEST(OutputPaths, WithoutAPathEveryFileHasItsFixedName) {
    const std::pair<OutputFormat, const char*> cases[] = {
        {OutputFormat::Vol, "output.vol"},          {OutputFormat::PovObjects, "output.pov"},
        {OutputFormat::PovBlob, "output.pov"},      {OutputFormat::BlobSculptor, "output.blb"},
        {OutputFormat::DxfPolyface, "output.dxf"},  {OutputFormat::Dxf3dFace, "output.dxf"},
        {OutputFormat::RawTriangles, "output.raw"}, {OutputFormat::Vrml, "output.wrl"},
        {OutputFormat::SouthamptonArchive, "output.swc"}};
    for (const auto& [format, name] : cases) {
        useOutputPath(nullptr);
        outputState.format = format;
        EXPECT_EQ(runFilePath(RunFile::Output), name);
    }
    useOutputPath(nullptr);
    // Blob set file names take the index after "output"; the mutation file's name is fixed.
    EXPECT_EQ(runFilePath(RunFile::BlobSetFile, 0), "output0.pov");
    EXPECT_EQ(runFilePath(RunFile::MutationFile), "mutation.ls");
    // The include flag changes the extension of both the POV output and the blob set files.
    runSettings.povIncludeFiles = true;
    outputState.format = OutputFormat::PovObjects;
    EXPECT_EQ(runFilePath(RunFile::Output), "output.inc");
    EXPECT_EQ(runFilePath(RunFile::BlobSetFile, 7), "output7.inc");
}

TEST(OutputPaths, APathNamesTheOutputItsBlobFilesAndTheMutationFilesFolder) {
    struct Case {
        const char* path;
        const char* blobFile3;
        const char* mutationFile;
    };
    // The number goes before the last dot of the file name only. The dot in the folder "out.d" and
    // a name with no dot both get it at the end. A name that is only ".pov" gets it after the
    // extension. The folder is kept as written, doubled slash included.
    const Case cases[] = {
        {"plant.pov", "plant3.pov", "mutation.ls"},
        {"out/plant.pov", "out/plant3.pov", "out/mutation.ls"},
        {"out/plant", "out/plant3", "out/mutation.ls"},
        {"out.d/plant", "out.d/plant3", "out.d/mutation.ls"},
        {"a/b.c.pov", "a/b.c3.pov", "a/mutation.ls"},
        {"out/.pov", "out/.pov3", "out/mutation.ls"},
        {"/tmp//x.inc", "/tmp//x3.inc", "/tmp//mutation.ls"},
    };
    for (const Case& c : cases) {
        useOutputPath(c.path);
        outputState.format = OutputFormat::RawTriangles;
        EXPECT_EQ(runFilePath(RunFile::Output), c.path);
        // With a given path the include flag changes nothing: the path's extension is used as it
        // stands.
        runSettings.povIncludeFiles = true;  // the path's own extension stands
        EXPECT_EQ(runFilePath(RunFile::BlobSetFile, 3), c.blobFile3);
        EXPECT_EQ(runFilePath(RunFile::MutationFile), c.mutationFile);
    }
}

}  // namespace
}  // namespace arborist
