/*
 * Maps each DigestKind to its libcrypto algorithm, its length in bytes and its name, and converts
 * digests to and from hexadecimal. Hasher holds one EVP context for one kind: Update feeds bytes,
 * and Final returns the digest and readies the context for the next input. A failure at any step
 * yields an AnyDigest of kind kNone with all its bytes zero.
 */
#include "platform/any_digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace dolvanik::platform {
namespace {

// kNone has no algorithm, so a Hasher for it is never usable.
const EVP_MD* Algorithm(DigestKind kind) {
    switch (kind) {
        case DigestKind::kSha256:
            return EVP_sha256();
        case DigestKind::kSha512:
            return EVP_sha512();
        case DigestKind::kSha1:
            return EVP_sha1();
        case DigestKind::kMd5:
            return EVP_md5();
        case DigestKind::kNone:
            break;
    }
    return nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

size_t DigestLength(DigestKind kind) {
    switch (kind) {
        case DigestKind::kSha256:
            return 32;
        case DigestKind::kSha512:
            return 64;
        case DigestKind::kSha1:
            return 20;
        case DigestKind::kMd5:
            return 16;
        case DigestKind::kNone:
            break;
    }
    return 0;
}

std::string_view DigestName(DigestKind kind) {
    switch (kind) {
        case DigestKind::kSha256:
            return "sha256";
        case DigestKind::kSha512:
            return "sha512";
        case DigestKind::kSha1:
            return "sha1";
        case DigestKind::kMd5:
            return "md5";
        case DigestKind::kNone:
            break;
    }
    return "";
}

DigestKind DigestKindOfHexLength(size_t hexDigits) {
    for (DigestKind kind : kDigestPreference) {
        // The lengths of the kinds are all different, so at most one kind matches: 64 digits give
        // SHA-256, 128 give SHA-512, 40 give SHA-1 and 32 give MD5.
        if (DigestLength(kind) * 2 == hexDigits) return kind;
    }
    return DigestKind::kNone;
}

AnyDigest::AnyDigest(const Digest& sha256) : kind(DigestKind::kSha256) {
    // The bytes past the SHA-256 digest stay zero, which the defaulted == relies on because it
    // compares the whole array.
    std::memcpy(bytes.data(), sha256.data(), sha256.size());
}

AnyDigest AnyDigest::FromHex(DigestKind kind, std::string_view hex) {
    AnyDigest digest;
    const size_t length = DigestLength(kind);
    if (length == 0 || hex.size() != 2 * length) return digest;
    for (size_t i = 0; i < length; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        // A fresh digest is returned, not the half-filled one, so a bad digit leaves no stray
        // bytes behind.
        if (high < 0 || low < 0) return AnyDigest();
        digest.bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    digest.kind = kind;
    return digest;
}

std::string AnyDigest::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size());
    for (size_t i = 0; i < size(); ++i) {
        // The digits are always lower case, and a kNone digest gives "".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

void Hasher::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Hasher::Hasher(DigestKind kind) : kind_(kind), context_(EVP_MD_CTX_new()) {
    const EVP_MD* algorithm = Algorithm(kind);
    // The context is dropped for an unknown kind or a failed init. Update then does nothing and
    // Final returns kNone.
    if (context_ &&
        (algorithm == nullptr || EVP_DigestInit_ex(context_.get(), algorithm, nullptr) != 1)) {
        context_.reset();
    }
}

Hasher::~Hasher() = default;

void Hasher::Update(std::string_view bytes) {
    if (context_) EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

AnyDigest Hasher::Final() {
    AnyDigest digest;
    if (!context_) return digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.bytes.data(), &length) != 1 ||
        length != DigestLength(kind_)) {
        return AnyDigest();
    }
    digest.kind = kind_;
    // Reinitialized after finishing, so the same Hasher can hash another input from its start.
    EVP_DigestInit_ex(context_.get(), Algorithm(kind_), nullptr);
    return digest;
}

}  // namespace dolvanik::platform
