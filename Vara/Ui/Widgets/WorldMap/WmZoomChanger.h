#pragma once
// The world map's zoom bar: a more-detail button on top, thirteen ticks for
// the levels 0, 0.25, ... 3 (tick i stands for level i / 4) and a
// less-detail button at the bottom. A click on a button steps the level by
// a quarter about the view's centre; held past 0.2 s it zooms on at 4
// levels a second; a click on a tick zooms to its level. The tick nearest
// the shown level is drawn largest. Child 6 of the world map. Client
// context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"

namespace Ui::WorldMap {

constexpr uint32_t WM_ZOOM_CHILD_MORE_DETAIL = 0;
constexpr uint32_t WM_ZOOM_CHILD_LESS_DETAIL = 1;
constexpr uint32_t WM_ZOOM_CHILD_FIRST_TICK = 2;
constexpr uint32_t WM_ZOOM_TICK_COUNT = 13;
constexpr uint32_t WM_ZOOM_TIMER_HELD = 0;
constexpr float WM_ZOOM_HELD_SECONDS = 0.2f;
constexpr float WM_ZOOM_HELD_RATE = 4.0f;  // levels a second
constexpr float WM_ZOOM_STEP = 0.25f;
// The art: each button's normal, hover, pushed and disabled icons, and the tick's.
constexpr uint32_t WM_ZOOM_ART_MORE_DETAIL[4] = {197404, 197406, 197407, 197405};
constexpr uint32_t WM_ZOOM_ART_LESS_DETAIL[4] = {197408, 197410, 197411, 197409};
constexpr uint32_t WM_ZOOM_ART_TICK = 197414;

// The scale a tick is drawn at for the continuous level (1 to 1.75).
float WmZoomTickScale(uint32_t tickIndex, float level, bool hovered);

void WmZoomChangerProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmZoomTickProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmZoomTick final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmZoomTickProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void Init(WorldMapManagers::CWmRenderManager* manager, uint32_t tickIndex);
    float GetScale() const;

private:
    WorldMapManagers::CWmRenderManager* m_manager = nullptr;
    uint32_t m_tickIndex = ~0u;
};

class CWmZoomChanger final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmZoomChangerProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void SetManager(WorldMapManagers::CWmRenderManager* manager);
    // The map's level moved: the ticks are drawn again.
    void Refresh();
    // A button's click (child 0 or 1) and the update while one is held.
    void OnButtonClicked(uint32_t childCode);
    void Update(float seconds);
    bool IsUpdating() const { return m_updating; }

private:
    void SetUpdating(bool on);
    bool IsPushed(uint32_t childCode) const;

    WorldMapManagers::CWmRenderManager* m_manager = nullptr;
    bool m_updating = false;
    float m_drawnLevel = -1.0f;
};

}  // namespace Ui::WorldMap
