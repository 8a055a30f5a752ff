// A digest of one of the kinds a manifest may carry (SHA-256, SHA-512, SHA-1, MD5), and the hash
// that makes it, by libcrypto. SHA-256 is the digest of pairs with a side on another machine and
// the default of a manifest; the others are taken only where a manifest has nothing better.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sha256.h"

struct evp_md_ctx_st;

namespace dolvanik::platform {

// In the order of preference: a run takes the first both sides can give.
enum class DigestKind : uint8_t { kNone = 0, kSha256 = 1, kSha512 = 2, kSha1 = 3, kMd5 = 4 };
inline constexpr DigestKind kDigestPreference[] = {DigestKind::kSha256, DigestKind::kSha512,
                                                   DigestKind::kSha1, DigestKind::kMd5};

// The bit of `kind` in a set of kinds.
constexpr uint32_t DigestBit(DigestKind kind) {
    return 1u << static_cast<unsigned>(kind);
}
// The bytes of a digest of `kind`; 0 for kNone.
size_t DigestLength(DigestKind kind);
// "sha256", "sha512", "sha1", "md5"; "" for kNone.
std::string_view DigestName(DigestKind kind);
// The kind whose digests take `hexDigits` hexadecimal digits; kNone for any other count.
DigestKind DigestKindOfHexLength(size_t hexDigits);

inline constexpr size_t kLongestDigest = 64;

struct AnyDigest {
    DigestKind kind = DigestKind::kNone;  // kNone: no digest is known
    std::array<unsigned char, kLongestDigest> bytes{};

    AnyDigest() = default;
    AnyDigest(const Digest& sha256);  // NOLINT: a SHA-256 digest is one of the kinds
    // The digest of `kind` written as hexadecimal digits (either case); kNone when `hex` is not
    // one of the right length.
    static AnyDigest FromHex(DigestKind kind, std::string_view hex);

    const unsigned char* data() const { return bytes.data(); }
    unsigned char* data() { return bytes.data(); }
    size_t size() const { return DigestLength(kind); }
    unsigned char operator[](size_t i) const { return bytes[i]; }
    std::string Hex() const;
    bool operator==(const AnyDigest&) const = default;
};

// A hash of one kind over bytes that come in pieces.
class Hasher {
  public:
    explicit Hasher(DigestKind kind);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    // False when libcrypto could not make its context or does not know the kind.
    bool Usable() const { return context_ != nullptr; }
    void Update(std::string_view bytes);
    AnyDigest Final();

  private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    DigestKind kind_;
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

}  // namespace dolvanik::platform
