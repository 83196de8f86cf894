#pragma once
// The map info anchor: a 64 x 64 button of the gameplay HUD beside the compass,
// shown while the current map has reward progress to show. Hovering it or
// clicking it open slides in a map info frame (child 2): it fades in over
// 0.15 s and out over 0.05 s. Its image shows whether it is open (880328),
// under the pointer (880327) or neither (880326), at full opacity when open
// or hovered and 0.6 otherwise. It follows the reward context: a
// coordinator's progress shows it, its end or the context's reset hides it
// again. Message 77 with a non-zero value moves the
// image and the frame to the anchor's top edge (the compass at the top).
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Reward/RewCliContext.h"

namespace Ui::MapInfo {

constexpr uint32_t MI_ANCHOR_CHILD_IMAGE = 1, MI_ANCHOR_CHILD_FRAME = 2;
constexpr uint32_t MI_ANCHOR_ART = 880326, MI_ANCHOR_ART_HOVER = 880327, MI_ANCHOR_ART_OPEN = 880328;
constexpr float MI_ANCHOR_SIZE = 64.0f, MI_ANCHOR_IMAGE = 35.0f, MI_ANCHOR_IMAGE_INSET = 5.0f;
constexpr float MI_ANCHOR_FADE_IN = 0.15f, MI_ANCHOR_FADE_OUT = 0.05f, MI_ANCHOR_DIM = 0.6f;
constexpr uint32_t MI_ANCHOR_FRAME_STYLE = 48;

void MiAnchorProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiAnchor final : public CtlInstanceBase, private RewClient::IRewardContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = MiAnchorProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The shown state again (the map info's sources changed).
    void Update() { Refresh(); }
    void SetAlternatePlacement(bool on);
    void SetOpen(bool open);
    bool IsOpen() const { return (m_flags & FLAG_OPEN) != 0; }
    bool IsHovered() const { return (m_flags & FLAG_HOVER) != 0; }
    float GetFrameFade() const { return m_fade; }
    float GetFadeTarget() const { return m_fadeTarget; }
    uint32_t GetArt() const { return m_art; }
    // Fade restarts so far (a fade already above 0.99 is not restarted).
    uint32_t GetFadeStarts() const { return m_fadeStarts; }

    static constexpr uint32_t FLAG_ALTERNATE = 0x1, FLAG_HOVER = 0x2, FLAG_OPEN = 0x4;

private:
    void Refresh();
    void Advance(float seconds);
    void OnRewardChanged() override { Refresh(); }
    void OnRewardProgress(const RewClient::RewardReport&, bool) override { Refresh(); }
    void OnRewardResultDone(const RewClient::RewardResult&, bool) override { Refresh(); }
    void OnRewardReset() override { Refresh(); }

    RewClient::CContext* m_rewards = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_art = 0;
    float m_fade = 0, m_fadeTarget = 0, m_fadeRate = 0;
    uint32_t m_fadeStarts = 0;
};

}  // namespace Ui::MapInfo
