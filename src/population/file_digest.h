// SHA-256 digests, computed by OpenSSL's libcrypto: of a file, which names the input of a
// population in its manifest and in the provenance lines of its cells; and of several
// contents taken one after another, as "cat FILE... | sha256sum" gives it, which names the
// cells a fit is made from.
#pragma once

#include <string>
#include <string_view>

namespace arborist {

class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void add(std::string_view bytes);
    // Sixty-four lower-case hexadecimal digits; the digest takes nothing more after it.
    std::string hex();

private:
    void* context_;
};

// Sixty-four lower-case hexadecimal digits. Throws PopulationError when the file cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace arborist
