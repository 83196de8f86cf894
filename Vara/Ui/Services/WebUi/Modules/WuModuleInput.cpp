/*
 * Passes key-binding actions and modifier changes on to pages as events. All modules share one
 * pair of key handlers and one modifier state, s_meta: a key event goes through OnKey to
 * OnModifiers, which has each module in s_modules publish. Actions instead reach each module
 * through its own listener on the binding context, and m_actions filters them down to those the
 * page registered. Both paths end at the binder, so a module raises events only between Bind and
 * Unbind.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInput.h"

#include <string_view>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/Input/InputEvtOs.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/World/Input/IbConst.h"

namespace Ui {

namespace {

TArray<WuModuleInput*> s_modules;
uint32_t s_meta = 0;
// Remembers whether the handlers were really registered, so that the destructor does not
// unregister them when the contexts were absent at construction.
bool s_handlers = false;

void OnKey(EvtArgs& args, const void* data) {
    // Key events carry four words; the fourth holds the modifiers.
    if (args.bytes < 4 * sizeof(uint32_t))
        return;
    WuModuleInput::OnModifiers(static_cast<const uint32_t*>(data)[3]);
}

// OS modifier bits go into s_meta untranslated, so the two sets of constants have to agree.
static_assert(WEB_UI_META_ALT == EVT_OS_MOD_ALT && WEB_UI_META_CTRL == EVT_OS_MOD_CTRL &&
              WEB_UI_META_SHIFT == EVT_OS_MOD_SHIFT);

// The action a page names: "Invalid action name" for none.
bool ReadAction(TwWebArray* args, IWebPromise* promise, uint32_t* action) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return false;
    const TRef<TwWebValue> value = args->Get(0);
    if (!value || !value->IsString()) {
        WebUiRejectParam(promise, 0, u"Invalid type; expected string");
        return false;
    }
    const char16_t* name = value->GetStringPtr();
    *action = InputBinding::IbActionFromName(std::u16string_view(name ? name : u""));
    // This range check keeps invalid ids out of m_actions.
    if (*action >= InputBinding::INPUT_ACTIONS) {
        WebUiRejectParam(promise, 0, u"Invalid action name");
        return false;
    }
    return true;
}

}  // namespace

WuModuleInput::WuModuleInput(InputBinding::CContext* input) : m_input(input) {
    s_modules.Add(this);
    // Only the first module registers the handlers; a second one would otherwise have every key
    // event handled twice.
    if (s_modules.Count() == 1 && PropContextGet() && EvtContextGet()) {
        EvtRegisterHandler(EVENT_KEY_DOWN, OnKey, 0);
        EvtRegisterHandler(EVENT_KEY_UP, OnKey, 0);
        s_handlers = true;
    }
}

WuModuleInput::~WuModuleInput() {
    // Covers a module destroyed without Unbind, which would leave the context holding a dangling
    // listener.
    if (m_listening)
        m_listening->RemoveNotify(this);
    for (unsigned i = 0; i < s_modules.Count(); ++i)
        if (s_modules[i] == this) {
            s_modules.RemoveAt(i);
            break;
        }
    if (!s_modules.Count() && s_handlers) {
        EvtUnregisterHandler(EVENT_KEY_DOWN, OnKey);
        EvtUnregisterHandler(EVENT_KEY_UP, OnKey);
        s_handlers = false;
    }
}

InputBinding::CContext* WuModuleInput::Input() const { return m_input ? m_input : InputBinding::InputBindingContext(); }

void WuModuleInput::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    // The context that took the listener is remembered, because Input() may return another one by
    // the time the listener is removed.
    m_listening = Input();
    if (m_listening)
        m_listening->AddNotify(this);
    binder->BindPromise(u"register", DoRegister, this);
    binder->BindPromise(u"unregister", DoUnregister, this);
    // Read from the OS because the modifiers may have changed while no handler was registered.
    s_meta = EvtOsGetModifiers() & (WEB_UI_META_ALT | WEB_UI_META_CTRL | WEB_UI_META_SHIFT);
    PublishMeta();
}

void WuModuleInput::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "binder == m_binder");
    m_binder = nullptr;
    if (m_listening)
        m_listening->RemoveNotify(this);
    m_listening = nullptr;
}

void WuModuleInput::OnModifiers(uint32_t bits) {
    // Masking comes before the comparison, so other modifier bits do not count as a change. With
    // Ctrl and Shift held the value is 2 + 4 = 6, and a repeating key that reports 6 again raises
    // nothing.
    bits &= WEB_UI_META_ALT | WEB_UI_META_CTRL | WEB_UI_META_SHIFT;
    if (bits == s_meta)
        return;
    s_meta = bits;
    for (unsigned i = 0; i < s_modules.Count(); ++i)
        s_modules[i]->PublishMeta();
}

void WuModuleInput::PublishMeta() {
    if (!m_binder)
        return;
    TRef<TwWebObject> keys = TwWebNewObject();
    keys->SetBool(u"shift", (s_meta & WEB_UI_META_SHIFT) != 0);
    keys->SetBool(u"ctrl", (s_meta & WEB_UI_META_CTRL) != 0);
    keys->SetBool(u"alt", (s_meta & WEB_UI_META_ALT) != 0);
    // The property is set before the event, so a page that reads "metaKeys" on "changed" finds the
    // new state.
    m_binder->SetProperty(u"metaKeys", TwWebNewObjectValue(keys.Get()).Get());
    m_binder->TriggerEvent(u"changed");
}

bool WuModuleInput::IsRegistered(uint32_t action) const {
    for (uint32_t registered : m_actions)
        if (registered == action)
            return true;
    return false;
}

// Joins the action's name and the suffix into the event's name: an action called "Jump" would
// raise "JumpBegin". An action without a name raises nothing.
void WuModuleInput::Raise(uint32_t action, const char16_t* suffix) {
    const char16_t* name = InputBinding::IbActionToName(action);
    if (!m_binder || !name)
        return;
    char16_t event[96];
    StrPrintf(event, 96, u"%s%s", name, suffix);
    m_binder->TriggerEvent(event);
}

void WuModuleInput::OnActionActivate(uint32_t action) {
    if (IsRegistered(action))
        Raise(action, u"Begin");
}

void WuModuleInput::OnActionRelease(uint32_t action) {
    if (IsRegistered(action))
        Raise(action, u"End");
}

// An action is stored once however often it is registered, so one "unregister" ends it.
// Registering an action that is already held raises no "Begin", though its release still raises
// "End".
void WuModuleInput::DoRegister(void* user, TwWebArray* args, IWebPromise* promise) {
    uint32_t action = 0;
    if (!ReadAction(args, promise, &action))
        return;
    auto* self = static_cast<WuModuleInput*>(user);
    if (!self->IsRegistered(action))
        self->m_actions.Add(action);
    promise->Resolve(nullptr);
}

void WuModuleInput::DoUnregister(void* user, TwWebArray* args, IWebPromise* promise) {
    uint32_t action = 0;
    if (!ReadAction(args, promise, &action))
        return;
    auto* self = static_cast<WuModuleInput*>(user);
    for (unsigned i = 0; i < self->m_actions.Count(); ++i) {
        if (self->m_actions[i] != action)
            continue;
        // A page that lets go of a held action hears it end now, not later.
        InputBinding::CContext* input = self->Input();
        if (input && input->IsActionActive(action))
            self->Raise(action, u"End");
        // With the entry gone, OnActionRelease ignores the later release, so the page does not
        // hear "End" twice. Entries are unique, so the search can stop here.
        self->m_actions.RemoveAt(i);
        break;
    }
    // Unregistering an action that was not registered also resolves.
    promise->Resolve(nullptr);
}

}  // namespace Ui
