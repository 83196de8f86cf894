/*
 * Stands in for a decal manager by keeping a table of decals that the map's decal hooks fill and
 * change. Each update hook call also runs ProjectNew, which passes decals not yet projected to the
 * module's callback; the triangles come back through Count. Report prints the table. The hooks
 * reach the object through s_self, so one object may live at a time.
 */
#pragma once
// vl2-map's decals: a recording stand-in for the decal manager behind the
// map's decal hooks. It keeps what the decal module places, shows and
// hides, and asks the module once where each decal must be drawn, counting
// the terrain triangles handed back. Made before the map loads (the module
// makes its manager then) and gone after the map.

#include <cmath>
#include <cstdio>
#include <map>

#include "Engine/Map/MapHooks.h"

class CMapRunDecals {
public:
    CMapRunDecals() {
        s_self = this;
        m_previous = MapHooksGet();
        MapHooks hooks = m_previous;
        hooks.decalManagerCreate = [](const MapDecalCallbacks& callbacks, uint32_t) -> void* {
            // Kept for ProjectNew, which calls back into the module. The object itself serves as
            // the manager handle, though the other hooks ignore it.
            s_self->m_callbacks = callbacks;
            return s_self;
        };
        hooks.decalAdd = [](void*, const MapDecalDesc& d) {
            const uint64_t id = s_self->m_next++;
            // The larger half of the footprint serves as a circle's radius: extents of 64 and 32
            // give 64. Flag bit 2 makes the decal start hidden.
            const float radius = std::fmax(d.extents[0], d.extents[1]);
            s_self->m_decals[id] = {d.position[0], d.position[1], radius, d.flags, !(d.flags & 2), 0, false};
            return id;
        };
        hooks.decalEnable = [](void*, uint64_t id, bool on) {
            // Looked up with find, so an unknown id is ignored and adds no entry.
            if (auto it = s_self->m_decals.find(id); it != s_self->m_decals.end())
                it->second.shown = on;
        };
        hooks.decalRemove = [](void*, uint64_t id) { s_self->m_decals.erase(id); };
        hooks.decalClear = [](void*) { s_self->m_decals.clear(); };
        hooks.decalUpdate = [](void*, float, const float*, float radius) {
            s_self->m_radius = radius;
            s_self->ProjectNew();
        };
        MapHooksSet(&hooks);
    }
    ~CMapRunDecals() {
        MapHooksSet(&m_previous);
        s_self = nullptr;
    }
    CMapRunDecals(const CMapRunDecals&) = delete;
    CMapRunDecals& operator=(const CMapRunDecals&) = delete;

    void Report(unsigned frame) {
        // Frames 0, 200, 400 and so on print; a run of 200 frames therefore reports once, at frame
        // 0.
        if (frame % 200)
            return;
        unsigned shown = 0;
        for (const auto& [id, d] : m_decals)
            shown += d.shown;
        std::printf("decals %3u: %zu placed, %u shown, update radius %.0f:", frame, m_decals.size(), shown, m_radius);
        for (const auto& [id, d] : m_decals)
            std::printf(" %llu (%.0f, %.0f) %s %u triangles", static_cast<unsigned long long>(id), d.x, d.y,
                        d.shown ? "shown" : "hidden", d.triangles);
        std::printf("\n");
    }

private:
    struct Decal {
        float x, y, radius;
        uint32_t flags;
        bool shown;
        unsigned triangles;
        bool projected;
    };

    // Three points make a triangle, and calls add up: 12 points and then 6 give 4 + 2 = 6.
    static void Count(void* sink, const float*, unsigned points) { static_cast<Decal*>(sink)->triangles += points / 3; }

    void ProjectNew() {
        for (auto& [id, d] : m_decals) {
            // Hidden decals are projected too. One whose callback returns false stays unprojected
            // and is tried again at the next update.
            if (d.projected || !m_callbacks.project)
                continue;
            const MapDecalProjection projection = {&d, {d.x, d.y}, d.radius, nullptr, 0, d.flags | 0x100000, &Count, &d};
            d.projected = m_callbacks.project(m_callbacks.context, projection);
        }
    }

    static inline CMapRunDecals* s_self = nullptr;
    MapHooks m_previous = {};
    MapDecalCallbacks m_callbacks = {};
    std::map<uint64_t, Decal> m_decals;
    uint64_t m_next = 1;
    float m_radius = 0;
};
