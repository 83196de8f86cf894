/*
 * Stands in for the game beneath the gameplay scene, so that a test can drive the scene and read
 * back what it asked for. A test sets answers in the fake's public fields, builds the scene, sends
 * it events, messages or input, then compares the text lines the fake logged. The fixture installs
 * the fake, stub panels and a hand-driven clock before any scene exists, and takes them out again
 * after the scene is gone. Panel sizes and the clock are globals that SetUp resets, so a test
 * changes them after SetUp.
 */
#pragma once
// The gameplay scene under test: a recording game whose answers the test
// sets, panels that report a native size per child code, and a scene made
// under the fixture's parent frame.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

// Query methods return a field the test has set, while command methods append a line of text to a
// log or store the value they were given. Nothing here reacts as a real game would: opening a
// dialog, for instance, leaves the open bits alone until the test calls SetDialog.
class CGpFakeGame final : public IGameplayGame {
public:
    // Commands in the order they arrived. Tests compare the whole list or use Count, so changing
    // the wording of a logged line breaks the expectations that spell it out.
    std::vector<std::string> calls;
    bool marked = false, otherMode = false, nonDefault = false, chatOpen = false, questReward = false;
    bool mailPresent = true, mouseLookGranted = true, conversation = false;
    uint32_t mailType = 28;
    uint64_t character = 0, player = 0, underCursor = 0, target = 0;
    // One bit per dialog id: ids 0 to 63 in the first word, 64 to 127 in the second.
    uint64_t open[2] = {0, 0};
    float recharge = -1;
    float actionPref = 1;
    uint64_t uiFlags = 0;
    uint32_t cast = 0;
    bool cancelAction = false, clearSelection = false;
    Rect2f safe{0, 0, 0, 0};
    std::map<uint32_t, Coord2f> anchors;

    void Log(const std::string& text) { calls.push_back(text); }
    // Matches whole lines, not parts of them: "press 3" does not count "press 3 1 0".
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& call : calls)
            n += call == text;
        return n;
    }
    // The id must be below 128. The remainder binds tighter than the shift, so id 81 becomes bit
    // 17 of open[1] (81 / 64 = 1, 81 % 64 = 17). The 64-bit one is needed because bits above 31
    // would not fit a plain int.
    void SetDialog(uint32_t id, bool on) {
        open[id / 64] = on ? open[id / 64] | uint64_t{1} << id % 64 : open[id / 64] & ~(uint64_t{1} << id % 64);
    }

    bool InMarkedRegion() override { return marked; }
    bool master = false;
    bool VaraMaster() override { return master; }
    void SetDevelopmentFlag(uint32_t flag, uint32_t value) override {
        Log("dev " + std::to_string(flag) + "=" + std::to_string(value));
    }
    void SetMapDebug(bool on) override { Log(on ? "map debug on" : "map debug off"); }
    bool CameraAvailable() override { return true; }
    void MasterTool(uint32_t tool) override { Log("tool " + std::to_string(tool)); }
    bool MapOtherMode() override { return otherMode; }
    bool MapNonDefaultMode() override { return nonDefault; }
    // The shift happens before the mask, so flag 30 reads bit 30 of uiFlags. A flag must be below
    // 64, since shifting by the full width is undefined.
    bool UiFlag(uint32_t flag) override { return (uiFlags >> flag & 1) != 0; }
    uint64_t ControlledCharacter() override { return character; }
    uint64_t PlayerOf(uint64_t c) override { return c ? player : 0; }
    void Listen(uint64_t object, bool on) override { Log((on ? "listen " : "unlisten ") + std::to_string(object)); }
    // The test's rectangle counts once its x1 is above zero; left at its zero default, the full
    // width by height is the answer.
    Rect2f SafeRect(float width, float height) override {
        return safe.x1 > 0 ? safe : Rect2f{0, 0, width, height};
    }
    // Looks before indexing, because indexing a map inserts the missing key; asking for an unset
    // point therefore leaves the map as it was.
    Coord2f AnchorPoint(uint32_t id) override { return anchors.count(id) ? anchors[id] : Coord2f{0, 0}; }
    void SetAnchorPoint(uint32_t id, Coord2f point) override { anchors[id] = point; }
    bool ChatInputOpen() override { return chatOpen; }
    void OpenDialogs(uint64_t bits[2]) override {
        bits[0] = open[0];
        bits[1] = open[1];
    }
    // A zero argument is left out of the line: kind 64 with 0 logs "open 64", and with 5 logs
    // "open 64 5".
    void OpenDialog(uint32_t kind, uint64_t argument) override {
        Log("open " + std::to_string(kind) + (argument ? " " + std::to_string(argument) : ""));
    }
    void RefreshDialog(uint32_t id) override { Log("refresh " + std::to_string(id)); }
    void CloseDialog(uint32_t id) override { Log("close " + std::to_string(id)); }
    void OpenCommercePage(uint32_t page) override { Log("commerce " + std::to_string(page)); }
    void OpenWebWindow(uint32_t which) override { Log("web " + std::to_string(which)); }
    void ShowCountdown(uint32_t a, uint32_t b, uint32_t seconds) override {
        Log("countdown " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(seconds));
    }
    void OpenGameMenu() override { Log("menu"); }
    bool ConversationActive() override { return conversation; }
    // Agent 7 is the one crafting station, with discipline 3 and rating 250. For another agent the
    // outputs are left unwritten.
    bool CraftingStation(uint64_t agent, uint32_t* discipline, uint32_t* rating) override {
        if (agent != 7)
            return false;
        *discipline = 3;
        *rating = 250;
        return true;
    }
    bool QuestRewardReady() override { return questReward; }
    void AckTimedNotice() override { Log("ack"); }
    bool MailRecord(GpMailRecord* record) override {
        if (!mailPresent)
            return false;
        record->type = mailType;
        // Content texts are coded: the words as they stand.
        static TArray<char16_t> text;
        // The buffer is static and filled on the first call, then reused by later calls and later
        // fakes. That keeps the pointer put in the record valid after this method returns.
        if (!text.Count())
            TextSetBufferStrWithParams(&text, UI_TEXT_LITERAL_LINE,
                                       {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"mail"})});
        record->text = text.Data();
        return true;
    }
    void PressSkill(uint32_t slot, uint32_t a, uint32_t b) override {
        Log("press " + std::to_string(slot) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void ReleaseSkill(uint32_t slot) override { Log("release " + std::to_string(slot)); }
    float SkillRecharge(uint32_t) override { return recharge; }
    void FinishPress() override { Log("finish"); }
    bool CancelAction() override { return cancelAction; }
    uint32_t StopCast() override { return cast; }
    // Logs the request and gives the prepared answer; target keeps its value, so a test that needs
    // it cleared does so itself.
    bool ClearSelection() override {
        Log("clear selection");
        return clearSelection;
    }
    uint64_t AgentUnderCursor() override { return underCursor; }
    uint64_t Target() override { return target; }
    // Agent 0 is stored too, which leaves no target, and the call then returns false.
    bool SelectTarget(uint64_t agent) override {
        Log("select " + std::to_string(agent));
        target = agent;
        return agent != 0;
    }
    void MovementButton(uint32_t button, bool down) override {
        Log("move " + std::to_string(button) + (down ? " down" : " up"));
    }
    void ActOn(uint64_t agent) override { Log("act " + std::to_string(agent)); }
    void SetWorldOption(uint32_t option, bool on) override {
        Log("option " + std::to_string(option) + (on ? " on" : " off"));
    }
    bool BeginMouseLook() override { return mouseLookGranted; }
    // Starts at a value outside the usual range, so a test can tell whether a cursor position was
    // ever set.
    Coord2f cursor{-9, -9};
    void SetSelectionCursor(Coord2f normalised) override { cursor = normalised; }
    // The casts cut toward zero, so a motion of 1.9 logs 1 and one of -0.5 logs 0.
    void RotateByMotion(float dx, float dy) override {
        Log("rotate " + std::to_string(static_cast<int>(dx)) + " " + std::to_string(static_cast<int>(dy)));
    }
    // Negative means there is no depth: CursorDepth then returns false and leaves its output
    // alone. Zero is a valid depth.
    float depth = -1;
    bool CursorDepth(float* out) override {
        if (depth < 0)
            return false;
        *out = depth;
        return true;
    }
    void StopCharacter() override { Log("stop"); }
    float ActionCameraPref() override { return actionPref; }
    void SetActionCameraPref(float value) override { actionPref = value; }
    bool ControlledHoldsItem(uint64_t) override { return true; }
    float ReticleOffset() override { return reticleOffset; }
    void SetReticleOffset(float offset) override { reticleOffset = offset; }
    float CameraDistance() override { return cameraDistance; }
    float reticleOffset = 0, cameraDistance = 0;
    float blend = 0, blend6 = 0;
    uint32_t movementMode = 1;
    bool optionLock = false;
    std::map<uint32_t, bool> states;
    bool flag11 = false, flag54 = false, seasonDungeon = false;
    int32_t instanceLevel = 0;
    bool MapFlag11() override { return flag11; }
    bool AccountConfigFlag54() override { return flag54; }
    int32_t InstanceLevel() override { return instanceLevel; }
    bool SeasonScaledDungeon() override { return seasonDungeon; }
    bool compassTop = false, compassExpanded = false;
    Coord2f compassSize{200, 180};
    bool CompassAtTop() override { return compassTop; }
    bool CompassExpanded() override { return compassExpanded; }
    Coord2f CompassSize() override { return compassSize; }
    float HudBlend() override { return blend; }
    float HudBlendKind6() override { return blend6; }
    uint32_t MovementMode() override { return movementMode; }
    bool OptionLock() override { return optionLock; }
    // The character is ignored, so one set of states serves them all. A query the test has not set
    // reads false.
    bool CharacterState(uint64_t, uint32_t query) override { return states[query]; }
    void DestroyItem(uint64_t item) override { Log("destroy " + std::to_string(item)); }

    // The world view, the movement context, the world map and the
    // services the later notices reach, on a list of their own.
    std::vector<std::string> world;
    // Kept apart from Log so that a test can compare this list as an exact sequence without the
    // lines in calls getting in between.
    void World(const std::string& text) { world.push_back(text); }
    std::vector<uint32_t> viewKeys, viewPads;
    std::vector<FramePadMapEntry> padTable;
    bool viewTakes = false, gamepad = false;
    // Hands out a pointer into viewKeys, which growing or replacing the vector may invalidate.
    // Tests fill it before MakeScene.
    uint32_t WorldViewKeyCodes(const uint32_t** codes) override {
        *codes = viewKeys.data();
        return static_cast<uint32_t>(viewKeys.size());
    }
    bool WorldViewKeyDown(uint32_t code, uint32_t modifiers) override {
        World("view key " + std::to_string(code) + " " + std::to_string(modifiers));
        return viewTakes;
    }
    void WorldViewKeyUp(uint32_t code) override { World("view key up " + std::to_string(code)); }
    void WorldViewMouse(uint32_t button, bool down) override {
        World("view mouse " + std::to_string(button) + (down ? " down" : " up"));
    }
    void DialogSceneReady() override { World("dialog scene ready"); }
    uint32_t WorldViewPadButtons(const uint32_t** ids) override {
        *ids = viewPads.data();
        return static_cast<uint32_t>(viewPads.size());
    }
    void WorldViewPadButton(uint32_t id, bool down) override {
        World("view pad " + std::to_string(id) + (down ? " down" : " up"));
    }
    void MovementPadButton(uint32_t id, bool down) override {
        World("move pad " + std::to_string(id) + (down ? " down" : " up"));
    }
    // Logs tenths as whole numbers, cut toward zero: (0.5, -1) becomes "stick 5 -10".
    void StickMoved(Coord2f v) override { World("stick " + std::to_string(int(v.x * 10)) + " " + std::to_string(int(v.y * 10))); }
    uint32_t PadButtonTable(const FramePadMapEntry** entries) override {
        *entries = padTable.data();
        return static_cast<uint32_t>(padTable.size());
    }
    bool GamepadInUse() override { return gamepad; }
    void SetHoldLook(bool on) override { World(on ? "hold look on" : "hold look off"); }
    void SwitchView(uint32_t view) override { World("view " + std::to_string(view)); }
    void AddEffectLevel(uint32_t amount) override { World("effect " + std::to_string(amount)); }
    void AudioCue(uint32_t cue) override { World("cue " + std::to_string(cue)); }
    // Reads the first ping without looking at the count, so it needs a list of at least one.
    void AddPings(const GpPing* pings, uint32_t count, uint64_t owner) override {
        World("pings " + std::to_string(count) + " of " + std::to_string(owner) + " first " +
              std::to_string(int(pings[0].x)));
    }
    void ClearPings() override { World("pings cleared"); }
    void RefreshWorldMap() override { World("map refresh"); }

    // The parcel cinematic: a recording sequence.
    struct Cinematic final : IGpCinematic {
        // Set by CreateCinematic straight after construction; Play, Stop and TakeMail log through
        // it and need it non-null.
        CGpFakeGame* game = nullptr;
        bool loaded = false, playing = false, finished = false, takes = false;
        bool Loaded() override { return loaded; }
        bool Playing() override { return playing; }
        bool Finished() override { return finished; }
        // Sets playing itself, as a test checks that flag to see that the scene started the
        // sequence. Stop just logs, so playing stays set afterwards.
        void Play() override {
            playing = true;
            game->World("cinematic play");
        }
        void Stop() override { game->World("cinematic stop"); }
        bool TakeMail(uint64_t value) override {
            game->World("cinematic mail " + std::to_string(value));
            return takes;
        }
    };
    // The sequence last created, or null before the first and after a deletion; tests use it both
    // to steer the sequence and to check that it is gone. The scene gives it back through
    // DeleteCinematic, so a test must not delete it.
    Cinematic* cinematic = nullptr;
    // The scene's callback from the latest CreateCinematic. A test sets loaded and then calls
    // OnCinematicChanged here, since changing the field tells nobody. Deletion does not reset it,
    // so cinematic is the one to check for a live sequence.
    IGpCinematicNotify* cinematicNotify = nullptr;
    bool unopenedParcel = false;
    // Tracks one sequence at a time: a second call would overwrite the pointer to the first. The
    // allocation pairs with the MemDelete in DeleteCinematic.
    IGpCinematic* CreateCinematic(uint32_t sequence, IGpCinematicNotify* notify) override {
        World("cinematic " + std::to_string(sequence));
        cinematic = MemNew<Cinematic>(MemCategoryGetUI());
        cinematic->game = this;
        cinematicNotify = notify;
        return cinematic;
    }
    // The downcast holds because CreateCinematic makes nothing but Cinematic objects.
    void DeleteCinematic(IGpCinematic* c) override {
        World("cinematic deleted");
        MemDelete(static_cast<Cinematic*>(c));
        cinematic = nullptr;
    }
    bool MailHasUnopenedParcel() override { return unopenedParcel; }

    uint64_t teams[3] = {0, 0, 0};
    uint64_t PvpTeam(uint32_t kind) override { return kind < 3 ? teams[kind] : 0; }
    bool anchorContent = false;
    bool MapAnchorHasContent() override { return anchorContent; }

    GpReticleTargets reticle;
    // Keeps the argument of the latest ReticleTargets call, which shows whether the scene asked
    // for the target under the reticle or under the cursor.
    bool askedUnderReticle = false;
    GpReticleTargets ReticleTargets(bool underReticle) override {
        askedUnderReticle = underReticle;
        return reticle;
    }
    void ReaimPendingSkill(uint64_t candidate) override { World("reaim " + std::to_string(candidate)); }
    void KeepSkillTargetOnly(uint64_t candidate) override { World("keep " + std::to_string(candidate)); }

    // A function rather than a stored material, so every request calls it afresh and a test can
    // switch to null midway to have no material.
    GrMaterial* (*edgeMaterial)() = nullptr;
    GrMaterial* EdgeMaterial() override { return edgeMaterial ? edgeMaterial() : nullptr; }
    bool ray = false;
    Coord3f rayDirection{0, 0, 1};
    float pick = 0, hitDepth = -1, defaultDepth = 0.5f;
    Coord3f castDirection{0, 0, 0};
    float castLength = 0;
    // Origin and direction are written even when ray is false, so a caller has to go by the return
    // value.
    bool CursorRay(Coord3f* origin, Coord3f* direction) override {
        *origin = Coord3f{1, 2, 3};
        *direction = rayDirection;
        return ray;
    }
    float PickDistance() override { return pick; }
    // Records direction and length so a test can check how the scene normalised and scaled the
    // ray: a direction of (0, 3, 4) should arrive with y = 0.6. A negative hitDepth is a miss,
    // though it is still written to depth.
    bool SceneRayCast(const Coord3f&, const Coord3f& direction, float length, float* depth) override {
        castDirection = direction;
        castLength = length;
        *depth = hitDepth;
        return hitDepth >= 0;
    }
    float DefaultDepth() override { return defaultDepth; }
};

// Keyed by child code, not frame id, so a test can set a size before the panel exists. A code
// without an entry measures 40 by 20.
inline std::map<uint32_t, Coord2f> g_gpPanelSizes;

// Every HUD panel: its native size from the table by child code.
inline void GpTestPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // Uses find so that measuring a panel does not add an entry for it.
        const auto it = g_gpPanelSizes.find(FrameGetChildCode(hdr->frameId));
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = it == g_gpPanelSizes.end() ? Coord2f{40, 20} : it->second;
        return;
    }
    if (hdr->msgId >= FRAME_MSG_EX) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// Atomic: the platform's pool and timer threads read the clock too.
inline std::atomic<uint32_t> g_gpTestMs{1000};

// Derived fixtures that override SetUp call this one first, then change panels, art or game
// answers, and build the scene last with MakeScene. A test that needs a real control in place of a
// stub replaces that panel before MakeScene.
class GameplaySceneTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_gpPanelSizes.clear();
        g_gpTestMs = 1000;
        // Relaxed loads are enough because the clock is a lone number; no other data is published
        // through it.
        TimeSetOverride([] { return g_gpTestMs.load(std::memory_order_relaxed); }, nullptr);
        FrameSetTweenClock([] { return g_gpTestMs.load(std::memory_order_relaxed); });
        GameplaySetGame(&m_game);
        GameplayResetKeptFlags();
        for (uint32_t code = 0; code < GP_PANELS; ++code)
            GameplaySetPanel(code, GpTestPanelProc);
        // Empties every part slot, so a maker installed by an earlier test cannot carry over into
        // this one.
        for (unsigned slot = 0; slot < GP_PART_SLOTS; ++slot)
            GpPartSetMaker(static_cast<GpPartSlot>(slot), nullptr);
        GpWorldTrimmingSetProcs(GpTestPanelProc, GpTestPanelProc);
        GpRewardSetProc(GpTestPanelProc);
        GpAnnouncementSetDefProc(GpTestPanelProc);
    }
    void TearDown() override {
        // Goes first because a scene still calls the game while it is being destroyed, for example
        // to stop and delete a playing cinematic. Clearing the game or the panels earlier would
        // pull them from under it.
        DestroyScene();
        GameplayClearPanels();
        GameplaySetGame(nullptr);
        GpWorldTrimmingSetProcs(nullptr, nullptr);
        GpRewardSetProc(nullptr);
        GpAnnouncementSetDefProc(nullptr);
        for (unsigned slot = 0; slot < GP_PART_SLOTS; ++slot)
            GpPartSetMaker(static_cast<GpPartSlot>(slot), nullptr);
        TimeSetOverride(nullptr, nullptr);
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // The zero-length update lets the new scene run once without time passing. Just one scene is
    // tracked, so call DestroyScene before making another.
    uint32_t MakeScene() {
        m_scene = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
        Step(0);
        return m_scene;
    }
    // Zeroing the id matters when a test destroys the scene itself, as TearDown calls this again
    // and must not pass a stale id.
    void DestroyScene() {
        FrameDestroyIfValid(m_scene);
        m_scene = 0;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_scene, code); }
    // Static, as the event goes through GameplaySceneEvent and not to m_scene. Whatever data
    // points at must match the kind and outlive the call.
    static void Event(uint32_t kind, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, const void* data = nullptr) {
        GameplaySceneEvent(GameplayEvent{kind, a, b, c, data});
    }
    // Passes the seconds to the frame system but does not move g_gpTestMs; a test of something
    // timed by the millisecond clock has to advance that as well.
    static void Step(float seconds) { FrameUpdate(seconds, 0, 0); }
    // A frame message of any id straight to the scene.
    void Send(uint32_t msgId, void* in, void* out = nullptr) { FrameMsgSend(FrameFromId(m_scene), msgId, in, out); }
    // Builds the record as though the child with this code had sent it and hands it straight to
    // the scene, so the child's own procedure takes no part.
    void Notify(uint32_t code, uint32_t notifyId, uint32_t value = 0) {
        FrameNotifyRecord record{Child(code), code, notifyId, value, nullptr, 0};
        Send(FRAME_MSG_NOTIFY, &record);
    }
    void SceneMouse(uint32_t msgId, uint32_t button, float x, float y, uint32_t state) {
        FrameMouseRecord record{button, 0, x, y, 1, state, 0};
        Send(msgId, &record);
    }
    // Goes directly to the scene and skips input dispatch, so the key arrives whether or not it is
    // registered. A test of registration has to use FrameDispatchInput instead.
    void Key(uint32_t code, uint32_t modifiers = 0) {
        FrameKeyRecord record{code, 0, 0, modifiers};
        Send(FRAME_MSG_KEYCODE_DOWN, &record);
    }

    // The scene system holds a bare pointer to this member between SetUp and TearDown, which is
    // why TearDown clears it before the fixture is destroyed.
    CGpFakeGame m_game;
    uint32_t m_scene = 0;
};
