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

// Path with the digit put before the extension of its file name, as the blob set names its
// files; a name whose only dot is its first character has no extension.
std::string withDigitBeforeExtension(const std::string& path, int digit);

// What a program that grows many runs in one process sets for its next run, after
// resetProcessState: the mutation file under a name of its own, and lines that open the
// single text output, before its header. Empty: the run's own.
struct RunFileOverrides {
    std::string mutationPath;
    std::string leadingText;
};
extern RunFileOverrides runFileOverrides;

// With -o: stops the run with "Cannot open file [PATH]: <the system's reason>" unless PATH
// names a file in a folder that exists; checked before anything is grown or written.
void requireOutputFolder();

}  // namespace arborist
