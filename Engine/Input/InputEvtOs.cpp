/*
 * Translates the input layer's OsMsg records into events on a context's queue, and records what
 * those events said once they are dispatched. EvtOsPump runs the cycle: it polls, drains the
 * records through EvtOsTranslate, and posts a quit event last. The static s_os holds two views of
 * input that can differ: what has been posted, changed during translation, and a dispatch mirror,
 * changed by EvtOsNote as events come out of the queue. EvtOsIsKeyDown, EvtOsGetPointer and
 * EvtOsGetWindowSize read the mirror, so handlers see state that matches the event in hand.
 * EvtOsInstall must run before the event layer can call the pump and the mirror.
 */
#include "Engine/Input/InputEvtOs.h"

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputPad.h"

namespace {

// Rounds up so that a key count that is not a multiple of 32 still gets a word for its last bits.
constexpr unsigned KEY_WORDS = (INPUT_KEYS + 31) / 32;
constexpr unsigned PAD_BUTTON_WORDS = 4;

// Fields above the mirror belong to translation and change as records are read; those below it
// change in EvtOsNote. Reading one group where the other is meant gives an answer that is early or
// late by the events still queued.
struct EvtOsState {
    // Keys whose press was posted and whose release was not. KeyUp uses it to drop releases
    // without a press, and ReleaseAllKeys to find what to release.
    uint32_t postedKeys[KEY_WORDS];
    uint32_t heldButtons;
    // Buttons that hold a cursor capture, set by EvtCaptureCursorForButton. While it is nonzero,
    // MouseDown reports no real position.
    uint32_t captureButtons;
    // Set when EvtCaptureCursor took the cursor for no particular button; a button release then
    // leaves the capture in place.
    bool captureFlag;
    // The last position posted or stored, in window fractions. It filters out unchanged moves and
    // supplies the position for releases that have none of their own; it can be infinity after a
    // press during capture.
    float lastPointer[2];
    uint32_t windowSize[2];
    uint32_t padButtons[PAD_BUTTON_WORDS];
    uint32_t imeWords[2];
    // The dispatch mirror.
    uint32_t keysDown[KEY_WORDS];
    // Copied bit for bit from words 2 and 3 of a dispatched mouse payload.
    float pointer[2];
    uint32_t buttonsWord;
    uint32_t mirrorSize[2];
};
// Starts as all zeros, so the window size is 0 by 0 and Normalise gives 0 for both axes until the
// first OS_MSG_SIZE.
constinit EvtOsState s_os = {};

// Index 37 is bit 5 of word 1. None of the three bit helpers checks the range, so callers must do
// it first.
bool TestBit(const uint32_t* bits, unsigned index) { return (bits[index / 32] >> (index % 32)) & 1; }
void SetBit(uint32_t* bits, unsigned index) { bits[index / 32] |= 1u << (index % 32); }
void ClearBit(uint32_t* bits, unsigned index) { bits[index / 32] &= ~(1u << (index % 32)); }

// Payloads are arrays of 32-bit words, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000. A cast would convert the number and lose the fraction.
uint32_t FloatWord(float value) {
    uint32_t word;
    MemCopy(&word, &value, sizeof(word));
    return word;
}

// A null queue drops the event only; changes the caller made to s_os stay. The size passed on is
// in bytes, four per word.
void Post(EvtQueue* queue, unsigned id, const uint32_t* words, unsigned count) {
    if (queue)
        queue->PostSimple(id, count * 4, count ? words : nullptr);
}

void PostBlock(EvtQueue* queue, unsigned id, const void* head, uint32_t headBytes, const void* tail,
               uint32_t tailBytes) {
    if (queue)
        queue->PostPair(id, headBytes, head, tailBytes, tail);
}

// Maps client pixels to window fractions with y pointing up. In a window 600 high, row 599 gives 1
// - 600/600 = 0 and row 0 gives 1 - 1/600, about 0.998; the +1 is what puts the bottom row exactly
// at 0. A zero dimension gives 0 rather than a division by zero.
void Normalise(int32_t px, int32_t py, float* x, float* y) {
    const uint32_t width = s_os.windowSize[0];
    const uint32_t height = s_os.windowSize[1];
    *x = width ? static_cast<float>(px) / static_cast<float>(width) : 0.0f;
    *y = height ? 1.0f - static_cast<float>(py + 1) / static_cast<float>(height) : 0.0f;
}

void PostKey(EvtQueue* queue, unsigned id, uint32_t key, uint32_t keyData) {
    // Marks auto-repeat: the bit is set when the key was already down before this message.
    const uint32_t repeat = (keyData & INPUT_KEY_PREVIOUS_DOWN) ? 0x4000 : 0;
    const uint32_t words[4] = {key, repeat, keyData, EvtOsGetModifiers()};
    Post(queue, id, words, 4);
}

void PostChar(EvtQueue* queue, unsigned id, const OsMsg* msg) {
    const uint32_t repeat = (msg->b & INPUT_KEY_PREVIOUS_DOWN) ? 0x4000 : 0;
    // Only the low 16 bits of the character word are passed on.
    const uint32_t words[4] = {msg->a & 0xFFFF, repeat, msg->b, EvtOsGetModifiers()};
    Post(queue, id, words, 4);
}

// The held buttons are read here, so callers update heldButtons before calling and the payload
// shows the state after the change. EvtOsNote depends on this layout: x and y in words 2 and 3,
// the held buttons in word 4.
void PostMouse(EvtQueue* queue, unsigned id, uint32_t button, uint32_t flag, float x, float y) {
    const uint32_t words[6] = {button, flag, FloatWord(x), FloatWord(y), s_os.heldButtons, EvtOsGetModifiers()};
    Post(queue, id, words, 6);
}

void PostCapture(EvtQueue* queue, uint32_t released) { Post(queue, EVENT_CURSOR_CAPTURE, &released, 1); }

// The state is cleared before the event is posted. Both kinds of capture end here, whichever of
// them was active.
void ReleaseCursor(EvtQueue* queue) {
    InputEndMouseLook();
    s_os.captureButtons = 0;
    s_os.captureFlag = false;
    PostCapture(queue, 1);
}

void KeyUp(const OsMsg* msg, EvtQueue* queue) {
    const uint32_t key = msg->a;
    ASSERTMSG(key < INPUT_KEYS, "key < KEYS");
    if (key >= INPUT_KEYS)
        return;
    // A release without a posted press is dropped, for example one that arrives after
    // ReleaseAllKeys has already released the key. Handlers therefore get no second release for
    // one press.
    if (!TestBit(s_os.postedKeys, key)) {
        // Print Screen reaches the program only as a release.
        if (key != INPUT_KEY_PRINT_SCREEN)
            return;
        // The missing press is made up with key data 0, so it carries no repeat flag, and the
        // release follows at once.
        SetBit(s_os.postedKeys, key);
        PostKey(queue, EVENT_KEY_DOWN, key, 0);
    }
    ClearBit(s_os.postedKeys, key);
    PostKey(queue, EVENT_KEY_UP, key, msg->b);
}

// Runs when the window is deactivated, since the real releases may then go elsewhere. The made-up
// releases carry zero key data and zero modifiers instead of sampling the keyboard.
void ReleaseAllKeys(EvtQueue* queue) {
    for (uint32_t key = 0; key < INPUT_KEYS; ++key) {
        if (TestBit(s_os.postedKeys, key)) {
            const uint32_t words[4] = {key, 0, 0, 0};
            Post(queue, EVENT_KEY_UP, words, 4);
        }
    }
    for (uint32_t& word : s_os.postedKeys)
        word = 0;
}

void MouseDown(const OsMsg* msg, EvtQueue* queue) {
    const uint32_t button = msg->a;
    // The range test comes first because it also keeps the shift within 32 bits. A second press of
    // a held button is ignored.
    if (button >= EVT_OS_BUTTONS || (s_os.heldButtons & (1u << button)))
        return;
    // Infinity stands for no position while a button holds the capture. It equals no finite
    // position, so the next PointerMove with a finite one is posted rather than filtered as
    // unchanged.
    float x = std::numeric_limits<float>::infinity();
    float y = x;
    if (!s_os.captureButtons)
        Normalise(msg->x, msg->y, &x, &y);
    s_os.lastPointer[0] = x;
    s_os.lastPointer[1] = y;
    s_os.heldButtons |= 1u << button;
    PostMouse(queue, EVENT_MOUSE_DOWN, button, msg->b ? 1 : 0, x, y);
}

void MouseUp(const OsMsg* msg, EvtQueue* queue) {
    const uint32_t button = msg->a;
    if (button >= EVT_OS_BUTTONS || !(s_os.heldButtons & (1u << button)))
        return;
    // Releasing a capturing button posts the stored pointer, not the message's coordinates. The
    // capture itself ends when the last such button goes up: with buttons 0 and 1 capturing,
    // releasing 0 leaves mask 2 and releasing 1 calls ReleaseCursor.
    if (!s_os.captureFlag && (s_os.captureButtons & (1u << button))) {
        s_os.captureButtons &= ~(1u << button);
        if (!s_os.captureButtons)
            ReleaseCursor(queue);
        else
            PostCapture(queue, 1);
    } else {
        Normalise(msg->x, msg->y, &s_os.lastPointer[0], &s_os.lastPointer[1]);
    }
    // Cleared before the post so that the event's held-buttons word no longer includes this
    // button.
    s_os.heldButtons &= ~(1u << button);
    PostMouse(queue, EVENT_MOUSE_UP, button, 0, s_os.lastPointer[0], s_os.lastPointer[1]);
}

void CaptureLost(EvtQueue* queue) {
    if (s_os.captureButtons)
        ReleaseCursor(queue);
    // The mask is copied and heldButtons cleared first, so every release posted below reports no
    // buttons held. A mask of 5 posts releases for buttons 0 and 2. A later OS release of the same
    // button is dropped by MouseUp.
    uint32_t mask = s_os.heldButtons;
    s_os.heldButtons = 0;
    for (uint32_t index = 0; mask && index < EVT_OS_BUTTONS; ++index, mask >>= 1) {
        if (mask & 1)
            PostMouse(queue, EVENT_MOUSE_UP, index, 0, s_os.lastPointer[0], s_os.lastPointer[1]);
    }
}

void PointerMove(const OsMsg* msg, EvtQueue* queue) {
    float x = 0;
    float y = 0;
    Normalise(msg->x, msg->y, &x, &y);
    // Repeated positions are dropped. The comparison is exact, which works because the same pixel
    // and window size give the same floats.
    if (x == s_os.lastPointer[0] && y == s_os.lastPointer[1])
        return;
    s_os.lastPointer[0] = x;
    s_os.lastPointer[1] = y;
    PostMouse(queue, EVENT_MOUSE_MOVE, EVT_OS_NO_BUTTON, 0, x, y);
}

void PostPad(EvtQueue* queue, unsigned id, uint32_t device, uint32_t code, float value) {
    const uint32_t words[3] = {device, code, FloatWord(value)};
    Post(queue, id, words, 3);
}

// Controls below 24 go through the settings' remapping table; higher numbers, including the hat,
// stick and trigger buttons made up here, pass unchanged. The bound also guards the table index.
uint32_t ControlCode(const PadSettings* settings, uint32_t control) { return control < 24 ? settings->codes[control] : control; }

void PadPress(EvtQueue* queue, uint32_t device, const PadSettings* settings, uint32_t button, float value) {
    SetBit(s_os.padButtons, button);
    PostPad(queue, EVENT_PAD_BUTTON_DOWN, device, ControlCode(settings, button), value);
}

void PadRelease(EvtQueue* queue, uint32_t device, const PadSettings* settings, uint32_t button) {
    ClearBit(s_os.padButtons, button);
    PostPad(queue, EVENT_PAD_BUTTON_UP, device, ControlCode(settings, button), 0.0f);
}

// The press and release tests of one button; true when either posted.
bool PadThresholds(EvtQueue* queue, uint32_t device, const PadSettings* settings, uint32_t button, float previous,
                   float value, float press, float release, bool mirrored) {
    // The press and release levels form a dead band that stops chatter. With press 0.5 and release
    // 0.3, moving 0.4 to 0.6 presses, 0.6 to 0.4 posts nothing, and 0.4 to 0.2 releases. Reaching
    // a level exactly counts as crossing it. The mirrored form turns the comparisons round for the
    // negative half of a stick.
    const bool down = TestBit(s_os.padButtons, button);
    const bool pressed = mirrored ? (previous > press && press >= value) : (previous < press && press <= value);
    const bool released = mirrored ? (previous < release && release <= value) : (previous > release && release >= value);
    if (pressed && !down) {
        PadPress(queue, device, settings, button, value);
        return true;
    }
    if (released && down) {
        PadRelease(queue, device, settings, button);
        return true;
    }
    return false;
}

void PadAxis(const OsMsg* msg, EvtQueue* queue) {
    const uint32_t axis = msg->a;
    const uint32_t device = msg->b;
    if (axis > 7)
        return;
    const PadSettings* settings = PadGetSettings(static_cast<int32_t>(device));
    const bool isSlider = axis >= 6;
    float value;
    float previous;
    if (isSlider) {
        // The record carries the new reading in x and the previous one in y. Axes 6 and 7 are read
        // as unsigned 16-bit values, the others as signed, and the casts discard the upper bits.
        value = static_cast<float>(static_cast<uint16_t>(msg->x)) * settings->unsignedScale;
        previous = static_cast<float>(static_cast<uint16_t>(msg->y)) * settings->unsignedScale;
    } else {
        value = static_cast<float>(static_cast<int16_t>(msg->x)) * settings->signedScale;
        previous = static_cast<float>(static_cast<int16_t>(msg->y)) * settings->signedScale;
    }
    // Both readings are negated together; inverting one alone would look like a jump across the
    // thresholds.
    if (settings->invertMask & (1u << axis)) {
        value = -value;
        previous = -previous;
    }
    PostPad(queue, EVENT_PAD_AXIS, device, ControlCode(settings, axis), value);
    if (!isSlider) {
        // Each stick axis acts as two buttons, one per direction: axis 0 gives 60 and 61, axis 5
        // gives 70 and 71. Both are tested on each message, so a flick from one side to the other
        // can release one and press the other.
        const uint32_t positive = 60 + 2 * axis;
        PadThresholds(queue, device, settings, positive, previous, value, settings->stickPress, settings->stickRelease,
                      false);
        // Turns the positive levels into negative ones of slightly smaller size: 0.5 becomes about
        // -0.499985.
        constexpr float MIRROR = -0.9999695f;
        PadThresholds(queue, device, settings, positive + 1, previous, value, settings->stickPress * MIRROR,
                      settings->stickRelease * MIRROR, true);
        return;
    }
    const uint32_t button = axis == 6 ? 72 : 73;
    if (PadThresholds(queue, device, settings, button, previous, value, settings->triggerPress,
                      settings->triggerRelease, false))
        return;
    // Reached when PadThresholds posted nothing. A crossing whose bit is already in its target
    // state posts a press and release pair together and leaves padButtons unchanged.
    const bool down = TestBit(s_os.padButtons, button);
    const bool crossedUp = previous < settings->triggerPress && settings->triggerPress <= value;
    const bool crossedDown = previous > settings->triggerRelease && settings->triggerRelease >= value;
    if ((crossedUp && down) || (crossedDown && !down)) {
        PostPad(queue, EVENT_PAD_BUTTON_DOWN, device, ControlCode(settings, button + 1), value);
        PostPad(queue, EVENT_PAD_BUTTON_UP, device, ControlCode(settings, button + 1), 0.0f);
    }
}

void PadHat(const OsMsg* msg, EvtQueue* queue) {
    const uint32_t hat = msg->a;
    if (hat < 8 || hat > 11)
        return;
    const uint32_t device = msg->b;
    const PadSettings* settings = PadGetSettings(static_cast<int32_t>(device));
    // Each hat owns four consecutive buttons: hat 8 has 44 to 47 and hat 11 has 56 to 59.
    const uint32_t base = 44 + 4 * (hat - 8);
    const uint32_t now = PadPovToDirection(static_cast<uint32_t>(msg->x));
    const uint32_t old = PadPovToDirection(static_cast<uint32_t>(msg->y));
    // Direction bits 0, 2, 1, 3 are buttons base to base + 3.
    constexpr uint32_t order[4] = {0, 2, 1, 3};
    // Releases go out before presses, so turning from one direction to another never shows both
    // held. A direction present in both readings, as when moving from a diagonal to one of its
    // sides, posts nothing.
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t bit = 1u << order[i];
        if ((old & bit) && !(now & bit)) {
            ClearBit(s_os.padButtons, base + i);
            PostPad(queue, EVENT_PAD_BUTTON_UP, device, ControlCode(settings, base + i), 0.0f);
        }
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t bit = 1u << order[i];
        if (!(old & bit) && (now & bit)) {
            SetBit(s_os.padButtons, base + i);
            // A hat has no analogue reading, so a press reports the value a slider would have at
            // its 16-bit maximum.
            PostPad(queue, EVENT_PAD_BUTTON_DOWN, device, ControlCode(settings, base + i),
                    settings->unsignedScale * 65535.0f);
        }
    }
}

// Input-method blocks: a head of the block's first words, then its trailing
// bytes; the block is freed after the post.
void PostImeBlock(const OsMsg* msg, EvtQueue* queue, unsigned id) {
    // This takes over the message's block. The pointer in the record is not cleared, so the same
    // record must not be translated twice.
    const uint32_t* words = static_cast<const uint32_t*>(msg->block);
    if (!words)
        return;
    if (id == EVENT_IME_COMPOSITION) {
        uint32_t head[9];
        MemCopy(head, words, 32);
        // Words 6 and 7 are the byte lengths of two parts that lie one after the other from word
        // 8. Their sum becomes a ninth head word and the tail size: 10 and 6 give a 36-byte head
        // and a 16-byte tail.
        head[8] = head[6] + head[7];
        PostBlock(queue, id, head, sizeof(head), words + 8, head[8]);
    } else if (id == EVENT_IME_READING) {
        PostBlock(queue, id, words, 16, words + 4, words[3]);
    } else {
        PostBlock(queue, id, words, 32, words + 8, words[7]);
    }
    // Reached for a null queue too, so the block is released even when the event is dropped.
    MEM_FREE(msg->block);
}

void PostWords(EvtQueue* queue, unsigned id, uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t words[3] = {a, b, c};
    Post(queue, id, words, 3);
}

}  // namespace

// Asks the input layer when the payload is built, rather than deriving the word from postedKeys or
// the mirror.
uint32_t EvtOsGetModifiers() {
    uint32_t mod = 0;
    if (InputIsKeyDownAsync(INPUT_KEY_ALT))
        mod |= EVT_OS_MOD_ALT;
    if (InputIsKeyDownAsync(INPUT_KEY_CTRL))
        mod |= EVT_OS_MOD_CTRL;
    if (InputIsKeyDownAsync(INPUT_KEY_SHIFT))
        mod |= EVT_OS_MOD_SHIFT;
    return mod;
}

// Turns one record into zero or more events; unknown kinds are ignored. Records must arrive in
// order, because the handling of later ones depends on the held keys, buttons and window size left
// by earlier ones.
void EvtOsTranslate(const OsMsg* msg, EvtQueue* queue) {
    switch (msg->kind) {
        case OS_MSG_CHAR:
            PostChar(queue, EVENT_CHAR, msg);
            break;
        case OS_MSG_CLOSE: {
            const uint32_t one = 1;
            Post(queue, EVENT_CLOSE, &one, 1);
            break;
        }
        case OS_MSG_APP0:
            Post(queue, EVENT_DRIVER_ERROR, nullptr, 0);
            break;
        case OS_MSG_APP1:
            Post(queue, EVENT_APP1, nullptr, 0);
            break;
        case OS_MSG_SCROLL:
        case OS_MSG_MAGNIFY: {
            // Deltas become window fractions with y negated to point up: 8 pixels across an
            // 800-wide window give 0.01. Unlike Normalise, no pixel is added, so a zero delta
            // stays zero.
            const float width = static_cast<float>(s_os.windowSize[0]);
            const float height = static_cast<float>(s_os.windowSize[1]);
            const uint32_t words[3] = {msg->kind == OS_MSG_SCROLL ? 0 : msg->a,
                                       FloatWord(width ? static_cast<float>(msg->x) / width : 0.0f),
                                       FloatWord(height ? -static_cast<float>(msg->y) / height : 0.0f)};
            Post(queue, msg->kind == OS_MSG_SCROLL ? EVENT_TRACKPAD_SCROLL : EVENT_TRACKPAD_MAGNIFY, words, 3);
            break;
        }
        case OS_MSG_IME_CANDIDATE_OPEN:
            PostImeBlock(msg, queue, EVENT_IME_CANDIDATE_OPEN);
            break;
        case OS_MSG_IME_CANDIDATE_CHANGE:
            PostImeBlock(msg, queue, EVENT_IME_CANDIDATE_CHANGE);
            break;
        case OS_MSG_IME_CANDIDATE_CLOSE:
            Post(queue, EVENT_IME_CANDIDATE_CLOSE, nullptr, 0);
            break;
        case OS_MSG_IME_CHAR:
            PostChar(queue, EVENT_IME_CHAR, msg);
            break;
        case OS_MSG_IME_STATE:
            // Stored at translation, so EvtOsGetImeWords can return these words before the event
            // is dispatched.
            s_os.imeWords[0] = msg->a;
            s_os.imeWords[1] = msg->b;
            PostWords(queue, EVENT_IME_STATE, static_cast<uint32_t>(msg->x), msg->a, msg->b);
            break;
        case OS_MSG_IME_READING:
            PostImeBlock(msg, queue, EVENT_IME_READING);
            break;
        case OS_MSG_IME_READING_CLOSE:
            Post(queue, EVENT_IME_READING_CLOSE, nullptr, 0);
            break;
        case OS_MSG_IME_SELECTION:
            PostWords(queue, EVENT_IME_SELECTION, static_cast<uint32_t>(msg->x), msg->a, msg->b);
            break;
        case OS_MSG_IME_COMPOSITION:
            PostImeBlock(msg, queue, EVENT_IME_COMPOSITION);
            break;
        case OS_MSG_KEY_DOWN:
            ASSERTMSG(msg->a < INPUT_KEYS, "key < KEYS");
            if (msg->a >= INPUT_KEYS)
                break;
            // Auto-repeat comes through here as well: setting the bit again changes nothing, and
            // each repeat is still posted.
            SetBit(s_os.postedKeys, msg->a);
            PostKey(queue, EVENT_KEY_DOWN, msg->a, msg->b);
            break;
        case OS_MSG_KEY_UP:
            KeyUp(msg, queue);
            break;
        case OS_MSG_KILL_FOCUS:
            Post(queue, EVENT_FOCUS_LOST, nullptr, 0);
            break;
        case OS_MSG_MOUSE_DELTA: {
            const float width = static_cast<float>(s_os.windowSize[0]);
            const float height = static_cast<float>(s_os.windowSize[1]);
            // Here x and y are movement, not a position. lastPointer is left alone, and EvtOsNote
            // does not handle this event, so the pointer mirror is not overwritten by a delta.
            PostMouse(queue, EVENT_MOUSE_RAW, EVT_OS_NO_BUTTON, 0, width ? static_cast<float>(msg->x) / width : 0.0f,
                      height ? -static_cast<float>(msg->y) / height : 0.0f);
            break;
        }
        case OS_MSG_MOUSE_DOWN:
            MouseDown(msg, queue);
            break;
        case OS_MSG_MOUSE_LEAVE:
            Post(queue, EVENT_MOUSE_LEAVE, nullptr, 0);
            break;
        case OS_MSG_MOUSE_MOVE:
            PointerMove(msg, queue);
            break;
        case OS_MSG_MOUSE_UP:
            MouseUp(msg, queue);
            break;
        case OS_MSG_CAPTURE_LOST:
            CaptureLost(queue);
            break;
        case OS_MSG_MOUSE_WHEEL: {
            float x = 0;
            float y = 0;
            Normalise(msg->x, msg->y, &x, &y);
            s_os.lastPointer[0] = x;
            s_os.lastPointer[1] = y;
            // The button slot of the payload carries the record's own word. Wheel events are not
            // filtered when the position is unchanged.
            PostMouse(queue, EVENT_MOUSE_WHEEL, msg->a, 0, x, y);
            break;
        }
        case OS_MSG_MOVE:
            PostWords(queue, EVENT_WINDOW_MOVE, static_cast<uint32_t>(msg->x), static_cast<uint32_t>(msg->y), 0);
            break;
        case OS_MSG_ACTIVATE_APP: {
            const uint32_t active = msg->a ? 1 : 0;
            Post(queue, EVENT_APP_ACTIVE, &active, 1);
            break;
        }
        case OS_MSG_ACTIVATE:
            // Only deactivation acts here, and it posts key releases rather than an event of its
            // own.
            if (!msg->a)
                ReleaseAllKeys(queue);
            break;
        case OS_MSG_SET_CURSOR:
            Post(queue, EVENT_SET_CURSOR, nullptr, 0);
            break;
        case OS_MSG_SET_FOCUS:
            Post(queue, EVENT_FOCUS_GAINED, nullptr, 0);
            break;
        case OS_MSG_SESSION_LOCK:
            Post(queue, EVENT_DESKTOP_LOCK, nullptr, 0);
            break;
        case OS_MSG_SESSION_UNLOCK:
            Post(queue, EVENT_DESKTOP_UNLOCK, nullptr, 0);
            break;
        case OS_MSG_SIZE:
            // Updated before later records are translated, so pointer positions that follow a
            // resize are scaled by the new size. EvtOsGetWindowSize changes only when the event is
            // dispatched.
            s_os.windowSize[0] = static_cast<uint32_t>(msg->x);
            s_os.windowSize[1] = static_cast<uint32_t>(msg->y);
            PostWords(queue, EVENT_WINDOW_SIZE, static_cast<uint32_t>(msg->x), static_cast<uint32_t>(msg->y),
                      msg->a ? 1 : 0);
            break;
        case OS_MSG_TABLET: {
            // Two bytes are unpacked from one word, so 0x0203 gives 3 and then 2; the other value
            // is scaled so that 65535 becomes 1.0.
            const uint32_t words[3] = {msg->a & 0xFF, (msg->a >> 8) & 0xFF,
                                       FloatWord(static_cast<float>(msg->b) / 65535.0f)};
            Post(queue, EVENT_TABLET, words, 3);
            break;
        }
        case OS_MSG_PAD_AXIS:
            PadAxis(msg, queue);
            break;
        case OS_MSG_PAD_HAT:
            PadHat(msg, queue);
            break;
        case OS_MSG_PAD_BUTTON_DOWN:
        case OS_MSG_PAD_BUTTON_UP: {
            // Real buttons are passed straight through, without touching padButtons, which tracks
            // the buttons derived from axes and hats.
            const PadSettings* settings = PadGetSettings(static_cast<int32_t>(msg->b));
            const float value = static_cast<float>(msg->x) * settings->unsignedScale;
            PostPad(queue, msg->kind == OS_MSG_PAD_BUTTON_DOWN ? EVENT_PAD_BUTTON_DOWN : EVENT_PAD_BUTTON_UP, msg->b,
                    ControlCode(settings, msg->a), value);
            break;
        }
        default:
            break;
    }
}

void EvtOsPump(EvtContext* context) {
    InputPollPads();
    bool quit = false;
    // The loop body is empty because the call does the work; it stops when nothing is left to pump
    // or a quit is seen.
    while (!quit && InputPumpMessage(&quit)) {
    }
    EvtQueue* queue = EvtContextGetQueue(context);
    OsMsg msg;
    while (InputGetOsMsg(&msg))
        EvtOsTranslate(&msg, queue);
    // The quit may have been taken by a window's pump since the last frame.
    if (InputTakeSystemQuit() || quit) {
        const uint32_t fromSystem = EVT_QUIT_FROM_SYSTEM;
        Post(queue, EVENT_QUIT, &fromSystem, 1);
    }
}

// The sizes are checked before any word is read, so short or empty payloads leave the mirror as it
// was.
void EvtOsNote(unsigned id, uint32_t bytes, const void* data) {
    const uint32_t* words = static_cast<const uint32_t*>(data);
    switch (id) {
        case EVENT_KEY_DOWN:
        case EVENT_KEY_UP:
            if (bytes < 4 || words[0] >= INPUT_KEYS)
                return;
            if (id == EVENT_KEY_DOWN)
                SetBit(s_os.keysDown, words[0]);
            else
                ClearBit(s_os.keysDown, words[0]);
            return;
        case EVENT_MOUSE_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_MOUSE_UP:
        case EVENT_MOUSE_WHEEL:
            // Twenty bytes cover the five words up to the held buttons; the modifier word after
            // them is not needed.
            if (bytes < 20)
                return;
            MemCopy(s_os.pointer, words + 2, 8);
            s_os.buttonsWord = words[4];
            return;
        case EVENT_WINDOW_SIZE:
            if (bytes < 8)
                return;
            s_os.mirrorSize[0] = words[0];
            s_os.mirrorSize[1] = words[1];
            return;
        default:
            return;
    }
}

// Answers from dispatched events, so a press still waiting in the queue does not count.
// EvtOsIsKeyDownNow asks the input layer instead. For both, a key out of range reads as up.
bool EvtOsIsKeyDown(uint32_t key) {
    ASSERTMSG(key < INPUT_KEYS, "key < KEYS");
    return key < INPUT_KEYS && TestBit(s_os.keysDown, key);
}

bool EvtOsIsKeyDownNow(uint32_t key) {
    ASSERTMSG(key < INPUT_KEYS, "key < KEYS");
    return key < INPUT_KEYS && InputIsKeyDownNow(key);
}

void EvtOsGetPointer(float* x, float* y) {
    *x = s_os.pointer[0];
    *y = s_os.pointer[1];
}

void EvtOsGetWindowSize(uint32_t* width, uint32_t* height) {
    *width = s_os.mirrorSize[0];
    *height = s_os.mirrorSize[1];
}

void EvtOsGetImeWords(uint32_t* a, uint32_t* b) {
    *a = s_os.imeWords[0];
    *b = s_os.imeWords[1];
}

void EvtOsSetImeWords(uint32_t a, uint32_t b) {
    s_os.imeWords[0] = a;
    s_os.imeWords[1] = b;
}

bool EvtCaptureCursor() {
    // Refused while a button holds the capture; the test comes first so that mouse look is not
    // started in that case.
    if (s_os.captureButtons || !InputBeginMouseLook())
        return false;
    s_os.captureFlag = true;
    EvtContext* context = EvtContextGet();
    // Without a context the capture still takes effect and only the event is dropped.
    PostCapture(context ? EvtContextGetQueue(context) : nullptr, 0);
    return true;
}

// Only a button already posted as held can capture, since its release is what ends the capture in
// MouseUp. Further buttons join the mask silently; only the first posts the capture event.
void EvtCaptureCursorForButton(uint32_t button, EvtQueue* queue) {
    if (button >= EVT_OS_BUTTONS || !(s_os.heldButtons & (1u << button)) || !InputBeginMouseLook() ||
        (s_os.captureButtons & (1u << button)))
        return;
    const bool first = !s_os.captureButtons;
    s_os.captureButtons |= 1u << button;
    if (first)
        PostCapture(queue, 0);
}

void EvtReleaseCursor() {
    EvtContext* context = EvtContextGet();
    ReleaseCursor(context ? EvtContextGetQueue(context) : nullptr);
}

// Posts nothing: keys and buttons held at this point get no release event. The result of the quit
// call is discarded, so an earlier request does not reach the next pump.
void EvtOsReset() {
    s_os = EvtOsState{};
    InputTakeSystemQuit();
}

namespace {

void PumpProc(EvtContext* context) { EvtOsPump(context); }
void MirrorProc(EvtContext*, unsigned id, uint32_t bytes, const void* data) { EvtOsNote(id, bytes, data); }
// Has static storage, so the address given to EvtSetInputProcs stays valid for the whole run.
constexpr EvtInputProcs s_procs = {&PumpProc, &MirrorProc};

}  // namespace

void EvtOsInstall() { EvtSetInputProcs(&s_procs); }
