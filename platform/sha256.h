// SHA-256 over bytes that come in pieces, by libcrypto (which uses the processor's SHA
// instructions where there are any): the digest by which a pair with a side on another machine
// is compared and a copy between machines is checked.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

struct evp_md_ctx_st;

namespace dolvanik::platform {

inline constexpr size_t kDigestSize = 32;
using Digest = std::array<unsigned char, kDigestSize>;

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when libcrypto could not make its context (out of memory): nothing can be hashed.
    bool Usable() const { return context_ != nullptr; }
    void Update(std::string_view bytes);
    // The digest of everything given; the hash starts anew after it.
    Digest Final();

  private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// The SHA-256 digest of `bytes`.
Digest DigestOf(std::string_view bytes);

}  // namespace dolvanik::platform
