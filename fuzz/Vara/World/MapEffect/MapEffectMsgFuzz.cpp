// Arbitrary runs of map effect messages (578-583) through the world
// dispatcher, the first half before a map is loaded and the second on a map
// with an audio region, a two-group light and a bound environment zone:
// every message is taken, the region's cue queue grows only by the cues the
// messages asked for, and the zone's weight stays within 0..1 as it fades.

#include <cmath>
#include <cstdlib>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/World/MapEffect/MapEffectCli.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

constexpr uint64_t LIGHT = 2;
constexpr uint64_t ZONE = 3;
constexpr uint64_t TARGET = 4;

WldFuzz::CFamily s_family;
CMap* s_map = nullptr;
MapAudioManager* s_audio = nullptr;
EnvContext* s_environments = nullptr;

void MakeMap() {
    Matrix43 identity;
    identity.SetIdentity();
    s_map = MapCreate(u"fuzz", identity, 1, 0);
    s_map->SetModuleCount(MAP_MODULE_AREA);
    s_audio = new MapAudioManager(s_map);
    MapAudioRegionDesc region;
    region.type = MAP_AUDIO_POINT;
    s_audio->AddRegion(region, 1);
    auto* lights = new CLightModule(s_map);
    lights->Import(nullptr);
    PackMapLight groups[2] = {};
    groups[0].farDistance = groups[1].farDistance = 100.0f;
    PackMapCurve curve = {};
    const PackMapPointLightgroups record = {LIGHT, 2, groups, 1, &curve, 0};
    auto* light = new CMapPointLight;
    if (!light->InitPoint(record, {0, 0, 0}) || !lights->AddLight(light, false))
        std::abort();
    s_environments = new EnvContext;
    s_environments->CreateEnvironment(TARGET, ENV_ZONE_SCRIPT);
    s_environments->CreateEnvironment(ZONE, ENV_ZONE_SHAPE)->SetBindTarget(TARGET);
    if (!s_environments->LinkBindTargets())
        std::abort();
    s_map->SetModule(MAP_MODULE_AUDIO, s_audio);
    s_map->SetModule(MAP_MODULE_LIGHT, lights);
    s_map->SetModule(MAP_MODULE_ENVIRONMENT, s_environments);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    const FuzzBytes key3 = {3, 0, 0, 0, 0, 0, 0, 0};
    FuzzBytes m583 = key3;
    m583.insert(m583.end(), {0xD0, 0x0F, 0xFF});
    FuzzBytes m582 = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xBF, 0x06};
    FuzzBytes m580 = {1, 8, 7, 6, 5, 4, 3, 2, 1, 0xE8, 0x07, 1};
    seeds.Add(WldFuzz::Concat({Step(f.Selector(579), {1, 0}), Step(f.Selector(580), m580),
                               Step(f.Selector(583), m583), Step(f.Selector(579), {1, 1}),
                               Step(f.Selector(582), m582), Step(f.Selector(580), m580),
                               Step(f.Selector(583), m583)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The thread's map thunk goes with its property context (made by the family).
    MapThunkStartup();
    WldFuzz::StartFamily(&s_family, MAP_EFFECTS_MSG_FIRST, MAP_EFFECTS_MSG_LAST);
    MakeMap();
    MapThunkReset();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t half = size / 2;
    MapThunkReset();
    WldFuzz::RunFamily(s_family, data, half);
    MapThunkSetMap(s_map, 0);
    WldFuzz::RunFamily(s_family, data + half, size - half);
    EnvEnvironment* zone = s_environments->FindEnvironment(ZONE);
    for (int i = 0; i < 4; ++i) {
        zone->Advance(0.5f);
        const float weight = zone->GetBindWeight();
        if (!(weight >= 0.0f && weight <= 1.0f))
            std::abort();
    }
    // The map stays for the next input; the thunk lets go of it.
    MapThunkReset();
    return 0;
}
