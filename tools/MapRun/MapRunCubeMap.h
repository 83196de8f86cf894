#pragma once
// vl2-map's cube maps: the probes' image files, read from beside the map
// file (the map's names are relative to its folder, the art root), are
// served by a back end in memory, and a report line tells the probe in use,
// the cross-fade under way and a texel of the blended result.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Map.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"

class CMapRunCubeMap {
public:
    CMapRunCubeMap(CMap* map, const char* mapPath) {
        if (map->HasModule(MAP_MODULE_CUBEMAP))
            m_cubes = dynamic_cast<CCubeMapManager*>(map->GetModule(MAP_MODULE_CUBEMAP));
        if (!m_cubes)
            return;
        std::string dir = mapPath;
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? "." : dir.substr(0, slash);
        for (const CCubeMapInst* probe : m_cubes->Probes())
            for (unsigned type = 0; type < CUBE_MAP_SAMPLE_COUNT; ++type)
                if (const char16_t* name = probe->FileName(type))
                    Serve(dir, name);
        std::printf("cube maps: %u probes, %u image files\n", m_cubes->ProbeCount(), m_files);
    }

    void Report(unsigned frame) const {
        if (!m_cubes)
            return;
        const CCubeMapInst* current = m_cubes->Current();
        if (!current) {
            std::printf("frame %3u cube map: no probe in use%s\n", frame,
                        m_cubes->BoundTexture() == m_cubes->DefaultTexture() ? ", the solid colour" : "");
            return;
        }
        uint32_t texel = 0;
        if (m_cubes->Result().bits)
            std::memcpy(&texel, m_cubes->Result().bits[0][0], sizeof(texel));
        std::printf("frame %3u cube map: probe %u (%.0f, %.0f, %.0f) in use", frame, current->Id(),
                    current->Position().x, current->Position().y, current->Position().z);
        for (const CCubeMapManager::Transition& fade : m_cubes->Transitions())
            std::printf(", fading to %u (%.1f s left)", fade.probe->Id(), fade.time);
        std::printf(", %u blends, result texel %08x\n", m_cubes->BlendCount(), texel);
    }

private:
    void Serve(const std::string& dir, const char16_t* name) {
        std::string path = dir + "/";
        for (const char16_t* c = name; *c; ++c)
            path += *c == u'\\' ? '/' : static_cast<char>(*c);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return;  // the module logs the missing file and never chooses the probe
        m_assets.Add(name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        ++m_files;
    }

    CCubeMapManager* m_cubes = nullptr;
    cubetest::CMemoryAssets m_assets;
    unsigned m_files = 0;
};
