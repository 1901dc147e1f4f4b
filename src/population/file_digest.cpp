/*
 * Computes SHA-256 digests through OpenSSL's EVP interface. A ContentDigest owns one digest
 * context, takes bytes over any number of add calls and yields lower-case hex once; sha256OfFile
 * feeds it a file in blocks.
 */
#include "population/file_digest.h"

#include "population/population_error.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace arborist {

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

EVP_MD_CTX* contextOf(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

}  // namespace

ContentDigest::ContentDigest() : context_(EVP_MD_CTX_new()) {
    // A constructor that throws runs no destructor, so the context is freed here before the error.
    if (context_ == nullptr || EVP_DigestInit_ex(contextOf(context_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(contextOf(context_));
        throw PopulationError("SHA-256 is not available");
    }
}

ContentDigest::~ContentDigest() {
    EVP_MD_CTX_free(contextOf(context_));
}

void ContentDigest::add(std::string_view bytes) {
    EVP_DigestUpdate(contextOf(context_), bytes.data(), bytes.size());
}

std::string ContentDigest::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(contextOf(context_), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0x3f gives "3f", so SHA-256's 32 bytes give 64
    // digits.
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

std::string sha256OfFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileClose> file{std::fopen(path.c_str(), "rb")};
    if (!file) {
        failWithSystemError("Cannot read " + path, errno);
    }
    ContentDigest digest;
    std::vector<char> block(1 << 16);
    std::size_t count = 0;
    while ((count = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        digest.add(std::string_view(block.data(), count));
    }
    // fread returns zero both at the end and on an error; ferror tells them apart, and the
    // unique_ptr closes the file on every path.
    if (std::ferror(file.get())) {
        throw PopulationError("Cannot read " + path);
    }
    return digest.hex();
}

}  // namespace arborist
