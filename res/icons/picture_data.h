// The program's pictures as PNG bytes compiled into it (see embed_pictures.cmake).
#pragma once

#include <cstddef>

namespace dolvanik::res {

struct PictureData {
    const char* name;  // file name without ".png"
    const unsigned char* bytes;
    size_t size;
};

extern const PictureData kPictures[];
extern const size_t kPictureCount;

}  // namespace dolvanik::res
