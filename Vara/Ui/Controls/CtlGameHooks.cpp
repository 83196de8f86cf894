// The game-level controls' service hooks and their neutral answers.

#include "Vara/Ui/Controls/CtlGameHooks.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

namespace {

uint32_t (*s_filterLevel)() = nullptr;
bool (*s_bindingsBlocked)() = nullptr;
void (*s_audioEvent)(uint64_t, uint64_t, uint32_t) = nullptr;
void (*s_imeState)(uint32_t*, uint32_t*) = nullptr;
bool (*s_accountId)(uint8_t*) = nullptr;
ICtlAudioScripts* s_scripts = nullptr;
ICtlAnchorPoints* s_anchors = nullptr;
FrameProc s_tooltipProcs[CTL_TOOLTIP_PROC_KINDS] = {};
TArray<ICtlChatFilterNotify*> s_filterListeners;
TArray<ICtlKeyBindingNotify*> s_bindingListeners;

template <class T>
bool Holds(const TArray<T*>& list, T* item) {
    for (T* l : list)
        if (l == item)
            return true;
    return false;
}

template <class T>
void AddOnce(TArray<T*>* list, T* item) {
    if (!Holds(*list, item))
        list->Add(item);
}

template <class T>
void Remove(TArray<T*>* list, T* item) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if ((*list)[i] == item) {
            list->RemoveAt(i);
            break;
        }
    if (!list->Count())
        list->Free();
}

// Listeners may leave (or make others leave) while they hear the call.
template <class T, class F>
void Each(const TArray<T*>& list, F call) {
    TArray<T*> copy;
    for (T* l : list)
        copy.Add(l);
    for (T* l : copy)
        if (Holds(list, l))
            call(l);
}

}  // namespace

void CtlUiSetChatFilterLevelHook(uint32_t (*level)()) { s_filterLevel = level; }
uint32_t CtlUiGetChatFilterLevel() { return s_filterLevel ? s_filterLevel() : 0; }
void CtlUiAddChatFilterNotify(ICtlChatFilterNotify* listener) { AddOnce(&s_filterListeners, listener); }
void CtlUiRemoveChatFilterNotify(ICtlChatFilterNotify* listener) { Remove(&s_filterListeners, listener); }
void CtlUiNotifyChatFilterChanged() {
    Each(s_filterListeners, [](ICtlChatFilterNotify* l) { l->OnChatFilterChanged(); });
}

void CtlUiAddKeyBindingNotify(ICtlKeyBindingNotify* listener) { AddOnce(&s_bindingListeners, listener); }
void CtlUiRemoveKeyBindingNotify(ICtlKeyBindingNotify* listener) { Remove(&s_bindingListeners, listener); }
bool CtlUiHasKeyBindingNotify(ICtlKeyBindingNotify* listener) { return Holds(s_bindingListeners, listener); }
void CtlUiNotifyKeyBinding(int32_t bindingId, bool pressed) {
    Each(s_bindingListeners, [&](ICtlKeyBindingNotify* l) {
        if (pressed)
            l->OnBindingPressed(bindingId);
        else
            l->OnBindingReleased(bindingId);
    });
}
void CtlUiSetBindingsBlockedHook(bool (*blocked)()) { s_bindingsBlocked = blocked; }
bool CtlUiAreBindingsBlocked() { return s_bindingsBlocked && s_bindingsBlocked(); }

void CtlUiSetAudioEventHook(void (*play)(uint64_t, uint64_t, uint32_t)) { s_audioEvent = play; }
void CtlUiPlayAudioEvent(uint64_t code0, uint64_t code1, uint32_t flags) {
    if (s_audioEvent)
        s_audioEvent(code0, code1, flags);
}
void CtlUiSetAudioScripts(ICtlAudioScripts* scripts) { s_scripts = scripts; }
ICtlAudioScripts* CtlUiGetAudioScripts() { return s_scripts; }

void CtlUiSetAnchorPoints(ICtlAnchorPoints* anchors) { s_anchors = anchors; }
void CtlUiAnchorPointSetFlags(uint32_t anchorPointId, uint32_t flags) {
    ASSERTMSG(anchorPointId < CTL_ANCHOR_POINTS, "anchorPointId < ANCHOR_POINTS");
    if (s_anchors && anchorPointId)
        s_anchors->SetFlags(anchorPointId, flags);
}
void CtlUiAnchorPointSetFromFrame(uint32_t anchorPointId, uint32_t frameId) {
    ASSERTMSG(anchorPointId < CTL_ANCHOR_POINTS, "anchorPointId < ANCHOR_POINTS");
    if (!s_anchors || !anchorPointId)
        return;
    const Rect2f r = FrameGetScreenRect(frameId);
    s_anchors->SetFromFrame(anchorPointId, frameId, Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
}

void CtlUiSetImeStateHook(void (*state)(uint32_t*, uint32_t*)) { s_imeState = state; }
void CtlUiGetImeState(uint32_t* language, uint32_t* conversionMode) {
    *language = 0;
    *conversionMode = 0;
    if (s_imeState)
        s_imeState(language, conversionMode);
}

void CtlUiSetLocalAccountHook(bool (*accountId)(uint8_t id[16])) { s_accountId = accountId; }
bool CtlUiGetLocalAccountId(uint8_t id[16]) { return s_accountId && s_accountId(id); }

void CtlUiSetTooltipProc(uint32_t kind, FrameProc proc) {
    ASSERTMSG(kind < CTL_TOOLTIP_PROC_KINDS, "kind < CTL_TOOLTIP_PROC_KINDS");
    s_tooltipProcs[kind] = proc;
}
FrameProc CtlUiGetTooltipProc(uint32_t kind) { return kind < CTL_TOOLTIP_PROC_KINDS ? s_tooltipProcs[kind] : nullptr; }
