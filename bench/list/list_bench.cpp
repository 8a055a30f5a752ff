// From the document's update to a result list ready to show, for 100,000 and 1,000,000
// records; the process's peak memory with the larger list; the filter of its rows; and the tree
// of folders of the same records. Run by bench/list.sh under a virtual X server.
#include <stdlib.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/dolvanik_app.h"
#include "app/dolvanik_doc.h"
#include "frame/main_frame.h"
#include "results/dolvanik_view.h"

wxIMPLEMENT_APP_NO_MAIN(dolvanik::CDolvanikApp);

namespace {

// Records as a run over a large tree leaves them: every flag, both sides, names with paths.
void FillEntries(dolvanik::CompareResult& result, int count) {
    using namespace dolvanik;
    static constexpr uint32_t kFlags[] = {kFlagEqual,    kFlagUnequal, kFlagOnlyDir1,
                                          kFlagOnlyDir2, kFlagOlder,   kFlagNewer};
    result.ClearEntries();
    result.entries.reserve(static_cast<size_t>(count));
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "dir%04d/sub%02d/file%07d.dat", i / 1000, i % 17, i);
        CompareEntry* entry = result.AddEntry(name);
        const uint32_t flag = kFlags[i % 6];
        entry->state =
            flag | (flag == kFlagOnlyDir2 ? 0u : kInDir1) | (flag == kFlagOnlyDir1 ? 0u : kInDir2);
        entry->size1 = entry->size2 = 1000 + i;
        entry->time1 = entry->time2 = 1236261422 + i;
    }
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "dolvanik-bench-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 2;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    wxApp::SetInstance(new dolvanik::CDolvanikApp);
    if (!wxEntryStart(argc, argv)) return 2;
    auto& app = wxGetApp();
    if (!app.InitInstance()) return 2;
    dolvanik::CMainFrame* frame = app.MainFrame();
    dolvanik::CDolvanikView* view = frame->GetActiveView();
    auto* document = dynamic_cast<dolvanik::CDolvanikDoc*>(view->GetDocument());
    wxTheApp->Yield(true);

    // One header click on "Dateiname" at 100,000 rows, with a tenth of them selected.
    FillEntries(document->result, 100000);
    document->UpdateAllViews(nullptr, nullptr);
    for (long row = 0; row < 100000; row += 10) {
        view->GetListCtrl()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, view->GetListCtrl()->GetId());
        click.m_col = 1;
        const auto start = std::chrono::steady_clock::now();
        view->OnColumnClick(click);  // ascending
        view->OnColumnClick(click);  // descending: the rows really move
        view->GetListCtrl()->Update();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("header-click sort at 100000 entries: %.3f s per click\n", seconds / 2);
    }

    for (int count : {100000, 1000000}) {
        FillEntries(document->result, count);
        const auto start = std::chrono::steady_clock::now();
        document->UpdateAllViews(nullptr, nullptr);
        view->GetListCtrl()->Update();  // the visible rows painted
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("list build for %d entries: %.3f s (target <= %.1f s), %d rows\n", count,
                    seconds, count == 100000 ? 0.3 : 3.0, view->GetListCtrl()->GetItemCount());
    }
    std::printf(
        "peak memory with 1000000 records and their list: %.1f MB (target <= 600 MB for a "
        "whole run)\n",
        static_cast<double>(PeakKilobytes()) / 1024.0);

    // The filter bar at 1,000,000 rows, a tenth of them selected: from the change of the filter
    // to the list painted with its rows, the selection carried over.
    for (long row = 0; row < 1000000; row += 10) {
        view->GetListCtrl()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    struct FilterStep {
        const char* what;
        std::function<void()> change;
    };
    const FilterStep steps[] = {
        {"\"=\" off", [&] { view->SetHideEqual(true); }},
        {"\"=\" on again", [&] { view->SetHideEqual(false); }},
        {"name \"*/sub1?/*.DAT\"", [&] { view->SetNamePattern("*/sub1?/*.DAT"); }},
        {"name \"file00123\"", [&] { view->SetNamePattern("file00123"); }},
        {"name cleared", [&] { view->SetNamePattern(""); }},
    };
    for (const FilterStep& step : steps) {
        const auto start = std::chrono::steady_clock::now();
        step.change();
        view->GetListCtrl()->Update();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("filter at 1000000 entries, %s: %.3f s (target <= 0.2 s), %d rows\n", step.what,
                    seconds, view->GetListCtrl()->GetItemCount());
    }

    // The same records as the tree of folders ("Ansicht" > "Ordnerbaum"): shown, then every
    // folder that holds a file that differs opened (here all of them, 18,000 folders and a
    // million rows on the screen's scroll range).
    {
        const long before = PeakKilobytes();
        auto start = std::chrono::steady_clock::now();
        view->SetTreeMode(true);
        view->GetTreeCtrl()->Update();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "tree of folders shown for 1000000 records: %.3f s (target <= 1.0 s), %u "
            "folders, %.1f MB more at the peak\n",
            seconds, view->TreeModel()->Tree().FolderCount(),
            static_cast<double>(PeakKilobytes() - before) / 1024.0);
        start = std::chrono::steady_clock::now();
        view->ExpandDifferences();
        wxTheApp->Yield(true);
        view->GetTreeCtrl()->Update();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "every folder with differences opened: %.3f s, %.1f MB more at the peak "
            "(%.1f bytes a record)\n",
            seconds, static_cast<double>(PeakKilobytes() - before) / 1024.0,
            (PeakKilobytes() - before) * 1024.0 / 1000000.0);
    }

    frame->Close(true);
    wxTheApp->ProcessIdle();
    app.ExitInstance();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
