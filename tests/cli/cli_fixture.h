// Running the built dolvanik-cli on fixture trees, with a settings directory of its own so that
// the user's profile is never read.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::test {

inline constexpr int64_t kCliFixtureTime = 1500000000;

class CliTrees {
  public:
    CliTrees() {
        MakeDirs(Dir1());
        MakeDirs(Dir2());
        MakeDirs(ConfigDir());
    }

    std::string Dir1() const { return temp_ / "d1/"; }
    std::string Dir2() const { return temp_ / "d2/"; }
    std::string ConfigDir() const { return temp_ / "config/"; }
    std::string Path(const std::string& relative) const { return temp_ / relative; }
    std::string Path(int side, const std::string& name) const {
        return (side == 1 ? Dir1() : Dir2()) + name;
    }

    void Put(int side, const std::string& name, const std::string& content,
             int64_t mtime = kCliFixtureTime) {
        WriteFile(Path(side, name), content);
        SetMtime(Path(side, name), mtime);
    }
    void PutBoth(const std::string& name, const std::string& content) {
        Put(1, name, content);
        Put(2, name, content);
    }
    void SetProfile(const std::string& content) {
        WriteFile(ConfigDir() + "dolvanik.INI", content);
    }

    // The environment every run gets: its own settings directory, the C locale so that the
    // system's error texts are known, and UTC for the date texts.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + ConfigDir(), "HOME=" + temp_.Path(), "LC_ALL=C", "TZ=UTC"};
    }

    ProcessResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {DOLVANIK_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, Environment());
    }

  private:
    TempDir temp_;
};

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace dolvanik::test
