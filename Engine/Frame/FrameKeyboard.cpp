// Keyboard input: the keyboard focus, the modal stack, the key-code table
// with its priorities, the pressed-key table that sends each release to the
// frames that got the press, typed characters and input-method events.

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"

// Routes keyboard events to frames. A key press goes to one frame, picked between the focus frame
// and the frames registered for that code, and the choice is recorded so that the release reaches
// the same frame even if focus has moved since. Presses and releases that no frame takes go to the
// listeners, while typed characters and input-method events go to the focus frame alone. Opening a
// modal frame saves and clears the focus, and its death restores it. A dying frame must pass
// through FrameKeyOnDying before FrameKeyOnDestroyed, which asserts that it no longer holds the
// focus.
void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);          // FrameMsg.cpp
void FrameMouseCancelDragOrEphemeral(bool* consumed);                   // FrameMouse.cpp
void FrameImeStatusDeviceStep(uint32_t a, uint32_t c);                  // FrameSystem.cpp

namespace {

constexpr uint32_t KEY_ALT = 0, KEY_CTRL = 1, KEY_SHIFT = 2, KEY_ESCAPE = 9;
// Codes that registered frames get before the focus frame.
constexpr uint32_t FIRST_REGISTERED_FIRST = 32, LAST_REGISTERED_FIRST = 43;

enum : uint32_t {
    FLAG_FOCUS_CHANGING = 0x1,
    FLAG_FOCUS_CHANGED_IN_PRESS = 0x2,
    FLAG_PRESS_RUNNING = 0x4,
};

// One frame's claim on a key code. The code is not stored here because it is the index into
// s_regs.
struct KeyReg {
    Frame* frame;
    uint32_t flags;
};
// Remembers who got a press and under which registration flags; a focus frame that won without a
// registration has flags 0.
struct KeyDown {
    uint32_t code;
    uint32_t flags;
    Frame* frame;
};
// held is set by a press even when no frame took it, so it can be true while records is empty.
struct PressedKey {
    bool held = false;
    TArray<KeyDown> records;
};

Frame* s_focus;
uint32_t s_flags;
TArray<Frame*> s_modalStack;
// Runs parallel to s_modalStack: entry i is the focus from just before modal i opened, so both
// must be added to and removed from together.
TArray<Frame*> s_savedFocus;
uint32_t s_imeStatus;
TArray<KeyReg> s_regs[FRAME_KEYS];
PressedKey s_pressed[FRAME_KEYS];
TArray<IFrameNotify*> s_listeners;

// The value travels in the pointer itself as 1 or 0, so a receiver must not dereference it.
void SendValue(Frame* frame, uint32_t msgId, bool value) {
    FrameMsgSend(frame, msgId, reinterpret_cast<void*>(uintptr_t{value ? 1u : 0u}), nullptr);
}

// Moves the focus in a fixed order: the old frame loses its state and is told, the move is
// broadcast, then the new frame gains its state and is told. Each message can run code that
// changes the focus again or destroys a frame, hence the repeated checks.
void ChangeFocus(Frame* next) {
    if (next && (next->state & FRAME_STATE_DESTROYING))
        next = nullptr;  // a dying frame takes no focus
    if (next == s_focus || (s_flags & FLAG_FOCUS_CHANGING))
        return;
    Frame* old = s_focus;
    const uint32_t oldId = old ? old->frameId : 0;
    // Cleared before the old frame is told, so a nested call made from its handler starts from no
    // focus and can complete.
    s_focus = nullptr;
    if (old) {
        FrameStateChange(old, 0, FRAME_STATE_KEY_FOCUS, 0);
        if (FrameMsgAlive(old))
            SendValue(old, FRAME_MSG_FOCUS, false);
    }
    // If the loss handler already gave the focus to some frame, that choice stands and this call
    // ends; it also ends if the new frame died meanwhile.
    if (s_focus || (next && !FrameMsgAlive(next)))
        return;
    s_focus = next;
    // Until the broadcast returns, nested focus changes are ignored by the test at the top.
    s_flags |= FLAG_FOCUS_CHANGING;
    if (s_flags & FLAG_PRESS_RUNNING)
        s_flags |= FLAG_FOCUS_CHANGED_IN_PRESS;
    // The id was read before the loss message; 0 is reported when there was no old frame or it did
    // not survive.
    FrameFocusMovedRecord record{next ? next->frameId : 0, (old && FrameMsgAlive(old)) ? oldId : 0};
    FrameMsgBroadcast(FRAME_MSG_KEY_FOCUS_MOVED, &record, nullptr);
    s_flags &= ~FLAG_FOCUS_CHANGING;
    if (Frame* now = s_focus) {
        FrameStateChange(now, FRAME_STATE_KEY_FOCUS, 0, 0);
        if (FrameMsgAlive(now))
            SendValue(now, FRAME_MSG_FOCUS, true);
    }
}

// While a modal is open, only frames inside the top one may take keys, except that the focus frame
// is exempt. Null, dead and disabled frames never qualify.
bool Eligible(Frame* c) {
    if (!c || !FrameMsgAlive(c) || !FrameEnabledUp(c))
        return false;
    return c == s_focus || !s_modalStack.Count() || FrameIsInside(c, s_modalStack.Top());
}

// Tells whether challenger c beats the current best b. The tests run from strongest to weakest and
// each decides only when the two differ: eligibility, registration for codes 32 to 43, priority,
// focus, exact modifiers over any modifiers, then the higher order number. On a full tie b stays.
bool Wins(Frame* b, uint32_t bFlags, Frame* c, uint32_t cFlags, uint32_t code) {
    if (!Eligible(c))
        return false;
    if (!Eligible(b))
        return true;
    // Only bits that differ can decide, so a flag both sides carry falls through to the next test.
    const uint32_t d = bFlags ^ cFlags;
    if (code >= FIRST_REGISTERED_FIRST && code <= LAST_REGISTERED_FIRST && (d & FRAME_KEY_REGISTERED))
        return cFlags & FRAME_KEY_REGISTERED;
    if (d & FRAME_KEY_PRIORITY)
        return cFlags & FRAME_KEY_PRIORITY;
    if (b == s_focus)
        return false;
    if (c == s_focus)
        return true;
    if (d & FRAME_KEY_ANY_MODIFIERS)
        return !(cFlags & FRAME_KEY_ANY_MODIFIERS);
    return FrameOrderNumber(c) > FrameOrderNumber(b);
}

// Builds the modifier mask a registration must match exactly. A modifier key counts as its own
// modifier: code 1 (Ctrl) registered with the Shift flag needs 0x2 | 0x4 = 0x6.
uint32_t RequiredModifiers(uint32_t code, uint32_t flags) {
    return ((flags & FRAME_KEY_ALT) || code == KEY_ALT ? 0x1u : 0u) |
           ((flags & FRAME_KEY_CTRL) || code == KEY_CTRL ? 0x2u : 0u) |
           ((flags & FRAME_KEY_SHIFT) || code == KEY_SHIFT ? 0x4u : 0u);
}

// Runs a knockout over the code's registrations. best starts null, which is never eligible, so the
// first eligible match takes it; it stays null if there is none.
void BestRegistration(uint32_t code, uint32_t modifiers, Frame** best, uint32_t* bestFlags) {
    *best = nullptr;
    *bestFlags = 0;
    for (const KeyReg& reg : s_regs[code]) {
        if (!(reg.flags & FRAME_KEY_ANY_MODIFIERS) && RequiredModifiers(code, reg.flags) != (modifiers & 0x7))
            continue;
        if (Wins(*best, *bestFlags, reg.frame, reg.flags, code)) {
            *best = reg.frame;
            *bestFlags = reg.flags;
        }
    }
}

// Callers index the key tables with the code straight after this, so its range check must stay.
// Bytes beyond the record are ignored.
bool ReadKey(const EvtArgs& args, const void* data, FrameKeyRecord* key) {
    if (!data || args.bytes < sizeof(FrameKeyRecord))
        return false;
    MemCopy(key, data, sizeof(*key));
    // Codes outside the key table are the input layer's own; no frame sees them.
    return key->code < FRAME_KEYS;
}

void NotifyListeners(const FrameKeyRecord& key, bool down) {
    // Calls go over a copy, and each entry is looked up in the live list first: a listener removed
    // during the round is skipped, and one added during it waits for the next key.
    const TArray<IFrameNotify*> listeners = s_listeners;  // a listener may leave while it is called
    for (IFrameNotify* listener : listeners) {
        bool stillThere = false;
        for (IFrameNotify* l : s_listeners)
            stillThere |= l == listener;
        if (!stillThere)
            continue;
        if (down)
            listener->OnKeyDown(key);
        else
            listener->OnKeyUp(key);
    }
}

void Press(const FrameKeyRecord& key) {
    const bool first = key.repeat == 0;
    PressedKey& entry = s_pressed[key.code];
    // A second first-press without a release between is dropped, so a held key has at most one
    // record.
    if (first && entry.held)
        return;
    entry.held = true;
    // The focus frame competes with flags 0, as if unregistered. For code 35 any eligible
    // registration therefore beats it; for code 50 only one with the priority flag does, as long
    // as the focus frame is eligible.
    Frame* candidate = s_focus;
    uint32_t flags = 0;
    Frame* best;
    uint32_t bestFlags;
    BestRegistration(key.code, key.modifiers, &best, &bestFlags);
    if (best && Wins(candidate, flags, best, bestFlags, key.code)) {
        candidate = best;
        flags = bestFlags;
    }
    // With no winning registration the candidate is still the focus frame, which may be disabled.
    if (candidate && !Eligible(candidate))
        candidate = nullptr;
    // Repeats are judged afresh and add no record. They reach a registered frame only if it asked
    // for repeats or holds the focus; otherwise the listeners get them.
    if (candidate && (first || (flags & FRAME_KEY_REPEAT) || candidate == s_focus)) {
        if (first) {
            // Recorded before the send, so the entry already exists if the handler destroys the
            // frame or the release arrives meanwhile.
            entry.records.Add(KeyDown{key.code, flags, candidate});
            ++candidate->keyRecords;
        }
        FrameKeyRecord record = key;
        FrameMsgSend(candidate, FRAME_MSG_KEYCODE_DOWN, &record, nullptr);
    } else {
        NotifyListeners(key, true);
    }
}

// The focus frame when it may get a focus message.
Frame* FocusForMessage() { return (s_focus && FrameEnabledUp(s_focus)) ? s_focus : nullptr; }

// keyRecords counts a frame's registrations plus its open press records, so the scan can stop once
// it reaches zero. Every add or remove in either table must keep that count in step.
void RemoveFrameRecords(Frame* frame) {
    for (uint32_t code = 0; code < FRAME_KEYS && frame->keyRecords; ++code) {
        TArray<KeyReg>& regs = s_regs[code];
        // Walking backwards keeps the entries still to be visited in place when one is removed.
        for (unsigned i = regs.Count(); i-- > 0;)
            if (regs[i].frame == frame) {
                regs.RemoveAt(i);
                --frame->keyRecords;
            }
        TArray<KeyDown>& downs = s_pressed[code].records;
        for (unsigned i = downs.Count(); i-- > 0;)
            if (downs[i].frame == frame) {
                downs.RemoveAt(i);
                --frame->keyRecords;
            }
    }
}

void RemoveRegs(Frame* frame, uint32_t code, bool all, uint32_t flags) {
    TArray<KeyReg>& regs = s_regs[code];
    // The registered bit is masked off because FrameRegisterKeyCode adds it itself, while callers
    // pass flags without it. With all set, flags is ignored.
    for (unsigned i = regs.Count(); i-- > 0;)
        if (regs[i].frame == frame && (all || (regs[i].flags & ~FRAME_KEY_REGISTERED) == flags)) {
            regs.RemoveAt(i);
            --frame->keyRecords;
        }
}

void OnImeStatus(const EvtArgs& args, const void* data) {
    uint32_t words[3] = {};
    if (!data || args.bytes < sizeof(words))
        return;
    MemCopy(words, data, sizeof(words));
    FrameImeStatusDeviceStep(words[0], words[2]);
    const uint32_t old = s_imeStatus;
    s_imeStatus = words[2];
    // The focus frame hears of every status event; the broadcast below goes out only when the
    // stored third word changed.
    if (Frame* focus = FocusForMessage()) {
        uint32_t record[2] = {words[1], words[2]};
        FrameMsgSend(focus, FRAME_MSG_IME_STATUS, record, nullptr);
    }
    if (old != s_imeStatus) {
        uint32_t record[2] = {old, s_imeStatus};
        FrameMsgBroadcast(FRAME_MSG_IME_STATUS_CHANGED, record, nullptr);
    }
}

// The input-method event's in-data for the focus frame, each field read
// only where the record holds it.
void SendIme(Frame* focus, unsigned eventId, const uint8_t* data, uint32_t bytes) {
    // Does no bounds check: reading word i needs at least 4 * i + 4 bytes, which each case must
    // test first.
    auto word = [&](unsigned i) {
        uint32_t w = 0;
        MemCopy(&w, data + 4 * i, 4);
        return w;
    };
    switch (eventId) {
    case EVENT_IME_CANDIDATE_OPEN:
    case EVENT_IME_CANDIDATE_CHANGE: {
        FrameImeBlockRecord record{};
        if (bytes < sizeof(record.head))
            return;
        MemCopy(record.head, data, sizeof(record.head));
        record.restBytes = bytes - sizeof(record.head);
        // Points into the event's own data, not a copy, so it is tied to the lifetime of that
        // buffer.
        record.rest = record.restBytes ? data + sizeof(record.head) : nullptr;
        const bool update = eventId == EVENT_IME_CANDIDATE_OPEN;
        FrameMsgSend(focus, update ? FRAME_MSG_IME_CANDIDATES_UPDATE : FRAME_MSG_IME_CANDIDATES_OPEN, &record,
                     nullptr);
        return;
    }
    case EVENT_IME_CANDIDATE_CLOSE:
        FrameMsgSend(focus, FRAME_MSG_IME_CANDIDATES_CLOSE, nullptr, nullptr);
        return;
    case EVENT_IME_READING: {
        // A short record or a zero second word means there is no reading to show, so it is sent as
        // a close.
        if (bytes < 8 || !word(1)) {
            FrameMsgSend(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
            return;
        }
        FrameImeReadingRecord record{};
        if (bytes < sizeof(record.words))
            return;
        MemCopy(record.words, data, sizeof(record.words));
        record.restBytes = bytes - sizeof(record.words);
        record.rest = record.restBytes ? data + sizeof(record.words) : nullptr;
        FrameMsgSend(focus, FRAME_MSG_IME_READING_UPDATE, &record, nullptr);
        return;
    }
    case EVENT_IME_READING_CLOSE:
        FrameMsgSend(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
        return;
    case EVENT_IME_SELECTION: {
        FrameImeSelectionRecord record{};
        if (bytes < sizeof(record.words))
            return;
        MemCopy(record.words, data, sizeof(record.words));
        FrameMsgSend(focus, FRAME_MSG_IME_SELECTION, &record, nullptr);
        return;
    }
    case EVENT_IME_COMPOSITION: {
        constexpr uint32_t TEXT_AT = 40;
        if (bytes < TEXT_AT)
            return;
        const uint32_t textBytes = word(6);
        // Subtracting from the size, already known to be at least 40, avoids the overflow that
        // adding to textBytes could cause. An odd count cannot be whole 16-bit characters.
        if (textBytes > bytes - TEXT_AT || (textBytes & 1))
            return;  // a text that runs past the record
        FrameImeCompositionRecord record{};
        MemCopy(record.words, data, sizeof(record.words));
        record.text = reinterpret_cast<const char16_t*>(data + TEXT_AT);
        record.length = textBytes / 2;
        record.attributeFlag = word(5);
        // Attributes are whatever follows the text. With 52 bytes and textBytes 8, the text is 4
        // characters at offset 40 and the attributes start at 48; with 48 bytes there are none.
        const bool runs = record.attributeFlag && TEXT_AT + textBytes < bytes;
        record.attributes = runs ? data + TEXT_AT + textBytes : nullptr;
        FrameMsgSend(focus, FRAME_MSG_IME_COMPOSITION, &record, nullptr);
        return;
    }
    default:
        return;
    }
}

void SendChar(const EvtArgs& args, const void* data) {
    FrameKeyRecord key{};
    if (!data || args.bytes < 4)
        return;
    // A record of at least 4 bytes but shorter than the full one is accepted, and its missing
    // fields stay zero.
    MemCopy(&key, data, args.bytes < sizeof(key) ? args.bytes : sizeof(key));
    if (Frame* focus = FocusForMessage())
        FrameMsgSend(focus, FRAME_MSG_CHAR, &key, nullptr);
}

}  // namespace

// ---- handlers ----

void FrameKeyOnDown(EvtArgs& args, const void* data) {
    FrameKeyRecord key;
    if (!ReadKey(args, data, &key))
        return;
    // Set around the Escape handling too, so a focus change made there also counts as made during
    // a press.
    s_flags |= FLAG_PRESS_RUNNING;
    bool consumed = false;
    if (key.code == KEY_ESCAPE)
        FrameMouseCancelDragOrEphemeral(&consumed);
    // An Escape used up by the mouse side is neither marked held nor recorded, so no frame is owed
    // its release.
    if (!consumed)
        Press(key);
    s_flags &= ~FLAG_PRESS_RUNNING;
}

void FrameKeyOnUp(EvtArgs& args, const void* data) {
    FrameKeyRecord key;
    if (!ReadKey(args, data, &key))
        return;
    PressedKey& entry = s_pressed[key.code];
    // The entry is emptied before any message goes out, so a handler that triggers a new press of
    // this key starts with a clean entry.
    entry.held = false;
    const TArray<KeyDown> records = std::move(entry.records);
    entry.records.Clear();
    bool sent = false;
    for (const KeyDown& down : records) {
        if (!FrameMsgAlive(down.frame))
            continue;
        // The count drops even for a disabled frame that gets no release, because its record is
        // already gone from the table.
        --down.frame->keyRecords;
        if (!FrameEnabledUp(down.frame))
            continue;
        FrameKeyRecord record{down.code, key.repeat, key.value, key.modifiers};
        FrameMsgSend(down.frame, FRAME_MSG_KEYCODE_UP, &record, nullptr);
        sent = true;
    }
    if (!sent)
        NotifyListeners(key, false);
}

void FrameKeyOnChar(EvtArgs& args, const void* data) {
    // When a press moved the focus, characters are dropped until the next UI frame, so the
    // keystroke that moved it does not also type into the newly focused frame.
    if (!(s_flags & FLAG_FOCUS_CHANGED_IN_PRESS))
        SendChar(args, data);
}

void FrameKeyOnCharNow(EvtArgs& args, const void* data) { SendChar(args, data); }

void FrameKeyOnIme(EvtArgs& args, const void* data) {
    if (args.id == EVENT_IME_STATE) {
        OnImeStatus(args, data);
        return;
    }
    Frame* focus = FocusForMessage();
    // Null data is passed as zero bytes: the close events need no data and still go out, while the
    // cases that read the record stop at their size checks.
    if (focus)
        SendIme(focus, args.id, static_cast<const uint8_t*>(data), data ? args.bytes : 0);
}

void FrameKeyNewUiFrame() { s_flags &= ~FLAG_FOCUS_CHANGED_IN_PRESS; }

// ---- lifecycle ----

void FrameKeyOnCreated(Frame* frame) {
    if (!(frame->styles & FRAME_STYLE_MODAL))
        return;
    s_modalStack.Add(frame);
    // The focus must be saved before it is cleared on the next line.
    s_savedFocus.Add(s_focus);
    ChangeFocus(nullptr);
}

void FrameKeyOnDying(Frame* frame) {
    // Saved entries naming the dying frame are nulled, so a modal closing later restores no focus
    // instead of a dead frame.
    for (Frame*& saved : s_savedFocus)
        if (saved == frame)
            saved = nullptr;
    if (frame->styles & FRAME_STYLE_MODAL) {
        ASSERTMSG(s_modalStack.Count(), "s_modalStack.Count()");
        unsigned index = static_cast<unsigned>(-1);
        // The modal need not be on top, so it is searched for from the top down.
        for (unsigned i = s_modalStack.Count(); i-- > 0;)
            if (s_modalStack[i] == frame) {
                index = i;
                break;
            }
        ASSERTMSG(index != static_cast<unsigned>(-1), "index != (unsigned)-1");
        // If modal A opened over focus X and B over focus Y, B's death gives the focus back to Y
        // and A's later death gives it to X.
        Frame* restore = s_savedFocus[index];
        s_modalStack.RemoveAt(index);
        s_savedFocus.RemoveAt(index);
        ChangeFocus(restore);
    }
    if (s_focus == frame)
        ChangeFocus(nullptr);
}

// Press records are removed here along with registrations, so a key still held has no entry left
// for this frame when it is released.
void FrameKeyOnDestroyed(Frame* frame) {
    ASSERTMSG(frame != s_focus, "Frame::FromKey(this) != s_focus");
    RemoveFrameRecords(frame);
}

// Clears the focus without sending focus messages and leaves the listeners registered.
void FrameKeyReset() {
    s_focus = nullptr;
    s_flags = 0;
    s_modalStack.Free();
    s_savedFocus.Free();
    s_imeStatus = 0;
    for (TArray<KeyReg>& regs : s_regs)
        regs.Free();
    for (PressedKey& entry : s_pressed) {
        entry.held = false;
        entry.records.Free();
    }
}

// ---- public ----

void FrameAddNotifyListener(IFrameNotify* listener) {
    ASSERT(listener);
    for (IFrameNotify* l : s_listeners)
        if (l == listener)
            return;
    s_listeners.Add(listener);
}

void FrameRemoveNotifyListener(IFrameNotify* listener) {
    for (unsigned i = 0; i < s_listeners.Count(); ++i)
        if (s_listeners[i] == listener) {
            s_listeners.RemoveAt(i);
            return;
        }
}

void FrameSetFocus(uint32_t frameId) {
    ASSERTMSG(frameId, "frameId");
    ChangeFocus(FrameFromId(frameId));
}

// Clears the focus when the focus frame lies inside the given frame; otherwise it does nothing.
void FrameKillFocus(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    if (s_focus && FrameIsInside(s_focus, frame))
        ChangeFocus(nullptr);
}

uint32_t FrameGetFocus() { return s_focus ? s_focus->frameId : 0; }

// For one frame and code, the table holds either a single any-modifiers registration or several
// distinct exact ones. An existing any-modifiers entry makes further calls do nothing, and a new
// one replaces the exact ones.
void FrameRegisterKeyCode(uint32_t frameId, uint32_t code, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(code < FRAME_KEYS, "code < KEYS");
    TArray<KeyReg>& regs = s_regs[code];
    for (const KeyReg& reg : regs)
        if (reg.frame == frame &&
            (reg.flags == (flags | FRAME_KEY_REGISTERED) || (reg.flags & FRAME_KEY_ANY_MODIFIERS)))
            return;
    if (flags & FRAME_KEY_ANY_MODIFIERS)
        RemoveRegs(frame, code, true, 0);
    regs.Add(KeyReg{frame, flags | FRAME_KEY_REGISTERED});
    ++frame->keyRecords;
}

// Removes only the registration made with exactly these flags; others of the same frame on this
// code stay.
void FrameUnregisterKeyCode(uint32_t frameId, uint32_t code, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(code < FRAME_KEYS, "code < KEYS");
    RemoveRegs(frame, code, false, flags);
}

void FrameUnregisterAllKeyCodes(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    // Only registrations go; press records stay so that held keys still get their release. They
    // also keep the count above zero, in which case the loop runs through all the codes.
    for (uint32_t code = 0; code < FRAME_KEYS && frame->keyRecords; ++code)
        RemoveRegs(frame, code, true, 0);
}

unsigned FrameGetModalCount() { return s_modalStack.Count(); }
