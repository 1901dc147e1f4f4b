#include "driver/run.h"

#include "driver/console.h"
#include "driver/input_file.h"
#include "driver/option_values.h"
#include "driver/options.h"
#include "driver/run_settings.h"
#include "driver/standard_descriptors.h"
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
#include "models/neuron_string.h"
#include "output/atomic_output.h"
#include "output/base_element.h"
#include "output/binary_io.h"
#include "output/ground_plane.h"
#include "output/output_files.h"
#include "output/output_format.h"
#include "output/polygon_tables.h"
#include "output/primitives.h"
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
    printMessage("%s v%s (%s)\n", "Arborist Generator", "1.08", "Sep 21 2001");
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
    if (std::sscanf(argument.c_str(), "%ld", &kilobytes) != 1 || kilobytes <= 0) {
        fatalError("String size [%s] of option -S is not a positive number of Kbytes",
                   argument.c_str());
    }
    // A size too large to be had still fails at allocation, with the allocation's message.
    constexpr long kLargest = std::numeric_limits<int64_t>::max() / 1024;
    runSettings.stringSize = kilobytes > kLargest ? std::numeric_limits<int64_t>::max()
                                                  : static_cast<int64_t>(kilobytes) * 1024;
}

void readSeedingOptions() {
    RunSettings& s = runSettings;
    s.tildeAmountGiven = readFiniteOption('L', s.tildeAmount);
    seedRandom(s.tildeAmountGiven ? 0u : static_cast<uint32_t>(std::time(nullptr)));
    s.tAmountGiven = readFiniteOption('P', s.tAmount);
    if (s.tAmountGiven) {
        seedRandom(0);
    }
}

}  // namespace

ModelSelectors readRunOptions() {
    RunSettings& s = runSettings;
    readFiniteOption('t', s.minThickness);
    long polygonLimit = s.polygonLimit;
    if (readWholeOption('p', std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                        polygonLimit)) {
        s.polygonLimit = static_cast<int32_t>(polygonLimit);
    }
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
    s.seedGiven = readFiniteOption('s', s.seed);
    if (!s.seedGiven) {
        s.seed = 0.0f;
    }
    return models;
}

// The growth-model road: the parameter file is read by the chosen model's reader,
// and the model writes the neuron into the L-string.
void runGrowthModelRoad(const ModelSelectors& models) {
    seedRandom(0);
    allocateWorkingBuffers();
    const std::string fileName = findFileName();
    const InputFile parameterFile = openInputFile(fileName, "Cannot find file");
    runSettings.angle = 0.7853982f;
    runSettings.segmentLength = 1.0f;
    runSettings.thickness = 1.0f;
    seedGrowthModels(std::bit_cast<uint32_t>(runSettings.seed));
    GrowthModel model = GrowthModel::BurkeMarks;
    if (models.burke) {
        printMessage("Burke-system file  : %s\n", fileName.c_str());
        readBurkeParameters(parameterFile.get());
    } else if (models.hillman) {
        printMessage("Hillman-system file  : %s\n", fileName.c_str());
        readHillmanParameters(parameterFile.get());
        model = GrowthModel::Hillman;
    } else {
        printMessage("Tamori-system file  : %s\n", fileName.c_str());
        readHillmanParameters(parameterFile.get());
        model = GrowthModel::Tamori;
    }
    requireReadSucceeded(parameterFile.get(), fileName);
    runSettings.somaDiameter = static_cast<float>(buildNeuronString(model));
}

void runLsRoad() {
    readLsFile();
    long count = 0;
    if (readWholeOption('u', 0, std::numeric_limits<int16_t>::max(), count)) {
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

void writeOutput() {
    outputState.format = resolveOutputFormat(runSettings);
    interpretLString();
    if (queryOption('g')) {
        addGroundPlane();
    }
    closeOutput();
}

namespace {

void run(int argumentCount, char** argumentVector) {
    setScannerArguments(argumentCount, argumentVector);
    printBanner();
    if (argumentCount < 2) {
        printUsage();
        fatalError("Need arguments\n");
    }
    setOptionString(kOptionString);
    for (int slot = 0; slot < kFileBufferSlots; ++slot) {
        allocateFileBuffer(slot);
    }
    const ModelSelectors models = readRunOptions();
    if (models.any()) {
        runGrowthModelRoad(models);
    } else {
        runLsRoad();
    }
    writeOutput();
    printMessage("\n");
    flushStandardOutput();
}

}  // namespace

int runProgram(int argumentCount, char** argumentVector) {
    // A closed descriptor 0, 1 or 2 would be taken by the next file opened, and the console
    // text would go into an output file.
    if (!openClosedStandardDescriptors()) {
        return 1;
    }
    removeOutputFilesOnSignals();
    try {
        run(argumentCount, argumentVector);
        return 0;
    } catch (const FatalError& failure) {
        discardOutputFiles();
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
    resetBinaryReadState();
    resetPolygonTables();
    resetLinkState();
    resetBaseElement();
}

}  // namespace arborist
