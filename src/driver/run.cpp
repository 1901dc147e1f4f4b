#include "driver/run.h"

#include "driver/console.h"
#include "driver/help.h"
#include "driver/input_file.h"
#include "driver/option_values.h"
#include "driver/options.h"
#include "driver/run_settings.h"
#include "driver/standard_descriptors.h"
#include "driver/warnings.h"
#include "driver/working_buffers.h"
#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "distributions/variates.h"
#include "lsystem/ls_reader.h"
#include "lsystem/mutation.h"
#include "lsystem/rewriting.h"
#include "lsystem/rule_table.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "mesh_formats/triangle_output.h"
#include "models/neuron_string.h"
#include "output/atomic_output.h"
#include "output/base_element.h"
#include "output/binary_io.h"
#include "output/blob_lines.h"
#include "output/ground_plane.h"
#include "output/output_files.h"
#include "output/output_format.h"
#include "output/output_paths.h"
#include "output/polygon_tables.h"
#include "output/primitives.h"
#include "output/write_behind.h"
#include "turtle/turtle_state.h"
#include "turtle/walk.h"

#include <bit>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

namespace arborist {

namespace {

constexpr const char* kDashedLine = "---------------------------------------------------------";
static_assert(std::char_traits<char>::length(kDashedLine) == 57);

void printBanner() {
    printMessage("%s\n", kDashedLine);
    printMessage("%s v%s (%s)\n", "Arborist Generator", kProgramVersion, "Sep 21 2001");
    printMessage("%s v%s\n", "\tbased on Ramulus", "5.0");
    printMessage("%s\n", kDashedLine);
}

void readStringSize() {
    std::string argument;
    if (!queryOption('S', argument)) {
        runSettings.stringSize = kDefaultStringSize;
        return;
    }
    long kilobytes = 0;
    const NumberParse parse = parseNumber(argument, kilobytes);
    if (parse == NumberParse::Nothing || kilobytes <= 0) {
        fatalError("String size [%s] of option -S is not a positive number of Kbytes",
                   argument.c_str());
    }
    if (parse == NumberParse::Start) {
        warnNotANumber('S', argument, std::to_string(kilobytes));
    }
    // A size too large to be had still fails at allocation, with the allocation's message.
    constexpr long kLargest = std::numeric_limits<int64_t>::max() / 1024;
    runSettings.stringSize = kilobytes > kLargest ? std::numeric_limits<int64_t>::max()
                                                  : static_cast<int64_t>(kilobytes) * 1024;
}

void readSeedingOptions() {
    RunSettings& s = runSettings;
    s.tildeAmountGiven = readOptionNumber('L', s.tildeAmount);
    seedRandom(s.tildeAmountGiven ? 0u : static_cast<uint32_t>(std::time(nullptr)));
    s.tAmountGiven = readOptionNumber('P', s.tAmount);
    if (s.tAmountGiven) {
        seedRandom(0);
    }
}

// The generator's seed for -s x on the ls road. The bits of the single-precision x alone (as
// the growth models take them) would do poorly: two states of this generator that differ
// only in their high bits go on differing only there, and the bits of 1, 2 and 3 differ only
// there (those of x and -x only in the sign bit, which gives the very same draws). A
// bijective mix spreads the difference over all the bits: every value of x still gives its
// own sequence, and -s 0 still gives seed 0, as -L and -P do.
uint32_t lsRoadSeed(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    bits ^= bits >> 16;
    bits *= 0x85ebca6bu;
    bits ^= bits >> 13;
    bits *= 0xc2b2ae35u;
    bits ^= bits >> 16;
    return bits;
}

}  // namespace

ModelSelectors readRunOptions() {
    RunSettings& s = runSettings;
    readOptionNumber('t', s.minThickness);
    readObjectLimit('p', s.polygonLimit);
    readSeedingOptions();
    readStringSize();
    s.baseElementEnabled = queryOption('X', s.baseElementName);
    s.linkBaseElements = queryOption('i');
    s.dxfPolyfaceOutput = queryOption('d');
    s.dxf3dFaceOutput = queryOption('3');
    s.rawOutput = queryOption('R');
    s.vrmlOutput = queryOption('V');
    s.swcOutput = queryOption('T');
    s.povMultiBlobOutput = queryOption('B');
    s.blbOutput = queryOption('O');
    s.povBlobOutput = queryOption('b');
    s.povObjectOutput = queryOption('v');
    s.povIncludeFiles = queryOption('c');
    if (s.povObjectOutput || s.povBlobOutput || s.povMultiBlobOutput || s.blbOutput) {
        s.baseElementEnabled = true;
    }
    ModelSelectors models;
    models.burke = queryOption('M');
    models.hillman = queryOption('H');
    models.tamori = queryOption('Y');
    s.seedGiven = readOptionNumber('s', s.seed);
    if (!s.seedGiven) {
        s.seed = 0.0f;
    } else if (!models.any()) {
        seedRandom(lsRoadSeed(s.seed));  // the growth-model road seeds its models itself
    }
    s.outputPathGiven = queryOption('o', s.outputPath);
    requireOutputFolder();
    requireOneOutputFormat(s);
    readPictureSize('W', s.pictureWidth, s.pictureHeight,
                    resolveOutputFormat(s) == OutputFormat::PngPreview);
    progressMeter.quiet = queryOption('q');
    return models;
}

// The growth-model road: the parameter file is read by the chosen model's reader,
// and the model writes the neuron into the L-string.
void runGrowthModelRoad(const ModelSelectors& models) {
    buildNeuron(readGrowthModelParameters(models));
}

GrowthModel readGrowthModelParameters(const ModelSelectors& models) {
    seedRandom(0);
    allocateWorkingBuffers();
    const std::string fileName = findFileName();
    const InputFile parameterFile = openInputFile(fileName, "Cannot find file");
    runSettings.angle = 0.7853982f;
    runSettings.segmentLength = 1.0f;
    runSettings.thickness = 1.0f;
    seedGrowthModels(std::bit_cast<uint32_t>(runSettings.seed));
    GrowthModel model = GrowthModel::Tamori;
    if (models.burke) {
        printMessage("Burke-system file  : %s\n", fileName.c_str());
        readBurkeParameters(parameterFile.get());
        model = GrowthModel::BurkeMarks;
    } else if (models.hillman) {
        printMessage("Hillman-system file  : %s\n", fileName.c_str());
        readHillmanParameters(parameterFile.get());
        model = GrowthModel::Hillman;
    } else {
        printMessage("Tamori-system file  : %s\n", fileName.c_str());
        readHillmanParameters(parameterFile.get());
    }
    requireReadSucceeded(parameterFile.get(), fileName);
    return model;
}

void buildNeuron(GrowthModel model) {
    runSettings.somaDiameter = static_cast<float>(buildNeuronString(model));
}

void runLsRoad() {
    readLsFile();
    long count = 0;
    if (readOptionNumber('u', 0, std::numeric_limits<int16_t>::max(), count)) {
        printMessage("Mutating       : ..");
        for (int i = 1; i <= count; ++i) {
            printMessage("\b\b%-2d", i);
            mutateRules();
        }
        printMessage("\n");
        saveMutationFile();
    }
    rewriteLString();
}

WalkOutcome writeOutput() {
    outputState.format = resolveOutputFormat(runSettings);
    const WalkOutcome outcome = interpretLString();
    if (queryOption('g')) {
        addGroundPlane();
    }
    closeOutput();
    return outcome;
}

WalkOutcome runArguments(int argumentCount, char** argumentVector) {
    setScannerArguments(argumentCount, argumentVector);
    setOptionString(kOptionString);
    switch (informationRequest()) {
        case InformationRequest::Help:
            printHelp();
            return {};
        case InformationRequest::Version:
            printVersion();
            return {};
        case InformationRequest::None:
            break;
    }
    printBanner();
    if (argumentCount < 2) {
        printUsage();
        fatalError("Need arguments\n");
    }
    for (int slot = 0; slot < kFileBufferSlots; ++slot) {
        allocateFileBuffer(slot);
    }
    const ModelSelectors models = readRunOptions();
    warnAboutWordsAfterFileName();
    if (models.any()) {
        runGrowthModelRoad(models);
    } else {
        runLsRoad();
    }
    const WalkOutcome outcome = writeOutput();
    warnAboutWalk(outcome, !models.any());
    printMessage("\n");
    return outcome;
}

int runProgram(int argumentCount, char** argumentVector) {
    // A closed descriptor 0, 1 or 2 would be taken by the next file opened, and the console
    // text would go into an output file.
    if (!openClosedStandardDescriptors()) {
        return 1;
    }
    removeOutputFilesOnSignals();
    try {
        runArguments(argumentCount, argumentVector);
        flushStandardOutput();  // whatever the run printed last (help and version too) must have reached it
        return 0;
    } catch (const FatalError& failure) {
        abandonBlobLines();     // no line thread writing into a stream about to be closed
        resetTriangleOutput();  // its scratch files closed, its unfinished files discarded
        discardOutputFiles();   // every output file: complete or absent
        return failure.exitStatus;
    }
}

void resetProcessState() {
    runSettings = RunSettings{};
    scannerState = ScannerState{};
    ruleTable = RuleTable{};
    randomState = RandomState{};
    resetVariates();
    resetParameterTable();
    resetConsole();
    resetTurtle();
    releaseWorkingBuffers();
    resetOutputState();
    resetBlobLines();
    resetWriteBehind();
    runFileOverrides = RunFileOverrides{};
    resetBinaryReadState();
    resetPolygonTables();
    resetLinkState();
    resetBaseElement();
}

}  // namespace arborist
