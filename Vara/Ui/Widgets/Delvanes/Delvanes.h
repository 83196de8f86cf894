#pragma once
// The Delvanes: the game's series of scaled dungeons. A group picks a scale
// (a difficulty number from 1 up) at the entrance and plays one island of
// it for a score. This header gathers what the Delvane panels share: the
// answers they ask of the game (DelvaneSources, one hook each; an empty hook
// reads the game's contexts), and the frame procedures the program installs:
//
// - the HUD entry: a button while the player stands in the hub, a status
//   panel (run level, signed score, score bar) while a run goes on;
// - the Delvane dialog (dialog 18): the season's leaderboard tab and the
//   scale list tab; the tab shown last is kept in dialog value 2;
// - the launcher (dialog 33, opened by an entrance's offer) and the hub
//   adjuster (dialog 32): a root panel with the scale selector, whose enter
//   button sends the join (225) or the hub adjustment (224);
// - the score summary (dialog 34): the run's total and its results, opened
//   when the run's score breakdown arrives.
//
// The labels are the panels' own words. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/Frame.h"

namespace Ui::Delvanes {

constexpr uint32_t DELVANE_DIALOG_ID = 18;
constexpr uint32_t DELVANE_HUB_ADJUSTER_ID = 32;
constexpr uint32_t DELVANE_LAUNCHER_ID = 33;
constexpr uint32_t DELVANE_SUMMARY_ID = 34;
// The dialog manager's value that holds the Delvane dialog's tab.
constexpr uint32_t DELVANE_DIALOG_VALUE_TAB = 2;
constexpr uint32_t DELVANE_DIALOG_TABS = 2;
constexpr uint32_t DELVANE_TAB_LEADERBOARD = 0, DELVANE_TAB_SCALES = 1;
// The account flag that switches the Delvane season off.
constexpr uint32_t DELVANE_ACCOUNT_FLAG_NO_SEASON = 54;
constexpr uint32_t DELVANE_SEASON_TYPE = 1;
// Scales from this one up carry a scaling damage.
constexpr uint32_t DELVANE_SCALING_FIRST = 20;
constexpr uint32_t DELVANE_GAMBITS_MAX = 10;
// A party larger than this finds no group.
constexpr uint32_t DELVANE_FIND_GROUP_PARTY_MAX = 4;

// A scale threshold of the season: a fraction of the best score and the
// marker's value.
struct DelvaneThreshold {
    float fraction;
    int32_t value;
};

// One scale the content defines: its number and the name of its island
// (null: none).
struct DelvaneScale {
    uint32_t scale;
    const char16_t* island;
};

// The selection the launcher's root hands out.
struct DelvaneSelection {
    uint32_t scale = 0;
    uint8_t teamOption = 0;
    Guid teamGuid = {};
    uint32_t teamValue = 0;
};

struct DelvaneSources {
    bool (*accountFlag54)() = nullptr;
    // The season context has a running Delvane season with its record.
    bool (*seasonRunning)() = nullptr;
    const char16_t* (*seasonName)() = nullptr;
    // The instance context's state of the infinite dungeon.
    uint32_t (*runLevel)() = nullptr;
    int32_t (*runScore)() = nullptr;
    uint32_t (*hubScale)() = nullptr;
    // The scales, in the content's order; the count is returned.
    uint32_t (*scales)(const DelvaneScale** out) = nullptr;
    // The player's completion of a scale (false without progress).
    bool (*scaleCompleted)(uint32_t scale) = nullptr;
    // Whether the content holds the scale's definition (its island and
    // gambits); an empty hook: every listed scale has its own.
    bool (*scaleRecord)(uint32_t scale) = nullptr;
    // The gambit count of a scale's island (0 when the content has none).
    uint32_t (*gambitCount)(uint32_t scale) = nullptr;
    // The scaling-damage figure of a scale (0 below scale 20 or without the
    // content's scaling skill).
    int32_t (*scalingFigure)(uint32_t scale) = nullptr;
    // The best score of the current island at a run level (0: unknown).
    int32_t (*bestScore)(uint32_t runLevel) = nullptr;
    // The season's thresholds; the count is returned.
    uint32_t (*thresholds)(const DelvaneThreshold** out) = nullptr;
    // The player's and the party's personal Delvane levels: the highest
    // of them, and the party's size (the player counted).
    uint32_t (*groupHighestLevel)() = nullptr;
    uint32_t (*personalLevel)() = nullptr;
    uint32_t (*partySize)() = nullptr;
    uint32_t (*seasonNumber)() = nullptr;
    uint32_t (*groupHighestSeasonNumber)() = nullptr;
    // The requests: the join of an instance entry (225) and the hub
    // adjustment (224); false when nothing was sent.
    bool (*join)(int group, uint32_t entryId, const DelvaneSelection& selection) = nullptr;
    bool (*adjustHub)(const DelvaneSelection& selection) = nullptr;
    // The group-finding dialog at the scale's category.
    void (*findGroup)(uint32_t scale) = nullptr;
    // The ladder progress of the player in the Delvane season (points).
    uint32_t (*seasonPoints)() = nullptr;
};
void DelvaneSetSources(const DelvaneSources& sources);
const DelvaneSources& DelvaneGetSources();

// The answers, through the hooks or the contexts.
bool DelvaneAccountFlag54();
// The season counts as active when flag 54 is clear and the season runs.
bool DelvaneSeasonActive();
uint32_t DelvaneRunLevel();
int32_t DelvaneRunScore();
uint32_t DelvaneScales(const DelvaneScale** out);
int32_t DelvaneScalingFigure(uint32_t scale);

// Shows, hides, enables or disables a frame that may be absent (0).
inline void DelvaneShow(uint32_t frame, bool on) {
    if (frame)
        FrameShow(frame, on);
}
inline void DelvaneEnable(uint32_t frame, bool on) {
    if (frame)
        FrameEnable(frame, on);
}

// A signed score as the panels write it: "+7", "-7", "0".
void DelvaneSignedText(int32_t score, char16_t* out, unsigned chars);

// ---- the HUD entry and the dialog ----
enum DelvaneHudChild : uint32_t {
    DELVANE_HUD_BUTTON = 0,
    DELVANE_HUD_LEVEL = 0,
    DELVANE_HUD_SCORE = 1,
    DELVANE_HUD_BAR = 2,
};
void DelvaneHudButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void DelvaneHudStatusProc(const FrameMsgHeader* hdr, void* in, void* out);
// The dialog's page; its child 0 is the tab page shown.
void DelvaneDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
void DelvaneLeaderboardTabProc(const FrameMsgHeader* hdr, void* in, void* out);
constexpr uint32_t DELVANE_DIALOG_CHILD_PAGE = 0;
// The tab the dialog shows (DELVANE_DIALOG_TABS when none).
uint32_t DelvaneDialogActiveTab(uint32_t page);

// ---- the scale list tab ----
// Child 0 is the scrolling view; each row of its list has the children below.
void ScaleListProc(const FrameMsgHeader* hdr, void* in, void* out);
void SclListEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
enum SclListEntryChild : uint32_t {
    SCL_ENTRY_MARK = 0,
    SCL_ENTRY_SCALE = 1,
    SCL_ENTRY_ISLAND = 2,
    SCL_ENTRY_FIGURE = 3,
    SCL_ENTRY_GAMBIT_FIRST = 4,
};
// The list's rows (tests and tools): the frame list inside the view.
uint32_t ScaleListRows(uint32_t tab);

// ---- the score bar ----
void SsScoreBarProc(const FrameMsgHeader* hdr, void* in, void* out);
void SsScoreMeterProc(const FrameMsgHeader* hdr, void* in, void* out);
void SsThresholdMarkerProc(const FrameMsgHeader* hdr, void* in, void* out);
constexpr float SS_SCORE_BAR_FULL_SECONDS = 5.0f;
// The easing of the bar's animation: it dips below 0 at the start and
// overshoots 1 by about 2 % before the end.
float SsScoreBarEase(float x);
void SsScoreBarSetTarget(uint32_t bar, int32_t target);
// What the bar shows: the current value, its maximum, the meter's fill
// (0..1) and the index of the next marker to pass.
struct SsScoreBarState {
    int32_t maximum, from, current, to;
    float elapsed, duration, percent;
    uint32_t nextMarker, markers;
};
bool SsScoreBarGetState(uint32_t bar, SsScoreBarState* out);
// A marker's pips: its value, pip count and the pips' state.
struct SsMarkerState {
    int32_t value;
    uint32_t pips;
    uint32_t pipState;
    bool reached, current;
};
bool SsThresholdMarkerGetState(uint32_t marker, SsMarkerState* out);
void SsThresholdMarkerSetValue(uint32_t marker, int32_t value);
void SsThresholdMarkerSetState(uint32_t marker, bool reached, bool current);

// ---- the launcher and the hub adjuster ----
// The launcher's create parameter is the instance-joinable record (the
// scene dialog manager's ScnInstanceJoin).
void LauncherProc(const FrameMsgHeader* hdr, void* in, void* out);
void LchHubAdjusterProc(const FrameMsgHeader* hdr, void* in, void* out);
void LchRootProc(const FrameMsgHeader* hdr, void* in, void* out);
void LchScaleSelectorProc(const FrameMsgHeader* hdr, void* in, void* out);
constexpr uint32_t LCH_DIALOG_CHILD_ROOT = 0;
enum LchRootChild : uint32_t {
    LCH_ROOT_CLOSE = 0,
    LCH_ROOT_ENTER = 1,
    LCH_ROOT_SEASON_MODE = 2,
    LCH_ROOT_NORMAL_MODE = 3,
    LCH_ROOT_DESCRIPTION = 4,
    LCH_ROOT_SELECTOR = 5,
};
enum LchSelectorChild : uint32_t {
    LCH_SEL_HEADER = 0,
    LCH_SEL_SCALES = 1,
    LCH_SEL_FIND_GROUP = 2,
    LCH_SEL_PERSONAL = 3,
    LCH_SEL_SEASON_NUMBER = 4,
    LCH_SEL_TEAM = 5,
    LCH_SEL_FIGURE = 6,
};
// What the root hands out (tests and tools).
DelvaneSelection LchRootGetSelection(uint32_t root);
uint32_t LchScaleSelectorGetScale(uint32_t selector);

// ---- the score summary ----
void SsSummaryDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
enum SsSummaryChild : uint32_t {
    SS_SUMMARY_TOTAL = 0,
    SS_SUMMARY_RESULTS = 1,
};
enum SsTotalChild : uint32_t { SS_TOTAL_IMAGE = 0, SS_TOTAL_LINE = 1, SS_TOTAL_TEXT = 2 };
enum SsResultsChild : uint32_t { SS_RESULTS_IMAGE = 0, SS_RESULTS_CHOICE = 1, SS_RESULTS_CLOSE = 2 };
enum SsChoiceChild : uint32_t {
    SS_CHOICE_IMAGE = 0,
    SS_CHOICE_LABEL_1 = 1,
    SS_CHOICE_LABEL_2 = 2,
    SS_CHOICE_FIRST = 3,
    SS_CHOICE_SEASON = 4,
    SS_CHOICE_PROGRESS = 5,
};
constexpr float SS_TOTAL_DELAY_SECONDS = 0.8f;
constexpr float SS_REVEAL_SECONDS = 0.3f;
constexpr float SS_COUNT_SECONDS = 3.0f;
// The summary's state (tests and tools): the total it counts to, what the
// counter shows now, and the choice panel's state (0 waiting, 1 the first
// panel shown, 2 counting, 3 switched to the season panel).
struct SsSummaryState {
    int32_t total;
    int32_t shown;
    bool negative;
    uint32_t choiceState;
    float progress;
};
bool SsSummaryGetState(uint32_t page, SsSummaryState* out);
// The choice panel's owner operation: 1 the first panel, 2 the season panel.
void SsChoiceSelect(uint32_t page, uint32_t kind);

}  // namespace Ui::Delvanes
