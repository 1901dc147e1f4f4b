/*
 * Starts and finishes the bounded text appender and holds its fatal errors. startNeuronBuild keeps
 * the buffer's last byte for the terminator that finishNeuronBuild writes. The header's appenders
 * stop at limit and call neuronDoesNotFit or numberNotFinite, which end the run with a message
 * naming option -S or the type being grown.
 */
#include "models/neuron_build.h"

#include "distributions/parameter_error.h"
#include "driver/console.h"

namespace arborist {

void startNeuronBuild(NeuronBuild& build, char* buffer, int64_t capacity) {
    build.begin = buffer;
    build.cursor = buffer;
    // A capacity of 0 or less makes limit equal to begin, so any append of one or more bytes ends
    // the run.
    build.limit = buffer + (capacity > 0 ? capacity - 1 : 0);
    build.capacity = capacity;
    build.type = -1;
    build.pendingBranches.clear();
    if (capacity > 0) {
        buffer[0] = '\0';
    }
}

int64_t finishNeuronBuild(NeuronBuild& build) {
    // A build that was never started, or a cursor past limit, ends the run before the terminator
    // is written.
    if (build.begin == nullptr || build.cursor > build.limit) {
        neuronDoesNotFit(build);
    }
    *build.cursor = '\0';
    return build.cursor - build.begin;
}

void neuronDoesNotFit(const NeuronBuild& build) {
    fatalError("Neuron longer than the string size of %ld bytes (option -S)",
               static_cast<long>(build.capacity));
}

void numberNotFinite(const NeuronBuild& build, double value) {
    // buildNeuronString sets type to -1 while it writes the soma.
    if (build.type < 0) {
        parameterError("ERROR: the values drawn for the soma put %g into the neuron\n", value);
    }
    parameterError("ERROR: the values drawn for type %d put %g into the neuron\n", build.type,
                   value);
}

}  // namespace arborist
