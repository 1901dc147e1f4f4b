#include "driver/run.h"

int main(int argc, char** argv) {
    return arborist::runProgram(argc, argv);
}
