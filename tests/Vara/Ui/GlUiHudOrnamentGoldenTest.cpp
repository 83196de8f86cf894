// The combat HUD of a Ranger whose profession mechanic is in state 10,
// drawn through the OpenGL back end with the generated interface art and
// vl2-mapgen's ornament models over the model runtime, read back and
// compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// it again): the HUD root picks the state's model and plays its "back"
// sequence behind the bars (the red halo and its six petals round the orb)
// and its "front" sequence in front of them (four sparks over the orb's
// rim). A second shot a second later shows both turned.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Token/Token.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/Hud/HudOrnaments.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiHudOrnamentTests {

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t HERO_AGENT = 50;
// The ornaments' material and texture as vl2-mapgen writes them.
constexpr uint32_t ORNAMENT_MATERIAL = 0x8FFA0, ORNAMENT_TEXTURE = 0x8FFA1;

bool Readings(uint32_t agentId, AsSelfReadings* out) {
    if (agentId != HERO_AGENT)
        return false;
    out->hasHealth = true;
    out->health = out->exact = 0.8f;
    out->current = 800, out->maximum = 1000;
    out->endurance = 1.0f, out->segments = 2, out->segmentFraction = 0.5f;
    out->canDodge = true;
    return true;
}

// vl2-mapgen's ornament files by the names the archive knows them by;
// empty when the tool failed.
const std::map<std::u16string, std::vector<uint8_t>>& OrnamentFiles() {
    static const std::map<std::u16string, std::vector<uint8_t>> files = [] {
        std::map<std::u16string, std::vector<uint8_t>> out;
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("vl-ornaments-" + std::to_string(getpid()))).string();
        const bool written = std::system((std::string(VL_MAPGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) == 0;
        std::vector<uint32_t> ids(std::begin(HUD_ORNAMENT_MODEL_FILES), std::end(HUD_ORNAMENT_MODEL_FILES));
        ids.push_back(ORNAMENT_MATERIAL);
        ids.push_back(ORNAMENT_TEXTURE);
        for (uint32_t id : ids) {
            std::ifstream file(folder + "/content/" + std::to_string(id), std::ios::binary);
            if (written && file)
                out[GrTestIdPath(id)].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (out.size() != ids.size())
            out.clear();
        return out;
    }();
    return files;
}

class GlUiHudOrnamentGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    using Base = CharCliLocalOn<GlUiArtGoldenTest>;
    void SetUp() override {
        Base::SetUp();
        if (!m_started || HasFatalFailure())
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, 49787, u"%str1%");
        AsSelfMetersSetReader(Readings);
        // No action table: the slots without their keys' names.
        GlUiClearBindings();
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 2;
        JmStartup(&jobs);
        JobManagerStartup();
        ModelSceneInstall();
        ModelStartup();
        m_models = true;
        ASSERT_FALSE(OrnamentFiles().empty()) << "vl2-mapgen writes the ornaments";
        for (const auto& [name, bytes] : OrnamentFiles())
            CTexAssets::s_files[name] = bytes;
        hero = JoinLocalPlayer(1, HERO_AGENT);
        ASSERT_NE(hero, nullptr);
        // A Ranger (profession 4) with its skill bar and a mechanic in state 10.
        ASSERT_TRUE(Feed(std::string(MsgPeerWriter(147).Packed(HERO_AGENT).Raw(std::string(45, '\x01')).Byte(80).Byte(0).Byte(4)) +
                         std::string(MsgPeerWriter(452).Packed(HERO_AGENT)) +
                         std::string(MsgPeerWriter(338).Packed(HERO_AGENT).Packed(5).Packed(3)) +
                         std::string(MsgPeerWriter(360).Packed(HERO_AGENT).Packed(10))));
        ASSERT_NE(hero->GetProfession(), nullptr);
        ASSERT_EQ(hero->GetProfession()->GetState(), 10u);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_hud);
        m_hud = 0;
        if (m_models) {
            FrameUpdate(0, 0, 0);
            ModelAnimFrameSync();
            ModelShutdown();
            ModelSceneUninstall();
            JmShutdown();
        }
        AsSelfMetersSetReader(nullptr);
        Base::TearDown();
    }
    // Frames of the interface and the models until what loads is in.
    void Run(int frames, float seconds) {
        for (int i = 0; i < frames; ++i) {
            TextAdvance(1);
            CTexAssets::DeliverAll();
            GrMaterialAdvanceLoads();
            GrTex2dAdvance();
            ModelUpdate(0, seconds, seconds);
            GrModelUpdatePendingMaterials();
            ModelAnimFrameSync();
            FrameUpdate(seconds, 0, 0);
        }
    }
    const CtlModel* Model(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_hud, code);
        return child ? static_cast<const CtlModel*>(FrameGetInstance(child)) : nullptr;
    }
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_hud = 0;
    bool m_models = false;
};

TEST_F(GlUiHudOrnamentGolden, TheMechanicsStateShowsItsOrnamentBehindAndInFrontOfTheBars) {
    m_hud = FrameCreate(FrameGetRootId(), 0, 23, HudRootProc, nullptr);
    FrameSetPosSize(m_hud, Coord2f{0, 0}, Coord2f{480, 140});
    // The models load on the job threads: on a busy machine that takes
    // longer than any fixed number of frames, so frames run (at no time
    // passing) until both are in and no texture is still loading.
    Run(20, 0.0f);
    const auto loaded = [&] {
        for (uint32_t code : {HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT}) {
            const CtlModel* model = Model(code);
            if (!model || !model->GetModel() || !model->GetModel()->IsLoaded())
                return false;
        }
        return GrTex2dGetPendingLoadCount() == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
    while (!loaded() && std::chrono::steady_clock::now() < deadline) {
        Run(1, 0.0f);
        usleep(2000);
    }
    Run(5, 0.0f);
    for (uint32_t code : {HUD_CHILD_MODEL_BACK, HUD_CHILD_MODEL_FRONT}) {
        const CtlModel* model = Model(code);
        ASSERT_NE(model, nullptr) << "child " << code;
        ASSERT_NE(model->GetModel(), nullptr) << "child " << code;
        EXPECT_TRUE(model->GetModel()->IsLoaded()) << "child " << code;
    }
    EXPECT_EQ(Model(HUD_CHILD_MODEL_BACK)->GetAnimation(), Token64(HUD_ORNAMENT_SEQUENCE_BACK).Bits());
    EXPECT_EQ(Model(HUD_CHILD_MODEL_FRONT)->GetAnimation(), Token64(HUD_ORNAMENT_SEQUENCE_FRONT).Bits());
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-hud-ornament"));
    // A second on: the halo has turned a thirtieth of its loop forward,
    // the sparks a sixth of theirs back.
    Run(10, 0.1f);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-hud-ornament-turned"));
}

}  // namespace
}  // namespace GlUiHudOrnamentTests
