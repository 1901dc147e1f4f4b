/*
 * Starts arborist-fit and returns its exit status.
 */
#include "fit_driver/fit_command.h"

int main(int argc, char** argv) {
    return arborist::runFitProgram(argc, argv);
}
