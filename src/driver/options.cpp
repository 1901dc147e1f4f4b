/*
 * Scans the command line in the getopt manner, keeping its whole progress in the one global
 * scannerState. setScannerArguments empties that state, including the option string, so
 * setOptionString has to come after it. scanStep does one step and returns any fault as data.
 * nextOption turns faults into fatal errors, while fileNameIndex and informationRequest call
 * scanStep directly so that they never stop the run. Every query starts with restartScan, so
 * queries can come in any order and any number of times.
 */
#include "driver/options.h"

#include "driver/console.h"

#include <cstring>

namespace arborist {

ScannerState scannerState;

void setScannerArguments(int argumentCount, char** argumentVector) {
    scannerState = ScannerState{};
    scannerState.argumentCount = argumentCount;
    scannerState.argumentVector = argumentVector;
}

void setOptionString(const char* optionString) {
    scannerState.optionString = optionString;
}

namespace {

// Index 1 skips the program's path in the argument vector.
void restartScan() {
    scannerState.wordIndex = 1;
    scannerState.positionInWord = nullptr;
    scannerState.argumentText.clear();
}

// ':' marks a letter that takes an argument; it is not a letter itself.
bool isOptionLetter(char letter, bool& takesArgument) {
    if (letter == ':' || letter == '\0') {
        return false;
    }
    const std::string& letters = scannerState.optionString;
    const auto found = letters.find(letter);
    if (found == std::string::npos) {
        return false;
    }
    takesArgument = found + 1 < letters.size() && letters[found + 1] == ':';
    return true;
}

}  // namespace

namespace {

// What one step of the scan found: an option letter (its argument in the scanner state), the
// no-option marker, the end marker, or a word that the scanner cannot read.
enum class ScanFault { None, UnknownLetter, NoArgument, OptionInsteadOfArgument };

// found defaults to kEndOfOptions, so a brace such as {kLoneDash} leaves fault at None.
struct ScanStep {
    int found = kEndOfOptions;
    ScanFault fault = ScanFault::None;
    char letter = 0;
};

ScanStep scanStep() {
    ScannerState& s = scannerState;
    if (s.positionInWord == nullptr) {
        // A word that does not begin with '-' ends the options without being consumed, so
        // wordIndex is left pointing at the file name. A word that begins with "--" is consumed
        // and also ends the options, which is how --help and --version stay apart from the
        // letters.
        if (s.wordIndex >= s.argumentCount || s.argumentVector[s.wordIndex][0] != '-') {
            return {kEndOfOptions};
        }
        s.positionInWord = s.argumentVector[s.wordIndex] + 1;
        ++s.wordIndex;
        if (*s.positionInWord == '-') {
            s.positionInWord = nullptr;
            return {kEndOfOptions};
        }
    }
    const char letter = *s.positionInWord;
    if (letter == '\0') {
        s.positionInWord = nullptr;
        // A lone "-" is consumed and returned as 0, which no letter in a C option string can be.
        return {kLoneDash};
    }
    bool takesArgument = false;
    if (!isOptionLetter(letter, takesArgument)) {
        return {kEndOfOptions, ScanFault::UnknownLetter, letter};
    }
    if (takesArgument) {
        if (s.positionInWord[1] != '\0') {
            s.argumentText = s.positionInWord + 1;
        } else if (s.wordIndex >= s.argumentCount) {
            return {kEndOfOptions, ScanFault::NoArgument, letter};
        } else if (s.argumentVector[s.wordIndex][0] == '-') {
            return {kEndOfOptions, ScanFault::OptionInsteadOfArgument, letter};
        } else {
            s.argumentText = s.argumentVector[s.wordIndex];
            ++s.wordIndex;
        }
        s.positionInWord = nullptr;
    } else {
        s.argumentText.clear();
        ++s.positionInWord;
        if (*s.positionInWord == '\0') {
            s.positionInWord = nullptr;
        }
    }
    // The cast through unsigned char keeps a letter above 127 positive, so it can never equal
    // kEndOfOptions.
    return {static_cast<unsigned char>(letter), ScanFault::None, letter};
}

}  // namespace

int nextOption() {
    const ScanStep step = scanStep();
    switch (step.fault) {
        case ScanFault::UnknownLetter:
            fatalError("Option -%c not known", step.letter);
        case ScanFault::NoArgument:
            fatalError("No argument for option -%c", step.letter);
        case ScanFault::OptionInsteadOfArgument:
            fatalError("No argument for option -%c but found %s instead", step.letter,
                       scannerState.argumentVector[scannerState.wordIndex]);
        case ScanFault::None:
            break;
    }
    return step.found;
}

bool queryOption(char letter, std::string& argument) {
    restartScan();
    // A fault met before the letter is found stops the run through nextOption, even while another
    // letter is being asked for. The argument is copied out before returning because the next
    // query overwrites argumentText.
    for (int found = nextOption(); found != kEndOfOptions; found = nextOption()) {
        if (found == static_cast<unsigned char>(letter)) {
            argument = scannerState.argumentText;
            return true;
        }
    }
    argument.clear();
    return false;
}

bool queryOption(char letter) {
    std::string ignored;
    return queryOption(letter, ignored);
}

int fileNameIndex() {
    restartScan();
    ScanStep step;
    do {
        step = scanStep();
    } while (step.found != kEndOfOptions);
    // A fault counts as no file name, even when words follow it.
    const bool named = step.fault == ScanFault::None && scannerState.wordIndex < scannerState.argumentCount;
    return named ? scannerState.wordIndex : 0;
}

std::string findFileName() {
    restartScan();
    // For "prog -r 5 tree.ls", -r takes 5 as its argument, tree.ls does not begin with '-', and
    // wordIndex 3 names it.
    while (nextOption() != kEndOfOptions) {
    }
    if (scannerState.wordIndex >= scannerState.argumentCount) {
        fatalError("Ran out of arguments before finding file name");
    }
    return scannerState.argumentVector[scannerState.wordIndex];
}

InformationRequest informationRequest() {
    restartScan();
    ScanStep step;
    bool help = false;
    do {
        step = scanStep();
        help = help || step.found == 'h';
    } while (step.found != kEndOfOptions);
    const ScannerState& s = scannerState;
    // For "prog --help", the "--" word is consumed and wordIndex reaches 2, the count, so the
    // result is Help. "prog -h tree.ls" leaves tree.ls unread, so the result is None.
    if (step.fault != ScanFault::None || s.wordIndex < s.argumentCount || s.argumentCount < 2) {
        return InformationRequest::None;  // a run: it reads the file or reports the faulty word
    }
    // The last word ended the options, and no file name follows it.
    const std::string last = s.argumentVector[s.argumentCount - 1];
    if (last == "--help" || help) {
        return InformationRequest::Help;
    }
    return last == "--version" ? InformationRequest::Version : InformationRequest::None;
}

namespace {

struct UsageLine {
    const char* format;
    const char* tag;
};

// Printed in this order, with each format's %s filled by its tag.
constexpr UsageLine kUsageLines[] = {
    {"%s \tnone      (default) output Glimmer VOL file\n", "vol"},
    {"%s \t-v        output POV object file\n", "pov"},
    {"%s \t-b        output POV blob file\n", "pov"},
    {"%s \t-B        output multiple POV blob files\n", "pov"},
    {"%s \t-c        output inc files instead of pov files\n", "pov"},
    {"%s \t-d        output polyface meshes DXF file\n", "dxf"},
    {"%s \t-3        output 3dfaces DXF file\n", "dxf"},
    {"%s \t-R        output triangles in RAW file\n", "raw"},
    {"%s \t-O        output Blob Sculptor BLB file\n", "blb"},
    {"%s \t-V        output VRML world file\n", "wrl"},
    {"%s \t-X [name] use name.vol as base element\n", "base"},
    {"%s \t-i        link base elements together\n", "base"},
    {"%s \t-S [num]  set string size to num Kbytes\n", "set"},
    {"%s \t-t [num]  set minimum thickness\n", "set"},
    {"%s \t-r [num]  overrule recursion depth\n", "set"},
    {"%s \t-a [num]  overrule angle\n", "set"},
    {"%s \t-u [num]  mutate [num] times\n", "ls"},
    {"%s \t-l        show final L-string\n", "ls"},
    {"%s \t-g        add ground plane\n", "ls"},
    {"%s \t-L [num]  set amount for ~ command\n", "ls"},
    {"%s \t-P [num]  set amount for t command\n", "ls"},
    {"%s \t-p [num]  limit polygons to [num]\n", "limit"},
    {"%s \t-M        use Burke-Marks algorithm\n", "bur"},
    {"%s \t-H        use Hillman algorithm\n", "hil"},
    {"%s \t-Y        use Tamori algorithm\n", "tam"},
    {"%s \t-e        extend also with Hillman and Tamori algorithm\n", "ext"},
    {"%s \t-T        output in Southampton Archive format\n", "swc"},
    {"%s \t-G        output in GENESIS format\n", "p"},
    {"%s \t-N        output in NEURON format\n", "???"},
    {"%s \t-m [name] morphometric measurement of a Southampton Archive file\n", "swc"},
    {"%s \t-2        use Burke's model 2 algorithm\n", "???"},
    {"%s \t-D        use generic developer algorithm\n", "???"},
    {"%s \t-s [num]  set random number generator seed to num\n", "???"},
};

}  // namespace

void printUsage() {
    const char* path = scannerState.argumentCount > 0 ? scannerState.argumentVector[0] : "";
    // %.511s caps how much of the program's path is printed.
    printMessage("%.511s [options] ls-filename\n\n", path);
    for (const UsageLine& line : kUsageLines) {
        printMessage(line.format, line.tag);
    }
}

}  // namespace arborist
