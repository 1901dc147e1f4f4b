#include "lsystem/ls_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

using namespace std::string_literals;

// The file's text as an open stream.
class TextStream {
public:
    // The stream is opened on text_.data(), so text_ must not change while stream_ is open; text_
    // is declared before stream_, so it is already built when this body runs.
    explicit TextStream(const std::string& text) : text_(text) {
        stream_ = fmemopen(text_.data(), text_.size(), "r");
    }
    ~TextStream() { std::fclose(stream_); }
    // Copying is deleted because two copies would both fclose the same stream in their
    // destructors.
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    std::FILE* get() { return stream_; }

private:
    std::string text_;
    std::FILE* stream_ = nullptr;
};

// ---- reads correctly ----

TEST(LsLines, LineStartsSkipCommentsDropCarriageReturnsAndEndAtANul) {
    // The "s" literal keeps the embedded NULs in the string. Traced: both comment lines are
    // skipped, the second because its carriage returns are dropped and it then starts with '#'.
    // "1.5\r" gives "1.5", "2\0ignored" gives "2", the empty line gives "", "#last" is skipped,
    // and the "\0#" line and the end of the stream each give "".
    TextStream file("# comment\n\r#\r comment too\n1.5\r\n2\0ignored\n\n#last\n\0#\n"s);
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) {
        lines.push_back(readLineStart(file.get(), 499));
    }
    // A NUL ends the text: the line after it is empty, not a comment.
    EXPECT_EQ(lines, (std::vector<std::string>{"1.5", "2", "", "", ""}));
}

// With a limit of 4, "12345678" gives "1234" and the rest of that line is dropped, so the next
// call starts at "next"; at the end of the stream the result is "".
TEST(LsLines, ALineStartIsCutAtTheLimitAndTheRestOfItsLineDropped) {
    TextStream file("12345678\nnext\n");
    EXPECT_EQ(readLineStart(file.get(), 4), "1234");
    EXPECT_EQ(readLineStart(file.get(), 4), "next");
    EXPECT_EQ(readLineStart(file.get(), 4), "");
}

// Leading blanks and tabs are skipped, and a '#' inside a token ends it ("A=F#x" gives "A=F"). A
// line starting with '#' is skipped as a comment, but "  #rule" gives "rule". An empty line gives
// "", and the carriage return after "B=C" is dropped.
TEST(LsLines, TokensFollowBlanksTabsAndRemarks) {
    TextStream file("  \tF=FF # doubles\n  #rule\nA=F#x\n\nB=C\r\n# comment\n@\n");
    std::vector<std::string> tokens;
    for (int i = 0; i < 6; ++i) {
        tokens.push_back(readFirstToken(file.get(), 499));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"F=FF", "rule", "A=F", "", "B=C", "@"}));
    EXPECT_EQ(readFirstToken(file.get(), 499), "");  // the file is exhausted
}

// A token longer than the limit comes back with limit + 1 characters, here "ABCDE", so a caller
// can tell it did not fit; the stream is left just after the fifth character.
TEST(LsLines, ATokenThatPassesTheLimitStopsTheReading) {
    TextStream file("  ABCDEFGH rest\n");
    EXPECT_EQ(readFirstToken(file.get(), 4), "ABCDE");
    EXPECT_EQ(std::fgetc(file.get()), 'F');  // nothing after the fifth character was read
}

// A token of exactly the limit is returned whole, and the remark after it is dropped with the rest
// of its line.
TEST(LsLines, ATokenOfExactlyTheLimitFits) {
    TextStream file("ABCD  remark\nnext\n");
    EXPECT_EQ(readFirstToken(file.get(), 4), "ABCD");
    EXPECT_EQ(readFirstToken(file.get(), 4), "next");
}

}  // namespace
}  // namespace arborist
