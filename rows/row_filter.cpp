#include "rows/row_filter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace dolvanik {
namespace {

// What stands for a byte that is not part of valid UTF-8: a character of its own that no
// "[...]" holds.
constexpr int32_t kNotUtf8 = -1;

// The character at `i` of `text`, moving `i` past it.
int32_t NextCharacter(std::string_view text, size_t& i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto at = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(bytes, at, static_cast<int32_t>(text.size()), c);
    i = static_cast<size_t>(at);
    return c < 0 ? kNotUtf8 : c;
}

int32_t Folded(int32_t c) {
    return c < 0 ? c : u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// Appends `text` with each character folded to `out`; bytes that are not UTF-8 stay as they are.
void AppendFolded(std::string_view text, std::string& out) {
    // Room for every character to grow by half (the most a simple folding adds in UTF-8), written
    // without a check per byte; cut to what was written at the end.
    const size_t begin = out.size();
    out.resize(begin + text.size() + text.size() / 2 + U8_MAX_LENGTH);
    char* to = out.data() + begin;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x80) {  // most names: no trip through ICU
            *to++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        const size_t start = i;
        const int32_t c = NextCharacter(text, i);
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t length = 0;
        UBool error = false;
        if (c != kNotUtf8) U8_APPEND(encoded, length, U8_MAX_LENGTH, Folded(c), error);
        if (c == kNotUtf8 || error) {
            to = std::copy(text.data() + start, text.data() + i, to);
        } else {
            to = std::copy(encoded, encoded + length, to);
        }
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

// The folded name, in a buffer of the calling thread that is used again for the next name.
std::string_view FoldedName(std::string_view name) {
    thread_local std::string buffer;
    buffer.clear();
    AppendFolded(name, buffer);
    return buffer;
}

// The bytes of the character at `i` of `text`, moving `i` past it.
std::string_view CharacterBytes(std::string_view text, size_t& i) {
    const size_t start = i;
    NextCharacter(text, i);
    return text.substr(start, i - start);
}

}  // namespace

bool NamePattern::Piece::Contains(int32_t c) const {
    for (const Range& range : ranges) {
        if (c >= range.low && c <= range.high) return !negated;
    }
    return negated;
}

NamePattern::NamePattern(std::string_view text) : text_(text) {
    std::string literal;  // as typed, since the last piece
    std::string plain;    // the whole text as typed, without its backslashes
    const auto endLiteral = [&] {
        if (literal.empty()) return;
        Piece piece(Piece::kLiteral);
        AppendFolded(literal, piece.literal);
        pieces_.push_back(std::move(piece));
        literal.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            ++i;
            const std::string_view character = CharacterBytes(text, i);
            literal += character;
            plain += character;
            continue;
        }
        if (c == '*' || c == '?') {
            endLiteral();
            glob_ = true;
            ++i;
            // Two "*" in a row mean what one means, and make the matching slower.
            if (c == '*' && !pieces_.empty() && pieces_.back().kind == Piece::kAnyRun) continue;
            pieces_.emplace_back(c == '*' ? Piece::kAnyRun : Piece::kAnyOne);
            continue;
        }
        if (c == '[') {
            // "[", "!" or "^" for the other characters, a "]" first is one of them, ranges
            // "a-z", a backslash takes the next character as it is, "]" ends.
            Piece piece(Piece::kOneOf);
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '!' || text[j] == '^')) {
                piece.negated = true;
                ++j;
            }
            bool closed = false;
            bool first = true;
            while (j < text.size()) {
                if (text[j] == ']' && !first) {
                    closed = true;
                    ++j;
                    break;
                }
                first = false;
                if (text[j] == '\\' && j + 1 < text.size()) ++j;
                const int32_t low = NextCharacter(text, j);
                int32_t high = low;
                if (j + 1 < text.size() && text[j] == '-' && text[j + 1] != ']') {
                    ++j;
                    if (text[j] == '\\' && j + 1 < text.size()) ++j;
                    high = NextCharacter(text, j);
                }
                if (low == kNotUtf8 || high == kNotUtf8) continue;  // holds nothing
                // As typed and folded: "[A-Z]" holds the folded "q" of a name's "Q".
                piece.ranges.push_back({low, high});
                piece.ranges.push_back({Folded(low), Folded(high)});
            }
            if (closed) {
                endLiteral();
                glob_ = true;
                pieces_.push_back(std::move(piece));
                i = j;
                continue;
            }
            // Without its "]" the "[" is a character of its own.
        }
        const std::string_view character = CharacterBytes(text, i);
        literal += character;
        plain += character;
    }
    endLiteral();
    if (glob_) {
        // A name is matched as a whole: "*.txt" at the end of the name, not within it.
        return;
    }
    pieces_.clear();
    AppendFolded(plain, folded_);
}

bool NamePattern::Matches(std::string_view name) const {
    if (text_.empty()) return true;
    const std::string_view folded = FoldedName(name);
    if (!glob_) return folded.find(folded_) != std::string_view::npos;
    return MatchesGlob(folded);
}

bool NamePattern::MatchesGlob(std::string_view folded) const {
    // From left to right; on a mismatch the last "*" takes one character more and the pieces
    // after it are tried again from there. Every "*" before the last keeps what it took: taking
    // more there could only shorten what the later pieces find.
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t at = 0;
    size_t piece = 0;
    size_t runPiece = kNone;  // the last "*" met
    size_t runEnd = 0;        // where the text after what it takes begins
    for (;;) {
        if (piece < pieces_.size()) {
            const Piece& p = pieces_[piece];
            if (p.kind == Piece::kAnyRun) {
                runPiece = piece++;
                runEnd = at;
                continue;
            }
            if (at < folded.size()) {
                size_t next = at;
                bool matched = true;
                if (p.kind == Piece::kLiteral) {
                    matched = folded.compare(at, p.literal.size(), p.literal) == 0;
                    next = at + p.literal.size();
                } else {
                    const int32_t c = NextCharacter(folded, next);
                    matched = p.kind == Piece::kAnyOne || p.Contains(c);
                }
                if (matched) {
                    at = next;
                    ++piece;
                    continue;
                }
            }
        } else if (at == folded.size()) {
            return true;
        }
        if (runPiece == kNone || runEnd >= folded.size()) return false;
        NextCharacter(folded, runEnd);
        // A literal after the "*" can only begin where it stands in the text.
        if (runPiece + 1 < pieces_.size() && pieces_[runPiece + 1].kind == Piece::kLiteral) {
            const size_t found = folded.find(pieces_[runPiece + 1].literal, runEnd);
            if (found == std::string_view::npos) return false;
            runEnd = found;
        }
        at = runEnd;
        piece = runPiece + 1;
    }
}

void RowFilter::SetFlagShown(uint32_t bit, bool shown) {
    shownFlags_ = shown ? (shownFlags_ | bit) & kSixFlags : shownFlags_ & ~bit;
}

}  // namespace dolvanik
