/*
 * Checks the output stage's file handling. It covers which format a run's settings choose, and the
 * file name, console echo, header and trailer each format writes. It also covers the base-element
 * block in the polyface header, the eight-file blob set, one stream shared by text and polygons,
 * and replacing an existing file. The fatal messages for a file that cannot be created and for a
 * full disk are checked too. Every test runs inside an OutputSession, which resets process state,
 * works in a scratch directory and reads a file from its temporary copy while it is still open.
 * The failure tests show the named file changes only when a close succeeds: after a failed open or
 * close, an earlier file is left as it was and a partial blob set leaves nothing behind.
 */
#include "output/output_files.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "output/base_element.h"
#include "output/output_format.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>

namespace arborist {
namespace {

using testing::captureOutput;
using testing::fixture;
using testing::framedError;
using testing::OutputSession;
using testing::runCatchingFatal;
using testing::setFaces;
using testing::setVertices;

// The VRML text opening writes. The empty-run case adds the single closing brace that closing
// writes after it.
const char* const kVrmlHeader =
    "#VRML V1.0 ascii\n\nSeparator {\n\tShapeHints {\n\t\tvertexOrdering UNKNOWN_ORDERING\n"
    "\t\tshapeType UNKNOWN_SHAPE_TYPE\n\t\tfaceType CONVEX\n\t\tcreaseAngle 0.5\n\t}\n"
    "\tDirectionalLight {\n\t\tdirection -0.3 -0.6 -0.9\n\t}\n";
// The one line each blob set file holds after a run with no blobs; the disk-full test also uses it
// as plain filler text.
const char* const kBlobComponent = "component 1.0 1.0 <0, 0, 0>\n";

// ---- reads correctly: the format of a run ----

TEST(OutputFormatChoice, FirstFormatOptionInPrecedenceOrderWins) {
    // A pointer to one RunSettings flag, paired with the format that flag selects.
    struct Case {
        bool RunSettings::*flag;
        OutputFormat format;
    };
    // Rows are in precedence order, so each row must beat every row below it.
    const Case cases[] = {
        {&RunSettings::povObjectOutput, OutputFormat::PovObjects},
        {&RunSettings::povBlobOutput, OutputFormat::PovBlob},
        {&RunSettings::povMultiBlobOutput, OutputFormat::PovBlobSet},
        {&RunSettings::blbOutput, OutputFormat::BlobSculptor},
        {&RunSettings::dxfPolyfaceOutput, OutputFormat::DxfPolyface},
        {&RunSettings::dxf3dFaceOutput, OutputFormat::Dxf3dFace},
        {&RunSettings::rawOutput, OutputFormat::RawTriangles},
        {&RunSettings::vrmlOutput, OutputFormat::Vrml},
        {&RunSettings::swcOutput, OutputFormat::SouthamptonArchive},
    };
    // With no format flag set at all, the run falls back to Vol.
    EXPECT_EQ(resolveOutputFormat(RunSettings{}), OutputFormat::Vol);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RunSettings settings;
        // Setting povIncludeFiles in every row shows it picks no format of its own.
        settings.povIncludeFiles = true;  // -c names files only
        // Every later option given as well: the earlier one still wins.
        for (std::size_t j = i; j < std::size(cases); ++j) {
            // Row i and every later row are switched on together, so only precedence can make row
            // i's format the answer.
            settings.*cases[j].flag = true;
        }
        EXPECT_EQ(resolveOutputFormat(settings), cases[i].format) << "row " << i + 1;
    }
}

// ---- writes correctly: files, echo lines, headers and trailers ----

TEST(OutputFiles, EachFormatWritesItsFileEchoHeaderAndTrailer) {
    struct Case {
        OutputFormat format;
        bool includeFiles;
        const char* fileName;
        const char* echo;
        std::string text;  // header and trailer of a run that draws nothing
    };
    // The include flag turns .pov into .inc for the POV rows, but the raw and Vol rows keep their
    // own extensions. The Vol row expects binary bytes, built with bytesOf, even for an empty run.
    // The POV, raw and archive files of an empty run are empty.
    const Case cases[] = {
        {OutputFormat::PovObjects, false, "output.pov", "Pov file       : output.pov\n", ""},
        {OutputFormat::PovObjects, true, "output.inc", "Pov file       : output.inc\n", ""},
        {OutputFormat::PovBlob, true, "output.inc", "Pov file       : output.inc\n", ""},
        {OutputFormat::BlobSculptor, true, "output.blb", "Blob file      : output.blb\n",
         "[blob]\nThreshold = 0.5\n"},
        {OutputFormat::DxfPolyface, false, "output.dxf", "Dxf file       : output.dxf\n",
         "999\nRamulus\n999\nPolyline Polyface Meshes\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
        {OutputFormat::Dxf3dFace, false, "output.dxf", "Dxf file       : output.dxf\n",
         "999\nRamulus\n999\n3d Faces List\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
        {OutputFormat::RawTriangles, true, "output.raw", "Raw file       : output.raw\n", ""},
        {OutputFormat::Vrml, false, "output.wrl", "VRML file      : output.wrl\n",
         std::string(kVrmlHeader) + "}\n"},
        {OutputFormat::SouthamptonArchive, false, "output.swc",
         "Turner Southampton Archive file      : output.swc\n", ""},
        {OutputFormat::Vol, true, "output.vol", "Datafile       : output.vol\n",
         testing::bytesOf("0B 00003442 00003442 0000B442 00003442 00000000 0000 0000 6400 B80B 0000")},
    };
    for (const Case& c : cases) {
        OutputSession session(c.format);
        runSettings.povIncludeFiles = c.includeFiles;
        // open returns what went to the console, which is the file's echo line.
        EXPECT_EQ(session.open(), c.echo);
        // Closing prints the object count, zero here because nothing was drawn.
        EXPECT_EQ(session.close(), "Objects        : 0\n");
        EXPECT_EQ(session.contents(c.fileName), c.text) << c.fileName;
        // After the close the single stream pointer is back to null.
        EXPECT_EQ(outputState.outputStream, nullptr);
    }
}

// With a base element loaded, the polyface file gains TABLES and BLOCKS sections ahead of the
// otherwise unchanged ENTITIES section and trailer.
TEST(OutputFiles, PolyfaceHeaderDefinesTheBaseElementAsABlock) {
    OutputSession session(OutputFormat::DxfPolyface);
    runSettings.baseElementEnabled = true;
    runSettings.baseElementName = fixture("output/two_vertex_element");
    // The element is read from the fixture before the session opens the file.
    loadBaseElement();
    session.open();
    session.close();
    // The block's polyline carries the fixture's two vertices (0.5, 0, 0) and (0, 0.25, 1) and one
    // face record, all on layer 0.
    EXPECT_EQ(session.contents("output.dxf"),
              "999\nRamulus\n999\nPolyline Polyface Meshes\n"
              "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n70\n4\n0\nAPPID\n2\nRAMULUS\n70\n0\n"
              "0\nENDTAB\n0\nENDSEC\n"
              "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nBLOCK\n70\n0\n"
              "10\n0.0\n20\n0.0\n30\n0.0\n3\nBLOCK\n"
              "0\nPOLYLINE\n66\n1\n8\n0\n62\n0\n70\n64\n"
              "1001\nRAMULUS\n1071\n18500\n1070\n11003\n1000\n<byblock>\n1070\n10999\n"
              "0\nVERTEX\n8\n0\n62\n0\n10\n0.5\n20\n0\n30\n0\n70\n192\n"
              "0\nVERTEX\n8\n0\n62\n0\n10\n0\n20\n0.25\n30\n1\n70\n192\n"
              "0\nVERTEX\n8\n0\n62\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n2\n74\n1\n"
              "0\nSEQEND\n8\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
              "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

TEST(OutputFiles, BlobSetOpensEightFilesEachWithItsComponentLine) {
    // Both extension choices are run, each in its own fresh session.
    for (const bool includeFiles : {false, true}) {
        OutputSession session(OutputFormat::PovBlobSet);
        runSettings.povIncludeFiles = includeFiles;
        const std::string extension = includeFiles ? ".inc" : ".pov";
        std::string echo;
        // Files are numbered 0 to 7 and echoed one line each, in that order.
        for (int i = 0; i < 8; ++i) {
            echo += "Pov file       : output" + std::to_string(i) + extension + "\n";
        }
        EXPECT_EQ(session.open(), echo);
        // The blob set writes only through blobStreams, so the single stream stays null.
        EXPECT_EQ(outputState.outputStream, nullptr);
        // The count is set by hand to show close prints whatever objectCount holds.
        outputState.objectCount = 12;
        EXPECT_EQ(session.close(), "Objects        : 12\n");
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(session.contents("output" + std::to_string(i) + extension), kBlobComponent);
            // Closing leaves each of the eight streams null.
            EXPECT_EQ(outputState.blobStreams[i], nullptr);
        }
    }
}

TEST(OutputFiles, CompartmentTextAndPolygonsShareTheOneStreamInOrder) {
    OutputSession session(OutputFormat::RawTriangles);
    session.open();
    // The second argument is the text's length in bytes, 6 for "first\n".
    writeOutputText("first\n", 6);
    setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The repeated fourth index makes this face a triangle, written as one raw line.
    setFaces({{{1, 2, 3, 3}}});
    // Arguments are vertex count, face count and colour: three vertices, one face, colour 2.
    writePolygons(3, 1, 2);
    writeOutputText("last\n", 5);
    EXPECT_EQ(session.close(), "Objects        : 1\n");
    // The polygon line sits between the two texts, in call order, with no separator added.
    EXPECT_EQ(session.contents("output.raw"), "first\n0 0 0 1 0 0 0 1 0\nlast\n");
}

TEST(OutputFiles, AnExistingFileIsReplaced) {
    OutputSession session(OutputFormat::RawTriangles);
    // The old text is longer than anything the new run writes, so a leftover tail would show in
    // the result.
    testing::writeFile(session.directory().file("output.raw"), "old contents that are longer\n");
    session.open();
    session.close();
    // An empty raw run replaces the old file whole, leaving it empty.
    EXPECT_EQ(session.contents("output.raw"), "");
}

// ---- rejects with this message ----

TEST(OutputFiles, RejectsAFileThatCannotBeCreated) {
    {
        OutputSession session(OutputFormat::RawTriangles);
        // A directory under the output file's name makes creating the file fail.
        std::filesystem::create_directory(session.directory().file("output.raw"));
        // Runs openOutput, catching the fatal error and the console text printed before it.
        const auto outcome = runCatchingFatal(openOutput);
        EXPECT_TRUE(outcome.fatal);
        // The echo line comes out before the failure, and the system's reason follows the file
        // name.
        EXPECT_EQ(outcome.output,
                  "Raw file       : output.raw\n" + framedError("Cannot open file [output.raw]: Is a directory"));
    }
    {
        OutputSession session(OutputFormat::PovBlobSet);
        // Only the fourth file of the set is blocked.
        std::filesystem::create_directory(session.directory().file("output3.pov"));
        const auto outcome = runCatchingFatal(openOutput);
        EXPECT_TRUE(outcome.fatal);
        // Files 0 to 3 are echoed in order; the error comes at file 3 and file 4 is never tried.
        EXPECT_EQ(outcome.output,
                  "Pov file       : output0.pov\nPov file       : output1.pov\nPov file       : output2.pov\n"
                  "Pov file       : output3.pov\n" +
                      framedError("Cannot open file [output3.pov]: Is a directory"));
        // Resetting discards the blob files opened before the failure.
        resetOutputState();  // what the run does on its way out
        // The set is written whole or not at all: nothing of it is left.
        for (const char* name : {"output0.pov", "output2.pov", "output4.pov"}) {
            EXPECT_FALSE(std::filesystem::exists(session.directory().file(name))) << name;
        }
        // The scratch directory holds exactly one entry afterwards.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(session.directory().path()),
                                std::filesystem::directory_iterator()),
                  1);  // only the folder output3.pov
    }
}

// A full disk: the open output file's descriptor is pointed at /dev/full. (A link to
// /dev/full under the output's name no longer does it: the finished file replaces the link
// instead of writing through it.)
using testing::fillDiskUnder;

// Text placed under the output name beforehand; a failed close must leave it unchanged.
const char* const kEarlierOutput = "the output of an earlier run\n";

// Writes one quad over four vertices count times, one writePolygons call of one face each time.
void drawQuads(int count) {
    setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    setFaces({{{1, 2, 3, 4}}});
    for (int i = 0; i < count; ++i) {
        writePolygons(4, 1, 2);
    }
}

TEST(OutputFiles, RejectsAFullDiskWhenTheFileIsClosed) {
    struct Case {
        OutputFormat format;
        const char* fileName;
        const char* objects;
    };
    // In the blob set, file 5 gets the full disk. The count is 0 because polygons add no objects
    // in blob formats.
    const Case cases[] = {
        {OutputFormat::Vol, "output.vol", "Objects        : 3\n"},
        {OutputFormat::RawTriangles, "output.raw", "Objects        : 3\n"},
        {OutputFormat::Vrml, "output.wrl", "Objects        : 3\n"},
        {OutputFormat::SouthamptonArchive, "output.swc", "Objects        : 3\n"},
        {OutputFormat::PovBlobSet, "output5.pov", "Objects        : 0\n"},  // no polygons in blobs
    };
    for (const Case& c : cases) {
        OutputSession session(c.format);
        testing::writeFile(session.directory().file(c.fileName), kEarlierOutput);
        session.open();
        // Picks the stream whose bytes will hit the full device: blob file 5 for the set,
        // otherwise the single stream.
        std::FILE* filled = c.format == OutputFormat::PovBlobSet ? outputState.blobStreams[5]
                                                                 : outputState.outputStream;
        // From here on, any write through this stream's descriptor fails with no space left.
        fillDiskUnder(filled);
        // Three quads fit in the buffer, so the failure first shows when the close writes it out.
        drawQuads(3);  // stays in the buffer until the close
        writeOutputText("1 1 0 0 0 1 -1\n", 15);
        // Puts pending bytes in every format's buffer, including the blob file, which gets no
        // polygons.
        std::fputs(kBlobComponent, filled);  // text in every format's buffer, blob files included
        const auto outcome = runCatchingFatal(closeOutput);
        EXPECT_TRUE(outcome.fatal) << c.fileName;
        // The object count is printed before the error, so closing reports the count and then
        // fails on the flush.
        EXPECT_EQ(outcome.output,
                  c.objects + framedError(std::string("Can't continue writing outputfile [") + c.fileName +
                                          "]: No space left on device"))
            << c.fileName;
        // The earlier output survives because the temporary file is dropped rather than put in
        // place.
        EXPECT_EQ(session.contents(c.fileName), kEarlierOutput) << c.fileName;
        // For the blob set, no file of the set appears; for the other formats, no such file was
        // ever involved.
        EXPECT_FALSE(std::filesystem::exists(session.directory().file("output0.pov"))) << c.fileName;
    }
}

TEST(OutputFiles, RejectsAFullDiskAsSoonAsTheBufferIsWritten) {
    for (const OutputFormat format : {OutputFormat::Vol, OutputFormat::RawTriangles}) {
        OutputSession session(format);
        session.open();
        fillDiskUnder(outputState.outputStream);
        int exitStatus = 0;
        const std::string printed = captureOutput([&] {
            try {
                // Two thousand quads outgrow the buffer, so a write fails in the middle of
                // drawing, not at the close.
                drawQuads(2000);  // far more than the 30720-byte buffer holds
            } catch (const FatalError& failure) {
                // The fatal error carries the exit status the run would end with.
                exitStatus = failure.exitStatus;
            }
        });
        EXPECT_EQ(exitStatus, 1);
        EXPECT_EQ(printed, framedError(std::string("Can't continue writing outputfile [") +
                                       (format == OutputFormat::Vol ? "output.vol" : "output.raw") +
                                       "]: No space left on device"));
        // Fewer than 2000 objects counted shows drawing stopped once a buffered write failed.
        EXPECT_LT(outputState.objectCount, 2000);
    }
}

}  // namespace
}  // namespace arborist
