// What every fuzz target shares: a scratch working directory for the files the program
// writes, silenced console chatter, command lines built from words, and a stage runner
// for which the program's fatal path is a clean ending.
#pragma once

#include "driver/console.h"
#include "support/command_line.h"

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

using testing::CommandLine;
using testing::startRun;

// The output format chosen by a byte of the input, modulo kOutputFormatChoices: none (VOL),
// -v, -b, -B, -O, -d, -3, -R, -V, -T, -Bc, or -o with the names out.glb, out.gltf, out.obj,
// out.ply, out.stl and out.png (a picture of 32 x 24). Adds the words to the command line.
constexpr unsigned kOutputFormatChoices = 17;
void addOutputFormat(std::vector<std::string>& words, unsigned choice);

// The options of the walk that a file target adds, chosen by one byte of the input: modulo
// kOutputFormatChoices the format (addOutputFormat); divided by it, bit 0 -g and bit 1 -Xe
// (the cube element, which the target copies into its scratch directory as e.vol).
void addWalkOptions(std::vector<std::string>& words, unsigned choice);

// Puts the process state back to its start, so that nothing of one input outlives it.
void finishRun();

// Runs one stage of the program between startRun and finishRun. The program's fatal
// ending (FatalError, thrown once the message is printed) is a clean ending.
template <typename Stage>
void runStage(CommandLine& commandLine, Stage&& stage) {
    startRun(commandLine);
    try {
        stage();
    } catch (const FatalError&) {
    }
    finishRun();
}

}  // namespace arborist::fuzz
