// The files of the triangle formats are complete or absent: each is an output file of
// output/atomic_output.h, written on its descriptor, which gets its name only once it is
// whole. A run that stops on the way leaves no file that looks complete.
#pragma once

#include <string>

namespace arborist {

struct PendingFile {
    int descriptor = -1;
    std::string path;  // the name it gets once complete
};

// Creates the file that will become path, open for reading and writing; stops the run with
// "Cannot open file [path]: <the system's reason>".
PendingFile createPendingFile(const std::string& path);

// Gives the complete file its name and closes it; stops the run when that fails.
void publishPendingFile(PendingFile& file);

// Closes and removes a file that is not complete; does nothing for one never created.
void discardPendingFile(PendingFile& file);

// An unnamed scratch file in the folder of path (the disk the output goes to, not memory),
// gone once closed; stops the run like createPendingFile when it cannot be made.
int createScratchFile(const std::string& path);

}  // namespace arborist
