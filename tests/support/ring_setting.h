// Runs a test with or without io_uring: sets the environment variable by which the programs do
// without it, for the life of the object.
#pragma once

#include <cstdlib>

namespace dolvanik::test {

class RingSetting {
  public:
    explicit RingSetting(bool ring) {
        if (ring)
            ::unsetenv("DOLVANIK_NO_IO_URING");
        else
            ::setenv("DOLVANIK_NO_IO_URING", "1", 1);
    }
    ~RingSetting() { ::unsetenv("DOLVANIK_NO_IO_URING"); }
    RingSetting(const RingSetting&) = delete;
    RingSetting& operator=(const RingSetting&) = delete;
};

}  // namespace dolvanik::test
