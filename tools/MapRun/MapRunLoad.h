#pragma once
// Loads a map file of type 1 as the client does, 100 ms of loading a frame,
// printing the load steps when asked. The map tools share it.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"

inline const char* MapRunStateName(unsigned state) {
    static const char* const NAMES[] = {"?", "reading", "opening", "loading modules", "complete", "failed"};
    return state < 6 ? NAMES[state] : "?";
}

// The loaded map (null when it does not load). The tool's name heads its
// error line.
inline CMap* MapRunLoad(const char* tool, const char* path, bool report) {
    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return nullptr;
    }
    Matrix43 identity;
    identity.SetIdentity();
    IMapFileRead* read = MapFileReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CMapData* loader = MapDataCreate(u"test.map", read, 1, identity, nullptr, 0, 0);
    const Clock::time_point start = Clock::now();
    unsigned state = 0;
    for (unsigned frame = 0;; ++frame) {
        if (loader->GetState() != state) {
            state = loader->GetState();
            if (report)
                std::printf("load frame %u, %.3f ms: %s (progress %.2f)\n", frame, msSince(start),
                            MapRunStateName(state), loader->GetLoadProgress());
        }
        if (loader->Update(100))
            break;
    }
    if (report)
        std::printf("load %s after %.3f ms\n", MapRunStateName(loader->GetState()), msSince(start));
    CMap* map = loader->GetState() == MAP_DATA_STATE_COMPLETE ? loader->TakeMap() : nullptr;
    loader->Release();
    return map;
}
