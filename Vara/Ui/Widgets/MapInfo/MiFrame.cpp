// The map info frame.

#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"

#include <algorithm>
#include <cstring>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui::MapInfo {

namespace {

// Gathers what the map info shows and lays it out as a panel of a title, a close button and up to
// four progress bars. The free functions answer from the installed sources where these are set and
// from the game's own contexts otherwise. OnCreate makes the children that last as long as the
// panel; RebuildBars makes the two coordinator bars for one coordinator record, and Refresh fills
// them with values, titles and tooltips. Update chooses between these two by comparing the record
// with the one the bars were built for. OnMeasure and OnArrange walk the same child codes and must
// agree on widths and gaps.
constexpr uint32_t INFO_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float INFO_CLOSE_SIZE = 32.0f;
// The column's margins: left, bottom, right (the title row at the top).
constexpr float INFO_MARGIN_LEFT = 10, INFO_MARGIN_BOTTOM = 20, INFO_MARGIN_RIGHT = 10;
// Below each bar.
constexpr float INFO_BAR_GAP = 10;
constexpr uint32_t INFO_BAR_STYLES = 48;
constexpr char16_t HEADER_COLOR[] = u"#AAAAAA";
constexpr uint32_t MI_INFO_NO_MAP_TYPE = 19, MI_INFO_WVW_TYPE_WITHOUT_TRACK = 14;

// Shared by every map info frame and anchor. Each member is tested on its own, so a source left
// null falls back to the game's state while the others stay replaced.
MiInfoSources s_infoSources;

// Without its own source this does a full lookup and drops the result, so installing only the
// coordinator source is enough to make both answers agree.
bool InfoHasCoordinator() {
    if (s_infoSources.hasCoordinator)
        return s_infoSources.hasCoordinator();
    return MiInfoGetCoordinator(nullptr);
}
bool InfoMapIsWvw() { return s_infoSources.mapIsWvw ? s_infoSources.mapIsWvw() : MissionIsCurrentMapWvw(); }
bool InfoMapIsWvwHub() { return s_infoSources.mapIsWvwHub ? s_infoSources.mapIsWvwHub() : MissionIsCurrentMapWvwHub(); }
// Null while there is no character context or no controlled player, so callers have to test it.
CharClient::CRewardTrackMgr* InfoTrackMgr() {
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? player->GetRewardTrackMgr() : nullptr;
}
bool InfoWvwTrackActive() {
    // Tested ahead of the installed source, so a non-zero value turns the track off even when that
    // source reports one.
    if (MissionCliGetClientValue("DisableRewardTrackWvw", 0) != 0)
        return false;
    if (s_infoSources.wvwTrackActive)
        return s_infoSources.wvwTrackActive();
    const CharClient::CRewardTrackMgr* tracks = InfoTrackMgr();
    return tracks && tracks->GetSlotTrack(MI_BAR_WVW_TRACK_SLOT);
}

}  // namespace

// Replaces the whole set: a default-constructed MiInfoSources brings back the game's own answers.
// Frames already open are not refreshed by it.
void MiInfoSetSources(const MiInfoSources& sources) { s_infoSources = sources; }

bool MiInfoMapIsWvw() { return InfoMapIsWvw(); }

// Works on a local copy and writes out only on success, so a caller's struct is untouched when
// this returns false. A null out just asks whether there is a coordinator.
bool MiInfoGetCoordinator(MiCoordinatorInfo* out) {
    MiCoordinatorInfo info;
    if (s_infoSources.coordinator) {
        if (!s_infoSources.coordinator(&info))
            return false;
    } else {
        const RewClient::CContext* rewards = RewClient::RewClientContext();
        RewClient::RewardProgress progress{};
        if (!rewards || !rewards->GetProgress(&progress, &info.maximum, &info.second) || !progress.coordinator)
            return false;
        // The entries stay null on this path, which makes MiCoordinatorReadTiers read them from
        // the record's content.
        info.record = progress.coordinator;
        info.progress = progress.points;
    }
    // Applies to an installed source too: one that returns true but leaves the record null counts
    // as having no coordinator.
    if (!info.record)
        return false;
    if (out)
        *out = info;
    return true;
}

// Entry amounts are steps, not totals, so a tier's threshold is the sum of the amounts up to and
// including its own. With amounts 10 (tier), 20 (another kind) and 30 (tier) the thresholds are 10
// and 60; a progress of 35 gives current 0, next 2 and reached 1. The indices count all entries,
// not just the tiers.
void MiCoordinatorReadTiers(const MiCoordinatorInfo& info, MiCoordinatorTiers* out) {
    using namespace ContentSchema;
    *out = MiCoordinatorTiers{};
    if (info.entries) {
        for (unsigned i = 0; i < info.entryCount; ++i)
            out->entries.Add(info.entries[i]);
    } else {
        WldContentForEachEntry(info.record, COORDINATOR_ENTRIES, COORDINATOR_ENTRY_COUNT, COORDINATOR_ENTRY_BYTES,
                               [&](const uint8_t* entry) {
                                   // The fields are copied out byte by byte because the entry is a
                                   // raw byte pointer, which promises no alignment or type for a
                                   // direct read.
                                   int32_t points;
                                   uint32_t kind, name, quality;
                                   std::memcpy(&points, entry + COORDINATOR_ENTRY_POINTS, 4);
                                   std::memcpy(&kind, entry + COORDINATOR_ENTRY_KIND, 4);
                                   std::memcpy(&name, entry + COORDINATOR_ENTRY_NAME_TEXT, 4);
                                   std::memcpy(&quality, entry + COORDINATOR_ENTRY_QUALITY, 4);
                                   out->entries.Add({static_cast<float>(points), kind, name, quality});
                               });
    }
    // Every entry adds its points; the tiers are those of kind 1.
    float sum = 0;
    for (unsigned i = 0; i < out->entries.Count(); ++i) {
        // Must come before the kind test: entries of other kinds still push the later tiers
        // further out.
        sum += out->entries[i].amount;
        if (out->entries[i].kind != COORDINATOR_ENTRY_KIND_TIER)
            continue;
        // A progress equal to the threshold has reached the tier.
        if (info.progress >= sum) {
            out->current = static_cast<int32_t>(i);
            ++out->reached;
        } else {
            out->next = static_cast<int32_t>(i);
            // The first tier not reached ends the search. When the loop runs out instead, next
            // stays -1 because every tier is reached or there are none.
            break;
        }
    }
}

// 60 becomes 100 and 250 stays 250. A NaN fails the comparison and becomes 100 as well.
float MiClampMaxProgress(float value) {
    // A range under 100 would end the second bar's pending fill before its
    // value's range.
    return value >= MI_FRAME_MIN_MAX_PROGRESS ? value : MI_FRAME_MIN_MAX_PROGRESS;
}

float MiCoordinatorMaxProgress() {
    // The value is looked up only in a table that has been built; until then the minimum serves as
    // the range.
    if (!CfgTableIsBuilt())
        return MI_FRAME_MIN_MAX_PROGRESS;
    return MiClampMaxProgress(
        ContentValueGetNumber(*CfgTableGetValue(MI_FRAME_CONFIG_MAX_PROGRESS, Content::CONTENT_TYPE_NUMBER)));
}

// The anchor counts a world-versus-world map of any type but 14 (no map
// reads as type 19).
bool InfoMapOffersWvwTrack() {
    // An installed source answers the whole question here, so the exclusion of type 14 applies
    // only to the mission's own map definition.
    if (s_infoSources.mapIsWvw)
        return s_infoSources.mapIsWvw();
    const void* mapDef = MissionCliGetMapDef();
    const uint32_t type = mapDef ? MissionMapDefGetType(mapDef) : MI_INFO_NO_MAP_TYPE;
    return type != MI_INFO_WVW_TYPE_WITHOUT_TRACK && MapTypeIsWvw(type);
}

// A coordinator is enough on any map, while a reward track counts only where the map offers one.
bool MiInfoAvailable() { return InfoHasCoordinator() || (InfoMapOffersWvwTrack() && InfoWvwTrackActive()); }

void CMiFrame::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if ((m_rewards = RewClient::RewClientContext()) != nullptr)
        m_rewards->AddNotify(this);
    if (const uint32_t title = FrameCreate(m_frameId, INFO_CHILD_STYLES, MI_FRAME_CHILD_TITLE, CtlTextProc, nullptr)) {
        FrameSetMouseInput(title, 0);
        // Used only when no map name source is installed, and then it must not be null, as it is
        // called without a test.
        WorldMap::IWorldMapEnv* env = WorldMap::WorldMapGetEnv();
        const char16_t* name =
            s_infoSources.mapName ? s_infoSources.mapName() : env->GetMapName(env->GetCurrentMapId()).words;
        // All world-versus-world maps but the hub share one fixed title. Elsewhere a null or empty
        // name leaves the title without text.
        if (InfoMapIsWvw() && !InfoMapIsWvwHub())
            CtlTextSetCodedText(title, TextEncodeStr(MI_FRAME_TEXT_WVW).words);
        else if (name && name[0])
            CtlTextSetCodedText(title, name);
    }
    if (const uint32_t close = FrameCreate(m_frameId, 16 | FRAME_STYLE_PARENT_ARRANGES, MI_FRAME_CHILD_CLOSE,
                                           CtlBtnIconProc, nullptr)) {
        const CtlArtName normal = CtlArtFileName(MI_FRAME_ART_CLOSE), hover = CtlArtFileName(MI_FRAME_ART_CLOSE_HOVER);
        CtlBtnIconSetIcons(close, CtlBtnIconSet{INFO_CLOSE_SIZE, INFO_CLOSE_SIZE, 0, 0, INFO_CLOSE_SIZE, INFO_CLOSE_SIZE, normal.chars,
                                                hover.chars, normal.chars, normal.chars});
    }
    // World-versus-world maps show the participation and the reward track.
    if (InfoMapIsWvw()) {
        // These two bars are made once and RebuildBars leaves them alone. Whether a panel has them
        // is therefore settled when it is created.
        const uint32_t styles = INFO_BAR_STYLES | FRAME_STYLE_PARENT_ARRANGES;
        if (CMiProgressBar* participation = MapProgressBarCreate(m_frameId, MI_FRAME_CHILD_BAR_PARTICIPATION, styles))
            participation->InitParticipation();
        if (CMiProgressBar* track = MapProgressBarCreate(m_frameId, MI_FRAME_CHILD_BAR_TRACK, styles))
            track->InitActiveRewardTrack();
    }
    // Comes last because its Refresh also sets the reward track's points, which needs the track
    // bar to exist.
    RebuildBars();
}

void CMiFrame::OnDestroy() {
    if (m_rewards)
        m_rewards->RemoveNotify(this);
    m_rewards = nullptr;
}

CMiProgressBar* CMiFrame::GetBar(uint32_t childCode) const {
    const uint32_t bar = FrameGetChild(m_frameId, childCode);
    // The class test comes before the cast, so a code that belongs to another kind of child, such
    // as the title or the close button, gives null.
    return bar && FrameHasClass(bar, MiProgressBarProc) ? static_cast<CMiProgressBar*>(FrameGetInstance(bar))
                                                        : nullptr;
}

void CMiFrame::Update() {
    MiCoordinatorInfo info;
    // Rebuilds when there is no coordinator, when the record differs from the one the bars were
    // built for, or when the first bar is missing. A mere change of points keeps the bars and only
    // refreshes them.
    if (!MiInfoGetCoordinator(&info) || info.record != m_barsFor || !GetBar(MI_FRAME_CHILD_BAR_FIRST))
        RebuildBars();
    else
        Refresh();
}

void CMiFrame::RebuildBars() {
    // The old bars go first because the new ones take the same child codes. With no coordinator
    // nothing replaces them and m_barsFor stays null.
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_FRAME_CHILD_BAR_FIRST));
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_FRAME_CHILD_BAR_SECOND));
    m_barsFor = nullptr;
    MiCoordinatorInfo info;
    if (MiInfoGetCoordinator(&info)) {
        m_barsFor = info.record;
        MiCoordinatorTiers tiers;
        MiCoordinatorReadTiers(info, &tiers);
        // Every entry becomes a pip, whatever its kind, with its own amount and not the running
        // sum.
        TArray<MiCoordinatorTier> pips;
        for (const MiCoordinatorEntry& entry : tiers.entries)
            pips.Add({entry.amount, entry.kind});
        const uint32_t styles = INFO_BAR_STYLES | FRAME_STYLE_PARENT_ARRANGES;
        if (CMiProgressBar* first = MapProgressBarCreate(m_frameId, MI_FRAME_CHILD_BAR_FIRST, styles))
            first->InitRewardCoordinator(true, pips.Data(), pips.Count());
        if (CMiProgressBar* second = MapProgressBarCreate(m_frameId, MI_FRAME_CHILD_BAR_SECOND, styles))
            second->InitRewardCoordinator(false, nullptr, 0);
    }
    Refresh();
    // The number of bars may have changed, and with it the panel's height, so a new arrangement
    // alone would not be enough.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CMiFrame::Refresh() {
    MiCoordinatorInfo info;
    CMiProgressBar* first = GetBar(MI_FRAME_CHILD_BAR_FIRST);
    CMiProgressBar* second = GetBar(MI_FRAME_CHILD_BAR_SECOND);
    // Done ahead of the early return below, so the track keeps up on maps without a coordinator.
    if (CMiProgressBar* track = GetBar(MI_FRAME_CHILD_BAR_TRACK))
        track->SetTrackProgress(MiActiveTrackPoints());
    if (!MiInfoGetCoordinator(&info) || !first || !second)
        return;
    MiCoordinatorTiers tiers;
    MiCoordinatorReadTiers(info, &tiers);
    // Both pointers reach into the local tiers array, so nothing may be added to it while they are
    // in use.
    const MiCoordinatorEntry* current =
        tiers.current >= 0 ? &tiers.entries[static_cast<unsigned>(tiers.current)] : nullptr;
    const MiCoordinatorEntry* next =
        tiers.next >= 0 ? &tiers.entries[static_cast<unsigned>(tiers.next)] : nullptr;
    // A grey header line: the empty text, the coloured label, a line break.
    const auto header = [&](TextCoded label) {
        TextAppendCodedToBuffer(&m_text, TextEncodeStr(MI_BAR_TEXT_EMPTY));
        // The colour fills the first string slot and the label the second, hence the + 1 on the
        // label's parameter.
        TextAppendCodedToBuffer(&m_text,
                                TextEncodeStrWithParams(MI_FRAME_TEXT_HEADER,
                                                        {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(HEADER_COLOR)),
                                                         TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, label)}));
        TextAppendCodedToBuffer(&m_text, TextEncodeStr(49801));
    };
    const auto tierName = [](const MiCoordinatorEntry* tier) { return TextEncodeStr(tier->nameText); };
    // Dereferences current, so it may be called only where a tier has been reached.
    const auto currentLine = [&] {
        header(TextEncodeStrWithParams(MI_FRAME_TEXT_CURRENT_TIER,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, tierName(current))}));
    };
    // The first bar's tooltip: what the coordinator is, then the tier reached.
    m_text.Clear();
    header(TextEncodeStr(MI_FRAME_TEXT_COORDINATOR));
    TextAppendCodedToBuffer(&m_text, TextEncodeStr(MI_FRAME_TEXT_COORDINATOR_LINE));
    if (current) {
        TextAppendCodedToBuffer(&m_text, TextEncodeStr(MI_FRAME_TEXT_BREAK));
        currentLine();
    }
    // Both tooltips are built in m_text, so the bar's text is handed over before the buffer is
    // cleared for the icon's.
    first->SetBarTooltip(m_text.Data());
    // The icon's: the tier to come, else the one reached.
    m_text.Clear();
    // With a tier still to come the header depends on whether one was reached before it. With all
    // tiers reached the current one is shown again, and with no tiers at all the buffer stays
    // empty and the tooltip is null.
    if (next) {
        header(TextEncodeStr(current ? MI_FRAME_TEXT_NEXT_TIER : MI_FRAME_TEXT_FIRST_TIER));
        TextAppendCodedToBuffer(&m_text, tierName(next));
    } else if (current) {
        currentLine();
    }
    first->SetIconTooltip(m_text.Count() ? m_text.Data() : nullptr);
    first->SetIconIndex(next ? next->quality : current ? current->quality : 0);
    // Only the bar is capped: 120 points of 100 draw as 100, while the tiers above were read from
    // the full 120.
    first->SetProgress(std::min(info.progress, info.maximum), info.maximum, -1, MI_FRAME_PIP_KIND);
    if (current)
        first->SetTitle(TextEncodeStrWithParams(MI_FRAME_TEXT_TIER_TITLE,
                                                {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(MI_FRAME_TEXT_COORDINATOR)),
                                                 TextParam::Number(TEXT_PARAM_NUMBER_FIRST, tiers.reached)})
                            .words);
    else
        first->SetTitle(TextEncodeStr(MI_FRAME_TEXT_COORDINATOR).words);
    // The value counts against a fixed 100, while the configured range next to it may be larger
    // but never smaller.
    second->SetProgress(info.second, 100, MiCoordinatorMaxProgress(), MI_BAR_PIP_KIND_KEEP);
    second->SetTitle(TextEncodeStr(MI_FRAME_TEXT_SECOND).words);
}

// The width comes out as 250 for any limit: a maxWidth of 180 is raised to it and one of 400 is
// cut to it.
void CMiFrame::OnMeasure(FrameMeasureRecord* record) {
    // At least 250 wide, as tall as the title row and the bars need.
    const float width = std::max(MI_FRAME_MIN_WIDTH, record->maxWidth > 0 ? std::min(record->maxWidth, MI_FRAME_MIN_WIDTH)
                                                                          : MI_FRAME_MIN_WIDTH);
    // With two bars 40 high this gives 30 + 20 + 2 * (40 + 10) = 150. The last bar has its gap
    // too, so 30 units stay free below it.
    float height = MI_FRAME_TITLE_HEIGHT + INFO_MARGIN_BOTTOM;
    const float inner = width - INFO_MARGIN_LEFT - INFO_MARGIN_RIGHT;
    // Relies on the four bar codes being consecutive, with the title and close codes outside the
    // range. A bar that does not exist adds neither height nor gap.
    for (uint32_t code = MI_FRAME_CHILD_BAR_FIRST; code <= MI_FRAME_CHILD_BAR_TRACK; ++code)
        if (const uint32_t bar = FrameGetChild(m_frameId, code))
            height += FrameMeasureShown(bar, {inner, 0}).y + INFO_BAR_GAP;
    *record->nativeSize = {width, height};
}

void CMiFrame::OnArrange(FrameArrangeRecord* record) {
    // The title row along the top (the darkened band): the close button at
    // the right, the title at the left, both centred in the row (y grows up).
    const float rowTop = record->height, rowBottom = rowTop - MI_FRAME_TITLE_HEIGHT;
    // For a panel 150 high the row runs from 120 to 150 and its centre is 135. The 32 unit close
    // button then spans 119 to 151, one unit past the row on either side.
    const float cy = (rowTop + rowBottom) / 2;
    const float right = record->width - INFO_MARGIN_RIGHT;
    if (const uint32_t close = FrameGetChild(m_frameId, MI_FRAME_CHILD_CLOSE))
        FrameSetPosSize(close, {right - INFO_CLOSE_SIZE, cy - INFO_CLOSE_SIZE / 2}, {INFO_CLOSE_SIZE, INFO_CLOSE_SIZE});
    if (const uint32_t title = FrameGetChild(m_frameId, MI_FRAME_CHILD_TITLE)) {
        const float room = std::max(0.0f, right - INFO_CLOSE_SIZE - INFO_MARGIN_LEFT);
        const Coord2f size = FrameMeasureShown(title, {room, 0});
        // A long title is cut to the room left of the close button, which is 240 - 32 - 10 = 198
        // in a panel 250 wide.
        const float w = std::min(size.x, room);
        FrameSetPosSize(title, {INFO_MARGIN_LEFT, cy - size.y / 2}, {w, size.y});
    }
    // The bars under it, top down, each as wide as the column.
    const float inner = std::max(0.0f, record->width - INFO_MARGIN_LEFT - INFO_MARGIN_RIGHT);
    float top = rowBottom;
    for (uint32_t code = MI_FRAME_CHILD_BAR_FIRST; code <= MI_FRAME_CHILD_BAR_TRACK; ++code)
        if (const uint32_t bar = FrameGetChild(m_frameId, code)) {
            // Measured at the same inner width as in OnMeasure, 230 for a panel 250 wide; a
            // different width here could change the heights and leave the bars outside the
            // measured panel.
            const float h = FrameMeasureShown(bar, {inner, 0}).y;
            FrameSetPosSize(bar, {INFO_MARGIN_LEFT, top - h}, {inner, h});
            // From a row bottom of 120, a bar 40 high lands at y = 80 and the next one starts down
            // from 70.
            top -= h + INFO_BAR_GAP;
        }
}

void CMiFrame::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        if (in)
            WorldMap::WmDrawSectionArt(m_frameId, static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_NOTIFY: {
        // The close button's click goes to the parent as the frame's.
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // The panel does not hide itself. It reports under its own child code, and an anchor that
        // owns it answers by clearing its flags and fading it out.
        if (record && record->childCode == MI_FRAME_CHILD_CLOSE && record->notifyId == 3)
            FrameNotify(m_frameId, MI_FRAME_NOTIFY_CLOSE, 0, nullptr);
        break;
    }
    default: break;
    }
}

void MiFrameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiFrame>::Proc(hdr, in, out); }

}  // namespace Ui::MapInfo
