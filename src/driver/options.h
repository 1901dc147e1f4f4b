// The command-line option scanner. Every query scans the command line again from
// its first word, so callers ask for exactly the letters they need, when they need them.
#pragma once

#include <string>

namespace arborist {

// The letters of the core, then -o (the output's path), -q (no progress meter) and -W (the
// size of a PNG picture).
constexpr const char* kOptionString = "VP:OhL:S:iecBbRd3vX:p:t:u:r:a:glHTYMs:o:qW:";

struct ScannerState {
    int argumentCount = 0;
    char** argumentVector = nullptr;
    std::string optionString;
    int wordIndex = 1;
    const char* positionInWord = nullptr;  // null: the next step starts a new word
    std::string argumentText;
};
extern ScannerState scannerState;

constexpr int kEndOfOptions = -1;
constexpr int kLoneDash = 0;

void setScannerArguments(int argumentCount, char** argumentVector);
void setOptionString(const char* optionString);

int nextOption();

// Whether the letter is on the command line; its argument (empty for letters without one)
// goes to argument. The first occurrence of a letter wins.
bool queryOption(char letter, std::string& argument);
bool queryOption(char letter);

// The first word after the options.
std::string findFileName();

// Where that word stands in the argument vector; 0 when there is none or the scan cannot
// read a word before it. Never ends the run.
int fileNameIndex();

// What a command line without a file name asks for instead of a run: the help text
// (--help as the last word, or -h among the options) or the version (--version as the
// last word). Never ends the run: a line the scanner cannot read asks for nothing.
enum class InformationRequest { None, Help, Version };
InformationRequest informationRequest();

void printUsage();

}  // namespace arborist
