// The character screens' staging drawn through the OpenGL back end (Mesa's
// software rasteriser): vl2-cinegen's character-select sequence played by
// the cinema context through the cinema renderer, its camera looking at
// vl2-mapgen's stage and, as the actor of its human race slot, the
// character the login server's summary of Hero describes, built as the
// character-select screen builds it (MainCharModel.h). Read back and
// compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// it again).
//
// What the golden shows, 160 x 120: the backdrop, a dusky blue overhead
// warming to an orange glow at the horizon behind the stage; the dark floor
// below; the round stone platform in the middle; on it Hero facing the
// camera in its idle: dark brown hair, skin, a blue shirt with a golden
// trim, brown trousers and dark boots.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainCharModel.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Peers/VaraNetPeer.h"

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

// The sequence's owner: the human race slot's actor is the character of
// the summary.
class CStaging final : public Cinema::ISceneNotify {
public:
    bool QueryActorModel(Cinema::CScene*, uint64_t actor, void** model, float* scale) override {
        if (actor != SCN_CINEMA_ACTOR_SELECT_RACE[raceSlot] || !character)
            return false;
        *model = character;
        *scale = 1.0f;
        return true;
    }
    void* character = nullptr;
    uint32_t raceSlot = 0;
};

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
        ModelStartup();
        Cinema::CinemaContextGet()->Init();
        m_renderer.emplace();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            ModelAnimFrameSync();
            Cinema::CinemaContextGet()->Shutdown();
            m_renderer->Uninstall();
            // Its camera goes while the device stands.
            m_renderer.reset();
            ModelShutdown();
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
        GrDeviceEndFrame();
    }
    cubetest::CMemoryAssets m_assets;
    std::optional<Cinema::CRenderer> m_renderer;
    bool m_started = false;
};

TEST_F(GlMainCharStage, HeroStandsOnTheSelectScreensStageInTheLookOfItsSummary) {
    std::map<std::u16string, std::vector<uint8_t>> content = GeneratedContent();
    ASSERT_FALSE(content.empty()) << "vl2-mapgen and vl2-cinegen write the content";
    for (auto& [name, bytes] : content)
        m_assets.Add(name, bytes);
    m_renderer->Install();

    // Hero as the login server describes it.
    const std::string stored = LoginPeerDefaultSummary(u"Hero");
    CharSelectSummary summary;
    ASSERT_TRUE(CharSelectDecodeSummary(reinterpret_cast<const uint8_t*>(stored.data()),
                                        static_cast<uint32_t>(stored.size()), &summary));
    CStaging staging;
    staging.raceSlot = summary.Race();
    staging.character = m_renderer->ModelLoad(NameOf(MAIN_AGENTS_BASE_MODEL_FILE_ID).c_str(), 0, 0);
    IModel* model = Cinema::CRenderer::ModelInstance(staging.character);
    ASSERT_TRUE(model);
    MainCharLook look;
    MainCharLookFromSummary(summary, &look);
    MainCharApplyLook(model, look);
    MainCharPlayIdle(model);

    const std::vector<uint8_t>& file = content[NameOf(SCN_CINEMA_FILE_CHAR_SELECT)];
    Cinema::CScene* scene = Cinema::CinemaContextGet()->LoadSceneFromImage(
        file.data(), static_cast<uint32_t>(file.size()), &staging);
    ASSERT_TRUE(scene);
    for (int i = 0; i < 2000 && (scene->GetState() != Cinema::SCENE_STATE_READY || !model->IsReady(0)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frame(0);
    }
    ASSERT_EQ(scene->GetState(), Cinema::SCENE_STATE_READY);
    ASSERT_TRUE(model->IsReady(0));
    scene->Play(0);
    for (int i = 0; i < 20; ++i)
        Frame(40);
    EXPECT_GE(m_renderer->GetCounts().models, 2u) << "the stage and Hero";
    const TestImage frame = FrameGlReadBack(STAGE_WIDTH, STAGE_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_MAIN_GOLDENS) + "/gl-char-stage.png", 2, 0.002,
                                  "/tmp/vl-gl-char-stage-seen.png"));
    ModelAnimFrameSync();
    scene->Stop();
    scene->Release();
    m_renderer->ModelRelease(staging.character);
}

}  // namespace
