#include "cli/record_output.h"

#include <cinttypes>

#include "cli/terminal_text.h"
#include "engine/flag_table.h"
#include "platform/dir_search.h"
#include "platform/utf8_check.h"

namespace dolvanik::cli {
namespace {

void AppendJsonEscape(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    out += escaped;
}

// A size of one side: null where the side has no such file.
std::string JsonSize(bool present, int64_t size) {
    // A side without the file, or a manifest that gives no size: null.
    return present && size >= 0 ? std::to_string(size) : "null";
}

// A time of one side: null where the side has no such file or the file system holds no time
// (kNoTime); a time before 1970 is negative, and a time like any other.
std::string JsonTime(bool present, int64_t time) {
    return present && time != platform::kNoTime ? std::to_string(time) : "null";
}

}  // namespace

std::string JsonName(std::string_view text, bool* escaped, bool onTerminal) {
    const bool valid = platform::IsValidUtf8(text);
    *escaped = !valid;
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto byte = static_cast<unsigned char>(ch);
        if (valid && onTerminal && byte == 0xc2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control in UTF-8 (its second byte is 0x80 ... 0x9f in valid text).
            AppendJsonEscape(out, static_cast<unsigned char>(text[++i]));
        } else if (!valid && (byte >= 0x80 || byte == '\\')) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\\\x%02x", byte);  // JSON "\\x.." = text "\x.."
            out += hex;
        } else if (byte == '"') {
            out += "\\\"";
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            AppendJsonEscape(out, byte);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

void WriteRecord(std::FILE* out, const CompareEntry& entry, RecordFormat format, char terminator,
                 bool onTerminal, std::string_view failure) {
    if (format == RecordFormat::kPlain) {
        std::fputs(FlagCode(entry.state).c_str(), out);
        std::fputc('\t', out);
        if (onTerminal) {
            const std::string shown = EscapeForTerminal(entry.name, false);
            std::fwrite(shown.data(), 1, shown.size(), out);
        } else {
            std::fwrite(entry.name.data(), 1, entry.name.size(), out);
        }
        std::fputc(terminator, out);
        return;
    }
    const bool in1 = (entry.state & kInDir1) != 0;
    const bool in2 = (entry.state & kInDir2) != 0;
    bool escaped = false;
    std::string json = "{\"flag\":\"" + FlagCode(entry.state) + "\",\"name\":";
    json += JsonName(entry.name, &escaped, onTerminal);
    if (escaped) json += ",\"name_escaped\":true";
    if (in2 && !entry.name2().empty()) {
        json += ",\"name2\":" + JsonName(entry.name2(), &escaped, onTerminal);
        if (escaped) json += ",\"name2_escaped\":true";
    }
    json += ",\"size1\":" + JsonSize(in1, entry.size1);
    json += ",\"time1\":" + JsonTime(in1, entry.time1);
    json += ",\"size2\":" + JsonSize(in2, entry.size2);
    json += ",\"time2\":" + JsonTime(in2, entry.time2);
    if (!failure.empty()) {
        json += ",\"error\":" + JsonName(failure, &escaped);
        if (escaped) json += ",\"error_escaped\":true";
    }
    json += '}';
    std::fwrite(json.data(), 1, json.size(), out);
    std::fputc(terminator, out);
}

}  // namespace dolvanik::cli
