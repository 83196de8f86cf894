// vl2-content-server: serves a generated build on 127.0.0.1 for the client
// to patch from, as the content servers would.
//
//   vl2-content-server [--files N] [--seconds S] [--map FILE]
//
// With --map the build also holds the map file (vl2-mapgen's test.map) as
// the content's one playable map: its map type and the map table that names
// its file come with it (ContentSetPlayFiles), and the files of the map's
// folder's content/ (its sound content and vl2-cinegen's cinema files,
// each named by its file id).
// Prints "127.0.0.1:<port>" on its first line once it listens, then serves
// until it gets SIGTERM or SIGINT, or S seconds (default 600) have passed.
// Requests must carry the cookie that the access token in
// VL_CONTENT_ACCESS_TOKEN signs, as the client's do. With VL_CONTENT_DELVANE_MAP
// set (not empty, not 0) the played map is a Delvane's (map flag 11); with
// VL_CONTENT_DELVANE_HUB set as well it is the Delvane hub (the Delvane's
// entrance leads to it); with VL_CONTENT_MARKED_REGION it lies in the
// marked region.

#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Vara/Main/Launch/LaunchCookie.h"
#include "Vara/Main/MainProduct.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

constexpr unsigned SERVER_DEFAULT_FILES = 300;
constexpr unsigned SERVER_MAX_FILES = 300000;
constexpr unsigned SERVER_DEFAULT_SECONDS = 600;

bool ServerParse(int argc, char** argv, unsigned* files, unsigned* seconds, const char** map) {
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--map") && i + 1 < argc) {
            *map = argv[++i];
            continue;
        }
        unsigned* target = !strcmp(argv[i], "--files") ? files : !strcmp(argv[i], "--seconds") ? seconds : nullptr;
        if (!target || i + 1 == argc)
            return false;
        char* end = nullptr;
        const unsigned long value = strtoul(argv[++i], &end, 10);
        if (*end || value == 0 || (target == files && value > SERVER_MAX_FILES))
            return false;
        *target = static_cast<unsigned>(value);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned files = SERVER_DEFAULT_FILES, seconds = SERVER_DEFAULT_SECONDS;
    const char* map = nullptr;
    if (!ServerParse(argc, argv, &files, &seconds, &map)) {
        fprintf(stderr, "usage: vl2-content-server [--files 1..%u] [--seconds S] [--map FILE]\n", SERVER_MAX_FILES);
        return 2;
    }
    std::vector<ContentSetFile> extra;
    const char* delvane = getenv("VL_CONTENT_DELVANE_MAP");
    ContentSetPlayMapAsDelvane(delvane && *delvane && strcmp(delvane, "0") != 0);
    const char* hub = getenv("VL_CONTENT_DELVANE_HUB");
    ContentSetPlayMapAsDelvaneHub(hub && *hub && strcmp(hub, "0") != 0);
    const char* marked = getenv("VL_CONTENT_MARKED_REGION");
    ContentSetPlayMapInMarkedRegion(marked && *marked && strcmp(marked, "0") != 0);
    if (map) {
        std::ifstream in(map, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!ContentSetPlayFiles(bytes, &extra)) {
            fprintf(stderr, "vl2-content-server: %s holds no map\n", map);
            return 2;
        }
        const std::string folder = std::filesystem::path(map).parent_path().string();
        if (!ContentSetPlayFolderFiles(folder.empty() ? "." : folder, &extra)) {
            fprintf(stderr, "vl2-content-server: %s/content holds a file that is not a readable file id\n",
                    folder.c_str());
            return 2;
        }
    }
    MainProductReadSettings();
    if (!ContentAccessToken()[0])
        fprintf(stderr, "vl2-content-server: VL_CONTENT_ACCESS_TOKEN is not set: requests carry no token\n");
    // The signals end the wait below; block them before any thread starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    char cookie[256];
    AssetCookieBuild(ProgramId(), sizeof cookie, cookie);
    ContentSet set;
    if (!ContentSetGenerate(BuildId(), files, &set, false, extra)) {
        fprintf(stderr, "vl2-content-server: the build could not be generated\n");
        return 1;
    }
    CContentServerPeer peer(ProgramId(), cookie);
    if (!peer.Valid()) {
        fprintf(stderr, "vl2-content-server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    ContentSetPublish(set, &peer);
    printf("%s\n", peer.HostPort().c_str());
    fflush(stdout);
    fprintf(stderr, "vl2-content-server: build %u, %zu files in %zu lists, %zu patch\n", BuildId(),
            set.content.size(), set.lists.size() - 2, set.patches.size());
    // Other signals interrupt the wait: it goes on until a stop or the end.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const time_t end = now.tv_sec + static_cast<time_t>(seconds);
    while (now.tv_sec < end) {
        const timespec left = {end - now.tv_sec, 0};
        if (sigtimedwait(&stop, nullptr, &left) > 0)
            break;
        clock_gettime(CLOCK_MONOTONIC, &now);
    }
    fprintf(stderr, "vl2-content-server: %u requests served, %u refused\n", peer.Requests(), peer.Refused());
    return 0;
}
