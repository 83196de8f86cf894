/*
 * Records and prints what the map's audio module does with its sound scripts, without playing any
 * sound. The constructor replaces four audio hooks with lambdas that write into the live object,
 * then describes regions to the module from the map file or, failing that, from fixed samples.
 * Script calls that come through the hooks fill a table, and Report prints that table beside the
 * module's active regions. The map must be loaded before the object is made, and the destructor
 * puts the former hooks back.
 */
#pragma once
// vl2-map's map audio: a printing stand-in for the audio engine behind the
// map's audio hooks (scripts are counted and keep their last volume), and
// the game layer's part: the regions of the file's 'audi' chunk (day names)
// described to the audio module, or, for a file without one, a few sample
// regions along the camera's circle.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

// One object at a time: the hook lambdas capture nothing and find their object through s_self, so
// a second one would take over the first one's calls.
class CMapRunAudio {
public:
    CMapRunAudio(CMap* map, const char* path, float cx, float cy, float radius) {
        s_self = this;
        m_previous = MapHooksGet();
        // Starts from the hooks in force and changes just the audio ones, so hooks set earlier,
        // such as those of CMapRunDecals, keep working.
        MapHooks hooks = m_previous;
        hooks.audioScriptCreate = [](const char16_t* name, void*, uint32_t) -> void* {
            // Handles are plain numbers counted from 1, so none is null. Scripts and emitters
            // share the count: a script, an emitter and a script get 1, 2 and 3.
            void* handle = reinterpret_cast<void*>(s_self->m_next++);
            // The name is copied, and the volume reads 0 until the module sets one.
            s_self->m_scripts[handle] = {Narrow(name), 0};
            ++s_self->m_created;
            return handle;
        };
        hooks.audioScriptSetVolume = [](void* s, float v) { s_self->m_scripts[s].volume = v; };
        hooks.audioScriptRelease = [](void* s) { s_self->m_scripts.erase(s); };
        hooks.audioEmitterCreate = []() -> void* { return reinterpret_cast<void*>(s_self->m_next++); };
        MapHooksSet(&hooks);
        if (map->HasModule(MAP_MODULE_AUDIO))
            m_audio = dynamic_cast<MapAudioManager*>(map->GetModule(MAP_MODULE_AUDIO));
        // Without an audio module the hooks stay in place, but no region is described and Report
        // prints nothing.
        if (!m_audio)
            return;
        if (!DescribeChunk(path))
            DescribeSamples(cx, cy, radius);
        std::printf("audio: %u regions (%s)\n", m_audio->RegionCount(), m_fromChunk ? "the map's chunk" : "samples");
    }
    ~CMapRunAudio() {
        if (m_audio)
            m_audio->Clear();  // its scripts go before the stand-in does
        // The hooks go back before s_self is cleared, because the lambdas use it unchecked.
        MapHooksSet(&m_previous);
        s_self = nullptr;
    }
    // A copy's destructor would restore the hooks and clear s_self while the first object still
    // needed both.
    CMapRunAudio(const CMapRunAudio&) = delete;
    CMapRunAudio& operator=(const CMapRunAudio&) = delete;

    void Report(unsigned frame) {
        if (!m_audio)
            return;
        // The script count is of those held now, while "made" also includes the released ones:
        // three made and one released print as 2 scripts (3 made).
        std::printf("audio %3u: %u active, %u fading, %zu scripts (%u made):", frame,
                    m_audio->ActiveRegions().Count(), m_audio->FadingRegions().Count(), m_scripts.size(), m_created);
        // The map is sorted by handle, so scripts print in the order they were made.
        for (const auto& [handle, script] : m_scripts)
            std::printf(" %s %.3f", script.name.c_str(), script.volume);
        // Each active region's share: its source, or its ambient and interior volumes.
        std::printf("; regions");
        for (const MapAudioRegion* region : m_audio->ActiveRegions()) {
            const bool ambient = region->GetType() == MAP_AUDIO_POLYGON_AMBIENT ||
                                 region->GetType() == MAP_AUDIO_CYLINDER_AMBIENT ||
                                 region->GetType() == MAP_AUDIO_SPHERE_AMBIENT;
            if (ambient)
                std::printf(" %u ambient %.3f interior %.3f", region->Id(),
                            region->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), region->GetVolume(MAP_AUDIO_VOLUME_INTERIOR));
            else
                std::printf(" %u source %.3f", region->Id(), region->GetVolume(MAP_AUDIO_VOLUME_SOURCE));
        }
        std::printf("\n");
    }

private:
    struct Script {
        std::string name;
        float volume;
    };

    // For printing only: a character outside ASCII becomes '?', and a null name gives an empty
    // string.
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (; text && *text; ++text)
            out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    }
    // Packed names may sit at odd addresses: copied a character at a time.
    const char16_t* Keep(const char16_t* packed) {
        // A region may lack a script, and null is passed on as null instead of becoming an empty
        // name.
        if (!packed)
            return nullptr;
        std::u16string text;
        for (;; ++packed) {
            char16_t c;
            std::memcpy(&c, packed, sizeof(c));
            if (!c)
                break;
            text += c;
        }
        // The pointer returned is into the stored string, so it holds only while m_names does not
        // reallocate.
        m_names.push_back(text);
        return m_names.back().c_str();
    }

    // Returns true once the chunk is found, even if it lists no regions or all are skipped, so the
    // samples stand in only for a missing chunk or an unreadable pack.
    bool DescribeChunk(const char* path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        if (!pack)
            return false;
        MapPrepareChunks(pack, 1, u"vl2-map");
        const void* chunk = MapLockChunk(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio));
        if (chunk) {
            MapAudio audio;
            std::memcpy(&audio, chunk, sizeof(audio));
            // Room for every name up front: two for the map and three for each region, so 10
            // regions use at most 32 of the 34 reserved. Without it a growing vector would move
            // short strings, whose characters lie inside the string object, and leave earlier
            // pointers dangling.
            m_names.reserve(4 + 3 * audio.audioRegionCount);
            m_points.reserve(audio.audioRegionCount);
            m_audio->SetSurfaceAudio(Keep(audio.filenameAmbientDaySurface));
            m_audio->SetUnderwaterAudio(Keep(audio.filenameAmbientDayUnderwater));
            for (uint32_t i = 0; i < audio.audioRegionCount; ++i) {
                PackMapAudioRegion r;
                std::memcpy(&r, &audio.audioRegions[i], sizeof(r));
                // What the file holds is checked before the module sees it.
                if (r.regionType >= MAP_AUDIO_NONE || !(r.fadeBand > 0))
                    continue;
                // The fade band test above is written as "not greater than 0" so that it drops NaN
                // as well as zero and negative bands. A skipped region stores no points or names.
                m_points.emplace_back(r.pointCount);
                std::memcpy(m_points.back().data(), r.points, sizeof(Coord3f) * r.pointCount);
                MapAudioRegionDesc desc;
                desc.type = r.regionType;
                desc.overrideMode = r.overrideMode;
                desc.sourceScript = Keep(r.filenameSourceDay);
                desc.ambientScript = Keep(r.filenameAmbientDay);
                desc.interiorScript = Keep(r.filenameInterior);
                desc.exteriorVolume = r.exteriorVolume;
                desc.priority = static_cast<int32_t>(r.priority);
                desc.points = m_points.back().data();
                desc.pointCount = r.pointCount;
                desc.position = {r.position[0], r.position[1], r.position[2]};
                desc.orientation = {r.orientation[0], r.orientation[1], r.orientation[2]};
                desc.fadeBand = r.fadeBand;
                desc.verticalFadeScale = 1;
                desc.height = r.height;
                desc.radius = r.radius;
                desc.flags = r.flags;
                m_audio->AddRegion(desc, static_cast<uint32_t>(r.guid));
            }
            pack->UnlockChunk(MAP_CHUNK_AUDI);
            m_fromChunk = true;
        }
        // The pack was made over the local bytes, so it is released before they go. Names and
        // points were copied out for the same reason.
        pack->Release();
        return m_fromChunk;
    }

    // A source sphere, an ambient cylinder and an ambient sphere of higher
    // priority overlapping it, a quarter of the circle apart.
    void DescribeSamples(float cx, float cy, float radius) {
        m_audio->SetSurfaceAudio(u"surface.scr");
        m_audio->SetUnderwaterAudio(u"underwater.scr");
        // Placed at angle 0 of the circle, which is where the circle path starts, so frame 0 is at
        // its centre.
        MapAudioRegionDesc source;
        source.type = MAP_AUDIO_SPHERE_SOURCE;
        source.sourceScript = u"fountain.scr";
        source.position = {cx + radius, cy, -300};
        source.radius = 200;
        source.sourceRadius = 1500;
        m_audio->AddRegion(source, 1);
        MapAudioRegionDesc cylinder;
        cylinder.type = MAP_AUDIO_CYLINDER_AMBIENT;
        cylinder.overrideMode = 1;
        cylinder.ambientScript = u"forest.scr";
        cylinder.position = {cx, cy + radius, -300};
        cylinder.radius = 600;
        cylinder.height = 2000;
        cylinder.fadeBand = 800;
        cylinder.verticalFadeScale = 1;
        cylinder.priority = 1;
        m_audio->AddRegion(cylinder, 2);
        // Copied from the cylinder, so it keeps the same override mode, fade band and vertical
        // fade scale.
        MapAudioRegionDesc sphere = cylinder;
        sphere.type = MAP_AUDIO_SPHERE_AMBIENT;
        sphere.ambientScript = u"stream.scr";
        // Almost on the circle (0.996 of the radius from the centre), about 17 degrees past the
        // cylinder. With a radius of 2000 the two centres are some 608 units apart, less than 600
        // + 300, so the regions overlap.
        sphere.position = {cx - 0.3f * radius, cy + 0.95f * radius, -300};
        sphere.radius = 300;
        sphere.priority = 4;
        m_audio->AddRegion(sphere, 3);
    }

    static inline CMapRunAudio* s_self = nullptr;
    MapHooks m_previous = {};
    MapAudioManager* m_audio = nullptr;
    std::map<void*, Script> m_scripts;
    // Names and points outlive DescribeChunk here, so the pointers handed over in each description
    // stay valid for the object's life.
    std::vector<std::u16string> m_names;
    std::vector<std::vector<Coord3f>> m_points;
    uintptr_t m_next = 1;
    unsigned m_created = 0;
    bool m_fromChunk = false;
};
