/*
 * Builds the argument vector that starts a far end over ssh, and quotes a word for the remote
 * shell. SshArguments takes its leading words from the ssh setting, or "ssh" when that is blank.
 * It then appends the fixed options, any port and user, "--", the host, and the remote program as
 * a single shell line. ShellQuoted makes sure that program reaches the far shell as one word.
 */
#include "remote/ssh_command.h"

#include "res/format_text.h"
#include "res/string_table.h"
#include "settings/compare_program.h"

namespace dolvanik::remote {

std::string ShellQuoted(const std::string& word) {
    // An empty word starts as not plain, so it comes out as '' and the shell still sees one
    // (empty) word.
    bool plain = !word.empty();
    for (const char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/' ||
                          c == '+' || c == ',' || c == ':' || c == '@' || c == '%' || c == '=' ||
                          c == '~';
        plain = plain && safe;
    }
    // A leading '-' or '=' is quoted even when every character is allowed. For example, "-x"
    // becomes "'-x'" while "bin/dolvanik-cli" comes back unchanged.
    if (plain && word[0] != '-' && word[0] != '=') return word;
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // A single quote cannot appear inside single quotes. It closes the quoting, adds an
            // escaped quote and reopens: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

std::optional<std::vector<std::string>> SshArguments(const RemoteLocation& location,
                                                     const std::string& sshSetting,
                                                     const std::string& remoteProgram,
                                                     bool askPassSet, std::string& error) {
    std::vector<std::string> arguments;
    // A setting of only spaces and tabs counts as empty.
    if (sshSetting.find_first_not_of(" \t") == std::string::npos) {
        arguments.push_back(kDefaultSshProgram);
    } else {
        std::string reason;
        auto words = SplitCommandWords(sshSetting, reason);
        // A split that gives no words, or an empty first word, has no program to run. It is
        // refused with its own reason, in the same way as a split that failed.
        if (words && (words->empty() || words->front().empty())) {
            words.reset();
            reason = res::LoadString(res::IDS_COMPARE_PROGRAM_NO_WORD);
        }
        if (!words) {
            error = res::Format<res::IDS_SSH_SETTING_INVALID>(reason);
            return std::nullopt;
        }
        arguments = std::move(*words);
    }
    if (!askPassSet) {
        arguments.push_back("-o");
        arguments.push_back("BatchMode=yes");
    }
    arguments.push_back("-T");
    // A port of 0 leaves -p out, so ssh uses the port from the user's configuration.
    if (location.port != 0) {
        arguments.push_back("-p");
        arguments.push_back(std::to_string(location.port));
    }
    if (!location.user.empty()) {
        arguments.push_back("-l");
        arguments.push_back(location.user);
    }
    // "--" ends ssh's options, so a host that begins with '-' cannot be read as one.
    arguments.push_back("--");
    arguments.push_back(location.host);
    const std::string program = remoteProgram.find_first_not_of(" \t") == std::string::npos
                                    ? std::string(kDefaultRemoteProgram)
                                    : remoteProgram;
    // ssh gets the whole remote command as a single argument. With port 2222 and the default
    // program the tail is "-T -p 2222 -- HOST dolvanik-cli --serve".
    arguments.push_back(ShellQuoted(program) + " --serve");
    return arguments;
}

}  // namespace dolvanik::remote
