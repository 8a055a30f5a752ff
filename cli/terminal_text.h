// Names on a terminal: a file name may hold escape sequences or carriage returns that would
// rewrite what the terminal shows, so text from the file system is shown escaped there.
#pragma once

#include <string>
#include <string_view>

namespace dolvanik::cli {

// `text` with every control character written as "\xHH" (also DEL and the C1 controls
// U+0080 ... U+009F, which some terminals obey). Line feeds stay when `keepLineFeeds` is set:
// the messages' own lines are made of them, and a line feed moves on without rewriting anything.
std::string EscapeForTerminal(std::string_view text, bool keepLineFeeds);

}  // namespace dolvanik::cli
