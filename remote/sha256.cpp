/*
 * A SHA-256 hasher built on a libcrypto digest context. The constructor starts the hash, Update
 * feeds it pieces, and Final yields the digest and starts the hash again.
 */
#include "remote/sha256.h"

#include <openssl/evp.h>

namespace dolvanik::remote {

void Sha256::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

TreeDigest Sha256::Final() {
    TreeDigest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
    // The context is initialised again here, so the same object can hash the next input with no
    // new allocation.
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    return digest;
}

}  // namespace dolvanik::remote
