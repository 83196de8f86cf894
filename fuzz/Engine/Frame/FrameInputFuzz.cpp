// Window event records with any positions, buttons, key codes and pad codes
// into a live frame tree whose frames drag, take the focus, open tooltips,
// answer hit tests with dialog elements and destroy themselves as the
// events arrive. Every record is handed to the frame system as the client
// context would; nothing may crash, and the slots must name live frames.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestNullDevice.h"

namespace {

// The events a record may be, chosen by its first byte.
constexpr unsigned EVENTS_USED[] = {
    EVENT_CHAR, EVENT_CURSOR_CAPTURE, EVENT_TRACKPAD_SCROLL, EVENT_TRACKPAD_MAGNIFY, EVENT_IME_CANDIDATE_OPEN,
    EVENT_IME_STATE, EVENT_IME_READING, EVENT_IME_COMPOSITION, EVENT_KEY_DOWN, EVENT_KEY_UP, EVENT_FOCUS_LOST,
    EVENT_MOUSE_RAW, EVENT_MOUSE_DOWN, EVENT_MOUSE_LEAVE, EVENT_MOUSE_MOVE, EVENT_MOUSE_UP, EVENT_MOUSE_WHEEL,
    EVENT_FOCUS_GAINED, EVENT_WINDOW_SIZE, EVENT_PAD_BUTTON_DOWN, EVENT_PAD_BUTTON_UP, EVENT_PAD_AXIS,
};
// Six 32-bit words. With the selector byte in front, records lie 25 bytes apart in the input.
constexpr unsigned RECORD_BYTES = 24;

// What each frame of the tree does, from its user data.
enum : uintptr_t {
    DOES_DRAG = 1,
    DOES_TOOLTIP = 2,
    // Any pad button press destroys such a frame, but a key press does so only with code 20.
    DOES_DIE = 4,
    DOES_ELEMENTS = 8,
    DOES_FOCUS = 16,
};

// Written by BuildTree for each input and read by Proc and the main loop. The frame can destroy
// itself, so each later use outside BuildTree checks the id first.
uint32_t s_other;

// The DOES_ bits are stored in the user data pointer itself, which is never dereferenced.
uintptr_t Does(uint32_t frameId) { return reinterpret_cast<uintptr_t>(FrameGetUserData(frameId)); }

// Serves every frame of the tree, tooltips included, and acts from inside the dispatch, so focus
// changes and destruction happen while the frame system is still handling an event. Handled
// messages still go on to FrameDefaultProc.
void Proc(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        if (Does(id) & DOES_DRAG)
            FrameBeginDrag(id, static_cast<FrameMouseRecord*>(in)->button, id & 1, 3, "drag", 4);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // The message can come without a record, and then no tooltip is made.
        if ((Does(id) & DOES_TOOLTIP) && in) {
            const uint32_t tip = FrameCreate(id, FRAME_STYLE_TOOLTIP, 0, Proc, nullptr);
            if (FrameIsValid(tip))
                FrameSetPosSize(tip, Coord2f{0, 0}, Coord2f{120, 40});
        }
        break;
    case FRAME_MSG_HIT_TEST:
        // Only a hit is rewritten, so a miss stays a miss. The answer runs from 1 to 11 in strips
        // 10 units wide: x = 25 gives 3, and x = 110 wraps back to 1.
        if ((Does(id) & DOES_ELEMENTS) && *static_cast<FrameHitTestRecord*>(in)->result) {
            const Coord2f p = static_cast<FrameHitTestRecord*>(in)->point;
            *static_cast<FrameHitTestRecord*>(in)->result = 1 + static_cast<uint32_t>(p.x / 10) % 11;
        }
        break;
    case FRAME_MSG_DRAG_OVER:
        *static_cast<FrameDragRecord*>(in)->answerOut = static_cast<int32_t>(id % 3);
        break;
    case FRAME_MSG_KEYCODE_DOWN:
        if ((Does(id) & DOES_FOCUS) && FrameIsValid(s_other))
            FrameSetFocus(s_other);
        if ((Does(id) & DOES_DIE) && static_cast<FrameKeyRecord*>(in)->code == 20)
            FrameDestroy(id);
        break;
    case FRAME_MSG_PAD_BUTTON_DOWN:
        if (Does(id) & DOES_DIE)
            FrameDestroy(id);
        break;
    default:
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

// Turns corners into position and size: {10, 10, 110, 60} becomes a 100 by 50 frame at 10, 10. The
// behaviour bits are set after FrameCreate returns, so a message sent during creation does not see
// them.
uint32_t Add(uint32_t parent, uint32_t styles, Rect2f r, uint32_t mask, uintptr_t does) {
    const uint32_t id = FrameCreate(parent, styles, 0, Proc, nullptr);
    FrameSetPosSize(id, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    FrameSetMouseInput(id, mask);
    FrameSetUserData(id, reinterpret_cast<void*>(does));
    return id;
}

void BuildTree() {
    const uint32_t root = FrameGetRootId();
    const uint32_t panel = Add(root, 0, {100, 100, 700, 600}, FRAME_MOUSE_ALL, DOES_ELEMENTS | DOES_TOOLTIP);
    const uint32_t item = Add(panel, 0, {10, 10, 110, 60}, FRAME_MOUSE_ALL, DOES_DRAG | DOES_FOCUS);
    s_other = Add(panel, 0, {200, 10, 300, 60}, FRAME_MOUSE_ALL, DOES_DIE);
    Add(root, FRAME_STYLE_POPUP | FRAME_STYLE_EPHEMERAL, {600, 500, 900, 700}, FRAME_MOUSE_ALL, DOES_DIE);
    // The modal frame has an empty mouse mask and no behaviour of its own; its child does the
    // dragging and dying.
    const uint32_t modal = Add(root, FRAME_STYLE_MODAL, {300, 300, 500, 450}, 0, 0);
    Add(modal, 0, {10, 10, 100, 50}, FRAME_MOUSE_ALL, DOES_DRAG | DOES_DIE);
    FrameSetFocus(item);
    FrameRegisterKeyCode(item, 35, 0);
    FrameRegisterKeyCode(s_other, 20, FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterPadButton(s_other, 7);
    FrameRegisterPadButton(item, 31);
    // Both entries share button 8. With 9 held it stands for 7, which s_other registered and dies
    // on; without a modifier it stands for 31, registered by the item.
    const FramePadMapEntry map[] = {{7, 8, 9}, {31, 8, FRAME_PAD_NO_MODIFIER}};
    FrameSetPadButtonMap(map, 2);
    FrameUpdate(0.016f, 0, 0);
}

// A slot may be empty, which is id 0, but an id left behind by a destroyed frame traps.
void CheckSlots() {
    for (uint32_t id : {FrameGetMouseFocus(), FrameGetFocus(), FrameGetMouseCapture(), FrameGetTooltip(),
                        FrameGetDragFrame()})
        if (id && !FrameIsValid(id))
            __builtin_trap();
}

// Capture is always granted and releasing it does nothing, so no real window is needed.
bool AllowCapture() { return true; }
void ReleaseCapture() {}

// Takes at most six words, since more would write past the record; missing ones stay zero.
FuzzBytes Record(unsigned eventIndex, std::initializer_list<uint32_t> words) {
    FuzzBytes out(1 + RECORD_BYTES, 0);
    out[0] = static_cast<uint8_t>(eventIndex);
    std::memcpy(out.data() + 1, words.begin(), words.size() * 4);
    return out;
}

// Copies the bits instead of converting the value, so 0.5f becomes 0x3F000000 and reads back as a
// float.
uint32_t F(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// Looking the index up keeps the seeds right when EVENTS_USED is reordered. An event missing from
// the table yields 0, which is EVENT_CHAR.
unsigned IndexOf(unsigned eventId) {
    for (unsigned i = 0; i < sizeof(EVENTS_USED) / sizeof(EVENTS_USED[0]); ++i)
        if (EVENTS_USED[i] == eventId)
            return i;
    return 0;
}

void Append(FuzzBytes* seed, const FuzzBytes& record) { seed->insert(seed->end(), record.begin(), record.end()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Hover, press on the dragged item, move onto the panel, release.
        FuzzBytes drag;
        Append(&drag, Record(IndexOf(EVENT_MOUSE_MOVE), {20, 0, F(0.15f), F(0.2f), 0, 0}));
        Append(&drag, Record(IndexOf(EVENT_MOUSE_DOWN), {0, 0, F(0.15f), F(0.2f), 1, 0}));
        Append(&drag, Record(IndexOf(EVENT_MOUSE_MOVE), {20, 0, F(0.5f), F(0.5f), 1, 0}));
        Append(&drag, Record(IndexOf(EVENT_MOUSE_DOWN), {2, 0, F(0.5f), F(0.5f), 5, 0}));
        Append(&drag, Record(IndexOf(EVENT_MOUSE_UP), {0, 0, F(0.5f), F(0.5f), 0, 0}));
        seeds.Add(drag);
        FuzzBytes keys;
        // Key 35 is registered to the item, whose handler moves the focus to s_other; key 20 then
        // makes s_other destroy itself.
        Append(&keys, Record(IndexOf(EVENT_KEY_DOWN), {35, 0, 0, 0}));
        Append(&keys, Record(IndexOf(EVENT_CHAR), {'a', 0, 0, 0}));
        Append(&keys, Record(IndexOf(EVENT_KEY_DOWN), {20, 0, 0, 2}));
        Append(&keys, Record(IndexOf(EVENT_KEY_DOWN), {9, 0, 0, 0}));
        Append(&keys, Record(IndexOf(EVENT_KEY_UP), {35, 0, 0, 0}));
        seeds.Add(keys);
        FuzzBytes pad;
        // Button 9 goes down before 8 to reach the mapping that needs the modifier.
        Append(&pad, Record(IndexOf(EVENT_PAD_BUTTON_DOWN), {0, 9}));
        Append(&pad, Record(IndexOf(EVENT_PAD_BUTTON_DOWN), {0, 8}));
        Append(&pad, Record(IndexOf(EVENT_PAD_AXIS), {0, 21, F(0.65f)}));
        Append(&pad, Record(IndexOf(EVENT_PAD_BUTTON_DOWN), {0, 7}));
        seeds.Add(pad);
    });
    // Frames draw through the null device (a modal frame's backdrop is a texture).
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the pointer handed over stays valid after this call returns.
    static const FramePointerHooks hooks{AllowCapture, ReleaseCapture};
    FrameSetPointerHooks(&hooks);
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    BuildTree();
    constexpr unsigned count = sizeof(EVENTS_USED) / sizeof(EVENTS_USED[0]);
    // The last record may be short, even a lone selector. Its buffer is padded with zeros, but the
    // dispatch is told the true byte count: an input of 30 bytes ends in a record of 4.
    for (size_t at = 0; at + 1 <= size; at += 1 + RECORD_BYTES) {
        uint8_t record[RECORD_BYTES] = {};
        const size_t bytes = size - at - 1 < RECORD_BYTES ? size - at - 1 : RECORD_BYTES;
        std::memcpy(record, data + at + 1, bytes);
        const uint8_t selector = data[at];
        FrameDispatchInput(EVENTS_USED[selector % count], record, static_cast<uint32_t>(bytes));
        CheckSlots();
        // High selectors act in addition to their event: 0xF0 is 240, and 240 % 22 = 20 sends
        // EVENT_PAD_BUTTON_UP before the update. Other selectors bring no update, so events can
        // pile up between two of them.
        if (selector >= 0xF0)
            FrameUpdate(0.016f, 0, 0);
        if (selector == 0xEF)
            FrameShowCursor(false);
        if (selector == 0xEE)
            FrameShowCursor(true);
        if (selector == 0xED && FrameIsValid(s_other))
            FrameCaptureMouse(s_other);
        // The extra actions can change the slots or destroy frames too, so the check is repeated.
        CheckSlots();
    }
    // A closing update runs whatever the events left pending, and the slots are checked once more
    // before the shutdown ends this input's tree.
    FrameUpdate(0.016f, 0, 0);
    CheckSlots();
    FrameShutdown();
    return 0;
}
