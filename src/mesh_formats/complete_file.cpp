/*
 * Ties each PendingFile to an output descriptor of output/atomic_output.h and to the name that
 * file gets once complete.
 */
#include "mesh_formats/complete_file.h"

#include "output/atomic_output.h"

#include <string>

namespace arborist {

PendingFile createPendingFile(const std::string& path) {
    return PendingFile{createOutputDescriptor(path), path};
}

void publishPendingFile(PendingFile& file) {
    // The descriptor is cleared before the commit, so a later discardPendingFile does nothing even
    // when the commit stops the run.
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    commitOutputDescriptor(descriptor);
}

void discardPendingFile(PendingFile& file) {
    if (file.descriptor >= 0) {
        discardOutputDescriptor(file.descriptor);
        file.descriptor = -1;
    }
}

int createScratchFile(const std::string& path) {
    return createScratchDescriptor(path);
}

}  // namespace arborist
