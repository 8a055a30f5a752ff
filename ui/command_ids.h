// The program's command and control ids. The resource numbers stay as they are known to the
// string table (prompts and tool tips are loaded by them); wx accepts menu and control ids only
// below 32767, so the commands above that limit get a wx id of their own, and the framework's
// commands use wx's stock ids.
#pragma once

#include <wx/defs.h>

namespace dolvanik::ids {

// Resource numbers.
inline constexpr int kResCompare = 32771;
inline constexpr int kResMarkRecords = 32772;
inline constexpr int kResCopyMarked = 32773;
inline constexpr int kResClipboard = 32775;
inline constexpr int kResParameter = 32777;
inline constexpr int kResSaveCsv = 32778;
inline constexpr int kResViewDifferencesOnly = 32779;
inline constexpr int kResPrintSetup = 57606;
inline constexpr int kResPrint = 57607;
inline constexpr int kResPreview = 57609;
inline constexpr int kResAbout = 57664;
inline constexpr int kResExit = 57665;
inline constexpr int kResViewToolBar = 59392;
inline constexpr int kResViewStatusBar = 59393;

// The directory bar's controls and commands: below the limit, used as they are.
inline constexpr int kRemoveDir2 = 1000;
inline constexpr int kBrowseDir1 = 1001;
inline constexpr int kBrowseDir2 = 1002;
inline constexpr int kRemoveDir1 = 1003;
inline constexpr int kComboDir1 = 1004;
inline constexpr int kComboDir2 = 1005;
inline constexpr int kWithSubdirectories = 1026;
inline constexpr int kLogoFrame = 1033;
inline constexpr int kOnlyDir1Subdirectories = 1047;
inline constexpr int kSwapDirectories = 1060;
// "Ansicht" > "Filterleiste": shows or hides the filter bar above the list.
inline constexpr int kViewFilterBar = 1070;
// "Ansicht": the tree of folders in place of the list, and expanding the folders that differ.
inline constexpr int kViewFolderTree = 1080;
inline constexpr int kExpandDifferences = 1081;

// Commands on the rows of the result list (its context menu; the last also in "Bearbeiten").
inline constexpr int kRowComparePair = 1090;
inline constexpr int kRowOpen1 = 1091;
inline constexpr int kRowOpen2 = 1092;
inline constexpr int kRowOpenBoth = 1093;
inline constexpr int kRowFolder1 = 1094;
inline constexpr int kRowFolder2 = 1095;
inline constexpr int kRowCopyNames = 1096;
inline constexpr int kRecompareSelected = 1097;
// "Datei" > "Manifest speichern ...".
inline constexpr int kSaveManifest = 1120;

// wx ids of the program's own commands above the limit.
inline constexpr int kCompare = 12771;
inline constexpr int kMarkRecords = 12772;
inline constexpr int kCopyMarked = 12773;
inline constexpr int kClipboard = 12775;
inline constexpr int kParameter = 12777;
inline constexpr int kSaveCsv = 12778;
inline constexpr int kViewDifferencesOnly = 12779;
inline constexpr int kViewToolBar = 19392;
inline constexpr int kViewStatusBar = 19393;

// The wx id of a resource number (the number itself when it is below the limit); -1 for a
// resource number the program has no command for.
int WxId(int resourceId);

}  // namespace dolvanik::ids
