/*
 * Reads an ls file into the run settings, the L-string buffer and the rule table, and echoes each
 * value it reads. readLsFile opens the typed name with ".ls" appended. It then reads, one line
 * each and in fixed order, the recursion depth, the angle, the thickness and the axiom, then the
 * rules up to an '@' line. The identity rules are appended after the file rules, and only after
 * that are successor lengths and wrap flags set for every slot.
 */
#include "lsystem/ls_reader.h"

#include "driver/console.h"
#include "driver/input_file.h"
#include "driver/option_values.h"
#include "driver/options.h"
#include "driver/run_settings.h"
#include "driver/warnings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_lines.h"
#include "lsystem/rule_table.h"

#include <cerrno>
#include <cstring>

namespace arborist {

namespace {

// The longest line text that is kept: a header line is cut there, and a longer axiom or
// rule token stops the run as soon as it passes it.
constexpr std::size_t kLongestLine = kMaxRuleLength;

// A header number is read as "%f" from the start of the line; without one the field keeps its value.
void parseHeaderLine(std::FILE* stream, float& field) {
    std::sscanf(readLineStart(stream, kLongestLine).c_str(), "%f", &field);
}

// The generation counter is 16-bit: the depth's whole part, plus one for a fraction, must
// fit it (so 32767 fits, and -32768.5, whose generations count -32768).
bool generationCountFits(float recursionDepth) {
    return recursionDepth > -32769.0f && recursionDepth <= 32767.0f;
}

// The depth splits into whole generations and a fraction, and a fraction above zero adds one
// generation. For 3.5 the cast gives 3 and the fraction 0.5, so generationCount becomes 4. For 3
// it stays 3. For -2.5 the cast truncates to -2, the fraction is -0.5, and the count stays -2.
void readRecursionDepth(std::FILE* stream) {
    float recursionDepth = 0.0f;
    parseHeaderLine(stream, recursionDepth);
    // The value from the file goes to readOptionNumber with 'r' before the range check, so the
    // check applies to whatever comes back.
    readOptionNumber('r', recursionDepth);
    printMessage("Recursion depth: %g\n", recursionDepth);
    if (!generationCountFits(recursionDepth)) {  // also refuses a depth that is not a number
        fatalError("Recursion depth %g out of range", recursionDepth);
    }
    RunSettings& s = runSettings;
    s.generationCount = static_cast<int16_t>(recursionDepth);
    s.depthFraction = recursionDepth - static_cast<float>(s.generationCount);
    s.fractionalGeneration = s.depthFraction > 0.0f;
    if (s.fractionalGeneration) {
        ++s.generationCount;
    }
}

void readAngle(std::FILE* stream) {
    float degrees = runSettings.angle;
    parseHeaderLine(stream, degrees);
    readOptionNumber('a', degrees);
    printMessage("Basic angle    : %g\n", degrees);
    // Degrees become radians: 90 gives about 1.5708.
    runSettings.angle = static_cast<float>(degrees / 180.0 * 3.141592654);
}

void readThickness(std::FILE* stream) {
    float percent = runSettings.thickness;
    parseHeaderLine(stream, percent);
    printMessage("Thickness      : %g\n", percent);
    // A percentage becomes a fraction: 25 gives 0.25. Unlike depth and angle, no option value is
    // read for it.
    runSettings.thickness = static_cast<float>(percent / 100.0);
}

void readAxiom(std::FILE* stream) {
    const std::string axiom = readFirstToken(stream, kLongestLine);
    if (axiom.size() > static_cast<std::size_t>(kMaxRuleLength)) {
        fatalError("Axiom longer than %d characters", kMaxRuleLength);
    }
    // The axiom must be shorter than stringSize so that its terminator fits. With a string size of
    // 100, 99 characters pass and 100 stop the run.
    if (static_cast<int64_t>(axiom.size()) >= runSettings.stringSize) {
        fatalError("Axiom longer than the string size of %ld bytes (option -S)",
                   static_cast<long>(runSettings.stringSize));
    }
    std::memcpy(workingBuffers.lString, axiom.c_str(), axiom.size() + 1);
    printMessage("Axiom          : %s\n", axiom.c_str());
}

void storeRule(int slot, const std::string& rule) {
    std::memcpy(ruleTable.rules[slot], rule.c_str(), rule.size() + 1);
}

void readRules(std::FILE* stream) {
    ruleTable.ruleCount = 0;
    // Every line read counts toward kMaxRuleLines, blank ones included, so at most 150 rules come
    // from the file. With the 46 identity rules that stays within the 200 slots.
    for (int line = 0; line < kMaxRuleLines; ++line) {
        const std::string rule = readFirstToken(stream, kLongestLine);
        if (rule.empty()) {
            continue;
        }
        if (rule[0] == '@') {
            break;
        }
        // A single character such as "F" is refused, while "F=" passes with an empty successor.
        if (rule.size() < 2) {
            fatalError("Rule [%s] has no successor: write a rule as P=S, without blanks",
                       rule.c_str());
        }
        if (rule.size() > static_cast<std::size_t>(kMaxRuleLength)) {
            fatalError("Rule [%.40s...] longer than %d characters", rule.c_str(), kMaxRuleLength);
        }
        storeRule(ruleTable.ruleCount, rule);
        ++ruleTable.ruleCount;
    }
}

void appendIdentityRules() {
    for (int i = 0; i < kIdentityRuleCount; ++i) {
        const char symbol = kIdentitySymbols[i];
        const char rule[] = {symbol, '=', symbol, '\0'};
        // Each identity rule is "X=X" plus its terminator, four bytes, stored after the file
        // rules. '+' therefore lands right after them, and fileRuleCount stops there.
        std::memcpy(ruleTable.rules[ruleTable.ruleCount], rule, sizeof rule);
        ++ruleTable.ruleCount;
    }
}

bool neverWrapped(char predecessor) {
    return predecessor == 'F' || predecessor == 'f' || predecessor == 'Z' || predecessor == 'z';
}

// Successor lengths are set for every slot, including the identity rules (each 1), and all wrap
// flags are cleared. Then only the file rules get a wrap flag, set unless their predecessor is F,
// f, Z or z. "F=F[+F]" has 7 characters and so a successor length of 5.
void markAndEchoFileRules() {
    for (int slot = 0; slot < ruleTable.ruleCount; ++slot) {
        ruleTable.successorLength[slot] =
            static_cast<int16_t>(std::strlen(ruleTable.rules[slot]) - 2);
        ruleTable.fractionalWrap[slot] = false;
    }
    const int fileRules = fileRuleCount();
    for (int slot = 0; slot < fileRules; ++slot) {
        ruleTable.fractionalWrap[slot] = !neverWrapped(predecessorOf(slot));
        printMessage("Rule           : %s\n", ruleTable.rules[slot]);
    }
}

}  // namespace

void readLsFile() {
    allocateWorkingBuffers();
    const std::string typedName = findFileName();
    const std::string fileName = typedName + ".ls";
    InputFile file = tryOpenInputFile(fileName);
    if (!file) {
        // errno is saved before explainMissingLsFile runs, so the error passed to failInputOpen is
        // the one from opening.
        const int error = errno;
        explainMissingLsFile(typedName);
        failInputOpen(fileName, "Cannot find file", error);
    }
    printMessage("Arborist file  : %s\n", fileName.c_str());
    readRecursionDepth(file.get());
    readAngle(file.get());
    readThickness(file.get());
    readAxiom(file.get());
    readRules(file.get());
    // This check runs while the stream is still open; file.reset then closes it before the rule
    // table is completed.
    requireReadSucceeded(file.get(), fileName);
    file.reset();
    appendIdentityRules();
    runSettings.segmentLength = 100.0f;
    // Half the segment length, 50, is derived from the fixed 100.
    runSettings.halfSegmentLength = runSettings.segmentLength * 0.5f;
    markAndEchoFileRules();
}

}  // namespace arborist
