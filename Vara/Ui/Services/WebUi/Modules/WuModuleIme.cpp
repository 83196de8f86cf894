/*
 * Turns a page's calls into input-method requests, and the input method's notices into page
 * events. The static handlers check their arguments and forward to the module, which keeps the
 * last rectangle, selection and text so that Activate can send them again. FLAG_ENABLED records
 * what the page asked for and FLAG_ACTIVE what was last requested of the input method. Deactivate
 * leaves the first set, so the frame can activate again without a new call from the page.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Input/Input.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

WuModuleIme* ImeSelf(void* user) { return static_cast<WuModuleIme*>(user); }

void Ime(uint32_t command) { CtlImeRequest(command, 0, 0); }

void DoEnable(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    ImeSelf(user)->Enable();
    promise->Resolve(nullptr);
}

void DoDisable(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    ImeSelf(user)->Disable();
    promise->Resolve(nullptr);
}

// The rectangle is read into a local first, so a bad argument rejects the promise and leaves the
// stored one as it was.
void DoSetRect(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    WebUiRect rect;
    if (!WebUiReadRect(args->Get(0).Get(), &rect)) {
        WebUiRejectParam(promise, 0, u"Expected a rectangle");
        return;
    }
    ImeSelf(user)->SetRect(rect);
    promise->Resolve(nullptr);
}

void DoSetSelection(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    WebUiRange range;
    TString<char16_t> error;
    if (!WebUiReadRange(args->Get(0).Get(), &range, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    ImeSelf(user)->SetSelection(range);
    promise->Resolve(nullptr);
}

void DoSetText(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TString<char16_t> text, error;
    if (!WebUiReadString(args->Get(0).Get(), &text, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    ImeSelf(user)->SetText(text.Count() ? text.Str() : u"");
    promise->Resolve(nullptr);
}

}  // namespace

WuModuleIme::WuModuleIme(IWebUiImeHost* host) : m_host(host) { ASSERTMSG(host, "notify != NULL"); }

void WuModuleIme::Bind(TwWebBinder* binder) {
    m_binder = binder;
    binder->BindPromise(u"enable", DoEnable, this);
    binder->BindPromise(u"disable", DoDisable, this);
    binder->BindPromise(u"setRect", DoSetRect, this);
    binder->BindPromise(u"setSelection", DoSetSelection, this);
    binder->BindPromise(u"setText", DoSetText, this);
}

// The binder goes first, so that a notice arriving while Deactivate runs raises no event on it.
void WuModuleIme::Unbind(TwWebBinder*) {
    m_binder = nullptr;
    Deactivate();
}

void WuModuleIme::Detach() {
    Deactivate();
    m_host = nullptr;
}

// A call while already active requests a cancel instead of a second activation.
void WuModuleIme::Enable() {
    if (!m_host)
        return;
    m_flags |= FLAG_ENABLED;
    if (m_flags & FLAG_ACTIVE) {
        Ime(CTL_IME_REQ_CANCEL);
        return;
    }
    m_flags |= FLAG_ACTIVE;
    Ime(CTL_IME_REQ_ACTIVATE);
}

void WuModuleIme::Disable() {
    m_flags &= ~FLAG_ENABLED;
    Deactivate();
}

void WuModuleIme::Activate() {
    if (!m_host || !(m_flags & FLAG_ENABLED))
        return;
    if (!(m_flags & FLAG_ACTIVE)) {
        m_flags |= FLAG_ACTIVE;
        Ime(CTL_IME_REQ_ACTIVATE);
    }
    // The rectangle goes out before RepositionCandidates because the candidate list follows it.
    SendRect();
    m_host->RepositionCandidates();
    SendSelection();
    SendText();
}

// A running composition is cancelled before the input method is switched off. Resetting m_state to
// 0 makes OnComposition raise nothing until OnImeNotify brings another state. A repeated call
// finds FLAG_ACTIVE clear and does nothing, so Disable, Unbind and Detach may follow one another.
void WuModuleIme::Deactivate() {
    if (!(m_flags & FLAG_ACTIVE))
        return;
    if (m_flags & FLAG_COMPOSING) {
        m_flags &= ~FLAG_COMPOSING;
        Ime(CTL_IME_REQ_CANCEL);
    }
    m_flags &= ~FLAG_ACTIVE;
    Ime(CTL_IME_REQ_DEACTIVATE);
    m_state = 0;
}

void WuModuleIme::SetRect(const WebUiRect& rect) {
    if (!m_host)
        return;
    m_rect = rect;
    SendRect();
    m_host->RepositionCandidates();
}

void WuModuleIme::SetSelection(const WebUiRange& range) {
    if (!m_host)
        return;
    m_selection = range;
    SendSelection();
}

void WuModuleIme::SetText(const char16_t* text) {
    if (!m_host)
        return;
    m_text.Assign(text);
    // The selection follows each new text because its clamping depends on the length: a range of 3
    // to 8 goes out as 3 to 5 for a text of length 5. m_selection itself keeps 3 to 8 for a longer
    // text later.
    SendText();
    SendSelection();
}

void WuModuleIme::OnImeNotify(uint32_t flag, uint32_t state) {
    if (flag)
        m_flags |= FLAG_MODE;
    else
        m_flags &= ~FLAG_MODE;
    m_state = state;
    SendSelection();
    SendText();
    if (!m_binder)
        return;
    if (state == 0 || state == 5) {
        m_binder->TriggerEvent(u"inactive");
        return;
    }
    const uint32_t value = flag;
    // States 2 and 3 add an offset to the upper 16 bits of flag; the other states that get here
    // send 0. A flag of 0x00020000 gives 4 + 2 = 6 in state 2 and 15 + 2 = 17 in state 3.
    double mode = 0;
    if (state == 2)
        mode = 4 + (value >> 16);
    else if (state == 3)
        mode = 15 + (value >> 16);
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertDouble(mode, 0);
    m_binder->TriggerEvent(u"modechanged", args.Get());
}

// The composing flag is updated before the early return, since Deactivate needs it to decide on a
// cancel even when no event is raised.
void WuModuleIme::OnComposition(const WebUiImeComposition& record) {
    if (record.composing)
        m_flags |= FLAG_COMPOSING;
    else
        m_flags &= ~FLAG_COMPOSING;
    if (!m_binder || m_state == 0)
        return;
    TRef<TwWebObject> selection = TwWebNewObject();
    const bool forward = record.active == record.selStart;
    selection->SetInt(u"min", forward ? record.selStart : record.selEnd);
    selection->SetInt(u"max", forward ? record.selEnd : record.selStart);
    TRef<TwWebObject> store = TwWebNewObject();
    store->SetString(u"text", record.text ? record.text : u"");
    store->SetObject(u"selection", selection.Get());
    store->SetInt(u"interim", record.interim);
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertObject(store.Get(), 0);
    m_binder->TriggerEvent(u"textstore", args.Get());
}

// The page's rectangle stays the same here, but its place on the screen depends on these four
// values, so it is sent anew.
void WuModuleIme::OnLayout(float originX, float originY, float scaleX, float scaleY) {
    if (!m_host)
        return;
    m_originX = originX;
    m_originY = originY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    SendRect();
    m_host->RepositionCandidates();
}

void WuModuleIme::OnMouseDown() {
    if (m_flags & FLAG_ACTIVE)
        Ime(CTL_IME_REQ_COMPLETE);
}

// The origin is added before scaling: an x0 of 10 with an origin of 5 and a scale of 2 gives a
// left edge of 30.
void WuModuleIme::ScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    // Clamped before the conversion: a float outside int32's range has no
    // integer value.
    auto pixel = [](double v) {
        // The negated comparison also catches NaN, which compares false with everything and so
        // never reaches the cast.
        if (!(v > -2147483520.0))
            return INT32_MIN;
        if (!(v < 2147483520.0))
            return INT32_MAX;
        return static_cast<int32_t>(v);
    };
    *left = pixel((double(m_rect.x0) + m_originX) * m_scaleX);
    *top = pixel((double(m_rect.y1) + m_originY) * m_scaleY);
    *right = pixel((double(m_rect.x1) + m_originX) * m_scaleX);
    *bottom = pixel((double(m_rect.y0) + m_originY) * m_scaleY);
}

void WuModuleIme::SendRect() {
    int32_t l = 0, t = 0, r = 0, b = 0;
    ScreenRect(&l, &t, &r, &b);
    InputImeSetTextRect(l, t, r, b);
}

// For a length of 5, min 9 and max 2 give caret 2, start 2 and end 5. The length must fit in
// int32_t, as std::clamp needs its lower bound to be no greater than its upper.
void WebUiImeSelection(uint32_t length, const WebUiRange& range, int32_t* caret, uint32_t* start, uint32_t* end) {
    const int32_t n = static_cast<int32_t>(length);
    const int32_t a = std::clamp(range.min, 0, n);
    const int32_t b = std::clamp(range.max, 0, n);
    *caret = b;
    *start = static_cast<uint32_t>(std::min(a, b));
    *end = static_cast<uint32_t>(std::max(a, b));
}

void WuModuleIme::SendSelection() {
    ASSERTMSG(m_text.Count() > 0, "m_text.Count() > 0");
    int32_t caret = 0;
    uint32_t start = 0, end = 0;
    WebUiImeSelection(m_text.Length(), m_selection, &caret, &start, &end);
    InputImeSetSelection(caret, start, end);
}

void WuModuleIme::SendText() { InputImeSetText(m_text.Str(), m_text.Length()); }

}  // namespace Ui
