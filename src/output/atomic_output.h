// Output files that appear whole or not at all. Every file the program writes is created
// without a name in its final folder (or, where the file system cannot hold such files,
// under a temporary name beside the final one, ".<name>.XXXXXX") and gets the final name
// only once every byte was written and the close succeeded, replacing a file of that name in
// one step. On any failure the file is removed and whatever had the final name before is
// left untouched. Renaming replaces a symbolic link of the final name instead of writing
// through it. SIGINT, SIGTERM, SIGHUP and SIGPIPE remove any temporary name before the
// signal ends the process as it would have without them; an unnamed file vanishes with the
// process whatever ends it. A device or a pipe (/dev/null, a named pipe, anything under /dev
// or /proc) is a stream, not a file to replace: it is written in place, and only its writes
// and its close are checked. Where the program turned write-behind on (write_behind.h), a
// file replaced whole is written by a background thread while the run goes on; committing
// waits for its last byte, and discarding stops its writes, before the file is named or
// closed.
//
// A writer's life: createOutputFile, write through the stream (writeChecked and the text
// writers report a failed write with failOutputWrite), then commitOutputFile. Writers that
// seek and patch work on a descriptor instead: createOutputDescriptor, then
// commitOutputDescriptor. A fatal error in between leaves the file to discardOutputFiles,
// which the run calls on its way out.
#pragma once

#include <cstdio>
#include <span>
#include <string>

namespace arborist {

// The words that begin the message of a failed write, unless a writer gives its own.
constexpr const char* kOutputWriteFailure = "Can't continue writing outputfile";

// Creates the file that will become finalPath (in the folder finalPath names) and returns
// its stream. The file gets the permissions that creating finalPath would have given it: those
// of the regular file it replaces, or 0666 less the umask. Ends the run with "Cannot open
// file [finalPath]: <reason>" when it cannot be created, also when finalPath is a folder.
// writeFailure begins the message of a failed write to this file.
std::FILE* createOutputFile(const std::string& finalPath,
                            const char* writeFailure = kOutputWriteFailure);

// Ends the run with "Cannot open file [finalPath]: <reason>": the file cannot be created.
[[noreturn]] void failOutputCreation(const std::string& finalPath, int error);

// The same for a writer that works on the descriptor (open for reading and writing, and
// seekable unless written in place). A failed write is the writer's to report.
int createOutputDescriptor(const std::string& finalPath);

// A scratch file for a writer's own use, in the folder of finalPath (the disk the output
// goes to, not memory): open for reading and writing, without a name, gone once closed.
// Ends the run like createOutputFile when it cannot be made.
int createScratchDescriptor(const std::string& finalPath);

// Closes the streams and gives each file its final name, all or none: when a stream's
// writes, its naming or its close failed, every file of the group is removed and the run
// ends with "<writeFailure> [finalPath]: <reason>". Null streams are skipped.
void commitOutputFiles(std::span<std::FILE* const> streams);
void commitOutputFile(std::FILE* stream);
void commitOutputDescriptor(int descriptor);

// Closes the file of a descriptor writer and removes it; the final name stays as it was.
// Nothing happens for a descriptor that is no open output file.
void discardOutputDescriptor(int descriptor);

// Ends the run with "<writeFailure> [finalPath]: <reason>" for a write to the stream that
// failed with the error number; a stream that is not an output file gives the plain
// "Can't continue writing outputfile: <reason>".
[[noreturn]] void failOutputWrite(std::FILE* stream, int error);

// Whether the stream is an output file that will replace its final name whole, rather than
// a stream written in place (whose writes must keep their order with everything else
// written there) or no output file at all.
bool replacedWhole(std::FILE* stream);

// Closes every output file still open and removes its temporary file; the final names stay
// as they were. For the run's way out after a fatal error, and for resetting the process.
void discardOutputFiles();

// A path to the file that finalPath is being written to (its temporary name, or
// /proc/self/fd/N while it has none), or empty when finalPath is not open or is written in
// place (lets tests look at a file before it is committed).
std::string pendingOutputPath(const std::string& finalPath);

// The final file name that a temporary file name stands for (".cell.swc.Ab12Cd" gives
// "cell.swc"), or empty for any other name. A process killed outright leaves its
// temporary names behind; whoever writes that folder next can find and remove them.
std::string finalNameOfTemporary(const std::string& fileName);

// Whether files are written without a name where the file system allows it (the default).
// Tests turn it off to try the temporary names that other file systems need.
void allowUnnamedOutputFiles(bool allowed);

// Installs the handlers that remove the temporary files on SIGINT, SIGTERM, SIGHUP and
// SIGPIPE and then hand the signal on to what was installed before (by default, ending the
// process). A signal that is ignored stays ignored; one whose handler is already this one
// keeps it, so that calling this again changes nothing.
void removeOutputFilesOnSignals();

}  // namespace arborist
