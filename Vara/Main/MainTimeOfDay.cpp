// The time-of-day context's world: the view, the map's environment and the
// map definitions; the clock stepped with the collision scene.

#include "Vara/Main/MainTimeOfDay.h"

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/Console.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Content/Content.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"

namespace {

// The collision scene's step callbacks run by priority: the agent world at
// 0, the mission client's clock at 2.
constexpr int CLOCK_STEP_PRIORITY = 2;

constinit float s_lastDaylight = 1.0f;
// What the terminal last heard of the daylight: night, dawn or dusk, day
// (-1: nothing yet on this map), and the hour the daylight last came at. It hears
// again when the daylight turns and when the clock jumps (the server set
// it), not as the clock runs hour by hour.
constinit int s_toldBand = -1;
constinit unsigned s_seenHour = 0;

int DaylightBand(float daylight) { return daylight <= 0.0f ? 0 : daylight >= 1.0f ? 2 : 1; }

class CPlayWorld final : public TimeOfDayClient::IWorld {
public:
    uint32_t GetViewState() override {
        const View::CContext* view = ViewContextGet();
        return view ? view->GetView() : 0;
    }
    // The cinematics this client plays carry no time of day of their own:
    // the story view shows the world's.
    bool CinematicHoldsTime() override { return false; }
    void SetDaylight(float daylight) override {
        // The environment takes 0..1 only.
        const float value = std::isfinite(daylight) ? std::clamp(daylight, 0.0f, 1.0f) : 1.0f;
        s_lastDaylight = value;
        MapThunkSetEnvironmentTime(value);
        const int band = DaylightBand(value);
        const TimeOfDayClient::CContext* clock = TimeOfDayClientContext();
        const ContentTimeOfDay time = clock ? clock->GetTimeOfDay() : ContentTimeOfDay{};
        const unsigned hours = (time.hour + 24u - s_seenHour) % 24u;
        s_seenHour = time.hour;
        if (band == s_toldBand && hours <= 1)
            return;
        s_toldBand = band;
        ConsoleLine(CONSOLE_OUT, "Vl2: the world's clock is at %02u:%02u:%02u%s: daylight %.2f", time.hour, time.minute,
                    time.second, clock && clock->IsFrozen() ? " (frozen)" : "", value);
    }
    uint32_t GetMapFlags(uint32_t mapId) override {
        Content::CContext* content = ContentContext();
        const void* mapDef = content ? content->GetMapDef(mapId) : nullptr;
        return mapDef ? MissionMapDefGetFlags(mapDef) : 0;
    }
};

// Each step of the map's collision scene runs the clock by its length.
class CClockStep final : public ICollideSceneCallback {
public:
    void OnStepBegin(unsigned stepMilliseconds, uint32_t) override {
        if (TimeOfDayClient::CContext* clock = TimeOfDayClientContext())
            clock->Advance(stepMilliseconds);
    }
    void OnStepColliders(unsigned, uint32_t) override {}
};

constinit CPlayWorld* s_world = nullptr;
CClockStep s_step;
constinit CCollideScene* s_scene = nullptr;

}  // namespace

void MainTimeOfDayInstall() {
    static CPlayWorld world;
    s_world = &world;
    s_lastDaylight = 1.0f;
    s_toldBand = -1;
    TimeOfDayClient::TimeOfDayCliSetWorld(s_world);
}

void MainTimeOfDayRemove() {
    MainTimeOfDayMapLeft();
    TimeOfDayClient::TimeOfDayCliSetWorld(nullptr);
    s_world = nullptr;
}

void MainTimeOfDayMapLoaded(uint32_t mapId, CCollideScene* scene) {
    MainTimeOfDayMapLeft();
    TimeOfDayClient::CContext* clock = TimeOfDayClientContext();
    if (!clock || !s_world)
        return;
    clock->OnMapLoaded(mapId);
    s_toldBand = -1;
    // A new map's environment starts at full day.
    clock->Apply();
    if (scene) {
        scene->AddCallback(&s_step, CLOCK_STEP_PRIORITY);
        s_scene = scene;
    }
}

void MainTimeOfDayMapLeft() {
    if (s_scene)
        s_scene->RemoveCallback(&s_step);
    s_scene = nullptr;
}

void MainTimeOfDayStep(uint32_t elapsedMs) {
    if (s_scene || !s_world)
        return;
    if (TimeOfDayClient::CContext* clock = TimeOfDayClientContext())
        clock->Advance(elapsedMs);
}

float MainTimeOfDayLastDaylight() { return s_lastDaylight; }
