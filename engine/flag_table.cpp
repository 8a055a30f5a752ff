/*
 * Six constant flag records are shared by two static arrays that hold them in different orders.
 * Every lookup masks a record's state with kFlagMask and searches the list-order array for an
 * equal bit. The accessors then turn the found record into a string-table text or an image index,
 * and give the empty text or 0 when no single flag matches.
 */
#include "engine/flag_table.h"

#include "res/string_table.h"

namespace dolvanik {
namespace {

using namespace res;

// The fields run: bit, code text id, status-line text id, icon id, image index, dialog text. Each
// image index equals the record's position in FlagsInListOrder.
constexpr FlagInfo kEqual{
    kFlagEqual, IDS_FLAG_EQUAL, IDS_DESC_EQUAL, 136, 0, "Dateien sind gleich,  auch im Datum"};
constexpr FlagInfo kOnly1{kFlagOnlyDir1,
                          IDS_FLAG_ONLY1,
                          IDS_DESC_ONLY1,
                          137,
                          1,
                          "Datei ist nur im Quellverzeichnis (Verzeichnis 1)"};
constexpr FlagInfo kOnly2{kFlagOnlyDir2,
                          IDS_FLAG_ONLY2,
                          IDS_DESC_ONLY2,
                          138,
                          2,
                          "Datei ist nur im Zielverzeichnis  (Verzeichnis 2)"};
constexpr FlagInfo kUnequal{kFlagUnequal,           IDS_FLAG_UNEQUAL, IDS_DESC_UNEQUAL, 135, 3,
                            "Dateien sind ungleich"};
constexpr FlagInfo kOlder{kFlagOlder,
                          IDS_FLAG_OLDER,
                          IDS_DESC_OLDER,
                          139,
                          4,
                          "Dateien sind gleich,  Datei im Quellverzeichnis ist älter"};
constexpr FlagInfo kNewer{kFlagNewer,
                          IDS_FLAG_NEWER,
                          IDS_DESC_NEWER,
                          140,
                          5,
                          "Dateien sind gleich,  Datei im Quellverzeichnis ist jünger"};

}  // namespace

const std::array<FlagInfo, 6>& FlagsInListOrder() {
    static const std::array<FlagInfo, 6> flags = {kEqual, kOnly1, kOnly2, kUnequal, kOlder, kNewer};
    return flags;
}

const std::array<FlagInfo, 6>& FlagsInSummaryOrder() {
    static const std::array<FlagInfo, 6> flags = {kEqual, kOlder, kNewer, kUnequal, kOnly1, kOnly2};
    return flags;
}

// This is equality, not a bit test: a state whose masked value holds two flag bits matches no
// record.
const FlagInfo* FindFlag(uint32_t state) {
    uint32_t flag = state & kFlagMask;
    for (const FlagInfo& info : FlagsInListOrder()) {
        if (info.bit == flag) return &info;
    }
    return nullptr;
}

const std::string& FlagCode(uint32_t state) {
    static const std::string empty;
    // Looked up once: the column sort asks for the code of every row.
    static const std::array<const std::string*, 6> codes = [] {
        std::array<const std::string*, 6> texts{};
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = &res::LoadString(FlagsInListOrder()[i].codeStringId);
        return texts;
    }();
    const FlagInfo* info = FindFlag(state);
    // FindFlag returns a pointer into the very array FlagsInListOrder returns, so the difference
    // is the record's position. For kOlder it is 4, the slot its code text was loaded into.
    return info == nullptr ? empty : *codes[static_cast<size_t>(info - FlagsInListOrder().data())];
}

const char* CompareEntry::sortKey() const {
    return FlagCode(state).c_str();
}

const std::string& FlagDescription(uint32_t state) {
    static const std::string empty;
    const FlagInfo* info = FindFlag(state);
    return info == nullptr ? empty : res::LoadString(info->descriptionStringId);
}

const std::string& RowDescription(uint32_t state) {
    // This is checked before the flag, so an unreadable record shows this text whatever flag it
    // carries; RowImageIndex does the same with its picture.
    if (IsContentUnreadable(state)) return res::LoadString(res::IDS_DESC_UNREADABLE);
    return FlagDescription(state);
}

int RowImageIndex(uint32_t state) {
    if (IsContentUnreadable(state)) return kUnreadableImageIndex;
    const FlagInfo* info = FindFlag(state);
    return info == nullptr ? 0 : info->imageIndex;
}

}  // namespace dolvanik
