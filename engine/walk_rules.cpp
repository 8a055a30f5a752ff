#include "engine/walk_rules.h"

#include "engine/name_pairing.h"
#include "platform/path.h"

namespace dolvanik {

using platform::DirEntryInfo;

bool FileIsTaken(uint32_t attributes, const AppSettings& settings) {
    using namespace platform;
    return (settings.Archiv != 0 && (attributes & kAttrArchive) != 0) ||
           (settings.RDOnly != 0 && (attributes & kAttrReadOnly) != 0) ||
           (settings.Hidden != 0 && (attributes & kAttrHidden) != 0) ||
           (settings.System != 0 && (attributes & kAttrSystem) != 0) || settings.Normal != 0;
}

std::string JoinRelative(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + platform::kPathSeparator + name;
}

std::vector<const std::string*> SubdirectoryPartners(const std::vector<std::string>& dir1Names,
                                                     const std::vector<DirEntryInfo>& listing) {
    std::vector<const std::string*> partners(listing.size(), nullptr);
    std::vector<std::string_view> first(dir1Names.begin(), dir1Names.end());
    std::vector<std::string_view> second;
    std::vector<size_t> at;
    for (size_t i = 0; i < listing.size(); ++i) {
        if ((listing[i].attributes & platform::kAttrDirectory) == 0) continue;
        second.push_back(listing[i].name);
        at.push_back(i);
    }
    const std::vector<size_t> partner = PairNames(first, second);
    for (size_t k = 0; k < partner.size(); ++k) {
        if (partner[k] != kNoPartner) partners[at[k]] = &dir1Names[partner[k]];
    }
    return partners;
}

std::vector<std::string> PairedSubdirectoryFilter::operator()(
    const std::string& relativeDir, const std::vector<DirEntryInfo>& listing) const {
    std::string dir1Dir;
    if (!relativeDir.empty()) {
        auto it = pending_->find(relativeDir);
        if (it == pending_->end()) return {};
        dir1Dir = std::move(it->second);
        pending_->erase(it);
    }
    std::vector<std::string> enter;
    auto names = dir1_->find(dir1Dir);
    if (names == dir1_->end()) return enter;
    const std::vector<const std::string*> partners = SubdirectoryPartners(names->second, listing);
    for (size_t i = 0; i < listing.size(); ++i) {
        if (partners[i] == nullptr) continue;
        enter.push_back(listing[i].name);
        pending_->emplace(JoinRelative(relativeDir, listing[i].name),
                          JoinRelative(dir1Dir, *partners[i]));
    }
    return enter;
}

platform::TreeReader::EnterFilter WithoutExcluded(const ExclusionFilter* exclusions,
                                                  const std::atomic<bool>* stop,
                                                  platform::TreeReader::EnterFilter enter) {
    return [exclusions, stop, enter = std::move(enter)](const std::string& relativeDir,
                                                        const std::vector<DirEntryInfo>& listing) {
        std::vector<DirEntryInfo> directories;
        for (const DirEntryInfo& item : listing) {
            if ((item.attributes & platform::kAttrDirectory) != 0) directories.push_back(item);
        }
        const bool complete = DropExcluded(*exclusions, relativeDir, directories, [stop] {
            return stop->load(std::memory_order_relaxed);
        });
        if (!complete) return std::vector<std::string>();
        if (enter) return enter(relativeDir, directories);
        std::vector<std::string> names;
        names.reserve(directories.size());
        for (DirEntryInfo& item : directories) names.push_back(std::move(item.name));
        return names;
    };
}

}  // namespace dolvanik
