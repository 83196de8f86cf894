// The agent floaters' part of vl2-ui-dump --hud: the floaters' panel of the
// gameplay scene over three agents of the tool's own (the hero, a hostile
// Wolf and the Bard, a friendly player with both standings), and the
// pointer moved and clicked over them through the frame system's input as a
// player does it. The scene's mouse part hovers and selects; the selection
// icons over the bars change with it, and every selection request the
// clicks make is printed. After each step: the requests, the panel's frame
// tree and the art each floater drew.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/Ui/Scenes/Gameplay/GameplayGame.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "tools/UiDump/UiDumpHud.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t HERO = 50, WOLF = 51, BARD = 52;
constexpr uint32_t SCENE_CODE = 31;

constexpr TextEntry TEXTS[] = {{AS_TEXT_NUMBER, u"%num1%"}, {AS_TEXT_EMPTY, u""},      {AS_TEXT_LITERAL, u"%str1%"},
                               {AS_TEXT_GENDER_0, u""},     {AS_TEXT_GENDER_1, u""}};

std::vector<std::string> s_requests;

// The three agents before a camera 1000 units behind the hero, looking
// along +y; the Wolf is three levels above the hero, the Bard even.
class CFloaterWorld final : public IAsEnv {
public:
    uint32_t hover = 0, target = 0;

    bool Facts(uint32_t agentId, AsAgentFacts* out) override {
        if (agentId != HERO && agentId != WOLF && agentId != BARD)
            return false;
        *out = AsAgentFacts{};
        out->id = agentId;
        out->type = AS_AGENT_CHAR;
        out->hasCharacter = true;
        out->height = 100;
        out->hasHealth = true;
        out->health = out->shownHealth = agentId == WOLF ? 0.6f : 1.0f;
        out->level = agentId == WOLF ? 8 : 5;
        out->isPlayer = out->hasPlayer = agentId != WOLF;
        out->attitude = agentId == WOLF ? AS_ATTITUDE_HOSTILE : AS_ATTITUDE_FRIENDLY;
        out->position = agentId == WOLF ? Coord3f{-150, -400, 0} : agentId == BARD ? Coord3f{150, -300, 0} : Coord3f{};
        out->name = agentId == WOLF ? u"Wolf" : agentId == BARD ? u"Bard" : u"Hero";
        if (agentId == BARD) {
            out->standings = 3;
            out->standingKind = 0;
        }
        return true;
    }
    bool StandingIcon(uint32_t agentId, uint32_t kind, uint32_t* fileId) override {
        if (agentId != BARD || kind > 1)
            return false;
        *fileId = AS_NAME_STANDING_ART[kind];
        return true;
    }
    void Agents(TArray<uint32_t>* out) override {
        out->Clear();
        for (uint32_t id : {HERO, WOLF, BARD})
            out->Add(id);
    }
    uint32_t ControlledAgent() override { return HERO; }
    uint32_t Target() override { return target; }
    uint32_t Hover() override { return hover; }
    bool Project(const Coord3f& p, Coord2f* screen, float* depth) override {
        const Coord3f eye{0, -1000, -150};
        const float d = p.y - eye.y;
        if (!(d > 1))
            return false;
        const float t = std::tan(0.5f);
        *depth = d;
        *screen = Coord2f{(p.x - eye.x) / (d * t * 1.5f), -(p.z - eye.z) / (d * t)};
        return true;
    }
    bool CameraPosition(Coord3f* out) override {
        *out = Coord3f{0, -1000, -150};
        return true;
    }
    // The agent whose body the normalised point (y down) is over, or 0.
    uint32_t Pick(Coord2f normalised) {
        for (uint32_t id : {WOLF, BARD}) {
            AsAgentFacts facts;
            Coord2f foot, head;
            float d0 = 0, d1 = 0;
            if (!Facts(id, &facts) || !Project(facts.position, &foot, &d0) ||
                !Project(AsHeadPosition(facts), &head, &d1))
                continue;
            const float y = -normalised.y;
            if (std::fabs(normalised.x - foot.x) < 0.05f && y >= std::fmin(foot.y, head.y) &&
                y <= std::fmax(foot.y, head.y))
                return id;
        }
        return 0;
    }
    // Where a player points at an agent: the middle of its body, in pixels.
    Coord2f PointAt(uint32_t id) {
        AsAgentFacts facts;
        Facts(id, &facts);
        const Coord3f middle{facts.position.x, facts.position.y, facts.position.z - facts.height / 2};
        Coord2f p{0, 0};
        float depth = 0;
        Project(middle, &p, &depth);
        const Coord2f screen = FrameGetScreenSize();
        return Coord2f{std::round((p.x + 1) / 2 * screen.x), std::round((1 - p.y) / 2 * screen.y)};
    }
} s_world;

// The game under the scene's mouse part: the pointer's agent is hovered,
// a click on it asks for the selection, a click on the ground clears it.
class CFloaterGame final : public IGameplayGame {
public:
    uint64_t ControlledCharacter() override { return HERO; }
    void SetSelectionCursor(Coord2f normalised) override { s_world.hover = s_world.Pick(normalised); }
    uint64_t AgentUnderCursor() override { return s_world.hover; }
    uint64_t Target() override { return s_world.target; }
    bool SelectTarget(uint64_t agent) override {
        s_requests.push_back("select agent " + std::to_string(agent));
        s_world.target = static_cast<uint32_t>(agent);
        return agent != 0;
    }
    bool ClearSelection() override {
        if (!s_world.target)
            return false;
        s_requests.push_back("clear the selection");
        s_world.target = 0;
        return true;
    }
} s_game;

// The names panel over the skill bar, which the floaters' panel reaches
// down to: an empty frame of a native size.
void NamesPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{300, 40};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t s_panel = 0;

void Frames(int count) {
    for (int i = 0; i < count; ++i)
        FrameUpdate(0.05f, 0, 0);
}

void FloaterStep(const char* what) {
    Frames(1);
    FrameRender();
    std::printf("== %s\n", what);
    std::printf("selection requests:");
    for (const std::string& request : s_requests)
        std::printf(" [%s]", request.c_str());
    std::printf("%s\nhovered %u, targeted %u\n", s_requests.empty() ? " none" : "", s_world.hover, s_world.target);
    s_requests.clear();
    UiDumpFrameTree(s_panel, 0, [](void*, const char* line) { std::printf("%s\n", line); }, nullptr);
    PrintArt(s_panel);
}

void Click(Coord2f at) {
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

}  // namespace

void UiDumpHudFloatersRun() {
    // The bars skip updates at random while nothing moves: from fixed seeds.
    PropContext* previous = PropContextGet();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    RandomContext random{};
    RandomMinStdInit(&random.minStd, 1);
    RandomMwcInit(&random.mwc, 0x1F123BB5, 0x159A55E5);
    props->slots[PROP_SLOT_RANDOM] = &random;
    // The names and levels are texts with parameters: the text context.
    TextStartup();
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    AsSetEnv(&s_world);
    AsControllerGet()->Initialize();
    GameplaySetGame(&s_game);
    GameplaySetPanel(GP_CHILD_FLOATERS, AsFloaterManagerProc);
    GameplaySetPanel(GP_CHILD_NAMES, NamesPanelProc);
    const uint32_t scene = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, SCENE_CODE, GameplaySceneProc, nullptr);
    s_panel = FrameGetChild(scene, GP_CHILD_FLOATERS);
    Frames(30);
    FloaterStep("the floaters: the Wolf's and the Bard's bars, nothing hovered or selected");

    const Coord2f wolf = s_world.PointAt(WOLF), bard = s_world.PointAt(BARD);
    MoveTo(wolf);
    Frames(10);
    FloaterStep("the pointer over the Wolf: its hover mark");
    Click(wolf);
    Frames(10);
    FloaterStep("the Wolf clicked: selected, its hostile icon over the hover mark");
    MoveTo(bard);
    Frames(10);
    FloaterStep("the pointer over the Bard: its hover mark, the Wolf still selected");
    Click(bard);
    Frames(10);
    FloaterStep("the Bard clicked: selected in the Wolf's place");
    const Coord2f ground{bard.x + 200, bard.y + 150};
    MoveTo(ground);
    Click(ground);
    Frames(10);
    FloaterStep("the ground clicked: nothing hovered or selected");

    FrameDestroy(scene);
    s_panel = 0;
    Frames(1);
    GameplayClearPanels();
    GameplaySetGame(nullptr);
    AsControllerGet()->Shutdown();
    AsSetEnv(nullptr);
    props->slots[PROP_SLOT_RANDOM] = nullptr;
    PropContextSet(previous);
    PropContextDestroy(props);
}
