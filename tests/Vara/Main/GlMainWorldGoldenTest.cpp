// The world view's frame of vl2-mapgen's map drawn through the OpenGL back
// end (Mesa's software rasteriser), read back through GrDeviceReadPixels
// and compared with a small PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// What the golden shows, 160 x 120: the camera of the play's walk, 51
// units above the ground behind a character and looking east along it,
// after a second of frames, with vl2-mapgen's art served: the sky box's
// pale blue gradient at the top; two trees left of the middle, dark green
// cones on brown trunks, standing on the crest of the hill ahead; a rock
// or two on the crest; the grassy ground (the blended ground textures,
// lit by the sun) filling the lower half, its ground cover's grass cards
// in front, bright green blades over darker ground.
//
// The second golden (gl-world-agents.png) is the same frame with the
// character client's two characters standing on the collision ground in
// it, each in the skinned model vl2-mapgen writes for it, standing in its
// idle: the player's Hero 240 units ahead of the camera, seen from behind
// (dark brown hair, a blue shirt with a golden belt, brown trousers, its
// hands bare at its sides), and the species-55 creature nearer and to its
// right, a grey four-legged beast seen from the side among the grass.
//
// The downed screen's tint over the plain frame (gl-world-downed.png): the
// post-processing chain lowers the contrast to three quarters and mixes a
// quarter of the deep red level in: the sky a greyish mauve at the top,
// the trees and the grass browner below, the horizon where it was.
// Once the tint is stopped the frame is the plain golden again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "Engine/Agent/AgChar.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Engine/PostProc/PostProc.h"
#include "Services/JobManager/JobManager.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Model/Model.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPack.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxAtlas.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Main/MainAvSelection.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"
#include "tests/Vara/Main/MainTestAgents.h"
#include "tests/Vara/Main/MainTestWorld.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Peers/MsgPeer.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/MapGen/MapGenCharArt.h"
#include "tools/MapGen/MapGenPropArt.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/Data/CpsData.h"

namespace {

constexpr uint32_t WIDTH = 160, HEIGHT = 120;

// The world frame's device (OpenGL, or the null device) and drawing over
// the base fixture's platform.
template <class Base, bool Gl>
class WorldFrameOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if constexpr (Gl) {
            const char* reason = "";
            if (!GlTestSharedContext(&reason))
                GTEST_SKIP() << reason;
            FrameGlStartModules();
        } else {
            TestDrawModulesStartup();
        }
        ASSERT_TRUE(this->Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, WIDTH, HEIGHT));
        MainTestWorldModulesStart();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            MainTestWorldModulesStop();
        }
        Base::TearDown();
    }
    // The generated map in the thunk, drawn by the world's frame link.
    bool LoadMap() {
        // The content is served before the map loads: its modules ask for their art as they load.
        m_map = MainTestLoadGeneratedMap(&m_content, [this](std::map<std::u16string, std::vector<uint8_t>>& files) {
            for (auto& [name, bytes] : files)
                m_assets.Add(name, bytes);
        });
        if (!m_map)
            return false;
        MapThunkReset();
        MapThunkSetMap(m_map, 0);
        MainWorldRenderAttachMap(m_map);
        return true;
    }
    // One frame of the world view through the camera: what loads comes in,
    // the map and the agents update, the world draws (through the screen
    // tint while one shows), the frame ends. A frame of no time moves no
    // clock of the world's (the lights' flicker, the animations).
    static void Frame(const WvCameraPose& pose, float seconds = 1.0f / 60.0f) {
        IWvFrameLink* link = WvFrameLinkGet();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        link->MapUpdateView(pose, seconds, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        link->MapEndRender();
        GrDeviceEndFrame();
    }
    cubetest::CMemoryAssets m_assets;
    std::map<std::u16string, std::vector<uint8_t>> m_content;
    CMap* m_map = nullptr;
    bool m_started = false;
};

// The largest difference of the two pixels' channels.
int ChannelDistance(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// The camera of the play's walk, 51 units above the ground, looking east.
const WvCameraPose PLAY_POSE = MainTestPlayPose();

class GlMainWorldGolden : public WorldFrameOn<GrDeviceTest, true> {};

// With the character client's characters: the local player's character and
// a creature stand where the test puts them, and their models load.
template <bool Gl>
class WorldAgentsOn : public WorldFrameOn<CharCliLocalOn<GrDeviceTest>, Gl> {
protected:
    // The characters leave the map's collision scene before the map goes.
    void TearDown() override {
        chartest::Remove(51);
        chartest::Remove(50);
        AgentView::AvSetCharAnimatorMaker(nullptr);
        m_characters.Stop();
        WorldFrameOn<CharCliLocalOn<GrDeviceTest>, Gl>::TearDown();
    }
    // The generated map, Hero (agent 50) 240 units ahead of the play's
    // camera and the creature (51) nearer and to its right, on the ground,
    // both with their models loaded.
    // Hero may stand elsewhere, seen through another camera while the
    // models load.
    void PlaceCharacters(float heroX = -104.7f, float heroY = 257.3f, const WvCameraPose& pose = MainTestPlayPose()) {
        ASSERT_TRUE(this->LoadMap());
        ASSERT_TRUE(MainWorldAgentsRunning());
        // The characters' animation machines come from the generated pack,
        // as the client's common content loads it.
        const auto pack = this->m_content.find(CtlName(ANIM_PACK_FILE_CLIENT));
        ASSERT_NE(pack, this->m_content.end());
        IPackFile* file = PackFileCreate(0, static_cast<uint32_t>(pack->second.size()), pack->second.data());
        ASSERT_TRUE(file);
        const bool loaded = m_animations.LoadFrom(file, true);
        file->Release();
        ASSERT_TRUE(loaded);
        AgentView::AvUseCharAnimator(&m_animations);
        ASSERT_TRUE(m_characters.Start());
        ASSERT_TRUE(this->Feed(this->Player(1, u"Hero")));
        ASSERT_TRUE(m_characters.Stand(chartest::World(), 50, CHAR_KEY_PLAYER | 1, heroX, heroY));
        ASSERT_TRUE(this->Feed(this->One(136, 50) + this->Pair(319, 1, 50) + this->Pair(320, 1, 50)));
        ASSERT_TRUE(m_characters.Stand(chartest::World(), 51, CHAR_KEY_MONSTER | MAIN_AGENTS_SPECIES_ID, -164.7f,
                                       207.3f));
        ASSERT_TRUE(this->Feed(this->One(136, 51)));
        // The model files load on the job threads, their materials over
        // frames. How many frames that takes is the machine's timing, so
        // those frames take no time: the world's clocks start together after.
        for (int i = 0; i < 2000 && !(Loaded(50) && Loaded(51)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            this->m_assets.Finish();
            this->Frame(pose, 0.0f);
        }
        ASSERT_TRUE(Loaded(50)) << "the player's base model";
        ASSERT_TRUE(Loaded(51)) << "the creature's species model";
        for (int i = 0; i < 30; ++i)
            this->Frame(pose);
    }
    static bool Loaded(uint32_t agentId) {
        AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(agentId));
        AgentView::IAvModel* model = view ? view->GetModelComponent().GetShownModel() : nullptr;
        return model && model->IsLoaded();
    }
    static std::u16string CtlName(uint32_t fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        return name;
    }
    CMainTestCharacters m_characters;
    CAnimManager m_animations;
};

class GlMainWorldAgentsGolden : public WorldAgentsOn<true> {
protected:
    // The composite data and its source textures (vl2-datagen's), the
    // humanoid's pieces and the pack the content set serves.
    void AddCompositeArt() {
        TArray<DataGenFile> files;
        ASSERT_TRUE(DataGenCompositeFiles(true, &files));
        for (const DataGenFile& file : files) {
            if (file.id == COMPOSITE_DATA_FILE_ID)
                ASSERT_TRUE(CompositeDataLoadImage(file.bytes.Data(), file.bytes.Count()));
            else
                m_assets.Add(CtlName(file.id), std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
        }
        for (uint32_t part = 0; part < MAIN_CHAR_PARTS; ++part)
            m_assets.Add(CtlName(MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + part),
                         MapGenHumanPartFile(static_cast<MainCharPart>(part)));
        m_assets.Add(CtlName(MAIN_CHAR_PACK_MESH_ID), MapGenPackFile(true));
    }
    // Hero's (or another character's) view wears its composite's model,
    // loaded.
    static bool WearsComposite(uint32_t agentId = 50) {
        AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(agentId));
        CompositePlayer* composite = view ? view->GetModelComponent().GetComposite() : nullptr;
        const auto* shown =
            view ? dynamic_cast<AgentView::CAvEngineModel*>(view->GetModelComponent().GetShownModel()) : nullptr;
        IModel* model = composite ? composite->GetModel() : nullptr;
        const bool wears = model && shown && shown->GetInstance() == model && model->IsLoaded();
        if (model)
            model->Release();
        return wears;
    }
    // Hero's appearance bytes: face, hair, beard and body numbers, the first
    // ears (the round ones, which come with the pack), the race Hero is of.
    static std::string Look(uint8_t face, uint8_t hair, uint8_t beard, uint8_t body) {
        std::string bytes(CharClient::CHAR_APPEARANCES, '\0');
        bytes[1] = static_cast<char>(beard);
        bytes[12] = static_cast<char>(face);
        bytes[16] = static_cast<char>(hair);
        bytes[27] = 2;
        bytes[28] = static_cast<char>(body);
        return bytes;
    }
    // The game server's new appearance for Hero (147 or 149), and frames
    // until the view wears it.
    void Composite(const std::string& appearance, uint16_t message, const WvCameraPose& pose) {
        MsgPeerWriter writer(message);
        writer.Packed(50).Raw(appearance);
        if (message == 147)
            writer.Byte(1).Byte(0).Byte(1);
        EXPECT_TRUE(Feed(writer));
        for (int i = 0; i < 4000 && !WearsComposite(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_assets.Finish();
            ModelUpdate(8, 0.0f, 0.0f);
            CompositeAdvance();
            Frame(pose, 0.0f);
        }
        EXPECT_TRUE(WearsComposite()) << "message " << message;
    }
};
class MainWorldAgentsTest : public WorldAgentsOn<false> {
protected:
    // The draws the null device saw in one frame.
    unsigned DrawsOfAFrame() {
        Mark("frame");
        Frame(PLAY_POSE);
        return Count("DrawIndexedPrimitive(");
    }
};

TEST_F(GlMainWorldGolden, TheGeneratedMapsGroundUnderTheSkyFromThePlaysCamera) {
    ASSERT_TRUE(LoadMap());
    for (int i = 0; i < 60; ++i)
        Frame(PLAY_POSE);
    EXPECT_EQ(MainWorldRenderLive().models, 4u) << "the map's four terrain chunks";
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-frame.png", 2,
                                  0.0, "/tmp/vl-gl-world-frame-seen.png"));
}

TEST_F(GlMainWorldAgentsGolden, TheCharactersStandOnTheGroundInTheirGeneratedModels) {
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_TERRAIN).draws, 4u) << "four terrain chunks";
    // A draw per material: the humanoid's six, the creature's two.
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_CHARACTERS).draws, 8u) << "two characters";
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-agents.png",
                                  2, 0.002, "/tmp/vl-gl-world-agents-seen.png"));

    // The characters go with their views, and their models with them.
    ASSERT_TRUE(chartest::Remove(51));
    ASSERT_TRUE(chartest::Remove(50));
    for (int i = 0; i < 3; ++i)
        Frame(PLAY_POSE);
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_CHARACTERS).draws, 0u);
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_TERRAIN).draws, 4u);
}

// Hero beside the map's lamp, seen from the lamp's side: the lamp lights the
// character's generated model at night (its materials take the lights; its
// colour is otherwise its baked colour in the environment's light) and is
// out by day.
TEST_F(GlMainWorldAgentsGolden, TheMapsLampLightsACharacterBesideItAtNight) {
    const float x = -1400, y = 1400, ground = MapGenGroundHeight(x, y);
    const WvCameraPose pose = {{-1490, 1490, ground - 45}, {x, y, ground - 45}, {0, 0, -1}, 0.87266463f};
    LightSetTime(0);
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(x, y, pose));
    const auto middle = [&](float timeOfDay, int channel[3]) {
        MapThunkSetEnvironmentTime(timeOfDay);
        for (int i = 0; i < 60; ++i)
            Frame(pose);
        const TestImage image = FrameGlReadBack(WIDTH, HEIGHT);
        for (unsigned c = 0; c < 3; ++c) {
            int sum = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    sum += image.At(WIDTH / 2 + dx, HEIGHT / 2 + dy)[c];
            channel[c] = sum / 25;
        }
        return image;
    };
    int day[3], night[3];
    middle(1.0f, day);
    const TestImage lit = middle(0.0f, night);
    static constexpr float UP[3] = {0, 0, -1};
    float dark[3];
    MainWorldLightRatio(UP, dark);
    MapThunkSetEnvironmentTime(1.0f);
    std::printf("Hero by day %d %d %d, at night %d %d %d (the night's scale %.2f)\n", day[0], day[1], day[2],
                night[0], night[1], night[2], dark[0]);
    ASSERT_LT(dark[0], 0.5f) << "night";
    EXPECT_GT(night[0], static_cast<int>(day[0] * dark[0]) + 20) << "the lamp's red on Hero";
    EXPECT_GT(night[0] - night[2], day[0] - day[2] + 10) << "a warm light";
    EXPECT_TRUE(TestMatchesGolden(lit, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-lamp-hero.png",
                                  2, 0.01, "/tmp/vl-gl-world-lamp-hero-seen.png"));
}

// Night falls on everything the ground shares the view with: Hero beside
// the tree on the lake's western shore, seen over the lake, is drawn in
// the environment's light as the ground is: the lake's water, the tree's
// crown and Hero each much darker at night than by day, and by day as the
// art was made.
TEST_F(GlMainWorldAgentsGolden, TheWaterATreeAndACharacterDarkenAtNightAsTheGroundDoes) {
    // The tree stands at (420, -700); Hero to its left as the camera sees it.
    const float x = 470, y = -760, ground = MapGenGroundHeight(x, y);
    const float ex = x - 330, ey = y + 260;
    const WvCameraPose pose = {{ex, ey, MapGenGroundHeight(ex, ey) - 230}, {x + 90, y - 60, ground - 40}, {0, 0, -1},
                               0.87266463f};
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(x - 10, y + 80, pose));
    const auto at = [&](float timeOfDay) {
        MapThunkSetEnvironmentTime(timeOfDay);
        for (int i = 0; i < 60; ++i)
            Frame(pose);
        return FrameGlReadBack(WIDTH, HEIGHT);
    };
    const TestImage day = at(1.0f);
    const TestImage night = at(0.0f);
    MapThunkSetEnvironmentTime(1.0f);
    if (std::getenv("VL_TEST_SHOTS")) {
        TestWritePng("/tmp/vl-gl-world-night-day.png", day);
        TestWritePng("/tmp/vl-gl-world-night-night.png", night);
    }
    // The sum of the three channels' means over a 5 x 5 square.
    const auto brightness = [](const TestImage& image, int cx, int cy) {
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                for (unsigned c = 0; c < 3; ++c)
                    sum += image.At(cx + dx, cy + dy)[c];
        return sum / 25;
    };
    static constexpr struct {
        const char* what;
        int x, y;
    } PLACES[] = {{"the lake", 10, 13}, {"the tree's crown", 75, 15}, {"Hero's shirt", 63, 53}, {"the grass", 80, 100}};
    for (const auto& place : PLACES) {
        const int lit = brightness(day, place.x, place.y), dark = brightness(night, place.x, place.y);
        std::printf("%s by day %d, at night %d\n", place.what, lit, dark);
        EXPECT_LT(dark * 2, lit) << place.what;
    }
    EXPECT_TRUE(TestMatchesGolden(night, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-night.png",
                                  2, 0.01, "/tmp/vl-gl-world-night-seen.png"));
}

// On the null device: the two characters' models are drawn with the
// terrain, each where its agent stands.
TEST_F(MainWorldAgentsTest, EachCharactersModelIsDrawnWhereItsAgentStands) {
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    DrawsOfAFrame();
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_TERRAIN).draws, 4u) << "four terrain chunks";
    EXPECT_EQ(MainWorldArtLastFrame(MAIN_KIND_CHARACTERS).draws, 8u) << "two characters";
    for (uint32_t id : {50u, 51u}) {
        float at[3];
        AgentGetOuter(id)->GetPosition(at);
        Matrix43 placed;
        AgentView::AvCharacterFromAgent(AgentGetOuter(id))->GetTransform(&placed, 1.0f);
        EXPECT_NEAR(placed.m[0][3], at[0], 0.01f) << id;
        EXPECT_NEAR(placed.m[1][3], at[1], 0.01f) << id;
    }
}

// The gameplay's selection answers join the running world's hooks instead of
// replacing them: installed or removed (before the world or after), the views
// keep the world's base model, and the world's hooks are the ones
// the views ask (the selection circle's agent comes through them).
TEST_F(MainWorldAgentsTest, TheSelectionAnswersLeaveTheWorldsHooksInPlace) {
    using AgentView::AvHooks;
    MainAvSelectionInstall();
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    AgentView::IAvHooks* world = AvHooks();
    EXPECT_EQ(world->GetBaseModelCount(), 1u) << "the world's hooks after a start under the selection";
    MainAvSelectionInstall();
    EXPECT_EQ(AvHooks(), world) << "a second install leaves the world's hooks";
    MainAvSelectionRemove();
    EXPECT_EQ(AvHooks(), world) << "the removal leaves the world's hooks";
    EXPECT_EQ(AvHooks()->GetBaseModelCount(), 1u);
}

// The screen rectangle (pixels, y down) that holds a box of the world seen
// through the pose, a pixel wider on each side.
struct ScreenBox {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
ScreenBox Project(const WvCameraPose& pose, const Coord3f& lo, const Coord3f& hi) {
    const auto sub = [](const Coord3f& a, const Coord3f& b) { return Coord3f{a.x - b.x, a.y - b.y, a.z - b.z}; };
    const auto dot = [](const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    Coord3f f = sub(pose.lookAt, pose.eye);
    const float length = std::sqrt(dot(f, f));
    f = {f.x / length, f.y / length, f.z / length};
    // The camera's right (up x forward) and its true up (forward x right),
    // for a pose that looks up or down too.
    const Coord3f& v = pose.up;
    Coord3f r = {v.y * f.z - v.z * f.y, v.z * f.x - v.x * f.z, v.x * f.y - v.y * f.x};
    const float rLength = std::sqrt(dot(r, r));
    r = {r.x / rLength, r.y / rLength, r.z / rLength};
    const Coord3f u = {f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    const float t = std::tan(pose.fov / 2), aspect = static_cast<float>(WIDTH) / HEIGHT;
    ScreenBox box = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (int corner = 0; corner < 8; ++corner) {
        const Coord3f p = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const Coord3f d = sub(p, pose.eye);
        const float x = (dot(d, r) / dot(d, f) / (t * aspect) + 1) / 2 * WIDTH;
        const float y = (1 - dot(d, u) / dot(d, f) / t) / 2 * HEIGHT;
        box.x0 = std::min(box.x0, static_cast<int>(std::floor(x)) - 1);
        box.x1 = std::max(box.x1, static_cast<int>(std::ceil(x)) + 1);
        box.y0 = std::min(box.y0, static_cast<int>(std::floor(y)) - 1);
        box.y1 = std::max(box.y1, static_cast<int>(std::ceil(y)) + 1);
    }
    return box;
}

// Hero walks east, away from the camera: after a few steps of the agent
// world its view plays the walk. The world then holds still (no more agent
// steps) while frames go on: two frames a quarter of a second apart differ
// inside the characters' boxes on the screen, Hero's legs swinging (the
// lower two fifths of its box), and nowhere outside them. Standing, the
// idle leaves Hero's legs where they are.
TEST_F(GlMainWorldAgentsGolden, AWalkingCharactersLegsMoveWhileTheGroundStaysTheSame) {
    // Without the near shadow: the characters' shadows walk with them on
    // the ground outside their boxes (the world art test shows them).
    MapPrefSet(MAP_PREF_SHADOW, 1);
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    auto* hero = static_cast<CAgentChar*>(AgentGetOuter(50));
    ASSERT_TRUE(hero);
    // The client moves the character it controls.
    AgentContextGet()->type = CONTEXT_TYPE_CLIENT;
    chartest::World()->SetControlledAgent(50);
    hero->SetClientControlled(true);
    hero->SetLayerControl(0, true);
    const auto boxOf = [](uint32_t agentId) {
        auto* model = static_cast<AgentView::CAvEngineModel*>(
            AgentView::AvCharacterFromAgent(AgentGetOuter(agentId))->GetModelComponent().GetShownModel());
        Coord3f lo, hi;
        GrModelGetWorldBounds(model->GetInstance()->GetRenderModel(), &lo, &hi);
        return Project(PLAY_POSE, lo, hi);
    };
    const auto changesOverAQuarterSecond = [&](unsigned* legs, unsigned* outside) {
        const TestImage first = FrameGlReadBack(WIDTH, HEIGHT);
        for (int i = 0; i < 15; ++i)
            Frame(PLAY_POSE);
        const TestImage second = FrameGlReadBack(WIDTH, HEIGHT);
        const ScreenBox heroBox = boxOf(50), creatureBox = boxOf(51);
        const int knees = heroBox.y1 - (heroBox.y1 - heroBox.y0) * 2 / 5;
        *legs = *outside = 0;
        for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
            for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
                if (ChannelDistance(first.At(x, y), second.At(x, y)) <= 8)
                    continue;
                if (!heroBox.Holds(x, y) && !creatureBox.Holds(x, y))
                    ++*outside;
                else if (heroBox.Holds(x, y) && !creatureBox.Holds(x, y) && y >= knees)
                    ++*legs;
            }
    };
    unsigned legs = 0, outside = 0;
    changesOverAQuarterSecond(&legs, &outside);
    EXPECT_LT(legs, 20u) << "standing, Hero's legs stay";
    EXPECT_EQ(outside, 0u);

    const float east[3] = {1, 0, 0};
    ASSERT_TRUE(hero->IssueMoveDirection(east, east, 100, 5000, 0, nullptr));
    for (int i = 0; i < 30; ++i) {
        AgentWorldStepBy(AGENT_TICK_MS);
        Frame(PLAY_POSE);
    }
    uint64_t playing[2] = {};
    ASSERT_GE(AgentView::AvCharacterFromAgent(hero)->GetAnimator()->GetAnimationTokens(playing, 2), 1u);
    EXPECT_EQ(playing[0], Token64(MAIN_CHAR_ANIM_WALK).Bits()) << "the walk, from the character's speed";
    changesOverAQuarterSecond(&legs, &outside);
    EXPECT_GT(legs, 40u) << "walking, Hero's legs swing";
    EXPECT_EQ(outside, 0u) << "the ground around the characters stays the same";
    MapPrefReset();
}

// The world's answers to the views, with a selection of the test's and
// the outlines on.
class SelectingHooks final : public AgentView::IAvHooks {
public:
    explicit SelectingHooks(AgentView::IAvHooks* world) : m_world(world) {}
    uint32_t selected = 0;
    bool GetCameraPosition(float out[3]) override { return m_world->GetCameraPosition(out); }
    bool GetCameraFrame(float eye[3], float target[3], float up[3]) override {
        return m_world->GetCameraFrame(eye, target, up);
    }
    uint32_t GetViewId() override { return m_world->GetViewId(); }
    uint32_t GetSelectedAgentId() override { return selected; }
    bool IsOutlineEnabled() override { return true; }
    uint32_t GetAgentColorClass(uint32_t agentId) override { return m_world->GetAgentColorClass(agentId); }
    uint32_t GetMapPref(uint32_t index) override { return m_world->GetMapPref(index); }
    float GetMapShadowRange() override { return m_world->GetMapShadowRange(); }
    uint32_t GetShadowLevel() override { return m_world->GetShadowLevel(); }
    unsigned GetBaseModelCount() override { return m_world->GetBaseModelCount(); }
    const AgentView::AvBaseModelDef* GetBaseModel(unsigned index) override { return m_world->GetBaseModel(index); }
    void SetOutlineColors(bool seeThrough, const float outline[4], const float interior[4]) override {
        m_world->SetOutlineColors(seeThrough, outline, interior);
    }

private:
    AgentView::IAvHooks* m_world;
};

// The selection ring under a selected creature, seen from above its feet:
// the ground around them takes the ring's red (the creature is hostile)
// while it is selected, and is the plain ground again once the selection
// goes.
TEST_F(GlMainWorldAgentsGolden, TheSelectionRingLiesUnderTheSelectedCreatureUntilTheSelectionGoes) {
    MapPrefSet(MAP_PREF_SHADOW, 1);
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    ASSERT_TRUE(Feed(Pair(127, 51, 1)));
    const float x = -164.7f, y = 207.3f, ground = MapGenGroundHeight(x, y);
    const WvCameraPose pose = {{x - 160, y, ground - 140}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    AgentView::IAvHooks* world = AgentView::AvHooks();
    SelectingHooks hooks(world);
    AgentView::AvSetHooks(&hooks);
    const auto look = [&]() {
        for (int i = 0; i < 10; ++i) {
            m_assets.Finish();
            Frame(pose);
        }
        return FrameGlReadBack(WIDTH, HEIGHT);
    };
    const TestImage plain = look();
    hooks.selected = 51;
    const TestImage ringed = look();
    hooks.selected = 0;
    const TestImage cleared = look();
    AgentView::AvSetHooks(world);
    MapPrefReset();
    // Red: well over green and blue, as neither grass, ground nor the
    // creature's grey are. The ring is whole on the ground that rises
    // behind the creature: red well above its feet on the screen (the far
    // arc) as well below them (the near arc).
    const auto red = [](const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
    const ScreenBox feet = Project(pose, {x, y, ground}, {x, y, ground});
    const int cy = (feet.y0 + feet.y1) / 2;
    unsigned far = 0, near = 0, before = 0, after = 0;
    for (int py = 0; py < static_cast<int>(HEIGHT); ++py)
        for (int px = 0; px < static_cast<int>(WIDTH); ++px) {
            before += red(plain.At(px, py));
            after += red(cleared.At(px, py));
            if (red(ringed.At(px, py))) {
                far += py < cy - 2;
                near += py > cy + 2;
            }
        }
    EXPECT_EQ(before, 0u) << "no ring before the selection";
    EXPECT_GT(far, 4u) << "the ring's far arc, on the ground behind the creature";
    EXPECT_GT(near, 4u) << "the ring's near arc";
    EXPECT_EQ(after, 0u) << "no ring once the selection goes";
}

TEST_F(GlMainWorldGolden, TheDownedTintRedsTheWorldAndItsStopLeavesThePlainFrame) {
    ASSERT_TRUE(LoadMap());
    for (int i = 0; i < 2; ++i)
        Frame(PLAY_POSE);
    ASSERT_TRUE(MainPostProcIsStarted()) << "the world's frame starts post-processing on the device";
    const GpDownedTint& tint = GP_DOWNED_TINT_B;
    MainPostProcTintStart(tint.colour, tint.p0, tint.p1, tint.p2, GP_DOWNED_TINT_FADE_IN);
    for (int i = 0; i < 90; ++i)
        Frame(PLAY_POSE);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    const TestImage downed = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(downed, golden + "gl-world-downed.png", 2, 0.0, "/tmp/vl-gl-world-downed-seen.png"));
    // Red over the world, which still shows: against the plain frame the
    // red of sky and ground rises (or stays full) and gains on their blue.
    TestImage plain;
    ASSERT_TRUE(TestReadPng(golden + "gl-world-frame.png", &plain));
    for (const int y : {5, static_cast<int>(HEIGHT) - 5}) {
        const uint8_t* p = downed.At(WIDTH / 2, y);
        const uint8_t* q = plain.At(WIDTH / 2, y);
        EXPECT_GE(p[0], std::min(q[0] + 30, 255)) << y;
        if (q[2] > 60) {  // the sky's grey clouds; the green ground has little blue
            EXPECT_GT(p[0] - p[2], q[0] - q[2] + 30) << y;
        }
    }
    EXPECT_GT(downed.At(WIDTH / 2, 5)[2], downed.At(WIDTH / 2, HEIGHT - 5)[2] + 10) << "sky and ground stay apart";

    // Revived: the tint fades out over its time, the colour group is back
    // at neutral and the frame is the plain world again.
    MainPostProcTintStop(GP_DOWNED_TINT_FADE_OUT);
    for (int i = 0; i < 20; ++i)
        Frame(PLAY_POSE);
    EXPECT_TRUE(PostProcColorIsFaded()) << "still on its way back";
    for (int i = 0; i < 280; ++i)
        Frame(PLAY_POSE);
    EXPECT_FALSE(PostProcColorIsFaded());
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(WIDTH, HEIGHT), golden + "gl-world-frame.png", 2, 0.0,
                                  "/tmp/vl-gl-world-revived-seen.png"));
}

// A colour-blend material effect on Hero (mode 0, red, at full weight and
// amount 0: the colour itself added to every slot's colour) in frames that
// take no time, so nothing but the effect changes: Hero shows red-tinted
// where it stands, the rest of the frame as before (gl-world-effect-blend.png).
// Killed, the effect sets the constant back to zero and the frame is the
// one before it again.
class CHeroEffectHost final : public EffectClient::IEffectHost {
public:
    ~CHeroEffectHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(EffectClient::IEffectHostNotify* notify) override { list.Add(notify); }
    void RemoveEffectNotify(EffectClient::IEffectHostNotify* notify) override { list.Remove(notify); }
    AgentView::IAvModel* GetHostModel() override { return model; }
    EffectClient::CEffectHostList list;
    AgentView::IAvModel* model = nullptr;
};

TEST_F(GlMainWorldAgentsGolden, AColourBlendEffectRedsHeroAndItsEndGivesTheSameFrameBack) {
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    Frame(PLAY_POSE, 0.0f);
    const TestImage before = FrameGlReadBack(WIDTH, HEIGHT);
    AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(50));
    ASSERT_TRUE(view);
    CHeroEffectHost host;
    host.model = view->GetModelComponent().GetShownModel();
    ASSERT_TRUE(host.model);

    EffectClient::CContext effects;
    auto* data = effects.Defs().Make<EffectClient::EffectMaterialData>();
    data->mode = 0;
    data->holdMs = 100000;
    data->colour[0] = 255, data->colour[1] = 48, data->colour[2] = 48;
    data->blendMin = data->blendMax = 0;
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_MATERIAL;
    def.typeData = data;
    EffectClient::CEffect* effect =
        effects.CreateEffect(effects.Defs().Add(def), 0, EffectClient::EFFECT_CREATE_OWN, 0, 0, 0, 1.0f, 0);
    ASSERT_TRUE(effect);
    effect->AttachToHost(&host, EffectClient::EffectAttach{}, 0);
    effects.Update(0.0f);
    Frame(PLAY_POSE, 0.0f);
    const TestImage blended = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(blended, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-effect-blend.png",
                                  2, 0.002, "/tmp/vl-gl-world-effect-blend-seen.png"));
    // Only Hero changes, and towards red.
    int changed = 0, redder = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            const uint8_t* p = blended.At(x, y);
            const uint8_t* q = before.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 6) {
                ++changed;
                redder += p[0] - q[0] > 40;
            }
        }
    EXPECT_GT(changed, 20) << "Hero's pixels";
    EXPECT_LT(changed, static_cast<int>(WIDTH * HEIGHT / 4)) << "Hero alone, not the frame";
    EXPECT_GT(redder, changed / 2);

    effects.StopEffect(effect, true);
    effects.Update(0.0f);
    effects.Update(0.0f);
    EXPECT_EQ(effects.GetEffectCount(), 0u);
    Frame(PLAY_POSE, 0.0f);
    const TestImage after = FrameGlReadBack(WIDTH, HEIGHT);
    int left = 0;
    for (size_t i = 0; i < after.rgb.size(); ++i)
        left += std::abs(after.rgb[i] - before.rgb[i]) > 2;
    EXPECT_EQ(left, 0) << "the constant is back at zero";
    effects.Clear();
}

// A material-file effect on Hero (mode 2, the skin's material file over
// every slot): the model runtime draws all of Hero with the skin's
// material over each slot's own texture (gl-world-effect-material.png):
// face and hands as before, hair, shirt, belt and trousers black, since
// the skin's material takes the skin's colour constant, which those slots
// do not carry; the rest of the frame as before. Killed, every slot has
// its own material again and the frame is the one before it.
TEST_F(GlMainWorldAgentsGolden, AMaterialFileEffectDrawsHeroInTheFilesMaterialAndItsEndGivesTheFrameBack) {
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters());
    Frame(PLAY_POSE, 0.0f);
    const TestImage before = FrameGlReadBack(WIDTH, HEIGHT);
    AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(50));
    ASSERT_TRUE(view);
    CHeroEffectHost host;
    host.model = view->GetModelComponent().GetShownModel();
    ASSERT_TRUE(host.model);

    EffectClient::CContext effects;
    auto* data = effects.Defs().Make<EffectClient::EffectMaterialData>();
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_CHAR_MATERIAL_FIRST_ID + MAIN_CHAR_SLOT_SKIN, 0, file);
    data->mode = EffectClient::EFFECT_MATERIAL_MODE_FILE;
    data->holdMs = 100000;
    data->materialFile = file;
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_MATERIAL;
    def.typeData = data;
    auto* effect = static_cast<EffectClient::CEffectMaterial*>(
        effects.CreateEffect(effects.Defs().Add(def), 0, EffectClient::EFFECT_CREATE_OWN, 0, 0, 0, 1.0f, 0));
    ASSERT_TRUE(effect);
    effect->AttachToHost(&host, EffectClient::EffectAttach{}, 0);
    effects.Update(0.0f);
    EXPECT_TRUE(effect->IsApplied());
    EXPECT_TRUE(effect->OwnsMaterial(0));
    // The material file loads in the background.
    TestImage changed;
    int differ = 0;
    for (int i = 0; i < 30; ++i) {
        Frame(PLAY_POSE, 0.0f);
        changed = FrameGlReadBack(WIDTH, HEIGHT);
        differ = 0;
        for (size_t k = 0; k < changed.rgb.size(); k += 3)
            differ += std::abs(changed.rgb[k] - before.rgb[k]) + std::abs(changed.rgb[k + 1] - before.rgb[k + 1]) +
                          std::abs(changed.rgb[k + 2] - before.rgb[k + 2]) >
                      6;
    }
    EXPECT_GT(differ, 20) << "Hero's pixels";
    EXPECT_LT(differ, static_cast<int>(WIDTH * HEIGHT / 4)) << "Hero alone, not the frame";
    EXPECT_TRUE(TestMatchesGolden(changed, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-effect-material.png",
                                  2, 0.002, "/tmp/vl-gl-world-effect-material-seen.png"));

    effects.StopEffect(effect, true);
    effects.Update(0.0f);
    effects.Update(0.0f);
    EXPECT_EQ(effects.GetEffectCount(), 0u);
    int left = 0;
    for (int i = 0; i < 200; ++i) {
        Frame(PLAY_POSE, 0.0f);
        const TestImage after = FrameGlReadBack(WIDTH, HEIGHT);
        left = 0;
        for (size_t k = 0; k < after.rgb.size(); ++k)
            left += std::abs(after.rgb[k] - before.rgb[k]) > 2;
        if (!left)
            break;
    }
    EXPECT_EQ(left, 0) << "Hero's own materials are back";
    effects.Clear();
}

// Two guards of the guards' species, whose look is the composite data's
// "guard" variant, while high-resolution character textures are off: the
// first paints the variant's pair at half resolution, the second wears that
// pair as it is and paints nothing; both wear the variant's meshes.
//   gl-world-composite-guards.png: the two guards from the front, 200 units
//   east of them at their chests' height: the same face and hair, the chest
//   piece in its two dyes over the shirt, a little softer than Hero's at full
//   resolution.
TEST_F(GlMainWorldAgentsGolden, TwoGuardsOfOneVariantWearOnePairPaintedAtHalfResolution) {
    ASSERT_NO_FATAL_FAILURE(AddCompositeArt());
    GsReset();
    GsContextGet()->SetFlag(GraphicSettings::FLAG_HIGH_RES_CHARACTER, false);
    const float x = -104.7f, y = 257.3f, chest = MapGenGroundHeight(x, y) - 110;
    const WvCameraPose front = {{x + 200, y, chest}, {x, y, chest}, {0, 0, -1}, 0.87266463f};
    // Hero stands behind the camera.
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(x + 600, y, front));
    const uint32_t guards[2] = {54, 55};
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_characters.Stand(chartest::World(), guards[i], CHAR_KEY_MONSTER | MAIN_AGENTS_GUARD_SPECIES_ID, x,
                                       y + (i ? 45.0f : -45.0f)));
        ASSERT_TRUE(Feed(One(136, guards[i])));
    }
    const auto composite = [](uint32_t id) {
        return AgentView::AvCharacterFromAgent(AgentGetOuter(id))->GetModelComponent().GetComposite();
    };
    for (int i = 0; i < 4000 && !(composite(54) && composite(54)->IsReady() && composite(55) &&
                                  composite(55)->IsReady());
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_assets.Finish();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        Frame(front, 0.0f);
    }
    // Standing, they change into their composites, which fade in.
    for (int i = 0; i < 120; ++i)
        Frame(front);
    ASSERT_TRUE(WearsComposite(54) && WearsComposite(55));
    CompositePlayer* painter = AgentView::AvCharacterFromAgent(AgentGetOuter(54))->GetModelComponent().GetComposite();
    CompositePlayer* wearer = AgentView::AvCharacterFromAgent(AgentGetOuter(55))->GetModelComponent().GetComposite();
    ASSERT_TRUE(painter && wearer);
    EXPECT_TRUE(painter->HasVariant() && wearer->HasVariant());
    EXPECT_TRUE(painter->GetFlags() & COMPOSITE_CREATE_LOW_RESOLUTION);
    EXPECT_EQ(wearer->GetColorTexture(), painter->GetColorTexture()) << "one pair";
    EXPECT_EQ(wearer->GetNormalTexture(), painter->GetNormalTexture());
    uint32_t dims[2] = {};
    ASSERT_TRUE(GrTextureGetDims(painter->GetColorTexture(), dims));
    EXPECT_EQ(dims[0], CompositeTexSize(true)) << "half resolution";
    EXPECT_NE(painter->GetPaintCount(), 0u);
    EXPECT_EQ(wearer->GetPaintCount(), 0u) << "painted once";
    for (int i = 0; i < 30; ++i)
        Frame(front, 0.0f);
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(WIDTH, HEIGHT),
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-composite-guards.png", 2,
                                  0.002, "/tmp/vl-gl-world-composite-guards-seen.png"));
    // The views release their composites before the data goes.
    for (uint32_t id : guards)
        ASSERT_TRUE(chartest::Remove(id));
    ASSERT_TRUE(chartest::Remove(51));
    ASSERT_TRUE(chartest::Remove(50));
    EXPECT_EQ(CompositeVariantCount(), 0u);
    GsContextGet()->SetFlag(GraphicSettings::FLAG_HIGH_RES_CHARACTER, true);
    CompositeShutdown();
}

// Composited heroes: Hero's core stats bring two looks of the same race,
// one after the other. Each time the character is assembled from the
// composite data's parts (vl2-datagen's data and source textures, the
// humanoid's pieces the content set serves), painted, merged onto the
// skeleton, and the view changes into it.
//   gl-world-composite-a.png: face b, hair b and the first beard, body 9;
//   gl-world-composite-b.png: face a, hair c, no beard, body 3.
// Hero is seen from the front, 200 units east of it at its chest's height:
// skin on the face and hands, the blue shirt, brown trousers and dark boots,
// brown hair; the beard under the chin, in the hair's colour, shows only in
// the first. Then the second is seen close from behind, at its head's height.
TEST_F(GlMainWorldAgentsGolden, TwoLooksOfTheHeroAreCompositedFromTheirParts) {
    ASSERT_NO_FATAL_FAILURE(AddCompositeArt());
    const float heroX = -104.7f, heroY = 257.3f, chest = MapGenGroundHeight(heroX, heroY) - 110;
    const WvCameraPose front = {{heroX + 200, heroY, chest}, {heroX, heroY, chest}, {0, 0, -1}, 0.87266463f};
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(heroX, heroY, front));
    const auto composited = [&](const std::string& appearance, uint16_t message) {
        Composite(appearance, message, front);
        for (int i = 0; i < 30; ++i)
            Frame(front, 0.0f);
        return FrameGlReadBack(WIDTH, HEIGHT);
    };
    const TestImage first = composited(Look(1, 1, 1, 9), 147);
    EXPECT_TRUE(TestMatchesGolden(first, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-composite-a.png",
                                  2, 0.002, "/tmp/vl-gl-world-composite-a-seen.png"));
    const TestImage second = composited(Look(0, 2, 0, 3), 149);
    EXPECT_TRUE(TestMatchesGolden(second, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-composite-b.png",
                                  2, 0.002, "/tmp/vl-gl-world-composite-b-seen.png"));
    unsigned differ = 0;
    for (uint32_t y = 0; y < HEIGHT; ++y)
        for (uint32_t x = 0; x < WIDTH; ++x)
            differ += ChannelDistance(first.At(static_cast<int>(x), static_cast<int>(y)),
                                      second.At(static_cast<int>(x), static_cast<int>(y))) > 8;
    EXPECT_GT(differ, 0u) << "the two looks";

    // Seen close from behind, as the player sees it: hair over the back of
    // the head down to the nape, and a bare neck above the blue shirt.
    const float ground = MapGenGroundHeight(heroX, heroY);
    const WvCameraPose behind = {{heroX - 60, heroY, ground - 160}, {heroX, heroY, ground - 160}, {0, 0, -1},
                                 0.87266463f};
    for (int i = 0; i < 30; ++i)
        Frame(behind, 0.0f);
    const TestImage back = FrameGlReadBack(WIDTH, HEIGHT);
    const auto mean = [&](int x0, int y0, int x1, int y1) {
        int sum[3] = {}, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum[c] += back.At(x, y)[c];
        return std::array<int, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    const auto text = [](const std::array<int, 3>& c) {
        return std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]);
    };
    // The back of the head, the neck under it and the shirt's back.
    const std::array<int, 3> head = mean(72, 44, 88, 66), neck = mean(76, 83, 84, 89), shirt = mean(64, 100, 96, 112);
    EXPECT_TRUE(head[0] > head[1] && head[1] > head[2] && head[0] > head[2] + 35) << "brown hair: " << text(head);
    EXPECT_TRUE(neck[0] > neck[2] + 10 && neck[0] > shirt[0] + 40) << "a bare neck: " << text(neck);
    EXPECT_GT(shirt[2], shirt[0] + 40) << "the blue shirt: " << text(shirt);
    // The views release their composites before the data goes.
    ASSERT_TRUE(chartest::Remove(51));
    ASSERT_TRUE(chartest::Remove(50));
    CompositeShutdown();
}

// Hero puts on the starter chest, dyed in its two channels, and takes it
// off again. Each change repaints the composite's textures and regroups its
// meshes; the view keeps wearing it, and the frame keeps drawing it.
//   gl-world-composite-chest.png: Hero from the front as in
//   gl-world-composite-a.png, the blue shirt under the chest piece: a pale
//   grey-green breast and sleeves with grey shoulder plates, the face,
//   trousers and boots as before.
// Then its dyes change, and it is taken off: the frame is the one before it
// went on.
TEST_F(GlMainWorldAgentsGolden, HeroWearsHisDyedChestPieceAndTakingItOffRepaintsTheShirt) {
    ASSERT_NO_FATAL_FAILURE(AddCompositeArt());
    const float heroX = -104.7f, heroY = 257.3f, chest = MapGenGroundHeight(heroX, heroY) - 110;
    const WvCameraPose front = {{heroX + 200, heroY, chest}, {heroX, heroY, chest}, {0, 0, -1}, 0.87266463f};
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(heroX, heroY, front));
    Composite(Look(1, 1, 1, 9), 147, front);
    AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(50));
    ASSERT_TRUE(view);
    CompositePlayer* composite = view->GetModelComponent().GetComposite();
    ASSERT_TRUE(composite);
    // The view fades into the model it changed into as the seconds of the
    // player's frames pass (frames of no time leave it at the start of the
    // fade: the model updates nothing then).
    for (int i = 0; i < 90; ++i)
        Frame(front);
    const TestImage shirt = FrameGlReadBack(WIDTH, HEIGHT);
    // Frames until the composite has painted what changed, and a few more.
    const auto repainted = [&](unsigned paintedBefore) -> void {
        for (int i = 0; i < 4000 && !(composite->GetPaintCount() != paintedBefore && composite->IsReady()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_assets.Finish();
            ModelUpdate(8, 0.0f, 0.0f);
            CompositeAdvance();
            Frame(front, 0.0f);
        }
        EXPECT_TRUE(composite->IsReady() && composite->GetPaintCount() != paintedBefore);
        for (int i = 0; i < 30; ++i)
            Frame(front, 0.0f);
        EXPECT_TRUE(WearsComposite());
    };

    AgentView::AvItemDef chestDef;
    chestDef.id = 907;
    chestDef.compositePiece = Token64("starterchest");
    AgentView::AvItem chestItem;
    chestItem.def = &chestDef;
    chestItem.dyes[0] = CompositeColor{0.0f, 1.0f, 0.0f, 1.6f, 1.0f};
    chestItem.dyes[1] = CompositeColor{0.0f, 1.0f, 2.0f, 1.6f, 1.0f};
    unsigned painted = composite->GetPaintCount();
    view->OnEquipmentChanged(2, &chestItem);
    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    composite->GetComponentTokens(tokens);
    EXPECT_TRUE(tokens[9] == Token64("starterchest")) << "the chest armour's slot";
    EXPECT_NE(composite->GetTexInvalid(), 0u) << "a repaint is due";
    repainted(painted);
    EXPECT_EQ(composite->GetTexInvalid(), 0u);
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(WIDTH, HEIGHT),
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-composite-chest.png",
                                  2, 0.002, "/tmp/vl-gl-world-composite-chest-seen.png"));

    // Dyed anew in the shifts of vl2-datagen's crimson and moss dyes: only
    // the piece's textures are painted again, the meshes stay
    // (gl-world-composite-dyed.png: the same frame, the pale breast and
    // sleeves a warm mid brown, the shoulder plates browner).
    IModel* model = composite->GetModel();
    ASSERT_TRUE(model);
    TArray<GrModel*> before, after;
    model->CollectRenderModels(&before, false);
    chestItem.dyes[0] = CompositeColor{-0.125f, 1.0625f, 0.0f, 1.8f, 0.875f};
    chestItem.dyes[1] = CompositeColor{-0.1875f, 1.0f, 1.745f, 1.33f, 0.86f};
    painted = composite->GetPaintCount();
    view->OnEquipmentColorsChanged(2, &chestItem);
    EXPECT_EQ(composite->GetTexInvalid(), 0x201u) << "the chest armour's type and the skin under it, as it went on";
    repainted(painted);
    model->CollectRenderModels(&after, false);
    model->Release();
    EXPECT_TRUE(before.Count() == 1 && after.Count() == 1 && before[0] == after[0]) << "the same meshes";
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(WIDTH, HEIGHT),
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-composite-dyed.png",
                                  2, 0.002, "/tmp/vl-gl-world-composite-dyed-seen.png"));

    // A scene's copy of Hero (a dialogue's role) is a composite of its own
    // in his look, with a model of its own, wearing the chest in its dyes.
    CompositePlayer* copy = view->GetModelComponent().CreateCompositeCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, composite);
    EXPECT_TRUE(copy->GetRaceToken() == composite->GetRaceToken());
    Token64 copied[COMPOSITE_COMPONENT_TYPES];
    copy->GetComponentTokens(copied);
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        EXPECT_TRUE(copied[type] == tokens[type]) << "type " << type;
    for (unsigned channel = 0; channel < 2; ++channel) {
        const CompositeColor a = copy->GetChannelColor(Token64("starterchest"), channel);
        const CompositeColor b = composite->GetChannelColor(Token64("starterchest"), channel);
        EXPECT_TRUE(a.hue == b.hue && a.saturation == b.saturation && a.brightness == b.brightness)
            << "channel " << channel;
    }
    IModel* copyModel = copy->GetModel();
    IModel* heroModel = composite->GetModel();
    EXPECT_TRUE(copyModel && copyModel != heroModel);
    if (copyModel)
        copyModel->Release();
    if (heroModel)
        heroModel->Release();
    copy->Release();

    // The same piece with the same dyes again changes nothing.
    painted = composite->GetPaintCount();
    view->OnEquipmentChanged(2, &chestItem);
    EXPECT_EQ(composite->GetTexInvalid(), 0u);

    // Taken off: the shirt under it is painted again.
    view->OnEquipmentChanged(2, nullptr);
    composite->GetComponentTokens(tokens);
    EXPECT_FALSE(tokens[8].IsValid()) << "the chest piece's slot";
    EXPECT_NE(composite->GetTexInvalid(), 0u) << "a repaint is due";
    repainted(painted);
    const TestImage undressed = FrameGlReadBack(WIDTH, HEIGHT);
    unsigned differ = 0;
    for (uint32_t y = 0; y < HEIGHT; ++y)
        for (uint32_t x = 0; x < WIDTH; ++x)
            differ += ChannelDistance(shirt.At(static_cast<int>(x), static_cast<int>(y)),
                                      undressed.At(static_cast<int>(x), static_cast<int>(y))) > 8;
    // The idle's pose has moved on a little since; a hero gone would be
    // a tenth of the frame.
    EXPECT_LT(differ, WIDTH * HEIGHT / 100) << "the shirt again";
    ASSERT_TRUE(chartest::Remove(51));
    ASSERT_TRUE(chartest::Remove(50));
    CompositeShutdown();
}

// Hero's guild emblem on the pack on his back: the emblem context builds it
// from vl2-datagen's parts (the shield under the star, their own colours),
// the character's model is given it on its "emblem" slot, and the pack the
// composite carries on a model of its own wears it on the plate under its
// flap. Seen close from behind at the pack's height (gl-world-emblem.png).
// Then the guild's emblem becomes the star alone: only the plate changes.
TEST_F(GlMainWorldAgentsGolden, HerosEmblemShowsOnThePackOnHisBackAndOnlyThePlateChangesWithIt) {
    ASSERT_NO_FATAL_FAILURE(AddCompositeArt());
    const float heroX = -104.7f, heroY = 257.3f, pack = MapGenGroundHeight(heroX, heroY) - 125;
    const WvCameraPose behind = {{heroX - 70, heroY, pack}, {heroX, heroY, pack}, {0, 0, -1}, 0.87266463f};
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(heroX, heroY, behind));
    ASSERT_NO_FATAL_FAILURE(Composite(Look(1, 1, 1, 9), 147, behind));
    AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(50));
    ASSERT_TRUE(view);
    CompositePlayer* composite = view->GetModelComponent().GetComposite();
    ASSERT_TRUE(composite && composite->IsReady());
    TArray<IModel*> carried;
    composite->GetLinkedModels(&carried);
    ASSERT_EQ(carried.Count(), 1u) << "the pack";
    IModel* packModel = carried[0];
    IModel* model = composite->GetModel();
    ASSERT_TRUE(model);
    // Frames of the world's models: the pack's mesh loads and the link to
    // the character's model is made by its next advance; the model's own
    // place is set again each frame, and its carried model follows it as the
    // world's moving models do. Waits take no time; each picture comes after
    // a whole loop of the idle, so Hero stands in the same pose in each.
    constexpr int IDLE_FRAMES = 180;  // 3 s at 60 frames a second
    const auto settle = [&](int frames, float seconds) {
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_assets.Finish();
            EmblemContextGet()->Advance(16);
            float rows[3][4];
            model->GetTransformRows(rows);
            model->SetTransform(&rows[0][0]);
            ModelUpdate(8, seconds, seconds);
            Frame(behind, seconds);
        }
    };
    for (int i = 0; i < 2000 && !(packModel->IsLoaded() && packModel->IsLinked()); ++i)
        settle(1, 0.0f);
    ASSERT_TRUE(packModel->IsLoaded() && packModel->IsLinked()) << "the pack on Hero's back";

    // Parts as the emblem definitions list them: the shield; the star, its
    // two colour masks and its cut. Colours without dye records keep the
    // parts' own.
    std::u16string paths[DATAGEN_EMBLEM_TEXTURES];
    for (uint32_t i = 0; i < DATAGEN_EMBLEM_TEXTURES; ++i)
        paths[i] = CtlName(DATAGEN_EMBLEM_TEXTURE_FIRST_ID + i);
    EmblemPart shield, star;
    shield.id = 1;
    shield.textureCount = 1;
    shield.textures[0] = paths[0].c_str();
    star.id = 1;
    star.textureCount = 4;
    for (unsigned t = 0; t < 4; ++t)
        star.textures[t] = paths[1 + t].c_str();
    const EmblemColor one{1, nullptr}, two{2, nullptr}, three{3, nullptr};
    const EmblemColor* colors[EMBLEM_COLOR_SLOTS] = {&one, &two, &three};
    const uint64_t slot = EMBLEM_SLOT.Bits();
    const auto wear = [&](GrTexture* texture) {
        // As the emblem service puts it on a model: the model and what it carries.
        ModelTexture* target = reinterpret_cast<ModelTexture*>(texture);
        model->SetBlitTargets(1, &slot, &target, true);
        for (int i = 0; i < 2000 && EmblemContextGet()->PendingCount(); ++i)
            settle(1, 0.0f);
        EXPECT_EQ(EmblemContextGet()->PendingCount(), 0u) << "the emblem is built";
        settle(IDLE_FRAMES, 1.0f / 60);
        return FrameGlReadBack(WIDTH, HEIGHT);
    };
    // The plate's own clear texture first: the pack's bare leather.
    settle(IDLE_FRAMES, 1.0f / 60);
    const TestImage bare = FrameGlReadBack(WIDTH, HEIGHT);
    TestWritePng("/tmp/vl-gl-world-emblem-bare.png", bare);
    GrTexture* guild = EmblemContextGet()->GetEmblemTexture(&shield, &star, colors, 0, nullptr);
    ASSERT_TRUE(guild);
    const TestImage worn = wear(guild);
    EXPECT_TRUE(TestMatchesGolden(worn, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-emblem.png", 2,
                                  0.002, "/tmp/vl-gl-world-emblem-seen.png"));
    ModelTexture* onPack = packModel->GetBlitTexture(slot);
    EXPECT_EQ(onPack, reinterpret_cast<ModelTexture*>(guild)) << "the pack carries the model's emblem";
    if (onPack)
        ModelFileGetRenderPort()->TextureRelease(onPack);

    // Where the emblem shows: the plate, a patch of the middle of the frame.
    int x0 = WIDTH, y0 = HEIGHT, x1 = -1, y1 = -1, plate = 0, red = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            if (ChannelDistance(worn.At(x, y), bare.At(x, y)) <= 8)
                continue;
            ++plate;
            const uint8_t* p = worn.At(x, y);
            red += p[0] > p[1] + 30 && p[0] > p[2] + 30;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    std::printf("the emblem: %d pixels in (%d, %d)-(%d, %d), %d red\n", plate, x0, y0, x1, y1, red);
    EXPECT_GT(plate, 100) << "the emblem shows";
    EXPECT_GT(red * 2, plate) << "in the parts' red";
    EXPECT_LT(x1 - x0, static_cast<int>(WIDTH) / 2) << "on the plate alone";
    EXPECT_LT(y1 - y0, static_cast<int>(HEIGHT) / 2) << "on the plate alone";

    // The guild's new emblem: the star alone. The model takes it as before;
    // what changes lies on the plate.
    GrTexture* changed = EmblemContextGet()->GetEmblemTexture(&star, nullptr, colors, 0, nullptr);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, guild);
    const TestImage after = wear(changed);
    int differ = 0, outside = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            if (ChannelDistance(after.At(x, y), worn.At(x, y)) <= 8)
                continue;
            ++differ;
            outside += x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1;
        }
    EXPECT_GT(differ, 20) << "the new emblem";
    EXPECT_EQ(outside, 0) << "nothing but the plate";
    guild->Release();
    changed->Release();
    model->Release();
    for (IModel* linked : carried)
        linked->Release();
    ASSERT_TRUE(chartest::Remove(51));
    ASSERT_TRUE(chartest::Remove(50));
    EmblemShutdown();
    CompositeShutdown();
}

// The portrait effect as the generated content has it: vl2-mapgen's
// picture stone over Hero's head bone, showing Hero's picture taken into
// the render-target atlas from the camera's side. The world's frame is
// smaller than the atlas, as a small window's is. The atlas's slot holds
// Hero lit by the world (his shirt's blue on the black the slot is cleared
// to), and the stone's pixels in the frame show that picture (its blue and
// the skin's colour), few of them the cleared black. The crest over the
// stone shows the emblem the model is given, the rock under a clear one.
class CCameraWorld final : public EffectClient::IEffectWorld {
public:
    explicit CCameraWorld(const Coord3f& eye) : m_eye(eye) {}
    bool GetCameraPosition(Coord3f* out) override {
        *out = m_eye;
        return true;
    }

private:
    Coord3f m_eye;
};

TEST_F(GlMainWorldAgentsGolden, ThePortraitStoneOverHerosHeadShowsHisLitPictureAndItsCrestTheEmblem) {
    // The play's camera drawn back and up, to see over Hero's head.
    const float x = -104.7f, y = 257.3f, middle = MapGenGroundHeight(x, y) - 170;
    const WvCameraPose pose = {{x - 350, y, middle}, {x, y, middle}, {0, 0, -1}, 0.87266463f};
    ASSERT_NO_FATAL_FAILURE(PlaceCharacters(x, y, pose));
    Frame(pose, 0.0f);
    const TestImage before = FrameGlReadBack(WIDTH, HEIGHT);
    AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(50));
    ASSERT_TRUE(view);
    CHeroEffectHost host;
    host.model = view->GetModelComponent().GetShownModel();
    ASSERT_TRUE(host.model);

    CCameraWorld world(pose.eye);
    EffectClient::EffectSetWorld(&world);
    EffectClient::CContext effects;
    EffectClient::CEffectExtras* extras = EffectClient::EffectExtrasInstall(&effects);
    ASSERT_TRUE(extras);
    const std::u16string stone = CtlName(MAPGEN_ART_PICTURE_MODEL_ID);
    auto* data = effects.Defs().Make<EffectClient::EffectModelData>();
    data->file = stone.c_str();
    data->baseScale = 0.6f;
    data->attachPoint = Token64("Head").Bits();
    data->animation = Token64("idle").Bits();  // 2 s
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_MODEL;
    def.flags = EffectClient::EFFECT_DEF_FLAG_RENDER_TARGET;
    def.scaleMin = 0.0f;
    def.scaleMax = 10.0f;
    def.typeData = data;
    auto* effect = static_cast<EffectClient::CEffectModel*>(
        effects.CreateEffect(effects.Defs().Add(def), 0, EffectClient::EFFECT_CREATE_OWN, 0, 0, 0, 1.0f, 0));
    ASSERT_TRUE(effect);
    ASSERT_TRUE(effect->AttachToHost(&host, {host.model, host.model, data->attachPoint, 0}, 0));
    for (int i = 0; i < 2000 && effect->GetAtlasSlot() < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_assets.Finish();
        effects.Update(0.0f);
        Frame(pose, 0.0f);
    }
    const int32_t slot = effect->GetAtlasSlot();
    ASSERT_GE(slot, 0) << "the picture taken";
    for (int i = 0; i < 4; ++i) {
        effects.Update(0.0f);
        Frame(pose, 0.0f);
    }
    const TestImage shown = FrameGlReadBack(WIDTH, HEIGHT);
    TestWritePng("/tmp/vl-gl-world-portrait-seen.png", shown);

    // The slot, read back from the atlas.
    const uint32_t size = EffectClient::EFFECT_ATLAS_SIZE;
    GrDeviceSetRenderTarget(extras->Atlas().GetTexture(), false);
    const TestImage atlas = FrameGlReadBack(size, size);
    GrDeviceSetRenderTarget(nullptr, true);
    TestWritePng("/tmp/vl-gl-world-portrait-atlas-seen.png", atlas);
    const EffectClient::EffectAtlasRect rect = extras->Atlas().GetSlotRect(static_cast<uint32_t>(slot));
    int pictured = 0, blue = 0, all = 0;
    for (int y = static_cast<int>(rect.y0 * size); y < static_cast<int>(rect.y1 * size); ++y)
        for (int x = static_cast<int>(rect.x0 * size); x < static_cast<int>(rect.x1 * size); ++x, ++all) {
            const uint8_t* p = atlas.At(x, y);
            pictured += std::max({p[0], p[1], p[2]}) > 24;
            blue += p[2] > 70 && p[2] > p[0] + 25;
        }
    EXPECT_GT(pictured * 4, all) << "Hero fills the slot's middle";
    EXPECT_GT(blue * 10, all) << "his shirt, lit";

    // The stone in the frame: the pixels that changed above Hero.
    int changed = 0, black = 0, shirt = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            const uint8_t* p = shown.At(x, y);
            const uint8_t* q = before.At(x, y);
            if (ChannelDistance(p, q) <= 6)
                continue;
            ++changed;
            black += std::max({p[0], p[1], p[2]}) < 28;
            shirt += p[2] > p[0] + 20 && p[2] > p[1];
        }
    std::printf("the stone: %d pixels, %d nearly black, %d of the shirt's blue\n", changed, black, shirt);
    EXPECT_GT(changed, 30) << "the stone shows over Hero";
    EXPECT_LT(black * 2, changed) << "little of the cleared black";
    EXPECT_GT(shirt * 5, changed) << "the picture's blue";

    // The crest over the stone wears the emblem its owner gives the model:
    // no guild's, the default, is clear and leaves the bare rock; one of a
    // known colour in the same slot shows on the crest alone.
    auto* model = dynamic_cast<AgentView::CAvEngineModel*>(effect->GetModel());
    ASSERT_TRUE(model && model->GetInstance());
    const auto settle = [&] {
        for (int i = 0; i < 8; ++i) {
            m_assets.Finish();
            effects.Update(0.0f);
            Frame(pose, 0.0f);
        }
        return FrameGlReadBack(WIDTH, HEIGHT);
    };
    // Its own clear texture until then.
    const TestImage unworn = settle();
    effect->ApplyEmblem(Guid{});
    const TestImage bare = settle();
    uint32_t dims[2] = {};
    // The slot's texture comes with a reference of its own.
    auto* slotTexture = reinterpret_cast<GrTexture*>(model->GetInstance()->GetBlitTexture(EMBLEM_SLOT.Bits()));
    ASSERT_TRUE(slotTexture);
    const bool measured = GrTextureGetDims(slotTexture, dims);
    slotTexture->Release();
    ASSERT_TRUE(measured);
    EXPECT_EQ(dims[0], 4u) << "the default emblem";
    GrTexture* orange = GrBuildColorTexture(0xFFE08020, 0, MemCategoryGetGrTexture(), 1);
    ASSERT_TRUE(orange);
    const uint64_t slotId = EMBLEM_SLOT.Bits();
    ModelTexture* target = reinterpret_cast<ModelTexture*>(orange);
    model->GetInstance()->SetBlitTargets(1, &slotId, &target, true);
    orange->Release();
    const TestImage worn = settle();
    TestWritePng("/tmp/vl-gl-world-crest-seen.png", worn);
    const auto isOrange = [](const uint8_t* p) { return p[0] > p[1] + 15 && p[1] > p[2] + 15 && p[0] > 60; };
    const auto isShirt = [](const uint8_t* p) { return p[2] > p[0] + 20 && p[2] > p[1]; };
    int crest = 0, crestUnworn = 0, crestOrange = 0, crestDark = 0, crestBareOrange = 0, shirtBare = 0, shirtWorn = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            const uint8_t* p = worn.At(x, y);
            const uint8_t* q = bare.At(x, y);
            shirtBare += isShirt(q);
            shirtWorn += isShirt(p);
            if (ChannelDistance(p, q) <= 6)
                continue;
            ++crest;
            crestUnworn += ChannelDistance(q, unworn.At(x, y)) <= 6;
            crestOrange += isOrange(p);
            crestDark += std::max({q[0], q[1], q[2]}) < 28;
            crestBareOrange += isOrange(q);
        }
    std::printf("the crest: %d pixels, %d orange, %d dark before\n", crest, crestOrange, crestDark);
    EXPECT_GT(crest, 10) << "the emblem shows";
    EXPECT_GT(crestOrange * 10, crest * 9) << "in its colour";
    EXPECT_LT(crestDark * 4, crest) << "the default left the rock, not black";
    EXPECT_EQ(crestUnworn, crest) << "as the crest's own clear texture does";
    EXPECT_EQ(crestBareOrange, 0) << "the rock, not the emblem's colour, before";
    EXPECT_EQ(shirtBare, shirtWorn) << "the picture unchanged";
    effects.Clear();
    EffectClient::EffectExtrasRemove(&effects);
    EffectClient::EffectSetWorld(nullptr);
}

}  // namespace

// The generated humanoid, whole and as the composite's pieces together,
// stands from its soles at the agent's position up to the height the game
// server gives a player's agent, which the collision capsule and the
// camera's look-at take: a model of another size towers over its capsule or
// shows its legs alone when the camera looks at the chest.
static void MeshSpan(const MapGenCharMesh& mesh, float* feet, float* crown) {
    for (const auto& list : mesh.vertices)
        for (const MapGenCharMesh::Vertex& v : list)
            *feet = std::max(*feet, v.p[2]), *crown = std::min(*crown, v.p[2]);  // up is -z
}

TEST(MainCharArtTest, TheHumanoidAndItsPiecesStandAsTallAsAPlayersAgent) {
    const auto span = MeshSpan;
    float feet = -1e9f, crown = 1e9f;
    span(MapGenHumanMesh(), &feet, &crown);
    EXPECT_NEAR(feet, 0.0f, 0.5f) << "the whole model";
    EXPECT_NEAR(-crown, MAIN_CHAR_HEIGHT, 2.0f) << "the whole model";
    float pieceFeet = -1e9f, pieceCrown = 1e9f;
    for (uint32_t part = 0; part < MAIN_CHAR_PARTS; ++part)
        span(MapGenHumanPartMesh(static_cast<MainCharPart>(part)), &pieceFeet, &pieceCrown);
    EXPECT_NEAR(pieceFeet, 0.0f, 0.5f) << "the composite's pieces";
    EXPECT_NEAR(-pieceCrown, MAIN_CHAR_HEIGHT, 2.0f) << "the composite's pieces";
    // The skeleton the pieces are merged onto carries the head below the crown.
    const std::vector<MapGenBone> bones = MapGenHumanBones();
    EXPECT_GT(-bones[HB_HEAD].at[2], 0.8f * MAIN_CHAR_HEIGHT);
    EXPECT_LT(-bones[HB_HEAD].at[2], MAIN_CHAR_HEIGHT);
}

// The creature species' beast likewise stands from its paws up to the
// height the game server gives its agent, which the agent selection, the
// missiles' hit point and the point over its head take: with a lower one
// they end at its back, below its head.
TEST(MainCharArtTest, TheBeastStandsAsTallAsACreaturesAgent) {
    float feet = -1e9f, crown = 1e9f;
    MeshSpan(MapGenBeastMesh(), &feet, &crown);
    EXPECT_NEAR(feet, 0.0f, 0.5f);
    EXPECT_NEAR(-crown, MAIN_CHAR_BEAST_HEIGHT, 2.0f);
    const std::vector<MapGenBone> bones = MapGenBeastBones();
    EXPECT_GT(-bones[BB_HEAD].at[2], 0.7f * MAIN_CHAR_BEAST_HEIGHT);
    EXPECT_LT(-bones[BB_HEAD].at[2], MAIN_CHAR_BEAST_HEIGHT);
}
