// The counts of the summary: how many records carry each flag.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/compare_entry.h"

namespace dolvanik {

// Counts in the summary's order (=, 1<2D, 2<1D, <>, 1, 2). A record with several flag bits
// counts under each, one without counts nowhere.
std::array<int, 6> CountFlags(const std::vector<CompareEntry*>& entries);

// How many of the "<>" records are pairs whose content could not be read.
int CountUnreadable(const std::vector<CompareEntry*>& entries);

// The summary's line under "<>" for `unreadable` such records ("davon nicht lesbar: N"); the
// empty text when there are none, and the summary shows no such line.
std::string UnreadableLine(int unreadable);

// The summary's lines for pairs a manifest could not settle in full: "Inhalt nicht geprüft: N
// Dateien" (no digest to compare by) and "Zeit nicht geprüft: N Dateien" (no time in the
// manifest); none for a run without such pairs.
std::vector<std::string> UncheckedLines(const std::vector<CompareEntry*>& entries);

}  // namespace dolvanik
