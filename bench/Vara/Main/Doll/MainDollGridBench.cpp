// The appearance editor's doll grid after one choice: twelve doll buttons,
// each a composited character of the generated content in its own scene,
// given their looks again as the grid gives them after a choice (the
// chosen byte written, every doll's own value kept) and drawn until each
// has its picture, against the floor: one loaded doll's render (its view,
// the render into its target and the picture read back) called twelve
// times. A choice in the grid changes no doll's look (each keeps its own
// value in the chosen byte). The second pair: a choice in another option
// that every doll shows (the skin colour), so that all twelve are painted
// and drawn again, against the same floor. On OpenGL where there is a
// display, else on the null device.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Services/Timer/Timer.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "bench/Support/BenchPlatform.h"
#include "bench/Support/BenchRunEnd.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Support/TestNullDevice.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

constexpr uint32_t DOLLS = 12;
constexpr uint32_t CHOSEN_BYTE = 16, CHOSEN_VALUE = 1;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr uint32_t SKIN_BYTE = 15;
// How long a grid may take to settle before it is given up on. Painting
// runs on the job thread, so this is time, not a count of frames: the null
// device's frames are short, and a count of them ran out while twelve
// composites were still being painted four at a time.
constexpr auto MOST_TIME = std::chrono::seconds(120);

std::u16string NameOf(uint32_t fileId) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    return name;
}

struct Grid {
    cubetest::CMemoryAssets assets;
    CTextMemorySource texts;
    bool ok = false;
    std::string why;
    uint8_t look[CHAR_APPEARANCES] = {};
    CCharAppearanceDollButton* dolls[DOLLS] = {};
    // The floor's doll: its own stage and composite.
    CharAppearanceDollStage stage;
    CompositePlayer* composite = nullptr;
    bool started = false, framed = false;

    Grid() {
        BenchPlatformStartup();
        TestDrawModulesStartup();
        const bool gl = std::getenv("DISPLAY") != nullptr;
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        if (gl)
            D3d9GlStartup();
        D3d9SelectBackEnd(gl ? "gl" : "null");
        uint32_t failure = 0;
        const uint32_t size[2] = {256, 256};
        if (!GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &failure, DDI_OPEN_NO_RENDER_THREAD, size)) {
            why = gl ? "the gl device did not open" : "the null device did not open";
            return;
        }
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 1;
        JmStartup(&jobs);
        ModelSceneInstall();
        ModelFxInstall();
        ModelStartup();
        started = true;
        // The generated content: vl2-mapgen's art and the game's files with
        // the composite data.
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("vl-dollgrid-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        if (std::system((std::string(VL_MAPGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) != 0) {
            why = "vl2-mapgen failed";
            return;
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/content", error)) {
            std::ifstream file(entry.path(), std::ios::binary);
            assets.Add(NameOf(static_cast<uint32_t>(std::stoul(entry.path().filename().string()))),
                       std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
        std::filesystem::remove_all(folder);
        std::vector<ContentSetFile> served;
        if (!ContentSetGameFiles(&served)) {
            why = "the game's content set was not made";
            return;
        }
        bool data = false;
        for (const ContentSetFile& file : served) {
            if (file.baseId == COMPOSITE_DATA_FILE_ID)
                data = CompositeDataLoadImage(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
            assets.Add(NameOf(file.baseId), std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
        }
        if (!data) {
            why = "the composite data did not load";
            return;
        }
        // The dolls' labels are coded texts.
        TextStartup();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&texts);
        FrameStartForClient(512, 512);
        framed = true;
        FrameSetUiSize(512, 512, 1.0f);
        look[7] = 3;
        look[CHAR_APPEARANCE_INDEX_RACE] = 2;
        look[CHAR_APPEARANCE_INDEX_SEX] = 0;
        for (uint32_t i = 0; i < DOLLS; ++i) {
            dolls[i] = CtlInstanceCreateChild<CCharAppearanceDollButton>(FrameGetRootId(), 0, 100 + i, nullptr);
            if (!dolls[i]) {
                why = "a doll button was not made";
                return;
            }
            FrameSetPosSize(dolls[i]->m_frameId, Coord2f{static_cast<float>(i % 4) * 128, static_cast<float>(i / 4) * 128},
                            Coord2f{128, 128});
            FrameShow(dolls[i]->m_frameId, true);
        }
        Choose();
        if (!Settle()) {
            why = "the grid's dolls did not load (states";
            for (CCharAppearanceDollButton* doll : dolls)
                why += " " + std::to_string(doll->RenderState()) + "/" + std::to_string(doll->Renders());
            why += ")";
            return;
        }
        // The floor's doll is the grid's first look, loaded.
        stage.Create(Coord2u{128, 128});
        CharModelDesc desc;
        uint8_t first[CHAR_APPEARANCES];
        Look(0, first);
        CharConstBuildModelDesc(first, &desc);
        CompositeAppearance appearance;
        ConstCharModelToComposite(desc, &appearance);
        composite = CompositeCreate(appearance, COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL |
                                                    COMPOSITE_CREATE_LOW_RESOLUTION,
                                    Token64());
        stage.Attach(composite);
        const auto deadline = std::chrono::steady_clock::now() + MOST_TIME;
        while (composite && !FloorModelReady() && std::chrono::steady_clock::now() < deadline)
            Frame();
        ok = composite && FloorModelReady();
        if (!ok)
            why = "the floor's doll did not load";
    }

    bool FloorModelReady() {
        IModel* model = composite->GetModel();
        const bool ready = model && composite->IsReady() && model->IsLoaded();
        if (model)
            model->Release();
        return ready;
    }

    // Doll i's look: the chosen byte as the grid's look has it, the doll's
    // own value in its option's byte (the face).
    void Look(uint32_t i, uint8_t out[CHAR_APPEARANCES]) const {
        std::memcpy(out, look, CHAR_APPEARANCES);
        out[CHOSEN_BYTE] = CHOSEN_VALUE;
        out[7] = static_cast<uint8_t>(i % 4);
    }

    // What the grid does after a choice: every doll its look again.
    void Choose() {
        for (uint32_t i = 0; i < DOLLS; ++i) {
            uint8_t own[CHAR_APPEARANCES];
            Look(i, own);
            dolls[i]->SetAppearance(own, static_cast<uint8_t>(i), 0, false);
        }
    }

    void Frame() {
        assets.Finish();
        CompositeAdvance();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, FRAME_SECONDS, FRAME_SECONDS);
        ModelAnimFrameSync();
        FrameUpdate(FRAME_SECONDS, 0, 0);
    }

    // Frames until no doll has a picture due.
    bool Settle() {
        for (const auto deadline = std::chrono::steady_clock::now() + MOST_TIME;
             std::chrono::steady_clock::now() < deadline;) {
            Frame();
            bool due = false;
            for (CCharAppearanceDollButton* doll : dolls)
                due |= doll->RenderState() != 0;
            if (!due)
                return true;
        }
        return false;
    }
};

Grid* s_grid = nullptr;

// The grid goes before the modules its models and composites live in.
void GridEnd() {
    Grid* grid = s_grid;
    s_grid = nullptr;
    if (!grid || !grid->started)
        return;
    if (grid->framed)
        FrameShutdown();
    grid->stage.Detach(grid->composite);
    if (grid->composite)
        grid->composite->Release();
    grid->stage.Release();
    ModelAnimFrameSync();
    ModelShutdown();
    ModelFxUninstall();
    ModelSceneUninstall();
    JmShutdown();
    CompositePoolShutdown();
    CompositeDataUnload();
}

Grid& TheGrid() {
    static Grid grid;
    if (!s_grid) {
        s_grid = &grid;
        BenchAtRunEnd(GridEnd);
    }
    return grid;
}

// A choice given to the grid, drawn until no doll has a picture due; the
// counter is the pictures taken per choice. repaint: the choice is another
// skin colour, which every doll shows, so all twelve are painted again.
void ChooseAndSettle(benchmark::State& state, bool repaint) {
    Grid& grid = TheGrid();
    if (!grid.ok) {
        state.SkipWithError(grid.why.c_str());
        return;
    }
    uint64_t renders = 0;
    for (auto _ : state) {
        uint32_t before = 0;
        for (CCharAppearanceDollButton* doll : grid.dolls)
            before += doll->Renders();
        if (repaint)
            grid.look[SKIN_BYTE] = static_cast<uint8_t>(grid.look[SKIN_BYTE] ? 0 : 1);
        grid.Choose();
        if (!grid.Settle()) {
            state.SkipWithError("the grid did not settle");
            return;
        }
        uint32_t after = 0;
        for (CCharAppearanceDollButton* doll : grid.dolls)
            after += doll->Renders();
        renders += after - before;
    }
    state.counters["renders"] = benchmark::Counter(static_cast<double>(renders), benchmark::Counter::kAvgIterations);
}

void DollGridAfterAChoice_Vl(benchmark::State& state) { ChooseAndSettle(state, false); }

void DollGridRepainted_Vl(benchmark::State& state) { ChooseAndSettle(state, true); }

void OneDollTwelveTimes_Peer(benchmark::State& state) {
    Grid& grid = TheGrid();
    if (!grid.ok) {
        state.SkipWithError(grid.why.c_str());
        return;
    }
    IModel* model = grid.composite->GetModel();
    for (auto _ : state)
        for (uint32_t i = 0; i < DOLLS; ++i)
            benchmark::DoNotOptimize(grid.stage.Render(model, CHAR_APPEARANCE_RENDER_HEAD, 1.0f));
    model->Release();
}

}  // namespace

BENCHMARK(DollGridAfterAChoice_Vl)->Name("DollGrid12AfterAChoiceVsOneDollTwelveTimes/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(OneDollTwelveTimes_Peer)->Name("DollGrid12AfterAChoiceVsOneDollTwelveTimes/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(DollGridRepainted_Vl)->Name("DollGrid12RepaintedVsOneDollTwelveTimes/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(OneDollTwelveTimes_Peer)->Name("DollGrid12RepaintedVsOneDollTwelveTimes/Peer")->Unit(benchmark::kMicrosecond);
