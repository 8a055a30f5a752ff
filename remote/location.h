// Where a tree is: a directory of this machine, or one on another machine reached through ssh.
//
//   [user@]host:path          as scp and rsync write it. Only a ":" before any "/" makes a text
//                             remote: "./a:b" and "/x:y" stay local paths. The host may be put in
//                             brackets ("[::1]:path", for an IPv6 address).
//   ssh://[user@]host[:port]/path
//                             "/path" is absolute there; "/~/path" (and "/~") is taken from
//                             the home directory of the user on that machine.
//
// A text whose host is a single letter ("C:\Daten", "D:") stays local: a Windows drive, never a
// machine; a host of one letter is written ssh://c/... or with a user. An empty path
// ("host:") is the home directory, as with scp.
#pragma once

#include <string>
#include <string_view>

namespace dolvanik::remote {

struct RemoteLocation {
    std::string user;  // empty: ssh's own choice (its configuration, or the local user)
    std::string host;
    int port = 0;      // 0: ssh's own choice
    std::string path;  // as the far end opens it: absolute, or from the user's home directory

    // The machine as the user wrote it, for messages: "user@host", with ":port" when given.
    std::string Machine() const;
    // The whole location in the scp form ("user@host:path"), for messages naming a file there.
    std::string Text() const;
    bool operator==(const RemoteLocation&) const = default;
};

enum class LocationKind {
    kLocal,    // a path of this machine
    kRemote,   // `remote` is set
    kInvalid,  // looks remote but cannot be used; `error` says why (German)
};

// Which kind of place `text` names.
LocationKind ParseLocation(std::string_view text, RemoteLocation& remote, std::string& error);

// Whether `text` names a directory of this machine (what ParseLocation takes as local).
bool IsOnThisMachine(std::string_view text);

}  // namespace dolvanik::remote
