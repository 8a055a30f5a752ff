// The logo and the animation strip as PNG bytes compiled into the program (see
// embed_pictures.cmake).
#pragma once

#include <cstddef>

namespace dolvanik::res {

struct LetteredPictureData {
    const char* name;  // file name without ".png"
    const unsigned char* bytes;
    size_t size;
};

extern const LetteredPictureData kLetteredPictures[];
extern const size_t kLetteredPictureCount;

}  // namespace dolvanik::res
