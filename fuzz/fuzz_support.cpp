#include "fuzz_support.h"

#include "driver/run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

// The run seeds its generator from the clock when neither -L nor -P is given. A fixed
// clock makes every execution replay exactly, so that a finding can be reproduced.
extern "C" time_t time(time_t* result) {
    if (result != nullptr) {
        *result = 0;
    }
    return 0;
}

namespace arborist::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path scratchDirectory;

void removeScratchDirectory() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(ignored), ignored);
    fs::remove_all(scratchDirectory, ignored);
}

// libFuzzer flags whose value is a path; they are read after the move into the scratch directory.
constexpr std::string_view kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-features_dir=", "-load_coverage_summary=",
                                           "-dump_coverage_summary=", "-merge_control_file=",
                                           "-mutation_graph_file="};

std::string absoluteArgument(const std::string& argument) {
    if (argument.empty()) {
        return argument;
    }
    if (argument[0] != '-') {
        return fs::absolute(argument).string();  // a corpus directory or an input file
    }
    for (const std::string_view flag : kPathFlags) {
        if (argument.starts_with(flag) && argument.size() > flag.size()) {
            return std::string(flag) + fs::absolute(argument.substr(flag.size())).string();
        }
    }
    return argument;
}

}  // namespace

void startFuzzing(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    bool artifactPrefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        arguments.push_back(i == 0 ? std::string((*argv)[0]) : absoluteArgument((*argv)[i]));
        artifactPrefixGiven = artifactPrefixGiven || arguments.back().starts_with("-artifact_prefix=");
    }
    if (!artifactPrefixGiven) {
        // Crash files land where the target was started, not in the scratch directory.
        arguments.push_back("-artifact_prefix=" + (fs::current_path() / "").string());
    }
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();

    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "arborist-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory");
    }
    scratchDirectory = pattern;
    fs::current_path(scratchDirectory);
    std::atexit(removeScratchDirectory);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        throw std::runtime_error("cannot silence standard output");
    }
}

void writeFile(const char* name, std::string_view contents) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

void writeFile(const char* name, const uint8_t* data, std::size_t size) {
    writeFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

void copyFixture(const char* path, const char* name) {
    // The fuzzer's timer signal can interrupt the copy: it is then made again.
    const fs::path from = fs::path(ARBORIST_FIXTURES) / path;
    for (;;) {
        std::error_code error;
        fs::copy_file(from, name, fs::copy_options::overwrite_existing, error);
        if (!error) {
            return;
        }
        if (error != std::errc::interrupted) {
            throw fs::filesystem_error("cannot copy a fixture", from, name, error);
        }
    }
}

void addOutputFormat(std::vector<std::string>& words, unsigned choice) {
    static constexpr const char* kFormats[kOutputFormatChoices] = {
        nullptr,    "-v",          "-b",         "-B",         "-O",         "-d",
        "-3",       "-R",          "-V",         "-T",         "-Bc",        "-oout.glb",
        "-oout.gltf", "-oout.obj", "-oout.ply",  "-oout.stl",  "-oout.png"};
    const unsigned format = choice % kOutputFormatChoices;
    if (kFormats[format] != nullptr) {
        words.emplace_back(kFormats[format]);
    }
    if (format == kOutputFormatChoices - 1) {
        words.emplace_back("-W32x24");  // a small picture: drawing it is not what is tested here
    }
}

void addWalkOptions(std::vector<std::string>& words, unsigned choice) {
    addOutputFormat(words, choice);
    const unsigned flags = choice / kOutputFormatChoices;
    if ((flags & 1u) != 0) {
        words.emplace_back("-g");
    }
    if ((flags & 2u) != 0) {
        words.emplace_back("-Xe");
    }
}

void finishRun() {
    resetProcessState();
}

}  // namespace arborist::fuzz
