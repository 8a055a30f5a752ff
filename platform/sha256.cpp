/*
 * Wraps one libcrypto digest context; if it cannot be created or started it is dropped, so Update
 * does nothing and Final returns a zeroed digest, and each Final readies the context for the next
 * message.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

namespace dolvanik::platform {

void Sha256::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) context_.reset();
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    if (context_) EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

Digest Sha256::Final() {
    Digest digest{};
    if (!context_) return digest;
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
    // Starts a new message on the same context, so bytes given to Update after Final are hashed on
    // their own.
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    return digest;
}

Digest DigestOf(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

}  // namespace dolvanik::platform
