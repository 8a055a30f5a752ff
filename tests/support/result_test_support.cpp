/*
 * Gives result-list tests helpers that read files, drive dialog controls and the result view with
 * the same events a user's click sends, and read the clipboard through an xclip process.
 * ResultTest builds on WindowTest: StartAndCompare runs first so the view and document exist, and
 * expects the hook to have answered exactly one summary dialog. Messages reads the same hook
 * record afterwards.
 */
#include "result_test_support.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/dolvanik_doc.h"
#include "results/dolvanik_view.h"

namespace dolvanik::test {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keys are paths relative to root, such as "sub/deep.txt"; the map keeps them sorted, independent
// of directory order. Non-regular entries are skipped; a missing root throws filesystem_error.
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            files[fs::relative(item.path(), root).string()] = ReadFile(item.path().string());
        }
    }
    return files;
}

// Splits at each occurrence of end: "a\r\nb" gives "a" and "b<no line end>", "a\r\n" gives just
// "a", and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
        lines.push_back(text.substr(start, at - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

namespace {

// A missing or differently typed control is recorded as a non-fatal failure and yields null, so
// callers return early instead of crashing.
template <typename Control>
Control* Find(wxWindow* dialog, int id) {
    auto* control = dynamic_cast<Control*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

}  // namespace

// SetValue alone sends no event, so the checkbox event is built by hand with the new state in its
// int and processed as a real click would deliver it to the dialog.
void Tick(wxWindow* dialog, int id, bool value) {
    auto* box = Find<wxCheckBox>(dialog, id);
    if (box == nullptr) return;
    EXPECT_TRUE(box->IsEnabled()) << "check box " << id << " is disabled";
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetInt(value ? 1 : 0);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

void Press(wxWindow* dialog, int id) {
    auto* button = Find<wxButton>(dialog, id);
    if (button == nullptr) return;
    EXPECT_TRUE(button->IsEnabled()) << "button " << id << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A missing box counts as unchecked, besides the failure Find records.
bool IsChecked(wxWindow* dialog, int id) {
    auto* box = Find<wxCheckBox>(dialog, id);
    return box != nullptr && box->GetValue();
}

// This process owns the selection and must answer xclip's request, so it keeps handling its
// events while xclip runs in another thread.
std::string ClipboardOfOtherPrograms() {
    // text is written only by the reader thread and read after join; done just tells the loop when
    // to stop yielding.
    std::string text;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // timeout bounds xclip to ten seconds, so the loop cannot wait forever; a failed popen
        // leaves text empty.
        if (FILE* pipe = ::popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                text.append(buffer, n);
            }
            ::pclose(pipe);
        }
        done = true;
    });
    // Yield(true) handles the selection request that xclip's read sends to this process; without
    // it xclip would wait until its timeout.
    while (!done) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return text;
}

// Each pair shows one case: equal files, an equal file in a subdirectory, different sizes, same
// content with the first copy older or newer, and a file on one side only. The offsets from kTime
// give every file a distinct time.
Trees::Trees() {
    one.File("same.txt", "hello", kTime);
    two.File("same.txt", "hello", kTime);
    one.File("sub/deep.txt", "deeper", kTime + 10);
    two.File("sub/deep.txt", "deeper", kTime + 10);
    one.File("diff.txt", "aaa", kTime + 20);
    two.File("diff.txt", "bbbb", kTime + 30);
    one.File("older.txt", "same content", kTime - 1000);
    two.File("older.txt", "same content", kTime + 40);
    one.File("Newer.txt", "also same", kTime + 1000);
    two.File("Newer.txt", "also same", kTime + 50);
    one.File("only1.txt", "x", kTime + 60);
    two.File("only2.txt", "yy", kTime + 70);
}

// A fatal assertion ends only this helper, not the calling test. Exactly one dialog, the summary,
// must have been shown; clearing it leaves the record empty for the test's own checks.
void ResultTest::StartAndCompare(const std::string& dir1, const std::string& dir2) {
    ASSERT_TRUE(Start());
    RunCompare(dir1, dir2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ASSERT_EQ(dialogs.shown[0].kind, "summary");
    dialogs.shown.clear();
}

// Column 1 holds the name, which Names, Select and SelectedNames rely on.
std::string ResultTest::Cell(long row, int column) {
    return std::string(View().CellText(row, column).utf8_str());
}

std::vector<std::string> ResultTest::Column(int column) {
    std::vector<std::string> cells;
    for (long row = 0; row < View().GetRowCount(); ++row) cells.push_back(Cell(row, column));
    return cells;
}

std::vector<std::string> ResultTest::SelectedNames() {
    std::vector<std::string> names;
    for (long row = 0; row < View().GetRowCount(); ++row) {
        if (View().GetListCtrl()->GetItemState(row, wxLIST_STATE_SELECTED) != 0) {
            names.push_back(Cell(row, 1));
        }
    }
    return names;
}

// Reads the document's records rather than the list rows; the set sorts and drops duplicate names.
std::set<std::string> ResultTest::MarkedNames() {
    std::set<std::string> names;
    for (const auto& entry : Doc().result.entries) {
        if (entry->marked != 0) names.emplace(entry->name);
    }
    return names;
}

// Only the first row with that name is selected, and other rows keep their selection; no matching
// row records a failure.
void ResultTest::Select(const std::string& name) {
    for (long row = 0; row < View().GetRowCount(); ++row) {
        if (Cell(row, 1) == name) {
            View().GetListCtrl()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            return;
        }
    }
    ADD_FAILURE() << "no row " << name;
}

// Processed through the list's own handler chain, so handlers bound to it react as to a real
// header click.
void ResultTest::ClickHeader(int column) {
    wxListCtrl* list = View().GetListCtrl();
    wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
    event.SetColumn(column);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

// Keeps only message boxes, in the order shown; summaries, folder and other dialogs are left out.
std::vector<std::string> ResultTest::Messages() {
    std::vector<std::string> texts;
    for (const auto& dialog : dialogs.shown) {
        if (dialog.kind == "message") texts.push_back(dialog.message);
    }
    return texts;
}

}  // namespace dolvanik::test
