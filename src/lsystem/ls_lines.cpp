#include "lsystem/ls_lines.h"

namespace arborist {

namespace {

// One line being read. Its text ends at the line feed, at the end of the file or at a NUL;
// after a NUL the rest of the line is still read, and dropped.
struct LineScan {
    std::FILE* stream = nullptr;
    bool ended = false;  // the line feed or the end of the file has been read
};

void skipRestOfLine(LineScan& scan) {
    while (!scan.ended) {
        const int c = getc_unlocked(scan.stream);
        scan.ended = c == EOF || c == '\n';
    }
}

// The next character of the line's text, or EOF once the text has ended.
int nextTextCharacter(LineScan& scan) {
    while (!scan.ended) {
        const int c = getc_unlocked(scan.stream);
        if (c == EOF || c == '\n') {
            scan.ended = true;
        } else if (c == '\0') {
            skipRestOfLine(scan);
        } else if (c != '\r') {
            return c;
        }
    }
    return EOF;
}

// Starts the next line that is not a comment line and gives its first text character
// (EOF for an empty text). False once the file is exhausted.
bool startLine(std::FILE* stream, LineScan& scan, int& first) {
    for (;;) {
        const int c = getc_unlocked(stream);
        if (c == EOF) {
            return false;
        }
        ungetc(c, stream);
        scan = LineScan{stream};
        first = nextTextCharacter(scan);
        if (first != '#') {
            return true;
        }
        skipRestOfLine(scan);
    }
}

bool separatesTokens(int c) {
    return c == ' ' || c == '\t' || c == '#';
}

}  // namespace

std::string readLineStart(std::FILE* stream, std::size_t limit) {
    std::string text;
    LineScan scan;
    int c = EOF;
    if (!startLine(stream, scan, c)) {
        return text;
    }
    for (; c != EOF && text.size() < limit; c = nextTextCharacter(scan)) {
        text.push_back(static_cast<char>(c));
    }
    skipRestOfLine(scan);
    return text;
}

std::string readFirstToken(std::FILE* stream, std::size_t limit) {
    std::string token;
    LineScan scan;
    int c = EOF;
    if (!startLine(stream, scan, c)) {
        return token;
    }
    while (c != EOF && separatesTokens(c)) {
        c = nextTextCharacter(scan);
    }
    for (; c != EOF && !separatesTokens(c); c = nextTextCharacter(scan)) {
        token.push_back(static_cast<char>(c));
        if (token.size() > limit) {
            return token;
        }
    }
    skipRestOfLine(scan);
    return token;
}

}  // namespace arborist
