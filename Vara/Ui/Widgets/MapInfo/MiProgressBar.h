#pragma once
// The map progress bar: a titled bar with an icon that shows how far the
// controlled character has come on a map (its completion categories
// summed), or, given no map, over the maps together; or one of the two bars
// of a reward coordinator (its tiers as pips, the icon of the next tier, a
// toggle button that keeps a UI flag); or, on world-versus-world maps, the
// player's participation (the reward meter through the WvW definition's
// tiers, with its time left and the match timer) and the active WvW reward
// track (its tier's progress and the tier's reward). The world-map progress
// view and the map info frame hold them. A bar given a tooltip text opens
// it under the pointer; so does its icon. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/WorldMapManagers/MmProgress.h"

namespace Ui::MapInfo {

enum MiProgressBarType : uint32_t {
    MI_BAR_MAP_COMPLETION = 0,         // of a given map
    MI_BAR_MAP_COMPLETION_NO_MAP = 1,  // without a map
    MI_BAR_PARTICIPATION = 3,          // world-versus-world participation
    MI_BAR_ACTIVE_TRACK = 4,           // the player's active WvW reward track
    MI_BAR_COORDINATOR_FIRST = 5,      // a map's reward coordinator: its tiers
    MI_BAR_COORDINATOR_SECOND = 6,     // and its second value
    MI_BAR_NOT_SET = 8,
};

constexpr uint32_t MI_BAR_CHILD_TITLE = 0;
constexpr uint32_t MI_BAR_CHILD_PROGRESS = 1;
constexpr uint32_t MI_BAR_CHILD_ICON = 3, MI_BAR_CHILD_TOGGLE = 4, MI_BAR_CHILD_TOOLTIP = 5;
// The toggle's UI flags: the coordinator's first and second bar; none.
constexpr uint32_t MI_BAR_FLAG_COORDINATOR_FIRST = 48, MI_BAR_FLAG_COORDINATOR_SECOND = 49;
constexpr uint32_t MI_BAR_FLAG_NONE = 54;
constexpr uint32_t MI_BAR_TEXT_TOGGLE = 635565;
// Style of a bar made without its toggle button.
constexpr uint32_t MI_BAR_STYLE_NO_BUTTON = 1024;
constexpr uint32_t MI_BAR_COLOR_TEXT = 0xFFFFDEB5;
constexpr uint32_t MI_BAR_COLOR_MAP = 0xFF318BBC;
constexpr uint32_t MI_BAR_COLOR_NO_MAP = 0xFF669900;
// Titles: a named map's ("%str1% Completion"), the flag's form, no map's.
constexpr uint32_t MI_BAR_TEXT_MAP = 49621, MI_BAR_TEXT_FLAG = 633540, MI_BAR_TEXT_NO_MAP = 49622;
constexpr uint32_t MI_BAR_TEXT_EMPTY = 49789;
// Icons: no map (128 × 128 art), a map with every category done, a map.
constexpr uint32_t MI_BAR_ICON_NO_MAP = 197913, MI_BAR_ICON_DONE = 198623, MI_BAR_ICON_MAP = 197911;
constexpr float MI_BAR_ICON_SIZE = 32.0f;
// The reward coordinator's bars: colours, the first bar's icons by index
// (0 none; 1 to 10 the files 781361 to 781370), the second bar's icon.
constexpr uint32_t MI_BAR_COLOR_COORDINATOR = 0xFFFF9933, MI_BAR_COLOR_COORDINATOR_SECOND = 0xFFCC6600;
constexpr uint32_t MI_BAR_COLOR_PENDING = 0xFFFFFF33;
constexpr uint32_t MI_BAR_COORDINATOR_ICONS = 11, MI_BAR_COORDINATOR_ICON_FIRST = 781361;
constexpr uint32_t MI_BAR_ICON_COORDINATOR_SECOND = 694465;
// The pips along the bar: at most 1000; kinds 0 and 1 a round pip, 2 a
// tall one; pip kind 3 leaves the pips alone.
constexpr uint32_t MI_BAR_MAX_PIPS = 1000;
constexpr uint32_t MI_BAR_CHILD_PIP_FIRST = 6, MI_BAR_CHILD_OVERLAY = 1007;
constexpr uint32_t MI_BAR_PIP_KIND_KEEP = 3;
constexpr uint32_t MI_BAR_OVERLAY_ART = 781254;
constexpr uint32_t MI_BAR_PIP_ART_ROUND = 555974, MI_BAR_PIP_ART_TALL = 197375;
// The participation timer's text: "%str1%:%str2%".
constexpr uint32_t MI_BAR_TEXT_TIMER = 49119;
// Participation: its children (the time left inside the bar, the tier,
// the icon, the match timer), title, bar tooltip, icon text, the tier's
// text and its number, the toggle's UI flag, the bar's art, and the fill's
// colours from no time left to 90 s or more.
constexpr uint32_t MI_BAR_CHILD_TIME_LEFT = 2, MI_BAR_CHILD_TIER = 1008, MI_BAR_CHILD_PARTICIPATION_ICON = 1009;
constexpr uint32_t MI_BAR_CHILD_TIMER = 1010;
constexpr uint32_t MI_BAR_TEXT_PARTICIPATION = 693632, MI_BAR_TEXT_PARTICIPATION_TIP = 700200;
constexpr uint32_t MI_BAR_TEXT_PARTICIPATION_ICON = 700838;
constexpr uint32_t MI_BAR_TEXT_TIER = 49660, MI_BAR_TEXT_TIER_NUMBER = 49780;
constexpr uint32_t MI_BAR_FLAG_PARTICIPATION = 53;
constexpr uint32_t MI_BAR_ART_OPTION = 880329;
constexpr uint32_t MI_BAR_COLOR_PARTICIPATION_LOW = 0xFFA54131, MI_BAR_COLOR_PARTICIPATION_HIGH = 0xFFE5992D;
constexpr float MI_BAR_PARTICIPATION_FULL_SECONDS = 90.0f;
constexpr uint32_t MI_BAR_TIMER_PARTICIPATION = 0;
// The active reward track: its header image child and art, title, bar
// tooltip, the toggle's UI flag and the fill.
constexpr uint32_t MI_BAR_CHILD_TRACK_HEADER = 1011, MI_BAR_ART_TRACK_HEADER = 888326;
constexpr uint32_t MI_BAR_TEXT_TRACK = 694682, MI_BAR_TEXT_TRACK_TIP = 701051;
constexpr uint32_t MI_BAR_FLAG_TRACK = 52;
constexpr uint32_t MI_BAR_COLOR_TRACK = 0xFF669900;
// The reward-track slot of the WvW tracks.
constexpr uint32_t MI_BAR_WVW_TRACK_SLOT = 1;
// The WvW dialog a click on either bar opens (open operation 111), on the
// page it asks for.
constexpr uint32_t MI_BAR_WVW_DIALOG_SLOT = 111, MI_BAR_WVW_DIALOG_PAGE = 2;

// The WvW definition's participation tiers: the meter values that end
// each tier (rising), the meter's maximum, and the factor the hub map
// scales a tier's value by.
struct MiParticipationTiers {
    TArray<float> thresholds;
    float maximum = 0;
    float hubFactor = 1;
};
// The active WvW reward track: its record, the player's points on it, and
// per tier the threshold that ends it and the item it rewards (may be null).
struct MiTrackState {
    const void* track = nullptr;
    uint32_t points = 0;
    TArray<uint32_t> thresholds;
    TArray<const void*> rewards;
};
// What the participation and track bars read of the game. The defaults
// ask the controlled player's reward managers, the content's WvW
// definition (type 62), the WvW context (countdown B is the match timer;
// it is never frozen here) and the mission context (the hub map). Tests
// install their own; a null member keeps the default.
struct MiBarSources {
    bool (*meter)(float* value, uint32_t* msLeft) = nullptr;  // false without a controlled player
    bool (*tiers)(MiParticipationTiers* out) = nullptr;       // false without a definition
    uint32_t (*timerMs)(bool* frozen) = nullptr;
    bool (*onHub)() = nullptr;
    bool (*track)(MiTrackState* out) = nullptr;  // false without an active WvW track
};
void MiBarSetSources(const MiBarSources& sources);
// The player's points on the active WvW track (0 without one).
uint32_t MiActiveTrackPoints();
// What the participation and track bars read, through the installed sources:
// the reward meter and its time left, the WvW definition's tiers, the
// active WvW track (false without a player, a definition or a track).
bool MiReadRewardMeter(float* value, uint32_t* msLeft);
bool MiReadWvwTiers(MiParticipationTiers* out);
bool MiReadActiveTrack(MiTrackState* out);
// The WvW definition's tiers as the bar reads them from the content.
bool MiReadParticipationTiers(const void* wvwDef, MiParticipationTiers* out);
// The value a participation tier's text shows: the threshold that ends the
// tier before (0 for the first), on the hub scaled by its factor and rounded.
uint32_t MiParticipationTierValue(const MiParticipationTiers& tiers, unsigned tier, bool onHub);
// The fill of the participation bar with seconds of meter time left.
uint32_t MiParticipationColor(float secondsLeft);

// A tier of a reward coordinator: how much it adds to the bar, and its kind
// (0 and 1 set the pip's kind, others keep the kind of the pip before).
struct MiCoordinatorTier {
    float amount;
    uint32_t kind;
};
struct MiPip {
    float position;
    uint32_t kind;
};
// The participation timer's two fields ("%02d" each), or "--" and "--"
// when nothing is left or the timer is frozen.
void MiTimerFields(uint32_t msLeft, bool frozen, char (&minutes)[8], char (&seconds)[8]);

void MiProgressBarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiProgressBar final : public CtlInstanceBase, public CharClient::IRewardMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = MiProgressBarProc;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnDestroy() override;

    // The bar's fill (0 to 1).
    float GetValue() const;
    // Map completion: of a map (mapName: its coded name, empty when it has
    // none) or, with hasMap false, without one; flag: the short title.
    void InitMapCompletion(bool hasMap, const TextCoded& mapName, const UiMapCompletion& completion, bool flag);
    // A reward coordinator's bars: the first with a pip at the end of each
    // tier, the second without.
    void InitRewardCoordinator(bool first, const MiCoordinatorTier* tiers, unsigned count);
    // World-versus-world participation: the reward meter through the WvW
    // definition's tiers, the meter's time left and the match timer.
    void InitParticipation();
    // The player's active WvW reward track (none: the bar stays empty).
    void InitActiveRewardTrack();
    // The track's points (the active track bar): the new target of its
    // tiered progress.
    void SetTrackProgress(uint32_t value);
    // The participation bar's time left, colour and refresh timer again
    // (the reward manager's meter notification comes here).
    void RefreshParticipation();
    // A frame's time: the track's tiers and the participation markers move
    // on, the timer text follows the match.
    void Advance(float seconds);
    void Reset();
    void SetTitle(const char16_t* codedText);
    // The first coordinator bar's icon (0 to 10; past 10: none).
    void SetIconIndex(uint32_t index);
    // The bar's value over its range, the pending value (negative: none)
    // and the kind of pip whose next one is looked for.
    void SetProgress(float value, float range, float pending, uint32_t pipKind);
    // The pointer over the icon: the next pip's highlight shows.
    void SetIconHover(bool over);
    // The bar's tooltip (coded; null: none). A bar with one takes the
    // pointer; under the pointer the tooltip opens again with the new text.
    void SetBarTooltip(const char16_t* codedText);
    // The icon's tooltip (coded; null: none), on the coordinator's icon.
    void SetIconTooltip(const char16_t* codedText);

    uint32_t GetButtonFlag() const { return m_buttonFlag; }
    const char16_t* GetBarTooltip() const { return m_barTooltip.Count() ? m_barTooltip.Data() : nullptr; }
    const char16_t* GetIconTooltip() const { return m_iconTooltip.Count() ? m_iconTooltip.Data() : nullptr; }

    uint32_t GetType() const { return m_type; }
    uint32_t GetIcon() const { return m_icon; }
    const TArray<MiPip>& GetPips() const { return m_pips; }
    int32_t GetNextPip() const { return m_nextPip; }
    float GetPipRange() const { return m_pipRange; }
    uint32_t GetFillColor() const { return m_fill; }
    unsigned GetParticipationTier() const { return m_participationTier; }
    const void* GetTrackReward() const { return m_trackReward; }
    const WorldMapManagers::SegmentedProgress& GetTrackProgress() const { return m_track; }
    const WorldMapManagers::ProgressMarkers& GetParticipationMarkers() const { return m_markers; }

    // The reward manager's: the meter moved (the markers follow), the
    // manager goes.
    void OnRewardMeterChanged(float previous) override;
    void OnRewardMgrDestroyed(CharClient::CRewardMgr* manager) override;

private:
    void RefreshTierText();
    void RefreshTimerText();
    void ShowTrackTier();
    void ShowParticipationSegment();
    void OpenWvwDialog();
    void RefreshIcon();
    void RefreshOverlay();
    void CreateProgress(uint32_t fill, bool pending);
    void CreateToggle(uint32_t flag);
    float TitleHeight(float width) const;
    float InfoRowHeight() const;
    void OpenBarTooltip();

    uint32_t m_type = MI_BAR_NOT_SET;
    uint32_t m_icon = 0;
    float m_iconSize = MI_BAR_ICON_SIZE;
    TArray<MiPip> m_pips{32};
    float m_pipRange = -1.0f;
    int32_t m_nextPip = -1;
    uint32_t m_iconIndex = 0;
    bool m_iconHover = false;
    bool m_barHover = false;
    uint32_t m_buttonFlag = MI_BAR_FLAG_NONE;
    TArray<char16_t> m_barTooltip{128};
    TArray<char16_t> m_iconTooltip{32};
    uint32_t m_fill = 0;
    // The active track's tiered progress and its tier thresholds.
    WorldMapManagers::SegmentedProgress m_track;
    MiTrackState m_trackState;
    const void* m_trackReward = nullptr;
    // Participation: the markers, the tiers they came from, the tier shown,
    // the segment last shown, the timer's last text, the reward manager.
    WorldMapManagers::ProgressMarkers m_markers;
    MiParticipationTiers m_tiers;
    unsigned m_participationTier = 0;
    WorldMapManagers::MarkerSegment m_segment{~0u, ~0u, ~0u};
    char m_timer[16] = {};
    CharClient::CRewardMgr* m_rewardMgr = nullptr;
};

// Makes a bar as the owner's child (style | 0x100).
CMiProgressBar* MapProgressBarCreate(uint32_t ownerId, uint32_t childCode, uint32_t style);

}  // namespace Ui::MapInfo
