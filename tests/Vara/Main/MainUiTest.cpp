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
#include "Core/Common/Random.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/EvtGr/EvtGr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/File.h"
#include "Services/Script/ScriptUtil.h"
#include "Services/Token/Token.h"
#include "Vara/Main/MainCharScenes.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "Vara/Ui/Services/Pvp/PvpScoreboardController.h"
#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/CharCreate/CcContext.h"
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
        // The interface's services keep settings in the preferences, which
        // the program starts before its interface (a fresh one each test).
        PrefReset();
        UiReset();
        s_drawn.clear();
        // The frame layer's input handlers go to the thread's event context.
        // The creation screens draw their random character from the
        // thread's generator, which the program starts with its platform.
        static const bool started = [] {
            EvtStartup();
            if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
                RandomStartup();
            return true;
        }();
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
        // The texture modules go as they came: a later device of this
        // process starts no texture kind this test registered.
        for (uint32_t kind = 0; kind < GR_TEX_KINDS; ++kind)
            GrTexRegisterKind(kind, {});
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

std::vector<std::string> s_createLines;
void CreateLine(const char* text) { s_createLines.push_back(text); }

TEST_F(MainUiTest, EachScenesFirstFrameIsToldOnceAfterItIsPlacedAndDrawn) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(MainUiStart(nullptr, Drawn)) << "no device, no interface";
    EXPECT_FALSE(MainUiIsRunning());
    const uint32_t refs = device->GetRefCount();
    ASSERT_TRUE(MainUiStart(device, Drawn));
    // The event layer holds the interface's device while the interface runs.
    EXPECT_TRUE(EvtGrIsBound());
    EXPECT_EQ(device->GetRefCount(), refs + 1);
    // The character scenes' hosts, as the play starts them.
    MainCharScenesStart(CreateLine);
    EXPECT_FALSE(MainUiStart(device, Drawn)) << "started once";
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
    EXPECT_FALSE(EvtGrIsBound());
    EXPECT_EQ(device->GetRefCount(), refs) << "the stop gives the device back";
    EXPECT_FALSE(FrameIsInitialized());
    EXPECT_FALSE(UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE);
    Frame();
    MainUiStop();
    MainCharScenesStop();
    ASSERT_TRUE(MainUiStart(device, Drawn));
    MainCharScenesStart(CreateLine);
    ChangeView(View::VIEWS, View::VIEW_CHAR_SELECT);
    Frame();
    EXPECT_EQ(s_drawn.size(), 3u);
}

// A press of a step's control: a pointer press on the frame at a path
// under the step's panel.
void Press(uint32_t scene, std::initializer_list<uint32_t> path) {
    uint32_t frame = scene;
    for (const uint32_t code : path) {
        frame = FrameGetChild(frame, code);
        ASSERT_NE(frame, 0u) << "child " << code;
    }
    FrameMouseRecord mouse{};
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
}

unsigned Children(uint32_t frame, uint32_t first) {
    unsigned count = 0;
    while (FrameGetChild(frame, first + count))
        ++count;
    return count;
}

// The character-create scene's steps in this build: the race and sex
// steps lay hit areas over the five races' and two bodies' figures, the
// profession step a grid of nine buttons, each biography step one button
// per answer; a press chooses (a line) and the creation holds it; the
// name step's entry names the character once the name is valid. Every
// creation starts from the scene's defaults.
TEST_F(MainUiTest, TheCreationStepsChooseThroughTheirOwnControlsAndTheNameEntryNamesTheCharacter) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(MainUiStart(device, Drawn));
    MainCharScenesStart(CreateLine);
    ChangeView(View::VIEW_CHAR_SELECT, View::VIEW_CHAR_CREATE);
    const uint32_t scene = Scene();
    ASSERT_TRUE(FrameHasClass(scene, ScnCharCreateProc));
    Frame();
    // The creation began with a drawn character: all five questions answered.
    EXPECT_TRUE(CharCreate::CharCreateContext()->HasCreation());
    EXPECT_EQ(MainCreateStagesChoices().answerCount, MAIN_CREATE_QUESTIONS);
    EXPECT_EQ(Children(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_RACE), 0), 5u);
    EXPECT_EQ(Children(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_SEX), 0), 2u);
    EXPECT_EQ(Children(FrameGetChild(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_PROFESSION), 0), 1), 9u);
    for (uint32_t question = 0; question < MAIN_CREATE_QUESTIONS; ++question)
        EXPECT_EQ(Children(FrameGetChild(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_BIOGRAPHY + question), 0), 1), 3u)
            << "question " << question;
    EXPECT_NE(CharAppearanceGet(FrameGetChild(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_APPEARANCE), 0)), nullptr);
    s_createLines.clear();
    Press(scene, {SCN_CHAR_CREATE_STEP_RACE, 3});
    Press(scene, {SCN_CHAR_CREATE_STEP_SEX, 1});
    Press(scene, {SCN_CHAR_CREATE_STEP_PROFESSION, 0, 2});
    // The third question's third answer replaces the drawn one.
    Press(scene, {SCN_CHAR_CREATE_STEP_BIOGRAPHY + 2, 0, 3});
    EXPECT_EQ(s_createLines, (std::vector<std::string>{"Vl2: character create step 1 of 10: Vessk chosen",
                                                       "Vl2: character create step 2 of 10: Female chosen",
                                                       "Vl2: character create step 3 of 10: Warrior chosen",
                                                       "Vl2: character create step 7 of 10: Third answer chosen"}));
    // The name step's entry (its edit box), as typing tells it.
    const uint32_t name = FrameGetChild(FrameGetChild(FrameGetChild(scene, SCN_CHAR_CREATE_STEP_NAME), 0),
                                        Ui::NAME_CREATOR_ENTRY_CHILD_EDIT);
    ASSERT_NE(name, 0u) << "the name step's edit box";
    CtlEditSetText(name, u"Tamsin");
    FrameNotify(name, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    const MainCreateChoices& choices = MainCreateStagesChoices();
    EXPECT_EQ(choices.race, 3u);
    EXPECT_EQ(choices.sex, 1u);
    EXPECT_EQ(choices.profession, 2u);
    // One answer per question, ascending, the third question's its third.
    ASSERT_EQ(choices.answerCount, MAIN_CREATE_QUESTIONS);
    for (unsigned i = 0; i < choices.answerCount; ++i)
        EXPECT_EQ(choices.answers[i] / 3, i);
    EXPECT_EQ(choices.answers[2], MainCreateStagesAnswerId(2, 2));
    EXPECT_EQ(std::u16string(choices.name), u"Tamsin");
    // A name the rules refuse leaves the last valid one in the creation.
    CtlEditSetText(name, u"T");
    FrameNotify(name, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_EQ(std::u16string(CharCreate::CharCreateContext()->GetName()), u"Tamsin");

    // The creation ends with the screens; a new one has no name.
    ChangeView(View::VIEW_CHAR_CREATE, View::VIEW_CHAR_SELECT);
    MainCharScenesStop();
    EXPECT_FALSE(CharCreate::CharCreateContext()->HasCreation());
    MainCharScenesStart(CreateLine);
    EXPECT_EQ(MainCreateStagesChoices().name[0], u'\0');
}

// The game menu (dialog 0): Return and Exit, top down; Return closes the
// menu, Exit closes it and then asks for the quit.
TEST_F(MainUiTest, TheGameMenusReturnClosesItAndItsExitQuits) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(MainUiStart(device, Drawn));
    static unsigned s_quits = 0;
    s_quits = 0;
    DlgVaraMenuSetQuit([] { ++s_quits; });
    for (const uint32_t button : {DLG_VARA_MENU_RETURN, DLG_VARA_MENU_QUIT}) {
        const uint32_t menu = CtlDialogCreate(UiRootFrame(), 4, 77, 0, DlgVaraMenuProc, nullptr);
        ASSERT_NE(menu, 0u);
        Frame();
        const uint32_t page = CtlDialogGetPageFrame(menu);
        const uint32_t back = FrameGetChild(page, DLG_VARA_MENU_RETURN), exit = FrameGetChild(page, DLG_VARA_MENU_QUIT);
        ASSERT_NE(back, 0u);
        ASSERT_NE(exit, 0u);
        EXPECT_GT(FrameGetScreenRect(back).y0, FrameGetScreenRect(exit).y0) << "Return above Exit";
        FrameNotify(button == DLG_VARA_MENU_RETURN ? back : exit, CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
        // The dialog wipes itself away over a few frames.
        for (int i = 0; i < 120 && FrameIsValid(menu) && !FrameIsDestroying(menu); ++i)
            Frame();
        EXPECT_FALSE(FrameIsValid(menu) && !FrameIsDestroying(menu)) << button;
        EXPECT_EQ(s_quits, button == DLG_VARA_MENU_QUIT ? 1u : 0u) << button;
    }
    DlgVaraMenuSetQuit(nullptr);
}

// The interface's dialog manager runs with the interface: the options key
// (F11 by default) asks for the options through it, and the root frame,
// which the program's start-up put among its listeners, opens them.
TEST_F(MainUiTest, TheOptionsKeyReachesTheRootThroughTheDialogManagerWhileTheInterfaceRuns) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    UiRootSetOptionsPage(FrameDefaultProc);
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    bindings->ReloadActions(nullptr, 0);
    constexpr uint32_t KEY_F11 = 42;
    const auto options = [] { return FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_OPTIONS); };
    ASSERT_TRUE(MainUiStart(device, Drawn));
    EXPECT_TRUE(Ui::DialogManagerGet()->IsStarted());
    EXPECT_EQ(options(), 0u);
    bindings->OnKeyDown(KEY_F11, false);
    bindings->OnKeyUp(KEY_F11);
    EXPECT_NE(options(), 0u) << "the options opened";
    MainUiStop();
    EXPECT_FALSE(Ui::DialogManagerGet()->IsStarted());
    // Stopped, the manager hears the key no more (it would have found no root).
    bindings->OnKeyDown(KEY_F11, false);
    bindings->OnKeyUp(KEY_F11);
    UiRootSetOptionsPage(nullptr);
}

// The interface's portrait manager, PvP scoreboard controller and world-map
// managers start and stop with it; portraits are stepped by the interface's
// advance only while the player is in the game world.
TEST_F(MainUiTest, TheInterfacesServicesRunWithItAndPortraitsAreSteppedOnlyInPlay) {
    CGrDevice* device = Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 640, 480);
    ASSERT_NE(device, nullptr);
    Ui::CPortraitManager* portraits = Ui::PortraitManagerGet();
    portraits->SetModelSource([](uint32_t) -> const char16_t* { return nullptr; });
    ASSERT_TRUE(MainUiStart(device, Drawn));
    EXPECT_TRUE(portraits->IsStarted());
    EXPECT_NE(portraits->GetTarget(false), nullptr) << "the small target on the device";
    EXPECT_TRUE(Ui::Pvp::PvpScoreboardControllerGet()->IsStarted());
    EXPECT_TRUE(Ui::WorldMapManagers::WorldMapManagersGet()->IsStarted());
    Ui::CPortrait* token = portraits->GetPortrait(5, 64, 64, 0, 0);
    ASSERT_TRUE(token);
    portraits->ReleaseToken(&token);
    const View::ViewStepArgs minute = {61000, 61.0f, 0, 0};
    MainUiAdvance(nullptr, minute);
    EXPECT_EQ(portraits->EntryCount(), 1u) << "outside the game world nothing steps the portraits";
    EXPECT_FALSE(Ui::CombatTrackerGet()->IsInitialized());
    MainUiPlayChanged(true);
    EXPECT_TRUE(Ui::CombatTrackerGet()->IsInitialized()) << "combat is recorded in play";
    MainUiAdvance(nullptr, minute);
    EXPECT_EQ(portraits->EntryCount(), 0u) << "a minute after its last token the entry goes";
    MainUiPlayChanged(false);
    EXPECT_FALSE(Ui::CombatTrackerGet()->IsInitialized());
    MainUiStop();
    EXPECT_FALSE(portraits->IsStarted());
    EXPECT_FALSE(Ui::Pvp::PvpScoreboardControllerGet()->IsStarted());
    EXPECT_FALSE(Ui::WorldMapManagers::WorldMapManagersGet()->IsStarted());
    portraits->SetModelSource(nullptr);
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
    ASSERT_TRUE(MainUiStart(device, Drawn));
    MainCharScenesStart(CreateLine);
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

    // A Marren man guardian is being made: the sequences written above.
    CharCreate::CCharCreateContext* creation = CharCreate::CharCreateContext();
    if (!creation->HasCreation()) {
        ASSERT_TRUE(creation->Begin());
    }
    ASSERT_TRUE(creation->SetRace(2));
    ASSERT_TRUE(creation->SetSex(0));
    ASSERT_TRUE(creation->SetProfession(1));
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

