// The interface as the play runs it, on a null device: the frame layer and
// the UI root started on the device, the scene of each view swapped in by
// the view's broadcast, each scene's first frame (placed by an update, then
// drawn) told once, and everything gone again at the stop, so that a second
// play can start it anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/File.h"
#include "Services/Script/ScriptUtil.h"
#include "Services/Token/Token.h"
#include "Vara/Main/MainCharScenes.h"
#include "Vara/Main/MainPlayCreate.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestTempFolder.h"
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
            EXPECT_EQ(choices.appearance[28], 12u);
            EXPECT_EQ(choices.answerCount, MAIN_CREATE_ANSWERS);
            ChangeView(View::VIEW_CHAR_CREATE, View::VIEW_CHAR_SELECT);
        }
    }
}

// A sequence file whose scripts, one per command, set the token variable
// "Heard" to the command's name.
void WriteSequence(const std::string& path, std::initializer_list<const char*> commands) {
    CinTest::SceneBuilder b;
    b.Sequence(0x10, 60);
    for (const char* command : commands) {
        std::vector<uint8_t> code;
        for (uint64_t token : {Token64(command).Bits(), Token64("Heard").Bits()}) {
            code.insert(code.end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
            for (int i = 0; i < 8; ++i)
                code.push_back(static_cast<uint8_t>(token >> (8 * i)));
        }
        code.insert(code.end(), {SOP_CALL, Cinema::SCRIPT_SET_VARIABLE, 0, SOP_END});
        b.Script(Token64(command).Bits(), code);
    }
    CinTest::WriteFile(path, b.Write());
}

uint64_t Heard(Cinema::CScene* sequence) {
    uint64_t token = 0;
    sequence->GetVariableToken(Token64("Heard").Bits(), &token);
    return token;
}
float Number(Cinema::CScene* sequence, const char* name) {
    float number = 0;
    sequence->GetVariableNumber(Token64(name).Bits(), &number);
    return number;
}

// The model renderer's time-of-day constant, as the renderer and the
// device's shaders hold it.
std::vector<float> DayConstant() {
    float model[4];
    GrModelGetGlobalShaderConstant(ENV_TIME_OF_DAY_CONSTANT, model);
    uint32_t count = 0;
    const Dx9ShaderConstant* records = nullptr;
    Dx9ShaderGetGlobalConstants(&count, &records);
    const float* device = Dx9ShaderFindConstant(ENV_TIME_OF_DAY_CONSTANT, 0, nullptr, nullptr, count, records);
    std::vector<float> both(model, model + 4);
    if (device)
        both.insert(both.end(), device, device + 4);
    return both;
}

std::string g_sequenceFolder;

// Frames of the interface and the cinema context until the sequence is
// ready or the frames run out (the file is read by the platform's workers).
bool FramesUntil(Cinema::CScene* sequence, uint32_t state, void (*frame)()) {
    for (int i = 0; i < 300 && sequence->GetState() < state; ++i) {
        Cinema::CinemaContextGet()->Update(0.016f);
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return sequence->GetState() >= state;
}

// The character screens on the client's own hosts: the select screen lights
// the model renderer for the day (its table and the device's, which the
// shaders read) and its background sequence hears "QueryModel" at a new
// selection and the rotation widget's yaw every frame; the create screen's
// commands, staging tokens and doll values reach the set's sequences, which
// go with the screen.
TEST_F(MainUiTest, TheCharacterScreensLightTheRendererAndTheirSequencesHearTheirCommandsAndValues) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(MainUiStart(device, 640, 480, Drawn));
    MainCharScenesStart();
    Cinema::CinemaContextGet()->Init();
    CTestTempFolder folder;
    g_sequenceFolder = folder.Path() + "/";
    WriteSequence(g_sequenceFolder + "select", {"QueryModel"});
    const std::string select = g_sequenceFolder + "select";
    const std::u16string selectPath(select.begin(), select.end());
    MainCharScenesSetSelectSequenceFile(selectPath.c_str());
    const float dusk[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    GrModelSetGlobalShaderConstant(ENV_TIME_OF_DAY_CONSTANT, dusk);

    ChangeView(View::VIEWS, View::VIEW_CHAR_SELECT);
    EXPECT_EQ(DayConstant(), std::vector<float>(8, 1.0f));
    ASSERT_FALSE(Cinema::CinemaContextGet()->GetScenes().IsEmpty());
    Cinema::CScene* background = Cinema::CinemaContextGet()->GetScenes().Head();
    ASSERT_TRUE(FramesUntil(background, Cinema::SCENE_STATE_PLAYING, Frame));
    ScnDollRotationSetAngle(FrameGetChild(Scene(), SCN_CHAR_SELECT_ROTATION), 0.75f);
    Frame();
    EXPECT_FLOAT_EQ(Number(background, "dollayaw"), 0.75f);
    EXPECT_EQ(Heard(background), 0u);
    // The list comes again (empty here): a new selection asks for the model.
    FrameBroadcastMsg(View::VARA_MSG_CHAR_DELETE_DONE, nullptr, nullptr);
    EXPECT_EQ(Heard(background), Token64("QueryModel").Bits());

    ScnCharCreateSequenceHost files = {};
    files.filePath = [](uint32_t fileId, char16_t* path, unsigned chars) {
        CinTest::FileIdPathIn(g_sequenceFolder, fileId, path, chars);
    };
    ScnCharCreateSequenceSetHost(files);
    WriteSequence(g_sequenceFolder + std::to_string(SCN_CINEMA_FILE_CREATE_BASE), {"StartRace", "End"});
    WriteSequence(g_sequenceFolder + std::to_string(SCN_CINEMA_FILE_CREATE_PROFESSION[1]), {"Next"});
    CharCreateLoadSequences();
    Cinema::CScene* base = CharCreateSequence(0);
    Cinema::CScene* profession = CharCreateSequence(1);
    ASSERT_TRUE(base && profession);
    ASSERT_TRUE(FramesUntil(base, Cinema::SCENE_STATE_READY, Frame));
    ASSERT_TRUE(FramesUntil(profession, Cinema::SCENE_STATE_READY, Frame));

    ChangeView(View::VIEW_CHAR_SELECT, View::VIEW_CHAR_CREATE);
    const uint32_t create = Scene();
    ScnCharCreateState state{};
    ASSERT_TRUE(ScnCharCreateGetState(create, &state)) << "the root's scene is the live scene";
    EXPECT_EQ(Heard(base), Token64("StartRace").Bits());
    Cinema::CinemaContextGet()->Update(0.016f);
    EXPECT_TRUE(base->IsPlaying()) << "the race step plays the base sequence";
    uint64_t staging = 0;
    base->GetVariableToken(Token64("RaceGenderS").Bits(), &staging);
    EXPECT_EQ(staging, ScnCharCreateStagingCode(u"base", 2, 0));
    ScnDollRotationSetAngle(FrameGetChild(create, SCN_CHAR_CREATE_ROTATION), 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(Number(profession, "dollayaw"), 0.5f);
    EXPECT_FLOAT_EQ(Number(profession, "dollascale"), 1.0f);
    // Skip leaves race and sex for the profession's sequence.
    FrameSendMsg(FrameGetChild(create, SCN_CHAR_CREATE_SKIP), FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_EQ(Heard(base), Token64("End").Bits());
    EXPECT_EQ(Heard(profession), Token64("Next").Bits());
    profession->GetVariableToken(Token64("RaceGenderS").Bits(), &staging);
    EXPECT_EQ(staging, ScnCharCreateStagingCode(u"raceSex", 2, 0));
    EXPECT_NE(staging, 0u);

    ChangeView(View::VIEW_CHAR_CREATE, View::VIEW_CHAR_SELECT);
    Frame();
    EXPECT_EQ(CharCreateSequence(0), nullptr) << "the set's sequences went with the screen";
    ScnCharCreateSequenceSetHost({});
    MainUiStop();
    MainCharScenesStop();
    Cinema::CinemaContextGet()->Shutdown();
}

}  // namespace
