// The audio engine's rays through the loaded map's collision layer.

#include "Vara/Main/MainSoundScan.h"

#include <cstring>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Surface/Surface.h"

namespace {

// Every kind of the map's own geometry stops a sound: props, terrain, zones
// and obstacles (characters and the things that move do not).
constexpr uint32_t SOUND_RAY_MASK = 0x200 | 0x400 | 0x800 | 0x1000;
// Only the listener query gives this, when there is no map. With a map but no surface under the
// point the answer is 0, and a ray cast without a map also has area 0, so the two cases stay
// apart.
constexpr uint64_t NOWHERE = ~uint64_t{0};

// Null without a map, without the surface module or when the cast fails, so callers test the
// result before use.
CSurface* Surfaces(CMap* map) {
    return map && map->HasModule(MAP_MODULE_SURFACE) ? dynamic_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE))
                                                     : nullptr;
}

// The surface's id at a point from a vertical probe there (0 without one).
uint64_t SurfaceAt(CMap* map, const Coord3f& point) {
    CSurface* surfaces = Surfaces(map);
    SurfaceAttribute attribute = {};
    return surfaces && surfaces->GetSurfaceAttributesAt(point, &attribute, false, nullptr) ? attribute.id : 0;
}

// Low word first: 0x100000002 is stored as 2, then 1.
void PutWords(uint32_t* words, uint64_t value) {
    words[0] = static_cast<uint32_t>(value);
    words[1] = static_cast<uint32_t>(value >> 32);
}

class CMainSoundScanner final : public Audio::IAuScanner {
public:
    // Fills the words by fixed position: 0 the hit flag, 2-3 the surface, 4-6 the point, 8-9 the
    // area. Words 1 and 7 are not written.
    void CastRay(const AuScanRequest& request, uint32_t answer[10]) override {
        const MainSoundRay ray = MainSoundCastRay({request.start[0], request.start[1], request.start[2]},
                                                  {request.end[0], request.end[1], request.end[2]});
        answer[0] = ray.hit ? 1 : 0;
        PutWords(answer + 2, ray.surface);
        // The floats' bits are copied as they are, not converted to integers.
        std::memcpy(answer + 4, &ray.point, sizeof(float) * 3);
        PutWords(answer + 8, ray.area);
    }
    uint64_t QueryListener(const float position[3]) override {
        return MainSoundListenerArea({position[0], position[1], position[2]});
    }
};

// Holds no state of its own; static, so it outlives the engine's use of the pointer between start
// and stop.
CMainSoundScanner s_scanner;

}  // namespace

MainSoundRay MainSoundCastRay(const Coord3f& start, const Coord3f& end) {
    MainSoundRay ray = {};
    CMap* map = MapThunkGetMap();
    if (!map)
        return ray;
    MapCollideHit hit = {};
    if (map->CollideQuery(start, end, SOUND_RAY_MASK, &hit)) {
        ray.hit = true;
        ray.point = hit.position;
        if (CSurface* surfaces = Surfaces(map)) {
            SurfaceAttribute attribute = {};
            // The hit goes along here, while the vertical probe in SurfaceAt passes null.
            if (surfaces->GetSurfaceAttributesAt(hit.position, &attribute, false, &hit))
                ray.surface = attribute.id;
        }
    }
    // Asked at the ray's end even when something was hit on the way, and also after a miss.
    ray.area = SurfaceAt(map, end);
    return ray;
}

uint64_t MainSoundListenerArea(const Coord3f& position) {
    CMap* map = MapThunkGetMap();
    return map ? SurfaceAt(map, position) : NOWHERE;
}

void MainSoundScanStart() { AudioContext().SetScanner(&s_scanner); }

void MainSoundScanStop() { AudioContext().SetScanner(nullptr); }
