#pragma once
// The rally of a defeated player, made by the gameplay scene's downed
// manager:
// - the rally notice (DwnRallyNoticeProc): a plate with its text that wipes
//   in, stays a second, wipes out and ends itself, raised when a character
//   rallies;
// - the rally button (DwnRallyProc): a plate with an icon and its text; the
//   icon alone takes the pointer, and a left click on it sends the defeated player's way out (the PvP game's request
//   in a map of another mode, else the point-of-interest context's rally,
//   else the controlled character's release of its defeat). It wipes in
//   when made and again on FRAME_MSG_EX, and out on a close request.
// Client context thread only.

#include <cstdint>

#include "Vara/Ui/Widgets/Downed/DwnHealth.h"

namespace Ui {

constexpr uint32_t DWN_RALLY_NOTICE_ART = 197612, DWN_RALLY_ART = 197606;
constexpr uint32_t DWN_RALLY_ICON = 197603, DWN_RALLY_ICON_HOVER = 197604, DWN_RALLY_ICON_PRESSED = 197605;
constexpr uint32_t DWN_TEXT_RALLY_NOTICE = 47813, DWN_TEXT_RALLY = 48656;
constexpr float DWN_RALLY_NOTICE_WIDTH = 512, DWN_RALLY_NOTICE_HEIGHT = 256;
// The button's artwork and its size on screen, two thirds of it.
constexpr float DWN_RALLY_ART_WIDTH = 256, DWN_RALLY_ART_HEIGHT = 64;
constexpr float DWN_RALLY_WIDTH = DWN_RALLY_ART_WIDTH * 2 / 3, DWN_RALLY_HEIGHT = DWN_RALLY_ART_HEIGHT * 2 / 3;
constexpr uint32_t DWN_RALLY_CHILD_TEXT = 0;
// The game-wide message the point-of-interest rally is broadcast with.
constexpr uint32_t DWN_RALLY_POI_MSG = 0x1000001B;

// The icon's rectangle in a button of the given size.
Rect2f DwnRallyIconRect(float width, float height);

void DwnRallyNoticeProc(const FrameMsgHeader* hdr, void* in, void* out);
void DwnRallyProc(const FrameMsgHeader* hdr, void* in, void* out);

class CDwnRallyNotice final : public CDwnNoticeBase {
public:
    static constexpr FrameProc FRAME_PROC = DwnRallyNoticeProc;
    void OnCreate(void* createParam) override;
};

class CDwnRally final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr FrameProc FRAME_PROC = DwnRallyProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    bool IsPressed() const { return m_pressed; }
    bool IsHovered() const { return m_hovered; }
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }
    float GetFade() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    void Act();
    void OnWipeStateChanged(uint32_t prevState) override { (void)prevState; }
    void OnWipeTweensChanged(float prevInTween, float prevOutTween) override;

    CWipeTransition m_wipe;
    bool m_pressed = false;
    bool m_hovered = false;
};

}  // namespace Ui
