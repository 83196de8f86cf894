#pragma once
// The world-map progress view: a map's name, its completion bar and one
// entry per completion category the map has (icon, done / total), in two
// columns. Pointing at an entry highlights that category's markers on the
// world map and opens the entry's tooltip; the view fades to 30 % while
// the pointer is away. The world map shows two (its current map's, and one
// given no map). What it reads of the game goes through the world map's
// env. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/Common/Common.h"

class WmmMarker;

namespace Ui::Progress {

// Children: the name, the bar, then the entries' codes.
constexpr uint32_t PR_CHILD_NAME = 0;
constexpr uint32_t PR_CHILD_BAR = 1;
constexpr uint32_t PR_CHILD_TASKS = 2;
constexpr uint32_t PR_CHILD_POI1 = 3;
constexpr uint32_t PR_CHILD_POI0 = 4;
constexpr uint32_t PR_CHILD_CHALLENGES = 5;
constexpr uint32_t PR_CHILD_POI3 = 6;
constexpr uint32_t PR_CHILD_ENTRY_FIRST = PR_CHILD_TASKS, PR_CHILD_ENTRY_END = PR_CHILD_POI3 + 1;
constexpr uint32_t PR_ENTRY_CHILD_TEXT = 1;
// A view made without the map's name.
constexpr uint32_t PR_STYLE_NO_NAME = 512;
constexpr uint32_t PR_TEXT_COUNT = 46678;  // "%num1% / %num2%"
constexpr float PR_MIN_WIDTH = 203.0f;
constexpr float PR_GAP = 10.0f;
constexpr float PR_ICON_SIZE = 32.0f;
constexpr float PR_FADE_SMOOTH = 0.3f;
constexpr float PR_FADE_AWAY = 0.3f;

// An entry's category: its icon, its tooltip, the (done, total) pair.
struct PrCategory {
    uint32_t childCode;
    uint32_t icon;
    uint32_t tooltip;
    uint32_t UiMapCompletion::*done;
    uint32_t UiMapCompletion::*total;
};
// In the order the view makes them.
extern const PrCategory PR_CATEGORIES[5];

// Whether a marker of the model belongs to the entry's category (child
// codes PR_CHILD_TASKS .. PR_CHILD_POI3).
bool PrMarkerMatches(uint32_t childCode, const WmmMarker& marker);

void PrWorldMapProc(const FrameMsgHeader* hdr, void* in, void* out);
void PrWorldMapEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class IPrEntryNotify {
public:
    virtual void HighlightCategory(uint32_t childCode, bool on) = 0;

protected:
    ~IPrEntryNotify() = default;
};

class CPrWorldMapEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = PrWorldMapEntryProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void SetEntry(uint32_t icon, uint32_t tooltipTextId, uint32_t done, uint32_t total);
    uint32_t GetIcon() const { return m_icon; }

private:
    IPrEntryNotify* m_notify = nullptr;
    uint32_t m_icon = 0;
    uint32_t m_tooltip = 49789;
};

class CPrWorldMap final : public CtlInstanceBase, private IPrEntryNotify {
public:
    static constexpr FrameProc FRAME_PROC = PrWorldMapProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // false for a character held by level restriction 22, else whether any
    // category has an entry.
    bool HasContent() const;
    // Builds the view for the map (0: none); the same map again keeps it.
    void SetMap(uint32_t mapId);
    // The opacity the owner gives the view (its own fade multiplies it).
    void SetOuterOpacity(float opacity);
    float GetFade() const { return m_fade; }
    float GetFadeTarget() const { return m_fadeTarget; }
    void HighlightCategory(uint32_t childCode, bool on) override;

private:
    void Advance(float seconds);
    void ApplyOpacity();

    float m_fade = 1.0f, m_fadeTarget = 1.0f, m_fadeVelocity = 0.0f;
    float m_outer = 1.0f;
    uint32_t m_mapId = 0;
    bool m_mapSet = false;
};

// Makes a view as the owner's child.
CPrWorldMap* PrWorldMapCreate(uint32_t ownerId, uint32_t childCode, uint32_t style);

}  // namespace Ui::Progress
