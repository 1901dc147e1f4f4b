#include "driver/run.h"
#include "output/write_behind.h"

int main(int argc, char** argv) {
    arborist::useWriteBehind(true);  // output files written while the run goes on computing
    return arborist::runProgram(argc, argv);
}
