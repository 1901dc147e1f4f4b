// The SHA-256 of several files' contents taken one after another, as
// "cat FILE... | sha256sum" gives it; computed by OpenSSL's libcrypto.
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

}  // namespace arborist
