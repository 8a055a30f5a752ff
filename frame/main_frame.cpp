#include "frame/main_frame.h"

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/compare_entry.h"
#include "frame/dlg_parameter.h"
#include "frame/logo_animation.h"
#include "frame/my_dialog_bar.h"
#include "frame/my_status_bar.h"
#include "frame/parameter_command.h"
#include "frame/picture_outline.h"
#include "manifest/manifest.h"
#include "platform/file_exists.h"
#include "platform/path.h"
#include "platform/profile_file.h"
#include "platform/start_program.h"
#include "remote/location.h"
#include "res/format_text.h"
#include "res/icons/pictures.h"
#include "res/string_table.h"
#include "results/dolvanik_view.h"
#include "results/result_document.h"
#include "rows/csv_export.h"
#include "rows/row_order.h"
#include "settings/compare_program.h"
#include "settings/settings_store.h"
#include "transfer/tree_side.h"
#include "ui/command_ids.h"
#include "ui/display_text.h"
#include "ui/menu_table.h"
#include "ui/work_beside_window.h"

namespace dolvanik {
namespace {

constexpr const char* kLayoutSection = "Layout";
// The profile's mark for "let the system choose".
constexpr int32_t kUseDefault = INT32_MIN;

wxString Text(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
wxString Prompt(int resourceId) {
    return wxString::FromUTF8(res::StringPrompt(resourceId));
}
wxString Tip(int resourceId) {
    return wxString::FromUTF8(res::StringTip(resourceId));
}

// The list takes the focus back from every dialog that the window opens (the dialogs' own
// message boxes give it back to their dialog).
class FocusListAfterDialog : public wxModalDialogHook {
  public:
    explicit FocusListAfterDialog(CMainFrame& frame) : frame_(frame) { Register(); }
    ~FocusListAfterDialog() override { Unregister(); }

  protected:
    int Enter(wxDialog*) override { return wxID_NONE; }
    void Exit(wxDialog* dialog) override {
        if (dialog != nullptr && dialog->GetParent() == &frame_) frame_.FocusList();
    }

  private:
    CMainFrame& frame_;
};

}  // namespace

wxRect CMainFrame::InitialRect(platform::ProfileFile* profile) {
    if (profile == nullptr) return wxRect(wxDefaultPosition, wxDefaultSize);
    const int32_t x = profile->GetInt(kLayoutSection, "x", kUseDefault);
    const int32_t y = profile->GetInt(kLayoutSection, "y", kUseDefault);
    const int32_t cx = profile->GetInt(kLayoutSection, "cx", kUseDefault);
    const int32_t cy = profile->GetInt(kLayoutSection, "cy", kUseDefault);

    // Values from a damaged or foreign profile must not put the window off the screen or
    // below its minimum size.
    int display =
        x != kUseDefault && y != kUseDefault ? wxDisplay::GetFromPoint(wxPoint(x, y)) : wxNOT_FOUND;
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    // Without a stored size the window takes a comfortable share of the screen.
    wxRect rect(wxDefaultPosition, wxSize(std::max(kMinWidth, std::min(960, screen.width)),
                                          std::max(kMinHeight, std::min(680, screen.height))));
    if (cx != kUseDefault && cy != kUseDefault) {
        rect.width = std::clamp<int64_t>(cx, kMinWidth, std::max(kMinWidth, screen.width));
        rect.height = std::clamp<int64_t>(cy, kMinHeight, std::max(kMinHeight, screen.height));
    }
    if (x != kUseDefault && y != kUseDefault) {
        rect.x = std::clamp<int64_t>(x, screen.x,
                                     std::max(screen.x, screen.GetRight() + 1 - rect.width));
        rect.y = std::clamp<int64_t>(y, screen.y,
                                     std::max(screen.y, screen.GetBottom() + 1 - rect.height));
    }
    return rect;
}

CMainFrame::CMainFrame(wxDocManager* manager, platform::ProfileFile* profile)
    : CMainFrame(manager, profile, InitialRect(profile)) {}

CMainFrame::CMainFrame(wxDocManager* manager, platform::ProfileFile* profile, const wxRect& rect)
    : wxDocParentFrame(manager, nullptr, wxID_ANY,
                       wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)), rect.GetPosition(),
                       rect.GetSize()),
      profile_(profile) {
    SetIcons(res::AppIcons());
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    CreateMenu();
    CreateBars();
    // On a first start the window is as wide as the directory bar needs (logo included),
    // as far as the screen allows.
    if (profile_ != nullptr && profile_->GetInt(kLayoutSection, "cx", kUseDefault) == kUseDefault) {
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const int wanted = std::min(screen.width, std::max(GetSize().x, GetBestSize().x));
        if (wanted > GetSize().x) SetSize(wxSize(wanted, GetSize().y));
    }
    normalRect_ = previousNormalRect_ = GetRect();
    placedSize_ = GetSize();
    placedInside_ = InsideSize();
    focusAfterDialog_ = std::make_unique<FocusListAfterDialog>(*this);

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        KeepPlacedSize();
        TrackNormalRect();
        event.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        TrackNormalRect();
        event.Skip();
    });
    Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
        // The size event of the maximising may have come first and taken the maximised size.
        if (normalRect_.GetSize() == GetSize()) normalRect_ = previousNormalRect_;
        event.Skip();
    });

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { directoryBar->OnBrowseDir1(); }, ids::kBrowseDir1);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { directoryBar->OnBrowseDir2(); }, ids::kBrowseDir2);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { directoryBar->OnRemoveDir1(); }, ids::kRemoveDir1);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { directoryBar->OnRemoveDir2(); }, ids::kRemoveDir2);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { directoryBar->SwapDirectories(); },
        ids::kSwapDirectories);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            toolBar->Show(!toolBar->IsShown());
            SendSizeEvent();
        },
        ids::kViewToolBar);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            statusBar->Show(!statusBar->IsShown());
            SendSizeEvent();
        },
        ids::kViewStatusBar);

    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBrowseDir, this, ids::kBrowseDir1);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBrowseDir, this, ids::kBrowseDir2);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateRemoveDir1, this, ids::kRemoveDir1);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateRemoveDir2, this, ids::kRemoveDir2);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCompare, this, ids::kCompare);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMark, this, ids::kMarkRecords);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCopyMarked, this, ids::kCopyMarked);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateClipboard, this, ids::kClipboard);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateRecompareSelected, this, ids::kRecompareSelected);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(toolBar->IsShown()); },
        ids::kViewToolBar);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(statusBar->IsShown()); },
        ids::kViewStatusBar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnDifferencesOnly(); }, ids::kViewDifferencesOnly);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (CDolvanikView* view = GetActiveView()) view->ShowFilterBar(!view->FilterBarShown());
        },
        ids::kViewFilterBar);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            const CDolvanikView* view = GetActiveView();
            event.Check(view != nullptr && view->FilterBarShown());
        },
        ids::kViewFilterBar);
    // The list's activation reaches the window as every command event of its children does.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CMainFrame::OnRowActivated, this);
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) {
        CDolvanikView* view = GetActiveView();
        if (view != nullptr && view->TreeModel() != nullptr) {
            OpenRecord(view->TreeModel()->Record(event.GetItem()));
        }
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnFolderTree(); }, ids::kViewFolderTree);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            const CDolvanikView* view = GetActiveView();
            event.Check(view != nullptr && view->InTreeMode());
        },
        ids::kViewFolderTree);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (CDolvanikView* view = GetActiveView()) view->ExpandDifferences();
        },
        ids::kExpandDifferences);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            const CDolvanikView* view = GetActiveView();
            event.Enable(view != nullptr && view->InTreeMode());
        },
        ids::kExpandDifferences);
    for (const int id : {ids::kRowComparePair, ids::kRowOpen1, ids::kRowOpen2, ids::kRowOpenBoth,
                         ids::kRowFolder1, ids::kRowFolder2}) {
        Bind(wxEVT_MENU, &CMainFrame::OnRowMenuCommand, this, id);
    }
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) {
            auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
            event.Check(app != nullptr && app->Settings().NurUnterschiede != 0);
        },
        ids::kViewDifferencesOnly);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnParameter(); }, ids::kParameter);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnSaveCsv(); }, ids::kSaveCsv);
    for (const int combo : {ids::kComboDir1, ids::kComboDir2}) {
        Bind(
            wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnDirectoryEnter(); }, combo);
    }
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::FocusList() {
    if (CDolvanikView* view = GetActiveView(); view != nullptr && view->RowsControl() != nullptr) {
        view->RowsControl()->SetFocus();
    }
}

void CMainFrame::OnDirectoryEnter() {
    wxUpdateUIEvent state(ids::kCompare);
    OnUpdateCompare(state);
    if (!state.GetEnabled()) return;
    wxCommandEvent compare(wxEVT_MENU, ids::kCompare);
    compare.SetEventObject(this);
    ProcessWindowEvent(compare);
}

void CMainFrame::CreateMenu() {
    auto* bar = new wxMenuBar;
    for (const ids::MenuEntry& entry : ids::MainMenus()) {
        auto* menu = new wxMenu;
        for (const ids::MenuItemEntry& item : entry.items) {
            if (item.kind == ids::MenuItemKind::kSeparator) {
                menu->AppendSeparator();
                continue;
            }
            menu->Append(ids::WxId(item.resourceId), Text(item.text), Prompt(item.resourceId),
                         item.kind == ids::MenuItemKind::kCheck ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        bar->Append(menu, Text(entry.title));
    }
    SetMenuBar(bar);
}

void CMainFrame::CreateBars() {
    toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    // Resource number and picture (its place in the strip) of each button, in the bar's order;
    // resource 0 is a separator. The strip keeps the pictures in the order they were drawn.
    static constexpr struct {
        int resourceId;
        int picture;
    } kButtons[] = {{ids::kResCompare, 0},
                    {ids::kResMarkRecords, 1},
                    {ids::kResCopyMarked, 2},
                    {ids::kResClipboard, 3},
                    {ids::kResPrint, 4},
                    {ids::kResSaveCsv, 5},
                    {0, 0},
                    {ids::kBrowseDir1, 6},
                    {ids::kBrowseDir2, 7},
                    {ids::kRemoveDir1, 8},
                    {ids::kRemoveDir2, 9},
                    {ids::kSwapDirectories, 13},
                    {0, 0},
                    {ids::kResParameter, 10},
                    {0, 0},
                    {ids::kResExit, 11},
                    {0, 0},
                    {ids::kResAbout, 12}};
    for (const auto [resourceId, picture] : kButtons) {
        if (resourceId == 0) {
            toolBar->AddSeparator();
            continue;
        }
        // Outlined: several pictures are drawn in dark lines that vanish on a dark theme.
        const wxBitmap shown(WithOutline(res::ToolBarPicture(picture).ConvertToImage()));
        toolBar->AddTool(ids::WxId(resourceId), Tip(resourceId), shown, Tip(resourceId),
                         wxITEM_NORMAL);
        toolBar->SetToolLongHelp(ids::WxId(resourceId), Prompt(resourceId));
    }
    // The animation at the right end of the bar row.
    animation = new CLogoAnimation(toolBar);
    toolBar->AddStretchableSpace();
    toolBar->AddControl(animation);
    toolBar->Realize();
    animation->Start();

    directoryBar = new CMyDialogBar(this, wxID_ANY, profile_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND);
    sizer->Add(directoryBar, 0, wxEXPAND);
    SetSizer(sizer);
    directoryBar->InitControls();

    CreateStatusBar(CMyStatusBar::kPaneCount);
    SetStatusBarPane(0);
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int, long, wxWindowID id, const wxString&) {
    statusBar = new CMyStatusBar(this, id);
    return statusBar;
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
    if (show) {
        wxDocParentFrame::DoGiveHelp(text, show);
    } else if (statusBar != nullptr) {
        const CDolvanikView* view = GetActiveView();
        SetStatusText(
            view != nullptr ? view->IdleText() : wxString::FromUTF8(res::LoadString(res::IDS_IDLE)),
            0);
    }
}

void CMainFrame::SetGaugePercent(int percent) {
    if (statusBar != nullptr) statusBar->SetGaugePercent(percent);
}

CDolvanikView* CMainFrame::GetActiveView() const {
    wxDocManager* manager = GetDocumentManager();
    return manager == nullptr ? nullptr : dynamic_cast<CDolvanikView*>(manager->GetAnyUsableView());
}

ResultDocument* CMainFrame::GetActiveDocument() const {
    CDolvanikView* view = GetActiveView();
    return view == nullptr ? nullptr : dynamic_cast<ResultDocument*>(view->GetDocument());
}

void CMainFrame::OnUpdateBrowseDir(wxUpdateUIEvent& event) {
    event.Enable(true);
}

void CMainFrame::OnUpdateRemoveDir1(wxUpdateUIEvent& event) {
    event.Enable(directoryBar->GetEntryCount(1) != 0);
}

void CMainFrame::OnUpdateRemoveDir2(wxUpdateUIEvent& event) {
    event.Enable(directoryBar->GetEntryCount(2) != 0);
}

void CMainFrame::OnUpdateCompare(wxUpdateUIEvent& event) {
    // A directory on another machine is looked at when the run connects; a text that only looks
    // like one cannot be compared (the bar says why).
    auto usable = [](const std::string& dir) {
        remote::RemoteLocation location;
        std::string error;
        switch (remote::ParseLocation(dir, location, error)) {
            case remote::LocationKind::kRemote:
                return true;
            case remote::LocationKind::kInvalid:
                return false;
            case remote::LocationKind::kLocal:
                break;
        }
        return platform::PathExists(dir) || manifest::IsManifestPath(dir);
    };
    event.Enable(usable(directoryBar->GetDirectory(1)) && usable(directoryBar->GetDirectory(2)));
}

void CMainFrame::OnUpdateMark(wxUpdateUIEvent& event) {
    CDolvanikView* view = GetActiveView();
    event.Enable(view != nullptr && view->GetRowCount() > 0);
}

bool CMainFrame::BarShowsRunDirectories() const {
    const ResultDocument* document = GetActiveDocument();
    // The letters A to Z compared without regard to case, every other byte exactly.
    return document != nullptr &&
           CompareFoldingAscii(directoryBar->GetDirectory(1), document->result.runDir1) == 0 &&
           CompareFoldingAscii(directoryBar->GetDirectory(2), document->result.runDir2) == 0;
}

void CMainFrame::OnUpdateCopyMarked(wxUpdateUIEvent& event) {
    CDolvanikView* view = GetActiveView();
    // A manifest is only read: nothing is copied into one or out of one. The bar shows the run's
    // directories, so the run has found which of them is one.
    const ResultDocument* document = GetActiveDocument();
    event.Enable(view != nullptr && view->CountSelectedRows() != 0 && BarShowsRunDirectories() &&
                 !document->result.runRecord[0] && !document->result.runRecord[1]);
}

void CMainFrame::OnUpdateRecompareSelected(wxUpdateUIEvent& event) {
    CDolvanikView* view = GetActiveView();
    event.Enable(view != nullptr && view->CountSelectedRows() != 0);
}

void CMainFrame::OnUpdateClipboard(wxUpdateUIEvent& event) {
    event.Enable(GetActiveView() != nullptr && BarShowsRunDirectories());
}

wxSize CMainFrame::InsideSize() const {
#ifdef __WXGTK__
    wxSize inside;
    GTKDoGetSize(&inside.x, &inside.y);
    return inside;
#else
    return GetClientSize();
#endif
}

void CMainFrame::KeepPlacedSize() {
    // "Layout" keeps the outer rectangle, the window manager's frame included. The frame's size
    // becomes known only after the window is mapped; until then wx takes it to be what it was
    // for the last window of the process (nothing on a start), and when it turns out bigger wx
    // grows the window around its unchanged inside. Left so, the window would grow by its frame
    // on every start. Once the frame is known the outer size asked for is set again; a size
    // the user gives the window (its inside changes) ends the watch.
    if (placedSize_ == wxDefaultSize || IsMaximized() || IsIconized() || IsFullScreen()) return;
    if (InsideSize() != placedInside_) {
        placedSize_ = wxDefaultSize;
        return;
    }
    if (GetSize() == placedSize_) return;
    // Not from within the size event: GTK is still laying out the old size then.
    const wxSize wanted = placedSize_;
    placedSize_ = wxDefaultSize;
    CallAfter([this, wanted] { SetSize(wanted); });
}

void CMainFrame::TrackNormalRect() {
    if (IsMaximized() || IsIconized() || IsFullScreen()) return;
    const wxRect rect = GetRect();
    if (rect == normalRect_) return;
    previousNormalRect_ = normalRect_;
    normalRect_ = rect;
}

void CMainFrame::SaveLayout() {
    if (profile_ == nullptr) return;
    profile_->BeginBatch();
    profile_->WriteInt(kLayoutSection, "x", normalRect_.x);
    profile_->WriteInt(kLayoutSection, "y", normalRect_.y);
    profile_->WriteInt(kLayoutSection, "cx", normalRect_.width);
    profile_->WriteInt(kLayoutSection, "cy", normalRect_.height);
    if (CDolvanikView* view = GetActiveView()) {
        view->SaveColumnWidths(*profile_);
        view->SaveFilterBarShown(*profile_);
    }
    profile_->EndBatch();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    directoryBar->TakeTypedDirectories();
    directoryBar->SaveHistory();
    SaveLayout();
    // Half a second at most; a thread that is later still goes with the window.
    animation->Stop();
    event.Skip();  // the document manager closes the document, then the window goes
}

void CMainFrame::OnParameter() {
    auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
    if (app == nullptr) return;
    RunParameterCommand(this, *app);
    if (CDolvanikView* view = GetActiveView()) view->TakeSettings(app->Settings());
}

void CMainFrame::OnDifferencesOnly() {
    auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
    if (app == nullptr) return;
    AppSettings& settings = app->Settings();
    settings.NurUnterschiede = settings.NurUnterschiede != 0 ? 0 : 1;
    SaveSettings(app->Profile(), settings);  // a profile that cannot be written is not reported
    if (CDolvanikView* view = GetActiveView()) view->SetHideEqual(settings.NurUnterschiede != 0);
}

void CMainFrame::OnFolderTree() {
    auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
    if (app == nullptr) return;
    AppSettings& settings = app->Settings();
    settings.Ordnerbaum = settings.Ordnerbaum != 0 ? 0 : 1;
    SaveSettings(app->Profile(), settings);  // a profile that cannot be written is not reported
    if (CDolvanikView* view = GetActiveView()) view->SetTreeMode(settings.Ordnerbaum != 0);
}

void CMainFrame::OnRowActivated(wxListEvent& event) {
    CDolvanikView* view = GetActiveView();
    OpenRecord(view != nullptr ? view->RowEntry(event.GetIndex()) : nullptr);
}

void CMainFrame::OpenRecord(const CompareEntry* entry) {
    const ResultDocument* document = GetActiveDocument();
    if (entry == nullptr || document == nullptr) return;
    if ((entry->state & kFlagOnlyDir1) != 0) {
        if (const std::string path = FileHere(1, *entry); !path.empty()) {
            OpenWithDefaultApplication(path);
        }
        return;
    }
    if ((entry->state & kFlagOnlyDir2) != 0) {
        if (const std::string path = FileHere(2, *entry); !path.empty()) {
            OpenWithDefaultApplication(path);
        }
        return;
    }
    OpenInCompareProgram(*entry);
}

std::string CMainFrame::FileHere(int side, const CompareEntry& entry) {
    const ResultDocument* document = GetActiveDocument();
    auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
    if (document == nullptr || app == nullptr) return {};
    const std::string& dir = side == 1 ? document->result.runDir1 : document->result.runDir2;
    const std::string name(side == 1 ? entry.name : entry.NameInDir2());
    const AppSettings& settings = app->Settings();
    std::string error;
    std::string path;
    {
        // A far file crosses the connection before it opens.
        wxBusyCursor busy;
        path =
            fetchedCopies_.LocalPath(platform::WithTrailingSeparator(dir), name,
                                     remote::FrontEndConnectOptions(
                                         settings.SshProgramm, settings.EntferntesProgramm, false),
                                     error);
    }
    if (path.empty()) {
        wxMessageBox(ShownText(error), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                     wxOK | wxICON_WARNING, this);
    }
    return path;
}

void CMainFrame::OnRowMenuCommand(wxCommandEvent& event) {
    CDolvanikView* view = GetActiveView();
    const ResultDocument* document = GetActiveDocument();
    const CompareEntry* entry = view != nullptr ? view->MenuRecord() : nullptr;
    if (entry == nullptr || document == nullptr) return;
    auto open = [&](int side) {
        if (const std::string path = FileHere(side, *entry); !path.empty()) {
            OpenWithDefaultApplication(path);
        }
    };
    // The folder that holds the file (the compared directory itself for a file at its top);
    // only a folder of this machine can be shown.
    auto openFolder = [&](int side) {
        const std::string& dir = side == 1 ? document->result.runDir1 : document->result.runDir2;
        if (!FoldersHere(dir)) return;
        const std::string path = platform::WithTrailingSeparator(dir) +
                                 std::string(side == 1 ? entry->name : entry->NameInDir2());
        OpenWithDefaultApplication(path.substr(0, path.rfind(platform::kPathSeparator) + 1));
    };
    const bool in1 = (entry->state & kInDir1) != 0;
    const bool in2 = (entry->state & kInDir2) != 0;
    switch (event.GetId()) {
        case ids::kRowComparePair:
            if (in1 && in2) OpenInCompareProgram(*entry);
            break;
        case ids::kRowOpen1:
            if (in1) open(1);
            break;
        case ids::kRowOpen2:
            if (in2) open(2);
            break;
        case ids::kRowOpenBoth:
            if (in1 && in2) {
                open(1);
                open(2);
            }
            break;
        case ids::kRowFolder1:
            if (in1) openFolder(1);
            break;
        case ids::kRowFolder2:
            if (in2) openFolder(2);
            break;
        default:
            break;
    }
}

void CMainFrame::OpenInCompareProgram(const CompareEntry& entry) {
    const ResultDocument* document = GetActiveDocument();
    auto* app = dynamic_cast<ParameterHost*>(wxTheApp);
    if (document == nullptr || app == nullptr) return;
    const std::string path1 = FileHere(1, entry);
    if (path1.empty()) return;
    const std::string path2 = FileHere(2, entry);
    if (path2.empty()) return;
    const char* pathList = std::getenv("PATH");
    const std::string& setting = app->Settings().Vergleichsprogramm;
    std::string error;
    const auto arguments =
        CompareProgramArguments(setting, path1, path2, pathList != nullptr ? pathList : "", error);
    if (arguments) {
        // An argument vector, never a command line: no shell sees the file names. A start that
        // the system refuses (arguments too long for it, a file it cannot run) is told with its
        // reason.
        const int code = platform::StartProgram(*arguments);
        if (code == 0) return;
        error = res::Format<res::IDS_COMPARE_PROGRAM_START_FAILED>(arguments->front(),
                                                                   std::strerror(code), setting);
    }
    wxMessageBox(wxString::FromUTF8(error), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, this);
}

void CMainFrame::OpenWithDefaultApplication(const std::string& path) {
    const char* pathList = std::getenv("PATH");
    const std::string opener = FindProgram(kDefaultOpener, pathList != nullptr ? pathList : "");
    // An argument vector, never a command line: no shell sees the file name.
    const char* argv[] = {opener.c_str(), path.c_str(), nullptr};
    if (!opener.empty() && wxExecute(argv, wxEXEC_ASYNC) != 0) return;
    const std::string message =
        "Die Datei kann nicht mit dem Standardprogramm geöffnet werden: " +
        std::string(kDefaultOpener) +
        (opener.empty() ? " wurde nicht gefunden.\n" : " kann nicht gestartet werden.\n") + path;
    wxMessageBox(ShownText(message), wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                 wxOK | wxICON_WARNING, this);
}

void CMainFrame::OnSaveCsv() {
    wxFileDialog dialog(this, wxString::FromUTF8(res::StringPrompt(ids::kResSaveCsv)), wxString(),
                        wxString(), "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    wxString path;
    for (;;) {
        if (dialog.ShowModal() != wxID_OK) return;
        path = dialog.GetPath();
        // The default extension: a name without one gets ".csv" while the CSV filter is chosen.
        if (dialog.GetFilterIndex() != 0 || !wxFileName(path).GetExt().empty()) break;
        path += ".csv";
        // The dialog asked only about the name as typed; a file that the extension names is
        // asked about here, and "Nein" goes back to the dialog.
        if (!platform::PathExists(std::string(path.fn_str()))) break;
        const wxString question =
            wxString::FromUTF8("Die Datei ") + path +
            wxString::FromUTF8(" ist bereits vorhanden.\nSoll sie ersetzt werden?");
        wxMessageDialog ask(this, question, wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)),
                            wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        ask.SetYesNoLabels("&Ja", "&Nein");
        if (ask.ShowModal() == wxID_YES) break;
    }
    WriteCsv(path);
}

bool CMainFrame::WriteCsv(const wxString& path) {
    CDolvanikView* view = GetActiveView();
    if (view == nullptr) return false;
    const std::string fileName(path.fn_str());
    const std::vector<const CompareEntry*> rows = view->RowsInOrder();
    int code = 0;
    RunBesideWindow([&] { code = WriteCsvFile(fileName, rows); });
    if (code == 0) return true;
    wxMessageBox(path + ":\n" + wxString::FromUTF8(std::strerror(code)),
                 wxString::FromUTF8(res::LoadString(res::IDS_APP_TITLE)), wxOK | wxICON_WARNING,
                 this);
    return false;
}

}  // namespace dolvanik
