#include "driver/run.h"
#include "output/blob_lines.h"
#include "output/write_behind.h"

int main(int argc, char** argv) {
    arborist::useWriteBehind(true);     // output files written while the run goes on computing
    arborist::useBlobLineThread(true);  // the blob formats' lines made beside the walk
    return arborist::runProgram(argc, argv);
}
