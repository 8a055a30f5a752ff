// The texts with placeholders: what the code may pass (text_arguments.h) agrees with the
// placeholders of the string table's texts, wrong arguments do not compile, and the filled texts
// carry every argument whole.
#include "res/format_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <set>
#include <string>

namespace dolvanik {
namespace {

// The placeholders of a printf-style text, one letter each: 's' for "%s", 'd' for "%d" or
// "%i", 'u' for "%u" and "%lu"; anything else a letter of its own so it never matches.
std::string Placeholders(const std::string& text) {
    static const std::regex kPlaceholder(R"(%[-+ #0]*\d*(?:\.\d+)?(hh|h|ll|l|z|j|t)?([a-zA-Z%]))");
    std::string letters;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
         it != std::sregex_iterator(); ++it) {
        const char conversion = (*it)[2].str()[0];
        if (conversion == '%') continue;
        letters += conversion == 'i' ? 'd' : conversion;
    }
    return letters;
}

TEST(FormatText, DeclaredArgumentsMatchTheTexts) {
    std::set<int> declared;
#define DOLVANIK_CHECK_TEXT(id, ...)                                \
    declared.insert(res::id);                                       \
    EXPECT_EQ(Placeholders(res::LoadString(res::id)),               \
              std::string(res::TextTakes<res::id>::List::kLetters)) \
        << #id;
    DOLVANIK_TEXTS_WITH_ARGUMENTS(DOLVANIK_CHECK_TEXT)
#undef DOLVANIK_CHECK_TEXT
    // A text with placeholders that is not declared could only be filled unchecked.
    for (const int id : res::StringIds()) {
        if (declared.count(id) == 0) {
            EXPECT_EQ(Placeholders(res::LoadString(id)), "") << "id " << id;
        }
    }
}

// Arguments of the wrong kind or number are refused by the compiler.
template <res::StringId Id, typename... Args>
constexpr bool Accepts = requires(Args... args) {
    res::Format<Id>(args...);
};
static_assert(Accepts<res::IDS_COPY_COUNT, int>);
static_assert(Accepts<res::IDS_COPY_COUNT, size_t>);
static_assert(!Accepts<res::IDS_COPY_COUNT, const char*>);
static_assert(!Accepts<res::IDS_COPY_COUNT, std::string>);
static_assert(!Accepts<res::IDS_COPY_COUNT, int, int>);
static_assert(!Accepts<res::IDS_COPY_COUNT>);
static_assert(!Accepts<res::IDS_COPY_COUNT, double>);
static_assert(Accepts<res::IDS_OPEN_ERROR, std::string>);
static_assert(Accepts<res::IDS_OPEN_ERROR, std::string_view>);
static_assert(!Accepts<res::IDS_OPEN_ERROR, int>);
static_assert(Accepts<res::IDS_COPY_FAILED, std::string, unsigned long, const char*>);
static_assert(!Accepts<res::IDS_COPY_FAILED, std::string, int, const char*>);

TEST(FormatText, FillsWithWholeArguments) {
    struct Case {
        std::string filled;
        std::string expected;
    };
    const std::string longName(5000, 'x');
    const Case cases[] = {
        {res::Format<res::IDS_COPY_COUNT>(LLONG_MAX),
         "Es werden alle markierten Dateien (Anzahl = 9223372036854775807)"},
        {res::Format<res::IDS_COPY_COUNT>(size_t{4294967296}),
         "Es werden alle markierten Dateien (Anzahl = 4294967296)"},
        {res::Format<res::IDS_COPY_RESULT>(-1, 0),
         "Dateien erfolgreich kopiert = -1. (Fehler = 0)"},
        {res::Format<res::IDS_COPY_FAILED>("/a/%s%d.txt", 4294967295ul, " (x)"),
         "Datei: /a/%s%d.txt kann nicht kopiert werden.\nFehlercode = 4294967295 (x)\n"},
        {res::Format<res::IDS_OPEN_ERROR>(static_cast<const char*>(nullptr)),
         "Datei: '' kann nicht geöffnet werden."},
        {res::Format<res::IDS_OPEN_ERROR>(std::string("a\0b", 3)),
         std::string("Datei: 'a") + '\0' + "b' kann nicht geöffnet werden."},
        {res::Format<res::IDS_MKDIR_LOG>(longName), "Bilde neues Verzeichnis: " + longName},
    };
    for (const Case& c : cases) EXPECT_EQ(c.filled, c.expected);
}

}  // namespace
}  // namespace dolvanik
