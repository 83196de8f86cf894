#pragma once
// Two small labelled controls:
// - CtlTextTooltip: a text that shows a tooltip while the pointer is over
//   it. The text control's own messages (77 to 99) pass through to its text,
//   so owners drive it with the CtlText functions as a plain text. Create
//   param: the coded text (or, made with CtlInstanceCreateChild, the coded
//   text as the create value).
// - ImageIconButton: an icon button with a picture laid over it; the
//   button's clicks reach the owner as the widget's own (notification 3).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum CtlTextTooltipMsg : uint32_t {
    CTL_TEXT_TOOLTIP_MSG_TEXT_FIRST = 77,
    CTL_TEXT_TOOLTIP_MSG_TEXT_LAST = 99,
    CTL_TEXT_TOOLTIP_MSG_SET_TOOLTIP = 100,  // in: the coded tooltip text
    CTL_TEXT_TOOLTIP_MSG_SET_FONT = 101,     // in: the font index
};
constexpr uint32_t CTL_TEXT_TOOLTIP_TEXT_STYLES = 0x28;

void CtlTextTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlTextTooltipSetTooltip(uint32_t frameId, const char16_t* codedText);
void CtlTextTooltipSetFont(uint32_t frameId, int32_t font);

class CtlTextTooltip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = CtlTextTooltipProc;

    uint32_t GetText() const { return FrameGetChild(m_frameId, 0); }
    bool HasTooltip() const { return m_tooltip.Count() > 1; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_tooltip;
};

constexpr uint32_t IMAGE_ICON_BUTTON_ART = 324453;
constexpr uint32_t IMAGE_ICON_BUTTON_PICTURE_ART = 324452;
constexpr uint32_t IMAGE_ICON_BUTTON_NOTIFY_CLICKED = 3;

class IImageIconButton {
public:
    // The button's colour (its message 93).
    virtual void SetButtonIcon(uint32_t color) = 0;
    virtual void SetImageRotation(float radians) = 0;
    virtual void SetTooltip(const char16_t* codedText) = 0;

protected:
    ~IImageIconButton() = default;
};

void ImageIconButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class ImageIconButton final : public IImageIconButton, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ImageIconButtonProc;

    void SetButtonIcon(uint32_t color) override;
    void SetImageRotation(float radians) override;
    void SetTooltip(const char16_t* codedText) override;

    uint32_t GetButton() const { return FrameGetChild(m_frameId, 0); }
    uint32_t GetPicture() const { return FrameGetChild(m_frameId, 1); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
