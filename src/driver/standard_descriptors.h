// Descriptors 0, 1 and 2 of the process. A run started with one of them closed would hand
// that number to the next file it opens, and the console text meant for standard output
// would end up inside an output file.
#pragma once

namespace arborist {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. False when that fails.
bool openClosedStandardDescriptors();

}  // namespace arborist
