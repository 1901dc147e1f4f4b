// A run of the output stage inside a scratch directory: a fresh process state with the
// chosen format, and the file text and console text that opening and closing produce.
#pragma once

#include "driver/run.h"
#include "output/atomic_output.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "support/test_support.h"

#include <initializer_list>
#include <string>

namespace arborist::testing {

class OutputSession {
public:
    explicit OutputSession(OutputFormat format) {
        resetProcessState();
        outputState.format = format;
    }
    ~OutputSession() { resetOutputState(); }
    OutputSession(const OutputSession&) = delete;
    OutputSession& operator=(const OutputSession&) = delete;

    std::string open() { return captureOutput(openOutput); }
    std::string close() { return captureOutput(closeOutput); }
    // The file's text; while it is still open, the text of the temporary file it is written to.
    std::string contents(const std::string& name) const {
        const std::string pending = pendingOutputPath(name);
        return readFile(pending.empty() ? scratch.file(name) : pending);
    }
    const ScratchDirectory& directory() const { return scratch; }

private:
    ScratchDirectory scratch;
};

inline void setVertices(std::initializer_list<Vec3> vertices) {
    int slot = 1;
    for (const Vec3& vertex : vertices) {
        vertexTable[slot++] = vertex;
    }
}

inline void setFaces(std::initializer_list<Face> faces) {
    int slot = 1;
    for (const Face& face : faces) {
        faceTable[slot++] = face;
    }
}

// The bytes of a string of hexadecimal pairs ("0B 00 34 42").
inline std::string bytesOf(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == ' ') {
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        ++i;
    }
    return bytes;
}

}  // namespace arborist::testing
