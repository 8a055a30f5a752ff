// SHA-256 over bytes that come in pieces, by libcrypto (which uses the processor's SHA
// instructions where there are any): the digest by which a copy between machines is checked.
#pragma once

#include <memory>
#include <string_view>

#include "engine/tree_write.h"

struct evp_md_ctx_st;

namespace dolvanik::remote {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    // The digest of everything given; the hash starts anew after it.
    TreeDigest Final();

  private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

}  // namespace dolvanik::remote
