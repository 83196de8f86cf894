#pragma once
// The compass's small buttons. The compass button (story, return and
// rotation) tells its notify target its type when clicked; the zoom control
// holds the two zoom buttons, the level-down one above the level-up one,
// which step the compass manager's zoom by one and grey out at the ends of
// its range and while a PvP play area fixes the compass. Each draws its
// state's art (disabled over pressed over hovered) and shows a tooltip
// under the pointer. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"

namespace Ui::Compass {

enum CpButtonType : uint32_t {
    CP_BUTTON_STORY = 0,
    CP_BUTTON_RETURN_ROTATING = 1,
    CP_BUTTON_ROTATION_ON = 2,
    CP_BUTTON_RETURN = 3,
    CP_BUTTON_ROTATION_OFF = 4,
    CP_BUTTON_NONE = 5,
};
enum CpZoomType : uint32_t {
    CP_ZOOM_DOWN = 0,
    CP_ZOOM_UP = 1,
    CP_ZOOM_NONE = 2,
};
enum : uint32_t {
    CP_STATE_DISABLED = 0x1,
    CP_STATE_HOVERED = 0x2,
    CP_STATE_PRESSED = 0x4,
};
constexpr uint32_t CP_ZOOM_CHILD_DOWN = 0, CP_ZOOM_CHILD_UP = 12, CP_BUTTON_CHILD_TOOLTIP = 0;
constexpr float CP_BUTTON_SIZE = 32;

// The art and tooltip text of a state (0: none).
uint32_t CpButtonArt(uint32_t type, uint32_t state);
uint32_t CpButtonTooltipText(uint32_t type);
uint32_t CpZoomButtonArt(uint32_t type, uint32_t state);
uint32_t CpZoomButtonTooltipText(uint32_t type);
// Whether a zoom button is disabled at the level (fixed: both are).
bool CpZoomButtonDisabled(uint32_t type, uint32_t level, bool fixed);

// What the compass buttons tell their notify target (CtlCreateParam's
// notify, or the frame's notify target).
class ICpButtonNotify {
public:
    virtual void OnCompassButton(uint32_t type) = 0;

protected:
    ~ICpButtonNotify() = default;
};

void CpButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpZoomButtonsProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpZoomButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class CCpButton final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = CpButtonProc;

    void SetEnabled(bool enabled);
    void SetType(uint32_t type);
    // The listener told of clicks (the compass).
    void SetListener(ICpButtonNotify* listener) { m_listener = listener; }
    uint32_t GetType() const { return m_type; }
    uint32_t GetState() const { return m_state; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void ShowTooltip();

    ICpButtonNotify* m_listener = nullptr;
    uint32_t m_state = 0;
    uint32_t m_type = CP_BUTTON_NONE;
};

class CCpZoomButton final : public CtlInstanceBase, private ICompassMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = CpZoomButtonProc;

    void SetType(uint32_t type);
    void Refresh(uint32_t level);
    uint32_t GetType() const { return m_type; }
    uint32_t GetState() const { return m_state; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnCompassZoom(uint32_t zoom) override { Refresh(zoom); }

    uint32_t m_state = 0;
    uint32_t m_type = CP_ZOOM_NONE;
};

class CCpZoomButtons final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = CpZoomButtonsProc;

    // Both buttons follow the compass manager's level.
    void Refresh();
    CCpZoomButton* Button(uint32_t childCode) const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

}  // namespace Ui::Compass
