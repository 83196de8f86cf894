// The character screens' staging drawn through the OpenGL back end (Mesa's
// software rasteriser): vl2-cinegen's character-select and character-create
// sequences played by the cinema context through the cinema renderer, their
// camera looking at vl2-mapgen's stage and, as their actor, the base model
// in the look the screens give it (MainCharModel.h): on the select screen
// from the login server's summary of the character, on the create screen
// from the choices so far. Read back and compared with PNG goldens at 2/255
// a channel (VL_UPDATE_GOLDENS=1 writes them again).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Token/Token.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainCharModel.h"
#include "Vara/Main/MainCreateStages.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Support/TestTimeScale.h"
#include "tools/MapGen/MapGenCharArt.h"
#include "tools/ContentServer/ContentSet.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/CpsInt.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectItem.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Main/MainPlayContexts.h"
#include "Vara/Ui/Widgets/HeroDialog/HdPaperDoll.h"
#include "Vara/Ui/Widgets/WebBrowser/WbView.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenStarter.h"
#include "tools/DataGen/DataGenWeb.h"

namespace {

constexpr uint32_t STAGE_WIDTH = 160, STAGE_HEIGHT = 120;

// The content vl2-mapgen and vl2-cinegen write, by the names the archive
// knows the files by; empty when either tool failed.
std::map<std::u16string, std::vector<uint8_t>> GeneratedContent() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("vl-charstage-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::map<std::u16string, std::vector<uint8_t>> content;
    const bool written = std::system((std::string(VL_MAPGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) == 0 &&
                         std::system((std::string(VL_CINEGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) == 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/content", error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(static_cast<uint32_t>(std::stoul(entry.path().filename().string())), 0, name);
        content[name].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(folder);
    if (!written)
        content.clear();
    return content;
}

std::u16string NameOf(uint32_t fileId) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    return name;
}

// The sequence's owner: its one actor is the staged character.
class CStaging final : public Cinema::ISceneNotify {
public:
    bool QueryActorModel(Cinema::CScene*, uint64_t queried, void** model, float* scale) override {
        if (queried != actor || !character)
            return false;
        *model = character;
        *scale = 1.0f;
        return true;
    }
    void* character = nullptr;
    uint64_t actor = 0;
};

// Hero as the login server describes it.
CharSelectSummary HeroSummary() {
    const std::string stored = LoginPeerDefaultSummary(u"Hero");
    CharSelectSummary summary;
    EXPECT_TRUE(CharSelectDecodeSummary(reinterpret_cast<const uint8_t*>(stored.data()),
                                        static_cast<uint32_t>(stored.size()), &summary));
    return summary;
}

class GlMainCharStage : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, STAGE_WIDTH, STAGE_HEIGHT));
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 2;
        JmStartup(&jobs);
        ModelSceneInstall();
        // The model effects carry the looks' material constants.
        ModelFxInstall();
        ModelStartup();
        Cinema::CinemaContextGet()->Init();
        m_renderer.emplace();
        m_started = true;
        static const std::map<std::u16string, std::vector<uint8_t>> content = GeneratedContent();
        m_content = &content;
        ASSERT_FALSE(content.empty()) << "vl2-mapgen and vl2-cinegen write the content";
        for (const auto& [name, bytes] : content)
            m_assets.Add(name, bytes);
        m_renderer->Install();
    }
    void TearDown() override {
        if (m_frameSystem)
            FrameShutdown();
        if (m_started) {
            Unstage();
            ModelAnimFrameSync();
            Cinema::CinemaContextGet()->Shutdown();
            m_renderer->Uninstall();
            // Its camera goes while the device stands.
            m_renderer.reset();
            ModelShutdown();
            ModelFxUninstall();
            ModelSceneUninstall();
            JmShutdown();
            GrMaterialPurgeShaders(true);
            GrTex2dShutdown();
        }
        GrDeviceTest::TearDown();
    }
    // A frame of the cinema: what loads comes in, the models advance, both
    // passes draw over the clear.
    void Frame(uint32_t ms) {
        m_assets.Finish();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, ms / 1000.0f, ms / 1000.0f);
        ModelAnimFrameSync();
        Cinema::CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t clear = 0xFF000000;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        Cinema::CinemaContextGet()->GetScreen()->Measure();
        // The interface's projection, as its frame before leaves it: the
        // characters are drawn through the cinema camera's all the same.
        const float screen[4] = {0, 0, 1024, 768};
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransOrtho(GR_TRANSFORM_PROJECTION, screen, 0, 1);
        m_renderer->Render(0);
        m_renderer->Render(1);
        if (m_interface) {
            // The interface over the stage, as the character screens draw
            // it: in front of whatever depth the stage left.
            GrDeviceSetRenderTarget(nullptr, true);
            GrDeviceClear(GR_CLEAR_DEPTH, &clear);
            FrameUpdate(ms / 1000.0f, 0, 0);
            FrameRender();
        }
        GrDeviceEndFrame();
    }
    // The base model in the look, playing the animation, as the actor of
    // the sequence file, once both have loaded and the sequence plays;
    // null when either fails.
    IModel* Stage(uint32_t sequenceFile, uint64_t actor, const MainCharLook& look, const char* animation) {
        // The stage's art in the light it was made in, as the character
        // screens' scenes set it.
        CpsLightUseBaked();
        m_staging.actor = actor;
        m_staging.character = m_renderer->ModelLoad(NameOf(MAIN_AGENTS_BASE_MODEL_FILE_ID).c_str(), 0, 0);
        IModel* model = Cinema::CRenderer::ModelInstance(m_staging.character);
        if (!model)
            return nullptr;
        MainCharApplyLook(model, look);
        if (std::string(animation) == MAIN_CHAR_ANIM_IDLE) {
            MainCharPlayIdle(model);
        } else {
            ModelAnimPlayDesc play;
            play.Init(Token64(animation).Bits());
            play.flags = 0x80;
            model->PlayAnimation(0, play);
        }
        const auto file = m_content->find(NameOf(sequenceFile));
        if (file == m_content->end())
            return nullptr;
        m_scene = Cinema::CinemaContextGet()->LoadSceneFromImage(
            file->second.data(), static_cast<uint32_t>(file->second.size()), &m_staging);
        if (!m_scene)
            return nullptr;
        for (int i = 0; i < 2000 && (m_scene->GetState() != Cinema::SCENE_STATE_READY || !MainCharLookLoaded(model));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame(0);
        }
        if (m_scene->GetState() != Cinema::SCENE_STATE_READY || !MainCharLookLoaded(model))
            return nullptr;
        // As the screens do once it has loaded: its materials take the look.
        MainCharApplyLook(model, look);
        m_scene->Play(0);
        return model;
    }
    // Frames of ms each, then the picture read back.
    TestImage Shot(int frames, uint32_t ms) {
        for (int i = 0; i < frames; ++i)
            Frame(ms);
        return FrameGlReadBack(m_width, m_height);
    }
    // The device's frame at another size (a window resized: a reset).
    bool Resize(uint32_t width, uint32_t height) {
        GrDeviceSetMetric(GR_MODE_HIDDEN, GR_METRIC_WIDTH, static_cast<int32_t>(width));
        GrDeviceSetMetric(GR_MODE_HIDDEN, GR_METRIC_HEIGHT, static_cast<int32_t>(height));
        m_width = width, m_height = height;
        return GrDeviceApplySettings();
    }
    // A texture target draws with the device's depth buffer, which must be
    // at least the target's size: a larger one is refused (its draws go to
    // the frame, and it reads back what it held). The device's frame grows
    // to cover the target.
    bool CoverTarget(Coord2u size) { return Resize(std::max(m_width, size.x), std::max(m_height, size.y)); }
    // The game's files as the content server serves them (the composite
    // data, its parts' models and textures); the stage's own stay.
    bool ServeGameFiles() {
        std::vector<ContentSetFile> served;
        if (!ContentSetGameFiles(&served))
            return false;
        bool data = false;
        for (const ContentSetFile& file : served) {
            if (file.baseId == COMPOSITE_DATA_FILE_ID)
                data = CompositeDataLoadImage(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
            if (!m_content->count(NameOf(file.baseId)))
                m_assets.Add(NameOf(file.baseId), std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
        }
        return data;
    }
    // Hero's entry as the login server lists it.
    static CharListEntry HeroEntry() {
        const std::string stored = LoginPeerDefaultSummary(u"Hero");
        CharListEntry entry{};
        StrCopy(entry.name, u"Hero", NET_CHARACTER_NAME_CHARS);
        std::memcpy(entry.data, stored.data(), stored.size());
        entry.dataBytes = static_cast<uint32_t>(stored.size());
        return entry;
    }
    void Unstage() {
        ModelAnimFrameSync();
        if (m_scene) {
            m_scene->Stop();
            m_scene->Release();
        }
        m_scene = nullptr;
        if (m_staging.character)
            m_renderer->ModelRelease(m_staging.character);
        m_staging.character = nullptr;
    }
    const std::map<std::u16string, std::vector<uint8_t>>* m_content = nullptr;
    cubetest::CMemoryAssets m_assets;
    std::optional<Cinema::CRenderer> m_renderer;
    CStaging m_staging;
    bool m_interface = false;
    bool m_frameSystem = false;
    uint32_t m_width = STAGE_WIDTH, m_height = STAGE_HEIGHT;
    Cinema::CScene* m_scene = nullptr;
    bool m_started = false;
};

// The golden, 160 x 120: the backdrop, a dusky blue overhead warming to an
// orange glow at the horizon behind the stage; the dark floor below; the
// round stone platform in the middle; on it Hero facing the camera in its
// idle: dark brown hair, skin, a blue shirt with a golden trim, brown
// trousers and dark boots.
TEST_F(GlMainCharStage, HeroStandsOnTheSelectScreensStageInTheLookOfItsSummary) {
    const CharSelectSummary summary = HeroSummary();
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CHAR_SELECT, SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()], look,
                      MAIN_CHAR_ANIM_IDLE));
    const TestImage frame = Shot(20, 40);
    EXPECT_GE(m_renderer->GetCounts().models, 2u) << "the stage and Hero";
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_MAIN_GOLDENS) + "/gl-char-stage.png", 2, 0.002,
                                  "/tmp/vl-gl-char-stage-seen.png"));
}

// The golden, 160 x 120: the stage of gl-char-stage.png, and on it Hero as
// the select screen builds him from the login server's entry: his
// composited character facing the camera in its idle, painted from the
// composite data's parts (grey skin and dark hair, a blue shirt, dark
// boots and, his outfit naming no leg armour, the lighter breeches of the
// lower underlayer).
TEST_F(GlMainCharStage, HeroStandsOnTheSelectScreensStageAsHisCompositedCharacter) {
    ASSERT_TRUE(ServeGameFiles());
    const CharListEntry entry = HeroEntry();
    CharSelectSummary summary;
    ASSERT_TRUE(CharSelectDecodeSummary(entry, &summary));
    CompositePlayer* composite = CharSelectCreateModel(nullptr, entry, true);
    ASSERT_NE(composite, nullptr);
    IModel* model = composite->GetModel();
    ASSERT_NE(model, nullptr);
    m_staging.actor = SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()];
    m_staging.character = m_renderer->ModelAdopt(model);  // the handle takes over the model's reference
    CpsLightUseBaked();
    const auto file = m_content->find(NameOf(SCN_CINEMA_FILE_CHAR_SELECT));
    ASSERT_NE(file, m_content->end());
    m_scene = Cinema::CinemaContextGet()->LoadSceneFromImage(file->second.data(),
                                                             static_cast<uint32_t>(file->second.size()), &m_staging);
    ASSERT_NE(m_scene, nullptr);
    for (int i = 0; i < 4000 && (m_scene->GetState() != Cinema::SCENE_STATE_READY || !composite->IsReady()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CompositeAdvance();
        Frame(0);
    }
    ASSERT_EQ(m_scene->GetState(), Cinema::SCENE_STATE_READY);
    ASSERT_TRUE(composite->IsReady());
    m_scene->Play(0);
    const TestImage frame = Shot(20, 40);
    EXPECT_GE(m_renderer->GetCounts().models, 2u) << "the stage and Hero";
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_MAIN_GOLDENS) + "/gl-char-stage-composite.png", 2, 0.002,
                                  "/tmp/vl-gl-char-stage-composite-seen.png"));
    Unstage();
    composite->Release();
    CompositePoolShutdown();
    CompositeDataUnload();
}

// The select screen keeps its stage between frames: the picture is the
// golden of the stage drawn every frame, the stage is not drawn again while
// nothing it is drawn with changes, and another projection of the camera,
// another time of day or a frame of another size draws it again: the kept picture then equals the one drawn
// in full (the same animation time: frames of 0 ms).
TEST_F(GlMainCharStage, TheKeptStageIsTheSamePictureAndIsDrawnAgainWhenWhatItIsDrawnWithChanges) {
    const CharSelectSummary summary = HeroSummary();
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    m_renderer->KeepScenery(true);
    ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CHAR_SELECT, SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()], look,
                      MAIN_CHAR_ANIM_IDLE));
    const TestImage kept = Shot(20, 40);
    EXPECT_GE(m_renderer->GetCounts().models, 2u) << "the stage and Hero";
    EXPECT_TRUE(TestMatchesGolden(kept, std::string(VL_MAIN_GOLDENS) + "/gl-char-stage.png", 2, 0.002,
                                  "/tmp/vl-gl-char-stage-kept-seen.png"));
    const unsigned draws = m_renderer->SceneryDraws();
    EXPECT_GE(draws, 1u);
    Shot(5, 40);
    EXPECT_EQ(m_renderer->SceneryDraws(), draws) << "Hero idles: the stage is kept";

    // Each change: the kept frame, then the same frame drawn in full.
    const auto keptAndDrawn = [&](TestImage* keptShot, TestImage* drawnShot) {
        *keptShot = Shot(1, 0);
        m_renderer->KeepScenery(false);
        *drawnShot = Shot(1, 0);
        m_renderer->KeepScenery(true);
        Frame(0);  // kept again
    };
    // The picture in a region of the frame: the camera's projection
    // changes (as its field of view would).
    TestImage regionKept, regionDrawn;
    Cinema::CinemaContextGet()->GetScreen()->SetDisplayRegion(0.25f, 0.25f, 1.0f, 1.0f);
    keptAndDrawn(&regionKept, &regionDrawn);
    EXPECT_GT(m_renderer->SceneryDraws(), draws) << "the camera's projection changed";
    EXPECT_GT(TestImageDifference(kept, regionDrawn, 16), 0.05) << "another projection, another picture";
    EXPECT_LE(TestImageDifference(regionKept, regionDrawn, 2), 0.002) << "the stage drawn again for the camera";

    // Night on the stage: the time-of-day constant its shaders read.
    const unsigned beforeNight = m_renderer->SceneryDraws();
    const float night[4] = {0, 0, 0, 0};
    GrModelSetGlobalShaderConstant(ENV_TIME_OF_DAY_CONSTANT, night);
    TestImage nightKept, nightDrawn;
    keptAndDrawn(&nightKept, &nightDrawn);
    EXPECT_GT(m_renderer->SceneryDraws(), beforeNight) << "the time of day changed";
    EXPECT_LE(TestImageDifference(nightKept, nightDrawn, 2), 0.002) << "the stage drawn again at night";

    const unsigned beforeResize = m_renderer->SceneryDraws();
    ASSERT_TRUE(Resize(STAGE_WIDTH + 64, STAGE_HEIGHT + 40));
    TestImage largerKept, largerDrawn;
    keptAndDrawn(&largerKept, &largerDrawn);
    EXPECT_GT(m_renderer->SceneryDraws(), beforeResize) << "the frame's size changed";
    EXPECT_EQ(largerKept.width, static_cast<int>(STAGE_WIDTH + 64));
    EXPECT_LE(TestImageDifference(largerKept, largerDrawn, 2), 0.002) << "the stage drawn again at the new size";
}

// The creation's doll in its profession's sequence, in the look of the
// choices: the golden is the run's creation (race 3, a tall one, the body
// slider at 12) on the stage, standing a head taller than Hero; a small one
// of profession 5 is another picture. The doll wears the look of the
// choices: the tall one's grey-blue skin and its profession's red shirt
// with a grey trim, which hold over the idle it plays.
TEST_F(GlMainCharStage, TheCreationsDollStandsOnTheStageInTheSizeOfTheChoices) {
    struct Choice {
        uint32_t race, profession;
        uint8_t skin, hair, body;
    };
    const Choice choices[] = {{3, 2, 1, 2, 12}, {0, 5, 0, 3, 7}};
    TestImage shots[2];
    for (int c = 0; c < 2; ++c) {
        uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES] = {};
        appearance[CHAR_APPEARANCE_SKIN_COLOR] = choices[c].skin;
        appearance[CHAR_APPEARANCE_HAIR_COLOR] = choices[c].hair;
        appearance[CHAR_APPEARANCE_BODY] = choices[c].body;
        MainCharLook look;
        MainCharLookFromChoices(choices[c].race, choices[c].profession, appearance, &look);
        ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CREATE_PROFESSION[choices[c].profession], SCN_CINEMA_ACTOR_CREATE_DOLL, look,
                          MAIN_CHAR_ANIM_IDLE))
            << c;
        shots[c] = Shot(20, 40);
        Unstage();
    }
    EXPECT_TRUE(TestMatchesGolden(shots[0], std::string(VL_MAIN_GOLDENS) + "/gl-char-create.png", 2, 0.002,
                                  "/tmp/vl-gl-char-create-seen.png"));
    EXPECT_GT(TestImageDifference(shots[0], shots[1], 16), 0.03) << "another choice, another doll";
}

// The golden, 160 x 120: the creation's doll as the character-create
// screen stands it, the tour's creation (race 3, sex 1, hair style 1) in
// the Warrior's sequence: its composited character in its idle, painted
// from the composite data's parts. A look changed on the screen (another
// hair style and face) is repainted on the same doll: another picture.
TEST_F(GlMainCharStage, TheCreationsDollStandsAsItsCompositedCharacter) {
    ASSERT_TRUE(ServeGameFiles());
    CpsLightUseBaked();
    const auto file = m_content->find(NameOf(SCN_CINEMA_FILE_CREATE_PROFESSION[2]));
    ASSERT_NE(file, m_content->end());
    uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES] = {};
    appearance[7] = 3;
    appearance[16] = 1;
    appearance[27] = 3;
    appearance[29] = 1;
    CompositePlayer* composite = MainCharCreateComposite(appearance);
    ASSERT_NE(composite, nullptr);
    // Dressed in the starter set as the creation dresses it (no content's
    // dyes here: the armour in its own colours), each over the skin it hides.
    for (const char* armour : {"starterchest", "starterlegs", "starterfeet"})
        MainCharWearArmour(composite, Token64(armour).Bits(), {0, 0, 0, 0});
    Token64 worn[COMPOSITE_COMPONENT_TYPES];
    composite->GetComponentTokens(worn);
    EXPECT_TRUE(worn[9] == Token64("starterchest") && worn[12] == Token64("starterlegs") &&
                worn[8] == Token64("starterfeet"));
    IModel* model = composite->GetModel();
    ASSERT_NE(model, nullptr);
    MainCharPlayIdle(model);
    m_staging.actor = SCN_CINEMA_ACTOR_CREATE_DOLL;
    m_staging.character = m_renderer->ModelAdopt(model);  // the handle takes over the model's reference
    m_scene = Cinema::CinemaContextGet()->LoadSceneFromImage(file->second.data(),
                                                             static_cast<uint32_t>(file->second.size()), &m_staging);
    ASSERT_NE(m_scene, nullptr);
    // Until the scene has loaded (before it plays) and the doll is painted.
    auto settle = [&](bool scene) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(20000));
        while (((scene && m_scene->GetState() != Cinema::SCENE_STATE_READY) || !composite->IsReady()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CompositeAdvance();
            Frame(0);
        }
    };
    settle(true);
    ASSERT_EQ(m_scene->GetState(), Cinema::SCENE_STATE_READY);
    ASSERT_TRUE(composite->IsReady());
    m_scene->Play(0);
    const TestImage first = Shot(20, 40);
    EXPECT_TRUE(TestMatchesGolden(first, std::string(VL_MAIN_GOLDENS) + "/gl-char-create-composite.png", 2, 0.002,
                                  "/tmp/vl-gl-char-create-composite-seen.png"));

    appearance[16] = 2;
    appearance[12] = 1;
    CompositeAppearance look;
    ASSERT_TRUE(MainCharCompositeOfChoices(appearance, &look));
    composite->SetAppearance(look);
    EXPECT_TRUE(composite->HasWork()) << "the new head parts wait for their paint";
    settle(false);
    ASSERT_TRUE(composite->IsReady());
    const TestImage second = Shot(20, 40);
    EXPECT_GT(TestImageDifference(first, second, 16), 0.0) << "another hair style and face on the same doll";
    Unstage();
    composite->Release();
    CompositePoolShutdown();
    CompositeDataUnload();
}

// A walking character moves: two pictures a quarter of a second apart
// differ where the character stands and not in the stage around it (the
// backdrop's corner overhead, the floor's at the lower left).
TEST_F(GlMainCharStage, AWalkingCharactersPixelsChangeAndTheStagesDoNot) {
    const CharSelectSummary summary = HeroSummary();
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CHAR_SELECT, SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()], look,
                      MAIN_CHAR_ANIM_WALK));
    const TestImage before = Shot(20, 40);
    const TestImage after = Shot(1, 250);
    const auto region = [](const TestImage& image, int x, int y, int w, int h) { return image.Crop(x, y, w, h); };
    EXPECT_GT(TestImageDifference(region(before, 50, 20, 60, 90), region(after, 50, 20, 60, 90), 16), 0.01)
        << "the character's pixels";
    EXPECT_EQ(TestImageDifference(region(before, 0, 0, 40, 40), region(after, 0, 0, 40, 40), 2), 0.0)
        << "the backdrop's";
    EXPECT_EQ(TestImageDifference(region(before, 0, 100, 30, 20), region(after, 0, 100, 30, 20), 2), 0.0)
        << "the floor's";
}

// Bad art served in the character's place: the humanoid's model with one
// vertex of its skin bound to a bone past its skeleton. The model file's
// check drops that mesh and keeps the rest, so the select screen stages
// Hero without his skin, in his clothes; the
// cause and the drop are each logged once, whatever the frames after, and
// nothing crashes.
TEST_F(GlMainCharStage, AModelWithABoneIndexPastItsSkeletonDropsTheMeshAndIsLoggedOnce) {
    static std::vector<std::string>* s_errors = nullptr;
    std::vector<std::string> errors;
    s_errors = &errors;
    const auto collect = [](int severity, const char16_t* text) {
        if (!s_errors || severity > LOG_ERROR)
            return;
        char line[512];
        StrConvertWideToUtf8(line, text, sizeof line);
        s_errors->push_back(line);
    };
    LogRegisterCallback(collect);
    MapGenCharMesh mesh = MapGenHumanMesh();
    ASSERT_FALSE(mesh.vertices[0].empty());
    const std::vector<MapGenBone> bones = MapGenHumanBones();
    mesh.vertices[0][0].bone = static_cast<uint8_t>(bones.size() + 3);
    // The humanoid's own colours: skin, hair, a blue shirt, trousers, boots, belt.
    const float colours[MAIN_CHAR_SLOTS][3] = {{0.86f, 0.66f, 0.52f}, {0.26f, 0.17f, 0.1f}, {0.22f, 0.36f, 0.62f},
                                               {0.38f, 0.31f, 0.22f}, {0.24f, 0.16f, 0.1f}, {0.7f, 0.55f, 0.2f}};
    const uint32_t textures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_SKIN_TEXTURE_ID,  MAIN_CHAR_SKIN_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
    m_assets.Add(NameOf(MAIN_AGENTS_BASE_MODEL_FILE_ID),
                 MapGenCharModelFile("Char", bones, mesh, colours, textures, MapGenHumanClips()));

    const CharSelectSummary summary = HeroSummary();
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CHAR_SELECT, SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()], look,
                      MAIN_CHAR_ANIM_IDLE));
    Shot(20, 40);
    EXPECT_GE(m_renderer->GetCounts().models, 2u) << "the stage and Hero";
    const TestImage later = Shot(10, 40);
    LogUnregisterCallback(collect);
    s_errors = nullptr;
    unsigned cause = 0, drop = 0;
    const std::string past = "a vertex names a bone past the mesh's " + std::to_string(bones.size()) + " bindings";
    for (const std::string& line : errors) {
        cause += line.find(past) != std::string::npos;
        drop += line.find("mesh 0 dropped") != std::string::npos;
    }
    EXPECT_EQ(cause, 1u);
    EXPECT_EQ(drop, 1u);
    EXPECT_EQ(errors.size(), 2u);
    // Hero still stands there in his clothes: the blue shirt in the middle.
    unsigned blue = 0;
    for (int y = 0; y < static_cast<int>(STAGE_HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(STAGE_WIDTH); ++x) {
            const uint8_t* p = later.At(x, y);
            blue += p[2] > p[0] + 40 && p[2] > p[1] + 10 && p[2] > 90;
        }
    EXPECT_GT(blue, 20u) << "the shirt";
}

// A button's plate: a light stone quad over the frame, drawn as the
// interface draws its art.
void PlateProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT)
        CtlAddSolidQuad(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect, 0xFFC0B090, 0);
    FrameDefaultProc(hdr, in, out);
}

// The select screen's plates over its stage, frame after frame: the stage's
// materials leave culling on behind the interface's back, and the plates
// (two triangles the interface's projection turns over) must still show.
// The golden: the stage and Hero as gl-char-stage.png, with two light stone
// plates along the bottom, at the left and at the right.
TEST_F(GlMainCharStage, TheSelectScreensButtonPlatesShowOverItsStage) {
    FrameStartForClient(STAGE_WIDTH, STAGE_HEIGHT);
    m_frameSystem = true;
    FrameSetUiSize(static_cast<float>(STAGE_WIDTH), static_cast<float>(STAGE_HEIGHT), 1.0f);
    const Rect2f plates[2] = {{8, 6, 48, 20}, {112, 6, 152, 20}};
    uint32_t frames[2];
    for (int i = 0; i < 2; ++i) {
        frames[i] = FrameCreate(FrameGetRootId(), 0, 0, PlateProc, nullptr);
        FrameSetPosSize(frames[i], Coord2f{plates[i].x0, plates[i].y0},
                        Coord2f{plates[i].x1 - plates[i].x0, plates[i].y1 - plates[i].y0});
        FrameShow(frames[i], true);
    }
    const CharSelectSummary summary = HeroSummary();
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    ASSERT_TRUE(Stage(SCN_CINEMA_FILE_CHAR_SELECT, SCN_CINEMA_ACTOR_SELECT_RACE[summary.Race()], look,
                      MAIN_CHAR_ANIM_IDLE));
    m_interface = true;
    const TestImage frame = Shot(20, 40);
    m_interface = false;
    for (const Rect2f& plate : plates) {
        // Rows from the top; the plate's middle is its stone.
        const int x = static_cast<int>((plate.x0 + plate.x1) / 2);
        const int y = static_cast<int>(STAGE_HEIGHT) - static_cast<int>((plate.y0 + plate.y1) / 2);
        EXPECT_NEAR(frame.At(x, y)[0], 0xC0, 4) << "the plate at x " << x;
        EXPECT_NEAR(frame.At(x, y)[1], 0xB0, 4) << "the plate at x " << x;
    }
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_MAIN_GOLDENS) + "/gl-char-stage-plates.png", 2, 0.002,
                                  "/tmp/vl-gl-char-stage-plates-seen.png"));
}

// The appearance dialogs' paper doll: the composited character of the look
// in its own scene, drawn into its texture once loaded and again only when
// its pose changes (closing in); another hair style updates the same
// composite, another sex makes a new one.
TEST_F(GlMainCharStage, ThePaperDollRendersTheCompositedLookAndDrawsAgainOnlyWhenItsPoseChanges) {
    ASSERT_TRUE(ServeGameFiles());
    FrameStartForClient(STAGE_WIDTH, STAGE_HEIGHT);
    m_frameSystem = true;
    FrameSetUiSize(static_cast<float>(STAGE_WIDTH), static_cast<float>(STAGE_HEIGHT), 1.0f);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 0, CaPaperDollProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{STAGE_WIDTH, STAGE_HEIGHT});
    FrameShow(frame, true);
    CaPaperDoll* doll = CaPaperDollGet(frame);
    ASSERT_NE(doll, nullptr);
    uint8_t look[CHAR_APPEARANCES] = {};
    look[7] = 3;
    look[16] = 1;
    look[CHAR_APPEARANCE_INDEX_RACE] = 3;
    look[CHAR_APPEARANCE_INDEX_SEX] = 1;
    doll->SetAppearanceData(look);
    CompositePlayer* first = doll->Composite();
    ASSERT_NE(first, nullptr) << "the look's composite is made with the doll's frame";
    const auto step = [&] {
        m_assets.Finish();
        CompositeAdvance();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.05f, 0.05f);
        ModelAnimFrameSync();
        FrameUpdate(0.05f, 0, 0);
        FrameRender();
        GrDeviceEndFrame();
    };
    const auto until = [&](const auto& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(20000));
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return doll->Renders() > 0 && first->IsReady() && doll->Closeness() == 0.0f; }));
    // Settled (what loads late, the carried models, has come): the same
    // pose and look are not drawn again frame by frame.
    uint32_t last = doll->Renders(), quiet = 0;
    ASSERT_TRUE(until([&] {
        quiet = doll->Renders() == last ? quiet + 1 : 0;
        last = doll->Renders();
        return quiet >= 20;
    }));
    const uint32_t settled = doll->Renders();
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(doll->Renders(), settled);

    doll->SetCloseUp(true);
    ASSERT_TRUE(until([&] { return doll->Closeness() > 0.999f; }));
    EXPECT_GT(doll->Renders(), settled + 2) << "closing in is drawn as it eases";

    doll->SetAppearanceValue(16, 2);
    EXPECT_EQ(doll->Composite(), first) << "the same race and sex update the composite";
    // Held, so that a new composite cannot take the old one's address.
    first->AddRef();
    doll->SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, 0);
    EXPECT_NE(doll->Composite(), nullptr);
    EXPECT_NE(doll->Composite(), first) << "another sex makes a new composite";
    first->Release();
    FrameDestroy(frame);
    CompositePoolShutdown();
    CompositeDataUnload();
}

// The editor's doll grid gives every doll its look again after each choice:
// a doll given the look it shows keeps its picture (nothing drawn again),
// one given another look draws anew; each picture holds the figure. The
// same race and sex update its composite in place; another race or sex
// releases it and makes a new one.
TEST_F(GlMainCharStage, ADollButtonGivenTheLookItShowsKeepsItsPicture) {
    ASSERT_TRUE(ServeGameFiles());
    // The doll's label is a coded text.
    TextStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    CTextMemorySource texts;
    TextSetSource(&texts);
    FrameStartForClient(STAGE_WIDTH, STAGE_HEIGHT);
    m_frameSystem = true;
    FrameSetUiSize(static_cast<float>(STAGE_WIDTH), static_cast<float>(STAGE_HEIGHT), 1.0f);
    // The doll's target needs the device's depth buffer, so a frame at
    // least as large as the target (as the game's window always is); the
    // figure is shaded by the light constants the world or the character
    // screens publish, without which it comes out black and no picture is
    // taken.
    ASSERT_TRUE(Resize(1024, 768));
    CpsLightUseBaked();
    CCharAppearanceDollButton* doll = CtlInstanceCreateChild<CCharAppearanceDollButton>(FrameGetRootId(), 0, 0, nullptr);
    ASSERT_NE(doll, nullptr);
    FrameSetPosSize(doll->m_frameId, Coord2f{0, 0}, Coord2f{128, 128});
    FrameShow(doll->m_frameId, true);
    uint8_t look[CHAR_APPEARANCES] = {};
    look[7] = 1;
    look[CHAR_APPEARANCE_INDEX_RACE] = 2;
    const auto drawn = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(20000));
        while ((doll->RenderState() != 0 || !doll->Renders()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_assets.Finish();
            CompositeAdvance();
            GrTex2dAdvance();
            GrMaterialAdvanceLoads();
            ModelUpdate(0, 0.05f, 0.05f);
            ModelAnimFrameSync();
            FrameUpdate(0.05f, 0, 0);
        }
        return doll->RenderState() == 0 && doll->Renders() > 0;
    };
    doll->SetAppearance(look, 1, 0, false);
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(doll->HasPicture()) << "the figure in the doll's picture";
    const uint32_t renders = doll->Renders();
    doll->SetAppearance(look, 1, 0, false);
    EXPECT_EQ(doll->RenderState(), 0u) << "the same look: no picture due";
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(doll->Renders(), renders);
    look[7] = 2;
    doll->SetAppearance(look, 2, 0, false);
    EXPECT_NE(doll->RenderState(), 0u) << "another look draws anew";
    ASSERT_TRUE(drawn());
    EXPECT_GT(doll->Renders(), renders);
    EXPECT_TRUE(doll->HasPicture());
    EXPECT_EQ(doll->ModelsMade(), 1u) << "the same race and sex update the doll in place";

    // Another sex, then another race (a choice made before the grid
    // rebuilds): the old composite is released, a new one is made, and the
    // picture is drawn again once the new one is ready.
    struct Change {
        uint32_t index;
        uint8_t value;
    };
    for (const Change change : {Change{CHAR_APPEARANCE_INDEX_SEX, 1}, Change{CHAR_APPEARANCE_INDEX_RACE, 3}}) {
        SCOPED_TRACE(change.index);
        CompositePlayer* old = doll->Composite();
        ASSERT_NE(old, nullptr);
        // Held, so that a new composite cannot take the old one's address.
        old->AddRef();
        const uint32_t made = doll->ModelsMade(), before = doll->Renders();
        look[change.index] = change.value;
        doll->SetAppearance(look, 2, 0, false);
        EXPECT_EQ(doll->ModelsMade(), made + 1);
        ASSERT_NE(doll->Composite(), nullptr);
        EXPECT_NE(doll->Composite(), old);
        EXPECT_EQ(old->GetRefCount(), 1u) << "the doll let go of its old composite";
        old->Release();
        EXPECT_EQ(doll->Desc().raceToken, [&] {
            CharModelDesc desc;
            CharConstBuildModelDesc(look, &desc);
            return desc.raceToken;
        }());
        ASSERT_TRUE(drawn());
        EXPECT_TRUE(doll->Composite()->IsReady());
        EXPECT_GT(doll->Renders(), before) << "the new figure's picture";
        EXPECT_TRUE(doll->HasPicture());
    }
    FrameShutdown();
    m_frameSystem = false;
    TextSetSource(nullptr);
    CompositePoolShutdown();
    CompositeDataUnload();
}

}  // namespace

namespace {

// A grid's worth of dolls (more than the scratch sets), each given another
// hair style the moment its paint is in while its model still loads: every
// one comes to be ready and nothing is left scheduled or holding a set.
TEST_F(GlMainCharStage, ACompositeChangedWhileItsModelLoadsPaintsAgainAndBecomesReady) {
    ASSERT_TRUE(ServeGameFiles());
    constexpr unsigned DOLLS = 12;
    constexpr uint32_t HAIR_BYTE = 16;
    static_assert(DOLLS > COMPOSITE_SCRATCH_SET_LIMIT);
    const auto appearanceOf = [](uint8_t hair) {
        uint8_t look[CHAR_APPEARANCES] = {};
        look[HAIR_BYTE] = hair;
        look[CHAR_APPEARANCE_INDEX_RACE] = 2;
        CharModelDesc desc;
        CharConstBuildModelDesc(look, &desc);
        CompositeAppearance appearance;
        ConstCharModelToComposite(desc, &appearance);
        return appearance;
    };
    CompositePlayer* dolls[DOLLS] = {};
    bool changed[DOLLS] = {};
    for (unsigned i = 0; i < DOLLS; ++i) {
        dolls[i] = CompositeCreate(appearanceOf(static_cast<uint8_t>(i % 2)),
                                   COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL |
                                       COMPOSITE_CREATE_LOW_RESOLUTION,
                                   Token64());
        ASSERT_NE(dolls[i], nullptr);
    }
    const auto allReady = [&] {
        for (CompositePlayer* doll : dolls) {
            IModel* model = doll->GetModel();
            const bool ready = model && doll->IsReady() && model->IsLoaded();
            if (model)
                model->Release();
            if (!ready)
                return false;
        }
        return true;
    };
    unsigned caught = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(60000));
    while ((!allReady() || CompositeScheduledCount()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_assets.Finish();
        CompositeAdvance();
        for (unsigned i = 0; i < DOLLS; ++i) {
            if (!changed[i] && dolls[i]->GetUpdateState() == COMPOSITE_STATE_WAIT_MODEL) {
                dolls[i]->SetAppearance(appearanceOf(static_cast<uint8_t>((i + 1) % 2)));
                changed[i] = true;
                ++caught;
            }
        }
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.05f, 0.05f);
        ModelAnimFrameSync();
    }
    ASSERT_GT(caught, 0u) << "no composite was seen painted while its model loaded";
    EXPECT_TRUE(allReady()) << caught << " changed while loading";
    for (unsigned i = 0; i < DOLLS; ++i)
        EXPECT_FALSE(dolls[i]->HasWork()) << "doll " << i << " state " << dolls[i]->GetUpdateState();
    EXPECT_EQ(CompositeScheduledCount(), 0u);
    EXPECT_EQ(CompositeScratchSetCount(), 0u);
    for (CompositePlayer* doll : dolls)
        doll->Release();
    CompositePoolShutdown();
    CompositeDataUnload();
}

// A select cell's portrait: Hero built as the cell builds him into his
// doll stage and drawn into its 128 x 128 target, read back from the target
// as the cell takes its picture, the device's frame first made at least
// the target's size (CoverTarget: a target larger than it is refused, the
// draws then go elsewhere and the target reads back zeros). The golden:
// Hero facing the camera from the head to the knees, a blue shirt over
// the lower underlayer's lighter breeches, on the clear (the figure's alpha is 0: the cell makes it
// opaque).
TEST_F(GlMainCharStage, HerosSelectPortraitIsDrawnIntoItsCellsTarget) {
    const Coord2u size{CHAR_SELECT_ITEM_PORTRAIT_SIZE, CHAR_SELECT_ITEM_PORTRAIT_SIZE};
    ASSERT_TRUE(CoverTarget(size));
    ASSERT_TRUE(ServeGameFiles());
    // The light the select screen's scene sets.
    CpsLightUseBaked();
    CharAppearanceDollStage stage;
    stage.Create(size);
    ASSERT_NE(stage.target, nullptr);
    CompositePlayer* composite = CharSelectCreateModel(stage.scene, HeroEntry(), false);
    ASSERT_NE(composite, nullptr);
    stage.Attach(composite);
    IModel* model = composite->GetModel();
    ASSERT_NE(model, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(60000));
    while ((!composite->IsReady() || !model->IsLoaded()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CompositeAdvance();
        Frame(0);
    }
    ASSERT_TRUE(composite->IsReady() && model->IsLoaded());
    for (int i = 0; i < 4; ++i)
        Frame(40);
    ASSERT_TRUE(stage.Render(model, CHAR_APPEARANCE_RENDER_PORTRAIT, 1.0f));
    EXPECT_NE(stage.picture, nullptr) << "the figure fills enough of the target to be taken";
    GrDeviceSetRenderTarget(stage.target, false);
    const TestImage portrait = FrameGlReadBack(CHAR_SELECT_ITEM_PORTRAIT_SIZE, CHAR_SELECT_ITEM_PORTRAIT_SIZE);
    GrDeviceSetRenderTarget(nullptr, true);
    EXPECT_TRUE(TestMatchesGolden(portrait, std::string(VL_MAIN_GOLDENS) + "/gl-char-portrait.png", 2, 0.002,
                                  "/tmp/vl-gl-char-portrait-seen.png"));
    model->Release();
    stage.Detach(composite);
    composite->Release();
    stage.Release();
    CompositePoolShutdown();
    CompositeDataUnload();
}

// ---- the in-game web view's character preview ----

// The looks the views know armour by: the starter chest (907) wears the
// starter set's chest, as the play's content names it.
class CStarterLooks final : public AgentView::IAvCharContent {
public:
    const AgentView::AvItemDef* GetItemDef(const CharClient::CInvItemDef* def) override {
        return def && def->record && def->record == chestRecord ? &chest : nullptr;
    }
    AgentView::AvItemDef chest;
    const void* chestRecord = nullptr;
};

// The generated outfitter's page at its game address, as the web UI's
// reader serves the build's pages.
class COutfitterPage final : public IWebFileReader {
public:
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"file/605685.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        response->OnData(DATAGEN_WEB_OUTFITTER_HTML, sizeof DATAGEN_WEB_OUTFITTER_HTML - 1);
    }
};

// The stage's drawing with the content of the play (the generated starter
// set), the character client's controlled Hero and the game's web context.
class GlMainWebPreview : public CharCliLocalOn<GlMainCharStage> {
protected:
    // The device frame covers the preview's target (240 x 320).
    static constexpr uint32_t WIDTH = 480, HEIGHT = 360;
    static constexpr uint32_t HERO = 40;
    void SetUp() override {
        // The property context the character client makes takes the content.
        ContentTestStartup();
        CharCliLocalOn<GlMainCharStage>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FileStartup();
        unsigned error = 0;
        const std::u16string path = TestWide(m_root + "/Content.dat");
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack{0};
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        DataGenFillStarterSet(&pack);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        constexpr uint32_t PACK_FILE = 7000;
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        const std::u16string name = NameOf(PACK_FILE);
        const char16_t* names[1] = {name.c_str()};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_looks.chestRecord = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, DATAGEN_STARTER_CHEST_ITEM);
        ASSERT_NE(m_looks.chestRecord, nullptr);
        m_looks.chest.id = DATAGEN_STARTER_CHEST_ITEM;
        m_looks.chest.compositePiece = Token64("starterchest");
        AgentView::AvSetCharContent(&m_looks);
        CharClient::CharSetWardrobeContent(&MainPlayWardrobeContent());
        CharClient::CWardrobeMgr::ResetLatchesForTests();
        // The view's indicators and errors are coded texts.
        TextStartup();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_texts);
        m_cache = std::filesystem::temp_directory_path() / ("vl-gl-web-preview-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_cache);
        setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
    }
    void TearDown() override {
        if (m_web) {
            m_web->RemoveFileReader(m_page);
            VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
        }
        m_page->Release();
        AgentView::AvSetCharContent(nullptr);
        CharClient::CharSetWardrobeContent(nullptr);
        CharCliLocalOn<GlMainCharStage>::TearDown();
        TextSetSource(nullptr);
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        std::error_code ignored;
        std::filesystem::remove_all(m_cache, ignored);
    }
    // One frame of the interface over the clear; the figure's animation
    // advances by modelSeconds.
    void Step(float modelSeconds = 0.0f) {
        VaraWebUpdate();
        m_assets.Finish();
        CompositeAdvance();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, modelSeconds, modelSeconds);
        ModelAnimFrameSync();
        FrameUpdate(0.02f, 0, 0);
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t clear = 0xFF102040;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        FrameRender();
    }
    template <class F>
    bool Until(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(60000));
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step();
            GrDeviceEndFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The page's own surface at a point, as RGB.
    static bool PageShows(uint32_t view, unsigned x, unsigned y, uint32_t rgb) {
        IWebBrowser* browser = WbViewGetBrowser(view);
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        if (!browser || !browser->CopySurface(pixels.data(), WIDTH * 4, WIDTH, HEIGHT))
            return false;
        const uint8_t* at = &pixels[(static_cast<size_t>(y) * WIDTH + x) * 4];
        return at[2] == ((rgb >> 16) & 0xFF) && at[1] == ((rgb >> 8) & 0xFF) && at[0] == (rgb & 0xFF);
    }
    IFileSystem* m_archive = nullptr;
    IWebContext* m_web = nullptr;
    COutfitterPage* m_page = [] {
        auto* page = new COutfitterPage;
        page->AddRef();
        return page;
    }();
    CStarterLooks m_looks;
    CTextMemorySource m_texts;
    std::filesystem::path m_cache;
};

// The generated outfitter's page in the in-game web view asks for the
// character preview over its stand and for the starter chest on it: the
// controlled Hero in his wardrobe outfit, the chest in place of the
// outfit's.
//
// The golden, 480 x 360: the page filling the screen, dark slate; at its
// right the title "Outfitter" over two rows, "Starter Chest" and "Your
// own", and the note field's dark box at the bottom; at its left the
// stand, a gold-rimmed blue panel, and in it the game's preview of Hero,
// full length, facing the viewer: dark hair, the starter chest's pale
// shirt with grey shoulder plates, the outfit's brown trousers and dark
// boots.
TEST_F(GlMainWebPreview, TheOutfittersPageShowsHeroInThePreviewWearingTheChestItAsksFor) {
    ASSERT_TRUE(ServeGameFiles());
    // The page support every page of the game's context runs.
    for (const DataGenWebFile& file : DataGenWebFiles())
        m_assets.Add(NameOf(file.id), std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
    ASSERT_TRUE(Resize(WIDTH, HEIGHT));
    FrameStartForClient(WIDTH, HEIGHT);
    m_frameSystem = true;
    FrameSetUiSize(static_cast<float>(WIDTH), static_cast<float>(HEIGHT), 1.0f);

    CharClient::CCharacter* hero = JoinLocalPlayer(1, HERO);
    ASSERT_NE(hero, nullptr);
    std::string look(45, '\0');
    look[7] = 3, look[16] = 1;
    ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(look).Byte(80).Byte(0).Byte(1).Bytes()));
    CharClient::CWardrobeMgr& wardrobe = hero->GetWardrobeMgr();
    ASSERT_TRUE(wardrobe.UnlockOutfit(DATAGEN_OUTFIT_WAYFARER));
    wardrobe.SetOutfitDyesFromServer({DATAGEN_DYE_CRIMSON, DATAGEN_DYE_COBALT, 0, 0});
    ASSERT_TRUE(wardrobe.SetEquippedOutfit(DATAGEN_OUTFIT_WAYFARER));

    m_web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(m_web, nullptr);
    m_web->AddFileReader(m_page);
    const uint32_t view = FrameCreate(FrameGetRootId(), 0, 5, WbViewProc, nullptr);
    ASSERT_NE(view, 0u);
    FrameSetPosSize(view, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    Step();
    CLogCapture log;
    ASSERT_TRUE(WbViewNavigate(view, u"coui://file/605685.html"));
    HdPaperDoll* doll = nullptr;
    ASSERT_TRUE(Until([&] { return (doll = HdPaperDollGet(FrameGetChild(view, WB_VIEW_CHILD_CHARACTER))) != nullptr; }))
        << "the page asks for the preview: " << testing::PrintToString(CLogCapture::Take());
    EXPECT_EQ(doll->Character(), hero) << "the controlled character";
    // The stand's inside (14, 14, 180 x 240 page pixels) in the frame's
    // units, whose y runs up.
    const Rect2f at = FrameGetRect(doll->m_frameId);
    EXPECT_FLOAT_EQ(at.x0, 14);
    EXPECT_FLOAT_EQ(at.x1, 194);
    EXPECT_FLOAT_EQ(at.y0, HEIGHT - 254.0f);
    EXPECT_FLOAT_EQ(at.y1, HEIGHT - 14.0f);
    ASSERT_TRUE(Until([&] {
        CompositePlayer* composite = doll->GetComposite();
        return doll->PreviewGarment(CHAR_APPEARANCE_ARMOR_CHEST) == Token64("starterchest") && composite &&
               composite->IsReady() && !(doll->State() & HD_PAPER_DOLL_STATE_WAITING) &&
               PageShows(view, 300, 4, 0x1e2633) && PageShows(view, 100, 100, 0x2a3648);
    })) << "the chest previewed, the figure loaded and the page drawn: "
        << testing::PrintToString(CLogCapture::Take());
    // The page's input method calls were answered.
    bool imeAnswered = false;
    for (const std::string& line : CLogCapture::Take())
        imeAnswered |= line.find("outfitter: the preview and the note field are asked for") != std::string::npos;
    EXPECT_TRUE(imeAnswered);
    EXPECT_NE(WbViewGetFlags(view) & WB_VIEW_FLAG_IME_WANTED, 0u);
    // Everything has loaded while the figure's clock stood: its idle takes
    // its first steps now, the same ones on every machine, and the preview
    // draws the first pose that shows the figure.
    for (int i = 0; i < 100 && !doll->HasPicture(); ++i) {
        Step(0.04f);
        GrDeviceEndFrame();
    }
    ASSERT_TRUE(doll->HasPicture()) << "the figure in the preview's picture";
    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    doll->GetComposite()->GetComponentTokens(tokens);
    EXPECT_TRUE(tokens[9] == Token64("starterchest")) << "the previewed chest in place of the outfit's";
    EXPECT_TRUE(tokens[12] == Token64("starterlegs")) << "the outfit's legs";
    for (int i = 0; i < 30; ++i) {
        Step();
        GrDeviceEndFrame();
    }
    Step();
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    GrDeviceEndFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_MAIN_GOLDENS) + "/gl-web-preview.png", 2, 0.002,
                                  "/tmp/vl-gl-web-preview-seen.png"));

    // Dragging turns the figure (and the fling carries it on) and draws it
    // again.
    const uint32_t renders = doll->Renders();
    doll->Press(0, Coord2f{100, 200});
    doll->MoveTo(Coord2f{160, 200});
    doll->Release(0);
    Step();
    EXPECT_GT(doll->UserYaw(), 60 * HD_PAPER_DOLL_YAW_PER_UNIT);
    EXPECT_GT(doll->Renders(), renders);
    // The armour set alone: the outfit is not worn and the previewed town
    // clothes' chest does not suit it, so the underlayer covers the legs;
    // the page's reset follows the character again, in its outfit's chest.
    ASSERT_TRUE(doll->SetOutfitState(HD_PAPER_DOLL_OUTFIT_ARMOR));
    doll->GetComposite()->GetComponentTokens(tokens);
    EXPECT_FALSE(tokens[9] == Token64("starterchest"));
    EXPECT_FALSE(tokens[9] == Token64("chesta"));
    EXPECT_TRUE(tokens[12].IsValid() && !(tokens[12] == Token64("starterlegs"))) << "the lower underlayer";
    doll->ResetPreview();
    doll->GetComposite()->GetComponentTokens(tokens);
    EXPECT_TRUE(tokens[9] == Token64("chesta")) << "the outfit's chest";
    EXPECT_TRUE(tokens[12] == Token64("starterlegs"));
    // Hero's core stats go (148): the preview lets go of him and his
    // figure and shows nothing; the page's calls then dress nothing.
    ASSERT_TRUE(Feed(MsgPeerWriter(148).Packed(HERO).Bytes()));
    EXPECT_EQ(doll->Character(), nullptr);
    EXPECT_EQ(doll->GetComposite(), nullptr);
    EXPECT_FALSE(doll->PreviewDef(m_looks.chestRecord));
    Step();
    GrDeviceEndFrame();
    FrameDestroy(view);
    Step();
    GrDeviceEndFrame();
    CompositePoolShutdown();
    CompositeDataUnload();
}

}  // namespace
