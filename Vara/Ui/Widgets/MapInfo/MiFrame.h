#pragma once
// The map info frame: a panel with the map's name and its reward progress
// bars (the map's reward coordinator; on world-versus-world maps the
// participation and the reward track), with a close button. The gameplay
// HUD has one and the map info anchor opens another under the pointer.
// Measured at least 250 units wide; the top 30 units (the title row) are
// darkened over the tiled backdrop, a black tiled border runs round it.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Reward/RewCliContext.h"

namespace Ui::MapInfo {

class CMiProgressBar;

constexpr uint32_t MI_FRAME_CHILD_TITLE = 0, MI_FRAME_CHILD_BAR_FIRST = 1, MI_FRAME_CHILD_BAR_SECOND = 2;
// On world-versus-world maps: the participation and the reward track.
constexpr uint32_t MI_FRAME_CHILD_BAR_PARTICIPATION = 3, MI_FRAME_CHILD_BAR_TRACK = 4;
constexpr uint32_t MI_FRAME_CHILD_CLOSE = 5;
constexpr uint32_t MI_FRAME_NOTIFY_CLOSE = 3;
constexpr float MI_FRAME_MIN_WIDTH = 250.0f, MI_FRAME_TITLE_HEIGHT = 30.0f;
constexpr uint32_t MI_FRAME_ART_BACKDROP = 197293, MI_FRAME_ART_BORDER = 197167;
constexpr uint32_t MI_FRAME_ART_CLOSE = 197302, MI_FRAME_ART_CLOSE_HOVER = 197301;
constexpr uint32_t MI_FRAME_COLOR_BACKDROP = 0xE6808080, MI_FRAME_COLOR_TITLE_BAND = 0xF5000000;
constexpr uint32_t MI_FRAME_COLOR_BORDER = 0xFF000000;
// The title on world-versus-world maps other than the hub.
constexpr uint32_t MI_FRAME_TEXT_WVW = 291414;
// The coordinator bars' texts: the first bar's header and its line, the
// current tier's header ("%str1%"), the next tier's header after a current
// one or before any, the title with a tier reached ("%str1%: %num1%"), the
// second bar's title; a coloured header ("<c=%str1%>%str2%</c>") and the
// line break between parts.
constexpr uint32_t MI_FRAME_TEXT_COORDINATOR = 631926, MI_FRAME_TEXT_COORDINATOR_LINE = 632558;
constexpr uint32_t MI_FRAME_TEXT_CURRENT_TIER = 632306, MI_FRAME_TEXT_NEXT_TIER = 634540;
constexpr uint32_t MI_FRAME_TEXT_FIRST_TIER = 634342, MI_FRAME_TEXT_TIER_TITLE = 631994;
constexpr uint32_t MI_FRAME_TEXT_SECOND = 629938;
constexpr uint32_t MI_FRAME_TEXT_HEADER = 47773, MI_FRAME_TEXT_BREAK = 49806;
// The second bar's range: configuration entry 474, at least 100.
constexpr uint32_t MI_FRAME_CONFIG_MAX_PROGRESS = 474;
constexpr float MI_FRAME_MIN_MAX_PROGRESS = 100.0f;
// The pips the first bar's next pip is looked among (the tiers' kind).
constexpr uint32_t MI_FRAME_PIP_KIND = 2;

// A coordinator's entry as the map info reads it: its points, kind, name
// text and quality.
struct MiCoordinatorEntry {
    float amount;
    uint32_t kind, nameText, quality;
};
// The active coordinator: its record, the points, their maximum and the
// server's second value. Entries, when given, stand for the record's own.
struct MiCoordinatorInfo {
    const void* record = nullptr;
    float progress = 0, maximum = 0, second = 0;
    const MiCoordinatorEntry* entries = nullptr;
    unsigned entryCount = 0;
};
// A coordinator's entries with the tier reached (-1 none) and the next (-1
// none) among those of kind 1, and how many were reached.
struct MiCoordinatorTiers {
    TArray<MiCoordinatorEntry> entries;
    int32_t current = -1, next = -1;
    uint32_t reached = 0;
};
void MiCoordinatorReadTiers(const MiCoordinatorInfo& info, MiCoordinatorTiers* out);
// The second bar's range: configuration entry 474, of which a value below
// 100 (or none) is read as 100.
float MiCoordinatorMaxProgress();
float MiClampMaxProgress(float value);

// What the map info reads of the game: the season's active reward
// coordinator, the current map as world-versus-world (and its hub), an
// active world-versus-world reward track, and the current map's coded name.
// The defaults ask the mission context; this client's season context has
// The coordinator is the reward context's (the game server's 940 names it and
// its points, 939 ends it); the world-versus-world track is the controlled
// player's reward-track manager's track of slot 1. Tests install their own.
struct MiInfoSources {
    bool (*hasCoordinator)() = nullptr;
    bool (*coordinator)(MiCoordinatorInfo* out) = nullptr;  // null: the reward context's
    bool (*mapIsWvw)() = nullptr;
    bool (*mapIsWvwHub)() = nullptr;
    bool (*wvwTrackActive)() = nullptr;
    const char16_t* (*mapName)() = nullptr;  // coded; null: the world map env's
};
void MiInfoSetSources(const MiInfoSources& sources);
// Whether the map info has something to show: an active coordinator, or a
// world-versus-world map with its reward track.
bool MiInfoAvailable();
// The active coordinator; false without one.
bool MiInfoGetCoordinator(MiCoordinatorInfo* out);
// Whether the current map is a world-versus-world one (its hub among them),
// through the installed sources.
bool MiInfoMapIsWvw();

void MiFrameProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiFrame final : public CtlInstanceBase, private RewClient::IRewardContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = MiFrameProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    bool IsMapInfoHidden() const { return !MiInfoAvailable(); }
    // The coordinator's state again: the bars rebuilt for a new coordinator
    // (or none), else refreshed. The reward context's notifications come here.
    void Update();
    void Refresh();
    CMiProgressBar* GetBar(uint32_t childCode) const;

private:
    void RebuildBars();
    void OnRewardChanged() override { Refresh(); }
    void OnRewardProgress(const RewClient::RewardReport&, bool) override { Update(); }
    void OnRewardResultDone(const RewClient::RewardResult&, bool) override { RebuildBars(); }
    void OnRewardReset() override { RebuildBars(); }

    RewClient::CContext* m_rewards = nullptr;
    const void* m_barsFor = nullptr;
    TArray<char16_t> m_text{128};
};

}  // namespace Ui::MapInfo
