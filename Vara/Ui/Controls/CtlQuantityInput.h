#pragma once
// The quantity input: a whole number between a minimum and a maximum shown
// as a value text with a decrease and an increase button beside it and an
// optional label in front. The player changes it with the buttons (holding
// one repeats), by dragging vertically over the control, or by clicking the
// value and typing into an edit box that opens in its place; a typed value
// is clamped into the range when it is committed.
//
// Children: 0 decrease, 1 increase, 2 the edit box while typing, 3 the
// label, 4 the value text, 5 the tooltip.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlMotion.h"

enum CtlQuantityInputChild : uint32_t {
    CTL_QUANTITY_CHILD_DECREASE = 0,
    CTL_QUANTITY_CHILD_INCREASE = 1,
    CTL_QUANTITY_CHILD_EDIT = 2,
    CTL_QUANTITY_CHILD_LABEL = 3,
    CTL_QUANTITY_CHILD_VALUE = 4,
    CTL_QUANTITY_CHILD_TOOLTIP = 5,
};

constexpr float CTL_QUANTITY_REPEAT_DELAY = 0.25f;
constexpr float CTL_QUANTITY_REPEAT_INTERVAL = 0.1f;
constexpr float CTL_QUANTITY_DRAG_STEP = 10.0f;
constexpr uint32_t CTL_QUANTITY_BUTTON_ART = 197172, CTL_QUANTITY_BUTTON_HOVER_ART = 197173;
constexpr uint32_t CTL_QUANTITY_FRAME_ART = 197167;
constexpr uint32_t CTL_QUANTITY_DRAG_CURSOR_ART = 197514;
constexpr uint32_t CTL_QUANTITY_OUT_OF_RANGE_COLOR = 0x64FF0000;
constexpr uint32_t CTL_QUANTITY_TEXT_VALUE = 49780;
constexpr uint32_t CTL_QUANTITY_TEXT_RANGE = 49934;
constexpr uint32_t CTL_QUANTITY_TEXT_LABEL = 49965;

// The owner's interface: the first word of the create parameter under
// FRAME_STYLE_INSTANCE_PRESET.
struct ICtlQuantityInputNotify {
    // A change the player made altered the value.
    virtual void OnValueChanged(uint32_t childCode, uint32_t value) = 0;
    // The player ended typing with the enter key.
    virtual void OnTypingEnded(uint32_t childCode) = 0;

protected:
    ~ICtlQuantityInputNotify() = default;
};

// The number at the start of typed text: leading decimal digits, 0 when
// there are none, the largest 32-bit value when they exceed it.
uint32_t CtlQuantityParse(const char16_t* text, uint32_t length);
// The edit box's length limit for a maximum: its decimal digits.
uint32_t CtlQuantityDigits(uint32_t maximum);

class CtlQuantityInput final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    const TArray<char16_t>& GetTooltipText() const { return m_tooltip; }
    // While typing, the typed number.
    uint32_t GetValue() const;
    void BeginTyping();
    void SetLabelText(const char16_t* codedText);
    void SetRange(uint32_t minimum, uint32_t maximum);
    void SetFont(int32_t font);
    void SetTooltipText(const char16_t* codedText);
    void SetLabelTooltip(const char16_t* codedText);
    // Clamped into the range; no notification.
    void SetValue(uint32_t value);

    uint32_t GetMinimum() const { return m_minimum; }
    uint32_t GetMaximum() const { return m_maximum; }
    bool IsTyping() const;
    bool IsDragging() const { return (m_flags & DRAGGING) != 0; }
    // The typed number lies outside the range (the red wash).
    bool IsTypedOutOfRange() const;

    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    enum : uint8_t { DECREASE_PUSHED = 1, INCREASE_PUSHED = 2, DRAGGING = 4 };

    void Init();
    void ChangeByPlayer(int64_t value);
    void Step(int direction);
    void UpdateValueText();
    void CommitTyped();
    void Hold(float dt);
    void OnChildNotify(const FrameNotifyRecord& record);
    void Draw(const FrameContentRecord& record);
    Rect2f ValueArea(const Rect2f& content) const;

    ICtlQuantityInputNotify* m_owner = nullptr;
    float m_repeatTimer = 0;
    float m_dragAccumulator = 0;
    Ui::MouseDragTracker m_drag{20.0f};
    uint8_t m_flags = 0;
    uint32_t m_minimum = 0, m_maximum = 0;
    int32_t m_font = 3;
    uint32_t m_value = 0;
    TArray<char16_t> m_tooltip;
    TArray<char16_t> m_text;
    Rect2f m_valueArea{0, 0, 0, 0};
};

class CtlQuantityLabel final : public CCtlController {
public:
    void SetFont(int32_t font);
    void SetText(const char16_t* codedText);
    void SetTooltipBody(const char16_t* codedText);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_label;
    TArray<char16_t> m_body;
    TArray<char16_t> m_coded;
};

void CtlQuantityInputProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlQuantityLabelProc(const FrameMsgHeader* hdr, void* in, void* out);
// The step buttons: engine buttons that click on press, drawing the arrow.
void CtlQuantityStepProc(const FrameMsgHeader* hdr, void* in, void* out);

inline CtlQuantityInput* CtlQuantityInputGet(uint32_t frameId) {
    return static_cast<CtlQuantityInput*>(FrameGetInstance(frameId));
}
uint32_t CtlQuantityInputCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlQuantityInputNotify* owner);
