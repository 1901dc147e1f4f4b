/*
 * Hands the command line to runMeasureProgram and returns its exit status.
 */
#include "measure_driver/measure_command.h"

int main(int argc, char** argv) {
    return arborist::runMeasureProgram(argc, argv);
}
