#pragma once
// "vl2/ui/ime": lets a page switch the input method on and off for its
// frame and tell it where its text field is, what it holds and what is
// selected; raises the method's state and the text being composed. Each
// web frame owns one and feeds it its focus, layout and input-method
// messages.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

namespace Ui {

class IWebUiImeHost {
public:
    // The candidate list follows the composition rectangle.
    virtual void RepositionCandidates() = 0;

protected:
    ~IWebUiImeHost() = default;
};

// One composition record of the frame (message 28).
struct WebUiImeComposition {
    int32_t selStart, selEnd;
    int32_t active;
    uint32_t composing;
    int32_t interim;
    const char16_t* text;
};

// The selection the input service gets for a page's range over a text of
// that length: both ends clamped into it, in order, the caret at the
// page's max.
void WebUiImeSelection(uint32_t length, const WebUiRange& range, int32_t* caret, uint32_t* start, uint32_t* end);

class WuModuleIme final : public IWebModule {
public:
    enum : uint32_t { FLAG_ENABLED = 1, FLAG_ACTIVE = 2, FLAG_COMPOSING = 4, FLAG_MODE = 8 };

    explicit WuModuleIme(IWebUiImeHost* host);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    // From the frame.
    void Activate();
    void Deactivate();
    void OnImeNotify(uint32_t flag, uint32_t state);
    void OnComposition(const WebUiImeComposition& record);
    void OnLayout(float originX, float originY, float scaleX, float scaleY);
    void OnMouseDown();
    // The composition rectangle in screen pixels.
    void ScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;

    uint32_t Flags() const { return m_flags; }
    // The host is going away while the page may still call in (the browser
    // holding the module ends later): the input method is let go, and from
    // now on neither the page nor the frame changes anything.
    void Detach();

    // The page's functions.
    void Enable();
    void Disable();
    void SetRect(const WebUiRect& rect);
    void SetSelection(const WebUiRange& range);
    void SetText(const char16_t* text);

private:
    ~WuModuleIme() override = default;
    void SendRect();
    void SendSelection();
    void SendText();

    TwWebBinder* m_binder = nullptr;
    IWebUiImeHost* m_host;
    uint32_t m_flags = 0;
    uint32_t m_state = 0;
    float m_originX = 0, m_originY = 0, m_scaleX = 1, m_scaleY = 1;
    WebUiRect m_rect;
    WebUiRange m_selection;
    TString<char16_t> m_text{u""};
};

}  // namespace Ui
