// The game-level controls' service hooks and their neutral answers.

#include "Vara/Ui/Controls/CtlGameHooks.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

namespace {

uint32_t (*s_filterLevel)() = nullptr;
bool (*s_bindingsBlocked)() = nullptr;
void (*s_audioEvent)(uint64_t, uint64_t, uint32_t) = nullptr;
void (*s_imeState)(uint32_t*, uint32_t*) = nullptr;
bool (*s_accountId)(uint8_t*) = nullptr;
ICtlAudioScripts* s_scripts = nullptr;
ICtlAnchorPoints* s_anchors = nullptr;
FrameProc s_tooltipProcs[CTL_TOOLTIP_PROC_KINDS] = {};
TArray<ICtlKeyBindingNotify*> s_bindingListeners;

// Every filtered text listens, a chat log's lines among them: hundreds come
// and go in one rebuild. They are kept in the order they came, a leaver's
// place emptied; each listener's place is looked up by its address, and
// the emptied places are closed up once they outnumber the listeners, never
// while the listeners are being told. The room stays for the next ones (a
// rebuild lets every line go, then makes its lines anew).
class CFilterListeners {
public:
    void Add(ICtlChatFilterNotify* listener) {
        if (m_places.Get(listener))
            return;
        m_places.Add(listener, m_order.Add(listener));
    }
    void Remove(ICtlChatFilterNotify* listener) {
        const unsigned* place = m_places.Get(listener);
        if (!place)
            return;
        m_order[*place] = nullptr;
        m_places.Remove(listener);
        if (!m_telling && m_order.Count() >= 16 && m_order.Count() > 2 * m_places.Count())
            Compact();
    }
    // Those that listen when the call starts, in the order they came; one
    // that leaves before its turn is not told, one that comes is not told.
    void Tell() {
        ++m_telling;
        const unsigned count = m_order.Count();
        for (unsigned i = 0; i < count; ++i)
            if (ICtlChatFilterNotify* listener = m_order[i])
                listener->OnChatFilterChanged();
        if (!--m_telling && m_order.Count() > 2 * m_places.Count())
            Compact();
    }

private:
    void Compact() {
        unsigned kept = 0;
        for (ICtlChatFilterNotify* listener : m_order)
            if (listener) {
                m_places.Add(listener, kept);
                m_order[kept++] = listener;
            }
        m_order.SetCount(kept);
    }

    TArray<ICtlChatFilterNotify*> m_order;
    TDictionary<ICtlChatFilterNotify*, unsigned, THashKeyFast<ICtlChatFilterNotify*>> m_places;
    unsigned m_telling = 0;
};

CFilterListeners s_filterListeners;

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
void CtlUiAddChatFilterNotify(ICtlChatFilterNotify* listener) { s_filterListeners.Add(listener); }
void CtlUiRemoveChatFilterNotify(ICtlChatFilterNotify* listener) { s_filterListeners.Remove(listener); }
void CtlUiNotifyChatFilterChanged() { s_filterListeners.Tell(); }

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
