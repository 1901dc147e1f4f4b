#include "lsystem/rewriting.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/rule_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace arborist {

namespace {

constexpr int64_t kBlock = 16;
constexpr int64_t kInline = kBlock - 1;  // the block's last byte holds the successor's length

// What every byte value becomes in the generation being written. Successors of up to
// 15 characters are kept inline and copied as one fixed 16-byte block; the string
// buffers carry slack for the bytes past a successor's end.
struct SuccessorTable {
    struct alignas(16) Block {
        char bytes[kBlock];
    };
    Block shortText[256] = {};
    int64_t length[256] = {};
    const char* text[256] = {};
    bool uniform[256] = {};  // one character, repeated at least once
    int64_t longest = 0;
    bool allShort = true;
};

// When the string can only ever hold a few different symbols, the successors of every pair
// of them are joined in advance, so that most pairs of symbols cost one 16-byte block.
constexpr int kPairAlphabetBits = 5;
constexpr int kPairAlphabet = 1 << kPairAlphabetBits;
constexpr unsigned char kPairTooLong = 0xFF;

struct PairTable {
    bool usable = false;
    unsigned char code[256] = {};  // the symbol's place in the alphabet
    SuccessorTable::Block pairs[kPairAlphabet * kPairAlphabet] = {};
};

// Successors enclosed in '@' marks, for the wrapping generation.
struct WrappedTexts {
    std::string texts[kRuleSlots];
};

void buildSuccessorTable(SuccessorTable& table, bool wrapping, WrappedTexts& wrapped) {
    // Every symbol without a rule goes to the last slot (the identity rule of '_');
    // of several rules for a symbol the lowest slot wins.
    std::array<int, 256> slotOf;
    slotOf.fill(ruleTable.ruleCount - 1);
    for (int slot = ruleTable.ruleCount - 1; slot >= 0; --slot) {
        slotOf[static_cast<unsigned char>(predecessorOf(slot))] = slot;
    }
    table = SuccessorTable{};
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int slot = slotOf[symbol];
        const char* text = successorOf(slot);
        int64_t length = ruleTable.successorLength[slot];
        if (wrapping && ruleTable.fractionalWrap[slot]) {
            std::string& enclosed = wrapped.texts[slot];
            enclosed = std::string("@") + text + "@";
            text = enclosed.c_str();
            length += 2;
        }
        table.text[symbol] = text;
        table.length[symbol] = length;
        if (length <= kInline) {
            std::memcpy(table.shortText[symbol].bytes, text, static_cast<std::size_t>(length));
            table.shortText[symbol].bytes[kInline] = static_cast<char>(length);
        }
        table.uniform[symbol] = length > 0 && length <= kInline;
        for (int64_t i = 1; i < length && table.uniform[symbol]; ++i) {
            table.uniform[symbol] = text[i] == text[0];
        }
        table.longest = std::max(table.longest, length);
        table.allShort = table.allShort && length <= kInline;
    }
}

// The symbols that the string can hold in any generation: those of the axiom and, in turn,
// those of their successors. Empty when there are more than a pair table can take.
std::vector<unsigned char> reachableSymbols(const char* axiom, const SuccessorTable& table) {
    bool seen[256] = {};
    std::vector<unsigned char> symbols;
    auto add = [&](unsigned char symbol) {
        if (!seen[symbol]) {
            seen[symbol] = true;
            symbols.push_back(symbol);
        }
    };
    for (const char* c = axiom; *c != '\0'; ++c) {
        add(static_cast<unsigned char>(*c));
    }
    for (std::size_t i = 0; i < symbols.size() && symbols.size() <= kPairAlphabet; ++i) {
        const unsigned char symbol = symbols[i];
        for (int64_t k = 0; k < table.length[symbol]; ++k) {
            add(static_cast<unsigned char>(table.text[symbol][k]));
        }
    }
    if (symbols.size() > kPairAlphabet) {
        symbols.clear();
    }
    return symbols;
}

void buildPairTable(PairTable& pairs, const std::vector<unsigned char>& alphabet, const SuccessorTable& table) {
    pairs.usable = !alphabet.empty() && table.allShort;
    if (!pairs.usable) {
        return;
    }
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        pairs.code[alphabet[i]] = static_cast<unsigned char>(i);
    }
    for (const unsigned char first : alphabet) {
        for (const unsigned char second : alphabet) {
            SuccessorTable::Block& block = pairs.pairs[(pairs.code[first] << kPairAlphabetBits) | pairs.code[second]];
            const int64_t firstLength = table.length[first];
            const int64_t length = firstLength + table.length[second];
            if (length > kInline) {
                block.bytes[kInline] = static_cast<char>(kPairTooLong);
                continue;
            }
            std::memcpy(block.bytes, table.text[first], static_cast<std::size_t>(firstLength));
            std::memcpy(block.bytes + firstLength, table.text[second],
                        static_cast<std::size_t>(table.length[second]));
            block.bytes[kInline] = static_cast<char>(length);
        }
    }
}

// Long runs of one symbol whose successor is one character repeated (F=FF, or an identity
// rule) are written as a single fill. A run is looked for once per block of this many symbols.
constexpr int64_t kRunProbe = 64;

uint64_t repeatedByte(unsigned char c) {
    return 0x0101010101010101ull * c;
}

bool startsRun(const unsigned char* p) {
    const uint64_t pattern = repeatedByte(*p);
    uint64_t differing = 0;
    for (int64_t i = 0; i < kRunProbe; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        differing |= word ^ pattern;
    }
    return differing == 0;
}

// The end of a run of the byte c. The string buffers carry slack past the terminator,
// which always ends a run, so whole words may be read.
const unsigned char* endOfRun(const unsigned char* p, unsigned char c) {
    const uint64_t pattern = repeatedByte(c);
    for (;; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const uint64_t differing = word ^ pattern; differing != 0) {
            return p + __builtin_ctzll(differing) / 8;
        }
    }
}

char* writeSuccessor(char* out, const SuccessorTable& table, unsigned char symbol) {
    if (table.length[symbol] <= kInline) {
        std::memcpy(out, table.shortText[symbol].bytes, kBlock);
    } else {
        std::memcpy(out, table.text[symbol], static_cast<std::size_t>(table.length[symbol]));
    }
    return out + table.length[symbol];
}

// The hot loop: every successor is short, so each one is a single 16-byte block whose
// last byte is its length. With a pair table two symbols usually share one block.
char* writeShortSuccessors(char* __restrict out, const unsigned char* __restrict p,
                           const unsigned char* end, const SuccessorTable& table, const PairTable& pairs) {
    const SuccessorTable::Block* __restrict blocks = table.shortText;
    auto put = [&](unsigned char symbol) {
        const SuccessorTable::Block& block = blocks[symbol];
        std::memcpy(out, block.bytes, kBlock);
        out += static_cast<unsigned char>(block.bytes[kInline]);
    };
    if (pairs.usable) {
        for (; p + 2 <= end; p += 2) {
            const SuccessorTable::Block& block =
                pairs.pairs[(pairs.code[p[0]] << kPairAlphabetBits) | pairs.code[p[1]]];
            const auto length = static_cast<unsigned char>(block.bytes[kInline]);
            if (length != kPairTooLong) [[likely]] {
                std::memcpy(out, block.bytes, kBlock);
                out += length;
            } else {
                put(p[0]);
                put(p[1]);
            }
        }
    }
    for (; p + 4 <= end; p += 4) {
        const unsigned char a = p[0], b = p[1], c = p[2], d = p[3];
        put(a);
        put(b);
        put(c);
        put(d);
    }
    for (; p < end; ++p) {
        put(*p);
    }
    return out;
}

// One generation from source (of the given length) into target. The running total of
// the written length is checked against the size limit before each successor: the symbol
// whose successor would bring it to the limit is not written, nor anything after it.
// Far from the limit whole stretches are written without the check, since even the
// longest successor cannot reach it there.
RewriteOutcome rewriteGeneration(const char* source, int64_t sourceLength, char* target,
                                 int64_t limit, const SuccessorTable& table, const PairTable& pairs) {
    RewriteOutcome outcome;
    const auto* p = reinterpret_cast<const unsigned char*>(source);
    const unsigned char* end = p + sourceLength;
    char* out = target;
    const int64_t longest = std::max<int64_t>(table.longest, 1);
    while (p < end) {
        const int64_t room = limit - 1 - (out - target);
        const int64_t stretch = std::min<int64_t>(end - p, room / longest);
        if (stretch == 0) {
            break;
        }
        const unsigned char* stretchEnd = p + stretch;
        while (p < stretchEnd) {
            if (stretchEnd - p >= kRunProbe && table.uniform[*p] && startsRun(p)) {
                const unsigned char* runEnd = std::min(endOfRun(p + kRunProbe, *p), stretchEnd);
                const int64_t bytes = (runEnd - p) * table.length[*p];
                std::memset(out, table.shortText[*p].bytes[0], static_cast<std::size_t>(bytes));
                out += bytes;
                p = runEnd;
                continue;
            }
            const unsigned char* blockEnd = std::min(p + kRunProbe, stretchEnd);
            if (table.allShort) {
                out = writeShortSuccessors(out, p, blockEnd, table, pairs);
                p = blockEnd;
            } else {
                for (; p < blockEnd; ++p) {
                    out = writeSuccessor(out, table, *p);
                }
            }
        }
    }
    for (; p < end; ++p) {
        if ((out - target) + table.length[*p] >= limit) {
            outcome.incomplete = true;
            break;
        }
        out = writeSuccessor(out, table, *p);
    }
    *out = '\0';
    outcome.length = out - target;
    return outcome;
}

}  // namespace

RewriteOutcome expandLString() {
    const RunSettings& s = runSettings;
    const int64_t limit = s.stringSize - 10;
    WrappedTexts wrapped;
    SuccessorTable table;
    buildSuccessorTable(table, false, wrapped);
    const std::vector<unsigned char> alphabet = reachableSymbols(workingBuffers.lString, table);
    PairTable pairs;
    buildPairTable(pairs, alphabet, table);

    RewriteOutcome outcome{static_cast<int64_t>(std::strlen(workingBuffers.lString)), false};
    progressStart(static_cast<uint32_t>(s.generationCount - 1));
    for (int generation = 0; generation < s.generationCount; ++generation) {
        progressStep(static_cast<uint32_t>(generation));
        const bool wrapping = generation == s.generationCount - 1 && s.fractionalGeneration;
        if (wrapping) {
            buildSuccessorTable(table, true, wrapped);
            buildPairTable(pairs, alphabet, table);
        }
        outcome = rewriteGeneration(workingBuffers.lString, outcome.length,
                                    workingBuffers.rewriteBuffer, limit, table, pairs);
        // The new generation becomes the L-string; the old one's buffer is written next.
        std::swap(workingBuffers.lString, workingBuffers.rewriteBuffer);
        if (outcome.incomplete) {
            break;
        }
    }
    progressClear();
    return outcome;
}

void rewriteLString() {
    const RewriteOutcome outcome = expandLString();
    printMessage("Size of string : %ld chars %s\n", static_cast<long>(outcome.length),
                 outcome.incomplete ? "(incomplete)" : "");
}

}  // namespace arborist
