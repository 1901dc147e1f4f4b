/*
 * Builds an argument vector from owned words and renders word lists as text a shell would take
 * back. The constructor keeps the strings and then points into them, so the pointers stay valid
 * while the object lives; copying is deleted because a copy's pointers would still point into the
 * original.
 */
#include "population/argument_words.h"

#include <string_view>
#include <utility>

namespace arborist {

ArgumentWords::ArgumentWords(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) {
        pointers_.push_back(word.data());
    }
    // The closing null entry matches argv[argc], which an option scanner may rely on.
    pointers_.push_back(nullptr);
}

namespace {

bool typesAsItStands(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

std::string shellWord(const std::string& word) {
    // An empty word is never plain, so it comes out as '' and still counts as one word.
    bool plain = !word.empty();
    for (const char c : word) {
        plain = plain && typesAsItStands(c);
    }
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // A quote cannot be escaped inside single quotes, so "it's" becomes 'it'\''s': close,
            // an escaped quote, reopen.
            quoted += "'\\''";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            quoted += '?';
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string shellWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += shellWord(word);
    }
    return text;
}

}  // namespace arborist
