/*
 * Starts a private sshd for one test and builds the ssh command that reaches it. The constructor
 * checks for the tools and the user's shell, makes three keys, authorizes only client_key, and
 * pins the host key for a free loopback port. It then writes an sshd_config, starts sshd in the
 * foreground and polls until the port accepts connections. Any failure leaves its reason in skip_
 * and returns at once. The destructor stops sshd only if a pid is still held.
 */
#include "tests/remote/test_sshd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "tests/support/subprocess.h"

namespace dolvanik::test {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSsh = "/usr/bin/ssh";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";

// A port nobody listens on now.
int FreePort() {
    // Binding to port 0 lets the kernel choose the port, which getsockname then reads back; 0 is
    // returned if either call fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

TestSshd::TestSshd(const TempDir& dir) : dir_(dir) {
    for (const char* tool : {kSshd, kSsh, kKeygen}) {
        if (::access(tool, X_OK) != 0) {
            skip_ = std::string(tool) +
                    " is not installed (packages openssh-server, "
                    "openssh-client)";
            return;
        }
    }
    // The remote command runs through this user's login shell, so a missing or non-executable
    // shell means no test can run.
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_shell == nullptr || ::access(user->pw_shell, X_OK) != 0) {
        skip_ = "this user has no shell to run a remote command in";
        return;
    }
    user_ = user->pw_name;
    if (::geteuid() == 0) {
        // The empty directory sshd's privilege separation needs when it runs as root, which
        // the package's own start script makes; runtime state, no configuration.
        struct stat st;
        if (::stat("/run/sshd", &st) != 0 && ::mkdir("/run/sshd", 0755) != 0) {
            skip_ = "cannot make /run/sshd for sshd";
            return;
        }
    }
    // Keys get an empty passphrase, so ssh never prompts. stranger_key is never added to
    // authorized_keys, so sshd refuses it.
    for (const char* key : {"host_key", "client_key", "stranger_key"}) {
        const auto made =
            RunProcess({kKeygen, "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", dir_ / key});
        if (made.exitCode != 0) {
            skip_ = "ssh-keygen failed: " + made.err;
            return;
        }
    }
    WriteFile(dir_ / "authorized_keys", ReadFile(dir_ / "client_key.pub"));
    port_ = FreePort();
    // ssh looks up a host on a non-default port as "[localhost]:port", and
    // StrictHostKeyChecking=yes in SshSetting requires this exact entry.
    WriteFile(dir_ / "known_hosts",
              "[localhost]:" + std::to_string(port_) + " " + ReadFile(dir_ / "host_key.pub"));
    WriteFile(dir_ / "sshd_config",
              "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                  (dir_ / "host_key") + "\nAuthorizedKeysFile " + (dir_ / "authorized_keys") +
                  "\nPidFile " + (dir_ / "sshd.pid") +
                  "\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                  "PermitRootLogin prohibit-password\nLogLevel ERROR\n");
    // -D keeps sshd as the direct child so its pid can be signalled, and -e sends its log to
    // stderr, which is read below if it ends early.
    const int code =
        platform::StartChildProcess({kSshd, "-D", "-e", "-f", dir_ / "sshd_config"}, true, sshd_);
    if (code != 0) {
        skip_ = "sshd cannot be started: " + std::string(std::strerror(code));
        return;
    }
    for (int i = 0; i < 100 && !Accepts(port_); ++i) {
        int status = 0;
        // If sshd has already exited, its pid is cleared so the destructor sends no signal, and
        // its stderr becomes the skip reason.
        if (platform::WaitForChild(sshd_.pid, 50, status)) {
            sshd_.pid = -1;
            char buffer[2048];
            const ssize_t got = ::read(sshd_.errors.Get(), buffer, sizeof buffer);
            skip_ = "sshd ended at its start: " +
                    std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
            return;
        }
    }
    if (!Accepts(port_)) skip_ = "sshd does not listen on its port";
}

TestSshd::~TestSshd() {
    int status = 0;
    if (sshd_.pid > 0) {
        ::kill(sshd_.pid, SIGTERM);
        platform::EndChild(sshd_.pid, 2000, status);
    }
}

// -F /dev/null and the null global known_hosts keep every user and system file out. IdentitiesOnly
// and IdentityAgent=none make ssh offer only the given key.
std::string TestSshd::SshSetting(const char* key) const {
    return std::string(kSsh) + " -F /dev/null -i " + (dir_ / key) +
           " -o IdentitiesOnly=yes -o IdentityAgent=none -o StrictHostKeyChecking=yes" +
           " -o UserKnownHostsFile=" + (dir_ / "known_hosts") +
           " -o GlobalKnownHostsFile=/dev/null";
}

}  // namespace dolvanik::test
