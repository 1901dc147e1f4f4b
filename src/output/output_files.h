// The output file(s) of a run: opening with the format's header, the state that every
// geometry writer shares, and closing with the trailer and the object count.
#pragma once

#include "output/output_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace arborist {

constexpr int kBlobSetFiles = 8;

struct OutputState {
    OutputFormat format = OutputFormat::Vol;
    std::FILE* outputStream = nullptr;
    std::FILE* blobStreams[kBlobSetFiles] = {};
    int32_t objectCount = 0;
    float lowestZ = 1.0e30f;
    bool drawingGroundPlane = false;  // while the ground plane goes to the polygon writer
};
extern OutputState outputState;

// The console line that echoes the name of an output file of the format ("Datafile       : %s\n").
const char* outputEchoLine(OutputFormat format);

// Opens the file(s) of outputState.format, echoes the name(s) and writes the header.
void openOutput();

// Writes the trailer, prints "Objects        : %ld\n", closes the file(s) and puts them in
// place of the final names; a stream whose writes failed ends the run with
// "Can't continue writing outputfile [name]: <reason>" and replaces nothing.
void closeOutput();

// Appends text to the single output file (the compartment lines of the neuron format).
void writeOutputText(const char* text, std::size_t length);

// Discards whatever is open, without trailers, and returns to the start state.
void resetOutputState();

}  // namespace arborist
