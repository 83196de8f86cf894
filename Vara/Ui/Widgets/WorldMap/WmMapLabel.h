#pragma once
// The world map's map labels: the item frame that writes a map's name over
// the map (its lines as the label laid them out, in the label's colour) and
// the tooltip it opens while the pointer rests on it: a section titled with
// the map's name holding the map's progress view, shown while the view has
// content, and, while the map's reward track has rewards left for the
// player, a section with the next reward's item card and the track's other
// rewards. Sections (CWmTooltipSection) draw their own backdrop: the
// section art repeated at its size, a darker header band and a tiled
// border. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"

namespace Ui::WorldMap {

enum WmMapLabelChild : uint32_t {
    WM_MAP_LABEL_CHILD_TOOLTIP = 0,
    WM_MAP_LABEL_CHILD_TEXT = 1,
};
enum WmMapLabelTooltipChild : uint32_t {
    WM_LABEL_TOOLTIP_CHILD_PROGRESS = 0,
    WM_LABEL_TOOLTIP_CHILD_REWARDS = 1,
};
enum WmTooltipSectionChild : uint32_t {
    WM_SECTION_CHILD_TITLE = 0,
    WM_SECTION_CHILD_CONTENT = 1,
};
enum WmRewardTrackInfoChild : uint32_t {
    WM_REWARDS_CHILD_TITLE = 0,
    WM_REWARDS_CHILD_OTHERS_HEADING = 1,
    WM_REWARDS_CHILD_NEXT = 2,
    WM_REWARDS_CHILD_OTHER_FIRST = 3,
};
// The reward section's title, the next reward's heading and the heading
// of the track's other rewards.
constexpr uint32_t WM_TEXT_REWARDS_SECTION = 631787, WM_TEXT_REWARDS_NEXT = 587102,
                   WM_TEXT_REWARDS_OTHERS = 588051;
// The item cards' tooltip flags: name, icon and the type's lines only.
constexpr uint32_t WM_REWARDS_CARD_FLAGS = 15274;
constexpr float WM_LABEL_TOOLTIP_MIN_WIDTH = 250.0f;
constexpr float WM_SECTION_HEADER = 30.0f;
constexpr uint32_t WM_SECTION_ART = 197293;
constexpr uint32_t WM_SECTION_ART_SHADER = 23;
constexpr uint32_t WM_SECTION_COLOR = 0xE6808080, WM_SECTION_HEADER_COLOR = 0xF5000000,
                   WM_SECTION_BORDER_COLOR = 0xFF000000;

void WmMapLabelProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmMapLabelTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmTooltipSectionProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmRewardTrackInfoProc(const FrameMsgHeader* hdr, void* in, void* out);

// Whether the map's reward track has a reward left for the player.
bool WmHasRewardsLeft(uint32_t mapId);

// What a map-label item frame shows (its create parameter): the label's
// name, its map and its lines (decoded, one a line).
struct WmMapLabelItem {
    uint32_t nameTextId;
    uint32_t mapId;
    uint32_t color;
    const char16_t* text;  // lines joined by '\n'; copied
};

class CWmMapLabel final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmMapLabelProc;
    // Create param: const WmMapLabelItem*.
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    uint32_t GetMapId() const { return m_mapId; }

private:
    uint32_t m_nameTextId = 0;
    uint32_t m_mapId = 0;
};

// Create param of the tooltip's content.
struct WmMapLabelTooltipParams {
    uint32_t nameTextId;
    uint32_t mapId;
};

class CWmMapLabelTooltip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmMapLabelTooltipProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t, void*, void*) override {}
};

class CWmTooltipSection final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmTooltipSectionProc;
    // Create param: const char16_t*, the coded title.
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // Replaces the content (child 1); its id.
    uint32_t CreateContent(uint32_t styles, FrameProc proc, void* createParam);
    void Rebuild() { FrameInvalidateMeasure(m_frameId); }
};

// The map's reward track (create param: const WmMapLabelTooltipParams*):
// a heading over the next reward's item card and, when the track holds
// other items than that one, a second heading over a card for each of
// them in track order.
class CWmRewardTrackInfo final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmRewardTrackInfoProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t, void*, void*) override {}
    uint32_t GetOtherCount() const { return m_others; }

private:
    uint32_t m_others = 0;
};

// The section art over a rectangle: the backdrop tiled at its own size, the
// top 30 units darkened (the title row), a black tiled border round it;
// the map info frame draws the same.
void WmDrawSectionArt(uint32_t frameId, const Rect2f& rect);

}  // namespace Ui::WorldMap
