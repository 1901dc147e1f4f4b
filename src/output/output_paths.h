// Where the files of a run go. Without -o every file has its fixed name in the current
// folder ("output.vol", "output3.pov", "mutation.ls"). With -o PATH the single output is
// PATH itself, file k of the blob set is PATH with the digit k before its extension
// ("plant.pov" gives "plant0.pov" .. "plant7.pov"), and the mutation file is "mutation.ls"
// in PATH's folder.
#pragma once

#include <string>

namespace arborist {

enum class RunFile {
    Output,        // the single output file of outputState.format
    BlobSetFile,   // file blobIndex (0..7) of the blob set
    MutationFile,  // the mutated rules of -u
};

std::string runFilePath(RunFile file, int blobIndex = 0);

// With -o: stops the run with "Cannot open file [PATH]: <the system's reason>" unless PATH
// names a file in a folder that exists; checked before anything is grown or written.
void requireOutputFolder();

}  // namespace arborist
