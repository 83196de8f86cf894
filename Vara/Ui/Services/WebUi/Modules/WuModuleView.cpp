/*
 * Gives a page its view's scale, size and dialog tab, and turns the page's drag, close and title
 * bar requests into calls on the view's host. State flows outward through Publish and
 * OnTabChanged, which set properties first and then raise an event, and which do nothing while no
 * binder is held. Requests flow inward through static handlers that validate the arguments, call
 * the host if there is one and settle the promise. The two argument helpers at the top are shared
 * with other modules.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

#include "Engine/Frame/Frame.h"

namespace Ui {

namespace {

WuModuleView* ViewSelf(void* user) { return static_cast<WuModuleView*>(user); }

}  // namespace

// Null arguments count as none. On a mismatch the promise is already rejected, so the caller must
// return without settling it again: one argument where two are expected gives "Expected 2, got 1."
bool WebUiCheckArgCount(TwWebArray* args, unsigned expected, IWebPromise* promise) {
    const unsigned got = args ? args->Count() : 0;
    if (got == expected)
        return true;
    TString<char16_t> text;
    text.Printf(u"Invalid parameter count. Expected %u, got %u.", expected, got);
    promise->RejectText(text.Str());
    return false;
}

// The index counts from 0, so the second argument is reported as #1. This settles the promise;
// callers return right after it.
void WebUiRejectParam(IWebPromise* promise, unsigned index, const char16_t* error) {
    TString<char16_t> text;
    text.Printf(u"Invalid parameter at index #%u: %s", index, error ? error : u"");
    promise->RejectText(text.Str());
}

WuModuleView::WuModuleView(IWebUiViewHost* host) : m_host(host) { ASSERTMSG(host, "notify != NULL"); }

WuModuleView::~WuModuleView() { StopFollowingScale(); }

void WuModuleView::StopFollowingScale() {
    // The context it joined may have gone first (a reset, the exit's
    // teardown): the living one is told, which forgets a stranger quietly.
    if (Ui::CContext* ui = m_ui ? UiContextGet() : nullptr)
        ui->RemoveNotify(this);
    // Cleared even when no living context was found, so a second call does nothing and a later
    // Bind can join again.
    m_ui = nullptr;
}

void WuModuleView::Bind(TwWebBinder* binder) {
    m_binder = binder;
    // Joins only when not already joined, so binding again without an Unbind does not register the
    // module twice.
    if (!m_ui && (m_ui = UiContextGet()))
        m_ui->AddNotify(this);
    uint32_t tab = 0;
    // A host without a tab leaves the property unset, which the page can tell apart from tab 0.
    if (m_host && m_host->GetDialogTab(&tab))
        binder->SetProperty(u"dialogTab", TwWebNewNumber(tab).Get());
    // Needs m_binder, set above, and sends any size that SetSize stored before the page was bound.
    Publish();
    binder->BindPromise(u"setDragTargets", DoSetDragTargets, this);
    binder->BindPromise(u"dragBegin", DoDragBegin, this);
    binder->BindPromise(u"dragCancel", DoDragCancel, this);
    binder->BindPromise(u"close", DoClose, this);
    binder->BindPromise(u"setTitleBar", DoSetTitleBar, this);
}

void WuModuleView::Unbind(TwWebBinder*) {
    StopFollowingScale();
    m_binder = nullptr;
}

// The size is stored even while unbound; Publish then returns early and the next Bind delivers it.
void WuModuleView::SetSize(float width, float height) {
    m_width = width;
    m_height = height;
    Publish();
}

void WuModuleView::OnTabChanged(uint32_t tab) {
    if (!m_binder)
        return;
    // Set before the event is raised, so a handler that reads the property already sees the new
    // tab.
    m_binder->SetProperty(u"dialogTab", TwWebNewNumber(tab).Get());
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertDouble(tab, 0);
    m_binder->TriggerEvent(u"tabChanged", args.Get());
}

void WuModuleView::Publish() {
    if (!m_binder)
        return;
    m_binder->SetProperty(u"scale", TwWebNewNumber(FrameGetUiScale()).Get());
    m_binder->SetProperty(u"width", TwWebNewNumber(m_width).Get());
    m_binder->SetProperty(u"height", TwWebNewNumber(m_height).Get());
    m_binder->TriggerEvent(u"changed");
}

void WuModuleView::DoSetDragTargets(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    const TRef<TwWebValue> list = args->Get(0);
    if (!list || !list->IsArray()) {
        WebUiRejectParam(promise, 0, u"Invalid type; expected an array");
        return;
    }
    // Collected in full before the host hears of it: one bad entry rejects the whole call and the
    // host is not given a partial list.
    TArray<WebUiDragTarget> targets;
    for (TwWebValue* entry : *list->GetArray()) {
        if (!entry->IsObject()) {
            WebUiRejectParam(promise, 0, u"Expected object type");
            return;
        }
        const TRef<TwWebObject> object = entry->GetObject();
        WebUiDragTarget target;
        // The id is optional, as the result is not checked; the rectangle below is required.
        object->Get(u"id", &target.id);
        TRef<TwWebValue> rect, effect;
        // A missing rectangle and an unreadable one get the same message. The index is 0 because
        // it names the argument, the list itself, and not the entry within it.
        if (!object->Get(u"rect", &rect) || !WebUiReadRect(rect.Get(), &target.rect)) {
            WebUiRejectParam(promise, 0, u"No value with name 'rect'");
            return;
        }
        const char16_t* name = nullptr;
        target.effect = object->GetStringPtr(u"effect", &name) ? WebUiDropEffectFromName(name) : WEB_UI_DROP_EFFECTS;
        targets.Add(std::move(target));
    }
    if (IWebUiViewHost* host = ViewSelf(user)->m_host)
        host->SetDragTargets(targets);
    promise->Resolve(nullptr);
}

void WuModuleView::DoDragBegin(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    const TRef<TwWebValue> record = args->Get(0);
    if (!record || !record->IsObject()) {
        WebUiRejectParam(promise, 0, u"Expected object");
        return;
    }
    const TRef<TwWebObject> object = record->GetObject();
    const char16_t* name = nullptr;
    // A record without a code takes WEB_UI_DRAG_CODES, so it is turned away by the same test as a
    // code that may not be dragged from a page.
    const uint32_t code = object->GetStringPtr(u"code", &name) ? WebUiDragCodeFromName(name) : WEB_UI_DRAG_CODES;
    if (code != WEB_UI_DRAG_ITEM && code != WEB_UI_DRAG_WEB_ICON) {
        WebUiRejectParam(promise, 0, u"Unsupported op code");
        return;
    }
    TRef<TwWebValue> data;
    // Only the presence of the data is checked here; its shape is left for the host to judge.
    if (!object->Get(u"data", &data)) {
        WebUiRejectParam(promise, 0, u"data value expected");
        return;
    }
    if (IWebUiViewHost* host = ViewSelf(user)->m_host)
        host->BeginDrag(code, data.Get());
    promise->Resolve(nullptr);
}

void WuModuleView::DoDragCancel(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (IWebUiViewHost* host = ViewSelf(user)->m_host)
        host->CancelDrag();
    promise->Resolve(nullptr);
}

void WuModuleView::DoClose(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    // Settled first: closing may take the page, and its binder, away.
    promise->Resolve(nullptr);
    // The host is called last, so nothing here reads the module after the view may have been torn
    // down.
    if (IWebUiViewHost* host = ViewSelf(user)->m_host)
        host->Close();
}

void WuModuleView::DoSetTitleBar(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    TString<char16_t> title, error;
    if (!WebUiReadString(args->Get(0).Get(), &title, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    const TRef<TwWebValue> icon = args->Get(1);
    TString<char16_t> iconFile;
    uint32_t iconId = 0;
    // The icon is either a file name, passed on as given, or a numeric id. Zero is accepted before
    // WebUiReadId is asked, and iconId then keeps its initial 0.
    if (icon && icon->IsString()) {
        icon->GetString(&iconFile);
    } else if (icon && icon->IsNumber() && (icon->GetDouble() == 0 || WebUiReadId(icon->GetDouble(), &iconId))) {
        // The host takes a single string for both forms, so id 1234 travels as "1234" and zero as
        // "0".
        iconFile.Printf(u"%u", iconId);
    } else {
        WebUiRejectParam(promise, 1, u"Unexpected type; expected string or number");
        return;
    }
    if (IWebUiViewHost* host = ViewSelf(user)->m_host)
        host->SetTitleBar(title.Count() ? title.Str() : u"", iconFile.Str());
    promise->Resolve(nullptr);
}

}  // namespace Ui
