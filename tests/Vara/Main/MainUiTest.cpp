// The interface as the play runs it, on a null device: the frame layer and
// the UI root started on the device, the scene of each view swapped in by
// the view's broadcast, each scene's first frame (placed by an update, then
// drawn) told once, and everything gone again at the stop, so that a second
// play can start it anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/File.h"
#include "Vara/Main/MainCharScenes.h"
#include "Vara/Main/MainPlayCreate.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Vara/Main/MainTestTexts.h"

namespace {

std::vector<uint32_t> s_drawn;
void Drawn(uint32_t scene) { s_drawn.push_back(scene); }

class MainUiTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        FileStartup();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        // The interface's art loads through the texture modules, as in the
        // program (the files are missing here: the art stays empty).
        GrTextureModulesStartup();
        CTexAssets::Install();
        UiReset();
        s_drawn.clear();
        // The frame layer's input handlers go to the thread's event context.
        static const bool started = (EvtStartup(), true);
        (void)started;
        EvtContext* events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(events);
        m_props = EvtContextGetPropContext(events);
        PropContextSet(m_props);
        // The texts load into this thread's context, as on the client thread.
        m_texts = std::make_unique<CMainTestTexts>(m_root);
    }
    void TearDown() override {
        MainUiStop();
        MainCharScenesStop();
        CMainTestTexts::FinishLoads();
        if (m_props) {
            PropContextSet(nullptr);
            PropContextDestroy(m_props);
        }
        m_texts.reset();
        UiReset();
        CTexAssets::Uninstall();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    PropContext* m_props = nullptr;
    std::unique_ptr<CMainTestTexts> m_texts;
    // One frame as the view runs it: the update step, then the draw.
    static void Frame() {
        MainUiFrameUpdate(nullptr, View::ViewStepArgs{16, 0.016f, 0.016f, 0.016f});
        MainUiFrameRender();
    }
    static void ChangeView(uint32_t from, uint32_t to) {
        View::ViewChangedMsg msg{from, to};
        FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
    }
    static uint32_t Scene() { return FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE); }
};

TEST_F(MainUiTest, EachScenesFirstFrameIsToldOnceAfterItIsPlacedAndDrawn) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(MainUiStart(nullptr, 640, 480, Drawn)) << "no device, no interface";
    EXPECT_FALSE(MainUiIsRunning());
    ASSERT_TRUE(MainUiStart(device, 640, 480, Drawn));
    // The character scenes' hosts, as the play starts them.
    MainCharScenesStart();
    EXPECT_FALSE(MainUiStart(device, 640, 480, Drawn)) << "started once";
    ASSERT_TRUE(FrameIsInitialized());
    ASSERT_NE(UiRootFrame(), 0u);
    EXPECT_TRUE(UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE);
    // The root alone: no scene, nothing told.
    Frame();
    EXPECT_TRUE(s_drawn.empty());

    ChangeView(View::VIEWS, View::VIEW_CHAR_SELECT);
    const uint32_t select = Scene();
    ASSERT_NE(select, 0u);
    // Drawn before any update placed it: not its first frame yet.
    MainUiFrameRender();
    EXPECT_TRUE(s_drawn.empty());
    Frame();
    ASSERT_EQ(s_drawn, std::vector<uint32_t>{select});
    // The device's frame held the scene: the draw list is the one the
    // printers read, with the root's viewport.
    EXPECT_GE(FrameDrawListGet().commandCount, 1u);
    Frame();
    Frame();
    EXPECT_EQ(s_drawn.size(), 1u) << "once per scene";

    ChangeView(View::VIEW_CHAR_SELECT, View::VIEW_GAMEPLAY);
    const uint32_t gameplay = Scene();
    ASSERT_NE(gameplay, select);
    Frame();
    EXPECT_EQ(s_drawn, (std::vector<uint32_t>{select, gameplay}));

    // The stop takes the root, the frame layer and the hooks down; frames
    // after it do nothing, and the interface starts again.
    MainUiStop();
    EXPECT_FALSE(MainUiIsRunning());
    EXPECT_FALSE(FrameIsInitialized());
    EXPECT_FALSE(UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE);
    Frame();
    MainUiStop();
    MainCharScenesStop();
    ASSERT_TRUE(MainUiStart(device, 640, 480, Drawn));
    MainCharScenesStart();
    ChangeView(View::VIEWS, View::VIEW_CHAR_SELECT);
    Frame();
    EXPECT_EQ(s_drawn.size(), 3u);
}

std::vector<std::string> s_createLines;
void CreateLine(const char* text) { s_createLines.push_back(text); }

// The run's walk through the character-create scene the root shows: one
// step a frame, each chosen on and passed by its Next, until the name's
// Next leaves the steps; the choices are what the scene's host answers.
// A Next that does not move the scene on ends the walk with its line, and
// so does a scene that goes.
TEST_F(MainUiTest, TheCreationWalkChoosesOnEveryStepAndEndsWithTheLastNextOrWhereItCannotGoOn) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(MainUiStart(device, 640, 480, Drawn));
    // The scenes' texts and hosts, as the play starts them.
    MainCharScenesStart();
    const struct {
        const char* what;
        bool disableNext;  // after the third step
        bool leave;        // the view leaves after the third step
        MainCreateWalk end;
        size_t steps;
        const char* last;
    } cases[] = {
        {"whole road", false, false, MainCreateWalk::SENT, 10, "Vl2: character create step 10 of 10, name: Tamsin: Next"},
        {"next disabled", true, false, MainCreateWalk::STUCK, 4,
         "Vl2: character create stopped at step 4: its Next did not move on"},
        {"scene gone", false, true, MainCreateWalk::STUCK, 3, "Vl2: the character-create scene went before its last step"},
    };
    for (const auto& c : cases) {
        ChangeView(View::VIEW_CHAR_SELECT, View::VIEW_CHAR_CREATE);
        const uint32_t scene = Scene();
        ASSERT_TRUE(FrameHasClass(scene, ScnCharCreateProc)) << c.what;
        s_createLines.clear();
        MainPlayCreateBegin(scene, u"Tamsin");
        EXPECT_EQ(MainPlayCreateChoices().race, 2u) << "the scene's default before the first step";
        MainCreateWalk walk = MainCreateWalk::WALKING;
        for (unsigned frame = 0; frame < 30 && walk == MainCreateWalk::WALKING; ++frame) {
            walk = MainPlayCreateStep(CreateLine);
            if (frame == 2 && c.disableNext)
                FrameEnable(FrameGetChild(scene, SCN_CHAR_CREATE_NEXT), false);
            if (frame == 2 && c.leave)
                ChangeView(View::VIEW_CHAR_CREATE, View::VIEW_CHAR_SELECT);
        }
        EXPECT_EQ(walk, c.end) << c.what;
        EXPECT_EQ(MainPlayCreateStep(CreateLine), MainCreateWalk::IDLE) << c.what;
        const size_t steps = static_cast<size_t>(std::count_if(s_createLines.begin(), s_createLines.end(), [](const std::string& l) {
            return l.rfind("Vl2: character create step ", 0) == 0;
        }));
        EXPECT_EQ(steps, c.steps) << c.what;
        ASSERT_FALSE(s_createLines.empty()) << c.what;
        EXPECT_EQ(s_createLines.back(), c.last) << c.what;
        if (c.end == MainCreateWalk::SENT) {
            EXPECT_FALSE(FrameIsEnabled(scene)) << "the last Next leaves the steps";
            const MainCreateChoices& choices = MainPlayCreateChoices();
            EXPECT_EQ(choices.race, 3u);
            EXPECT_EQ(choices.sex, 1u);
            EXPECT_EQ(choices.profession, 2u);
            EXPECT_EQ(choices.appearance[28], 160u);
            EXPECT_EQ(choices.answerCount, MAIN_CREATE_ANSWERS);
            ChangeView(View::VIEW_CHAR_CREATE, View::VIEW_CHAR_SELECT);
        }
    }
}

}  // namespace
