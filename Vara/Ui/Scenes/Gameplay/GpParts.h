#pragma once
// The scene's own gameplay parts: announcements, mouse, cursor, rewards,
// the conversation window, prompts, skill-bar keys and the world trims.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/Gameplay/GameplayGame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPart.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"
#include "Vara/World/Conversation/ConvCliContext.h"

// ---- announcements ----
constexpr uint32_t GP_MSG_ANNOUNCE_DEF = 0x10000017;
constexpr uint32_t GP_MSG_ANNOUNCE = 0x10000018;
constexpr uint32_t GP_ANCHOR_POINT_TERM = 97;

enum GpAnnounceOption : uint32_t {
    GP_ANNOUNCE_LEFT = 0x1,
    GP_ANNOUNCE_RIGHT = 0x2,
    GP_ANNOUNCE_TOP = 0x4,
    GP_ANNOUNCE_BOTTOM = 0x8,
    GP_ANNOUNCE_HURRY = 0x10,
};
// The announcement frame's own messages: start (77) and hurry (78).
constexpr uint32_t GP_ANNOUNCE_MSG_START = FRAME_MSG_EX;
constexpr uint32_t GP_ANNOUNCE_MSG_HURRY = FRAME_MSG_EX + 1;

// In-data of GP_MSG_ANNOUNCE_DEF.
struct GpAnnounceDefMsg {
    uint32_t def[3];
    uint32_t anchor;
    uint32_t flags;
    uint8_t options[4];
};
// In-data of GP_MSG_ANNOUNCE; the new frame id is written to the out word.
struct GpAnnounceMsg {
    FrameProc proc;
    void* param;
    uint32_t flags;
    uint32_t anchor;
};
// The create parameter of a definition announcement.
struct GpAnnounceDefParam {
    uint32_t def[3];  // the definition's third, second and first word
    uint8_t options[4];
};

// The frame proc of definition announcements; the game installs its own.
void GpAnnouncementSetDefProc(FrameProc proc);

class GpAnnouncement final : public GpPart {
public:
    GpAnnouncement() : GpPart({1, 1, 0}) {}
    void OnInitialize() override;
    void OnArrange(const Rect2f& safe, Rect2f* remaining) override;
    bool OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    bool OnChildNotify(const FrameNotifyRecord& record) override;
    uint32_t Show(FrameProc proc, void* param, uint32_t anchor, uint32_t flags);
    // The queue at an anchor, first entry on screen (codes).
    TArray<uint32_t> Queue(uint32_t anchor) const;

private:
    struct Entry {
        uint32_t code, flags;
    };
    struct Info {
        uint32_t anchor;
        TArray<Entry> queue;
    };
    Info* Find(uint32_t anchor);
    Info* FindCode(uint32_t code, bool first);
    TArray<Info> m_infos;
    uint32_t m_nextCode = 0, m_nextLayer = 0;
};

// ---- mouse ----
class GpMouse final : public GpPart {
public:
    GpMouse() : GpPart({2, 0, 1}) {}
    ~GpMouse() override;
    void OnInitialize() override;
    void OnUpdate(float elapsed) override;
    bool OnTimer(uint32_t timerId) override;
    bool OnMouse(uint32_t msgId, void* in, void* out) override;
    bool OnChildNotify(const FrameNotifyRecord& record) override;
    // The item waiting for its destroy confirmation went away.
    void ItemGone(uint64_t item);

    Coord2f Normalised() const { return m_normalised; }
    bool Dragging() const { return m_drag; }
    bool ClickPending() const { return m_clickPending; }
    float DoubleClickWindow() const { return m_doubleClickWindow; }
    float RotateHold() const { return m_rotateHold; }
    uint32_t Clicks() const { return m_clicks; }
    uint64_t QueuedItem() const { return m_queuedItem; }

private:
    void Down(uint32_t button, Coord2f pos);
    void Up(uint32_t button, Coord2f pos);
    void Move(Coord2f pos);
    float Distance2(Coord2f pos) const;
    uint32_t m_held = 0;
    Coord2f m_pos{0, 0}, m_normalised{0, 0};
    bool m_timerQueued = false;
    uint64_t m_queuedItem = 0;
    uint64_t m_pressAgent = 0;
    Coord2f m_pressPos{0, 0};
    uint64_t m_pressMs = 0;
    uint32_t m_pressFrames = 0;  // frames updated since the press (up to 2)
    bool m_clickPending = false;
    bool m_drag = false;
    bool m_clickConsumed = false;
    float m_doubleClickWindow = 0;
    float m_rotateHold = 0;
    uint32_t m_clicks = 1;
};

// Drag kinds and answers of the world as a drop target.
enum GpDrag : uint32_t {
    GP_DRAG_KIND_ITEM = 8,
    GP_DRAG_ANSWER_MOVE = 2,
    GP_DRAG_ANSWER_REFUSE = 5,
};
// The record of an item dragged onto the world.
struct GpDraggedItem {
    uint64_t item;
    uint32_t location;
    uint32_t flags;
};

// ---- cursor ----
// The cursor's arts over the world.
enum GpCursorArt : uint32_t {
    GP_CURSOR_LOOT_SELECTED,   // A
    GP_CURSOR_LOOT,            // B
    GP_CURSOR_SELECT_SELECTED,  // C
    GP_CURSOR_SELECT,          // D
    GP_CURSOR_ATTACK_IN_RANGE,  // E
    GP_CURSOR_ATTACK_OUT,      // F
    GP_CURSOR_TALK,            // G
    GP_CURSOR_INTERACT,        // H
    GP_CURSOR_GADGET_SELECTED,  // I
    GP_CURSOR_GADGET,          // J
    GP_CURSOR_AIM_VALID,       // K
    GP_CURSOR_AIM_INVALID,     // L
    GP_CURSOR_DEFAULT,         // M
    GP_CURSOR_ARTS,
    GP_CURSOR_SYSTEM = GP_CURSOR_ARTS,  // system cursor 0
    GP_CURSOR_UNCHANGED,
};
// The art file of each (the interface's art data); unset arts show nothing.
void GpCursorSetArt(GpCursorArt art, const char16_t* fileName, Coord2u hotSpot);

class GpCursor final : public GpPart {
public:
    GpCursor() : GpPart({0, 0, 0}) {}
    // The scene tells the aim before each update.
    void SetAim(bool aiming, bool valid) {
        m_aiming = aiming;
        m_valid = valid;
    }
    void OnUpdate(float elapsed) override;
    // The art for the aim and the agent under the mouse.
    static uint32_t Pick(bool aiming, bool valid, bool controlled, const GpHover& hover);
    uint32_t Shown() const { return m_shown; }

private:
    bool m_aiming = false, m_valid = false;
    uint32_t m_shown = GP_CURSOR_UNCHANGED;
};

// ---- rewards ----
// The reward panel's create parameter.
struct GpRewardParam {
    uint32_t quest, pending, rewardId;
    float rewardValue;
    uint32_t offeredItem, reserved;
};

class GpReward final : public GpPart {
public:
    GpReward() : GpPart({1, 1, 0}) {}
    void OnInitialize() override;
    void OnArrange(const Rect2f& safe, Rect2f* remaining) override;
    void OnNotify(const GpNotification& note) override;
    void OnUpdate(float elapsed) override;
    void QuestStepFinished(uint32_t record, bool shows);
    void DialogClosed(uint32_t dialogId);
    void RewardChanged(uint32_t rewardId, float value);
    void TryQuestReward();
    bool PendingWaits() const { return m_pending != 0; }

private:
    void Show(const GpRewardParam& param);
    void TryPending();
    uint32_t Panel() const;
    uint32_t m_pending = 0;
    float m_retry = -1;  // seconds left before the pending step is tried again
};

// ---- the small parts ----
// The conversation window of the current conversation: made anew (with
// the installed proc) whenever the conversation context makes one current,
// and at the scene's start for the one current then; bound by message 77.
class GpConversation final : public GpPart, private ConvClient::IContextNotify {
public:
    GpConversation() : GpPart({1, 1, 0}) {}
    ~GpConversation() override;
    GpConversation(const GpConversation&) = delete;
    GpConversation& operator=(const GpConversation&) = delete;
    void OnInitialize() override;
    void OnArrange(const Rect2f& safe, Rect2f* remaining) override;
    void Started(ConvClient::CConversation* conversation);

private:
    void OnConversationStarted(ConvClient::CConversation* conversation) override { Started(conversation); }
    ConvClient::CContext* m_listening = nullptr;
};

// Shows the world-map managers' prompts and hands them the answers.
// The prompts of the world-map managers and of the prompt manager, whose
// display the part is while it lives: each at its raw code (the prompt
// manager's kind), answered to the one that asked.
class GpPrompt final : public GpPart, public ICtlPromptNotify, public Ui::WorldMapManagers::IPromptNotify {
public:
    GpPrompt();
    ~GpPrompt() override;
    GpPrompt(const GpPrompt&) = delete;
    GpPrompt& operator=(const GpPrompt&) = delete;
    uint32_t ShowPrompt(uint32_t rawCode, const char16_t* text, const char16_t* title = nullptr);
    // Before the scene places the part there is nowhere to show one.
    void OnShowPrompt(uint32_t rawCode, const char16_t* text) override {
        if (SceneFrame())
            ShowPrompt(rawCode, text);
    }
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override;

private:
    static void ShowManagersPrompt(const Ui::PromptDisplayRecord& record);
    // The raw codes on show for the prompt manager.
    uint32_t m_managerCodes = 0;
};

class GpSkillbar final : public GpPart {
public:
    GpSkillbar() : GpPart({0, 0, 0}) {}
    bool OnBinding(const GpKeyEvent& binding) override;
    // Gamepad buttons (input-binding ids 129 to 146).
    bool PadButton(uint32_t id, bool down);

private:
    bool m_latch[2] = {};
};

class GpWorldTrimming final : public GpPart {
public:
    GpWorldTrimming() : GpPart({5, 5, 0}) {}
    void OnInitialize() override;
    void OnArrange(const Rect2f& safe, Rect2f* remaining) override;
    void SetSwitches(bool damage, bool world);
    bool DamageOn() const { return m_damage; }
    bool WorldOn() const { return m_world; }
    const Rect2f& Inner() const { return m_inner; }

private:
    bool m_damage = false, m_world = false;
    Rect2f m_inner{0, 0, 0, 0};
};

// The trims' frame procs; the game installs its own (null: none created).
void GpWorldTrimmingSetProcs(FrameProc world, FrameProc damage);
// The conversation window and the reward panel, likewise.
void GpConversationSetProc(FrameProc proc);
void GpRewardSetProc(FrameProc proc);
