// The gameplay scene: creation and destruction, the parts and their ranges,
// message, timer and notification routing, the layout of the HUD, what the
// scene does on the game's notifications, and keys, bindings, the mouse and
// the action camera.

#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Interaction/Interaction.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"

namespace {

// Returned by GameplayGame() while no game is set, so the scene calls Game() without a null test.
// Its answers are whatever the interface's own method bodies give, such as the animation and
// anchor services wired in near the end.
IGameplayGame s_neutralGame;
IGameplayGame* s_game = nullptr;
// Indexed by child code, with further entries such as GP_PANEL_HUD_CLOCK for a second look of the
// same child. A null entry means that child is not created, and the layout treats it as absent.
FrameProc s_hudPanels[GP_PANELS] = {};
GameplayAdventureOpener s_adventureOpener = nullptr;

// Art of the reticle's states and of the wrapper notice.
struct ArtRecord {
    uint32_t fileId = 0;
    Coord2f size{0, 0};
};
ArtRecord s_reticleArt[GP_RETICLE_STATES];
ArtRecord s_wrapperArt;
// The art on a simple-image panel; another panel keeps its own look.
void SetArt(uint32_t frameId, const ArtRecord& art) {
    // The class test has to come before CtlArtImageGet, since a registered panel may be of any
    // class. Frame id 0 is accepted and does nothing, so callers can pass the result of a failed
    // lookup.
    if (!frameId || !FrameHasClass(frameId, CtlArtImageProc))
        return;
    CtlArtImage* image = CtlArtImageGet(frameId);
    image->SetFile(art.fileId);
    image->SetSize(art.size);
}
constexpr float PI = 3.14159265f;
constexpr float RETICLE_TILT = -PI / 4;

// The kept action-camera bits; the first scene of a process starts with
// the action camera off.
constexpr uint32_t KEPT_FLAGS = GP_FLAG_ACTION_CAMERA_OFF | GP_FLAG_SUSPENDED_WAS_OFF | GP_FLAG_SUSPENDED;
uint32_t s_keptFlags = GP_FLAG_ACTION_CAMERA_OFF;

constexpr uint32_t DIALOG_NONE = 94;
constexpr uint32_t DIALOG_WORLD_MAP = 88;
constexpr uint32_t DIALOG_COUNTDOWN = 58;
constexpr uint32_t DIALOG_MENU = 0;
constexpr uint32_t PRIMARY_SLOT = 5;
constexpr float REPEAT_SECONDS = 0.5f;

// Text ids of the notices.
constexpr uint32_t TEXT_MAIL_TITLE = 48058;
constexpr uint32_t TEXT_TIMED_NOTICE = 303034;
constexpr uint32_t TEXT_TIMED_BUTTON = 48707;

// Child codes, depths and timer ids of the parts, in member order.
struct PartRange {
    GpPartRanges ranges;
};
// Indexed by GpPartSlot: a row moved or inserted without the same change in the enum hands a part
// another part's codes. The rows of zeros belong to parts that are given no child codes, depths or
// timers of their own.
constexpr GpPartRanges PART_RANGES[GP_PART_SLOTS] = {
    {1200059, 1300059, 900043, 1000043, 0, 0},              // agent debug (code = first + agent id)
    {200049, 300049, 700043, 800043, 0, 0},                 // announcement
    {12, 13, 200015, 200016, 0, 0},                         // conversation
    {},                                                     // cursor
    {},                                                     // debug prop
    {400051, 500051, 200022, 300022, 100001, 110001},       // downed
    {},                                                     // ground targeting
    {500052, 600052, 0, 0, 0, 100000},                      // mouse
    {600053, 700053, 0, 0, 0, 0},                           // prompt
    {700054, 800054, 300030, 400030, 0, 0},                 // PvP
    {800055, 900055, 500033, 600033, 0, 0},                 // PvP roster
    {40, 41, 400031, 400032, 0, 0},                         // reward
    {},                                                     // skill bar
    {900056, 1000056, 400032, 500032, 0, 0},                // tournament
    {1000057, 1100057, 100003, 200003, 0, 0},               // world trims
    {1100058, 1200058, 600034, 700034, 0, 0},               // WvW
};
constexpr uint32_t DIALOG_CODES_FIRST = 300050, DIALOG_CODES_TERM = 400050, DIALOG_DEPTH = 200011;

// Gives every part class the plain function form that the maker table holds. The scene owns what
// comes back and frees it with MemDelete in its destructor, so a part must come from MemNew.
template <class T>
GpPart* MakeOwn() {
    return MemNew<T>(MemCategoryGetUI());
}
// The parts this module builds; the others come from their makers.
constexpr GpPartMaker OWN_MAKERS[GP_PART_SLOTS] = {
    nullptr, MakeOwn<GpAnnouncement>, MakeOwn<GpConversation>, MakeOwn<GpCursor>, nullptr, nullptr, nullptr,
    MakeOwn<GpMouse>, MakeOwn<GpPrompt>, nullptr, nullptr, MakeOwn<GpReward>, MakeOwn<GpSkillbar>, nullptr,
    MakeOwn<GpWorldTrimming>, nullptr,
};

// The scene's own children, in creation order.
enum ChildWhen : uint8_t { ALWAYS, OUTSIDE_MARKED, PVP_TEAM, UI_FLAG_24, WRAPPER };
// One row of the creation table. The code is both the child's code under the scene and its index
// in s_hudPanels; a depth of 0 leaves the depth as FrameCreate set it.
struct ChildEntry {
    uint32_t code, styles;
    int32_t depth;
    ChildWhen when;
};
// CreateChildren walks this from top to bottom. Children that are made later, such as the world
// map, the window buttons or the scaled-dungeon dialog, are not listed here and get their styles
// and depth where they are created.
constexpr ChildEntry CHILDREN[] = {
    {GP_CHILD_TRAY_BANNER, 0x10, 700036, ALWAYS},
    {GP_CHILD_TRAY_FEEDBACK, 0x10, 700037, ALWAYS},
    {GP_CHILD_TRAY_ANNOUNCEMENT, 0x10, 700040, ALWAYS},
    {GP_CHILD_RECURRING, 0x10, 300028, ALWAYS},
    {GP_CHILD_REWARD_SELECT_TRAY, 0x10, 300028, ALWAYS},
    {GP_CHILD_TRAVEL, 0x10, 300028, ALWAYS},
    {GP_CHILD_TRAY_UPDATE, 0x10, 700039, ALWAYS},
    {GP_CHILD_REWARD_PROGRESS_TRAY, 0x10, 700038, ALWAYS},
    {GP_CHILD_INVENTORY_ANNOUNCEMENT, 0x10, 700035, ALWAYS},
    {GP_CHILD_CHAT, 0x30, 200012, ALWAYS},
    {GP_CHILD_RETICLE, 0x10, 200009, ALWAYS},
    {GP_CHILD_COMPASS, 0x30, 200013, OUTSIDE_MARKED},
    {GP_CHILD_FLOATERS, 0, 0, ALWAYS},
    {GP_CHILD_INTERACT, 0x10, 300026, ALWAYS},
    {GP_CHILD_HINTS, 8, 300025, ALWAYS},
    {GP_CHILD_HUD, 0x10, 200009, ALWAYS},
    {GP_CHILD_HUD2, 0x10, 200014, ALWAYS},
    {GP_CHILD_WRAPPER_NOTICE, 0x10, 800045, WRAPPER},
    {GP_CHILD_OBJECTIVES, 0x10, 200007, ALWAYS},
    {GP_CHILD_PARTY, 0x10, 200010, ALWAYS},
    {GP_CHILD_WORLD_PROGRESS, 0x10, 200019, UI_FLAG_24},
    {GP_CHILD_SKILL_PROGRESS, 0x10, 200020, ALWAYS},
    {GP_CHILD_SURVEY, 0x10, 300024, ALWAYS},
    {GP_CHILD_NAMES, 0x10, 200008, ALWAYS},
    {GP_CHILD_MAP_INFO, 0x10, 700041, ALWAYS},
    {GP_CHILD_MAP_INFO_ANCHOR, 0x30, 700042, ALWAYS},
    {GP_CHILD_TEAM1, 0x10, 200010, PVP_TEAM},
    {GP_CHILD_TEAM2, 0x210, 200010, PVP_TEAM},
};

// Window types the server opens, with their dialog ids.
constexpr uint32_t WINDOW_DIALOGS[] = {1, DIALOG_NONE, 4, 6, 11, 17, 32, 21, 28, 61, 67, 69, 67, 6};

// The action camera's blockers: 112 bits, 0-63 in the low word and 64-111
// in the high one. Two plain words: the update builds and compares one every
// frame.
struct Snapshot {
    // The high word holds bits 64 to 111, which is 48 bits. Without the mask, inverting a snapshot
    // would set the 16 bits above them, and Any() on an inverted value could report blockers that
    // do not exist.
    static constexpr uint64_t HIGH_MASK = (uint64_t{1} << 48) - 1;
    uint64_t low = 0, high = 0;

    // Bit 94, for example, lies in the high word at position 94 & 63 = 30. The caller keeps the
    // bit below 112; there is no range test here.
    bool Test(unsigned bit) const { return ((bit < 64 ? low : high) >> (bit & 63)) & 1; }
    void Set(unsigned bit, bool on) {
        uint64_t& word = bit < 64 ? low : high;
        const uint64_t mask = uint64_t{1} << (bit & 63);
        word = on ? word | mask : word & ~mask;
    }
    bool Any() const { return low | high; }
    bool operator==(const Snapshot&) const = default;
    Snapshot operator&(const Snapshot& o) const { return {low & o.low, high & o.high}; }
    Snapshot operator~() const { return {~low, ~high & HIGH_MASK}; }
};

// The parts' update order: the first group before the scene's own work,
// the second after the action camera, ground targeting first.
constexpr GpPartSlot EARLY_UPDATES[] = {GP_PART_AGENT_DEBUG, GP_PART_DEBUG_PROP, GP_PART_MOUSE, GP_PART_CURSOR};
// OnCreate copies the filled slots of this list into m_late in the same order, so the order here
// is the order of each frame's calls. Ground targeting comes first so that the parts after it see
// its state of the current frame.
constexpr GpPartSlot LATE_UPDATES[] = {GP_PART_GROUND_TARGETING, GP_PART_ANNOUNCEMENT, GP_PART_CONVERSATION,
                                       GP_PART_DOWNED, GP_PART_PROMPT, GP_PART_PVP, GP_PART_PVP_EXTERNAL,
                                       GP_PART_REWARD, GP_PART_SKILLBAR, GP_PART_TOURNAMENT,
                                       GP_PART_WORLD_TRIMMING, GP_PART_WVW};

// A margins placement; the placed rectangle as {x, y, w, h}.
struct Placed {
    float x = 0, y = 0, w = 0, h = 0;
};
// Wraps FrameSetMargins and returns where the frame landed. The rectangle goes in by pointer and
// can come back changed, so a caller that still needs the original passes a copy. OnArrange uses
// both effects: the returned place, and the changed rectangle for what is stacked next.
Placed Margins(uint32_t frameId, uint32_t flags, Rect2f* rect, uint32_t inputMask = 0, float width = 0,
               float height = 0) {
    FrameMarginsParams params{inputMask, width, height};
    FrameSetMargins(frameId, flags, rect, &params);
    return Placed{params.x, params.y, params.outWidth, params.outHeight};
}

class CGameplaySceneFrame;
// Set at the start of OnCreate and cleared by the destructor. The free functions at the end reach
// the scene through it and answer 0 or null, or drop the event, while it is null.
CGameplaySceneFrame* s_scene = nullptr;

// The scene frame's controller. Frame messages enter through OnFrameMsg and OnMsgEx, the game's
// notifications through OnEvent, and the layout through OnArrange. Most of them offer the work to
// the parts first and act themselves only if no part claims it. m_flags carries the shared state:
// which buttons are held, whether the action camera is allowed and whether it is active. Input
// handlers mostly set flags, and OnUpdate turns them into a camera change once a frame, so
// entering and leaving the action camera happens in one place, EnterOrLeave.
class CGameplaySceneFrame final : public CCtlController, private IGpCinematicNotify {
public:
    CGameplaySceneFrame() {
        // The pointer has no use while the gamepad plays.
        if (Game().GamepadInUse())
            FrameShowCursor(false);
        // Only the action camera's kept bits survive from the scene before; held buttons, the
        // active bit and the registration bits start clear. GP_FLAG_CONSTRUCTED is what WorldMap
        // tests before it does anything.
        m_flags = GP_FLAG_CONSTRUCTED | (s_keptFlags & KEPT_FLAGS);
        Game().SetMouseLook(false);
    }
    ~CGameplaySceneFrame() override {
        if (Game().GamepadInUse())
            FrameShowCursor(true);
        // The cinematic was created with this scene as its listener, so it is stopped and deleted
        // while the scene is still whole.
        DeleteParcel();
        Game().EndMouseLook();
        s_keptFlags = m_flags & KEPT_FLAGS;
        // Parts go in the reverse of their creation order. Each slot is emptied before its part is
        // deleted, so a lookup made while a part is being destroyed finds null instead of a
        // half-destroyed object.
        for (unsigned slot = GP_PART_SLOTS; slot-- > 0;)
            MemDelete(std::exchange(m_parts[slot], nullptr));
        // The pointer is cleared only if it still names this scene. If another scene has been
        // created in the meantime, it has already put itself there and must stay.
        if (s_scene == this)
            s_scene = nullptr;
    }

    static IGameplayGame& Game() { return GameplayGame(); }
    GpPart* Part(GpPartSlot slot) const { return m_parts[slot]; }
    template <class T>
    T* Own(GpPartSlot slot) const {
        // Own parts are the only ones a slot without a maker at creation
        // holds; a registered maker may replace them with another class.
        return m_own[slot] ? static_cast<T*>(m_parts[slot]) : nullptr;
    }

    // GP_FLAG_ bits. ACTION_ALLOWED is the wish worked out each frame, ACTION_ACTIVE the state
    // really entered; the two differ while a mouse button delays leaving or while the mouse look
    // cannot begin.
    uint32_t m_flags = 0;
    // The controlled character and its player, 0 when there is none. Follow and Unfollow keep each
    // of them paired with a Listen call, so set them only there.
    uint64_t m_character = 0, m_player = 0;
    // The blockers that are tolerated at the moment: those present when the action camera was
    // switched on, minus those that have gone since. UpdateEligibility only shrinks it;
    // ToggleActionCamera and ViewSuspend take a new one.
    Snapshot m_saved;
    // The time of the last repeated press of the primary skill, 0 for none. StopPrimary uses it to
    // tell whether the release follows closely on a repeat.
    uint32_t m_lastRepeatMs = 0;
    // Toggled by key 77 in game master mode. While it is true, RegisterKeys leaves out the world
    // view's key codes.
    bool m_masterCamera = false;
    // Whether the game master's keys are registered.
    bool m_masterKeys = false;
    // The scene owns it, but the game makes and deletes it: release it through DeleteParcel, not
    // with MemDelete.
    IGpCinematic* m_parcel = nullptr;
    uint32_t m_reticleState = GP_RETICLE_NEUTRAL;
    float m_reticleAngle = 0;
    GpPart* m_parts[GP_PART_SLOTS] = {};
    // True for a slot that had no registered maker when the scene was created. Own() casts only
    // under this flag, because a registered maker may return a class unrelated to the one the
    // caller names.
    bool m_own[GP_PART_SLOTS] = {};
    // The parts in their update order, the empty slots left out.
    GpPart* m_early[std::size(EARLY_UPDATES)] = {};
    GpPart* m_late[std::size(LATE_UPDATES)] = {};
    uint32_t m_earlyCount = 0, m_lateCount = 0;
    ScnDialogManager m_dialogs;
    // The HUD blend follows the two animation controller values it reads
    // (the camera fade and character mode two).
    struct CHudAnimation final : Ui::IAnimControllerNotify {
        // Must be set before the object is registered, since both callbacks use it without a test.
        // RegisterNotifications does so.
        CGameplaySceneFrame* scene = nullptr;
        void OnCameraFade(float, const float*) override { scene->ApplyHudBlend(); }
        void OnCharacterModeTwo(float) override { scene->ApplyHudBlend(); }
    } m_hudAnimation;

    // ---- creation and destruction ----
    void OnCreate(void*) override {
        // Set first, so that events raised while the parts and dialogs below are being set up
        // already reach this scene. Handlers can therefore run before all the parts and children
        // exist, which is one reason they test each lookup.
        s_scene = this;
        ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "!(styles & 0x100)");
        for (uint32_t msgId : {66u, 67u, 68u, 69u, 72u, 73u, 74u})
            FrameSubscribeMsg(m_frameId, msgId);
        for (unsigned slot = 0; slot < GP_PART_SLOTS; ++slot) {
            GpPartMaker maker = GpPartGetMaker(static_cast<GpPartSlot>(slot));
            // Recorded before the fallback to OWN_MAKERS, because afterwards a registered maker
            // and a built-in one look the same. A slot with neither keeps a null part, and every
            // use of a part allows for that.
            m_own[slot] = !maker;
            if (!maker)
                maker = OWN_MAKERS[slot];
            m_parts[slot] = maker ? maker() : nullptr;
            if (m_parts[slot])
                m_parts[slot]->Initialize(m_frameId, PART_RANGES[slot]);
            // The dialog manager is set up right after the debug prop part and before the later
            // parts are made. Only once it is initialized are the game and the dialog service told
            // that dialogs can open, and only then is a waiting guild invitation shown, since that
            // needs the manager's area and codes.
            if (slot == GP_PART_DEBUG_PROP) {
                m_dialogs.Initialize(m_frameId, DIALOG_CODES_FIRST, DIALOG_CODES_TERM, DIALOG_DEPTH);
                Game().DialogSceneReady();
                Ui::DialogManagerGet()->VaraReady();
                DlgGuildInviteShowWaiting();
            }
            // Own() yields null when the trims come from a registered maker, so a replacement part
            // has to set its own switches in the marked region.
            if (slot == GP_PART_WORLD_TRIMMING && Game().InMarkedRegion())
                if (GpWorldTrimming* trims = Own<GpWorldTrimming>(GP_PART_WORLD_TRIMMING))
                    trims->SetSwitches(true, true);
        }
        // The empty slots are dropped once here, which lets UpdateParts call through its list
        // without a null test on every frame. Parts are not replaced during the scene's life, so
        // the lists stay valid.
        for (GpPartSlot slot : EARLY_UPDATES)
            if (m_parts[slot])
                m_early[m_earlyCount++] = m_parts[slot];
        for (GpPartSlot slot : LATE_UPDATES)
            if (m_parts[slot])
                m_late[m_lateCount++] = m_parts[slot];
        FrameSetExcludable(m_frameId, false);
        RegisterPadButtons();
        RegisterKeys();
        FrameSubscribeMsg(m_frameId, GP_MSG_CONVERSATION_NAMES);
        FrameSubscribeMsg(m_frameId, GP_MSG_WORLD_MAP);
        // Has to come before CreateChildren: it follows the controlled character and fills
        // m_player, which is sent to the skill progress panel as soon as that panel is made.
        RegisterNotifications();
        const FramePadMapEntry* table = nullptr;
        if (const uint32_t count = Game().PadButtonTable(&table); count && table)
            FrameSetPadButtonMap(table, count);
        CreateChildren();
        UpdateScaledDungeon();
        ApplyHudBlend();
        HideMapInfo();
    }

    void OnDestroy() override {
        // Leaving game master mode calls the game, the parts and the key registration, so it runs
        // here, while the frame and the parts still exist.
        if (m_flags & GP_FLAG_GAME_MASTER)
            SetMasterMode(false);
        UnregisterNotifications();
        FrameKillTimer(m_frameId, GP_SCENE_TIMER);
        FrameKillTimer(m_frameId, GP_NOTICE_TIMER);
    }

    void CreateChildren() {
        const bool marked = Game().InMarkedRegion();
        // Each row is checked against its condition, then against the registry. A row that fails
        // either is skipped without an error, so one table serves builds and maps with different
        // sets of panels.
        for (const ChildEntry& entry : CHILDREN) {
            // A team frame shows the PvP game's team of its kind.
            const uint64_t team = entry.when == PVP_TEAM && Game().MapOtherMode()
                                      ? Game().PvpTeam(entry.code == GP_CHILD_TEAM1 ? 1 : 2)
                                      : 0;
            if ((entry.when == OUTSIDE_MARKED && marked) || (entry.when == PVP_TEAM && !team) ||
                (entry.when == UI_FLAG_24 && !Game().UiFlag(24)) || (entry.when == WRAPPER && !Game().WrapperActive()))
                continue;
            // In the marked region the HUD bar's code gets the clock panel instead. Panel() makes
            // the same choice when it checks the class, so a change here needs one there, or the
            // layout will no longer recognize the HUD.
            const FrameProc proc =
                entry.code == GP_CHILD_HUD && marked ? s_hudPanels[GP_PANEL_HUD_CLOCK] : s_hudPanels[entry.code];
            if (!proc)
                continue;
            const uint32_t child = FrameCreate(m_frameId, entry.styles, entry.code, proc, nullptr);
            if (child && entry.depth)
                FrameSetDepth(child, entry.depth);
            if (child && entry.code == GP_CHILD_RETICLE) {
                SetArt(child, s_reticleArt[m_reticleState]);
                // The reticle starts transparent because the action camera is never active when
                // the scene is created. FadeReticle raises it on entering.
                FrameSetOpacity(child, 0);
            }
            if (child && entry.code == GP_CHILD_WRAPPER_NOTICE)
                SetArt(child, s_wrapperArt);
            if (child && entry.code == GP_CHILD_SKILL_PROGRESS)
                FrameSendMsg(child, FRAME_MSG_EX, &m_player, nullptr);
            if (child && team) {
                uint64_t handed = team;
                FrameSendMsg(child, GP_MSG_PARTY_SET_TEAM, &handed, nullptr);
            }
        }
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // A panel of the registry at its code, re-used when it exists; 0 when
    // the registry has none.
    uint32_t MakeChild(uint32_t code, uint32_t styles, int32_t depth) {
        // Returning the existing child makes repeated events harmless, but it also means that a
        // caller who wants a fresh panel must destroy the old one first, as the adventure start
        // does. The code indexes s_hudPanels directly, so it must be below GP_PANELS.
        if (const uint32_t child = Child(code))
            return child;
        if (!s_hudPanels[code])
            return 0;
        const uint32_t child = FrameCreate(m_frameId, styles, code, s_hudPanels[code], nullptr);
        if (child && depth)
            FrameSetDepth(child, depth);
        return child;
    }
    // The keys the scene takes: the cancel key and the copy key always,
    // the game master's keys in that mode.
    void RegisterKeys() {
        // The whole set is built anew each time instead of being patched, so this can be called
        // after any change to the master right, the game master mode or the master camera without
        // tracking what was registered before.
        FrameUnregisterAllKeyCodes(m_frameId);
        // Remembered so that OnUpdate can compare it with the game's current answer and register
        // again only when the right has changed.
        m_masterKeys = Game().VaraMaster();
        if (m_masterKeys) {
            for (uint32_t code : {65u, 68u, 69u, 70u, 75u, 76u, 79u, 80u, 83u, 84u, 86u, 33u, 36u, 37u, 38u, 39u,
                                  40u, 26u, 27u})
                FrameRegisterKeyCode(m_frameId, code, 41);
            FrameRegisterKeyCode(m_frameId, 6, FRAME_KEY_CTRL);
        }
        if (m_flags & GP_FLAG_GAME_MASTER) {
            // The game master's camera toggle hands the world view's keys
            // back to the world.
            const uint32_t* codes = nullptr;
            const uint32_t count = m_masterCamera ? 0 : Game().WorldViewKeyCodes(&codes);
            for (uint32_t i = 0; codes && i < count; ++i)
                FrameRegisterKeyCode(m_frameId, codes[i], FRAME_KEY_ANY_MODIFIERS);
            for (uint32_t code : {84u, 77u})
                FrameRegisterKeyCode(m_frameId, code, FRAME_KEY_ANY_MODIFIERS);
        }
        FrameRegisterKeyCode(m_frameId, 9, FRAME_KEY_ANY_MODIFIERS);
        FrameRegisterKeyCode(m_frameId, 12, FRAME_KEY_CTRL);
    }
    // The world view's buttons, the interact and world-map buttons and the
    // ten skill slots'.
    void RegisterPadButtons() {
        const uint32_t* ids = nullptr;
        const uint32_t count = Game().WorldViewPadButtons(&ids);
        for (uint32_t i = 0; ids && i < count; ++i)
            FrameRegisterPadButton(m_frameId, ids[i]);
        for (uint32_t id : {129u, 130u, 132u, 131u, 133u})
            FrameRegisterPadButton(m_frameId, id);
        // The range is inclusive: 137 to 146 gives ten ids.
        for (uint32_t id = 137; id <= 146; ++id)
            FrameRegisterPadButton(m_frameId, id);
    }
    // A child the scene made from its registry: the layout leaves frames
    // that others put at the same codes where they are.
    uint32_t Panel(uint32_t code) const {
        const uint32_t child = Child(code);
        if (!child)
            return 0;
        // The same choice of procedure as in CreateChildren. A child whose class does not match
        // the registry's current entry gives 0, so layout and edges pass over it.
        const FrameProc proc = code == GP_CHILD_HUD && Game().InMarkedRegion() ? s_hudPanels[GP_PANEL_HUD_CLOCK]
                                                                               : s_hudPanels[code];
        // This code can hold either of two panels: the leveled one or the season's. Without this
        // test the season's dialog would fail the comparison below and would never be placed.
        if (code == GP_CHILD_SCALED_DUNGEON && s_hudPanels[GP_PANEL_SCALED_DUNGEON_SEASON] &&
            FrameHasClass(child, s_hudPanels[GP_PANEL_SCALED_DUNGEON_SEASON]))
            return child;
        return proc && FrameHasClass(child, proc) ? child : 0;
    }

    void HideMapInfo() {
        // Called at creation, on every update and on the panel's own notification 3, so whatever
        // shows this panel in between is undone by the next update at the latest.
        if (const uint32_t info = Child(GP_CHILD_MAP_INFO)) {
            FrameSetOpacity(info, 0);
            FrameShow(info, false);
        }
    }

    void ApplyHudBlend() {
        // The blend is clamped to 0..1 and the panels split into two opposite groups. With a blend
        // of 0.25 the reward tray and the party stand at opacity 0.75 and the two team panels at
        // 0.25. The objectives also obey the second value: if that is 0.5, they get min(0.5, 0.75)
        // = 0.5.
        const float a = std::min(std::max(Game().HudBlend(), 0.0f), 1.0f), c = 1 - a;
        if (const uint32_t objectives = Child(GP_CHILD_OBJECTIVES))
            FrameSetOpacity(objectives, std::min(std::max(1 - Game().HudBlendKind6(), 0.0f), c));
        if (const uint32_t hud = Child(GP_CHILD_HUD)) {
            // Without a player the mode counts as 1, which keeps the bar visible until one is
            // known. Modes 0 and 2 hide it.
            const uint32_t mode = m_player ? Game().MovementMode() : 1;
            FrameShow(hud, mode != 0 && mode != 2);
        }
        for (uint32_t code : {GP_CHILD_REWARD_SELECT_TRAY, GP_CHILD_PARTY})
            if (const uint32_t child = Child(code))
                FrameSetOpacity(child, c);
        for (uint32_t code : {GP_CHILD_TEAM1, GP_CHILD_TEAM2})
            if (const uint32_t child = Child(code))
                FrameSetOpacity(child, a);
    }

    void UpdateScaledDungeon() {
        if (!Game().MapFlag11())
            return;
        const int32_t level = Game().InstanceLevel();
        const bool wanted = !Game().AccountConfigFlag54() && (level > 0 || Game().SeasonScaledDungeon());
        uint32_t dialog = Child(GP_CHILD_SCALED_DUNGEON);
        // Which of the two panels is made depends on the level at the moment of creation: above 0
        // the leveled one, otherwise the season's. Later calls only show or hide what exists. A
        // dialog no longer wanted is hidden rather than destroyed, so it keeps its state.
        if (!dialog && wanted) {
            const FrameProc proc = level > 0 ? s_hudPanels[GP_CHILD_SCALED_DUNGEON]
                                             : s_hudPanels[GP_PANEL_SCALED_DUNGEON_SEASON];
            if (proc && (dialog = FrameCreate(m_frameId, 0x10, GP_CHILD_SCALED_DUNGEON, proc, nullptr)))
                FrameSetDepth(dialog, 200006);
        }
        if (dialog)
            FrameShow(dialog, wanted);
    }

    // The world view's options follow the character and its player.
    void UpdateWorldViewOptions() {
        if (!m_character)
            return;
        // The lock applies only if a player is known. It forces options 1, 3 and 10 off whatever
        // the character's state says.
        const bool lock = m_player && Game().OptionLock();
        const bool alive = Game().CharacterState(m_character, 0) && !Game().CharacterState(m_character, 1);
        Game().SetWorldOption(3, alive && !lock);
        Game().SetWorldOption(1, Game().CharacterState(m_character, 2) && !lock);
        Game().SetWorldOption(10, Game().CharacterState(m_character, 3) && !lock);
        if (!m_player)
            return;
        Game().SetCameraMode(Game().CameraMode());
        // Options 12, 13 and 15 exclude each other: mode 1 turns on 12, mode 0 turns on 13, mode 2
        // turns on 15, and another mode leaves all three off.
        const uint32_t mode = Game().MovementMode();
        Game().SetWorldOption(12, mode == 1);
        Game().SetWorldOption(13, mode == 0);
        Game().SetWorldOption(15, mode == 2);
    }

    // ---- listeners ----
    void RegisterNotifications() {
        ASSERTMSG(!(m_flags & GP_FLAG_NOTIFICATIONS_REGISTERED), "!m_flags.TestBit(BIT_NOTIFICAIONS_REGISTERED)");
        m_flags |= GP_FLAG_MAIL_REGISTERED;
        // The back pointer is set before Register, because a callback may come at any time after
        // it.
        m_hudAnimation.scene = this;
        Ui::AnimControllerGet()->Register(&m_hudAnimation);
        Follow(Game().ControlledCharacter());
        UpdateWorldViewOptions();
        m_flags |= GP_FLAG_NOTIFICATIONS_REGISTERED;
    }
    void UnregisterNotifications() {
        // The flag makes a second call harmless. GP_EVENT_PLAYER_GOING can take the listeners down
        // well before OnDestroy asks for the same.
        if (!(m_flags & GP_FLAG_NOTIFICATIONS_REGISTERED))
            return;
        m_flags &= ~GP_FLAG_MAIL_REGISTERED;
        Ui::AnimControllerGet()->Unregister(&m_hudAnimation);
        Unfollow();
        m_flags &= ~GP_FLAG_NOTIFICATIONS_REGISTERED;
    }
    void Follow(uint64_t character) {
        // Assumes that nothing is followed yet. A caller that changes characters runs Unfollow
        // first; otherwise the old character's listener would stay on with no id left to remove
        // it.
        m_character = character;
        if (!character)
            return;
        Game().Listen(character, true);
        m_player = Game().PlayerOf(character);
        if (m_player)
            Game().Listen(m_player, true);
    }
    void Unfollow() {
        // The id is cleared as it is handed over, so anything that runs inside Listen already sees
        // no character, and a second Unfollow does nothing.
        if (m_character)
            Game().Listen(std::exchange(m_character, 0), false);
        if (m_player)
            Game().Listen(std::exchange(m_player, 0), false);
    }

    void NotifyParts(const GpNotification& note) {
        for (GpPart* part : m_parts)
            if (part)
                part->OnNotify(note);
    }

    // ---- the game's notifications ----
    void OnEvent(const GameplayEvent& event) {
        switch (event.kind) {
        case GP_EVENT_CHARACTER_CHANGED: {
            // The old pair is released before the new one is asked for, which also sets m_player
            // to 0 when the new character has no player. Only then are the skill progress panel
            // and the parts told, the character before the player, so a part can look up the new
            // state in either notification.
            Unfollow();
            Follow(Game().ControlledCharacter());
            const bool alive = m_character && Game().CharacterState(m_character, 0) &&
                               !Game().CharacterState(m_character, 1);
            Game().SetWorldOption(3, alive);
            Game().SetWorldOption(1, m_character && Game().CharacterState(m_character, 2));
            if (const uint32_t progress = Child(GP_CHILD_SKILL_PROGRESS))
                FrameSendMsg(progress, FRAME_MSG_EX, &m_player, nullptr);
            NotifyParts({GP_NOTIFY_CONTROLLED_CHARACTER, m_character, event.a, nullptr});
            NotifyParts({GP_NOTIFY_CONTROLLED_PLAYER, m_player, 0, nullptr});
            break;
        }
        case GP_EVENT_PLAYER_GOING:
            if (m_player)
                UnregisterNotifications();
            break;
        case GP_EVENT_OPEN_WINDOW:
            OpenWindow(static_cast<uint32_t>(event.a), event.b, static_cast<const GpCraftData*>(event.data));
            break;
        // A type outside the table and a type with no dialog both come back as DIALOG_NONE, so an
        // unexpected number from the event closes nothing.
        case GP_EVENT_CLOSE_WINDOW: {
            const uint32_t dialog = WindowDialog(event.a);
            if (dialog != DIALOG_NONE && Game().DialogOpen(dialog))
                Game().CloseDialog(dialog);
            break;
        }
        case GP_EVENT_BANK_SESSION:
            // The session's kind comes from the guild server.
            DATA_CHECK_VOID(event.a <= GP_BANK_STORAGE, "gameplay: bank session of kind %u",
                            static_cast<uint32_t>(event.a));
            Game().OpenDialog(event.a == GP_BANK_GUILD ? 39 : 40, 0);
            break;
        case GP_EVENT_MAIL_NOTICE:
            MailNotice();
            break;
        case GP_EVENT_COUNTDOWN:
            // The third value packs two 32-bit numbers, the low half passed first and the high
            // half second. The time is divided by 1000 and truncated: 2500 becomes 2. A zero first
            // value closes the countdown instead.
            if (event.a)
                Game().ShowCountdown(static_cast<uint32_t>(event.c), static_cast<uint32_t>(event.c >> 32),
                                     static_cast<uint32_t>(event.b / 1000));
            else
                Game().CloseDialog(DIALOG_COUNTDOWN);
            break;
        case GP_EVENT_TIMED_NOTICE:
            // The cap is applied while the value still has 64 bits. A plain cast would wrap a huge
            // value to an arbitrary short time; this way anything above 86400 becomes 86400
            // seconds.
            TimedNotice(static_cast<uint32_t>(std::min<uint64_t>(event.a, 86400)));
            break;
        case GP_EVENT_SKILL_ACTIVATED:
            SkillActivated(static_cast<uint32_t>(event.a));
            break;
        case GP_EVENT_BINDING:
            Binding(static_cast<uint32_t>(event.a), event.b != 0);
            break;
        case GP_EVENT_VIEW_SUSPEND:
            ViewSuspend(event.a != 0);
            break;
        case GP_EVENT_DIALOG:
            // The window buttons live exactly as long as the menu is open, and are made only if
            // none exist and a panel is registered for them. The reward part hears of every dialog
            // that closes, the menu included.
            if (event.a == DIALOG_MENU) {
                if (event.b && !Child(GP_CHILD_WINDOW_BUTTONS) && s_hudPanels[GP_CHILD_WINDOW_BUTTONS]) {
                    const uint32_t buttons =
                        FrameCreate(m_frameId, 0x10, GP_CHILD_WINDOW_BUTTONS, s_hudPanels[GP_CHILD_WINDOW_BUTTONS], nullptr);
                    if (buttons)
                        FrameSetDepth(buttons, 300027);
                } else if (!event.b) {
                    FrameDestroyIfValid(Child(GP_CHILD_WINDOW_BUTTONS));
                }
            }
            if (!event.b)
                if (GpReward* reward = Own<GpReward>(GP_PART_REWARD))
                    reward->DialogClosed(static_cast<uint32_t>(event.a));
            break;
        case GP_EVENT_PAD_BUTTON:
            PadButton(static_cast<uint32_t>(event.a), event.b != 0);
            break;
        case GP_EVENT_PARTS:
            if (event.data)
                NotifyParts(*static_cast<const GpNotification*>(event.data));
            break;
        case GP_EVENT_UI_FLAG:
            if (event.a == 24) {
                if (event.b)
                    MakeChild(GP_CHILD_WORLD_PROGRESS, 0x10, 200019);
                else
                    FrameDestroyIfValid(Child(GP_CHILD_WORLD_PROGRESS));
            }
            break;
        case GP_EVENT_DIALOG25_REQUEST:
            if (!Game().DialogOpen(25))
                Game().OpenDialog(42, 0);
            break;
        case GP_EVENT_CREDITS:
            if (const uint32_t credits = MakeChild(GP_CHILD_CREDITS, 8, 1)) {
                uint64_t value = event.a;
                FrameSendMsg(credits, FRAME_MSG_EX, &value, nullptr);
            }
            break;
        case GP_EVENT_ADVENTURE_STARTED:
            // Destroyed first, so that a new adventure does not inherit the panel of the one
            // before. An opener that was set builds the frame itself; the registry's panel is used
            // only without one.
            FrameDestroyIfValid(Child(GP_CHILD_ADVENTURE));
            if (s_adventureOpener)
                s_adventureOpener(m_frameId, GP_CHILD_ADVENTURE, static_cast<uint32_t>(event.a));
            else
                MakeChild(GP_CHILD_ADVENTURE, 0x10, 0);
            break;
        case GP_EVENT_LEADERBOARD_PROMPT:
            // Unlike the start of an adventure, the prompt never replaces a panel that is already
            // up.
            if (event.a && !Child(GP_CHILD_ADVENTURE)) {
                if (s_adventureOpener)
                    s_adventureOpener(m_frameId, GP_CHILD_ADVENTURE, 0);
                else
                    MakeChild(GP_CHILD_ADVENTURE, 0x10, 0);
            }
            break;
        case GP_EVENT_OPTIONS_OFF:
            Game().SetWorldOption(3, false);
            Game().SetWorldOption(1, false);
            if (m_flags & GP_FLAG_CONSTRUCTED)
                WorldMap(true);
            Game().AudioCue(1);
            ParcelCheck();
            break;
        case GP_EVENT_EFFECT_AMOUNT:
            Game().AddEffectLevel(static_cast<uint32_t>(event.a));
            break;
        case GP_EVENT_PINGS:
            Pings(static_cast<const GpPing*>(event.data), event.a, event.b, event.c != 0);
            break;
        case GP_EVENT_PINGS_CLEARED:
            Game().ClearPings();
            break;
        case GP_EVENT_DIALOG50_STATE:
            if (!m_character)
                break;
            // The dialog that closes and the one that opens have different numbers here: 50 is
            // closed, while the request to open goes out as 64.
            if (!event.a || Game().CharacterState(m_character, GP_STATE_THIRD))
                Game().CloseDialog(50);
            else
                Game().OpenDialog(64, 0);
            break;
        case GP_EVENT_OPTION1:
            if (!m_character)
                break;
            Game().AudioCue(0);
            Game().CloseDialog(50);
            Game().SetWorldOption(1, true);
            break;
        case GP_EVENT_OPTION3:
            if (m_character && !Game().CharacterState(m_character, GP_STATE_EXCLUDED))
                Game().SetWorldOption(3, true);
            break;
        case GP_EVENT_CHARACTER_STATE:
            ParcelCheck();
            break;
        case GP_EVENT_INVENTORY_FLAG:
            if (m_character && event.a)
                Game().OpenDialog(81, 0);
            break;
        case GP_EVENT_MAIL_CLOSING:
            m_flags &= ~GP_FLAG_MAIL_REGISTERED;
            break;
        case GP_EVENT_PARCEL:
            Parcel(static_cast<uint32_t>(event.a));
            break;
        case GP_EVENT_MAIL_CHANGED:
            // The cinematic goes only if it does not take this mail id and the mailbox holds no
            // other unopened parcel. The tests run in that order, so TakeMail sees every change
            // while a cinematic exists.
            if (m_parcel && !m_parcel->TakeMail(event.a) && !Game().MailHasUnopenedParcel())
                DeleteParcel();
            break;
        case GP_EVENT_REDIRECT_ERROR: {
            // The error service shows it under the scene.
            const uint32_t error = static_cast<uint32_t>(event.a);
            ShowError(&error, sizeof error);
            break;
        }
        case GP_EVENT_ERROR:
            if (event.data)
                ShowError(event.data, static_cast<uint32_t>(std::min<uint64_t>(event.b, UINT32_MAX)));
            // The size arrives as 64 bits and is capped instead of cut: 4294967297 would otherwise
            // shrink to 1 and pass as a valid small record.
            break;
        case GP_EVENT_OPTION10:
            Game().SetWorldOption(10, event.a != 0);
            break;
        case GP_EVENT_PLAYER_OPTIONS:
            if (m_player) {
                UpdateWorldViewOptions();
                ApplyHudBlend();
            }
            break;
        case GP_EVENT_HUD_ANIMATION:
            ApplyHudBlend();
            break;
        case GP_EVENT_SCALED_DUNGEON:
            UpdateScaledDungeon();
            break;
        default:
            break;
        }
    }

    // The server's pings: a single ping comes alone.
    void Pings(const GpPing* pings, uint64_t count, uint64_t owner, bool single) {
        DATA_CHECK_VOID(pings || !count, "gameplay: %llu pings without their list",
                        static_cast<unsigned long long>(count));
        DATA_CHECK_VOID(!single || count == 1, "gameplay: a single ping with a count of %llu",
                        static_cast<unsigned long long>(count));
        if (count)
            Game().AddPings(pings, static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX)), owner);
    }

    void ShowError(const void* record, uint32_t bytes) {
        // One error frame at a time: the old one is removed even if no hook is installed to show
        // the new one.
        FrameDestroyIfValid(Child(GP_CHILD_ERROR));
        if (const auto show = Ui::UiGetHooks().showError)
            show(m_frameId, GP_CHILD_ERROR, 0, record, bytes);
    }

    // ---- the parcel cinematic ----
    void Parcel(uint32_t flags) {
        // Bit 0x80 asks for the sequence. While one exists, further requests create nothing and
        // merely check again whether it can start.
        if ((flags & 0x80) && !m_parcel)
            m_parcel = Game().CreateCinematic(GP_PARCEL_SEQUENCE, this);
        ParcelCheck();
    }
    void OnCinematicChanged() override { ParcelCheck(); }
    // It plays once loaded while the character is free to watch.
    void ParcelCheck() {
        // Safe to call at any moment, because every condition is read afresh. It is called
        // whenever one of them may have changed: on a parcel event, on the cinematic's own notice,
        // on a change of the character's state and when the options go off. It never deletes; a
        // finished cinematic is removed in OnUpdate, so not from inside its own callback.
        if (!m_parcel || !m_parcel->Loaded() || m_parcel->Playing() || m_parcel->Finished())
            return;
        if (!m_character || Game().CharacterState(m_character, GP_STATE_BUSY) ||
            !Game().CharacterState(m_character, GP_STATE_MAY_WATCH))
            return;
        m_parcel->Play();
    }
    void DeleteParcel() {
        // The member is emptied before Stop, so a notice that Stop sends back through
        // OnCinematicChanged finds no parcel and ends at once.
        if (IGpCinematic* parcel = std::exchange(m_parcel, nullptr)) {
            parcel->Stop();
            Game().DeleteCinematic(parcel);
        }
    }

    static uint32_t WindowDialog(uint64_t type) {
        // The table has 14 entries, for types 0 to 13. Type 4 gives dialog 11, type 1 is an
        // explicit DIALOG_NONE, and 14 or more falls out of the range test.
        return type < std::size(WINDOW_DIALOGS) ? WINDOW_DIALOGS[type] : DIALOG_NONE;
    }

    void OpenWindow(uint32_t type, uint64_t agent, const GpCraftData* manual) {
        const uint32_t dialog = WindowDialog(type);
        if (dialog == DIALOG_NONE)
            return;
        // The table's dialog is refreshed if it is already up, and the switch then asks for the
        // window. The numbers given to OpenDialog are not those of the table: type 4 tests dialog
        // 11, and Crafting opens with 29. Do not replace one by the other.
        if (Game().DialogOpen(dialog))
            Game().RefreshDialog(dialog);
        switch (type) {
        case 0: Game().OpenDialog(15, 0); break;
        case 2: Game().OpenDialog(18, 0); break;
        case 3: Game().OpenDialog(21, 0); break;
        case 4: Crafting(agent, manual); break;
        case 5: Game().OpenDialog(35, 0); break;
        case 6: Game().OpenDialog(48, 0); break;
        case 7: Game().OpenWebWindow(0); break;
        case 8: Game().OpenWebWindow(1); break;
        case 9: Game().OpenDialog(79, 0); break;
        case 10: Game().OpenCommercePage(3); break;
        case 11: Game().OpenDialog(87, 0); break;
        case 12: Game().OpenCommercePage(0); break;
        case 13:
            Game().OpenDialog(21, 0);
            Game().RefreshDialog(dialog);
            break;
        default: break;
        }
    }

    // The server names the station by an agent or by manual data; when it
    // sends both the agent wins, and bad manual data opens nothing.
    void Crafting(uint64_t agent, const GpCraftData* manual) {
        // The discipline starts at the count, a value no real discipline has. If neither agent nor
        // data came, the failure is logged and the window still opens with that value and a rating
        // of 0.
        uint32_t discipline = GP_CRAFTING_DISCIPLINES, rating = 0;
        (void)DATA_CHECK_OK(!(agent && manual), "gameplay: crafting session with both an agent and manual data");
        if (agent) {
            if (!Game().CraftingStation(agent, &discipline, &rating))
                return;
        } else if (manual) {
            DATA_CHECK_VOID(manual->type < GP_CRAFTING_DISCIPLINES, "gameplay: crafting discipline %u", manual->type);
            discipline = manual->type;
            rating = manual->rating;
        } else {
            (void)DataCheckFailed(__FILE__, __LINE__, "gameplay: crafting session with neither agent nor data");
        }
        // The discipline travels in the high 32 bits and the rating in the low ones: discipline 3
        // with rating 400 becomes 0x300000190. The cast to 64 bits must come before the shift, or
        // the discipline would be lost.
        Game().OpenDialog(29, uint64_t{discipline} << 32 | rating);
    }

    // The mail record is content data: without it (or with a record of
    // another type) no notice shows.
    void MailNotice() {
        GpMailRecord record;
        // The checks run from left to right, so the type and text are read only after the game has
        // filled the record. A notice already on screen stays when the record is bad, since it is
        // destroyed only afterwards.
        DATA_CHECK_VOID(Game().MailRecord(&record) && record.type == 28 && record.text,
                        "gameplay: mail notice without its content record");
        FrameDestroyIfValid(Child(GP_CHILD_MAIL_NOTICE));
        TArray<char16_t> title;
        TextSetBufferStr(&title, TEXT_MAIL_TITLE);
        CtlMessageBoxCreate(m_frameId, 0, GP_CHILD_MAIL_NOTICE, record.text, title.Data());
    }

    void TimedNotice(uint32_t seconds) {
        FrameDestroyIfValid(Child(GP_CHILD_TIMED_NOTICE));
        TArray<char16_t> text, button;
        TextSetBufferStr(&text, TEXT_TIMED_NOTICE);
        TextSetBufferStr(&button, TEXT_TIMED_BUTTON);
        CtlMessageBoxCreate(m_frameId, 0x8000, GP_CHILD_TIMED_NOTICE, text.Data(), button.Data());
        // Any earlier timer is stopped first, or the deadline of the previous notice could take
        // down the new one. OnTimer destroys the box when this timer fires.
        FrameKillTimer(m_frameId, GP_NOTICE_TIMER);
        FrameSetTimer(m_frameId, GP_NOTICE_TIMER, static_cast<float>(seconds));
    }

    void SkillActivated(uint32_t slot) {
        // The skill has gone off, so the last repeat no longer counts as an unfinished press and
        // StopPrimary will not finish it.
        m_lastRepeatMs = 0;
        if (!(m_flags & GP_FLAG_PRIMARY_HELD) || slot != PRIMARY_SLOT)
            return;
        FrameKillTimer(m_frameId, GP_SCENE_TIMER);
        // While the button stays held, the next press is timed to the recharge instead of the
        // fixed interval. A recharge of 2 waits 2 seconds, one of 0 waits 0.1 so that the timer
        // does not fire every frame, and a negative answer falls back to 0.5.
        const float recharge = Game().SkillRecharge(PRIMARY_SLOT);
        FrameSetTimer(m_frameId, GP_SCENE_TIMER, recharge < 0 ? REPEAT_SECONDS : std::max(recharge, 0.1f));
    }

    // ---- keys, bindings and pad ----
    bool CancelChain() {
        // Each press undoes one layer, and the first that had something to undo ends the chain.
        // The order runs from the most immediate, an aim on the ground, to the menu, which opens
        // only when nothing was left to cancel.
        if (GpPart* targeting = Part(GP_PART_GROUND_TARGETING); targeting && targeting->OnCancel())
            return true;
        if (Game().CancelAction() || Game().StopAutoMove())
            return true;
        // A result of 2 ends the chain here. Any other nonzero result also lets the selection be
        // cleared, and even without a selection it counts as this press's work, so stopping a cast
        // does not open the menu.
        const uint32_t cast = Game().StopCast();
        if (cast == 2)
            return true;
        if (Game().ClearSelection())
            return true;
        if (cast)
            return true;
        Game().OpenGameMenu();
        return true;
    }

    void KeyDown(uint32_t code, uint32_t modifiers) {
        // The order decides who wins a key: the master's shortcuts, then the world view, then the
        // parts in slot order, and last the scene's own keys. The cancel key therefore does
        // nothing here if one of the earlier ones took it.
        if (Game().VaraMaster() && MasterKey(code, modifiers))
            return;
        if (Game().WorldViewKeyDown(code, modifiers))
            return;
        for (GpPart* part : m_parts)
            if (part && part->OnKey({code, true, false}))
                return;
        if (m_flags & GP_FLAG_GAME_MASTER) {
            if (code == 84)
                Game().SetDevelopmentFlag(1, 1);
            else if (code == 77) {
                m_masterCamera = !m_masterCamera;
                // The toggle changes which of the world view's codes belong to the scene, so the
                // keys have to be registered again at once.
                RegisterKeys();
            }
        }
        if (code == 9)
            CancelChain();
        else if (code == 12 && modifiers == 2 && Game().VaraMaster())
            Game().MasterTool(GP_MASTER_COPY_WORLD_STATE);
    }

    // Ctrl (2) and Ctrl+Shift (6) with the game master's keys.
    bool MasterKey(uint32_t code, uint32_t modifiers) {
        if (code == 6 && modifiers == 2) {
            Game().MasterTool(GP_MASTER_READ_WORLD_STATE);
            return true;
        }
        if (modifiers != 6)
            return false;
        switch (code) {
        case 40: Game().MasterTool(GP_MASTER_TOGGLE_CLOTH); return true;
        case 70: SetMasterMode(!(m_flags & GP_FLAG_GAME_MASTER)); return true;
        case 84: Game().MasterTool(GP_MASTER_DEBUG_MOVE); return true;
        default: return false;
        }
    }

    void SetMasterMode(bool on) {
        // The map's debug state is sent on every call; everything after the comparison happens
        // only on a real change. RegisterKeys stays last because it reads the flag set here.
        Game().SetMapDebug(on);
        if (on == ((m_flags & GP_FLAG_GAME_MASTER) != 0))
            return;
        m_flags = on ? m_flags | GP_FLAG_GAME_MASTER : m_flags & ~GP_FLAG_GAME_MASTER;
        if (Game().CameraAvailable())
            Game().SetWorldOption(2, on);
        NotifyParts({GP_NOTIFY_GAME_MASTER, on, 0, nullptr});
        RegisterKeys();
    }

    void Binding(uint32_t id, bool pressed) {
        // An aim on the ground is the only part that can consume a binding. When it does, the
        // others do not hear of it, so each of them has to cope with a release whose press it
        // never saw, and the reverse.
        if (GpPart* targeting = Part(GP_PART_GROUND_TARGETING); targeting && targeting->OnBinding({id, pressed}))
            return;
        // The PvP panels and the prop inspector watch their bindings without
        // consuming them.
        for (GpPartSlot slot : {GP_PART_SKILLBAR, GP_PART_PVP, GP_PART_DEBUG_PROP})
            if (GpPart* part = Part(slot))
                part->OnBinding({id, pressed});
        const bool active = m_flags & GP_FLAG_ACTION_ACTIVE;
        if (pressed) {
            switch (id) {
            // Ignored while the action camera is active, since that already holds the mouse look
            // and a release would end it.
            case 14: if (!active) Game().SetMouseLook(true); break;
            case 15: Game().Zoom(1); break;
            case 16: Game().Zoom(-1); break;
            case 17: Game().SetHoldLook(true); break;
            case 121: Game().SwitchView(9); break;
            case 18: ToggleActionCamera(); break;
            // Holding this key gives the opposite of the present state: suppress if the action
            // camera is allowed, force if it is not. Which one applies is decided on the press,
            // and the release clears both bits, so it does not matter what changed in between.
            case 19: m_flags |= (m_flags & GP_FLAG_ACTION_ALLOWED) ? uint32_t{GP_FLAG_HOLD_SUPPRESS} : uint32_t{GP_FLAG_HOLD_FORCE}; break;
            case 91: WorldMap(!Game().DialogOpen(DIALOG_WORLD_MAP)); break;
            // The interact key: the interact panel's, else the interaction
            // with what the selection offers.
            case 98:
                // The panel reports through its out value whether it took the press. With no
                // panel, or with nothing to take, the press falls through to the selection.
                if (!SendInteract(FRAME_MSG_EX))
                    Ui::InteractionInteractWithSelection();
                break;
            default: break;
            }
        } else {
            switch (id) {
            case 14: if (!active) Game().SetMouseLook(false); break;
            case 17: Game().SetHoldLook(false); break;
            case 19: m_flags &= ~(GP_FLAG_HOLD_SUPPRESS | GP_FLAG_HOLD_FORCE); break;
            case 98: SendInteract(FRAME_MSG_EX + 1); break;
            default: break;
            }
        }
    }

    bool SendInteract(uint32_t msgId) {
        const uint32_t interact = Child(GP_CHILD_INTERACT);
        if (!interact)
            return false;
        // Starts at 0 so that a panel which does not handle the message counts as not having taken
        // it.
        uint32_t took = 0;
        FrameSendMsg(interact, msgId, nullptr, &took);
        return took != 0;
    }

    void PadButton(uint32_t id, bool down) {
        if (id < 125)
            return;
        // The interact button is kept from the skill bar and the movement only if the panel took
        // it. Every other id from 125 up is offered to all of them, with none consuming it.
        if (id == 131 && SendInteract(down ? FRAME_MSG_EX : FRAME_MSG_EX + 1))
            return;
        if (GpSkillbar* skills = Own<GpSkillbar>(GP_PART_SKILLBAR))
            skills->PadButton(id, down);
        Game().WorldViewPadButton(id, down);
        Game().MovementPadButton(id, down);
        if (down && id == 133)
            WorldMap(!Game().DialogOpen(DIALOG_WORLD_MAP));
    }

    // ---- the action camera ----
    // Inlined: a snapshot returned in registers and read back as one wide
    // word stalls the update on the store.
    [[gnu::always_inline]] Snapshot BuildBlockers() const {
        uint64_t open[2];
        Game().OpenDialogs(open);
        // Dialogs 35, 50, 57 and 58 never block.
        constexpr uint64_t NEVER_BLOCK = uint64_t{1} << 35 | uint64_t{1} << 50 | uint64_t{1} << 57 | uint64_t{1} << 58;
        // Bits 0 to 95 stand for dialogs by id, 96 and above for conditions of the scene. The high
        // word is cut to its low 32 bits, dialogs 64 to 95, so that nothing the game leaves above
        // them can be mistaken for a condition.
        Snapshot bits{open[0] & ~NEVER_BLOCK, open[1] & 0xFFFFFFFFu};
        // Bit 94 is the number used as DIALOG_NONE, so no real dialog needs it and the
        // conversation can take it. Both 94 and 95 overwrite whatever came from the dialog list.
        bits.Set(94, Game().ConversationActive());
        bits.Set(95, false);
        const GpPart* pvp = Part(GP_PART_PVP);
        bits.Set(96, pvp && pvp->OnQuery(GP_QUERY_BLOCKS_ACTION_CAMERA) != 0);
        bits.Set(97, Child(GP_CHILD_REWARD) != 0);
        bits.Set(98, Child(GP_CHILD_ADVENTURE) != 0);
        bits.Set(99, FrameGetModalCount() != 0);
        bits.Set(100, (m_flags & GP_FLAG_CHAT_OPEN) != 0);
        bits.Set(101, m_character && Game().CharacterState(m_character, 2));
        // The off switch is simply one more blocker. That is why clearing GP_FLAG_ACTION_ALLOWED
        // alone does not keep the action camera off: without a new blocker, UpdateEligibility
        // would allow it again on the next frame.
        bits.Set(102, (m_flags & GP_FLAG_ACTION_CAMERA_OFF) != 0);
        bits.Set(103, (m_flags & GP_FLAG_CAPTURE_LOST) != 0);
        return bits;
    }

    void ToggleActionCamera() {
        Snapshot now = BuildBlockers();
        // The off bit is left out of the comparison and of the snapshot saved below. If it were
        // saved, it would be tolerated, and switching the camera off later would have no effect.
        now.Set(102, false);
        if (m_flags & GP_FLAG_ACTION_ALLOWED) {
            if (now == m_saved)
                m_flags |= GP_FLAG_ACTION_CAMERA_OFF;
            m_flags &= ~GP_FLAG_ACTION_ALLOWED;
            return;
        }
        if (now.Test(DIALOG_WORLD_MAP))
            return;
        m_flags &= ~GP_FLAG_ACTION_CAMERA_OFF;
        // Everything open at this moment is tolerated, so the camera can be switched on with a
        // dialog up. The world map is the exception, tested just above.
        m_saved = now;
        if (Game().ActionCameraPref() < 0.5f)
            Game().SetActionCameraPref(0.5f);
        m_flags |= GP_FLAG_ACTION_ALLOWED;
    }

    void UpdateEligibility() {
        const Snapshot now = BuildBlockers();
        // The comparison uses the saved set as it was before this frame's shrinking. Example: the
        // camera is switched on with dialog 12 open, so {12} is tolerated. When 12 closes the set
        // becomes empty, and when 12 opens again it is new and blocks until it closes.
        const Snapshot before = m_saved;
        m_saved = m_saved & now;
        // A forced hold wins over every blocker, and a suppressing hold wins over having none. The
        // bit is written in each branch, so nothing set elsewhere outlasts one update.
        if (m_flags & GP_FLAG_HOLD_FORCE)
            m_flags |= GP_FLAG_ACTION_ALLOWED;
        else if ((now & ~before).Any() || (m_flags & GP_FLAG_HOLD_SUPPRESS))
            m_flags &= ~GP_FLAG_ACTION_ALLOWED;
        else
            m_flags |= GP_FLAG_ACTION_ALLOWED;
    }

    void UpdateActionCamera(float elapsed) {
        // Eligibility comes first so that EnterOrLeave acts on this frame's blockers, and the
        // targeting and the placement then see the state that was just entered or left.
        UpdateEligibility();
        EnterOrLeave();
        ReticleTargeting(elapsed);
        if (m_flags & GP_FLAG_ACTION_ACTIVE)
            PlaceReticle(elapsed, false);
    }

    // The target under the reticle or the cursor, the reticle's art and its
    // tilt toward a target within reach.
    void ReticleTargeting(float elapsed) {
        const bool active = m_flags & GP_FLAG_ACTION_ACTIVE;
        const GpReticleTargets targets = Game().ReticleTargets(active);
        // With UI flag 30 off the candidate counts as 0 all the way through: no new aim, no target
        // art and no tilt.
        const uint64_t candidate = Game().UiFlag(30) ? targets.candidate : 0;
        if (candidate && Game().UiFlag(44))
            Game().ReaimPendingSkill(candidate);
        if (active)
            Game().KeepSkillTargetOnly(candidate);
        // The first match wins. A locked state hides everything else, a target under the reticle
        // counts only in the action camera, and a hovered character shows in either mode.
        const uint32_t state = targets.locked      ? GP_RETICLE_NEUTRAL
                               : active && candidate ? GP_RETICLE_TARGET
                               : targets.hoverCharacter ? GP_RETICLE_HOVER
                                                        : GP_RETICLE_NEUTRAL;
        const float target = candidate && targets.inReach ? RETICLE_TILT : 0.0f;
        const float angle = m_reticleAngle;
        const bool changed = state != m_reticleState;
        if (changed) {
            // Coming from or going to neutral, the angle is set at once. Only a change between
            // target and hover, or a change of reach within one state, is turned smoothly below.
            const bool jump = state == GP_RETICLE_NEUTRAL || m_reticleState == GP_RETICLE_NEUTRAL;
            m_reticleState = state;
            if (jump)
                m_reticleAngle = target;
        }
        // At its target (most frames) the angle has no turn to make.
        if (target != m_reticleAngle) {
            // A full turn of 45 degrees takes 0.1 seconds, so a frame of 0.025 seconds moves a
            // quarter of it. A negative or non-finite time gives a step of 0, which keeps the
            // clamp's limits in order and the angle finite.
            const float step = std::isfinite(elapsed) && elapsed > 0 ? elapsed / 0.1f * (PI / 4) : 0.0f;
            m_reticleAngle += std::min(std::max(target - m_reticleAngle, -step), step);
        }
        // The image is touched only when it has something new to show.
        if (!changed && m_reticleAngle == angle)
            return;
        const uint32_t reticle = Child(GP_CHILD_RETICLE);
        if (changed)
            SetArt(reticle, s_reticleArt[state]);
        if (reticle && FrameHasClass(reticle, CtlArtImageProc))
            CtlArtImageGet(reticle)->SetRotation(m_reticleAngle);
    }

    void EnterOrLeave() {
        const bool active = m_flags & GP_FLAG_ACTION_ACTIVE;
        if (!active && (m_flags & GP_FLAG_ACTION_ALLOWED)) {
            // If the mouse look cannot begin, nothing has been changed yet and the active bit
            // stays clear, so the next update tries again.
            if (!Game().BeginMouseLook())
                return;
            Game().SetMouseLook(false);
            Game().SetWorldOption(8, true);
            // Placed directly, without easing, so that the reticle does not slide in from where it
            // was last used while it fades in.
            PlaceReticle(0, true);
            Game().SetReticleMode(true);
            m_flags |= GP_FLAG_ACTION_ACTIVE;
            FadeReticle();
            NotifyParts({GP_NOTIFY_ACTION_CAMERA, 1, 0, nullptr});
        } else if (active && !(m_flags & (GP_FLAG_ACTION_ALLOWED | GP_FLAG_LEFT_HELD | GP_FLAG_RIGHT_HELD))) {
            Game().EndMouseLook();
            Game().SetWorldOption(8, false);
            Game().SetReticleMode(false);
            // Ends the held skill and its timer, which would otherwise go on pressing after the
            // camera has left.
            StopPrimary();
            m_flags &= ~GP_FLAG_ACTION_ACTIVE;
            FadeReticle();
            NotifyParts({GP_NOTIFY_ACTION_CAMERA, 0, 0, nullptr});
        }
    }

    void FadeReticle() {
        const uint32_t reticle = Child(GP_CHILD_RETICLE);
        if (!reticle)
            return;
        const float target = m_flags & GP_FLAG_ACTION_ACTIVE ? 1.0f : 0.0f;
        const float current = FrameGetOpacity(reticle);
        // The fade starts at the present opacity and its time shrinks with the distance left: a
        // full fade lasts 0.15 seconds, one reversed halfway 0.075. Quick changes therefore do not
        // make the reticle jump.
        if (current != target)
            FrameTweenOpacity(reticle, current, target, std::fabs(target - current) * 0.15f, 0);
    }

    // The reticle sits a little above the centre as the camera pulls away.
    void PlaceReticle(float elapsed, bool immediate) {
        // Up to a distance of 300 the offset is 0; at 800 it is 500 * 0.0003 = 0.15, and from 1300
        // on it stays at 0.3. Half the scene's height is scaled by it, so in a scene 1000 high the
        // maximum lifts the reticle by 150.
        float o = std::min(std::max(Game().CameraDistance() - 300, 0.0f) * 0.0003f, 0.3f);
        if (!immediate) {
            const float from = Game().ReticleOffset();
            // Covers a share of the remaining way: a fifth in a frame of 0.01 seconds, all of it
            // from 0.05 seconds on. The cap at 1 keeps a long frame from overshooting.
            o = from + (o - from) * std::min(elapsed * 20, 1.0f);
        }
        Game().SetReticleOffset(o);
        const uint32_t reticle = Child(GP_CHILD_RETICLE);
        if (!reticle)
            return;
        const Coord2f scene = FrameGetSize(m_frameId);
        Coord2f size = FrameGetSize(reticle);
        // Before its first layout a frame can have no size yet; the native size then stands in, so
        // that the centring is right from the start.
        if (size.x <= 0 || size.y <= 0)
            size = FrameGetNativeSizeOrZero(reticle);
        FrameSetPosSize(reticle, Coord2f{(scene.x - size.x) / 2, (scene.y - size.y) / 2 + scene.y * o / 2}, size);
    }

    void ViewSuspend(bool suspend) {
        const bool wasSuspended = m_flags & GP_FLAG_SUSPENDED;
        const bool wasOff = m_flags & GP_FLAG_SUSPENDED_WAS_OFF;
        m_flags &= ~(GP_FLAG_SUSPENDED_WAS_OFF | GP_FLAG_SUSPENDED);
        if (suspend) {
            // Mind the sense of this bit: it is set when the off flag was clear at the moment of
            // suspension. On resuming, a set bit clears the off flag again and a clear bit sets
            // it, so the player's choice returns.
            if (!(m_flags & GP_FLAG_ACTION_CAMERA_OFF))
                m_flags |= GP_FLAG_SUSPENDED_WAS_OFF;
            m_flags |= GP_FLAG_SUSPENDED;
            m_flags &= ~GP_FLAG_ACTION_CAMERA_OFF;
            // Taken after the off flag has been cleared, so what is open now is tolerated and the
            // off bit is not part of the set. During the suspension only something that opens
            // later blocks.
            m_saved = BuildBlockers();
        } else if (wasSuspended) {
            m_flags = wasOff ? m_flags & ~GP_FLAG_ACTION_CAMERA_OFF : m_flags | GP_FLAG_ACTION_CAMERA_OFF;
        }
    }

    void StopPrimary() {
        Game().ReleaseSkill(PRIMARY_SLOT);
        m_flags &= ~GP_FLAG_PRIMARY_HELD;
        FrameKillTimer(m_frameId, GP_SCENE_TIMER);
        // The unsigned subtraction stays right when the millisecond counter wraps. Only a repeat
        // less than 500 ms old is finished; zero means there was none, or that the skill has
        // already gone off.
        if (m_lastRepeatMs && TimeGetMs() - m_lastRepeatMs < 500)
            Game().FinishPress();
        m_lastRepeatMs = 0;
    }

    // ---- mouse ----
    bool AimConsumes(uint32_t msgId, void* in, void* out) {
        GpPart* targeting = Part(GP_PART_GROUND_TARGETING);
        return targeting && targeting->OnMouse(msgId, in, out);
    }

    void MouseDown(FrameMouseRecord* record) {
        if (AimConsumes(FRAME_MSG_MOUSE_DOWN, record, nullptr))
            return;
        // The world view hears of the button in both modes, but not when an aim consumed it.
        Game().WorldViewMouse(record->button, true);
        if (!(m_flags & GP_FLAG_ACTION_ACTIVE)) {
            if (GpPart* mouse = Part(GP_PART_MOUSE))
                mouse->OnMouse(FRAME_MSG_MOUSE_DOWN, record, nullptr);
            return;
        }
        // Both bits are taken from the record's full button state, not just from the button that
        // went down, which corrects a bit left over from a release the scene never saw.
        SetHeld(record->buttonState);
        const bool both = (m_flags & GP_FLAG_LEFT_HELD) && (m_flags & GP_FLAG_RIGHT_HELD);
        // With both buttons down the mouse moves the character, so a primary skill held by the
        // first button is stopped before the movement begins. The middle case below needs the left
        // button alone.
        if ((record->button == GP_MOUSE_LEFT || record->button == GP_MOUSE_RIGHT) && both) {
            if (m_flags & GP_FLAG_PRIMARY_HELD)
                StopPrimary();
            Game().MovementButton(record->button, true);
        } else if (record->button == GP_MOUSE_LEFT) {
            Game().StopAutoAttack();
            Game().PressSkill(PRIMARY_SLOT, 0, 1);
            m_flags |= GP_FLAG_PRIMARY_HELD;
            // The first press happens at once and the repeats come from OnTimer. An old timer is
            // removed so that the first repeat is a full half second away.
            FrameKillTimer(m_frameId, GP_SCENE_TIMER);
            FrameSetTimer(m_frameId, GP_SCENE_TIMER, REPEAT_SECONDS);
        } else if (record->button == GP_MOUSE_RIGHT) {
            const uint64_t agent = Game().AgentUnderCursor();
            Game().SelectTarget(agent);
        }
    }

    void MouseUp(FrameMouseRecord* record) {
        if (AimConsumes(FRAME_MSG_MOUSE_UP, record, nullptr))
            return;
        Game().WorldViewMouse(record->button, false);
        if (!(m_flags & GP_FLAG_ACTION_ACTIVE)) {
            if (GpPart* mouse = Part(GP_PART_MOUSE))
                mouse->OnMouse(FRAME_MSG_MOUSE_UP, record, nullptr);
            return;
        }
        const uint32_t bit = record->button == GP_MOUSE_LEFT    ? uint32_t{GP_FLAG_LEFT_HELD}
                             : record->button == GP_MOUSE_RIGHT ? uint32_t{GP_FLAG_RIGHT_HELD}
                                                                : 0u;
        // Read before any bit is cleared, because the release of either button out of two ends the
        // movement. The other button's bit stays set, so its own release later takes one of the
        // single-button branches.
        const bool both = (m_flags & GP_FLAG_LEFT_HELD) && (m_flags & GP_FLAG_RIGHT_HELD);
        if (both) {
            Game().MovementButton(record->button, false);
            m_flags &= ~bit;
        } else if (record->button == GP_MOUSE_LEFT) {
            StopPrimary();
            m_flags &= ~GP_FLAG_LEFT_HELD;
        } else if (record->button == GP_MOUSE_RIGHT) {
            m_flags &= ~GP_FLAG_RIGHT_HELD;
        }
    }

    void SetHeld(uint32_t buttons) {
        m_flags = buttons & GP_MOUSE_LEFT_BIT ? m_flags | GP_FLAG_LEFT_HELD : m_flags & ~GP_FLAG_LEFT_HELD;
        m_flags = buttons & GP_MOUSE_RIGHT_BIT ? m_flags | GP_FLAG_RIGHT_HELD : m_flags & ~GP_FLAG_RIGHT_HELD;
    }

    // ---- routing ----
    void OnTimer(uint32_t id) {
        // Parts may claim a timer before the scene looks at the id.
        for (GpPartSlot slot : {GP_PART_MOUSE, GP_PART_DOWNED})
            if (GpPart* part = Part(slot); part && part->OnTimer(id))
                return;
        if (id == GP_NOTICE_TIMER) {
            FrameDestroyIfValid(Child(GP_CHILD_TIMED_NOTICE));
            return;
        }
        ASSERTMSG(id == GP_SCENE_TIMER, "CGameplaySceneFrame::OnFrameTimer(msg) not handled.");
        if (id != GP_SCENE_TIMER)
            return;
        const GpPart* targeting = Part(GP_PART_GROUND_TARGETING);
        // While an aim is up the repeat neither presses nor sets the timer again. The next mouse
        // press, or the skill going off with the button still held, starts it anew.
        if (targeting && targeting->OnQuery(GP_QUERY_AIMING))
            return;
        Game().PressSkill(PRIMARY_SLOT, 0, 1);
        FrameSetTimer(m_frameId, GP_SCENE_TIMER, REPEAT_SECONDS);
        m_lastRepeatMs = TimeGetMs();
    }

    void OnUpdate(float elapsed) {
        // The server may make the player a game master while the scene
        // stands (or take it back): the master's keys follow.
        if (Game().VaraMaster() != m_masterKeys)
            RegisterKeys();
        // Set before the early parts are updated, since the cursor is one of them and should draw
        // this frame's aim.
        if (GpCursor* cursor = Own<GpCursor>(GP_PART_CURSOR)) {
            // The range is asked only of an aim.
            const GpPart* targeting = Part(GP_PART_GROUND_TARGETING);
            const bool aiming = targeting && targeting->OnQuery(GP_QUERY_AIMING);
            cursor->SetAim(aiming, aiming && targeting->OnQuery(GP_QUERY_AIM_IN_RANGE));
        }
        UpdateParts(m_early, m_earlyCount, elapsed);
        Game().AdvanceServices(elapsed);
        FrameInvalidate(m_frameId);
        // A finished cinematic is collected here, outside the calls it makes to the scene.
        if (m_parcel && m_parcel->Finished())
            DeleteParcel();
        UpdateActionCamera(elapsed);
        UpdateParts(m_late, m_lateCount, elapsed);
        HideMapInfo();
        if (const uint32_t anchor = Child(GP_CHILD_MAP_INFO_ANCHOR)) {
            // This only ever shows the anchor; an empty one is not hidden here. While the world
            // map exists the anchor's depth becomes 300028, next to the map's 300029, and
            // afterwards it returns to the value of the creation table.
            if (Game().MapAnchorHasContent())
                FrameShow(anchor, true);
            FrameSetDepth(anchor, Child(GP_CHILD_WORLD_MAP) ? 300028 : 700042);
        }
    }

    // Parts without work this frame are skipped without a call.
    static void UpdateParts(GpPart* const* parts, uint32_t count, float elapsed) {
        for (uint32_t i = 0; i < count; ++i)
            if (parts[i]->Updates())
                parts[i]->OnUpdate(elapsed);
    }

    void OnChildNotify(FrameNotifyRecord* record) {
        // A part that claims the record ends the matter, for the dialog manager as well, which
        // then does not hear that the child is being destroyed. Parts should claim only codes in
        // their own range.
        for (GpPart* part : m_parts)
            if (part && part->OnChildNotify(*record))
                return;
        const uint32_t code = record->childCode;
        if (code == GP_CHILD_CHAT && record->notifyId == 3) {
            // The chat and the compass report a change of their own size this way. Other panels
            // are placed against them, so the whole layout runs again.
            FrameInvalidateArrange(m_frameId);
        } else if (code == GP_CHILD_CHAT && record->notifyId == 6) {
            m_flags = record->value ? m_flags | GP_FLAG_CHAT_OPEN : m_flags & ~GP_FLAG_CHAT_OPEN;
        } else if (code == GP_CHILD_COMPASS && record->notifyId == 3) {
            FrameInvalidateArrange(m_frameId);
        } else if (code == GP_CHILD_TIMED_NOTICE && record->notifyId == 3) {
            Game().AckTimedNotice();
        } else if (code == GP_CHILD_MAP_INFO && record->notifyId == 3) {
            HideMapInfo();
        }
        // Tested apart from the chain above, so it also runs for a code that one of those branches
        // handled.
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            m_dialogs.OnDialogDestroyed(code, record->frameId);
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        // The parts see every extended message before the scene does; one that returns true keeps
        // it from the cases below.
        for (GpPart* part : m_parts)
            if (part && part->OnFrameMsg(hdr->msgId, in, out))
                return;
        switch (hdr->msgId) {
        case GP_MSG_CONVERSATION_NAMES:
            if (const uint32_t names = Child(GP_CHILD_NAMES))
                FrameShow(names, in && *static_cast<const uint32_t*>(in) != 0);
            return;
        case GP_MSG_WORLD_MAP:
            ASSERTMSG(in, "data != NULL");
            if (in)
                WorldMap(*static_cast<const uint32_t*>(in) != 0);
            return;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
        }
    }

    void WorldMap(bool open) {
        if (!(m_flags & GP_FLAG_CONSTRUCTED))
            return;
        // An existing map is told to open or close and decides how to do it. Closing never creates
        // one, and opening with no panel registered still stops the character.
        if (const uint32_t map = Child(GP_CHILD_WORLD_MAP)) {
            uint32_t flag = open;
            FrameSendMsg(map, FRAME_MSG_EX + 3, &flag, nullptr);
        } else if (open && s_hudPanels[GP_CHILD_WORLD_MAP]) {
            if (const uint32_t map = FrameCreate(m_frameId, 0x10, GP_CHILD_WORLD_MAP, s_hudPanels[GP_CHILD_WORLD_MAP], nullptr))
                FrameSetDepth(map, 300029);
        }
        // Runs even when the map was already open, so the character does not walk on unseen behind
        // it.
        if (open)
            Game().StopCharacter();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        switch (msgId) {
        case FRAME_MSG_PAD_PRESSED:
        case FRAME_MSG_POINTER_MOVED:
            // Whether the gamepad is in use, for the cursor and the hints.
            Game().SetDevelopmentFlag(10, msgId == FRAME_MSG_PAD_PRESSED);
            break;
        case FRAME_MSG_PAD_BUTTON_DOWN:
        case FRAME_MSG_PAD_BUTTON_UP:
            if (in)
                PadButton(*static_cast<const uint32_t*>(in), msgId == FRAME_MSG_PAD_BUTTON_DOWN);
            break;
        case FRAME_MSG_UPDATE:
            OnUpdate(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0);
            break;
        case FRAME_MSG_TIMER:
            OnTimer(static_cast<const FrameTimerRecord*>(in)->id);
            break;
        case FRAME_MSG_NOTIFY:
            OnChildNotify(static_cast<FrameNotifyRecord*>(in));
            break;
        case FRAME_MSG_KEYCODE_DOWN:
            if (in)
                KeyDown(static_cast<const FrameKeyRecord*>(in)->code, static_cast<const FrameKeyRecord*>(in)->modifiers);
            break;
        case FRAME_MSG_KEYCODE_UP:
            if (in)
                Game().WorldViewKeyUp(static_cast<const FrameKeyRecord*>(in)->code);
            break;
        case FRAME_MSG_PAD_STICK:
            if (const auto* stick = static_cast<const FramePadStickRecord*>(in); stick && stick->stick == 0)
                Game().StickMoved(Coord2f{stick->x, stick->y});
            break;
        case FRAME_MSG_LANGUAGE_CHANGED:
            Game().RefreshWorldMap();
            break;
        case FRAME_MSG_CONTENT:
            DrawEdges();
            break;
        case FRAME_MSG_CURSOR_PARAM:
            // The game's own answer (its picking through the drawn camera),
            // else the cursor's ray into the world view's scene.
            if (float depth; out && Game().CursorDepth(&depth))
                *static_cast<float*>(out) = depth;
            else if (out)
                CursorDepth(static_cast<float*>(out));
            break;
        case FRAME_MSG_MOUSE_DOWN:
            MouseDown(static_cast<FrameMouseRecord*>(in));
            break;
        case FRAME_MSG_MOUSE_UP:
            MouseUp(static_cast<FrameMouseRecord*>(in));
            break;
        case FRAME_MSG_MOUSE_MOVE:
            // In the action camera the mouse turns the view, so moves are not passed on to the
            // parts as pointer moves. Otherwise the first part that claims the move ends the inner
            // loop.
            if (m_flags & GP_FLAG_ACTION_ACTIVE)
                break;
            for (GpPartSlot slot : {GP_PART_DEBUG_PROP, GP_PART_GROUND_TARGETING, GP_PART_MOUSE})
                if (GpPart* part = Part(slot); part && part->OnMouse(msgId, in, out))
                    break;
            break;
        case FRAME_MSG_MOUSE_RAW_MOVE:
        case FRAME_MSG_MOUSE_OVER:
            for (GpPartSlot slot : {GP_PART_GROUND_TARGETING, GP_PART_MOUSE})
                if (GpPart* part = Part(slot); part && part->OnMouse(msgId, in, out))
                    break;
            break;
        case FRAME_MSG_POINTER_AMOUNT:
        case FRAME_MSG_POINTER_VALUE:
        case FRAME_MSG_MOUSE_WHEEL:
        case FRAME_MSG_DROP:
        case FRAME_MSG_DRAG_OVER:
            if (GpPart* mouse = Part(GP_PART_MOUSE))
                mouse->OnMouse(msgId, in, out);
            break;
        default:
            break;
        }
    }

    // ---- the framed edges and the cursor's depth ----
    // The chat's room: up to 20 below the HUD's top-left panel, down to the
    // anchor point its width reaches, else just above the HUD bar.
    void GetChatArea(float chatWidth, float* upper, float* lower) const {
        // The room is worked out by the same rules as the chat's limits in OnArrange: 20 below the
        // top-left panel, and down to the anchor or to 37 above the HUD bar. Change both together,
        // or the drawn edges will no longer fit the chat.
        const Rect2f S = Game().SafeRect(FrameGetSize(m_frameId).x, FrameGetSize(m_frameId).y);
        const uint32_t hud2 = Panel(GP_CHILD_HUD2), hud = Panel(GP_CHILD_HUD);
        *upper = (hud2 ? FrameGetRect(hud2).y0 : S.y1) - 20;
        const Coord2f a3 = Game().AnchorPoint(3);
        *lower = chatWidth >= a3.x && a3.x > 0 ? a3.y : (hud ? FrameGetRect(hud).y1 : S.y0) + 37;
    }

    // A run of edge tiles around a rectangle, the tiles repeating along
    // each side; the sides run along the tile's length.
    void AddEdges(GrMaterial* material, const Rect2f& r) {
        constexpr float W = GP_EDGE_WIDTH;
        // An empty or inverted rectangle draws nothing, which covers a chat that already fills its
        // room.
        if (r.x1 <= r.x0 || r.y1 <= r.y0)
            return;
        // Every side is longer than the rectangle by one edge width at each end, so that the four
        // runs meet in the corners. For a rectangle of 100 by 50 and a width W the runs are 100 +
        // 2W and 50 + 2W long.
        const float width = r.x1 - r.x0 + 2 * W, height = r.y1 - r.y0 + 2 * W;
        auto side = [&](Coord2f centre, float length, float angle) {
            FrameContentParams params;
            params.SetLayer(GP_EDGE_LAYER);
            params.SetMaterial(material, Coord2f{GP_EDGE_TILE_LENGTH, W});
            params.SetModelRect(Rect2f{centre.x - length / 2, centre.y - W / 2, centre.x + length / 2,
                                       centre.y + W / 2});
            // A texture width above 1 repeats the tile: a side three tile lengths long gets 3, so
            // the pattern keeps its scale instead of being stretched.
            params.SetTextureRects(Rect2f{0, 0, length / GP_EDGE_TILE_LENGTH, 1});
            if (angle != 0)
                params.SetRotation(angle);
            FrameAddContentModel(m_frameId, params);
        };
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        side(Coord2f{cx, r.y0 - W / 2}, width, 0);
        side(Coord2f{cx, r.y1 + W / 2}, width, 0);
        // The upright sides are built as flat strips around their centre and then turned by a
        // quarter, which is why the height is passed as the length.
        side(Coord2f{r.x0 - W / 2, cy}, height, PI / 2);
        side(Coord2f{r.x1 + W / 2, cy}, height, PI / 2);
    }

    // The edges follow the chat and the compass wherever they are now.
    // Without the material there is nothing to look for.
    void DrawEdges() {
        GrMaterial* material = Game().EdgeMaterial();
        if (!material)
            return;
        const uint32_t chat = Panel(GP_CHILD_CHAT), compass = Panel(GP_CHILD_COMPASS);
        const bool chatShown = chat && FrameIsShown(chat), compassShown = compass && FrameIsShown(compass);
        if (chatShown) {
            const Rect2f frame = FrameGetRect(chat);
            float upper, lower;
            GetChatArea(frame.x1 - frame.x0, &upper, &lower);
            // The first frame goes around the free room above or below the chat's present box, the
            // second around the chat itself. The max keeps the upper edge from falling under the
            // lower one when there is no room.
            AddEdges(material, Rect2f{frame.x0, lower, frame.x1, std::max(upper, lower)});
            AddEdges(material, frame);
        }
        if (compassShown && m_minimapPlaced) {
            const Rect2f inner = FrameGetRect(compass);
            AddEdges(material, Rect2f{m_minimap.x0 - 1, m_minimap.y0 - 1, m_minimap.x1 + 1, m_minimap.y1 + 1});
            AddEdges(material, Rect2f{inner.x0 - 1, inner.y0 - 1, inner.x1 + 1, inner.y1 + 1});
        }
        // EdgeMaterial hands over a reference that is given back here. A new early return after
        // the null test above would have to release it too.
        material->Release();
    }

    // The world's depth under the cursor: the cursor's ray as far as a
    // character picks, into the world view's scene. Without a world view
    // the frame system's own value stays.
    void CursorDepth(float* answer) {
        Coord3f origin, direction;
        // Returns before anything is written, so the caller's value stands. From here on the
        // default depth is already in place and is replaced only by a finite hit.
        if (!Game().CursorRay(&origin, &direction))
            return;
        *answer = Game().DefaultDepth();
        const float pick = Game().PickDistance();
        const Coord3f ray{direction.x * pick, direction.y * pick, direction.z * pick};
        // The length covers both the pick distance and the length of the direction, which need not
        // be 1: a direction of (0, 0, 2) and a pick of 100 give a ray of 200 along (0, 0, 1). A
        // length near zero is refused, since it would be a divisor below.
        const float length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        if (!std::isfinite(length) || length <= 1e-6f)
            return;
        const Coord3f unit{ray.x / length, ray.y / length, ray.z / length};
        float depth = 0;
        if (Game().SceneRayCast(origin, unit, length, &depth) && std::isfinite(depth))
            *answer = depth;
    }

    // The compass rectangle of the last layout, kept for DrawEdges. It is valid only while
    // m_minimapPlaced is true; OnArrange clears that flag first, so a compass with no room gets no
    // edges.
    Rect2f m_minimap{0, 0, 0, 0};
    bool m_minimapPlaced = false;

    // ---- layout ----
    // The compass's room at the bottom (B) and the top (T) of the safe
    // rectangle's right edge; false when there is none.
    bool GetMinimapArea(const Rect2f& S, float screenHeight, Coord2f a4, Rect2f* T, Rect2f* B, bool* topFlag,
                        bool* bottomFlag) {
        constexpr float MIN = 170, MAX_W = 362, BOTTOM = 37;
        // The greatest height grows with the screen: 170 up to a height of 768, 170 + 192 * 0.5 =
        // 266 at 884, and 362 from 1000 on.
        const float maxH = MIN + 192 * std::min(std::max((screenHeight - 768) / 232, 0.0f), 1.0f);
        *B = Rect2f{S.x1 - MIN, BOTTOM, S.x1, BOTTOM + MIN};
        *T = Rect2f{S.x1 - MIN, S.y1 - MIN, S.x1, S.y1};
        *topFlag = *bottomFlag = false;
        // At the bottom the compass has to leave the HUD's anchor point free, at the top it has
        // the full width of the safe rectangle; both lose 5. The compass is told of its room even
        // when the answer below is that there is none.
        const float wb = S.x1 - a4.x - 5, wt = S.x1 - S.x0 - 5;
        Game().CompassRoom(wb, wt, maxH);
        if (wb <= 0 || wt < 0)
            return false;
        Coord2f size = FrameGetSize(Child(GP_CHILD_COMPASS));
        if (size.x <= 0 || size.y <= 0)
            size = Game().CompassSize();
        // The wanted width is held between 170 and 362 and only then cut to the room, so the room
        // wins over the minimum. A width of 400 with room for 300 gives 300 and sets the bottom
        // flag, because the room is used up.
        const float width = std::min(std::min(std::max(size.x, MIN), MAX_W), wb);
        const float height = std::min(std::max(size.y, MIN), maxH);
        const bool atTop = Game().CompassAtTop(), expanded = Game().CompassExpanded();
        // Only the corner in use widens for the expanded compass. The flags compare the unexpanded
        // width, so expanding alone does not report that the room is full.
        const float wB = !atTop && expanded ? std::min(MAX_W, wb) : width;
        *B = Rect2f{S.x1 - wB, BOTTOM, S.x1, BOTTOM + height};
        *bottomFlag = width >= wb;
        const float wT = atTop && expanded ? std::min(MAX_W, wt) : std::min(width, wt);
        *T = Rect2f{S.x1 - wT, S.y1 - height, S.x1, S.y1};
        *topFlag = width >= wt;
        return true;
    }

    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f S = Game().SafeRect(record->width, record->height);
        // R is what remains of the safe rectangle's right-hand side. The compass and then each row
        // of panels take their share from it, so the blocks below depend on their order. S itself
        // stays as it is.
        Rect2f R = S;
        Rect2f size{0, 0, record->width, record->height};
        for (GpPartSlot slot : {GP_PART_ANNOUNCEMENT, GP_PART_DOWNED, GP_PART_REWARD})
            if (GpPart* part = Part(slot))
                part->OnArrange(S, nullptr);
        m_dialogs.SetDialogArea(S);
        for (GpPartSlot slot : {GP_PART_CONVERSATION, GP_PART_WVW, GP_PART_WORLD_TRIMMING})
            if (GpPart* part = Part(slot))
                part->OnArrange(size, nullptr);

        // A scratch copy. Margins can change the rectangle it is given, so this is filled from S
        // or top again before each use.
        Rect2f s = S;
        float H = S.y0;
        if (const uint32_t hud = Panel(GP_CHILD_HUD)) {
            const Placed p = Margins(hud, 33, &s);
            // H is the top of the HUD bar, y growing upward, and the base for everything that
            // stands on the bar. Without a HUD it is the bottom of the safe rectangle.
            H = p.y + p.h;
        }
        const Coord2f a4 = Game().AnchorPoint(4);
        float Y24 = S.y1;
        if (const uint32_t hud2 = Panel(GP_CHILD_HUD2)) {
            s = S;
            // The lower edge of the top-left panel. The chat, the party and the teams hang below
            // it.
            Y24 = Margins(hud2, 20, &s).y;
        }
        Rect2f top = S;  // its top moves below the scaled-dungeon dialog
        if (const uint32_t dungeon = Panel(GP_CHILD_SCALED_DUNGEON))
            Margins(dungeon, 274, &top);
        if (const uint32_t survey = Panel(GP_CHILD_SURVEY)) {
            s = top;
            Margins(survey, 24, &s);
        }
        if (const uint32_t progress = Panel(GP_CHILD_SKILL_PROGRESS)) {
            const Coord2f n = FrameGetNativeSizeOrZero(progress);
            FrameSetPosSize(progress, Coord2f{(S.x0 + S.x1) / 2 - n.x / 2, H + 60}, n);
        }
        if (const uint32_t interact = Panel(GP_CHILD_INTERACT)) {
            const Coord2f n = FrameGetNativeSizeOrZero(interact);
            FrameSetPosSize(interact,
                            Coord2f{S.x0 + 0.7f * (S.x1 - S.x0) - n.x / 2, S.y0 + 0.3f * (S.y1 - S.y0) - n.y / 2}, n);
        }
        float chatY = S.y0;
        if (const uint32_t chat = Panel(GP_CHILD_CHAT)) {
            Coord2f n = FrameGetSize(chat);
            if (n.x <= 0 || n.y <= 0)
                n = FrameGetNativeSizeOrZero(chat);
            // The chat's size is its own, cut to the room between U and L and never below 0. With
            // 500 of room a chat 600 high becomes 500 high. While its input is open it hangs from
            // the top of the room, otherwise it rests on the bottom.
            const float U = Y24 - 20;
            const Coord2f a3 = Game().AnchorPoint(3);
            const float L = n.x >= a3.x && a3.x > 0 ? a3.y : H + 37;
            if (n.y > U - L)
                n.y = std::max(U - L, 0.0f);
            chatY = Game().ChatInputOpen() ? U - n.y : L;
            FrameSetPosSize(chat, Coord2f{S.x0, chatY}, n);
        }
        float m = 0;
        if (const uint32_t names = Panel(GP_CHILD_NAMES)) {
            const Coord2f n = FrameGetNativeSizeOrZero(names);
            // m is the lower edge of the names panel, and the floaters' area below ends there.
            // Without the panel it stays 0, and the max in that block gives the floaters an empty
            // height instead of a negative one.
            m = top.y1 - n.y;
            FrameSetPosSize(names, Coord2f{(S.x0 + S.x1) / 2 - n.x / 2, m}, n);
        }
        if (const uint32_t floaters = Panel(GP_CHILD_FLOATERS)) {
            const float b = std::min(H, S.y1);
            FrameSetRect(floaters, Rect2f{S.x0, b, S.x1, std::max(m, b)});
        }
        // The compass takes the top or the bottom right corner.
        const uint32_t compass = Panel(GP_CHILD_COMPASS);
        const bool atTop = compass && Game().CompassAtTop();
        bool compassPlaced = false;
        Rect2f compassRect{0, 0, 0, 0};
        if (compass) {
            Rect2f T, B;
            bool topFlag = false, bottomFlag = false;
            m_minimapPlaced = false;
            if (GetMinimapArea(S, record->height, a4, &T, &B, &topFlag, &bottomFlag)) {
                compassRect = atTop ? T : B;
                m_minimap = compassRect;
                m_minimapPlaced = true;
                FrameSetRect(compass, compassRect);
                compassPlaced = true;
                // A compass at the top lowers the ceiling of the remaining column, one at the
                // bottom raises its floor. Without a placed compass the column keeps its full
                // height.
                if (atTop)
                    R.y1 = T.y0;
                else
                    R.y0 = B.y1;
                if ((atTop ? topFlag : bottomFlag) && !Game().CompassCompact())
                    Game().CompassGoCompact();
            }
        }
        if (atTop)
            FrameMarginsInset(1, &R, 20);
        const uint32_t mapFlags = atTop ? 24 : 9;
        if (const uint32_t info = Panel(GP_CHILD_MAP_INFO)) {
            Rect2f strip{R.x1 - 10, R.y0, R.x1, R.y1};
            Margins(info, mapFlags, &strip);
        }
        // The map-info anchor's buttons stand on the compass's top edge; the
        // travel button goes above them, where it can be clicked. Its image
        // straddles the compass's edge, so it keeps left of the compass's
        // button column: over the zoom (or the rotation) buttons it would
        // take their clicks.
        float anchorTop = R.y0;
        if (const uint32_t anchor = Panel(GP_CHILD_MAP_INFO_ANCHOR); anchor && compass) {
            uint32_t top = atTop;
            FrameSendMsg(anchor, FRAME_MSG_EX, &top, nullptr);
            const Rect2f edges = compassPlaced ? compassRect : FrameGetRect(compass);
            const float right = std::max(edges.x1 - Ui::Compass::COMPASS_BUTTON_COLUMN, edges.x0);
            Rect2f r{edges.x0, R.y0, right, std::max(R.y1, R.y0)};
            const Placed p = Margins(anchor, mapFlags, &r);
            if (!atTop && p.w > 0 && p.h > 0)
                anchorTop = std::min(std::max(anchorTop, p.y + p.h), R.y1);
        }
        // The bottom band, right to left.
        float w19 = 0, h19 = 0, w6 = 0, h6 = 0, h4 = 0;
        if (const uint32_t travel = Panel(GP_CHILD_TRAVEL)) {
            Rect2f r = R;
            r.y0 = anchorTop;
            FrameMarginsInset(1, &r, 10);
            const Placed p = Margins(travel, 9, &r);
            w19 = p.w;
            // Hidden, the button measures a point: the band keeps its place.
            h19 = p.h > 1 ? p.h + (anchorTop - R.y0) : p.h;
        }
        if (const uint32_t tray = Panel(GP_CHILD_REWARD_SELECT_TRAY)) {
            // Each tray starts where the one to its right ended, so the widths are taken off one
            // after another. The left limit is kept at least 1 below the right one, so the
            // rectangle never inverts when the room runs out.
            const float r6 = R.x1 - w19;
            Rect2f r{std::min(a4.x, r6 - 1), R.y0, r6, R.y1};
            const Placed p = Margins(tray, 9, &r);
            w6 = p.w;
            h6 = p.h;
        }
        if (const uint32_t recurring = Panel(GP_CHILD_RECURRING)) {
            const float r4 = R.x1 - w19 - w6;
            Rect2f r{std::min(a4.x, r4 - 1), R.y0, r4, R.y1};
            h4 = Margins(recurring, 9, &r).h;
        }
        // The column's floor rises by the tallest of the three, or by 10 if none of them takes any
        // height.
        R.y0 += std::max({h19 + 10, h6, h4});
        float f = 0;
        if (const uint32_t objectives = Panel(GP_CHILD_OBJECTIVES)) {
            Rect2f r = R;
            const Placed p = Margins(objectives, 24, &r, FrameMarginsParams::INPUT_HEIGHT_FIXED, 0, R.y1 - R.y0);
            const Coord2f measured = FrameMeasureOrZero(objectives, Coord2f{R.x1 - R.x0, R.y1 - R.y0});
            // The tracker is given the whole column, so its frame says nothing about how much it
            // shows. f is the lower edge of its measured content: placed at 300 with 600 of height
            // and 200 of content, it is 300 + 600 - 200 = 700.
            f = p.y + (R.y1 - R.y0) - measured.y;
        }
        R.y0 = std::max(R.y0, a4.y);
        if (const uint32_t inventory = Panel(GP_CHILD_INVENTORY_ANNOUNCEMENT)) {
            // The announcements fill the space under the tracker's content, but at least 128, even
            // if a long tracker then overlaps them. Without a tracker f is 0 and the 128 applies.
            Rect2f r{R.x0, R.y0, R.x1, std::max(f, R.y0 + 128)};
            Margins(inventory, 9, &r);
        }
        float y7 = 0, h7 = 0;
        if (const uint32_t tray = Panel(GP_CHILD_TRAY_UPDATE)) {
            const Coord2f n = FrameGetNativeSizeOrZero(tray);
            // Centred at three quarters of the height, yet at least 300 below the top edge. In a
            // safe rectangle 800 high with a tray of 100 the first rule gives 550 and the cap 500,
            // so it stands at 500. The banner goes directly above this tray and the feedback
            // directly below, so both need y7 first.
            y7 = std::min(S.y0 + 0.75f * (S.y1 - S.y0) - n.y / 2, S.y1 - 300);
            h7 = n.y;
            FrameSetPosSize(tray, Coord2f{(S.x0 + S.x1) / 2 - n.x / 2, y7}, n);
        }
        if (const uint32_t tray = Panel(GP_CHILD_REWARD_PROGRESS_TRAY)) {
            Rect2f r = R;
            Margins(tray, 9, &r);
        }
        if (const uint32_t tray = Panel(GP_CHILD_TRAY_BANNER)) {
            const Coord2f n = FrameGetNativeSizeOrZero(tray);
            FrameSetPosSize(tray, Coord2f{(S.x0 + S.x1) / 2 - n.x / 2, y7 + h7}, n);
        }
        if (const uint32_t tray = Panel(GP_CHILD_TRAY_FEEDBACK)) {
            const Coord2f n = FrameGetNativeSizeOrZero(tray);
            FrameSetPosSize(tray, Coord2f{(S.x0 + S.x1) / 2 - n.x / 2, y7 - n.y}, n);
        }
        if (const uint32_t tray = Panel(GP_CHILD_TRAY_ANNOUNCEMENT))
            FrameSetPosSize(tray, Coord2f{300, 650}, FrameGetNativeSizeOrZero(tray));
        // Puts the party and the first team where the chat is not. If the chat begins below 40
        // percent of the height they hang under the top-left panel, otherwise they stand on the
        // HUD bar. In a height of 1000 a chat at 117 sends them up.
        const bool upper = S.y0 + 0.4f * (S.y1 - S.y0) > chatY;
        if (const uint32_t party = Panel(GP_CHILD_PARTY)) {
            const Coord2f n = FrameGetNativeSizeOrZero(party);
            FrameSetPosSize(party, Coord2f{S.x0, upper ? Y24 - n.y : H}, n);
        }
        if (const uint32_t team = Panel(GP_CHILD_TEAM1)) {
            const Coord2f n = FrameGetNativeSizeOrZero(team);
            FrameSetPosSize(team, Coord2f{S.x0, upper ? Y24 - n.y - 32 : H}, n);
        }
        if (const uint32_t team = Panel(GP_CHILD_TEAM2)) {
            // A compass in the top right corner pushes the second team down by its own height. The
            // max keeps the rectangle from inverting on a low screen.
            const float lowered = atTop && compassPlaced ? compassRect.y1 - compassRect.y0 : 0;
            Rect2f r{S.x0, H, S.x1, std::max(H, Y24 - 32 - lowered)};
            Margins(team, 24, &r);
        }
        if (const uint32_t progress = Panel(GP_CHILD_WORLD_PROGRESS)) {
            // Under the objective tracker's content, or 200 below the top
            // without a tracker (its 0 would put the overlay below the screen).
            const Coord2f n = FrameGetNativeSizeOrZero(progress);
            const float top = Panel(GP_CHILD_OBJECTIVES) ? std::min(f, S.y1 - 200) : S.y1 - 200;
            FrameSetPosSize(progress, Coord2f{S.x1 - n.x, top - n.y}, n);
        }
        if (const uint32_t buttons = Panel(GP_CHILD_WINDOW_BUTTONS)) {
            s = S;
            Margins(buttons, 24, &s);
        }
        if (const uint32_t map = Panel(GP_CHILD_WORLD_MAP)) {
            s = S;
            Margins(map, 2, &s);
        }
        // Other parts of the interface place themselves by these anchor points, so they are
        // written on every layout, after H is known.
        const Coord2f a8{S.x0 + 0.25f * (S.x1 - S.x0), S.y0 + 0.7f * (S.y1 - S.y0)};
        Game().SetAnchorPoint(8, a8);
        // The guild's invitation stands at the height of the left-hand
        // notices' anchor, under the top bar and its buttons.
        m_dialogs.SetNoticeArea(Rect2f{S.x0, S.y0, S.x1, std::min(Y24, a8.y + 30)});
        Game().SetAnchorPoint(11, Coord2f{(S.x0 + S.x1) / 2, H + 100});
        Game().SetAnchorPoint(10, a8);
        Game().SetAnchorPoint(1, Coord2f{S.x1 - 15, H + 30});
        if (const uint32_t external = Child(GP_CHILD_EXTERNAL)) {
            s = S;
            Margins(external, 98, &s);
        }
        // These parts come last because they also get R, which is final only now: the compass, the
        // bottom band and the anchor's height have all been taken off.
        for (GpPartSlot slot : {GP_PART_PVP, GP_PART_PVP_EXTERNAL, GP_PART_TOURNAMENT})
            if (GpPart* part = Part(slot))
                part->OnArrange(S, &R);
    }
};

}  // namespace

// The interface's default answers: a game that does not override these four gets the animation
// controller's values and the shared anchor points.
float IGameplayGame::HudBlend() { return Ui::AnimControllerGet()->GetValue(27); }
float IGameplayGame::HudBlendKind6() { return Ui::AnimControllerGet()->GetValue(6); }
Coord2f IGameplayGame::AnchorPoint(uint32_t id) { return Ui::AnchorPointGetPoint(id); }
void IGameplayGame::SetAnchorPoint(uint32_t id, Coord2f point) { Ui::AnchorPointSet(id, point); }

// The pointer is only stored, so the game must stay alive until another is set. Passing null
// returns the scene to the neutral game.
void GameplaySetGame(IGameplayGame* game) { s_game = game; }
IGameplayGame& GameplayGame() { return s_game ? *s_game : s_neutralGame; }

// Takes effect for children created afterwards. Replacing or clearing the procedure of a child
// that already exists makes Panel() miss it, because its class no longer matches, and the layout
// then leaves it where it stands.
void GameplaySetPanel(uint32_t childCode, FrameProc proc) {
    ASSERT(childCode < GP_PANELS);
    if (childCode < GP_PANELS)
        s_hudPanels[childCode] = proc;
}
void GameplaySetAdventureOpener(GameplayAdventureOpener opener) { s_adventureOpener = opener; }
FrameProc GameplayGetPanel(uint32_t childCode) { return childCode < GP_PANELS ? s_hudPanels[childCode] : nullptr; }
// The adventure opener is held apart from the panels and stays set.
void GameplayClearPanels() {
    for (FrameProc& proc : s_hudPanels)
        proc = nullptr;
}

void GameplaySceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CGameplaySceneFrame>::Proc(hdr, in, out);
}

// Events that arrive with no scene are dropped, not queued. A new scene reads the game's state
// itself when it is created.
void GameplaySceneEvent(const GameplayEvent& event) {
    if (s_scene)
        s_scene->OnEvent(event);
}

uint32_t GameplaySceneFrame() { return s_scene ? s_scene->m_frameId : 0; }
uint32_t GameplaySceneFlags() { return s_scene ? s_scene->m_flags : 0; }
uint64_t GameplaySceneCharacter() { return s_scene ? s_scene->m_character : 0; }
uint64_t GameplayScenePlayer() { return s_scene ? s_scene->m_player : 0; }
uint32_t GameplaySceneReticleState() { return s_scene ? s_scene->m_reticleState : 0; }
float GameplaySceneReticleAngle() { return s_scene ? s_scene->m_reticleAngle : 0; }

// Stored for later use: a reticle already on screen keeps its art until its state next changes,
// since only creation and a change of state apply it.
void GameplaySetReticleArt(GpReticleState state, uint32_t fileId, Coord2f size) {
    ASSERT(state < GP_RETICLE_STATES);
    if (state < GP_RETICLE_STATES)
        s_reticleArt[state] = ArtRecord{fileId, size};
}
void GameplaySetWrapperNoticeArt(uint32_t fileId, Coord2f size) { s_wrapperArt = ArtRecord{fileId, size}; }
GpPart* GameplaySceneGetPart(GpPartSlot slot) {
    return s_scene && slot < GP_PART_SLOTS ? s_scene->Part(slot) : nullptr;
}
// Written when a scene is destroyed. While one stands, this still gives the bits it started from;
// GameplaySceneFlags has the live ones.
uint32_t GameplayKeptFlags() { return s_keptFlags; }
void GameplayResetKeptFlags() { s_keptFlags = GP_FLAG_ACTION_CAMERA_OFF; }
