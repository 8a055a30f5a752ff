// Feeds arbitrary bytes to the profile reader as a profile file: every reading must end without
// a fault, and a value written must read back unchanged while every other key keeps its value.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/profile_file.h"
#include "settings/settings_store.h"

namespace {

using dolvanik::AppSettings;
using dolvanik::LoadSettings;
using dolvanik::platform::ParseProfileInt;
using dolvanik::platform::ProfileFile;

std::string g_dir;

void RemoveDir() {
    std::remove((g_dir + "/p.INI").c_str());
    ::rmdir(g_dir.c_str());
}

const std::string& ProfilePath() {
    static const std::string path = [] {
        // In memory where the system has it: every write of the profile is flushed to disk.
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/dolvanik-profile-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ::abort();
        g_dir = pattern;
        std::atexit(RemoveDir);
        return g_dir + "/p.INI";
    }();
    return path;
}

bool SameExceptLog(AppSettings a, const AppSettings& b) {
    a.Logdatei = b.Logdatei;
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParseProfileInt(bytes);

    const std::string& path = ProfilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    ProfileFile reader(path);
    const AppSettings before = LoadSettings(reader);
    reader.GetString("Layout", "col1", "");
    reader.GetInt("Verzeichnis1", "0", 0);
    reader.GetString("", "", "");

    // A value made of the input's first line, which the writer accepts.
    std::string value(bytes.substr(0, bytes.find_first_of("\r\n")));
    if (value.size() > 300) value.resize(300);
    {
        ProfileFile writer(path);
        if (!writer.WriteString("Parameter", "Logdatei", value)) ::abort();
    }
    ProfileFile again(path);
    const AppSettings after = LoadSettings(again);
    if (after.Logdatei != value) ::abort();
    if (!SameExceptLog(before, after)) ::abort();
    return 0;
}
