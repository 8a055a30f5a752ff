// A pair of directory trees and a comparison run on them through the scripted host.
#pragma once

#include <map>
#include <string>

#include "engine/compare_document.h"
#include "engine/flag_table.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_host.h"

namespace dolvanik::test {

inline constexpr int64_t kFixtureTime = 1500000000;  // a last-write time shared by the fixtures

class TwoTrees {
  public:
    TwoTrees() {
        MakeDirs(Dir1());
        MakeDirs(Dir2());
        host.dir1 = Dir1();
        host.dir2 = Dir2();
    }

    std::string Dir1() const { return temp_ / "d1/"; }
    std::string Dir2() const { return temp_ / "d2/"; }
    std::string Path(int side, const std::string& name) const {
        return (side == 1 ? Dir1() : Dir2()) + name;
    }

    // A file on one side with the shared last-write time unless another is given.
    void Put(int side, const std::string& name, const std::string& content,
             int64_t mtime = kFixtureTime) {
        WriteFile(Path(side, name), content);
        SetMtime(Path(side, name), mtime);
    }
    void PutBoth(const std::string& name, const std::string& content) {
        Put(1, name, content);
        Put(2, name, content);
    }

    // The command, its result kept as the window keeps its last one.
    void Run() { result = host.RunCommand(document); }

    // The state of every record by name; a name seen twice keeps the first.
    std::map<std::string, uint32_t> States() const {
        std::map<std::string, uint32_t> states;
        for (const auto& entry : result.entries) states.emplace(entry->name, entry->state);
        return states;
    }
    // The flag code of every record by name.
    std::map<std::string, std::string> Flags() const {
        std::map<std::string, std::string> flags;
        for (const auto& entry : result.entries) flags.emplace(entry->name, FlagCode(entry->state));
        return flags;
    }

    ScriptedHost host;
    CompareDocument document{&host.texts};
    CompareResult result;  // of the last Run

  private:
    TempDir temp_;
};

}  // namespace dolvanik::test
