#pragma once
// The prompt: a small box with a title, a body text or frame, up to four
// normal buttons, an optional icon and corner image, in a glowing frame of
// one of five style colours. It fades in when made, tells its owner which
// button was pressed, and fades out and goes when that button closes it.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"

constexpr uint32_t CTL_PROMPT_MAX_BUTTONS = 4;
constexpr uint32_t CTL_PROMPT_STYLES = 5;
constexpr float CTL_PROMPT_WIDTH = 576;

enum CtlPromptChild : uint32_t {
    CTL_PROMPT_CHILD_BODY = 0,
    CTL_PROMPT_CHILD_FIRST_BUTTON = 1,
    CTL_PROMPT_CHILD_TITLE = 6,
    CTL_PROMPT_CHILD_CONTENT = 7,
};

struct ICtlPromptNotify {
    virtual void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) = 0;

protected:
    ~ICtlPromptNotify() = default;
};

class CtlPrompt final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetBackground() const;
    uint32_t GetButtonFrame(uint32_t id) const;
    uint32_t GetContentFrame() const;
    void SetBodyProcCustom(FrameProc proc);
    void SetBodyProc(FrameProc proc);
    void SetText(const char16_t* coded);
    void AddButtonEx(const char16_t* coded, uint32_t id, bool closes, uint32_t styles);
    void AddButton(const char16_t* coded, uint32_t id, bool closes) { AddButtonEx(coded, id, closes, 0); }
    void SetColor(uint32_t color);
    void SetContentProc(FrameProc proc);
    void SetIcon(const char16_t* file);
    void SetTitle(const char16_t* coded);
    void SetCornerImage(const char16_t* file);
    void SetStyle(uint32_t style);

    float Opacity() const;
    uint32_t GetColor() const { return m_color; }
    // The icon's and the corner image's file names, empty for none.
    const char16_t* GetIcon() const { return m_icon.Count() ? m_icon.begin() : u""; }
    const char16_t* GetCornerImage() const { return m_cornerImage.Count() ? m_cornerImage.begin() : u""; }
    bool IsClosing() const { return m_flags & FLAG_CLOSING; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    static constexpr uint8_t FLAG_NO_DIVIDER = 1, FLAG_CLOSING = 2;
    struct Button {
        uint32_t childCode, id;
        bool closes;
    };
    uint32_t Replace(uint32_t childCode, FrameProc proc, void* param);
    void Relayout();
    void Draw(const FrameContentRecord* record);
    const Button* FindByCode(uint32_t childCode) const;

    uint32_t m_color = 0xFFFFFFFF;
    float m_open = 0, m_close = 0;
    float m_pulse = 0;
    float m_appliedOpacity = -1;
    uint32_t m_buttonCount = 0;
    Button m_buttons[CTL_PROMPT_MAX_BUTTONS]{};
    uint8_t m_flags = 0;
    TArray<char16_t> m_icon, m_cornerImage;
    uint32_t m_style = 0;
};

void CtlPromptProc(const FrameMsgHeader* hdr, void* in, void* out);
// Style flags 134, 132 or the caller's; the controller, or null when no
// frame could be made.
CtlPrompt* CtlPromptCreateEx(uint32_t parentId, uint32_t childCode, uint32_t styles, ICtlPromptNotify* notify);
CtlPrompt* CtlPromptCreate(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify);
CtlPrompt* CtlPromptCreateStyle132(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify);
