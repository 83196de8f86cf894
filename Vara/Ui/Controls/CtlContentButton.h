#pragma once
// Two small push buttons with the shaded button art and the hover, press
// and disabled amounts that animate it: the content button, which holds one
// content child of the panel's choosing (a frame of any procedure or a text)
// padded by 16 and at least 128 wide; and the icon-text button, an image and
// a text side by side with a settable tint and padding, which shows a
// tooltip text while it is disabled. A click (release over the button)
// plays interface sound 64 after the press's 65 and calls the owner.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlMotion.h"

class CtlArtImage;

constexpr uint32_t CTL_CONTENT_BUTTON_STYLE_NO_PADDING = 0x20000;
constexpr float CTL_CONTENT_BUTTON_MIN_WIDTH = 128;
constexpr float CTL_CONTENT_BUTTON_PADDING = 16;
constexpr uint32_t CTL_CONTENT_BUTTON_TINT = 0xFF7F7F7F;
constexpr uint32_t CTL_ICON_TEXT_BUTTON_TINT = 0xFFC89600;
constexpr uint32_t CTL_ICON_TEXT_BUTTON_SHADER = 3;
constexpr uint32_t CTL_BUTTON_SOUND_CLICK = 64;
constexpr uint32_t CTL_BUTTON_SOUND_PRESS = 65;

enum CtlIconTextButtonChild : uint32_t {
    CTL_ICON_TEXT_BUTTON_CHILD_TEXT = 0,
    CTL_ICON_TEXT_BUTTON_CHILD_IMAGE = 1,
    CTL_ICON_TEXT_BUTTON_CHILD_TOOLTIP = 2,
};

// The owner's interface: the first word of the create parameter under
// FRAME_STYLE_INSTANCE_PRESET.
struct ICtlButtonNotify {
    virtual void OnButtonClicked(uint32_t childCode) = 0;

protected:
    ~ICtlButtonNotify() = default;
};

class CtlContentButton final : public CCtlController {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    uint32_t GetContent() const;
    // Replaces child 0; the new frame.
    uint32_t SetContentProc(FrameProc proc);
    // Replaces child 0 with a text; the text frame.
    uint32_t SetContentText(const char16_t* codedText);

    const CtlButtonFeedback& Feedback() const { return m_feedback; }

    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CtlButtonFeedback m_feedback;
    uint32_t m_tint = CTL_CONTENT_BUTTON_TINT;
};

class CtlIconTextButton final : public CCtlController {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    // Notifies the owner: no sound, no press.
    void Click();
    void SetColor(uint32_t tint);
    void SetTooltip(const char16_t* codedText);
    // +infinity: unlimited; 0 in a side: 100000.
    void SetImageMaxSize(Coord2f size);
    void SetPadding(float left, float bottom, float right, float top);
    CtlArtImage* GetImage() const;
    uint32_t GetText() const;

    const CtlButtonFeedback& Feedback() const { return m_feedback; }
    uint32_t GetColor() const { return m_tint; }

    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Init();
    void RebuildLayout();

    CtlButtonFeedback m_feedback;
    Coord2f m_imageMax{INFINITY, INFINITY};
    TArray<char16_t> m_tooltip;
    uint32_t m_tint = CTL_ICON_TEXT_BUTTON_TINT;
    float m_padding[4] = {8, 8, 12, 8};  // left, bottom, right, top
};

void CtlContentButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlIconTextButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

// Buttons as a panel (or the gallery) makes them: the owner's notify
// interface when given.
uint32_t CtlContentButtonCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlButtonNotify* owner);
uint32_t CtlIconTextButtonCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlButtonNotify* owner);
