#pragma once
// vl2-map's shadows: a stand-in for the graphics card behind the shadow
// module's hooks (window textures in memory, uploads and bindings counted)
// and a report of the far window's pages as the camera moves. Made before
// the map loads, since the module makes its window texture while it loads;
// the decode jobs run on the job manager's workers.

#include <cstdio>
#include <deque>
#include <map>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Services/JobManager/JobManager.h"

class CMapRunShadow {
public:
    CMapRunShadow() {
        // The lambdas capture nothing and go through s_self, so it must be set before the hooks
        // are installed.
        s_self = this;
        // A job manager that already has threads is left alone; m_startedJobs makes the destructor
        // shut down only one started here.
        if (!JmGetThreadCount()) {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            setup.jobThreads = 3;
            JmStartup(&setup);
            m_startedJobs = true;
        }
        m_previous = MapHooksGet();
        MapHooks hooks = m_previous;
        hooks.shadowTextureCreate = [](unsigned size) -> void* {
            // Each texel is two floats, so a size of 4 gives 32 floats, or 128 bytes. The
            // element's address is the handle that the lock hook casts back.
            s_self->m_textures.push_back({size, std::vector<float>(size_t{size} * size * 2, 0.0f)});
            return &s_self->m_textures.back();
        };
        hooks.shadowTextureSolid = [](uint32_t) -> void* { return &s_self->m_white; };
        hooks.shadowTextureLock = [](void* texture, unsigned* pitch) -> void* {
            auto* t = static_cast<Texture*>(texture);
            *pitch = t->size * 8;
            return t->texels.data();
        };
        hooks.shadowTextureUnlock = [](void*, const uint32_t (*)[4], unsigned count) {
            ++s_self->m_uploads;
            s_self->m_pages += count;
        };
        hooks.shadowBindTexture = [](unsigned stage, void* texture) { s_self->m_bound[stage] = texture; };
        hooks.shadowBindPostTarget = [](unsigned stage, unsigned) { s_self->m_bound[stage] = &s_self->m_near; };
        hooks.shadowRenderCamera = [](void*, const float*, uint32_t) { ++s_self->m_renders; };
        // An existing capability hook is kept, and its answer then stands.
        if (!hooks.deviceCaps)
            hooks.deviceCaps = []() -> uint32_t { return SHADOW_DEVCAP_SHADOWMAP; };
        MapHooksSet(&hooks);
    }
    ~CMapRunShadow() {
        MapHooksSet(&m_previous);
        if (m_startedJobs)
            JmShutdown();
        // Cleared last, since the hooks use it without a null check.
        s_self = nullptr;
    }
    CMapRunShadow(const CMapRunShadow&) = delete;
    CMapRunShadow& operator=(const CMapRunShadow&) = delete;

    void Report(CMap* map, unsigned frame) {
        const auto* shadow =
            map->HasModule(MAP_MODULE_SHADOW) ? dynamic_cast<const CShadow*>(map->GetModule(MAP_MODULE_SHADOW)) : nullptr;
        if (!shadow || !shadow->HasShadow() || !shadow->GetWindow()) {
            std::printf("frame %3u shadow: none\n", frame);
            return;
        }
        const CShadowPageWindow& window = *shadow->GetWindow();
        const int* rect = shadow->GetFarRect();
        // The rectangle is printed as ranges per axis: {0, 8, 16, 24} reads 0..16 x 8..24.
        // Uploads, pages and renders are running totals since construction. Looking up a stage
        // that was never bound inserts a null entry, which prints as "none".
        std::printf("frame %3u shadow pages: window (%d, %d) of %u x %u pages, offset (%u, %u), texels %d..%d x %d..%d, "
                    "%u requested last move, %u in flight, %u uploaded in %u uploads, view fraction %.3f, "
                    "%u near renders, %u failed tiles, stage 5 %s, stage 7 %s\n",
                    frame, window.GetPositionX(), window.GetPositionY(), window.GetPages(), window.GetPages(),
                    window.GetOffsetX(), window.GetOffsetY(), rect[0], rect[2], rect[1], rect[3],
                    window.LastRequestCount(), shadow->GetTiles().InFlight(), m_pages, m_uploads,
                    shadow->GetFarFraction(), m_renders, shadow->GetTiles().DecodeFailures(),
                    Name(m_bound[SHADOW_STAGE_FAR]), Name(m_bound[SHADOW_STAGE_NEAR]));
    }

private:
    struct Texture {
        unsigned size;
        std::vector<float> texels;
    };
    const char* Name(void* texture) const {
        if (!texture)
            return "none";
        if (texture == &m_white)
            return "white";
        if (texture == &m_near)
            return "near map";
        return "far window";
    }

    static inline CMapRunShadow* s_self = nullptr;
    MapHooks m_previous = {};
    std::deque<Texture> m_textures;  // handles stay where they are
    // Only the addresses of these two matter, as handles that Name can tell apart.
    int m_white = 0, m_near = 0;
    unsigned m_uploads = 0, m_pages = 0, m_renders = 0;
    std::map<unsigned, void*> m_bound;
    bool m_startedJobs = false;
};
