// The map's effects through their server messages (module 18) on a map in
// the map thunk with real audio, decal, light and environment modules: each
// message before a map is taken and changes nothing; on the map, audio
// regions are enabled, disabled and cued, a decal is shown or hidden, a
// light takes its colour and brightness by its flags, and an environment
// fades toward its strength.

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/World/MapEffect/MapEffectCli.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

constexpr uint32_t REGION = 3;
constexpr uint64_t CUE = 0x1122334455667788ull;
constexpr uint64_t DECAL = 0x0000000700000001ull;
constexpr uint64_t LIGHT = 0x0000000900000002ull;
constexpr uint64_t ZONE = 0x0000000B00000003ull;
constexpr uint64_t TARGET = 0x0000000B00000004ull;

std::vector<std::pair<uint64_t, bool>> s_decalsEnabled;

std::string Msg578(uint32_t id, uint64_t key, float value) {
    return MsgPeerWriter(578).Packed(id).Qword(key).Dword(std::bit_cast<uint32_t>(value));
}
std::string Msg579(uint32_t id, uint8_t enabled) { return MsgPeerWriter(579).Packed(id).Byte(enabled); }
std::string Msg580(uint32_t id, uint64_t key, uint32_t ms, uint8_t enabled) {
    return MsgPeerWriter(580).Packed(id).Qword(key).Packed(ms).Byte(enabled);
}
std::string Msg581(uint64_t key, uint8_t value) { return MsgPeerWriter(581).Qword(key).Byte(value); }
std::string Msg582(uint64_t key, float value, uint32_t colourAndFlags) {
    return MsgPeerWriter(582).Qword(key).Dword(std::bit_cast<uint32_t>(value)).Packed(colourAndFlags);
}
std::string Msg583(uint64_t key, uint32_t ms, uint8_t strength) {
    return MsgPeerWriter(583).Qword(key).Packed(ms).Byte(strength);
}

class MapEffectTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        s_decalsEnabled.clear();
        m_hooks.decalManagerCreate = [](const MapDecalCallbacks&, uint32_t) -> void* { return &s_decalsEnabled; };
        m_hooks.decalEnable = [](void*, uint64_t id, bool enabled) { s_decalsEnabled.emplace_back(id, enabled); };
        MapHooksSet(&m_hooks);
        MapEffectsSetReceivedSink([](const char* line) { s_lines.push_back(line); });
        s_lines.clear();
    }
    void TearDown() override {
        MapEffectsSetReceivedSink(nullptr);
        if (m_map) {
            MapThunkReset();
            for (uint32_t id : {MAP_MODULE_AUDIO, MAP_MODULE_DECAL, MAP_MODULE_ENVIRONMENT, MAP_MODULE_LIGHT})
                m_map->SetModule(id, nullptr);
            MapDestroy(m_map);
        }
        m_audio.reset();
        m_decals.reset();
        m_lights.reset();
        m_environments.reset();
        MapHooksSet(nullptr);
        WorldContextTest::TearDown();
    }

    // The map on the thunk's tile with the four modules: audio region 3,
    // a two-group point light, and a zone bound to a script zone.
    void LoadMap() {
        Matrix43 identity;
        identity.SetIdentity();
        m_map = MapCreate(u"effects", identity, 1, 0);
        m_map->SetModuleCount(MAP_MODULE_AREA);
        m_audio = std::make_unique<MapAudioManager>(m_map);
        MapAudioRegionDesc region;
        region.type = MAP_AUDIO_POINT;
        m_audio->AddRegion(region, REGION);
        m_decals = std::make_unique<CDecalModule>(m_map);
        m_lights = std::make_unique<CLightModule>(m_map);
        m_lights->Import(nullptr);
        PackMapLight groups[2] = {};
        for (PackMapLight& group : groups) {
            group.color[0] = group.color[1] = group.color[2] = 10;
            group.intensity = 0.5f;
            group.farDistance = 100.0f;
        }
        PackMapCurve curve = {};
        const PackMapPointLightgroups record = {LIGHT, 2, groups, 1, &curve, 0};
        auto* light = new CMapPointLight;
        ASSERT_TRUE(light->InitPoint(record, {0, 0, 0}));
        ASSERT_TRUE(m_lights->AddLight(light, false));
        m_light = light;
        m_environments = std::make_unique<EnvContext>();
        ASSERT_TRUE(m_environments->CreateEnvironment(TARGET, ENV_ZONE_SCRIPT));
        EnvEnvironment* zone = m_environments->CreateEnvironment(ZONE, ENV_ZONE_SHAPE);
        ASSERT_TRUE(zone);
        zone->SetBindTarget(TARGET);
        ASSERT_TRUE(m_environments->LinkBindTargets());
        m_map->SetModule(MAP_MODULE_AUDIO, m_audio.get());
        m_map->SetModule(MAP_MODULE_DECAL, m_decals.get());
        m_map->SetModule(MAP_MODULE_LIGHT, m_lights.get());
        m_map->SetModule(MAP_MODULE_ENVIRONMENT, m_environments.get());
        MapThunkReset();
        MapThunkSetMap(m_map, 0);
    }
    bool RegionDisabled() { return m_audio->FindRegion(REGION)->IsDisabled(); }
    EnvEnvironment* Zone() { return m_environments->FindEnvironment(ZONE); }

    static inline std::vector<std::string> s_lines;
    MapHooks m_hooks{};
    CMap* m_map = nullptr;
    std::unique_ptr<MapAudioManager> m_audio;
    std::unique_ptr<CDecalModule> m_decals;
    std::unique_ptr<CLightModule> m_lights;
    std::unique_ptr<EnvContext> m_environments;
    CMapPointLight* m_light = nullptr;
};

TEST_F(MapEffectTest, EveryMessageBeforeAMapIsTakenAndDoesNothing) {
    ASSERT_TRUE(MapEffectsContextGet());
    const uint32_t drops = DropsDuring([&] {
        EXPECT_TRUE(Feed(Msg578(REGION, CUE, 1.5f) + Msg579(REGION, 0) + Msg580(REGION, CUE, 2000, 1) +
                         Msg581(DECAL, 1) + Msg582(LIGHT, 2.0f, 0x06FF0000) + Msg583(ZONE, 1000, 255)));
    });
    EXPECT_EQ(drops, 0u);
    ASSERT_EQ(s_lines.size(), 6u);
    for (const std::string& line : s_lines)
        EXPECT_NE(line.find(": no map to take it"), std::string::npos) << line;
    EXPECT_TRUE(s_decalsEnabled.empty());
}

TEST_F(MapEffectTest, AudioRegionsAreEnabledDisabledAndCuedOnlyWhenEnabledWithAKey) {
    LoadMap();
    struct Case {
        std::string message;
        bool disabled;
        unsigned cues;
    };
    const Case cases[] = {
        {Msg579(REGION, 0), true, 0},
        {Msg579(REGION, 1), false, 0},
        {Msg578(REGION, CUE, 0.25f), false, 1},       // a cue alone leaves the state
        {Msg580(REGION, 0, 3000, 0), true, 1},        // disabled
        {Msg580(REGION, 0, 3000, 1), false, 1},       // a zero key only enables
        {Msg580(REGION, CUE, 3000, 0), true, 1},      // disabled never cues, whatever the key
        {Msg580(REGION, CUE, 3000, 1), false, 2},     // enabled with a key: cued as well
        {Msg580(REGION + 1, CUE, 3000, 1), false, 3}, // a region the map lacks is cued for nothing
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Feed(c.message));
        EXPECT_EQ(RegionDisabled(), c.disabled) << s_lines.back();
        EXPECT_EQ(m_audio->QueueCount(), c.cues) << s_lines.back();
    }
    EXPECT_EQ(s_lines[6], "map effect 580: audio region 3 enabled and cued, key 0x1122334455667788, 3.000 s: applied");
    EXPECT_EQ(s_lines[7].substr(s_lines[7].size() - 16), ": not on the map");
}

TEST_F(MapEffectTest, ADecalIsShownOrHiddenByTheValueByte) {
    LoadMap();
    EXPECT_TRUE(Feed(Msg581(DECAL, 0) + Msg581(DECAL, 7)));
    EXPECT_EQ(s_decalsEnabled, (std::vector<std::pair<uint64_t, bool>>{{DECAL, false}, {DECAL, true}}));
}

TEST_F(MapEffectTest, ALightTakesItsColourAndItsValueInBothGroupsAsItsFlagsSay) {
    LoadMap();
    auto colour = [&](unsigned g) {
        const uint8_t* c = m_light->GetGroup(g).color;
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    };
    // Flags 0: the light is found and nothing changes.
    EXPECT_TRUE(Feed(Msg582(LIGHT, 3.0f, 0x00123456)));
    for (unsigned g : {0u, 1u}) {
        EXPECT_EQ(colour(g), 0x0A0A0Au);
        EXPECT_FLOAT_EQ(m_light->GetGroup(g).intensity, 0.5f);
    }
    // Bit 1: the colour (the word's fourth byte carries nothing).
    EXPECT_TRUE(Feed(Msg582(LIGHT, 3.0f, 0x02123456)));
    for (unsigned g : {0u, 1u}) {
        EXPECT_EQ(colour(g), 0x123456u);
        EXPECT_FLOAT_EQ(m_light->GetGroup(g).intensity, 0.5f);
    }
    // Bit 2: the value (kept less one, as the light keeps brightness).
    EXPECT_TRUE(Feed(Msg582(LIGHT, 3.0f, 0x04654321)));
    for (unsigned g : {0u, 1u}) {
        EXPECT_EQ(colour(g), 0x123456u);
        EXPECT_FLOAT_EQ(m_light->GetGroup(g).intensity, 2.0f);
    }
    // A key no light has is taken and changes nothing.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Msg582(LIGHT + 1, 1.0f, 0x06FFFFFF))); }), 0u);
    EXPECT_EQ(colour(0), 0x123456u);
}

TEST_F(MapEffectTest, AnEnvironmentFadesTowardTheStrengthOverTheSentMilliseconds) {
    LoadMap();
    EXPECT_TRUE(Feed(Msg583(ZONE, 2000, 255)));
    Zone()->Advance(1.0f);
    EXPECT_FLOAT_EQ(Zone()->GetBindWeight(), 0.5f);
    Zone()->Advance(5.0f);
    EXPECT_FLOAT_EQ(Zone()->GetBindWeight(), 1.0f);
    // Strength 51 of 255 is 0.2; the fade back takes its full 0.8 in 400 ms.
    EXPECT_TRUE(Feed(Msg583(ZONE, 500, 51)));
    Zone()->Advance(0.2f);
    EXPECT_NEAR(Zone()->GetBindWeight(), 0.6f, 1e-5f);
    Zone()->Advance(1.0f);
    EXPECT_NEAR(Zone()->GetBindWeight(), 0.2f, 1e-5f);
    EXPECT_EQ(s_lines.back(), "map effect 583: environment 0xb00000003 toward 0.200 over 0.500 s: applied");
    EXPECT_TRUE(Feed(Msg583(0x0000000B00000009ull, 500, 51)));
    EXPECT_EQ(s_lines.back(), "map effect 583: environment 0xb00000009 toward 0.200 over 0.500 s: not on the map");
}

}  // namespace
