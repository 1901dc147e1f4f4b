/*
 * Wraps an OpenSSL EVP context set up for SHA-256. add feeds bytes in order, so adding each file's
 * contents in turn digests their concatenation, and hex finalises the context and writes each
 * digest byte as two lower-case hex digits.
 */
#include "fitting/content_digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

namespace arborist {

ContentDigest::ContentDigest() : context_(EVP_MD_CTX_new()) {
    // Throws when the context cannot be allocated or initialised, so no object exists without a
    // working context.
    if (context_ == nullptr || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

ContentDigest::~ContentDigest() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void ContentDigest::add(std::string_view bytes) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size());
}

std::string ContentDigest::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

}  // namespace arborist
