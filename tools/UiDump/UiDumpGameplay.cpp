// The gameplay form of vl2-ui-dump: the gameplay scene made under the root
// with a few HUD panels and every part (the hosted ones on environments
// that print what they are asked to do), then scripted input: an agent
// selected with a click, a ground-targeted skill aimed and confirmed, the
// action camera toggled on and off, and a downed sequence (downed, the
// delay, defeat, revive). After each step it prints what the shared steps
// print (messages, frame tree, draw list), then the parts in their slots
// and the calls the scene and its parts made to the game.

#include "tools/UiDump/UiDumpGameplay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Each fake below adds to this through Call; GameplayStep prints the list and empties it, so a
// step shows only the calls made since the step before.
std::vector<std::string> s_calls;

// The texts the scene's notices may show, by id.
constexpr TextEntry TEXTS[] = {{48058, u"OK"}, {48707, u"Continue"}, {303034, u"The game ends soon."}};
void Call(const std::string& call) { s_calls.push_back(call); }

// HUD panels and part children: a coloured box of a fixed size.
void BoxProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Recorded ahead of the switch, so messages that return early below are logged as well. Detail
    // reads the payload, hence the test for a null in.
    if (!Quiet(hdr->msgId) && hdr->msgId != FRAME_MSG_CREATE)
        g_got.push_back({hdr->frameId, hdr->msgId, in ? Detail(hdr->msgId, in) : std::string()});
    switch (hdr->msgId) {
    case FRAME_MSG_MEASURE:
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{120, 40};
        return;
    case FRAME_MSG_GET_CLASS_NAME:
        *static_cast<const char16_t**>(out) = u"Box";
        return;
    case FRAME_MSG_CONTENT: {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetMaterialDefault(g_material);
        params.SetModelRect(static_cast<FrameContentRecord*>(in)->rect);
        // The child code tints the box so that neighbours differ: code 10 adds 0x1E140A and gives
        // 0xFF3E444A. Taking it modulo 64 keeps each byte from carrying into the next; at 63 the
        // colour is 0xFFDDAE7F, with alpha still FF.
        params.SetColor(0xFF203040u + (FrameGetChildCode(hdr->frameId) % 64) * 0x030201u);
        FrameAddContentModel(hdr->frameId, params);
        return;
    }
    default:
        FrameDefaultProc(hdr, in, out);
    }
}

// The game as the scene sees it. Queries answer from the public fields, which the script sets
// between steps, and commands only leave a line in s_calls, apart from SelectTarget, which also
// changes the state.
class CDumpGame final : public IGameplayGame {
public:
    uint64_t character = 7, underCursor = 0, target = 0;
    uint64_t ControlledCharacter() override { return character; }
    uint64_t PlayerOf(uint64_t c) override { return c ? 5 : 0; }
    void Listen(uint64_t object, bool on) override { Call((on ? "listen " : "unlisten ") + std::to_string(object)); }
    bool CharacterState(uint64_t, uint32_t query) override { return query == 0; }
    uint64_t AgentUnderCursor() override { return underCursor; }
    uint64_t Target() override { return target; }
    // The target is stored as well as logged, so Target() agrees with the selection from then on.
    // Agent 0 empties the target and returns false.
    bool SelectTarget(uint64_t agent) override {
        Call("select " + std::to_string(agent));
        target = agent;
        return agent != 0;
    }
    void ActOn(uint64_t agent) override { Call("act on " + std::to_string(agent)); }
    void SetWorldOption(uint32_t option, bool on) override {
        Call("world option " + std::to_string(option) + (on ? " on" : " off"));
    }
    void SetMouseLook(bool on) override { Call(on ? "mouse look on" : "mouse look off"); }
    void SetReticleMode(bool on) override { Call(on ? "reticle on" : "reticle off"); }
    void PressSkill(uint32_t slot, uint32_t, uint32_t) override { Call("press skill " + std::to_string(slot)); }
    void ReleaseSkill(uint32_t slot) override { Call("release skill " + std::to_string(slot)); }
};

// Answers for character 7 alone, the same number CDumpGame controls. The script must flip the two
// flags before it sends the matching notice, because the notice itself doesn't change them.
class CDumpDownedEnv final : public CGpNeutralDownedEnv {
public:
    bool downed = false, defeated = false;
    bool HasControlledPlayer() override { return true; }
    uint32_t PlayerCharacter() override { return 7; }
    uint32_t PlayerState() override { return 3; }
    bool CharDowned(uint32_t c) override { return c == 7 && downed; }
    bool CharDefeated(uint32_t c) override { return c == 7 && defeated; }
    // Derived from both flags, so clearing them is all it takes to bring the character back to
    // life.
    bool CharAlive(uint32_t c) override { return c == 7 && !downed && !defeated; }
    void Watch(uint32_t c, bool on) override { Call((on ? "downed: watch " : "downed: unwatch ") + std::to_string(c)); }
    FrameProc ChildProc(uint32_t) override { return BoxProc; }
    void TintStart(uint32_t colour, float, float, float, float fadeIn) override {
        char line[64];
        std::snprintf(line, sizeof line, "downed: tint %08X in %.1f s", colour, fadeIn);
        Call(line);
    }
    void TintStop(float fadeOut) override {
        char line[48];
        std::snprintf(line, sizeof line, "downed: tint off in %.1f s", fadeOut);
        Call(line);
    }
};

// A flat, unobstructed world for aiming: every query succeeds with a fixed or simply derived
// answer, which keeps the printed places the same from run to run.
class CDumpGroundEnv final : public CGpNeutralGroundEnv {
public:
    bool Caster(GpGroundCaster* caster) override {
        *caster = GpGroundCaster{};
        return true;
    }
    // The pointer plays no part here: wherever the script moves it, the ground picked is (300,
    // 100, 0), facing up.
    bool PickGround(Coord3f* point, Coord3f* normal) override {
        *point = {300, 100, 0};
        *normal = {0, 0, 1};
        return true;
    }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return true; }
    // The hit lies at height 0 directly in line with the start, whatever the direction: a ray from
    // (300, 100, 50) hits (300, 100, 0).
    bool CastRay(const Coord3f& from, const Coord3f&, uint32_t, Coord3f* hit) override {
        *hit = {from.x, from.y, 0};
        return true;
    }
    void SetGroundTargetingActive(bool on) override { Call(on ? "aim: begin" : "aim: end"); }
    void ModelsPlace(const GpGroundPose& pose) override {
        // Only the first placement is logged, as the area may be placed again on later updates.
        // The count is never reset, so a second aim added to the script would print no area line.
        if (placed++)
            return;
        char line[80];
        std::snprintf(line, sizeof line, "aim: area at %.0f %.0f radius %.0f %s", pose.centre.x, pose.centre.y,
                      pose.decalScale, pose.valid ? "valid" : "refused");
        Call(line);
    }
    void SkillActivate(uint32_t slot, const Coord3f& at, const Coord3f&) override {
        char line[64];
        std::snprintf(line, sizeof line, "aim: skill %u cast at %.0f %.0f", slot, at.x, at.y);
        Call(line);
    }
    void SkillCancel() override { Call("aim: cancel"); }
    int placed = 0;
};
// Knows a single skill definition, 900, which the script passes with GP_NOTIFY_SKILL_PRESSED; the
// two numbers must stay equal. For others it returns false and leaves the output untouched.
bool GroundSkill(uint64_t def, GpGroundSkill* skill) {
    if (def != 900)
        return false;
    *skill = GpGroundSkill{0, 40, 0, 0, 0, 600, false, 1, 0};
    return true;
}

class CDumpWvwEnv final : public CGpNeutralWvwEnv {
public:
    void DialogOp(uint32_t op, uint64_t a, uint64_t) override {
        Call("wvw: dialog " + std::to_string(op) + " " + std::to_string(a));
    }
};

// The game and environments are handed out by address, so they have static storage and outlast the
// scene that calls them. Their state also carries over from step to step.
CDumpGame s_game;
CDumpDownedEnv s_downed;
CDumpGroundEnv s_ground;
CGpNeutralPvpEnv s_pvp;
CGpNeutralPexEnv s_pex;
// No tournament under way: no state box.
class CDumpTournamentEnv final : public CGpNeutralTournamentEnv {
public:
    uint32_t State() override { return 3; }
};
CDumpTournamentEnv s_tournament;
CDumpWvwEnv s_wvw;
CGpNeutralDebugPropEnv s_debugProp;

// Wraps a notification for the parts in a scene event. The note lives on this stack frame, so its
// address is good only until GameplaySceneEvent returns.
void Parts(uint32_t kind, uint64_t a = 0, uint64_t b = 0, const void* data = nullptr) {
    const GpNotification note{kind, a, b, data};
    GameplaySceneEvent(GameplayEvent{GP_EVENT_PARTS, 0, 0, 0, &note});
}
void Event(uint32_t kind, uint64_t a = 0, uint64_t b = 0) { GameplaySceneEvent(GameplayEvent{kind, a, b, 0, nullptr}); }

void GameplayStep(const char* what) {
    // Step runs first so that whatever the scene asks of the game meanwhile still lands in this
    // step's list of calls.
    Step(what);
    std::printf("parts:");
    for (unsigned slot = 0; slot < GP_PART_SLOTS; ++slot) {
        const auto s = static_cast<GpPartSlot>(slot);
        // Empty slots are skipped. The number printed is the first child code of the part's range.
        if (const GpPart* part = GameplaySceneGetPart(s))
            std::printf(" [%s%s %u+]", GpPartSlotName(s), GpHostedGet(s) ? " hosted" : "", part->Ranges().childFirst);
    }
    std::printf("\nscene: flags %04X character %llu\n", GameplaySceneFlags(),
                static_cast<unsigned long long>(GameplaySceneCharacter()));
    std::printf("calls:");
    for (const std::string& call : s_calls)
        std::printf(" [%s]", call.c_str());
    std::printf("%s\n", s_calls.empty() ? " none" : "");
    s_calls.clear();
}

}  // namespace

void UiDumpGameplayRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    // The game, panels and hosted parts are all set before FrameCreate, so the very first step can
    // show the scene complete.
    GameplaySetGame(&s_game);
    GameplayResetKeptFlags();
    for (uint32_t code : {GP_CHILD_CHAT, GP_CHILD_HUD, GP_CHILD_PARTY, GP_CHILD_MAP_INFO})
        GameplaySetPanel(code, BoxProc);
    GpHostedEnvs envs;
    envs.downed = &s_downed;
    envs.ground = &s_ground;
    envs.groundSkill = GroundSkill;
    envs.pvp = &s_pvp;
    envs.pvpExternal = &s_pex;
    envs.tournament = &s_tournament;
    envs.wvw = &s_wvw;
    envs.debugProp = &s_debugProp;
    envs.agentDebug = true;
    GpHostedInstall(envs);

    const uint32_t scene = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
    GameplayStep("the gameplay scene made with every part");

    // An agent under the pointer, clicked: the mouse part waits out the
    // double-click window, then the selection takes it.
    s_game.underCursor = 41;
    MoveTo(Coord2f{500, 400});
    Mouse(EVENT_MOUSE_DOWN, 0, Coord2f{500, 400});
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{500, 400});
    GameplayStep("agent 41 clicked");
    // Five updates of 0.05 s let 0.25 s pass. The step before this loop shows the state right
    // after the click, the one after it the selection.
    for (int i = 0; i < 5; ++i)
        FrameUpdate(0.05f, 0, 0);
    GameplayStep("agent 41 selected");
    // With no agent under the pointer, the confirming click further down can't pick agent 41
    // again. The target itself stays 41.
    s_game.underCursor = 0;

    // A ground-targeted skill of slot 3: aimed, then confirmed with a click.
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    MoveTo(Coord2f{520, 380});
    GameplayStep("the skill of slot 3 aimed at the ground");
    Mouse(EVENT_MOUSE_DOWN, 0, Coord2f{520, 380});
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{520, 380});
    GameplayStep("the place confirmed");

    // One toggle is a pair of events for binding 18, value 1 and then 0; the second pair undoes
    // the first.
    Event(GP_EVENT_BINDING, 18, 1);
    Event(GP_EVENT_BINDING, 18, 0);
    GameplayStep("the action camera toggled on");
    Event(GP_EVENT_BINDING, 18, 1);
    Event(GP_EVENT_BINDING, 18, 0);
    GameplayStep("the action camera toggled off");

    // The flag goes up before the notice, so a part that queries the environment while handling it
    // already finds the character down.
    s_downed.downed = true;
    Parts(GP_NOTIFY_CHARACTER_DOWNED, 7);
    GameplayStep("character 7 downed");
    // 40 updates of 0.05 s make the two seconds of the delay.
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    GameplayStep("two seconds later");
    // Both flags change before the notice, so the character is never reported downed and defeated
    // at once.
    s_downed.downed = false;
    s_downed.defeated = true;
    Parts(GP_NOTIFY_CHARACTER_DEFEATED, 7);
    GameplayStep("character 7 defeated");
    s_downed.defeated = false;
    Parts(GP_NOTIFY_CHARACTER_REVIVED, 7, 0);
    GameplayStep("character 7 revived");

    // The scene goes while the game and environments are still installed, so the calls it makes on
    // its way out reach them and are printed by the last step.
    FrameDestroy(scene);
    GameplayStep("the scene destroyed");
    GpHostedUninstall();
    GameplayClearPanels();
    GameplaySetGame(nullptr);
    // The context is taken out of use before it is destroyed, so the current context never points
    // at freed memory.
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
