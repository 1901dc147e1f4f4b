/*
 * Prints warnings for mistakes that do not stop a run: options typed after the file name, an ls
 * file named with its extension or a parameter file given in its place, and a walk cut short or
 * left without compartments. The functions read the shared scanner, settings and output state but
 * change none of them.
 */
#include "driver/warnings.h"

#include "distributions/parameter_file.h"
#include "driver/console.h"
#include "driver/options.h"
#include "driver/run_settings.h"
#include "output/output_files.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace arborist {

namespace {

// False for a missing path and for a folder or device, so a hint is given only for an existing
// file.
bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isParameterFile(const std::string& path) {
    if (path.ends_with(".prm")) {
        return true;
    }
    // Opened only when the name lacks .prm; the deleter closes the file on every return, and a
    // file that cannot be opened counts as not a parameter file.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::fopen(path.c_str(), "r"), std::fclose};
    return file && looksLikeParameterFile(file.get());
}

}  // namespace

void warnAboutWordsAfterFileName() {
    const int fileName = fileNameIndex();
    if (fileName == 0) {
        return;  // no file name: the run stops with its own message
    }
    const ScannerState& s = scannerState;
    for (int word = fileName + 1; word < s.argumentCount; ++word) {
        const char* text = s.argumentVector[word];
        // A lone "-" is not flagged; only a dash followed by more text counts.
        if (text[0] == '-' && text[1] != '\0') {
            printWarning("%s after the file name is not read; options come first", text);
        }
    }
}

void explainMissingLsFile(const std::string& typedName) {
    if (!isRegularFile(typedName)) {
        return;
    }
    if (typedName.ends_with(".ls")) {
        // Drops the three characters of ".ls", so "tree.ls" gives "tree".
        const std::string bare = typedName.substr(0, typedName.size() - 3);
        printWarning("name the ls file without .ls: %s, not %s", bare.c_str(), typedName.c_str());
    } else if (isParameterFile(typedName)) {
        printWarning("%s is a parameter file: grow a neuron from it with -M, -H or -Y",
                     typedName.c_str());
    }
}

void warnAboutWalk(const WalkOutcome& outcome, bool lsRoad) {
    if (outcome.stoppedAtObjectLimit) {
        printWarning("the object limit (-p %ld) stopped the walk after %ld objects; the rest of "
                     "the string is not drawn",
                     static_cast<long>(runSettings.polygonLimit), static_cast<long>(outputState.objectCount));
    }
    if (lsRoad && outputState.format == OutputFormat::SouthamptonArchive && !outcome.somaWritten) {
        printWarning("no compartments: the string sets no colour with c");
    }
}

}  // namespace arborist
