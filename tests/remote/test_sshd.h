// An sshd of the test's own, for the tests of a tree on another machine reached as a user reaches
// it: Debian's openssh-server started on 127.0.0.1 with its own host key, a key made for the run
// and a free port. Nothing of the system's own ssh configuration is read or changed.
#pragma once

#include <string>

#include "platform/child_process.h"
#include "remote/location.h"
#include "tests/support/fixture_tree.h"

namespace dolvanik::test {

// The sshd of one test, its keys and configuration in `dir`; Skip() says why there is none.
class TestSshd {
  public:
    explicit TestSshd(const TempDir& dir);
    ~TestSshd();
    TestSshd(const TestSshd&) = delete;
    TestSshd& operator=(const TestSshd&) = delete;

    const std::string& Skip() const { return skip_; }

    // The ssh command of the setting SshProgramm, with the key `key` ("client_key", or
    // "stranger_key", which the sshd does not know); no configuration of the user's or the
    // system's, and no agent.
    std::string SshSetting(const char* key) const;
    remote::RemoteLocation Location(const std::string& path) const {
        return remote::RemoteLocation{user_, "localhost", port_, path};
    }
    // Location(path) as the user writes it: "user@localhost:port..." in the ssh:// form.
    std::string LocationText(const std::string& path) const {
        return "ssh://" + user_ + "@localhost:" + std::to_string(port_) + path;
    }

  private:
    const TempDir& dir_;
    std::string skip_;
    std::string user_;
    int port_ = 0;
    platform::ChildProcess sshd_;
};

}  // namespace dolvanik::test
