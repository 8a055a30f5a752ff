// What each placeholder of the string table's texts takes, decided here once for every text
// that is filled (format_text.h fills them; a test checks this list against the texts).
#pragma once

#include <type_traits>

#include "res/string_table.h"

namespace dolvanik::res {

// The kinds of placeholder: "%s" takes a text, "%d" a number, "%lu" an unsigned number.
struct TextArg {};
// Like TextArg, this is an empty tag with no data that TakesList only compares by type, turning it
// into 'd'.
struct NumberArg {};
// TakesList has no test of its own for this tag. Any kind that is neither TextArg nor NumberArg
// becomes 'u', so another tag added here without a branch in TakesList would also read as 'u'.
struct UnsignedArg {};

// The pack expansion yields one letter per kind, in the order given, then a closing '\0', so
// kLetters is a C string whose length is the number of placeholders. For example,
// TakesList<TextArg, UnsignedArg, TextArg> gives "sus" in an array of four chars. With an empty
// pack the array holds only the '\0'. Being a static constexpr data member, kLetters is implicitly
// inline under C++17, so it needs no out-of-class definition.
template <typename... Kinds>
struct TakesList {
    // One letter a placeholder, in order: 's', 'd' or 'u'.
    static constexpr char kLetters[] = {(std::is_same_v<Kinds, TextArg>     ? 's'
                                         : std::is_same_v<Kinds, NumberArg> ? 'd'
                                                                            : 'u')...,
                                        '\0'};
};

// The texts filled with arguments: id, then the kind of each placeholder in order.
#define DOLVANIK_TEXTS_WITH_ARGUMENTS(X)                                            \
    X(IDS_READ_ERROR, TextArg, TextArg, TextArg)                                    \
    X(IDS_READING_FILE, TextArg)                                                    \
    X(IDS_COPY_COUNT, NumberArg)                                                    \
    X(IDS_COPY_FAILED, TextArg, UnsignedArg, TextArg)                               \
    X(IDS_COPY_RESULT, NumberArg, NumberArg)                                        \
    X(IDS_MOVE_RESULT, NumberArg, NumberArg)                                        \
    X(IDS_MOVE_FAILED, TextArg, UnsignedArg, TextArg)                               \
    X(IDS_REMOVE_QUESTION, TextArg)                                                 \
    X(IDS_CLIP_RESULT, NumberArg)                                                   \
    X(IDS_MKDIR_FAILED, TextArg)                                                    \
    X(IDS_MKDIR_LOG, TextArg)                                                       \
    X(IDS_MOVE_LOG, TextArg, TextArg)                                               \
    X(IDS_COPY_LOG, TextArg, TextArg)                                               \
    X(IDS_OPEN_ERROR, TextArg)                                                      \
    X(IDS_EXCLUDE_INVALID, TextArg, TextArg)                                        \
    X(IDS_EXCLUDE_SETTING, TextArg, TextArg)                                        \
    X(IDS_COMPARE_PROGRAM_MISSING, TextArg, TextArg)                                \
    X(IDS_COMPARE_PROGRAM_INVALID, TextArg, TextArg)                                \
    X(IDS_COMPARE_PROGRAM_START_FAILED, TextArg, TextArg, TextArg)                  \
    X(IDS_EQUAL_HIDDEN, NumberArg)                                                  \
    X(IDS_FILE_CHANGED, TextArg)                                                    \
    X(IDS_NOT_REGULAR_FILE, TextArg)                                                \
    X(IDS_UNREADABLE_COUNT, NumberArg)                                              \
    X(IDS_LOG_WRITE_FAILED, TextArg, TextArg)                                       \
    X(IDS_TREE_COUNTS, NumberArg, NumberArg)                                        \
    X(IDS_RECOMPARE_FAILED, TextArg, TextArg)                                       \
    X(IDS_RECOMPARED, NumberArg)                                                    \
    X(IDS_RECOMPARED_REMOVED, NumberArg, NumberArg)                                 \
    X(IDS_RECOMPARE_CANCELLED, NumberArg, NumberArg)                                \
    X(IDS_RECOMPARE_FAILED_MORE, NumberArg)                                         \
    X(IDS_FILTER_HIDDEN, NumberArg)                                                 \
    X(IDS_FILTER_SWITCH, TextArg, NumberArg)                                        \
    X(IDS_FILTER_SWITCH_TIP, TextArg)                                               \
    X(IDS_FILTER_EQUAL_TIP, TextArg)                                                \
    X(IDS_REMOTE_CONNECT_FAILED, TextArg, TextArg)                                  \
    X(IDS_REMOTE_HOST_DASH, TextArg)                                                \
    X(IDS_REMOTE_USER_DASH, TextArg)                                                \
    X(IDS_REMOTE_BAD_PORT, TextArg)                                                 \
    X(IDS_REMOTE_NO_HOST, TextArg)                                                  \
    X(IDS_REMOTE_VERSION_MISMATCH, TextArg, TextArg, NumberArg, NumberArg, TextArg) \
    X(IDS_REMOTE_GARBAGE, TextArg, TextArg)                                         \
    X(IDS_REMOTE_FRAME_SIZE, NumberArg, NumberArg)                                  \
    X(IDS_REMOTE_FRAME_MALFORMED, NumberArg)                                        \
    X(IDS_REMOTE_NOT_PROTOCOL, TextArg)                                             \
    X(IDS_REMOTE_SILENT, TextArg, NumberArg)                                        \
    X(IDS_REMOTE_LOST, TextArg, TextArg)                                            \
    X(IDS_SSH_SETTING_INVALID, TextArg)                                             \
    X(IDS_SSH_START_FAILED, TextArg, TextArg)                                       \
    X(IDS_REMOTE_ROOT_FAILED, TextArg, TextArg, TextArg)                            \
    X(IDS_REMOTE_FAR_END_SAYS, TextArg)                                             \
    X(IDS_MANIFEST_UNREADABLE, TextArg, TextArg)                                    \
    X(IDS_MANIFEST_BAD_LINE, TextArg, NumberArg, TextArg)                           \
    X(IDS_MANIFEST_BAD, TextArg, TextArg)                                           \
    X(IDS_MANIFEST_LINE_TOO_LONG, NumberArg)                                        \
    X(IDS_MANIFEST_NAME_OUTSIDE, TextArg)                                           \
    X(IDS_MANIFEST_NAME_TWICE, TextArg)                                             \
    X(IDS_MANIFEST_FILE_AND_DIR, TextArg)                                           \
    X(IDS_MANIFEST_BAD_ENTRY, NumberArg, TextArg)                                   \
    X(IDS_CONTENT_UNCHECKED_COUNT, NumberArg)                                       \
    X(IDS_TIME_UNCHECKED_COUNT, NumberArg)                                          \
    X(IDS_MANIFEST_NO_TARGET, TextArg)                                              \
    X(IDS_MANIFEST_WHICH, TextArg, TextArg)                                         \
    X(IDS_MANIFEST_NOT_WRITTEN, TextArg, TextArg)                                   \
    X(IDS_MANIFEST_NOT_RECOGNISED, TextArg)                                         \
    X(IDS_MANIFEST_TOO_MANY, NumberArg)                                             \
    X(IDS_MANIFEST_SET_TOO_LARGE, NumberArg)                                        \
    X(IDS_FETCH_FAILED, TextArg, TextArg)                                           \
    X(IDS_CONNECTING, TextArg)

// The placeholders of text `Id`; only the texts listed above have any.
template <StringId Id>
struct TextTakes;

// This is passed as the X of the list. Each entry becomes a full specialization of TextTakes whose
// List holds that entry's kinds. For example, X(IDS_COPY_COUNT, NumberArg) gives
// TextTakes<IDS_COPY_COUNT>::List = TakesList<NumberArg>, whose kLetters is "d". The id is an
// enumerator of StringId, so it matches the template parameter without a cast.
#define DOLVANIK_DECLARE_TEXT_TAKES(id, ...) \
    template <>                              \
    struct TextTakes<id> {                   \
        using List = TakesList<__VA_ARGS__>; \
    };
// The whole list is expanded here, once. An id listed twice would be two explicit specializations
// of one template and fail to compile. An id left out keeps the primary TextTakes, which is
// declared but never defined, so naming its List fails to compile. The helper macro is undefined
// right after so its name does not reach files that include this header.
DOLVANIK_TEXTS_WITH_ARGUMENTS(DOLVANIK_DECLARE_TEXT_TAKES)
#undef DOLVANIK_DECLARE_TEXT_TAKES

}  // namespace dolvanik::res
