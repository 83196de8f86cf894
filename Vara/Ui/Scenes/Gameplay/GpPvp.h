#pragma once
// The PvP match part of the gameplay scene: on a match map the state banner,
// kill announcements, autobalance offer, the match panels that slide in from
// the left, the victory splash and a message box; the UI flags forced while
// the local player is in a PvP game; the build and match-panel bindings; and
// the hero panel's finisher page when a finisher the player just used
// unlocks. The contexts behind it are reached through IGpPvpEnv.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

// Game modes of the current map.
constexpr uint32_t GP_MODE_ACTIVITY = 0;
constexpr uint32_t GP_MODE_PVP = 8;
constexpr uint32_t GP_MODE_DEFAULT = 14;

enum GpPvpChild : uint32_t {
    GP_PVP_KILLS = 0,
    GP_PVP_AUTOBALANCE = 1,
    GP_PVP_MESSAGE = 2,
    GP_PVP_BANNER = 3,
    GP_PVP_FADED = 4,  // placed and faded when present, never created here
    GP_PVP_PANEL_A = 5,
    GP_PVP_PANEL_B = 6,
    GP_PVP_PANEL_C = 7,
    GP_PVP_BOTTOM = 9,  // placed when present
    GP_PVP_VERSUS = 10,
    GP_PVP_VICTORY = 11,
    GP_PVP_PANEL_D = 12,
    GP_PVP_CHILDREN = 13,
};

// An item the player used, as far as finisher detection reads it.
struct GpPvpItemUse {
    uint32_t itemType;        // 3: consumable
    uint32_t consumableKind;  // 10: unlock
    uint32_t unlockKind;      // 3: content
    uint32_t contentType;     // 40: finisher
    uint64_t contentDef;
};

class IGpPvpEnv {
public:
    virtual ~IGpPvpEnv() = default;
    virtual uint32_t MapMode() = 0;
    virtual bool MapOtherMode() = 0;
    // The PvP panel field of the current map's definition; false without one.
    virtual bool MapPvpPanelField(uint32_t* field) = 0;
    virtual bool PlayerModeOk() = 0;
    virtual uint32_t GameState() = 0;
    virtual bool PlayerRecordFirstFlag() = 0;
    virtual bool GameSecondFlag() = 0;
    virtual bool ShowKills() = 0;
    virtual bool ShowAutobalance() = 0;
    virtual bool ShowPanelA() = 0;
    virtual bool ShowPanelD() = 0;
    virtual bool FirstRun() = 0;
    virtual void SetFirstRun() = 0;
    virtual void PanelAClosed() = 0;
    virtual bool OwnTeamAccepted() = 0;
    virtual bool MatchResult(uint64_t* team) = 0;
    virtual uint64_t PlayerTeam() = 0;
    virtual bool TeamOwnTest(uint64_t team) = 0;
    virtual uint32_t ScoreCount() = 0;
    virtual bool VersusIntroShouldShow() = 0;
    virtual void AnimFades(float* a, float* b) = 0;

    virtual void SetUiFlagOverride(uint32_t flag, bool value) = 0;
    virtual void ClearUiFlagOverride(uint32_t flag) = 0;
    virtual void SetTeamColourOverride(uint32_t value) = 0;
    virtual uint64_t DialogOp(uint32_t op, uint64_t a, uint64_t b) = 0;
    virtual void SetDialogValue(uint32_t key, uint32_t value) = 0;
    virtual void FlashWindow() = 0;
    virtual void PlayCue(uint32_t cue) = 0;
    // The finisher's unlock state once a controlled character that is not
    // in its excluded state is there.
    virtual bool FinisherUnlocked(uint64_t contentDef) = 0;

    // The panel of a child; null leaves it out.
    virtual FrameProc PanelProc(uint32_t raw) = 0;
};

enum GpPvpNotice : uint32_t {
    GP_PVP_NOTICE_BINDING = 1,          // a = action
    GP_PVP_NOTICE_LOCAL_ENTERED,        // the local player joined a PvP game
    GP_PVP_NOTICE_LOCAL_LEFT,
    GP_PVP_NOTICE_ANIM_FADE,
    GP_PVP_NOTICE_AUTOBALANCE_ENDED,    // context 2nd
    GP_PVP_NOTICE_MATCH_START,          // context 3rd
    GP_PVP_NOTICE_REFRESH,              // context 5th
    GP_PVP_NOTICE_OPACITY,              // context 6th
    GP_PVP_NOTICE_STATE,                // context 7th, a = value
    GP_PVP_NOTICE_MATCH_END,            // context 8th
    GP_PVP_NOTICE_PLAYER_RECORD,        // context 21st, a = own record, b = first flag
    GP_PVP_NOTICE_MANAGER_MESSAGE,      // PvP manager 6th
    GP_PVP_NOTICE_UNLOCKED,             // a = content def, b = content type
    GP_PVP_NOTICE_ITEM_USED,            // record = GpPvpItemUse
};

constexpr float GP_PVP_FINISHER_SECONDS = 2.0f;

class CGpPvp final : public IGpPart {
public:
    explicit CGpPvp(IGpPvpEnv* env) : m_env(env) {}
    ~CGpPvp() override;
    void Create(const GpFrameRanges& ranges) override;
    void Update(float elapsedSeconds) override;
    void Notify(const GpPartNotice& notice) override;
    void Arrange(const Rect2f& area, const Rect2f& second);

    uint32_t GetChild(uint32_t raw) const { return m_frame.Child(raw); }
    uint64_t GetPendingFinisher() const { return m_pendingFinisher; }

private:
    bool MatchMap() const;
    void Refresh();
    void Opacity();
    void MatchEnd();
    uint32_t Plain(uint32_t raw, uint32_t styles, int rawLayer);
    uint32_t Dialog(uint32_t raw, uint32_t frameStyles, uint32_t dialogStyles, int rawLayer, float* slide);
    void Close(uint32_t raw);
    void CreatePanelA();
    void CreatePanelB();
    void CreatePanelD();

    IGpPvpEnv* m_env;
    float m_slide1 = 0, m_slide6 = 0, m_slide12 = 0;
    uint64_t m_pendingFinisher = 0;
    float m_finisherLeft = 0;
    CGpPartFrame m_frame;
    uint32_t m_flags = 0;
};
