// The folders of the program are layers: a folder includes only from its own layer and the ones
// below it, and two folders never include each other. The table below is the layering; a new
// folder needs one line in it (the README's "Layout" draws the same layers).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folder {
    const char* path;  // from the top of the tree
    int layer;         // 0 = bottom
};

// Lowest first. A folder inside another (res/icons in res) is its own line.
const std::vector<Folder> kLayers = {
    {"platform", 0},      // the operating system
    {"res", 0},           // the string table and its formatting
    {"engine", 1},        // the comparison
    {"rows", 2},          // wx-free rules of the result list: texts, order, marking, CSV
    {"settings", 2},      // wx-free settings, log file, the window's command line
    {"transfer", 2},      // the copy and move loop
    {"remote", 2},        // a tree on another machine: the protocol, its far and near end
    {"manifest", 2},      // a tree as it was: manifests read as a tree and written
    {"cli", 3},           // the terminal front end
    {"ui", 3},            // window pieces every window shares
    {"res/icons", 3},     // the pictures as wx bitmaps
    {"res/pictures", 3},  // the lettered pictures
    {"results", 4},       // the result list and its dialogs
    {"frame", 5},         // the main window, its bars and the settings dialog
    {"app", 6},           // the application object and the program
};

// Folders that hold no program code.
const std::set<std::string> kNotLayered = {"tests", "bench", "dist", "scripts", ".git", ".cache"};

struct SourceFile {
    std::string path;                   // from the top of the tree
    std::vector<std::string> includes;  // the quoted includes, as written
};

// The table's folder that holds `path` (the longest that is a prefix of it), or none.
std::optional<Folder> FolderOf(const std::vector<Folder>& layers, const std::string& path) {
    std::optional<Folder> best;
    for (const Folder& folder : layers) {
        const std::string prefix = std::string(folder.path) + "/";
        if (path.compare(0, prefix.size(), prefix) == 0 &&
            (!best || prefix.size() > std::string(best->path).size() + 1)) {
            best = folder;
        }
    }
    return best;
}

// Every breach of the layering, one line each; empty when there is none.
std::vector<std::string> Breaches(const std::vector<Folder>& layers,
                                  const std::vector<SourceFile>& files) {
    std::vector<std::string> found;
    std::map<std::string, std::set<std::string>> edges;  // folder -> folders it includes
    for (const SourceFile& file : files) {
        const auto from = FolderOf(layers, file.path);
        if (!from) {
            found.push_back(file.path + ": its folder has no line in the table of layers");
            continue;
        }
        for (const std::string& include : file.includes) {
            const auto to = FolderOf(layers, include);
            if (!to || std::string(to->path) == from->path) continue;
            if (to->layer > from->layer) {
                found.push_back(file.path + " includes " + include + ": " + to->path +
                                " is a layer above " + from->path);
            }
            edges[from->path].insert(to->path);
        }
    }
    for (const auto& [from, targets] : edges) {
        for (const std::string& to : targets) {
            if (from < to && edges.count(to) != 0 && edges.at(to).count(from) != 0) {
                found.push_back(from + " and " + to + " include each other");
            }
        }
    }
    return found;
}

std::vector<std::string> QuotedIncludes(const fs::path& file) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, kInclude)) includes.push_back(match[1]);
    }
    return includes;
}

std::vector<SourceFile> TreeSources(const fs::path& root) {
    std::vector<SourceFile> files;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || kNotLayered.count(name) != 0 || name.rfind("build", 0) == 0) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            files.push_back(
                {fs::relative(entry.path(), root).generic_string(), QuotedIncludes(entry.path())});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Layers, TheTreeKeepsItsLayers) {
    const std::vector<SourceFile> files = TreeSources(DOLVANIK_SOURCE_DIR);
    ASSERT_FALSE(files.empty()) << "no sources under " << DOLVANIK_SOURCE_DIR;
    EXPECT_EQ(Joined(Breaches(kLayers, files)), "");
}

// The check itself, on small made-up trees: it must see what it is there to stop.
TEST(Layers, TheCheckFindsEachKindOfBreach) {
    const std::vector<Folder> layers = {
        {"low", 0}, {"a", 1}, {"b", 1}, {"high", 2}, {"high/inner", 0}};
    struct Case {
        const char* what;
        std::vector<SourceFile> files;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"downward and sideways one way",
         {{"high/x.cpp", {"a/y.h", "low/z.h", "high/x.h", "wx/string.h"}},
          {"a/y.cpp", {"b/w.h", "low/z.h"}}},
         {}},
        {"a folder includes one above it",
         {{"low/z.cpp", {"a/y.h"}}},
         {"low/z.cpp includes a/y.h: a is a layer above low"}},
        {"two folders of one layer include each other",
         {{"a/y.cpp", {"b/w.h"}}, {"b/w.cpp", {"a/y.h"}}},
         {"a and b include each other"}},
        {"a folder inside another keeps its own layer",
         {{"high/inner/q.cpp", {"high/x.h"}}, {"high/x.cpp", {"high/inner/q.h"}}},
         {"high/inner/q.cpp includes high/x.h: high is a layer above high/inner",
          "high and high/inner include each other"}},
        {"a folder without a line",
         {{"new/n.cpp", {"low/z.h"}}},
         {"new/n.cpp: its folder has no line in the table of layers"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(Breaches(layers, c.files)), Joined(c.expected)) << c.what;
    }
}

}  // namespace
