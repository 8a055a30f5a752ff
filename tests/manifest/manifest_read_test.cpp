// Reading manifests: the checksum list's forms, the lists of coreutils and the mtree of bsdtar
// read back, and damaged or hostile manifests refused with their line, in bounded time and
// memory, without a look at anything they name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "manifest/manifest.h"
#include "manifest/manifest_content.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/subprocess.h"

namespace dolvanik::manifest {
// Declared here so the test can call the checksum-line parser directly, one line at a time: it
// fills entry and returns true, or returns false and sets error.
bool ParseChecksumLine(std::string_view line, ManifestEntry& entry, std::string& error);
}

namespace dolvanik::test {
namespace {

using manifest::ManifestEntry;
using platform::DigestKind;

// The SHA-256 of the five bytes "hello", which every file of the foreign-tool test holds.
const std::string kHelloSha256 = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

// Every file of a manifest's tree, by name: its size and the hex of its digest.
std::map<std::string, std::pair<int64_t, std::string>> Files(TreeSource& tree) {
    // Keyed by the full relative name with "/" between levels; a std::map keeps the names sorted.
    std::map<std::string, std::pair<int64_t, std::string>> files;
    WalkRules rules;
    std::string error;
    std::unique_ptr<TreeWalk> walk = tree.Walk(rules, error);
    // A stack of directories still to list, starting at the root "", so the walk goes depth first.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        std::vector<platform::DirEntryInfo> listing;
        std::vector<std::string> enter;
        // Take lists one directory into listing; a nonzero result fails the test but the walk goes
        // on with what was listed.
        EXPECT_EQ(walk->Take(dir, listing, enter), 0);
        for (const auto& item : listing) {
            // Root entries keep their bare name, deeper ones get their directory before them:
            // "sub" and "l\xe4tin" give "sub/l\xe4tin".
            const std::string name = dir.empty() ? item.name : dir + "/" + item.name;
            // Directories are only queued, never asked for a digest.
            if ((item.attributes & platform::kAttrDirectory) != 0) {
                pending.push_back(name);
                continue;
            }
            TreeDigest answer;
            // Every kind the tree offers is passed to UseDigest, in kDigestPreference order,
            // before the digest is asked for.
            for (DigestKind kind : platform::kDigestPreference) {
                if ((tree.DigestKinds() & platform::DigestBit(kind)) != 0) tree.UseDigest(kind);
            }
            // The request from AskDigest is waited for at once, so digests come one file at a
            // time; the entry is stored even when the wait fails.
            EXPECT_EQ(tree.WaitDigest(tree.AskDigest(name, item.size), answer, {}), 0);
            files[name] = {item.size, answer.digest.Hex()};
        }
    }
    return files;
}

struct LineCase {
    const char* label;
    std::string line;
    std::string name;  // empty: the line is refused
    // The kind the line's digest must be read as; kNone where the line is refused.
    DigestKind kind;
};

class ChecksumLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChecksumLines, ReadAsCoreutilsWritesThem) {
    const LineCase& c = GetParam();
    ManifestEntry entry;
    std::string error;
    const bool read = manifest::ParseChecksumLine(c.line, entry, error);
    // An empty expected name marks a refused line: the parser must return false and must also say
    // why.
    if (c.name.empty()) {
        EXPECT_FALSE(read) << entry.name;
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.digest.kind, c.kind);
    // A checksum list carries no sizes, so every accepted line must report kSizeUnknown rather
    // than a guessed size.
    EXPECT_EQ(entry.size, manifest::kSizeUnknown);
}

// Sixty-four hex digits, the length of a SHA-256 digest.
const std::string k64(64, 'a');
// The kind follows the hex length: 128 digits read as SHA-512, 40 as SHA-1, 32 as MD5, while 63
// matches no kind and is refused. A leading backslash marks a name with escapes, where only "\n"
// and "\\" are accepted, so "\t" is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, ChecksumLines,
    ::testing::Values(
        LineCase{"text mode", k64 + "  a b.txt", "a b.txt", DigestKind::kSha256},
        LineCase{"binary mode", k64 + " *x", "x", DigestKind::kSha256},
        LineCase{"dot slash as find writes it", k64 + "  ./sub/x", "sub/x", DigestKind::kSha256},
        LineCase{"escaped line feed and backslash", "\\" + k64 + "  a\\nb\\\\c", "a\nb\\c",
                 DigestKind::kSha256},
        LineCase{"backslash without escaping", k64 + "  a\\b", "a\\b", DigestKind::kSha256},
        LineCase{"sha512 by length", std::string(128, 'F') + "  x", "x", DigestKind::kSha512},
        LineCase{"sha1 by length", std::string(40, '0') + "  x", "x", DigestKind::kSha1},
        LineCase{"md5 by length", std::string(32, '0') + "  x", "x", DigestKind::kMd5},
        LineCase{"tag", "SHA256 (a (1).txt) = " + k64, "a (1).txt", DigestKind::kSha256},
        LineCase{"tag md5", "MD5 (x) = " + std::string(32, '0'), "x", DigestKind::kMd5},
        LineCase{"tag escaped", "\\SHA1 (a\\nb) = " + std::string(40, '0'), "a\nb",
                 DigestKind::kSha1},
        LineCase{"one blank", k64 + " x", "", DigestKind::kNone},
        LineCase{"hex of no kind", std::string(63, 'a') + "  x", "", DigestKind::kNone},
        LineCase{"not hex", std::string(63, 'a') + "g  x", "", DigestKind::kNone},
        LineCase{"tag of the wrong length", "SHA256 (x) = " + std::string(32, '0'), "",
                 DigestKind::kNone},
        LineCase{"unknown escape", "\\" + k64 + "  a\\tb", "", DigestKind::kNone},
        LineCase{"no name", k64 + "  ", "", DigestKind::kNone}),
    [](const auto& info) {
        // Labels become test names: every byte that is not a letter or digit turns into '_', so
        // "text mode" gives "text_mode".
        std::string name = info.param.label;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

struct Hostile {
    const char* label;
    std::string content;  // of the manifest
    // A piece of text that must appear in the error; "Zeile" counts lines of the file and
    // "Eintrag" counts mtree entries.
    const char* errorPart;
};

class HostileManifests : public ::testing::TestWithParam<Hostile> {};

// Each is refused with what is wrong and where, and nothing it names is looked at: the test runs
// beside a file "secret" that every name would reach.
TEST_P(HostileManifests, RefusedWithTheLine) {
    const Hostile& c = GetParam();
    TempDir temp;
    const std::string path = temp / "m";
    WriteFile(path, c.content);
    // The manifest is opened in a child process with a 30-second bound. An accepted manifest
    // answers "read", which contains no expected error text, so it fails the check below.
    const std::optional<std::string> told = RunInChild(30, [&path] {
        std::string error;
        return manifest::OpenManifest(path, error) ? std::string("read") : error;
    });
    // An empty optional means the child gave no answer within the bound.
    ASSERT_TRUE(told.has_value()) << "no answer within 30 s";
    EXPECT_NE(told->find(c.errorPart), std::string::npos) << *told;
}

const std::string kDigest = "sha256digest=" + kHelloSha256;
// One /set line whose uname is 50000 bytes, then 40000 entries that would each inherit it: copied
// into every entry, that is 50000 × 40000 = 2,000,000,000 bytes.
std::string SetBomb() {
    // This line is 21 + 50000 = 50021 bytes, under the 61440-byte line bound, so only the
    // inherited total can trip the check.
    std::string text = "#mtree\n/set type=file uname=" + std::string(50000, 'u') + "\n";
    for (int i = 0; i < 40000; ++i) text += "f" + std::to_string(i) + "\n";
    return text;
}

// Each case must fail before any name is used; the messages are the program's German texts,
// matched in part.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileManifests,
    ::testing::Values(
        Hostile{"mtree cut short", "#mtree\n./a type=file size=5 " + kDigest.substr(0, 30),
                "Zeile 2: die Datei endet mitten in einer Zeile"},
        Hostile{"list cut short", k64 + "  a\n" + k64 + "  b", "Zeile 2: die Datei endet"},
        Hostile{"mtree dot dot", "#mtree\n./../secret type=file size=1\n",
                "Eintrag 1: der Name '../secret' führt aus dem Verzeichnis hinaus"},
        Hostile{"mtree dot dot inside", "#mtree\n./a/../../secret type=file size=1\n",
                "'a/../../secret' führt aus dem Verzeichnis"},
        Hostile{"mtree absolute", "#mtree\n/secret type=file size=1\n", "fehlerhaft"},
        Hostile{"list dot dot", k64 + "  a\n" + k64 + "  ../secret\n",
                "Zeile 2: der Name '../secret' führt aus dem Verzeichnis hinaus"},
        Hostile{"list absolute", k64 + "  a\n" + k64 + "  /etc/passwd\n",
                "Zeile 2: der Name '/etc/passwd'"},
        Hostile{"list twice", k64 + "  a\n" + k64 + " *a\n",
                "Zeile 2: der Name 'a' steht zweimal im Manifest"},
        Hostile{"list file and directory", k64 + "  a\n" + k64 + "  a/b\n",
                "Zeile 2: 'a' ist im Manifest zugleich Datei und Verzeichnis"},
        Hostile{"mtree file and directory", "#mtree\n./a type=file\n./a/b type=file\n",
                "Eintrag 2: 'a' ist im Manifest zugleich Datei und Verzeichnis"},
        Hostile{"list invalid digest", k64 + "  a\n" + std::string(63, 'a') + "x  b\n",
                "Zeile 2: die Prüfsumme ist ungültig"},
        Hostile{"list not a line", k64 + "  a\nhello\n", "Zeile 2: die Zeile ist keine Zeile"},
        Hostile{"mtree invalid digest", "#mtree\n./a type=file sha256digest=abc\n",
                "incorrect digest length"},
        Hostile{"mtree long line", "#mtree\n./a type=file uname=" + std::string(200000, 'u') + "\n",
                "Zeile 2: die Zeile ist länger als 61440 Bytes"},
        Hostile{"list long line", k64 + "  " + std::string(200000, 'n') + "\n",
                "Zeile 1: die Zeile ist länger als 61440 Bytes"},
        Hostile{"mtree set bomb", SetBomb(), "die Angaben von /set"},
        Hostile{"not a manifest", "Hallo Welt\n\x01\x02\n", "ist kein Manifest"},
        Hostile{"empty", "", "ist kein Manifest"}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// A line of 10 GB (a sparse file, nothing but zeros after "#mtree"): refused at the bound, after
// reading little of it.
TEST(HostileManifests, TenGigabyteLine) {
    TempDir temp;
    for (const std::string& start : {std::string("#mtree\n"), k64 + "  "}) {
        const std::string path = temp / "big";
        WriteFile(path, start);
        // truncate extends the file to int64_t{10} << 30 = 10737418240 bytes of zeros with no line
        // feed, so the line never ends.
        ASSERT_EQ(::truncate(path.c_str(), int64_t{10} << 30), 0);
        // The 30-second bound shows the reader stops at the line limit instead of reading all 10
        // GiB.
        const std::optional<std::string> told = RunInChild(30, [&path] {
            std::string error;
            return manifest::OpenManifest(path, error) ? std::string("read") : error;
        });
        ASSERT_TRUE(told.has_value()) << "no answer within 30 s";
        EXPECT_NE(told->find("länger als 61440 Bytes"), std::string::npos) << *told;
    }
}

// The lists of coreutils, of names with a blank, a line feed, a backslash and bytes beyond
// ASCII, in each form, and bsdtar's mtree of the same tree, read back with their digests.
TEST(ManifestFormats, WrittenByOtherToolsReadBack) {
    TempDir temp;
    // The trailing slash lets names be joined to the tree path directly.
    const std::string tree = temp / "t/";
    const std::vector<std::string> names = {"hello",       "a b",          "line\nfeed",
                                            "back\\slash", "sub/l\xe4tin", ".hidden"};
    for (const std::string& name : names) {
        // Names holding a slash live in "sub", which is made first; for the rest MakeDirs is given
        // the tree itself.
        MakeDirs(tree + (name.find('/') != std::string::npos ? "sub" : ""));
        WriteFile(tree + name, "hello");
    }
    struct Tool {
        std::vector<std::string> argv;
        std::string output;
    };
    const std::vector<Tool> tools = {
        {{"sha256sum"}, "list.sha256"},   {{"sha256sum", "--tag"}, "tag.sha256"},
        {{"sha512sum"}, "list.sha512"},   {{"sha1sum", "-b"}, "list.sha1"},
        {{"md5sum", "--tag"}, "tag.md5"},
    };
    for (const Tool& tool : tools) {
        // The shell changes into the tree, drops the tree argument, and runs the tool on the files
        // that find lists. The names therefore come as "./hello", and "sh" fills $0.
        std::vector<std::string> argv = {
            "/bin/sh", "-c", "cd \"$1\" && shift && find . -type f -exec \"$@\" {} +", "sh", tree};
        argv.insert(argv.end(), tool.argv.begin(), tool.argv.end());
        const ProcessResult made = RunProcess(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        WriteFile(temp / tool.output, made.out);
        std::string error;
        std::unique_ptr<TreeSource> source = manifest::OpenManifest(temp / tool.output, error);
        ASSERT_TRUE(source) << tool.output << ": " << error;
        const auto files = Files(*source);
        // Equal counts, together with the check of each name below, mean nothing is missing and
        // nothing is added.
        EXPECT_EQ(files.size(), names.size()) << tool.output;
        for (const std::string& name : names) {
            ASSERT_EQ(files.count(name), 1u) << tool.output << ": " << name;
        }
        // For this list, the digest of the line-feed name shows that its escaped line was read and
        // hashed under the right name.
        if (tool.output == "list.sha256") {
            EXPECT_EQ(files.at("line\nfeed").second, kHelloSha256);
        }
    }

    // bsdtar is asked for SHA-256 digests only, with MD5, SHA-1 and RMD160 turned off.
    const ProcessResult bsdtar = RunProcess({"/usr/bin/env", "bsdtar", "--format=mtree",
                                             "--options=sha256,!md5,!sha1,!rmd160", "-cf",
                                             temp / "bsdtar.mtree", "-C", tree, "."});
    // env exits with 127 when it cannot find the program, so the bsdtar part is skipped rather
    // than failed.
    if (bsdtar.exitCode == 127) {
        GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    }
    ASSERT_EQ(bsdtar.exitCode, 0) << bsdtar.err;
    std::string error;
    std::unique_ptr<TreeSource> source = manifest::OpenManifest(temp / "bsdtar.mtree", error);
    ASSERT_TRUE(source) << error;
    const auto files = Files(*source);
    EXPECT_EQ(files.size(), names.size());
    for (const std::string& name : names) {
        ASSERT_EQ(files.count(name), 1u) << name;
        // Every file holds "hello", so each name must read as size 5 with the SHA-256 of that
        // text.
        EXPECT_EQ(files.at(name), std::make_pair(int64_t{5}, kHelloSha256)) << name;
    }
}

}  // namespace
}  // namespace dolvanik::test
