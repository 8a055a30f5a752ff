/*
 * Records every window call into counters, lists and one ordered event log, and feeds the run
 * scripted tick counts and Escape presses, so a comparison runs without a window. RunCommand
 * drives a CompareDocument through the same steps as the window's command, so a test can check
 * both the result and the order of the side effects in `events`. SetPaneText fills both `panes`
 * and the private list of pane writes that PaneHistory reads back. The hooks run after a call has
 * been recorded, so a hook already sees its own call in the log.
 */
#include "tests/support/scripted_host.h"

#include "engine/flag_table.h"
#include "res/string_table.h"

namespace dolvanik::test {

// Reads the full list of pane writes rather than `panes`, so a test sees every text a pane showed,
// in order and with repeats; the result is empty for an indicator that was never set.
std::vector<std::string> ScriptedHost::PaneHistory(int indicator) const {
    std::vector<std::string> texts;
    for (const PaneSet& set : paneSets_) {
        if (set.indicator == indicator) texts.push_back(set.text);
    }
    return texts;
}

CompareResult ScriptedHost::RunCommand(CompareDocument& document) {
    texts.RunStarting(settings.RefreshTime);
    // Copied before SetTitle overwrites `title`, so the title shown before the run comes back
    // after it, and `titles` ends with the cancel hint followed by this title.
    const std::string keptTitle = title;
    SetTitle(res::LoadString(res::IDS_CANCEL_WITH_ESC));
    ClearList();
    // The int fields become bools by comparison with zero, so any nonzero value turns the option
    // on.
    CompareRequest request{dir1, dir2, withSubdirectories != 0, onlyDir1Subdirectories != 0,
                           settings};
    request.keepFinishedOnCancel = settings.AbgebrochenBehalten != 0;
    request.settingsFile = settingsFile;
    request.openTree = openTree;
    CompareResult result = document.Run(request);
    SetTitle(keptTitle);
    UpdateViews();
    // Only a nonzero Beep records a signal, so with the default settings `signals` stays 0 and no
    // "signal" event appears between "update views" and "summary".
    if (settings.Beep != 0) Signal();
    ShowSummary(result.entries);
    return result;
}

void ScriptedHost::SetTitle(const std::string& text) {
    title = text;
    titles.push_back(text);
    events.push_back("title " + text);
}

void ScriptedHost::SetPaneText(int indicator, const std::string& text, bool redrawNow) {
    panes[indicator] = text;
    // Appended even when the text is unchanged, which is how PaneHistory sees repeated texts.
    paneSets_.push_back({indicator, text});
    events.push_back("pane " + std::to_string(indicator) + (redrawNow ? " now " : " later ") +
                     text);
    if (onPaneText) onPaneText(indicator, text);
}

void ScriptedHost::SetGaugePercent(int percent) {
    gauge.push_back(percent);
    events.push_back("gauge " + std::to_string(percent));
}

void ScriptedHost::ShowMessage(const std::string& text) {
    messages.push_back(text);
    events.push_back("message " + text);
}

void ScriptedHost::WriteLog(const std::string& text) {
    logLines.push_back(text);
    events.push_back("log " + text);
}

bool ScriptedHost::PollEscape() {
    ++polls;
    if (onPoll) onPoll(polls);
    // With escapeAtPoll = 3 the polls return false, false, true, and then false again once `polls`
    // has passed 3. A PressEscape made inside onPoll counts in that same poll, because the hook
    // runs before this test.
    bool escape = escapePending_ || (escapeAtPoll != 0 && polls == escapeAtPoll);
    if (escape) {
        escapePending_ = false;
        // Only the first poll that returned Escape is kept.
        if (escapePoll == 0) escapePoll = polls;
        events.push_back("escape");
    }
    return escape;
}

uint32_t ScriptedHost::GetTickCount() {
    // Scripted values come first: with tickScript {5, 9}, tick 1000 and tickStep 10, the calls
    // return 5, 9, 1000, 1010. With the default tickStep of 0, the clock stands still at `tick`.
    if (!tickScript.empty()) {
        uint32_t value = tickScript.front();
        tickScript.pop_front();
        return value;
    }
    uint32_t value = tick;
    tick += tickStep;
    return value;
}

void ScriptedHost::ClearList() {
    ++clearListCalls;
    events.push_back("clear list");
}

void ScriptedHost::UpdateViews() {
    ++updateViewsCalls;
    events.push_back("update views");
}

void ScriptedHost::Signal() {
    ++signals;
    events.push_back("signal");
}

void ScriptedHost::ShowSummary(const std::vector<CompareEntry*>& entries) {
    ++summaryCalls;
    summaryEntryCount = entries.size();
    // Reset on each call, so the counts describe only the last summary.
    summaryCounts = {};
    const auto& flags = FlagsInSummaryOrder();
    for (const auto& entry : entries) {
        for (size_t i = 0; i < flags.size(); ++i) {
            // An entry adds one to each slot whose bit it carries, so an entry with several bits
            // counts in several slots.
            if ((entry->state & flags[i].bit) != 0) ++summaryCounts[i];
        }
    }
    events.push_back("summary " + std::to_string(entries.size()));
}

}  // namespace dolvanik::test
