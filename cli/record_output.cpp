#include "cli/record_output.h"

#include <cinttypes>

#include "engine/flag_table.h"
#include "platform/utf8_check.h"

namespace dolvanik::cli {
namespace {

void AppendJsonEscape(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    out += escaped;
}

// A size or time of one side: null where the side has no such file (or no time).
std::string JsonNumber(bool present, int64_t value) {
    if (!present || value < 0) return "null";
    return std::to_string(value);
}

}  // namespace

std::string JsonName(std::string_view text, bool* escaped) {
    const bool valid = platform::IsValidUtf8(text);
    *escaped = !valid;
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (!valid && (byte >= 0x80 || byte == '\\')) {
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
                 std::string_view failure) {
    if (format == RecordFormat::kPlain) {
        std::fputs(FlagCode(entry.state).c_str(), out);
        std::fputc('\t', out);
        std::fwrite(entry.name.data(), 1, entry.name.size(), out);
        std::fputc(terminator, out);
        return;
    }
    const bool in1 = (entry.state & kInDir1) != 0;
    const bool in2 = (entry.state & kInDir2) != 0;
    bool escaped = false;
    std::string json = "{\"flag\":\"" + FlagCode(entry.state) + "\",\"name\":";
    json += JsonName(entry.name, &escaped);
    if (escaped) json += ",\"name_escaped\":true";
    if (in2 && !entry.name2.empty()) {
        json += ",\"name2\":" + JsonName(entry.name2, &escaped);
        if (escaped) json += ",\"name2_escaped\":true";
    }
    json += ",\"size1\":" + JsonNumber(in1, entry.size1);
    json += ",\"time1\":" + JsonNumber(in1, entry.time1);
    json += ",\"size2\":" + JsonNumber(in2, entry.size2);
    json += ",\"time2\":" + JsonNumber(in2, entry.time2);
    if (!failure.empty()) {
        json += ",\"error\":" + JsonName(failure, &escaped);
        if (escaped) json += ",\"error_escaped\":true";
    }
    json += '}';
    std::fwrite(json.data(), 1, json.size(), out);
    std::fputc(terminator, out);
}

}  // namespace dolvanik::cli
