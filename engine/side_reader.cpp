#include "engine/side_reader.h"

#include <unistd.h>

#include "platform/directory_cache.h"

namespace dolvanik {
namespace {

class LocalReader final : public SideReader {
  public:
    explicit LocalReader(std::string dir) : dir_(std::move(dir)) {}
    ~LocalReader() override { Close(); }

    int Open(std::string_view name) override {
        Close();
        return platform::OpenToRead(Path(name), &directories_, fd_);
    }

    int Read(char* buffer, size_t count, size_t& got) override {
        return platform::ReadUpTo(fd_, buffer, count, got);
    }

    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool UnchangedSince(std::string_view name, int64_t size, platform::FileClock since) override {
        return platform::UnchangedSince(Path(name), &directories_, size, since);
    }

  private:
    const std::string& Path(std::string_view name) {
        path_.assign(dir_).append(name);
        return path_;
    }

    const std::string dir_;
    std::string path_;
    // The directory of the last file, held open: the files of a pair's directory follow each
    // other, so each is looked up by its own name only.
    platform::DirectoryCache directories_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<SideReader> MakeLocalReader(const std::string& dir) {
    return std::make_unique<LocalReader>(dir);
}

}  // namespace dolvanik
