/*
 * Maps resource numbers to wx ids: the table lists the commands that need an id of their own, and
 * any other number passes unchanged when it is below wx's limit.
 */
#include "ui/command_ids.h"

#include <array>
#include <utility>

namespace dolvanik::ids {
namespace {

constexpr std::array<std::pair<int, int>, 14> kTable = {{
    {kResCompare, kCompare},
    {kResMarkRecords, kMarkRecords},
    {kResCopyMarked, kCopyMarked},
    {kResClipboard, kClipboard},
    {kResParameter, kParameter},
    {kResSaveCsv, kSaveCsv},
    {kResViewDifferencesOnly, kViewDifferencesOnly},
    {kResPrintSetup, wxID_PRINT_SETUP},
    {kResPrint, wxID_PRINT},
    {kResPreview, wxID_PREVIEW},
    {kResAbout, wxID_ABOUT},
    {kResExit, wxID_EXIT},
    {kResViewToolBar, kViewToolBar},
    {kResViewStatusBar, kViewStatusBar},
}};

constexpr int kWxIdLimit = 32767;

}  // namespace

int WxId(int resourceId) {
    for (const auto& [resource, wx] : kTable) {
        if (resource == resourceId) return wx;
    }
    // For example 1000 comes back as 1000, while an unlisted 40000 gives -1.
    return resourceId < kWxIdLimit ? resourceId : -1;
}

}  // namespace dolvanik::ids
