// An argument vector made of words, as a program's main receives it; word 0 is the
// program's name. The option scanner keeps pointers into it while a run lasts.
#pragma once

#include <string>
#include <vector>

namespace arborist {

class ArgumentWords {
public:
    explicit ArgumentWords(std::vector<std::string> words);
    ArgumentWords(const ArgumentWords&) = delete;
    ArgumentWords& operator=(const ArgumentWords&) = delete;
    int count() const { return static_cast<int>(words_.size()); }
    char** vector() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// The words as a shell would need them typed: each word that holds anything but letters,
// digits and _@%+=:,./- in single quotes; control characters become '?', so that the
// text stays on one line.
std::string shellWords(const std::vector<std::string>& words);

}  // namespace arborist
