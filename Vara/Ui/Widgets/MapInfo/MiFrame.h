#pragma once
// The map info frame: a panel with the map's name and its reward progress
// bars (the map's reward coordinator; on world-versus-world maps the
// participation and the reward track), with a close button. The gameplay
// HUD has one and the map info anchor opens another under the pointer.
// Measured at least 250 units wide; the top 30 units (the title row) are
// darkened over the tiled backdrop, a black tiled border runs round it.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::MapInfo {

constexpr uint32_t MI_FRAME_CHILD_TITLE = 0, MI_FRAME_CHILD_CLOSE = 5;
constexpr uint32_t MI_FRAME_NOTIFY_CLOSE = 3;
constexpr float MI_FRAME_MIN_WIDTH = 250.0f, MI_FRAME_TITLE_HEIGHT = 30.0f;
constexpr uint32_t MI_FRAME_ART_BACKDROP = 197293, MI_FRAME_ART_BORDER = 197167;
constexpr uint32_t MI_FRAME_ART_CLOSE = 197301, MI_FRAME_ART_CLOSE_HOVER = 197302;
constexpr uint32_t MI_FRAME_COLOR_BACKDROP = 0xE6808080, MI_FRAME_COLOR_TITLE_BAND = 0xF5000000;
constexpr uint32_t MI_FRAME_COLOR_BORDER = 0xFF000000;
// The title on world-versus-world maps other than the hub.
constexpr uint32_t MI_FRAME_TEXT_WVW = 291414;

// What the map info reads of the game: the season's active reward
// coordinator, the current map as world-versus-world (and its hub), an
// active world-versus-world reward track, and the current map's coded name.
// The defaults ask the mission context; this client's season context has
// no reward coordinator and its reward-track manager no world-versus-world
// track, so neither is ever active by default. Tests install their own.
struct MiInfoSources {
    bool (*hasCoordinator)() = nullptr;
    bool (*mapIsWvw)() = nullptr;
    bool (*mapIsWvwHub)() = nullptr;
    bool (*wvwTrackActive)() = nullptr;
    const char16_t* (*mapName)() = nullptr;  // coded; null: the world map env's
};
void MiInfoSetSources(const MiInfoSources& sources);
// Whether the map info has something to show: an active coordinator, or a
// world-versus-world map with its reward track.
bool MiInfoAvailable();

void MiFrameProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiFrame final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MiFrameProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    bool IsMapInfoHidden() const { return !MiInfoAvailable(); }

private:
    void Draw(const Rect2f& rect);
};

}  // namespace Ui::MapInfo
