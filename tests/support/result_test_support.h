// What the tests of the commands on the result rows share: fixture trees, reading and clicking
// the list, clicks on the controls of a dialog that the hook answers, and the system clipboard
// as another program sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "window_fixture.h"

class wxWindow;

namespace dolvanik::test {

inline constexpr int64_t kTime = 1236261422;  // 5 March 2009

std::string ReadFile(const std::string& path);
// Every regular file below `root` with its content, by relative name.
std::map<std::string, std::string> Files(const std::string& root);
// The lines of `text` without their line ends; a last line without one is marked.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\r\n");

// A click on a check box of a dialog: the box changes and tells the dialog.
void Tick(wxWindow* dialog, int id, bool value);
// A click on a push button of a dialog.
void Press(wxWindow* dialog, int id);
bool IsChecked(wxWindow* dialog, int id);

// What another program (xclip) reads from the system clipboard.
std::string ClipboardOfOtherPrograms();

// Two trees with one file of every flag; sizes and times differ from row to row so that every
// column has one ascending order.
struct Trees {
    TempTree one, two;
    Trees();
};

class ResultTest : public WindowTest {
  protected:
    // Starts the program and runs a comparison; the run's summary is forgotten.
    void StartAndCompare(const std::string& dir1, const std::string& dir2);

    std::string Cell(long row, int column);
    std::vector<std::string> Column(int column);
    std::vector<std::string> Names() { return Column(1); }
    std::vector<std::string> SelectedNames();
    // The records whose `marked` is set.
    std::set<std::string> MarkedNames();
    // Selects the row of `name` as a click with Ctrl held does.
    void Select(const std::string& name);
    // A click on a column header, as the list reports it.
    void ClickHeader(int column);
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages();
};

}  // namespace dolvanik::test
