// The map progress bar.

#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/Content.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace Ui::MapInfo {

namespace {

// Shows one progress bar that an Init call turns into map completion, a coordinator's tiers, WvW
// participation or the active reward track. Init creates the children its kind needs under fixed
// child codes; the layout and refresh methods look them up by code and skip absent ones. The first
// two kinds take new values from the owner, while the last two subscribe to updates, where Advance
// moves their smoothed values and refreshes what a tier change affects. Game state is read through
// small functions that s_barSources can replace. Reset clears one kind before another is set.
constexpr float BAR_GAP = 6.0f;
// The least height of the title row and of the info row; taller text raises either.
constexpr float TITLE_HEIGHT = 18.0f;
constexpr float BAR_MIN_WIDTH = 160.0f;
constexpr uint32_t CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float TOGGLE_SIZE = 18.0f;

// Copies a coded text together with its terminator. Null leaves the array empty, and
// OpenBarTooltip reads that count of 0 as no tooltip.
void SetText(TArray<char16_t>* out, const char16_t* codedText) {
    out->Clear();
    if (!codedText)
        return;
    while (*codedText)
        out->Add(*codedText++);
    out->Add(0);
}

// Kinds 0 and 1 a round pip, 2 a tall one, others none.
Coord2f PipSize(uint32_t kind) { return kind <= 1 ? Coord2f{32, 32} : kind == 2 ? Coord2f{16, 32} : Coord2f{0, 0}; }

// The round pip is the middle square of the third cell (64 x 64, counted
// from the top left) of its 256 x 256 art; the tall one its whole art.
void SetPipArt(uint32_t pip, uint32_t kind) {
    // Kinds above 2 match neither branch below and leave the image as it is; PipSize gives them no
    // size either.
    CtlArtImage* image = CtlArtImageGet(pip);
    if (!image)
        return;
    if (kind <= 1) {
        image->SetFile(MI_BAR_PIP_ART_ROUND);
        image->SetSize({256, 256});
        // The third cell begins at x = 128 and its middle square lies 16 in from each side, so it
        // runs from 144 to 176 across and from 16 to 48 down.
        image->SetImageRect({2 * 64 + 16, 16, 2 * 64 + 48, 48});
    } else if (kind == 2) {
        image->SetFile(MI_BAR_PIP_ART_TALL);
        image->SetSize({16, 32});
    }
}

// Overrides shared by the bars; a null member means the game's own contexts are asked.
MiBarSources s_barSources;

CharClient::CPlayer* ControlledPlayer() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

// Gives the meter's value and its hold time in milliseconds. Without a player it returns false and
// leaves both outputs alone, so callers set them to 0 beforehand.
bool ReadMeter(float* value, uint32_t* msLeft) {
    if (s_barSources.meter)
        return s_barSources.meter(value, msLeft);
    CharClient::CPlayer* player = ControlledPlayer();
    if (!player)
        return false;
    *value = player->GetRewardMgr().GetRewardMeterValue();
    *msLeft = player->GetRewardMgr().GetRewardMeterHoldTime();
    return true;
}

// Without loaded content out is not touched; with it, MiReadParticipationTiers clears out before
// reading.
bool ReadTiers(MiParticipationTiers* out) {
    if (s_barSources.tiers)
        return s_barSources.tiers(out);
    const Content::CContext* content = ContentContext();
    return content && MiReadParticipationTiers(content->GetWvwDef(), out);
}

// Only an override can report frozen. Without a WvW context the time is 0, which MiTimerFields
// writes as dashes.
uint32_t ReadTimer(bool* frozen) {
    *frozen = false;
    if (s_barSources.timerMs)
        return s_barSources.timerMs(frozen);
    const WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetCountdownB() : 0;
}

bool ReadOnHub() { return s_barSources.onHub ? s_barSources.onHub() : MissionIsCurrentMapWvwHub(); }

// The player's track of the WvW slot, its points and per tier its end and
// reward (the tier's own item, else its second).
bool ReadTrack(MiTrackState* out) {
    if (s_barSources.track)
        return s_barSources.track(out);
    using namespace CharRewardTrackSchema;
    CharClient::CPlayer* player = ControlledPlayer();
    CharClient::CRewardTrackMgr* tracks = player ? player->GetRewardTrackMgr() : nullptr;
    const void* track = tracks ? tracks->GetSlotTrack(MI_BAR_WVW_TRACK_SLOT) : nullptr;
    if (!track)
        return false;
    // The tiers are appended below, so the caller must pass a state whose arrays are empty; Reset
    // puts m_trackState back to that.
    out->track = track;
    out->points = tracks->GetTrackPoints(track);
    const uint32_t count = CharClient::ProgressContentCount(track, CharRewardTrackSchema::TIER_COUNT);
    // Both arrays grow together, so index i names the same tier in each. A missing element ends
    // the list instead of leaving a gap that would shift them.
    for (uint32_t i = 0; i < count && i < MI_BAR_MAX_PIPS; ++i) {
        const void* tier = CharClient::ProgressContentElement(track, TIERS, i, TIER_BYTES);
        if (!tier)
            break;
        out->thresholds.Add(CharClient::ProgressContentU32(tier, TIER_THRESHOLD));
        const void* item = CharClient::ProgressContentSlot(tier, TIER_ITEM, ContentSchema::RECORD_HEADER_BYTES);
        out->rewards.Add(item ? item
                              : CharClient::ProgressContentSlot(tier, TIER_ITEM_ALT, ContentSchema::RECORD_HEADER_BYTES));
    }
    return true;
}

// Copies the field's raw bits into a float, since reading through a cast pointer would break the
// aliasing rules. NaN and infinity become 0, so later comparisons see finite numbers.
float ReadF32(const void* record, uint32_t offset) {
    const uint32_t bits = CharClient::ProgressContentU32(record, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

uint32_t BarChildStyles() { return FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES; }

}  // namespace

// Replaces the whole set; a default MiBarSources goes back to the game's own values.
void MiBarSetSources(const MiBarSources& sources) { s_barSources = sources; }

bool MiReadRewardMeter(float* value, uint32_t* msLeft) { return ReadMeter(value, msLeft); }
bool MiReadWvwTiers(MiParticipationTiers* out) { return ReadTiers(out); }
bool MiReadActiveTrack(MiTrackState* out) { return ReadTrack(out); }

// 0 stands for no active track as well as for a track without points.
uint32_t MiActiveTrackPoints() {
    MiTrackState state;
    return ReadTrack(&state) ? state.points : 0;
}

// Clears out, then reads the thresholds, the maximum and the hub factor. Only a null definition
// returns false: one without a usable tier still returns true, with an empty list.
bool MiReadParticipationTiers(const void* wvwDef, MiParticipationTiers* out) {
    using namespace WvwSchema;
    *out = MiParticipationTiers{};
    if (!wvwDef)
        return false;
    // Only rising, finite thresholds count: a marker list out of order
    // would give the bar segments of negative length.
    const uint32_t count = CharClient::ProgressContentCount(wvwDef, DEF_PARTICIPATION_TIER_COUNT);
    for (uint32_t i = 0; i < count && i < MI_BAR_MAX_PIPS; ++i) {
        const void* tier = CharClient::ProgressContentElement(wvwDef, DEF_PARTICIPATION_TIERS, i, 4);
        if (!tier)
            break;
        const float value = ReadF32(tier, 0);
        // Thresholds must rise strictly from above 0. The list 10, 20, 15, 40 keeps 10 and 20 and
        // stops at 15, so 40 is not read either.
        if (!(value > (out->thresholds.Count() ? out->thresholds[out->thresholds.Count() - 1] : 0.0f)))
            break;
        out->thresholds.Add(value);
    }
    out->maximum = ReadF32(wvwDef, DEF_PARTICIPATION_MAX);
    // The range has to reach the last marker: thresholds ending at 20 with a maximum of 15 give a
    // maximum of 20.
    if (out->thresholds.Count() && out->maximum < out->thresholds[out->thresholds.Count() - 1])
        out->maximum = out->thresholds[out->thresholds.Count() - 1];
    const float factor = ReadF32(wvwDef, DEF_PARTICIPATION_HUB_FACTOR);
    // A factor of 0 or less is taken as 1; otherwise MiParticipationTierValue would give 0 for
    // each tier on the hub.
    out->hubFactor = factor > 0 ? factor : 1.0f;
    return true;
}

// Tiers count from 1, hence the index tier - 1; tier 0 and tiers past the list give 0. A threshold
// of 50 with a hub factor of 1.5 gives 75 on the hub and 50 elsewhere.
uint32_t MiParticipationTierValue(const MiParticipationTiers& tiers, unsigned tier, bool onHub) {
    if (tier == 0 || tier > tiers.thresholds.Count())
        return 0;
    float value = tiers.thresholds[tier - 1];
    if (onHub)
        value *= tiers.hubFactor;
    return value > 0 && value < 4e9f ? static_cast<uint32_t>(std::lround(value)) : 0;
}

// Blends by the share of MI_BAR_PARTICIPATION_FULL_SECONDS left: half of it gives t = 0.5, and
// anything above it stays at the high colour. A time that is not finite counts as 0.
uint32_t MiParticipationColor(float secondsLeft) {
    uint32_t color = 0;
    const float t = std::isfinite(secondsLeft) ? std::clamp(secondsLeft / MI_BAR_PARTICIPATION_FULL_SECONDS, 0.0f, 1.0f)
                                               : 0.0f;
    UiColorLerp(&color, MI_BAR_COLOR_PARTICIPATION_LOW, MI_BAR_COLOR_PARTICIPATION_HIGH, t);
    return color;
}

// The bar takes no mouse input until a tooltip or a kind that can be clicked turns it on.
void CMiProgressBar::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

// The reward manager notifies this bar through a plain pointer, so the registration has to end
// before the bar does.
void CMiProgressBar::OnDestroy() {
    if (m_rewardMgr)
        m_rewardMgr->UnregisterNotify(this);
    m_rewardMgr = nullptr;
}

// Reads the meter again instead of using the argument, so an override applies here too. The value
// becomes a target that Advance eases toward, while the colour and the time left change at once.
void CMiProgressBar::OnRewardMeterChanged(float) {
    if (m_type != MI_BAR_PARTICIPATION)
        return;
    float value = 0;
    uint32_t msLeft = 0;
    if (ReadMeter(&value, &msLeft))
        m_markers.SetTarget(value);
    RefreshParticipation();
}

// The manager itself is going, so the pointer is dropped without an unregister call; OnDestroy and
// Reset then find null and leave it alone.
void CMiProgressBar::OnRewardMgrDestroyed(CharClient::CRewardMgr* manager) {
    if (manager == m_rewardMgr)
        m_rewardMgr = nullptr;
}

// Asks the progress control for its ratio, so no second copy has to be kept in step.
float CMiProgressBar::GetValue() const {
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    return progress ? CtlProgressGetRatio(progress) : 0.0f;
}

// Returns the bar to its state before an Init call, children included, so that the next one starts
// with empty arrays and free child codes. A new member that belongs to one kind has to be cleared
// here too, or it carries over into the next.
void CMiProgressBar::Reset() {
    m_type = MI_BAR_NOT_SET;
    m_icon = 0;
    m_iconSize = MI_BAR_ICON_SIZE;
    m_pips.Clear();
    m_pipRange = -1.0f;
    m_nextPip = -1;
    m_iconIndex = 0;
    m_iconHover = false;
    m_barHover = false;
    m_buttonFlag = MI_BAR_FLAG_NONE;
    m_barTooltip.Clear();
    m_iconTooltip.Clear();
    m_fill = 0;
    m_track = WorldMapManagers::SegmentedProgress{};
    m_trackState = MiTrackState{};
    m_trackReward = nullptr;
    m_markers = WorldMapManagers::ProgressMarkers{};
    m_tiers = MiParticipationTiers{};
    m_participationTier = 0;
    // Values outside what a segment normally holds, so the next ShowParticipationSegment sees a
    // difference and writes the bar even when the segment is empty.
    m_segment = {~0u, ~0u, ~0u};
    // An empty key differs from each text RefreshTimerText builds, dashes included, so a new timer
    // label gets its first text.
    m_timer[0] = 0;
    // The timer, the update subscription and the notifier all call back into code for one kind, so
    // they have to end with it.
    FrameKillTimer(m_frameId, MI_BAR_TIMER_PARTICIPATION);
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    if (m_rewardMgr)
        m_rewardMgr->UnregisterNotify(this);
    m_rewardMgr = nullptr;
    FrameSetMouseInput(m_frameId, 0);
    // This also removes the pips and the overlay, in step with m_pips and m_nextPip, which were
    // cleared above.
    FrameDestroyChildren(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Creates the title on first use and afterwards only changes its text. Null and empty both become
// MI_BAR_TEXT_EMPTY.
void CMiProgressBar::SetTitle(const char16_t* codedText) {
    uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE);
    if (!title) {
        title = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_TITLE, CtlTextProc, nullptr);
        CtlTextSetColor(title, MI_BAR_COLOR_TEXT);
    }
    CtlTextSetCodedText(title, codedText && codedText[0] ? codedText : TextEncodeStr(MI_BAR_TEXT_EMPTY).words);
    FrameInvalidateMeasure(m_frameId);
}

// Unlike the other kinds this one makes no icon child and no toggle: it sets m_icon, and the
// content message draws it.
void CMiProgressBar::InitMapCompletion(bool hasMap, const TextCoded& mapName, const UiMapCompletion& completion,
                                       bool flag) {
    ASSERTMSG(m_type == MI_BAR_NOT_SET, "m_type == TYPE_NONE");
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    m_type = hasMap ? MI_BAR_MAP_COMPLETION : MI_BAR_MAP_COMPLETION_NO_MAP;
    // The order decides the title: a missing map wins over an empty name, and an empty name wins
    // over flag.
    if (!hasMap)
        SetTitle(TextEncodeStr(MI_BAR_TEXT_NO_MAP).words);
    else if (mapName.IsEmpty())
        SetTitle(nullptr);
    else if (flag)
        SetTitle(TextEncodeStr(MI_BAR_TEXT_FLAG).words);
    else
        SetTitle(TextEncodeStrWithParams(MI_BAR_TEXT_MAP, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, mapName)}).words);
    // Counts go in as they are, done out of total, and the control keeps its text. The bars from
    // CreateProgress use a scale of 10000 and hide theirs.
    const CtlProgressValue value{completion.done, completion.total, 0, completion.total};
    const uint32_t progress = FrameCreate(m_frameId, CHILD_STYLES | CTL_PROGRESS_STYLE_FRACTION, MI_BAR_CHILD_PROGRESS,
                                          CtlProgressProc, const_cast<CtlProgressValue*>(&value));
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    colors.text = MI_BAR_COLOR_TEXT;
    colors.mainFill = hasMap ? MI_BAR_COLOR_MAP : MI_BAR_COLOR_NO_MAP;
    CtlProgressSetColors(progress, colors);
    FrameSetMouseInput(progress, FRAME_MOUSE_HOVER);
    if (!hasMap) {
        m_icon = MI_BAR_ICON_NO_MAP;
        m_iconSize = 128.0f;
    } else {
        // A map with a total of 0 also gets the done icon, since 0 >= 0.
        m_icon = completion.done >= completion.total ? MI_BAR_ICON_DONE : MI_BAR_ICON_MAP;
        m_iconSize = MI_BAR_ICON_SIZE;
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Makes an empty bar, 0 of 10000, on the scale SetProgress uses. An existing bar is destroyed
// first because the new one takes the same child code. pending adds the second fill, without which
// the extra part of a value has no colour set here.
void CMiProgressBar::CreateProgress(uint32_t fill, bool pending) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS));
    const CtlProgressValue value{0, 10000, 0, 10000};
    const uint32_t progress =
        FrameCreate(m_frameId, CHILD_STYLES | (pending ? uint32_t{CTL_PROGRESS_STYLE_EXTRA} : 0), MI_BAR_CHILD_PROGRESS,
                    CtlProgressProc, const_cast<CtlProgressValue*>(&value));
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    colors.text = MI_BAR_COLOR_TEXT;
    colors.mainFill = fill;
    if (pending)
        colors.extraFill = MI_BAR_COLOR_PENDING;
    CtlProgressSetColors(progress, colors);
    CtlProgressHideText(progress);
    FrameSetMouseInput(progress, FRAME_MOUSE_HOVER);
}

// Serves both coordinator bars. The first can have pips and an icon that answers to hover, the
// second has the pending fill; values arrive later through SetProgress.
void CMiProgressBar::InitRewardCoordinator(bool first, const MiCoordinatorTier* tiers, unsigned count) {
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    m_type = first ? MI_BAR_COORDINATOR_FIRST : MI_BAR_COORDINATOR_SECOND;
    // The icon is a button of its own: its hover shows the next pip, its
    // tooltip names the next tier.
    if (const uint32_t icon = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | CTL_BTN_ICON_STYLE_NO_BINDING,
                                          MI_BAR_CHILD_ICON, CtlBtnIconProc, nullptr))
        FrameSetMouseInput(icon, 0);
    // Icon indexes count from 1; with 0 RefreshIcon would hide the button.
    m_iconIndex = 1;
    CreateProgress(first ? MI_BAR_COLOR_COORDINATOR : MI_BAR_COLOR_COORDINATOR_SECOND, !first);
    CreateToggle(first ? MI_BAR_FLAG_COORDINATOR_FIRST : MI_BAR_FLAG_COORDINATOR_SECOND);
    if (first && tiers) {
        ASSERTMSG(m_pips.Count() == 0, "m_pips.Count() == 0");
        // A pip at the end of each tier, as far as the bar has room for them.
        m_pipRange = 0;
        // Carried from tier to tier: a tier kind of 0 gives pip kind 0, a kind of 1 gives pip kind
        // 2, and any other repeats the previous pip's kind.
        uint32_t kind = 0;
        for (unsigned i = 0; i < count && m_pips.Count() < MI_BAR_MAX_PIPS; ++i) {
            // Positions are running sums: amounts of 10, 20 and 30 put pips at 10, 30 and 60 and
            // leave the range at 60.
            m_pipRange += tiers[i].amount;
            kind = tiers[i].kind == 0 ? 0 : tiers[i].kind == 1 ? 2 : kind;
            m_pips.Add(MiPip{m_pipRange, kind});
        }
        // Index i ties m_pips[i] to child code MI_BAR_CHILD_PIP_FIRST + i, and OnArrange finds
        // each pip's frame the same way.
        for (unsigned i = 0; i < m_pips.Count(); ++i)
            if (const uint32_t pip = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_PIP_FIRST + i, CtlArtImageProc,
                                                 nullptr)) {
                FrameSetMouseInput(pip, 0);
                SetPipArt(pip, m_pips[i].kind);
            }
        // Hovering the icon reveals the highlight of the next pip, so its mouse input comes on
        // where pips exist.
        FrameSetMouseInput(FrameGetChild(m_frameId, MI_BAR_CHILD_ICON), FRAME_MOUSE_HOVER);
    }
    RefreshIcon();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Creates the children first, then registers with the reward manager, and refreshes each part
// last. The refresh methods find their children by code and skip missing ones, so calling them
// earlier would leave labels blank.
void CMiProgressBar::InitParticipation() {
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    m_type = MI_BAR_PARTICIPATION;
    // Updates drive Advance; without them the markers would stay short of a new target and the
    // match timer would stand still.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    SetTitle(TextEncodeStr(MI_BAR_TEXT_PARTICIPATION).words);
    m_fill = MiParticipationColor(0);
    CreateProgress(m_fill, true);
    // The markers: the definition's tiers over the meter's maximum, from the
    // meter's value now.
    ReadTiers(&m_tiers);
    m_markers.SetSmoothTime(0.3f);
    // Without a known maximum the range becomes the largest float, so that the meter's value is
    // not held to a range of no length.
    m_markers.SetRange(0, m_tiers.maximum > 0 ? m_tiers.maximum : 3.4028235e38f);
    for (float threshold : m_tiers.thresholds)
        m_markers.AddMarker(threshold);
    float value = 0;
    uint32_t msLeft = 0;
    // The first value is put in place at once; later ones arrive through OnRewardMeterChanged and
    // are eased.
    if (ReadMeter(&value, &msLeft))
        m_markers.SetImmediate(value);
    SetBarTooltip(TextEncodeStr(MI_BAR_TEXT_PARTICIPATION_TIP).words);
    // Has to follow SetBarTooltip, which sets hover alone: the other way round the bar would lose
    // the click that opens the dialog.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER | FRAME_MOUSE_BUTTON0);
    if (const uint32_t left = FrameCreate(m_frameId, BarChildStyles(), MI_BAR_CHILD_TIME_LEFT, CtlTextProc, nullptr)) {
        FrameSetMouseInput(left, 0);
        CtlTextSetColor(left, MI_BAR_COLOR_TEXT);
        FrameSetDepth(left, 1);  // over the bar's fill
        // Stays hidden until RefreshParticipation finds time left to show.
        FrameShow(left, false);
    }
    CreateToggle(MI_BAR_FLAG_PARTICIPATION);
    if (const uint32_t tier = FrameCreate(m_frameId, BarChildStyles(), MI_BAR_CHILD_TIER, CtlTextProc, nullptr)) {
        FrameSetMouseInput(tier, 0);
        CtlTextSetColor(tier, MI_BAR_COLOR_TEXT);
    }
    if (const uint32_t icon = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | CTL_BTN_ICON_STYLE_NO_BINDING,
                                          MI_BAR_CHILD_PARTICIPATION_ICON, CtlBtnIconProc, nullptr)) {
        // Kept in a local because the call below takes a pointer into it.
        const CtlArtName name = CtlArtFileName(MI_BAR_ART_OPTION);
        CtlBtnIconSetIcons(icon, CtlBtnIconSet{MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE, 0, 0, MI_BAR_ICON_SIZE,
                                               MI_BAR_ICON_SIZE, name.chars, nullptr, nullptr, nullptr});
        CtlBtnIconSetToolTipText(icon, TextEncodeStr(MI_BAR_TEXT_PARTICIPATION_ICON).words);
        FrameSetMouseInput(icon, FRAME_MOUSE_HOVER);
    }
    if (const uint32_t timer = FrameCreate(m_frameId, BarChildStyles(), MI_BAR_CHILD_TIMER, CtlTextProc, nullptr)) {
        FrameSetMouseInput(timer, 0);
        CtlTextSetColor(timer, MI_BAR_COLOR_TEXT);
    }
    // Without a player there is no registration, and the bar is then refreshed by its updates and
    // its timer alone.
    if (CharClient::CPlayer* player = ControlledPlayer()) {
        m_rewardMgr = &player->GetRewardMgr();
        m_rewardMgr->RegisterNotify(this);
    }
    ShowParticipationSegment();
    RefreshParticipation();
    RefreshTierText();
    RefreshTimerText();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Sets the fill colour from the hold time, shows or hides the time inside the bar and arms the
// timer for the next look. A failed read leaves value and time at 0, which gives the low colour
// and no time.
void CMiProgressBar::RefreshParticipation() {
    if (m_type != MI_BAR_PARTICIPATION)
        return;
    float value = 0;
    uint32_t msLeft = 0;
    ReadMeter(&value, &msLeft);
    const float seconds = static_cast<float>(msLeft) / 1000.0f;
    m_fill = MiParticipationColor(seconds);
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    if (progress) {
        CtlProgressColors colors;
        CtlProgressStyleInit(&colors);
        colors.text = MI_BAR_COLOR_TEXT;
        colors.mainFill = m_fill;
        colors.extraFill = MI_BAR_COLOR_PENDING;
        CtlProgressSetColors(progress, colors);
    }
    // The time left on the meter shows inside the bar while it lasts; the
    // bar does not animate under it.
    WorldMapManagers::MarkerSegment segment{};
    const bool hasSegment = m_markers.GetSegment(&segment, 1.0f, false);
    // All three must hold: time left, a current segment and a segment with some length.
    const bool showLeft = msLeft > 0 && hasSegment && segment.length > 0;
    if (const uint32_t left = FrameGetChild(m_frameId, MI_BAR_CHILD_TIME_LEFT)) {
        if (showLeft) {
            char minutes[8], secs[8];
            MiTimerFields(msLeft, false, minutes, secs);
            char16_t m16[8] = {}, s16[8] = {};
            // Stops after 7 characters, so the zero in the eighth place ends the text. The fields
            // hold digits or dashes, which widen to the same character.
            for (unsigned i = 0; i < 7 && minutes[i]; ++i)
                m16[i] = static_cast<char16_t>(minutes[i]);
            for (unsigned i = 0; i < 7 && secs[i]; ++i)
                s16[i] = static_cast<char16_t>(secs[i]);
            CtlTextSetCodedText(left, TextEncodeStrWithParams(MI_BAR_TEXT_TIMER,
                                                               {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(m16)),
                                                                TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral(s16))})
                                          .words);
        }
        FrameShow(left, showLeft);
    }
    if (progress)
        CtlProgressSetSmoothTime(progress, showLeft ? 0.0f : 0.3f);
    // Again when the meter starts to fall (or soon, while it falls).
    FrameKillTimer(m_frameId, MI_BAR_TIMER_PARTICIPATION);
    // The colour stays at its high end while more than MI_BAR_PARTICIPATION_FULL_SECONDS are left,
    // so the next look can wait until then: 10 seconds above that limit arms 10 seconds. Below it
    // the colour changes steadily, and half a second is the shortest wait. A segment with nothing
    // filled or pending arms no timer.
    if (hasSegment && (segment.filled || segment.pending))
        FrameSetTimer(m_frameId, MI_BAR_TIMER_PARTICIPATION,
                      std::max(seconds - MI_BAR_PARTICIPATION_FULL_SECONDS, 0.5f));
    FrameInvalidate(m_frameId);
}

// Remembers the tier it writes, so Advance calls it again only once the markers' tier differs. The
// number depends on the hub as well, which is asked at each call.
void CMiProgressBar::RefreshTierText() {
    m_participationTier = m_markers.GetTier();
    const uint32_t tier = FrameGetChild(m_frameId, MI_BAR_CHILD_TIER);
    if (!tier)
        return;
    TArray<char16_t> text{64};
    TextAppendCodedToBuffer(&text, TextEncodeStr(MI_BAR_TEXT_TIER));
    TextAppendCodedToBuffer(&text, TextEncodeStrWithParams(MI_BAR_TEXT_TIER_NUMBER,
                                                           {TextParam::Number(TEXT_PARAM_NUMBER_FIRST,
                                                                              MiParticipationTierValue(m_tiers, m_participationTier, ReadOnHub()))}));
    CtlTextSetCodedText(tier, text.Data());
    FrameInvalidateMeasure(m_frameId);
}

// Advance calls this on each update, so it first builds a short key and compares it with the last
// one. The label is encoded again only when a digit changes.
void CMiProgressBar::RefreshTimerText() {
    const uint32_t timer = FrameGetChild(m_frameId, MI_BAR_CHILD_TIMER);
    if (!timer)
        return;
    bool frozen = false;
    const uint32_t ms = ReadTimer(&frozen);
    char minutes[8], seconds[8];
    MiTimerFields(ms, frozen, minutes, seconds);
    // Two fields of at most 7 characters, the colon and the terminator come to 16.
    char key[16];
    std::snprintf(key, sizeof key, "%s:%s", minutes, seconds);
    if (std::strcmp(key, m_timer) == 0)
        return;
    std::memcpy(m_timer, key, sizeof m_timer);
    char16_t m16[8] = {}, s16[8] = {};
    for (unsigned i = 0; i < 7 && minutes[i]; ++i)
        m16[i] = static_cast<char16_t>(minutes[i]);
    for (unsigned i = 0; i < 7 && seconds[i]; ++i)
        s16[i] = static_cast<char16_t>(seconds[i]);
    CtlTextSetCodedText(timer, TextEncodeStrWithParams(MI_BAR_TEXT_TIMER,
                                                        {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(m16)),
                                                         TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral(s16))})
                                   .words);
}

// Moves the progress control to the markers' current segment and leaves it alone while the three
// numbers stay the same. When there is no segment it shows an empty one.
void CMiProgressBar::ShowParticipationSegment() {
    WorldMapManagers::MarkerSegment segment{};
    if (!m_markers.GetSegment(&segment, 1.0f, false))
        segment = {0, 0, 0};
    if (segment.filled == m_segment.filled && segment.pending == m_segment.pending && segment.length == m_segment.length)
        return;
    m_segment = segment;
    if (const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS)) {
        // A length of at least 1 avoids an empty range, and the limits keep filled and pending
        // inside it: length 100, filled 80 and pending 40 give 80 and 20. Cutting filled to length
        // first keeps length - filled from wrapping below 0.
        const uint32_t length = std::max(segment.length, 1u);
        const uint32_t filled = std::min(segment.filled, length);
        CtlProgressSetValueEx(progress, CtlProgressValue{filled, length, std::min(segment.pending, length - filled), length});
    }
}

void CMiProgressBar::InitActiveRewardTrack() {
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    // Set before the track is looked up, so a bar that finds none still passes the type assert in
    // OnMeasure.
    m_type = MI_BAR_ACTIVE_TRACK;
    if (!ReadTrack(&m_trackState))
        return;  // no active track: the bar stays empty
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    SetTitle(TextEncodeStr(MI_BAR_TEXT_TRACK).words);
    SetBarTooltip(TextEncodeStr(MI_BAR_TEXT_TRACK_TIP).words);
    // After SetBarTooltip, which sets hover alone; the button is needed for the click that opens
    // the dialog.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER | FRAME_MOUSE_BUTTON0);
    if (const uint32_t header = FrameCreate(m_frameId, BarChildStyles(), MI_BAR_CHILD_TRACK_HEADER, CtlArtImageProc,
                                            nullptr)) {
        FrameSetMouseInput(header, 0);
        if (CtlArtImage* image = CtlArtImageGet(header)) {
            image->SetFile(MI_BAR_ART_TRACK_HEADER);
            image->SetSize({16, 16});
        }
    }
    CreateToggle(MI_BAR_FLAG_TRACK);
    m_fill = MI_BAR_COLOR_TRACK;
    CreateProgress(m_fill, true);
    // The tiered progress moves on its own spring; the bar shows each step.
    CtlProgressSetSmoothTime(FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS), 0.0f);
    if (const uint32_t icon = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | CTL_BTN_ICON_STYLE_NO_BINDING,
                                          MI_BAR_CHILD_ICON, CtlBtnIconProc, nullptr))
        FrameSetMouseInput(icon, 0);
    m_track.SetSmoothTime(0.3f);
    // Starts at the player's points, with the tier ends that ReadTrack gathered. SetTrackProgress
    // passes the same thresholds again with each new value.
    m_track.Init(m_trackState.points, m_trackState.thresholds.Data(), m_trackState.thresholds.Count());
    // Shows the first state now instead of at the first update. Both this and RefreshIcon read the
    // tier from m_track, so they have to follow its Init.
    ShowTrackTier();
    RefreshIcon();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Hands the track its new value; the bar itself moves in Advance, through ShowTrackTier. Ignored
// for other kinds and when no track was found.
void CMiProgressBar::SetTrackProgress(uint32_t value) {
    if (m_type != MI_BAR_ACTIVE_TRACK || !m_trackState.track)
        return;
    m_track.SetValue(value, m_trackState.thresholds.Data(), m_trackState.thresholds.Count());
    RefreshIcon();
}

// Shows the points within the current tier, not along the whole track. The limits are those of
// ShowParticipationSegment: a tier of size 0 with 5 done is shown as 1 of 1, with nothing pending.
void CMiProgressBar::ShowTrackTier() {
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    if (!progress)
        return;
    WorldMapManagers::TierProgress tier{};
    m_track.GetTierProgress(&tier);
    const uint32_t size = std::max(tier.size, 1u);
    const uint32_t done = std::min(tier.done, size);
    CtlProgressSetValueEx(progress, CtlProgressValue{done, size, std::min(tier.pending, size - done), size});
}

void CMiProgressBar::Advance(float seconds) {
    // The negated test also catches NaN, which fails every comparison. Such a time, like a
    // negative or infinite one, counts as 0.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        seconds = 0;
    if (m_type == MI_BAR_ACTIVE_TRACK && m_trackState.track) {
        // The tier is compared across the step, so the reward icon is loaded again only when the
        // shown points enter another tier.
        const unsigned tier = m_track.GetTier();
        m_track.Advance(seconds);
        if (m_track.GetTier() != tier)
            RefreshIcon();
        ShowTrackTier();
    } else if (m_type == MI_BAR_PARTICIPATION) {
        // The step comes first, so the segment and the tier text are both taken from the moved
        // value.
        m_markers.Advance(seconds);
        ShowParticipationSegment();
        if (m_markers.GetTier() != m_participationTier)
            RefreshTierText();
        RefreshTimerText();
    }
}

// The page is set first, so it is already in place when the dialog opens. Either half is skipped
// when its object does not exist.
void CMiProgressBar::OpenWvwDialog() {
    if (Ui::CContext* ui = UiContextGet())
        ui->SetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG, MI_BAR_WVW_DIALOG_PAGE);
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->Open(MI_BAR_WVW_DIALOG_SLOT);
}

// m_buttonFlag is kept even when the style leaves the button out. The button starts from the
// flag's present value, and OnFrameMsg writes the flag back when it is checked or unchecked.
void CMiProgressBar::CreateToggle(uint32_t flag) {
    m_buttonFlag = flag;
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE));
    if (FrameTestStyles(m_frameId, MI_BAR_STYLE_NO_BUTTON))
        return;
    const uint32_t toggle = FrameCreate(m_frameId, uint32_t{FRAME_STYLE_PARENT_ARRANGES} | CTL_BTN_STYLE_CHECK,
                                        MI_BAR_CHILD_TOGGLE, CtlBtnNormalProc, nullptr);
    if (!toggle)
        return;
    CtlBtnNormalSetToolTipText(toggle, TextEncodeStr(MI_BAR_TEXT_TOGGLE).words);
    // The range test comes before the lookup, so a flag at or past UI_FLAGS starts unchecked.
    CtlBtnSetChecked(toggle, flag < UI_FLAGS && CtlUiIsFlagSet(flag));
}

// Keeps a copy, because the text is needed again at each hover. If the mouse is already over the
// bar the tooltip is rebuilt at once, and a null text then just closes it.
void CMiProgressBar::SetBarTooltip(const char16_t* codedText) {
    SetText(&m_barTooltip, codedText);
    if (codedText)
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (m_barHover)
        OpenBarTooltip();
}

// The old tooltip goes first because the new one takes the same child code.
void CMiProgressBar::OpenBarTooltip() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOOLTIP));
    if (m_barTooltip.Count())
        CtlTooltipCreateText(m_frameId, MI_BAR_CHILD_TOOLTIP, {m_barTooltip.Data(), 0});
}

// The icon is a button with its own tooltip, so the text is passed on to it. Without an icon child
// only the copy is kept.
void CMiProgressBar::SetIconTooltip(const char16_t* codedText) {
    SetText(&m_iconTooltip, codedText);
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON)) {
        CtlBtnIconSetToolTipText(icon, codedText);
        if (codedText)
            FrameSetMouseInput(icon, FRAME_MOUSE_HOVER);
    }
}

void CMiProgressBar::SetIconIndex(uint32_t index) {
    // An index past the icons shows none.
    m_iconIndex = index < MI_BAR_COORDINATOR_ICONS ? index : 0;
    RefreshIcon();
}

// Picks the icon by kind. The coordinator kinds continue to the shared code at the end, and the
// active track sets its button from the reward's record and returns. Other kinds return at once,
// which keeps the icon that InitMapCompletion chose.
void CMiProgressBar::RefreshIcon() {
    // Index 1 is the first icon, so index 3 gives MI_BAR_COORDINATOR_ICON_FIRST + 2.
    if (m_type == MI_BAR_COORDINATOR_FIRST)
        m_icon = m_iconIndex ? MI_BAR_COORDINATOR_ICON_FIRST + m_iconIndex - 1 : 0;
    else if (m_type == MI_BAR_COORDINATOR_SECOND)
        m_icon = MI_BAR_ICON_COORDINATOR_SECOND;
    else if (m_type == MI_BAR_ACTIVE_TRACK) {
        // The reward of the tier the shown points are in.
        const unsigned tier = m_track.GetTier();
        // A tier past the list has no reward, and the button is hidden below, as it is for a
        // reward without an icon file.
        m_trackReward = tier < m_trackState.rewards.Count() ? m_trackState.rewards[tier] : nullptr;
        if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON)) {
            const char16_t* file =
                m_trackReward ? ItemConstRecordText(m_trackReward, ContentSchema::ITEM_ICON_FILE) : nullptr;
            FrameShow(icon, file != nullptr);
            if (file)
                CtlBtnIconSetIcons(icon, CtlBtnIconSet{MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE, 0, 0, MI_BAR_ICON_SIZE,
                                                       MI_BAR_ICON_SIZE, file, nullptr, nullptr, nullptr});
        }
        FrameInvalidate(m_frameId);
        return;
    } else
        return;
    m_iconSize = MI_BAR_ICON_SIZE;
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON)) {
        FrameShow(icon, m_icon != 0);
        if (m_icon) {
            const CtlArtName name = CtlArtFileName(m_icon);
            CtlBtnIconSetIcons(icon, CtlBtnIconSet{MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE, 0, 0, MI_BAR_ICON_SIZE,
                                                   MI_BAR_ICON_SIZE, name.chars, nullptr, nullptr, nullptr});
        }
    }
    FrameInvalidate(m_frameId);
}

// Turns the owner's units into shares of 10000. Value 30, range 120 and pending 60 give a fill of
// 2500 and an end of 5000, so extra is 2500. A range of 0 or less shows an empty bar.
void CMiProgressBar::SetProgress(float value, float range, float pending, uint32_t pipKind) {
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    const float ratio = range > 0 ? std::clamp(value / range, 0.0f, 1.0f) : 0.0f;
    // pending is an end position, not an amount, and a negative one means the whole range. It is
    // not let below ratio, so the subtraction for extra cannot wrap below 0.
    const float pendingRatio = range > 0 ? std::clamp((pending < 0 ? range : pending) / range, ratio, 1.0f) : ratio;
    if (progress) {
        // An empty coordinator bar is shown at once instead of sliding back from its old value.
        if (m_type == MI_BAR_COORDINATOR_FIRST || m_type == MI_BAR_COORDINATOR_SECOND)
            CtlProgressSetSmoothTime(progress, ratio == 0 ? 0.0f : 0.3f);
        const uint32_t units = static_cast<uint32_t>(std::lround(ratio * 10000));
        const uint32_t extra = static_cast<uint32_t>(std::lround(pendingRatio * 10000)) - units;
        CtlProgressSetValueEx(progress, CtlProgressValue{units, 10000, extra, 10000});
    }
    // MI_BAR_PIP_KIND_KEEP leaves the pips' range and the highlight as they are. Otherwise the
    // given range replaces the sum made at Init, so pips and fill share one scale.
    if (pipKind != MI_BAR_PIP_KIND_KEEP) {
        m_pipRange = range;
        int32_t next = -1;
        // Looks for the first pip of the wanted kind past value; one exactly at value counts as
        // reached. With such pips at 10, 30 and 60, a value of 30 gives index 2.
        for (unsigned i = 0; i < m_pips.Count(); ++i)
            if (m_pips[i].position > value && m_pips[i].kind == pipKind) {
                next = static_cast<int32_t>(i);
                break;
            }
        // The highlight is a frame that is destroyed and made again, so it is touched only when
        // the next pip changes.
        if (next != m_nextPip) {
            m_nextPip = next;
            RefreshOverlay();
        }
        FrameInvalidateArrange(m_frameId);
    }
    RefreshIcon();
}

void CMiProgressBar::SetIconHover(bool over) {
    if (over == m_iconHover)
        return;
    m_iconHover = over;
    RefreshOverlay();
}

// Removes the highlight and makes it again only while the icon is hovered and a next pip exists.
// It is not placed here: OnArrange puts it over that pip, which is why the arrangement is
// invalidated at the end.
void CMiProgressBar::RefreshOverlay() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_OVERLAY));
    // The test for a negative index has to stand first, since -1 means no pip and must not reach
    // m_pips.
    if (m_nextPip < 0 || !m_iconHover || m_pips[static_cast<unsigned>(m_nextPip)].kind >= MI_BAR_PIP_KIND_KEEP)
        return;
    const uint32_t overlay = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_OVERLAY, CtlArtImageProc, nullptr);
    ASSERTMSG(overlay, "overlayFrame");
    if (overlay) {
        FrameSetMouseInput(overlay, 0);
        if (CtlArtImage* image = CtlArtImageGet(overlay)) {
            image->SetFile(MI_BAR_OVERLAY_ART);
            image->SetSize({16, 32});
        }
    }
    FrameInvalidateArrange(m_frameId);
}

// 125000 ms gives "02" and "05". A frozen timer, or less than a whole second left, gives dashes in
// both fields. Minutes above 99 are written as 99 to keep two digits, while the seconds stay as
// counted.
void MiTimerFields(uint32_t msLeft, bool frozen, char (&minutes)[8], char (&seconds)[8]) {
    const uint32_t m = msLeft / 60000, sec = (msLeft / 1000) % 60;
    if ((m || sec) && !frozen) {
        std::snprintf(minutes, sizeof minutes, "%02u", m > 99 ? 99u : m);
        std::snprintf(seconds, sizeof seconds, "%02u", sec);
    } else {
        std::snprintf(minutes, sizeof minutes, "--");
        std::snprintf(seconds, sizeof seconds, "--");
    }
}

float CMiProgressBar::TitleHeight(float width) const {
    // As tall as the title's text at the room it has (the game's font is
    // taller than the smallest row).
    const uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE);
    // The title shares its row with the icon and, where there is one, the toggle, so the text is
    // measured in what they leave over; the toggle costs 18 + 6.
    const float room = std::max(0.0f, width - MI_BAR_ICON_SIZE - BAR_GAP -
                                          (FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE) ? TOGGLE_SIZE + BAR_GAP : 0));
    return title ? std::max(TITLE_HEIGHT, FrameMeasureShown(title, {room, 0}).y) : TITLE_HEIGHT;
}

void CMiProgressBar::OnMeasure(FrameMeasureRecord* record) {
    // One of the Init calls has to run between the frame's creation and its first measure.
    ASSERTMSG(m_type != MI_BAR_NOT_SET, "Type not set (did you call Initialize when you made this frame?)");
    // A maximum of 0 or less means the smallest width, and less than that is raised to it: 100
    // gives 160, while 400 stays 400.
    const float width = std::max(BAR_MIN_WIDTH, record->maxWidth > 0 ? record->maxWidth : BAR_MIN_WIDTH);
    *record->nativeSize = {width,
                           std::max(MI_BAR_ICON_SIZE, TitleHeight(width) + CTL_PROGRESS_BAR_HEIGHT) + InfoRowHeight()};
}

float CMiProgressBar::InfoRowHeight() const {
    // The participation's tier and match timer, in a row under the bar.
    const uint32_t tier = FrameGetChild(m_frameId, MI_BAR_CHILD_TIER);
    // Kinds without a tier label get 0 and so no row. The 3 added to the text's height is the
    // space between the row and the bar above it.
    return tier ? std::max(TITLE_HEIGHT, FrameMeasureShown(tier, {BAR_MIN_WIDTH, 0}).y) + BAR_GAP / 2 : 0.0f;
}

void CMiProgressBar::OnArrange(FrameArrangeRecord* record) {
    // The icon at the left (drawn by the bar), the title over the bar to its
    // right (frame y grows upward).
    const float x = MI_BAR_ICON_SIZE + BAR_GAP, w = std::max(0.0f, record->width - x);
    // The participation's row along the bottom: the tier at the left, the
    // icon and the match timer at the right.
    const float row = InfoRowHeight(), rowH = std::max(0.0f, row - BAR_GAP / 2);
    if (const uint32_t tier = FrameGetChild(m_frameId, MI_BAR_CHILD_TIER))
        FrameSetPosSize(tier, {x, 0}, {w / 2, rowH});
    // Starts at the right edge and moves left by the timer's width. On a bar 300 wide, a timer 40
    // wide gives 260, and the 16 wide icon begins at 260 - 16 - 3 = 241.
    float timerLeft = record->width;
    if (const uint32_t timer = FrameGetChild(m_frameId, MI_BAR_CHILD_TIMER)) {
        const float tw = std::min(w / 2, FrameMeasureShown(timer, {w / 2, 0}).x);
        timerLeft = record->width - tw;
        FrameSetPosSize(timer, {timerLeft, 0}, {tw, rowH});
    }
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_PARTICIPATION_ICON))
        FrameSetPosSize(icon, {timerLeft - 16 - BAR_GAP / 2, (rowH - 16) / 2}, {16, 16});
    const uint32_t toggle = FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE);
    // The same allowance as in TitleHeight; if the two differ, the title is measured for one width
    // and laid out in another.
    const float titleWidth = toggle ? std::max(0.0f, w - TOGGLE_SIZE - BAR_GAP) : w;
    if (const uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE)) {
        const float h = TitleHeight(record->width);
        FrameSetPosSize(title, {x, record->height - h}, {titleWidth, h});
    }
    // The toggle at the title row's right end, the icon button at the left.
    if (toggle)
        FrameSetPosSize(toggle, {record->width - TOGGLE_SIZE, record->height - TOGGLE_SIZE},
                        {TOGGLE_SIZE, TOGGLE_SIZE});
    // Centred in the height above the info row, not in the whole frame.
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON))
        FrameSetPosSize(icon, {0, row + (record->height - row - MI_BAR_ICON_SIZE) / 2},
                        {MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE});
    if (const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS))
        FrameSetPosSize(progress, {x, row}, {w, CTL_PROGRESS_BAR_HEIGHT});
    // Each pip centred on its place along the bar, the next one's highlight
    // about it; the time left inside the bar, the track's header image on
    // its left end.
    const float cy = row + CTL_PROGRESS_BAR_HEIGHT / 2;
    if (const uint32_t left = FrameGetChild(m_frameId, MI_BAR_CHILD_TIME_LEFT))
        FrameSetPosSize(left, {x + BAR_GAP, row}, {std::max(0.0f, w - 2 * BAR_GAP), CTL_PROGRESS_BAR_HEIGHT});
    if (const uint32_t header = FrameGetChild(m_frameId, MI_BAR_CHILD_TRACK_HEADER))
        FrameSetPosSize(header, {x - 8, cy - 8}, {16, 16});
    for (unsigned i = 0; i < m_pips.Count(); ++i)
        if (const uint32_t pip = FrameGetChild(m_frameId, MI_BAR_CHILD_PIP_FIRST + i)) {
            const Coord2f size = PipSize(m_pips[i].kind);
            // The place along the bar is position * w / range: a pip at 30 of 60 on a bar 200 wide
            // lies 100 from its left end. Half the size is then taken off to centre it.
            const float px = x + (m_pipRange > 0 ? m_pips[i].position * w / m_pipRange : 0);
            FrameSetPosSize(pip, {px - size.x / 2, cy - size.y / 2}, size);
        }
    // Uses the same formula as the pips, so the highlight stays on its pip when the range or the
    // width changes.
    if (const uint32_t overlay = FrameGetChild(m_frameId, MI_BAR_CHILD_OVERLAY); overlay && m_nextPip >= 0) {
        const float px = x + (m_pipRange > 0 ? m_pips[static_cast<unsigned>(m_nextPip)].position * w / m_pipRange : 0);
        FrameSetPosSize(overlay, {px - 8, cy - 16}, {16, 32});
    }
}

// Each message is handled in its own branch that returns, so the code after the last test serves
// the content message alone.
void CMiProgressBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        if (in)
            Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    }
    if (msgId == FRAME_MSG_TIMER) {
        if (in && static_cast<const FrameTimerRecord*>(in)->id == MI_BAR_TIMER_PARTICIPATION)
            RefreshParticipation();
        return;
    }
    // Only the two WvW kinds open the dialog; on the others a click does nothing.
    if (msgId == FRAME_MSG_MOUSE_DOWN) {
        if (m_type == MI_BAR_PARTICIPATION || m_type == MI_BAR_ACTIVE_TRACK)
            OpenWvwDialog();
        return;
    }
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        // Remembered so that SetBarTooltip can replace a tooltip that is open at the time.
        m_barHover = CtlMsgUnsigned(in) != 0;
        if (m_barHover)
            OpenBarTooltip();
        else
            FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOOLTIP));
        return;
    }
    if (msgId == FRAME_MSG_NOTIFY && in) {
        // The icon and the toggle both report here, so the child code is tested together with the
        // notify id.
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == MI_BAR_CHILD_ICON && record->notifyId == CTL_BTN_ICON_NOTIFY_HOVER) {
            SetIconHover(CtlMsgUnsigned(record->data) != 0);
        } else if (record->childCode == MI_BAR_CHILD_TOGGLE &&
                   (record->notifyId == CTL_BTN_NOTIFY_CHECKED || record->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
            // The toggle keeps its UI flag.
            if (Ui::CContext* ui = UiContextGet(); ui && m_buttonFlag < UI_FLAGS)
                ui->SetUiFlag(m_buttonFlag, record->notifyId == CTL_BTN_NOTIFY_CHECKED);
        }
        return;
    }
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    CtlArtBeginContent(m_frameId);
    // The coordinator's icon is its button's.
    if (!m_icon || FrameGetChild(m_frameId, MI_BAR_CHILD_ICON))
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    const float y = (r.y0 + r.y1 - MI_BAR_ICON_SIZE) / 2;
    // The square drawn is MI_BAR_ICON_SIZE even when m_iconSize is 128, as it is for the bar
    // without a map.
    CtlArtAddFiles(m_frameId, 0, {r.x0, y, r.x0 + MI_BAR_ICON_SIZE, y + MI_BAR_ICON_SIZE}, 0xFFFFFFFF, 2, {m_icon},
                   {m_iconSize, m_iconSize});
}

void MiProgressBarProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CMiProgressBar>::Proc(hdr, in, out);
}

// The bar comes back with no kind set, so the caller has to run an Init call before the frame is
// measured. The result is null when the frame could not be created.
CMiProgressBar* MapProgressBarCreate(uint32_t ownerId, uint32_t childCode, uint32_t style) {
    const uint32_t frame = FrameCreate(ownerId, style, childCode, MiProgressBarProc, nullptr);
    ASSERTMSG(frame, "ptr");
    return frame ? static_cast<CMiProgressBar*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui::MapInfo
