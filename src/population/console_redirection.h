// Sends standard output and standard error to other files while it lives (a cell's log,
// or nowhere while the arguments are checked) and then puts them back.
#pragma once

namespace arborist {

class ConsoleRedirection {
public:
    ConsoleRedirection(int outputFile, int errorFile);
    ~ConsoleRedirection();
    ConsoleRedirection(const ConsoleRedirection&) = delete;
    ConsoleRedirection& operator=(const ConsoleRedirection&) = delete;

private:
    int savedOutput_ = -1;
    int savedError_ = -1;
};

}  // namespace arborist
