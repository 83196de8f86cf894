// The world map's map labels and their tooltip.

#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

namespace Ui::WorldMap {

namespace {

// Shows a map's name and, while the pointer is on it, builds a tooltip out of titled sections. The
// label creates the tooltip, the tooltip's OnCreate fills a progress section and perhaps a reward
// section, and the label then looks at the result and destroys a tooltip with no section shown.
// Sizes are summed from the children up in OnMeasure. OnArrange walks the same rows from the top
// edge down, with y growing upwards, so the two passes of a class have to agree on each gap and
// padding.
constexpr uint32_t LABEL_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t TITLE_STYLE_FONT = 5;
// The map names' font: the large heading one.
constexpr int32_t LABEL_FONT = 4;
constexpr float SECTION_PAD = 5.0f;
constexpr float SECTION_GAP = 10.0f;
constexpr float SECTION_ART_SIZE = 1024.0f;
// The reward section's headings: the header font.
constexpr int32_t REWARDS_HEADING_FONT = 21;
// Round each of the other rewards' cards: left, top and bottom.
constexpr float OTHER_PAD_LEFT = 2, OTHER_PAD_TOP = 3, OTHER_PAD_BOTTOM = 3;

uint32_t RewardsHeading(uint32_t parent, uint32_t code, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, LABEL_CHILD_STYLES, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, REWARDS_HEADING_FONT);
    // The encoded text is a temporary that lasts to the end of this statement, long enough for the
    // call but not for a pointer kept after it.
    CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    return text;
}

// An item card: the item tooltip's content for a definition.
uint32_t RewardCard(uint32_t parent, uint32_t code, const void* item) {
    ItemToolTipCreateParams params;
    params.Init(nullptr, item);
    params.flags = WM_REWARDS_CARD_FLAGS;
    const uint32_t card = FrameCreate(parent, LABEL_CHILD_STYLES, code, TtItemProc, &params);
    // Released after the create call whether or not a card was made, so the parameters are there
    // while the card is being created.
    params.Release();
    return card;
}

// The rows of the reward column, top down: each child, the space above it
// and its padding (the other rewards' cards have theirs).
struct RewardRow {
    uint32_t code;
    float gap, padLeft, padTop, padBottom;
};
// The one list of rows that both OnMeasure and OnArrange walk, so height and positions cannot
// drift apart. For two others the child codes come in the order 0, 2, 1, 3, 4 with gaps 10, 10, 10
// and 0 after the title: the order on screen is set here, not by the codes.
template <typename Fn>
void ForEachRewardRow(uint32_t others, Fn&& fn) {
    fn(RewardRow{WM_REWARDS_CHILD_TITLE, 0, 0, 0, 0});
    fn(RewardRow{WM_REWARDS_CHILD_NEXT, SECTION_GAP, 0, 0, 0});
    // Without others their heading and its gap are left out too.
    if (!others)
        return;
    fn(RewardRow{WM_REWARDS_CHILD_OTHERS_HEADING, SECTION_GAP, 0, 0, 0});
    for (uint32_t i = 0; i < others; ++i)
        fn(RewardRow{WM_REWARDS_CHILD_OTHER_FIRST + i, i == 0 ? SECTION_GAP : 0.0f, OTHER_PAD_LEFT, OTHER_PAD_TOP,
                     OTHER_PAD_BOTTOM});
}

}  // namespace

// ---- the item ----

void CWmMapLabel::OnCreate(void* createParam) {
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    // Without an item the label has no text child, and its name id stays 0, which also keeps the
    // tooltip from opening.
    if (!createParam)
        return;
    const auto* item = static_cast<const WmMapLabelItem*>(createParam);
    m_nameTextId = item->nameTextId;
    m_mapId = item->mapId;
    const uint32_t text = FrameCreate(m_frameId, LABEL_CHILD_STYLES | CTL_TEXT_STYLE_CENTER, WM_MAP_LABEL_CHILD_TEXT,
                                      CtlTextProc, nullptr);
    CtlTextSetFont(text, LABEL_FONT);
    FrameSetMouseInput(text, 0);
    CtlTextSetColor(text, item->color);
    CtlTextSetRawText(text, item->text ? item->text : u"");
}

void CWmMapLabel::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameGetShownNativeSize(FrameGetChild(m_frameId, WM_MAP_LABEL_CHILD_TEXT));
}

void CWmMapLabel::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, WM_MAP_LABEL_CHILD_TEXT)) {
        const Coord2f size = FrameGetNativeSize(text);
        // Centres the text at its own size: 120 wide in a 200 wide frame starts at x 40.
        FrameSetPosSize(text, {(record->width - size.x) * 0.5f, (record->height - size.y) * 0.5f}, size);
    }
}

void CWmMapLabel::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // Runs both when the pointer enters and when it leaves, so leaving closes the tooltip, and
    // entering never puts a second one under the same child code.
    if (const uint32_t old = FrameGetChild(m_frameId, WM_MAP_LABEL_CHILD_TOOLTIP))
        FrameDestroy(old);
    if (!FrameHasMouseFocus(m_frameId) || !m_nameTextId)
        return;
    // Lives on the stack, so the content has to read it while it is being created and must not
    // keep the pointer.
    WmMapLabelTooltipParams params{m_nameTextId, m_mapId};
    const uint32_t tip =
        CtlTooltipCreate(m_frameId, WM_MAP_LABEL_CHILD_TOOLTIP, CtlTooltipContent{0, WmMapLabelTooltipProc, &params});
    // Without a section to show (no progress, no rewards) no empty box opens.
    const uint32_t content = tip ? CtlTooltipGetContentFrame(tip) : 0;
    bool sections = false;
    // The progress section exists even when it has nothing to show, so its presence is not enough;
    // it has to be shown to count.
    for (uint32_t code : {WM_LABEL_TOOLTIP_CHILD_PROGRESS, WM_LABEL_TOOLTIP_CHILD_REWARDS})
        if (const uint32_t section = content ? FrameGetChild(content, code) : 0)
            sections = sections || FrameIsShown(section);
    if (!sections) {
        // tip may be 0 here, when the tooltip could not be created.
        FrameDestroyIfValid(tip);
        return;
    }
    WorldMapGetEnv()->Line("Vl2: the world map shows a map label's tooltip");
}

void WmMapLabelProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWmMapLabel>::Proc(hdr, in, out); }

// ---- the tooltip ----

void CWmMapLabelTooltip::OnCreate(void* createParam) {
    if (!createParam)
        return;
    const auto* params = static_cast<const WmMapLabelTooltipParams*>(createParam);
    // Held in a local so that the words outlive the create call that takes a pointer to them.
    const TextCoded name = TextEncodeStr(params->nameTextId);
    const uint32_t section = FrameCreate(m_frameId, LABEL_CHILD_STYLES, WM_LABEL_TOOLTIP_CHILD_PROGRESS,
                                         WmTooltipSectionProc, const_cast<char16_t*>(name.words));
    // Failing here also leaves out the reward section, and the label then finds nothing shown and
    // closes the tooltip.
    if (!section)
        return;
    auto* progress = static_cast<CWmTooltipSection*>(FrameGetInstance(section));
    // The section's title names the map: the view does not name it again.
    const uint32_t view =
        progress->CreateContent(LABEL_CHILD_STYLES | Progress::PR_STYLE_NO_NAME, Progress::PrWorldMapProc, nullptr);
    bool content = false;
    if (view) {
        auto* map = static_cast<Progress::CPrWorldMap*>(FrameGetInstance(view));
        // The map has to be set before HasContent is asked, since the view was created without
        // one.
        map->SetMap(params->mapId);
        content = map->HasContent();
    }
    // An empty section is hidden, not destroyed: it then takes no room in OnArrange and does not
    // count for the label.
    FrameShow(section, content);
    // The map's reward track while it has a reward left for the player.
    if (!WmHasRewardsLeft(params->mapId))
        return;
    const TextCoded title = TextEncodeStr(WM_TEXT_REWARDS_SECTION);
    const uint32_t rewards = FrameCreate(m_frameId, LABEL_CHILD_STYLES, WM_LABEL_TOOLTIP_CHILD_REWARDS,
                                         WmTooltipSectionProc, const_cast<char16_t*>(title.words));
    // The label's params are passed straight on. That works because CWmRewardTrackInfo reads the
    // map id in its OnCreate and keeps no pointer.
    if (rewards)
        static_cast<CWmTooltipSection*>(FrameGetInstance(rewards))
            ->CreateContent(LABEL_CHILD_STYLES, WmRewardTrackInfoProc, const_cast<WmMapLabelTooltipParams*>(params));
}

void CWmMapLabelTooltip::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f progress = FrameGetShownNativeSize(FrameGetChild(m_frameId, WM_LABEL_TOOLTIP_CHILD_PROGRESS));
    const Coord2f rewards = FrameGetShownNativeSize(FrameGetChild(m_frameId, WM_LABEL_TOOLTIP_CHILD_REWARDS));
    // Both sections as wide as the wider, at least 250: an item card is
    // not squeezed under a narrow progress view.
    const float width = std::max({WM_LABEL_TOOLTIP_MIN_WIDTH, progress.x, rewards.x});
    // A progress section of 180 by 90 over a reward section of 220 by 300 gives a height of 90 +
    // 10 + 300 = 400, at the least width of 250.
    const float height = progress.y + (rewards.y > 0 ? SECTION_GAP + rewards.y : 0.0f);
    *record->nativeSize = {progress.y > 0 || rewards.y > 0 ? width : 0.0f, height};
}

void CWmMapLabelTooltip::OnArrange(FrameArrangeRecord* record) {
    // y grows upwards, so the column is filled from the height down. At height 400, a section 90
    // high covers 310 to 400, and after the gap of 10 one 300 high covers 0 to 300. A hidden
    // section moves top by nothing.
    float top = record->height;
    for (uint32_t code : {WM_LABEL_TOOLTIP_CHILD_PROGRESS, WM_LABEL_TOOLTIP_CHILD_REWARDS})
        if (const uint32_t child = FrameGetChild(m_frameId, code); child && FrameIsShown(child)) {
            const float h = FrameGetNativeSize(child).y;
            FrameSetPosSize(child, {0, top - h}, {record->width, h});
            top -= h + SECTION_GAP;
        }
}

void WmMapLabelTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmMapLabelTooltip>::Proc(hdr, in, out);
}

// ---- the reward track ----

bool WmHasRewardsLeft(uint32_t mapId) {
    WmMapRewards rewards;
    // next is an index into items, so next equal to the count means the track is used up: 4 items
    // with next 3 have one left, with next 4 none.
    return WorldMapGetEnv()->GetMapRewards(mapId, &rewards) && rewards.next < rewards.items.Count();
}

void CWmRewardTrackInfo::OnCreate(void* createParam) {
    const auto* params = static_cast<const WmMapLabelTooltipParams*>(createParam);
    WmMapRewards rewards;
    // Tests the same condition as WmHasRewardsLeft on its own copy of the data, which keeps the
    // index below in range however this frame was created.
    if (!params || !WorldMapGetEnv()->GetMapRewards(params->mapId, &rewards) ||
        rewards.next >= rewards.items.Count())
        return;
    // Items are told apart by pointer. For a track A, B, A, C with next at the first A, the others
    // are B and C: the second A is skipped, while a B listed twice would get two cards.
    const void* next = rewards.items[rewards.next];
    RewardsHeading(m_frameId, WM_REWARDS_CHILD_TITLE, WM_TEXT_REWARDS_NEXT);
    // A reward without an item has no card.
    if (next)
        RewardCard(m_frameId, WM_REWARDS_CHILD_NEXT, next);
    // Every reward of the track that is another item, in track order.
    for (const void* item : rewards.items)
        if (item && item != next)
            RewardCard(m_frameId, WM_REWARDS_CHILD_OTHER_FIRST + m_others++, item);
    // Made last because the number of others is known only after the loop. It still stands above
    // their cards, since the row list sets the order.
    if (m_others)
        RewardsHeading(m_frameId, WM_REWARDS_CHILD_OTHERS_HEADING, WM_TEXT_REWARDS_OTHERS);
}

void CWmRewardTrackInfo::OnMeasure(FrameMeasureRecord* record) {
    // A column: the heading, 10, the next reward; then 10, the others'
    // heading, 10 and their rows.
    Coord2f size{0, 0};
    // With 20 high headings, a 60 high next card and one other card 50 high, the height is 20 +
    // (10 + 60) + (10 + 20) + (10 + 3 + 50 + 3) = 186.
    ForEachRewardRow(m_others, [&](const RewardRow& row) {
        const Coord2f child = FrameGetShownNativeSize(FrameGetChild(m_frameId, row.code));
        size.x = std::max(size.x, row.padLeft + child.x);
        size.y += row.gap + row.padTop + child.y + row.padBottom;
    });
    *record->nativeSize = size;
}

void CWmRewardTrackInfo::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    ForEachRewardRow(m_others, [&](const RewardRow& row) {
        const uint32_t child = FrameGetChild(m_frameId, row.code);
        const Coord2f size = FrameGetShownNativeSize(child);
        // Gap and padding are taken off even when the row's child is missing, just as OnMeasure
        // counted them. From 186 the rows of that example start at y 166, 96, 66 and 3, and the
        // last padding brings top to 0.
        top -= row.gap + row.padTop;
        if (child && FrameIsShown(child))
            FrameSetPosSize(child, {row.padLeft, top - size.y},
                            {std::min(size.x, std::max(0.0f, record->width - row.padLeft)), size.y});
        top -= size.y + row.padBottom;
    });
}

void WmRewardTrackInfoProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmRewardTrackInfo>::Proc(hdr, in, out);
}

// ---- sections ----

void CWmTooltipSection::OnCreate(void* createParam) {
    const uint32_t title = FrameCreate(m_frameId, LABEL_CHILD_STYLES, WM_SECTION_CHILD_TITLE, CtlTextProc, nullptr);
    CtlTextSetFont(title, TITLE_STYLE_FONT);
    const auto* coded = static_cast<const char16_t*>(createParam);
    // A null or empty title leaves the text unset; the title row keeps its 30 units all the same.
    if (coded && coded[0])
        CtlTextSetCodedText(title, coded);
}

uint32_t CWmTooltipSection::CreateContent(uint32_t styles, FrameProc proc, void* createParam) {
    // The old content goes first because the new one takes the same child code.
    if (const uint32_t old = FrameGetChild(m_frameId, WM_SECTION_CHILD_CONTENT))
        FrameDestroy(old);
    const uint32_t content = FrameCreate(m_frameId, styles, WM_SECTION_CHILD_CONTENT, proc, createParam);
    // The section's size depends on its content, so it has to be measured again after each change.
    Rebuild();
    return content;
}

void CWmTooltipSection::OnMeasure(FrameMeasureRecord* record) {
    // Padding 5 left, right and top; a 30-unit title row; 5 more and the content.
    const Coord2f title = FrameGetShownNativeSize(FrameGetChild(m_frameId, WM_SECTION_CHILD_TITLE));
    const Coord2f content = FrameGetShownNativeSize(FrameGetChild(m_frameId, WM_SECTION_CHILD_CONTENT));
    const float width = std::max(title.x, content.x) + 2 * SECTION_PAD;
    // A title 120 wide over content of 200 by 80 gives 210 by 5 + 30 + 5 + 80 = 120; without
    // content the height is 35. No padding is added below the content.
    const float height = SECTION_PAD + WM_SECTION_HEADER + (content.y > 0 ? SECTION_PAD + content.y : 0.0f);
    *record->nativeSize = {width, height};
}

void CWmTooltipSection::OnArrange(FrameArrangeRecord* record) {
    float top = record->height - SECTION_PAD;
    const float width = std::max(0.0f, record->width - 2 * SECTION_PAD);
    if (const uint32_t title = FrameGetChild(m_frameId, WM_SECTION_CHILD_TITLE)) {
        const Coord2f size = FrameGetNativeSize(title);
        // Centres the title in its row. At height 120 the row spans 85 to 115, and a title 18 high
        // is placed at 115 - 24 = 91, leaving 6 above and below.
        FrameSetPosSize(title, {SECTION_PAD, top - (WM_SECTION_HEADER + size.y) * 0.5f},
                        {std::min(size.x, width), size.y});
    }
    // Steps over the title row and the padding below it: from 115 to 80 in that example, so
    // content 80 high ends exactly at y 0.
    top -= WM_SECTION_HEADER + SECTION_PAD;
    if (const uint32_t content = FrameGetChild(m_frameId, WM_SECTION_CHILD_CONTENT)) {
        const Coord2f size = FrameGetNativeSize(content);
        // The content gets the full inner width, while the title above keeps its own when it fits.
        FrameSetPosSize(content, {SECTION_PAD, top - size.y}, {width, size.y});
    }
}

void CWmTooltipSection::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    CtlArtBeginContent(m_frameId);
    WmDrawSectionArt(m_frameId, static_cast<const FrameContentRecord*>(in)->rect);
}

void WmDrawSectionArt(uint32_t frameId, const Rect2f& r) {
    // Written as negated comparisons so that a NaN edge is turned away along with an empty or
    // reversed rectangle.
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0))
        return;
    const uint32_t art = WM_SECTION_ART;
    // The section art repeated at its own size, then the darker header band.
    FrameContentParams params;
    params.SetLayer(0);
    params.SetColor(WM_SECTION_COLOR);
    params.SetModelRect(r);
    params.materialDims = {SECTION_ART_SIZE, SECTION_ART_SIZE};
    // One unit of texture is 1024 units of frame: a rectangle of 512 by 256 shows half the art
    // across and a quarter of it down, and sizes over 1024 go past 1 and repeat.
    params.SetTextureRects({0, 0, (r.x1 - r.x0) / SECTION_ART_SIZE, (r.y1 - r.y0) / SECTION_ART_SIZE});
    CtlArtAddQuad(frameId, &params, WM_SECTION_ART_SHADER, &art, 1);
    // The header is at the high y end: a rectangle from 0 to 120 has its band from 90 to 120. One
    // of 30 or less is all header, which keeps the band inside the rectangle.
    const float bottom = r.y1 - r.y0 > WM_SECTION_HEADER ? r.y1 - WM_SECTION_HEADER : r.y0;
    FrameContentParams header;
    header.SetLayer(1);
    header.SetColor(WM_SECTION_HEADER_COLOR);
    header.SetModelRect({r.x0, bottom, r.x1, r.y1});
    header.materialDims = {SECTION_ART_SIZE, SECTION_ART_SIZE};
    // Starts at the band's own offset in the backdrop's mapping, not at 0, so the pattern runs on
    // across the edge between the two.
    header.SetTextureRects({0, (bottom - r.y0) / SECTION_ART_SIZE, (r.x1 - r.x0) / SECTION_ART_SIZE, (r.y1 - r.y0) / SECTION_ART_SIZE});
    CtlArtAddQuad(frameId, &header, WM_SECTION_ART_SHADER, &art, 1);
    FrameContentParams border;
    // The border has a layer above the header's 1 and the backdrop's 0, as it runs along the edges
    // of both.
    border.SetLayer(2);
    border.SetColor(WM_SECTION_BORDER_COLOR);
    border.SetModelRect(r);
    border.materialDims = UI_COMMON_BORDER_DIMS;
    UiCommonAddTiledEdgesAll(frameId, border, UiCommonArt{UI_COMMON_BORDER_SHADER, {UI_COMMON_BORDER_FILE}, 1});
}

void WmTooltipSectionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmTooltipSection>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
