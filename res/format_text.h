// Fills the texts of the string table that have placeholders, with arguments the compiler checks.
//
// How the pieces work together: text_arguments.h says, for each text with placeholders, what
// each placeholder takes (a text, a number, an unsigned number). `Format<IDS_...>(args...)`
// accepts exactly that many arguments of those kinds, so a wrong type or count is a compile
// error at the call site; the table's own printf-style text is then filled by libfmt's printf,
// which knows each argument's real type. A test checks each declared list against the
// placeholders of its text, so the two places cannot drift apart.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "res/string_table.h"
#include "res/text_arguments.h"

namespace dolvanik::res {

// Fills a printf-style format given in the code itself (not from the table), checked by the
// compiler's format check.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace format_detail {

// One argument as the table's formatting takes it.
using Argument = std::variant<std::string_view, long long, unsigned long long>;

template <typename Kind, typename Arg>
concept Fits = (std::same_as<Kind, TextArg> && std::convertible_to<const Arg&, std::string_view>) ||
               (std::same_as<Kind, NumberArg> && std::integral<Arg> && !std::same_as<Arg, bool> &&
                !std::same_as<Arg, char>) ||
               (std::same_as<Kind, UnsignedArg> && std::unsigned_integral<Arg> &&
                !std::same_as<Arg, bool>);

template <typename Kind, typename Arg>
Argument Pack(const Arg& arg) {
    if constexpr (std::same_as<Kind, TextArg>) {
        if constexpr (std::is_pointer_v<Arg>) {
            if (arg == nullptr) return std::string_view();
        }
        return std::string_view(arg);
    } else if constexpr (std::same_as<Kind, UnsignedArg>) {
        return static_cast<unsigned long long>(arg);
    } else if constexpr (std::is_signed_v<Arg>) {
        return static_cast<long long>(arg);
    } else {
        return static_cast<unsigned long long>(arg);
    }
}

template <typename... Kinds, typename... Args>
constexpr bool AllFit(TakesList<Kinds...>, std::type_identity<Args>...) {
    if constexpr (sizeof...(Kinds) != sizeof...(Args)) {
        return false;
    } else {
        return (Fits<Kinds, Args> && ...);
    }
}

template <typename... Kinds, typename... Args>
std::array<Argument, sizeof...(Args)> PackAll(TakesList<Kinds...>, const Args&... args) {
    return {Pack<Kinds>(args)...};
}

// Fills text `id` of the table with `args`, whose kinds have been checked.
std::string FormatLoaded(int id, std::span<const Argument> args);

}  // namespace format_detail

// Text `Id` of the string table, filled with `args`: as many as the text has placeholders, each
// of the kind its placeholder takes (see text_arguments.h).
template <StringId Id, typename... Args>
requires(format_detail::AllFit(typename TextTakes<Id>::List{},
                               std::type_identity<Args>{}...)) std::string
    Format(const Args&... args) {
    const auto packed = format_detail::PackAll(typename TextTakes<Id>::List{}, args...);
    return format_detail::FormatLoaded(Id, packed);
}

}  // namespace dolvanik::res
