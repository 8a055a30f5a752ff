#include "remote/location.h"

#include <charconv>

#include "res/format_text.h"
#include "res/string_table.h"

namespace dolvanik::remote {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Checks the user and host found in `text`; kInvalid with the reason when one would be taken for
// an option or the host is missing.
LocationKind Checked(std::string_view text, const RemoteLocation& remote, std::string& error) {
    if (remote.host.empty()) {
        error = res::Format<res::IDS_REMOTE_NO_HOST>(text);
        return LocationKind::kInvalid;
    }
    // Given to ssh after "--" and with -l such a name could do no harm to OpenSSH, but the
    // setting SshProgramm may name another program; a name like that is a mistake or an attack.
    if (remote.host[0] == '-') {
        error = res::Format<res::IDS_REMOTE_HOST_DASH>(remote.host);
        return LocationKind::kInvalid;
    }
    if (!remote.user.empty() && remote.user[0] == '-') {
        error = res::Format<res::IDS_REMOTE_USER_DASH>(remote.user);
        return LocationKind::kInvalid;
    }
    return LocationKind::kRemote;
}

// Splits "[user@]host" (the host perhaps in brackets) at its last "@".
void TakeUserAndHost(std::string_view machine, RemoteLocation& remote) {
    const size_t at = machine.rfind('@');
    if (at != std::string_view::npos) {
        remote.user = std::string(machine.substr(0, at));
        machine.remove_prefix(at + 1);
    }
    if (machine.size() >= 2 && machine.front() == '[' && machine.back() == ']') {
        machine = machine.substr(1, machine.size() - 2);
    }
    remote.host = std::string(machine);
}

LocationKind ParseUrl(std::string_view text, RemoteLocation& remote, std::string& error) {
    std::string_view rest = text.substr(6);  // after "ssh://"
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
    // A port follows the last ":" that is not inside the brackets of an address.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view port = authority.substr(colon + 1);
        int value = 0;
        const auto [end, fault] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || fault != std::errc() || end != port.data() + port.size() || value < 1 ||
            value > 65535) {
            error = res::Format<res::IDS_REMOTE_BAD_PORT>(text);
            return LocationKind::kInvalid;
        }
        remote.port = value;
        authority = authority.substr(0, colon);
    }
    TakeUserAndHost(authority, remote);
    if (path == "/~" || path.substr(0, 3) == "/~/") {
        remote.path = std::string(path.substr(path.size() > 3 ? 3 : path.size()));
    } else {
        remote.path = std::string(path.empty() ? "/" : path);
    }
    return Checked(text, remote, error);
}

}  // namespace

std::string RemoteLocation::Machine() const {
    std::string machine = user.empty() ? std::string() : user + "@";
    const bool address = host.find(':') != std::string::npos;
    machine += address ? "[" + host + "]" : host;
    if (port != 0) machine.append(":").append(std::to_string(port));
    return machine;
}

std::string RemoteLocation::Text() const {
    return Machine() + ":" + path;
}

LocationKind ParseLocation(std::string_view text, RemoteLocation& remote, std::string& error) {
    remote = RemoteLocation();
    error.clear();
    if (text.substr(0, 6) == "ssh://") return ParseUrl(text, remote, error);
    // The ":" that ends the machine: the first one outside brackets, before any "/".
    size_t colon = std::string_view::npos;
    bool inBrackets = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') break;
        if (c == '[') inBrackets = true;
        if (c == ']') inBrackets = false;
        if (c == ':' && !inBrackets) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos || colon == 0) return LocationKind::kLocal;
    const std::string_view machine = text.substr(0, colon);
    if (machine.size() == 1 && IsAsciiLetter(machine[0])) return LocationKind::kLocal;
    TakeUserAndHost(machine, remote);
    remote.path = std::string(text.substr(colon + 1));
    return Checked(text, remote, error);
}

bool IsOnThisMachine(std::string_view text) {
    RemoteLocation location;
    std::string error;
    return ParseLocation(text, location, error) == LocationKind::kLocal;
}

}  // namespace dolvanik::remote
