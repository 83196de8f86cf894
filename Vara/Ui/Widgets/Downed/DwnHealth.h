#pragma once
// The downed state's widgets in the middle of the screen, made by the
// gameplay scene's downed manager:
// - the banner (DwnHealthBannerProc): a title plate that wipes in, stays a
//   second and wipes out, then ends itself; the create parameter is the
//   character's agent id, style 0x800 the drowning title, 0x400 the
//   alternate plate;
// - the downed health bar (DwnHealthProc): the bar's frame, its groove, the
//   fill of the character's health, the downed icon at its left and, but
//   under style 0x400 (the floating info bar's), the state text (downed,
//   drowning, defeated). It wipes in when made and again on FRAME_MSG_EX.
//   Health and its maximum are the server's: a character without a health
//   record, or with a maximum of 0, shows an empty bar.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

constexpr uint32_t DWN_HEALTH_ART_FRAME = 197594, DWN_HEALTH_ART_GROOVE = 197595, DWN_HEALTH_ART_FILL = 197596,
                   DWN_HEALTH_ART_ICON = 197593;
constexpr uint32_t DWN_BANNER_ART = 197591, DWN_BANNER_ART_ALTERNATE = 197609;
constexpr float DWN_HEALTH_WIDTH = 359, DWN_HEALTH_HEIGHT = 61;
constexpr float DWN_BANNER_WIDTH = 512, DWN_BANNER_HEIGHT = 128;

// The styles the manager and the info bar make them with.
constexpr uint32_t DWN_STYLE_ALTERNATE = 0x400, DWN_STYLE_WATER = 0x800;
// The titles: downed, drowning (in water), defeated.
constexpr uint32_t DWN_TEXT_DOWNED = 49269, DWN_TEXT_DROWNING = 46303, DWN_TEXT_DEFEATED = 46483;
constexpr uint32_t DWN_BANNER_CHILD_TEXT = 0, DWN_HEALTH_CHILD_TEXT = 2;
// The health bar's death-breakdown button and its attention animation:
// shown to the controlled character defeated on a map of a mode other than
// the default; a click toggles the death breakdown (dialog 13).
constexpr uint32_t DWN_HEALTH_CHILD_ATTENTION = 0, DWN_HEALTH_CHILD_BUTTON = 1;
constexpr uint32_t DWN_HEALTH_TEXT_BUTTON = 47675;
// How long the banner and the rally notice stay between their wipes.
constexpr float DWN_NOTICE_HOLD_SECONDS = 1.0f;

// The text of the health bar's state: defeated, else drowning, else downed.
uint32_t DwnHealthStateText(uint32_t lifeState, bool inWater);

void DwnHealthBannerProc(const FrameMsgHeader* hdr, void* in, void* out);
void DwnHealthProc(const FrameMsgHeader* hdr, void* in, void* out);

// A plate with one text that wipes in, holds, wipes out and ends itself:
// the banner and the rally notice.
class CDwnNoticeBase : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }
    float GetOpacity() const;

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    struct Look {
        float wipeIn, wipeOut;
        Coord2f size;
        uint32_t art;
        uint32_t text;
        int32_t font;
    };
    void Start(const Look& look);

private:
    void OnWipeStateChanged(uint32_t prevState) override;
    void OnWipeTweensChanged(float prevInTween, float prevOutTween) override;

    CWipeTransition m_wipe;
    Look m_look{};
    bool m_ended = false;
};

class CDwnHealthBanner final : public CDwnNoticeBase {
public:
    static constexpr FrameProc FRAME_PROC = DwnHealthBannerProc;
    void OnCreate(void* createParam) override;
};

class CDwnHealth final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr FrameProc FRAME_PROC = DwnHealthProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetCharacter() const { return m_character; }
    // The fill of the last draw (-1: nothing drawn).
    float GetDrawnFill() const { return m_drawnFill; }
    uint32_t GetStateText() const { return m_stateText; }
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }
    float GetFade() const;
    // The death-breakdown button, 0 while there is none.
    uint32_t GetButton() const { return FrameGetChild(m_frameId, DWN_HEALTH_CHILD_BUTTON); }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    void RefreshText();
    void RefreshButton();
    void OnWipeStateChanged(uint32_t prevState) override { (void)prevState; }
    void OnWipeTweensChanged(float prevInTween, float prevOutTween) override;

    CWipeTransition m_wipe;
    uint32_t m_character = 0;
    uint32_t m_stateText = 0;
    float m_drawnFill = -1;
    bool m_buttonShown = false;
};

}  // namespace Ui
