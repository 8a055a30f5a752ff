// The program's string table: every user text by its resource number.
#pragma once

#include <string>
#include <vector>

namespace dolvanik::res {

// Ids of the texts that code refers to by name.
enum StringId : int {
    IDS_DOC_TEMPLATE = 128,
    IDS_BROWSE_TITLE_DIR1 = 129,
    IDS_BROWSE_TITLE_DIR2 = 130,
    IDS_OUT_OF_MEMORY = 131,
    IDS_FLAG_OLDER = 133,
    IDS_FLAG_NEWER = 134,
    IDS_FLAG_UNEQUAL = 135,
    IDS_FLAG_EQUAL = 136,
    IDS_FLAG_ONLY1 = 137,
    IDS_FLAG_ONLY2 = 138,
    IDS_READ_ERROR = 139,
    IDS_READING_FILE = 140,
    IDS_COPY_COUNT = 141,
    // A file that could not be copied (142) or moved (147): its path, the system's error number,
    // and the system's reason for it as " (reason)" (empty when the system has no text).
    IDS_COPY_FAILED = 142,
    IDS_COPY_RESULT = 143,
    IDS_COPY_BUTTON = 144,
    IDS_MOVE_BUTTON = 145,
    IDS_MOVE_RESULT = 146,
    IDS_MOVE_FAILED = 147,
    IDS_REMOVE_QUESTION = 149,
    IDS_CLIP_RESULT = 150,
    IDS_CLIP_ERROR = 151,
    IDS_MKDIR_FAILED = 152,
    IDS_MKDIR_LOG = 153,
    IDS_MOVE_LOG = 154,
    IDS_COPY_LOG = 155,
    IDS_DESC_OLDER = 156,
    IDS_DESC_NEWER = 157,
    IDS_DESC_UNEQUAL = 158,
    IDS_DESC_EQUAL = 159,
    IDS_DESC_ONLY1 = 160,
    IDS_DESC_ONLY2 = 161,
    IDS_READING_DIR1 = 162,
    IDS_READING_DIR2 = 163,
    IDS_CANCEL_WITH_ESC = 164,
    IDS_PANE_GAUGE = 165,
    IDS_PANE_RATE = 166,
    IDS_OPEN_ERROR = 167,
    IDS_PANE_TIME = 169,
    IDS_PANE_FILES = 127,
    // Exclusion patterns.
    IDS_EXCLUDE_INVALID = 200,
    IDS_EXCLUDE_EMPTY = 201,
    IDS_EXCLUDE_NEGATION = 202,
    IDS_EXCLUDE_EMPTY_NAME = 203,
    IDS_EXCLUDE_UNCLOSED_BRACKET = 204,
    IDS_EXCLUDE_TRAILING_BACKSLASH = 205,
    IDS_EXCLUDE_SETTING = 246,
    // What happened to a file copied or moved from the terminal.
    IDS_TRANSFER_COPIED = 206,
    IDS_TRANSFER_MOVED = 207,
    // The compare program of a differing pair.
    IDS_COMPARE_PROGRAM_MISSING = 208,
    IDS_COMPARE_PROGRAM_NONE = 209,
    IDS_COMPARE_PROGRAM_INVALID = 210,
    IDS_COMPARE_PROGRAM_NO_WORD = 211,
    IDS_COMPARE_PROGRAM_OPEN_QUOTE = 212,
    IDS_COMPARE_PROGRAM_START_FAILED = 214,
    // The status line while the list hides the "=" rows.
    IDS_EQUAL_HIDDEN = 213,
    // A pair whose content could not be compared: the failures, the row's description, the
    // summary's count.
    IDS_FILE_CHANGED = 230,
    IDS_NOT_REGULAR_FILE = 231,
    IDS_DESC_UNREADABLE = 232,
    IDS_UNREADABLE_COUNT = 233,
    // The copy dialog's questions before it writes into the root or moves files out of it.
    IDS_TARGET_IS_ROOT = 234,
    IDS_SOURCE_IS_ROOT = 235,
    // A log that could not be written in full.
    IDS_LOG_WRITE_FAILED = 236,
    // A run stopped by Escape: the status line, and the summary's title; with the records kept
    // that were compared to the end, the "incomplete" forms.
    IDS_CANCELLED = 240,
    IDS_CANCELLED_INCOMPLETE = 241,
    IDS_SUMMARY_TITLE = 242,
    IDS_SUMMARY_TITLE_CANCELLED = 243,
    IDS_SUMMARY_TITLE_INCOMPLETE = 244,
    // The window's title after such a run, behind the program's name.
    IDS_INCOMPLETE_RESULT = 245,
    // The filter bar above the list: the status line while it hides rows, a switch's label (the
    // flag's code and count) and tool tip, the name field's tool tip and the hint in it.
    IDS_FILTER_HIDDEN = 250,
    IDS_FILTER_SWITCH = 251,
    IDS_FILTER_SWITCH_TIP = 252,
    IDS_FILTER_EQUAL_TIP = 253,
    IDS_FILTER_NAME_TIP = 254,
    IDS_FILTER_NAME_HINT = 255,
    // The tree of folders: the heading of the counts, and a folder's "3 von 120".
    IDS_TREE_COUNTS_HEADING = 260,
    IDS_TREE_COUNTS = 261,
    // Records compared again without a run: a file that could not be looked up, and what the
    // status line says afterwards.
    IDS_RECOMPARE_FAILED = 270,
    IDS_RECOMPARED = 271,
    IDS_RECOMPARED_REMOVED = 272,
    IDS_RECOMPARE_CANCELLED = 273,
    IDS_RECOMPARE_FAILED_MORE = 274,
    // A tree on another machine: where it is, the connection, the far end's answers.
    IDS_REMOTE_CONNECT_FAILED = 290,
    IDS_REMOTE_HOST_DASH = 291,
    IDS_REMOTE_USER_DASH = 292,
    IDS_REMOTE_BAD_PORT = 293,
    IDS_REMOTE_NO_HOST = 294,
    IDS_REMOTE_VERSION_MISMATCH = 295,
    IDS_REMOTE_GARBAGE = 296,
    IDS_REMOTE_FRAME_SIZE = 297,
    IDS_REMOTE_FRAME_MALFORMED = 298,
    IDS_REMOTE_NOT_PROTOCOL = 299,
    IDS_REMOTE_SILENT = 300,
    IDS_REMOTE_LOST = 301,
    IDS_REMOTE_ENDED = 302,
    IDS_SSH_SETTING_INVALID = 303,
    IDS_SSH_START_FAILED = 304,
    IDS_REMOTE_OUTSIDE = 305,
    IDS_REMOTE_ROOT_FAILED = 306,
    IDS_REMOTE_FAR_END_SAYS = 307,
    // Why a copy between machines was not put in place: the bytes written are not those read.
    IDS_TRANSFER_DIGEST_MISMATCH = 340,
    // A manifest (a tree as it was): what cannot be read of it, the records the summary counts
    // apart, and why nothing is copied into or out of one.
    IDS_MANIFEST_UNREADABLE = 360,
    IDS_MANIFEST_BAD_LINE = 361,
    IDS_MANIFEST_BAD = 362,
    IDS_MANIFEST_LINE_TOO_LONG = 363,
    IDS_MANIFEST_NAME_OUTSIDE = 364,
    IDS_MANIFEST_NAME_TWICE = 365,
    IDS_MANIFEST_FILE_AND_DIR = 366,
    IDS_MANIFEST_NOT_A_LINE = 367,
    IDS_MANIFEST_BAD_DIGEST = 368,
    IDS_MANIFEST_BAD_ENTRY = 369,
    IDS_CONTENT_UNCHECKED_COUNT = 370,
    IDS_TIME_UNCHECKED_COUNT = 371,
    IDS_MANIFEST_NO_TARGET = 372,
    IDS_MANIFEST_NO_SOURCE = 373,
    IDS_MANIFEST_WHICH = 374,
    IDS_MANIFEST_NOT_RECOGNISED = 375,
    IDS_MANIFEST_TOO_MANY = 376,
    IDS_MANIFEST_CUT = 377,
    IDS_MANIFEST_SET_TOO_LARGE = 378,
    IDS_MANIFEST_NOT_WRITTEN = 379,
    IDS_FETCH_FAILED = 390,
    IDS_CONNECTING = 391,
    IDS_APP_TITLE = 57344,
    IDS_IDLE = 57345,
};

// One text of the table.
struct StringEntry {
    int id;
    const char* text;
};

// The ids of the table's texts, in the order they are written there (each should be there once).
std::vector<int> StringIds();

// The text with that id, or the empty text when the table has none.
const std::string& LoadString(int id);

// The part of a command string after its first line feed (the tool tip), or before it (the
// status line prompt). A string without a line feed is all prompt and no tip.
std::string StringPrompt(int id);
std::string StringTip(int id);

}  // namespace dolvanik::res
