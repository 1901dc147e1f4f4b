// What every fuzz target shares: a scratch working directory for the files the program
// writes, silenced console chatter, command lines built from words, and a stage runner
// for which the program's fatal path is a clean ending.
#pragma once

#include "driver/console.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arborist::fuzz {

// Called from LLVMFuzzerInitialize. Makes the path arguments of libFuzzer absolute, then
// moves into a fresh scratch directory (on /dev/shm when there is one) that is removed at
// exit, and sends standard output to /dev/null.
void startFuzzing(int* argc, char*** argv);

// Writes the bytes to a file of the scratch directory.
void writeFile(const char* name, std::string_view contents);
void writeFile(const char* name, const uint8_t* data, std::size_t size);

// Copies a test fixture (tests/fixtures/<path>) into the scratch directory under name.
void copyFixture(const char* path, const char* name);

// An argument vector for the option scanner; word 0 is the program's name.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> words);
    CommandLine(const CommandLine&) = delete;  // the scanner keeps pointers into the words
    CommandLine& operator=(const CommandLine&) = delete;
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// Starts from the state at program start with the command line in the option scanner.
void prepareRun(CommandLine& commandLine);

// Puts the process state back to its start, so that nothing of one input outlives it.
void finishRun();

// Runs one stage of the program between prepareRun and finishRun. The program's fatal
// ending (FatalError, thrown once the message is printed) is a clean ending.
template <typename Stage>
void runStage(CommandLine& commandLine, Stage&& stage) {
    prepareRun(commandLine);
    try {
        stage();
    } catch (const FatalError&) {
    }
    finishRun();
}

}  // namespace arborist::fuzz
