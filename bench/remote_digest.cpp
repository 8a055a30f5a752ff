// Walks a tree through its far end and asks for the digest of every file, as a comparison with a
// tree on another machine will: the listings streamed ahead, many digests in flight.
//
//   remote_digest CLI TREE            the far end is CLI --serve in a process of its own
//   remote_digest CLI TREE LOCATION   the far end is reached through ssh ("host:path" or
//                                     "ssh://..."); TREE is then not used
//
// Prints one line: files, bytes hashed, seconds, and the bytes that crossed the connection.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "remote/remote_tree.h"

int main(int argc, char** argv) {
    using namespace dolvanik;
    using namespace dolvanik::remote;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: remote_digest CLI TREE [LOCATION]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    ConnectOptions options;
    options.remoteProgram = argv[1];
    std::unique_ptr<RemoteTree> tree;
    if (argc == 4) {
        RemoteLocation location;
        if (ParseLocation(argv[3], location, error) != LocationKind::kRemote) {
            std::fprintf(stderr, "not a remote location: %s %s\n", argv[3], error.c_str());
            return 2;
        }
        tree = RemoteTree::Connect(location, options, {}, error);
    } else {
        tree = RemoteTree::Start({argv[1], "--serve"}, "local", argv[2], options, {}, error);
    }
    if (!tree) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    WalkOptions walk;
    if (tree->StartWalk(walk, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The walk in the scan's order; every file's digest asked as soon as its listing is there,
    // with a bounded number in flight.
    constexpr size_t kInFlight = 256;
    std::vector<std::string> order = {""};
    std::vector<uint32_t> tickets;
    size_t waited = 0;
    long long files = 0;
    long long bytes = 0;
    auto waitOne = [&] {
        DigestAnswer answer;
        if (tree->WaitDigest(tickets[waited++], answer) != 0) {
            std::fprintf(stderr, "%s\n", tree->Failure().c_str());
            std::exit(1);
        }
        bytes += answer.bytes;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        std::vector<platform::DirEntryInfo> listing;
        tree->Take(order[i], listing);
        std::vector<std::string> subdirectories;
        for (const platform::DirEntryInfo& entry : listing) {
            const std::string name = order[i].empty() ? entry.name : order[i] + "/" + entry.name;
            if ((entry.attributes & platform::kAttrDirectory) != 0) {
                subdirectories.push_back(name);
                continue;
            }
            while (tickets.size() - waited >= kInFlight) waitOne();
            tickets.push_back(tree->AskDigest(name, entry.size));
            ++files;
        }
        order.insert(order.begin() + static_cast<long>(i) + 1, subdirectories.begin(),
                     subdirectories.end());
    }
    while (waited < tickets.size()) waitOne();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld %lld %.3f %lld %lld\n", files, bytes, seconds,
                static_cast<long long>(tree->BytesSent()),
                static_cast<long long>(tree->BytesReceived()));
    return 0;
}
