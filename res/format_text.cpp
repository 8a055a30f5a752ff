#include "res/format_text.h"

#include <fmt/args.h>
#include <fmt/printf.h>

#include <cstdarg>
#include <cstdio>

namespace dolvanik::res {
namespace {

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, needed);
    std::string result(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(static_cast<size_t>(needed));
    return result;
}

}  // namespace

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatV(format, args);
    va_end(args);
    return result;
}

namespace format_detail {

std::string FormatLoaded(int id, std::span<const Argument> args) {
    // libfmt's printf takes each argument by its real type: a placeholder whose kind disagrees
    // with its argument cannot read past it, as the C library's would.
    fmt::dynamic_format_arg_store<fmt::printf_context> store;
    for (const Argument& arg : args) {
        std::visit([&store](const auto& value) { store.push_back(value); }, arg);
    }
    const std::string& format = LoadString(id);
    try {
        return fmt::vsprintf(fmt::string_view(format), store);
    } catch (const fmt::format_error&) {
        // A text that disagrees with its list in text_arguments.h (the string table test
        // catches that): show the text unfilled rather than fail the caller.
        return format;
    }
}

}  // namespace format_detail

}  // namespace dolvanik::res
