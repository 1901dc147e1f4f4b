/*
 * Program entry point: hands the command line to runPopulationProgram and returns its result.
 */
#include "population/population_program.h"

int main(int argc, char** argv) {
    return arborist::runPopulationProgram(argc, argv);
}
