// The command that starts a tree's far end: the system's OpenSSH client with the user's own
// configuration, agent, keys and known hosts, running the far end's program with --serve.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "remote/location.h"

namespace dolvanik::remote {

inline constexpr const char* kDefaultSshProgram = "ssh";
inline constexpr const char* kDefaultRemoteProgram = "dolvanik-cli";

// The argument vector that starts the far end of `location`:
//
//   WORDS [-o BatchMode=yes] -T [-p PORT] [-l USER] -- HOST 'REMOTE_PROGRAM' --serve
//
// WORDS are the words of the setting `SshProgramm` (`sshSetting`, split as the setting
// Vergleichsprogramm is; empty: "ssh"). No one can answer a password prompt on a window, so
// BatchMode=yes unless SSH_ASKPASS (`askPassSet`) names a program that asks; an option the user
// gives in WORDS comes first and so wins. -T: no terminal at the far end, whose line discipline
// would garble the protocol. ssh hands the remote command to the user's shell there as one line,
// so `remoteProgram` (the setting EntferntesProgramm; empty: "dolvanik-cli") goes in as one word
// in single quotes when it holds anything a shell might read otherwise. The path of the tree is
// never on this line: it is sent inside the protocol, where no shell sees it.
// Nothing, with a German message in `error`, when the setting is not valid.
std::optional<std::vector<std::string>> SshArguments(const RemoteLocation& location,
                                                     const std::string& sshSetting,
                                                     const std::string& remoteProgram,
                                                     bool askPassSet, std::string& error);

// `word` as a POSIX shell reads it back as the same one word.
std::string ShellQuoted(const std::string& word);

}  // namespace dolvanik::remote
