// Command "Parameter ...": the settings dialog, then the settings stored in the profile and in
// the application object, and the log switched when its name changed.
#pragma once

#include <string>

class wxWindow;

namespace dolvanik {
class ParameterHost;

// Runs the settings dialog modally over `parent`. On OK all nine keys of section "Parameter"
// are written in their order, the eight numbers are stored into the application's settings,
// and a log file name that differs other than in letter case becomes the log, started empty.
void RunParameterCommand(wxWindow* parent, ParameterHost& app);

// Whether two log file names are the same apart from letter case.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace dolvanik
