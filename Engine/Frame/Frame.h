#pragma once
// The frame system: the game interface is a tree of frames named by 32-bit
// ids. A frame's behaviour comes from up to three frame procedures (its
// classes), chained from the most derived to the base; every message reaches
// the top-most live class first and each class hands what it does not handle
// down with FrameDefaultProc.
//
// Coordinates are UI units, origin at the lower-left corner of the screen,
// x to the right and y upward; a rectangle is (x0, y0, x1, y1) with x0 <= x1
// and y0 <= y1, every value within +-SIZE_LIMIT. Placement is lazy: setters
// queue the frame and FrameUpdate places it.
//
// Client context thread only. Invalid ids are assertion failures except
// where a function's comment says it ignores them.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct Rect2f {
    float x0, y0, x1, y1;
};

constexpr float SIZE_LIMIT = 2097151.0f;  // 0x1FFFFF
constexpr unsigned MAX_CLASSES = 3;
constexpr uint32_t CLASS_FLAG_DISPATCHABLE = 0x80000000u;

// Frame messages; 77 and up belong to controls.
enum FrameMsgId : uint32_t {
    FRAME_MSG_CONTENT_FILL = 1,
    FRAME_MSG_POPUP = 2,
    FRAME_MSG_CHAR = 3,
    FRAME_MSG_CLASS_QUERY = 4,
    FRAME_MSG_CLASS_REGISTER = 5,
    FRAME_MSG_CLASS_RELEASE = 6,
    FRAME_MSG_CLOSE = 7,
    FRAME_MSG_CONTENT = 8,
    FRAME_MSG_CACHE_RENDER = 9,
    FRAME_MSG_CREATE = 10,
    FRAME_MSG_CREATED = 11,
    FRAME_MSG_LAYOUT_REBUILD = 12,
    FRAME_MSG_DESTROY = 13,
    FRAME_MSG_ENABLE = 14,
    FRAME_MSG_PAD_BUTTON_DOWN = 15,
    FRAME_MSG_PAD_BUTTON_UP = 16,
    FRAME_MSG_POINTER_AMOUNT = 17,
    FRAME_MSG_POINTER_VALUE = 18,
    FRAME_MSG_GET_INSTANCE = 19,
    FRAME_MSG_HIT_TEST = 20,
    FRAME_MSG_IME_CANDIDATES_UPDATE = 21,
    FRAME_MSG_IME_CANDIDATES_CLOSE = 22,
    FRAME_MSG_IME_CANDIDATES_OPEN = 23,
    FRAME_MSG_IME_STATUS = 24,
    FRAME_MSG_IME_READING_UPDATE = 25,
    FRAME_MSG_IME_READING_CLOSE = 26,
    FRAME_MSG_IME_SELECTION = 27,
    FRAME_MSG_IME_COMPOSITION = 28,
    FRAME_MSG_KEYCODE_DOWN = 29,
    FRAME_MSG_FOCUS = 30,
    FRAME_MSG_KEYCODE_UP = 31,
    FRAME_MSG_OPACITY = 32,
    FRAME_MSG_MOUSE_DOWN = 33,
    FRAME_MSG_MOUSE_OVER = 34,
    FRAME_MSG_DRAG_STATE = 35,
    FRAME_MSG_DRAG_FEEDBACK = 36,
    FRAME_MSG_DRAG_FINISHED = 37,
    FRAME_MSG_DRAG_REPLY = 38,
    FRAME_MSG_DROP = 39,
    FRAME_MSG_DROP_REFUSED = 40,
    FRAME_MSG_DRAG_HIGHLIGHT = 41,
    FRAME_MSG_DRAG_OVER = 42,
    FRAME_MSG_DIALOG_ELEMENT = 43,
    FRAME_MSG_CURSOR_PARAM = 44,
    FRAME_MSG_MOUSE_MOVE = 45,
    FRAME_MSG_MOUSE_RAW_MOVE = 46,
    FRAME_MSG_MOUSE_UP = 47,
    FRAME_MSG_MOUSE_WHEEL = 48,
    FRAME_MSG_NOTIFY = 49,
    FRAME_MSG_NOTIFY_SELF = 50,
    FRAME_MSG_PLACE_ADJUST = 51,
    FRAME_MSG_MOVED = 52,
    FRAME_MSG_SET_NOTIFY_TARGET = 53,
    FRAME_MSG_SHOW = 54,
    FRAME_MSG_ARRANGE = 55,
    FRAME_MSG_MEASURE = 56,
    FRAME_MSG_TEXT_DECODED = 57,
    FRAME_MSG_TIMER = 58,
    FRAME_MSG_MOVE_BEGIN = 59,
    FRAME_MSG_MOVE_END = 60,
    FRAME_MSG_RESIZE_BEGIN = 61,
    FRAME_MSG_RESIZE_END = 62,
    FRAME_MSG_RESIZE_QUERY = 63,
    FRAME_MSG_VISIBLE = 64,
    FRAME_MSG_GET_CLASS_NAME = 65,
    FRAME_MSG_UPDATE = 66,
    FRAME_MSG_CURSOR_VISIBLE = 67,
    FRAME_MSG_PAD_PRESSED = 68,
    FRAME_MSG_PAD_STICK = 69,
    FRAME_MSG_IME_STATUS_CHANGED = 70,
    FRAME_MSG_LANGUAGE_CHANGED = 72,
    FRAME_MSG_POINTER_MOVED = 73,
    FRAME_MSG_MOUSE_FOCUS_MOVED = 74,
    FRAME_MSG_REFRESH = 75,
    FRAME_MSG_KEY_FOCUS_MOVED = 76,
    FRAME_MSG_EX = 77,
};

enum FrameNotifyId : uint32_t {
    FRAME_NOTIFY_CLOSE = 1,
    FRAME_NOTIFY_DESTROYING = 2,
    FRAME_NOTIFY_EX = 3,
};

enum FrameState : uint32_t {
    FRAME_STATE_CLIPS_CHILDREN = 0x1,
    FRAME_STATE_CLIPPED_OUT = 0x2,
    FRAME_STATE_CREATED = 0x4,
    FRAME_STATE_DESTROYING = 0x8,
    FRAME_STATE_DISABLED = 0x10,
    FRAME_STATE_KEY_FOCUS = 0x20,
    FRAME_STATE_MOUSE_FOCUS = 0x40,
    FRAME_STATE_DRAG_HIGHLIGHT = 0x80,
    FRAME_STATE_TEXT_TRACKED = 0x100,
    FRAME_STATE_HIDDEN = 0x200,
    FRAME_STATE_OWN_OPACITY = 0x400,
    FRAME_STATE_CUSTOM_RENDER = 0x800,
    FRAME_STATE_ANCESTOR_HIDDEN = 0x1000,
    FRAME_STATE_PLACED = 0x2000,
    FRAME_STATE_ARRANGE_QUEUED = 0x4000,
    FRAME_STATE_EXCLUDABLE = 0x8000,
    FRAME_STATE_MOVING = 0x10000,
    FRAME_STATE_RESIZING = 0x20000,
    FRAME_STATE_TRANSPARENT = 0x40000,
    FRAME_STATE_OFFSCREEN = 0x80000,  // draws into its own target (FrameSetOffscreenTarget)
};

enum FrameStyle : uint32_t {
    FRAME_STYLE_EPHEMERAL = 0x1,
    FRAME_STYLE_MODAL = 0x2,
    FRAME_STYLE_POPUP = 0x4,
    FRAME_STYLE_FILL_PARENT = 0x8,
    FRAME_STYLE_PARENT_ARRANGES = 0x10,
    FRAME_STYLE_PARENT_MEASURES = 0x20,
    FRAME_STYLE_TOOLTIP = 0x40,
    FRAME_STYLE_SCREEN_CENTER = 0x80,
    FRAME_STYLE_INSTANCE_PRESET = 0x100,
};

// Built anew for every delivery to one class.
struct FrameMsgHeader {
    uint32_t frameId;     // 0 for the class messages 4, 5 and 6
    uint32_t msgId;
    void** param;         // the receiving class's slot; null for 4, 5 and 6
    uint32_t styles;
    uint32_t classFlags;  // the receiving class's flags
    uint32_t reserved;    // the receiving class's index (0 during 10 and 13)
};

using FrameProc = void (*)(const FrameMsgHeader* hdr, void* in, void* out);

// In-data of message 4: a class names its base procedure and the base's flags.
struct FrameClassQuery {
    uint32_t parentId;
    uint32_t* styles;
    void* createParam;
    FrameProc* baseProc;
    uint32_t* baseFlags;
    void** baseParam;
};

struct FrameNotifyRecord {
    uint32_t frameId;
    uint32_t childCode;
    uint32_t notifyId;
    uint32_t value;
    void* data;
    uint32_t handled;
};

struct FrameUpdateRecord {
    float elapsed, time1, time2;
};

// Record of FRAME_MSG_TIMER.
struct FrameTimerRecord {
    uint32_t id;
    float elapsed;  // seconds since the timer was set
};

struct FrameMeasureRecord {
    float maxWidth, maxHeight;
    Coord2f* nativeSize;  // (0, 0) when sent; never negative
};

struct FrameArrangeRecord {
    float width, height;
    Rect2f content;  // (0, 0, width, height)
};

struct FrameMovedRecord {
    float x, y;  // from the parent's origin
    float width, height;
    float parentWidth, parentHeight;
};

struct FramePlaceAdjustRecord {
    Rect2f screen;
    Rect2f requested;
    Rect2f* applied;
};

struct FrameHitTestRecord {
    Coord2f point;  // frame-local
    Coord2f size;
    uint32_t* result;
};

struct FrameTextMsgRecord {
    const char16_t* text;
    uint32_t length;
    Rect2f rect;
    uint32_t values[4];  // defined by the receiving control (text-layout flags first, by habit)
};

// Placement flags: 1 left, 2 bottom, 4 right, 8 top; both of an axis stretch,
// neither centres.
struct FramePosition {
    uint32_t flags;
    float left, bottom, right, top;
};

// ---- life of a frame ----
uint32_t FrameCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, FrameProc proc, void* createParam);
void FrameDestroy(uint32_t frameId);            // ignores ids no longer valid
void FrameDestroyIfValid(uint32_t frameId);     // also ignores 0
void FrameDestroyChildren(uint32_t frameId);    // ignores ids no longer valid
bool FrameClose(uint32_t frameId);              // true when the frame is gone
void FrameCloseIfValid(uint32_t frameId);       // ignores 0
unsigned FrameAddClass(uint32_t frameId, FrameProc proc, uint32_t classFlags);
void FrameFreeObject(void* objectData, unsigned objectByteCount);

// ---- messages ----
void FrameDefaultProc(const FrameMsgHeader* hdr, void* in, void* out);
void FrameSendMsg(uint32_t frameId, uint32_t msgId, void* in, void* out);
// Packs a text request into one FrameTextMsgRecord (the in-data; out null).
void FrameSendTextMsg(uint32_t frameId, uint32_t msgId, const char16_t* text, uint32_t length, const Rect2f& rect,
                      uint32_t value0, uint32_t value1, uint32_t value2, uint32_t value3);
void FrameBroadcastMsg(uint32_t msgId, void* in, void* out);
void FrameSubscribeMsg(uint32_t frameId, uint32_t msgId);
void FrameUnsubscribeMsg(uint32_t frameId, uint32_t msgId);
void FrameNotify(uint32_t childId, uint32_t notifyId, uint32_t value, void* data);
void* FrameGetInstance(uint32_t frameId);
void FrameSetNotifyTarget(uint32_t frameId, void* target);
const char16_t* FrameGetClassName(uint32_t frameId);
bool FrameHasClass(uint32_t frameId, FrameProc proc);

// ---- state ----
void FrameShow(uint32_t frameId, bool show);
void FrameEnable(uint32_t frameId, bool enable);
bool FrameIsShown(uint32_t frameId);
bool FrameIsEnabled(uint32_t frameId);
bool FrameIsEffectivelyEnabled(uint32_t frameId);
bool FrameIsVisible(uint32_t frameId);
bool FrameIsDestroying(uint32_t frameId);
bool FrameHasKeyFocus(uint32_t frameId);
bool FrameHasMouseFocus(uint32_t frameId);
bool FrameIsDragHighlighted(uint32_t frameId);
bool FrameIsMoving(uint32_t frameId);
bool FrameIsResizing(uint32_t frameId);
bool FrameIsValid(uint32_t frameId);  // never asserts
void FrameSetTextTracked(uint32_t frameId, bool on);
void FrameSetOwnOpacity(uint32_t frameId, bool on);
void FrameSetCustomRender(uint32_t frameId, bool on);
void FrameSetExcludable(uint32_t frameId, bool on);
uint32_t FrameGetState(uint32_t frameId);

// ---- per-frame data ----
uint32_t FrameTestStyles(uint32_t frameId, uint32_t mask);
uint32_t FrameGetChildCode(uint32_t frameId);
void FrameSetUserData(uint32_t frameId, void* data);
void* FrameGetUserData(uint32_t frameId);

// ---- timers ----
// One-shot: FRAME_MSG_TIMER reaches the frame in the first update in which
// the UI time since now reaches seconds. Setting a pending id again adds a
// second timer.
void FrameSetTimer(uint32_t frameId, uint32_t timerId, float seconds);
// Removes every pending timer of the frame with that id.
void FrameKillTimer(uint32_t frameId, uint32_t timerId);

// ---- tweens ----
// A tween moves a float owned by somebody else from its current value to a
// target over a duration (seconds of the real-time millisecond clock) along
// an easing curve, and may redraw, re-measure or re-arrange its owner frame
// as it goes. It ends when its owner dies, when it is stopped, or when it
// reaches the target, which runs its completion callback.
enum FrameTweenType : uint32_t {
    FRAME_TWEEN_LINEAR = 0,
    FRAME_TWEEN_SMOOTHERSTEP = 1,
    FRAME_TWEEN_EASE_IN_QUAD = 2,
    FRAME_TWEEN_EASE_OUT_QUAD = 3,
    FRAME_TWEEN_EASE_IN_BOUNCE = 4,
    FRAME_TWEEN_EASE_OUT_BOUNCE = 5,
    FRAME_TWEEN_EASE_IN_ELASTIC = 6,
    FRAME_TWEEN_EASE_OUT_ELASTIC = 7,
};
enum FrameTweenFlag : uint32_t {
    FRAME_TWEEN_FLAG_INVALIDATE = 0x2,
    FRAME_TWEEN_FLAG_MEASURE = 0x4,
    FRAME_TWEEN_FLAG_ARRANGE = 0x10,
    FRAME_TWEEN_FLAG_OPACITY = 0x20,
};
using FrameTweenCallback = void (*)(uint32_t ownerFrameId, float* value, void* data);
void FrameTweenStart(uint32_t ownerFrameId, float* value, float seconds, float target, uint32_t tweenType,
                     uint32_t flags, FrameTweenCallback callback, void* data);
// Ends the first tween of the value without its callback.
void FrameTweenStop(float* value);
// The target of the value's tween, or the value itself when none runs.
float FrameTweenGetTarget(const float* value);
bool FrameTweenIsRunning(const float* value);
// A completion callback that destroys the owner frame if it still lives.
void FrameTweenDestroyOwner(uint32_t ownerFrameId, float* value, void* data);
// The eased value at t in [0, 1].
float FrameTweenEase(uint32_t tweenType, float start, float target, float t);

// ---- relations ----
enum FrameRelation : unsigned {
    FRAME_REL_FIRST_DEPTH = 0,
    FRAME_REL_FIRST_CHILD = 1,
    FRAME_REL_NEXT_DEPTH = 2,
    FRAME_REL_LAST_CHILD = 3,
    FRAME_REL_PREV_DEPTH = 4,
    FRAME_REL_NEXT_CHILD = 5,
    FRAME_REL_PREV_CHILD = 6,
    FRAME_REL_LAST_DEPTH = 7,
};
uint32_t FrameGetParent(uint32_t frameId);  // 0 for the root
uint32_t FrameGetChild(uint32_t frameId, uint32_t childCode);  // frameId 0: the root
// The children FrameGetChild finds for the codes firstCode <= code < endCode,
// in one pass over the parent's index of its children by code (an array,
// not the child list): out[code - firstCode] is the child
// or 0 (the caller's array holds endCode - firstCode entries). shownOnly
// leaves hidden children out. Returns how many were found.
unsigned FrameGetChildrenByCode(uint32_t frameId, uint32_t firstCode, uint32_t endCode, bool shownOnly,
                                uint32_t* out);
uint32_t FrameGetRelated(uint32_t frameId, unsigned relation, uint32_t siblingId);
bool FrameIsAncestor(uint32_t frameId, uint32_t otherId);
int FrameGetDepth(uint32_t frameId);
void FrameSetDepth(uint32_t frameId, int depth);
void FrameMoveChild(uint32_t frameId, unsigned where, uint32_t siblingId);
void FrameActivatePopup(uint32_t frameId);
uint32_t FrameGetActivePopup();
uint32_t FrameGetRootId();
// Whether the frame system has its root (it runs).
bool FrameRootExists();
// Bumped whenever the depth order or the pop-up stacking changes; the draw
// list rebuilds its order when it moves.
uint32_t FrameGetDrawOrderSerial();

// ---- placement (UI units) ----
enum FrameMarginsFlag : uint32_t {
    FRAME_MARGINS_PLACE_BOTTOM = 0x1,
    FRAME_MARGINS_PLACE_CENTER = 0x2,
    FRAME_MARGINS_PLACE_LEFT = 0x4,
    FRAME_MARGINS_PLACE_RIGHT = 0x8,
    FRAME_MARGINS_PLACE_TOP = 0x10,
    FRAME_MARGINS_FILL_HORIZONTAL = 0x20,
    FRAME_MARGINS_FILL_VERTICAL = 0x40,
    FRAME_MARGINS_CONSUME_HORIZONTAL = 0x80,
    FRAME_MARGINS_CONSUME_VERTICAL = 0x100,
};
constexpr uint32_t EDGE_FLAGS = 0x1D;  // bottom 1, left 4, right 8, top 0x10

struct FrameMarginsParams {
    enum : uint32_t {
        INPUT_WIDTH_FIXED = 1,
        INPUT_WIDTH_MAX = 2,
        INPUT_WIDTH_MIN = 4,
        INPUT_HEIGHT_FIXED = 8,
        INPUT_HEIGHT_MAX = 0x10,
        INPUT_HEIGHT_MIN = 0x20,
        INPUT_ILLEGAL_BIT_FIRST = 0x40,
    };
    uint32_t inputMask;
    float width, height;
    float x = 0, y = 0, outWidth = 0, outHeight = 0;  // written by the margins functions
};

void FrameSetPosSize(uint32_t frameId, Coord2f pos, Coord2f size);
void FrameSetRect(uint32_t frameId, const Rect2f& rect);
void FrameSetPos(uint32_t frameId, Coord2f pos);
void FrameSetPlacement(uint32_t frameId, const FramePosition& position);
void FrameGetPlacement(uint32_t frameId, FramePosition* position);
Coord2f FrameGetPos(uint32_t frameId);
Rect2f FrameGetRect(uint32_t frameId);        // relative to the parent
Rect2f FrameGetScreenRect(uint32_t frameId);  // as last placed
Coord2f FrameGetSize(uint32_t frameId);
Coord2f FrameGetScreenSize();
void FrameSetScrollPos(uint32_t frameId, Coord2f pos);
// Places the frame by its top-left corner: x from the parent's left edge, y
// downward from its top edge, keeping the current size (flags left|top).
void FrameSetPosTopLeft(uint32_t frameId, Coord2f pos);
// The frame's offset from its parent's top-left corner, as last placed.
Coord2f FrameGetPosTopLeft(uint32_t frameId);
// Sets the size (each side at least 1) keeping the anchors: an axis anchored
// at one edge moves its other offset, a centred axis keeps its centre, a
// stretched axis stays as it is.
void FrameResize(uint32_t frameId, Coord2f size);
Coord2f FrameMeasure(uint32_t frameId, Coord2f maxDims);
Coord2f FrameGetNativeSize(uint32_t frameId);
Coord2f FrameMeasureOrZero(uint32_t frameId, Coord2f maxDims);
Coord2f FrameGetNativeSizeOrZero(uint32_t frameId);
// The same, 0 x 0 also for a hidden frame.
Coord2f FrameMeasureShown(uint32_t frameId, Coord2f maxDims);
Coord2f FrameGetShownNativeSize(uint32_t frameId);
void FrameInvalidateMeasure(uint32_t frameId);
void FrameInvalidateArrange(uint32_t frameId);
void FrameSetMargins(uint32_t frameId, uint32_t marginsFlags, Rect2f* margins, FrameMarginsParams* params);
void FrameSetMarginsOccupy(uint32_t frameId, uint32_t marginsFlags, Rect2f* margins, Coord2f* occupiedDims,
                           FrameMarginsParams* params);
void FrameMarginsInset(uint32_t edgeFlags, Rect2f* margins, float distance);
void FrameMarginsInsetOccupy(uint32_t edgeFlags, Rect2f* margins, float distance, Coord2f* occupiedDims);
Coord2f FrameLocalToScreen(uint32_t frameId, Coord2f point);
Coord2f FrameScreenToLocal(uint32_t frameId, Coord2f point);
Rect2f FrameLocalToScreenRect(uint32_t frameId, const Rect2f& rect);
Rect2f FrameScreenToLocalRect(uint32_t frameId, const Rect2f& rect);
Rect2f FrameGetClipRect(uint32_t frameId);
void FrameCheckRect(const Rect2f& rect);
float FrameSnapToPixels(float length);
Coord2f FrameSnapPointToPixels(Coord2f point);
// 1 when the screen point hits the frame (the frame's message 20 may change it).
uint32_t FrameHitTest(uint32_t frameId, Coord2f screenPoint);

// ---- system ----
class CGrDevice;
// Starts the frame system on the device's window: registers the input
// handlers with the calling thread's event context, computes the UI size and
// creates the root frame. Asserts when already started.
void FrameInit(CGrDevice* device, int32_t defaultTextStyle);
// Destroys every frame; nothing when not started.
void FrameShutdown();
bool FrameIsInitialized();
// Once per game frame: frees the ids of destroyed frames, re-places
// everything after a window size change, broadcasts FRAME_MSG_UPDATE and
// works off the placement queue.
void FrameUpdate(float elapsed, float time1, float time2);
// Stores the language; unless flags has 1, re-places every frame; then
// broadcasts FRAME_MSG_LANGUAGE_CHANGED with {language, flags & 2 ? 1 : 0}.
void FrameSetLanguage(int32_t language, uint32_t flags);
void FrameRefreshLanguage();
void FrameSetInterfaceSize(int32_t size);
float FrameGetUiScale();
float FrameGetPixelSize();  // 1 / UI scale
bool FrameIsWindowActive();
class GrScene;
// The interface's render scene, made by FrameInit.
GrScene* FrameGetUiScene();
// Device pixels per UI unit in each axis.
Coord2f FrameGetPixelsPerUnit();
constexpr uint32_t FRAME_KEYS = 113;
// A key's state as the event context saw it, or as the input layer has it now.
bool FrameIsKeyDown(uint32_t key);
bool FrameIsKeyDownAsync(uint32_t key);
bool FrameGetHalfTexelOffset();
void FrameSetHalfTexelOffset(bool on);

// Record of FRAME_MSG_LANGUAGE_CHANGED.
struct FrameLanguageRecord {
    int32_t language;
    uint32_t redecode;
};

// The UI size of a window's client area (pixels) at a UI scale; a minimised
// window (a zero side) keeps the current UI size when there is one.
struct FrameUiSize {
    float width, height, pixelSize;
};
FrameUiSize FrameCalcUiSize(uint32_t clientWidth, uint32_t clientHeight, float uiScale, FrameUiSize current);
// The UI scale until the font context keeps it (1 at start).
void FrameSetUiScale(float scale);

// ---- mouse ----
// Mouse-input mask bits: presses of buttons 0-4, messages 17 and 18, drop
// target, hover, wheel.
enum FrameMouseInput : uint32_t {
    FRAME_MOUSE_BUTTON0 = 0x1,
    FRAME_MOUSE_BUTTON1 = 0x2,
    FRAME_MOUSE_BUTTON2 = 0x4,
    FRAME_MOUSE_BUTTON3 = 0x8,
    FRAME_MOUSE_BUTTON4 = 0x10,
    FRAME_MOUSE_POINTER_AMOUNT = 0x20,
    FRAME_MOUSE_POINTER_VALUE = 0x40,
    FRAME_MOUSE_DROP_TARGET = 0x80,
    FRAME_MOUSE_HOVER = 0x100,
    FRAME_MOUSE_WHEEL = 0x200,
    FRAME_MOUSE_ALL = 0x3FF,
};
constexpr uint32_t FRAME_MOUSE_BUTTONS = 5;

// Records of messages 33, 45, 46, 47 and 48 (for 48, button is the wheel
// amount). x, y are the receiver's local coordinates (46: window pixels).
struct FrameMouseRecord {
    uint32_t button;
    uint32_t doubleClick;
    float x, y;
    uint32_t over;  // the receiver is under the pointer or holds the capture
    uint32_t buttonState;
    uint32_t extra;
};
struct FramePointerAmountRecord {
    float x, y;  // window pixels
};
struct FramePointerValueRecord {
    float x, y;  // local
    float value;
};
// Records of messages 37-40 and 42 (answer: -1 none yet, 0 refused, other
// values accepted). For 39, 40 and 42 answerOut points at the drag's answer,
// which the target of 42 writes.
struct FrameDragRecord {
    float x, y;  // local
    uint32_t kind;
    const void* data;
    int32_t answer;
    int32_t* answerOut;
    uint32_t extra;
    uint32_t doubleClick;
};
struct FrameDragFeedbackRecord {
    uint32_t kind;
    const void* data;
    int32_t answer;
    uint32_t extra;
    uint32_t doubleClick;
};
struct FrameDragStateRecord {
    uint32_t active;
    uint32_t kind;
    const void* data;
};
struct FrameFocusMovedRecord {
    uint32_t newId, oldId;  // oldId 0 when the old frame no longer lives
};

void FrameSetMouseInput(uint32_t frameId, uint32_t mask);
uint32_t FrameGetMouseInput(uint32_t frameId);
// False while a button is held or when the event context keeps the pointer.
bool FrameCaptureMouse(uint32_t frameId);
void FrameReleaseMouse();
uint32_t FrameGetMouseCapture();
// Release mode 0 drops when the drag button is released, 1 when it is
// pressed again (click-to-drag). With a byte count the data is copied.
void FrameBeginDrag(uint32_t sourceId, uint32_t dragButton, uint32_t releaseMode, uint32_t kind, const void* data,
                    uint32_t byteCount);
void FrameCancelDrag();
bool FrameIsDragging();
bool FrameIsDragSource(uint32_t frameId);
const void* FrameGetDragData();
int32_t FrameGetDragReply();
uint32_t FrameGetDragValue();
uint32_t FrameGetMouseFocus();
Coord2f FrameGetPointerPos();  // UI units
bool FrameGetCaptureLost(uint32_t frameId);
void FrameClearCaptureLost();

// ---- keyboard ----
enum FrameKeyFlag : uint32_t {
    FRAME_KEY_PRIORITY = 0x1,
    FRAME_KEY_ALT = 0x2,
    FRAME_KEY_ANY_MODIFIERS = 0x4,
    FRAME_KEY_CTRL = 0x8,
    FRAME_KEY_REPEAT = 0x10,
    FRAME_KEY_SHIFT = 0x20,
    FRAME_KEY_REGISTERED = 0x40,
};
// Record of events 25 and 26 and of messages 29 and 31.
struct FrameKeyRecord {
    uint32_t code;
    uint32_t repeat;  // non-zero for an automatic repeat
    uint32_t value;
    uint32_t modifiers;  // 0x1 Alt, 0x2 Ctrl, 0x4 Shift
};
// Sees the key codes that no frame takes.
struct IFrameNotify {
    virtual void OnKeyDown(const FrameKeyRecord& key) = 0;
    virtual void OnKeyUp(const FrameKeyRecord& key) = 0;

protected:
    ~IFrameNotify() = default;
};
// In-data of the input-method messages, pointing into the event record;
// valid only during the message. Events too short for their record are
// dropped.
struct FrameImeBlockRecord {  // 21, 23
    uint8_t head[32];
    const void* rest;  // the bytes after the head, null when none
    uint32_t restBytes;
};
struct FrameImeReadingRecord {  // 25
    uint32_t words[4];
    const void* rest;
    uint32_t restBytes;
};
struct FrameImeSelectionRecord {  // 27
    uint32_t words[3];
};
struct FrameImeCompositionRecord {  // 28
    uint32_t words[5];
    const char16_t* text;
    uint32_t length;           // characters
    const void* attributes;    // the attribute runs after the text, null when none
    uint32_t attributeFlag;    // word 5 of the event
};
void FrameAddNotifyListener(IFrameNotify* listener);
void FrameRemoveNotifyListener(IFrameNotify* listener);
void FrameSetFocus(uint32_t frameId);  // 0 clears the focus
void FrameKillFocus(uint32_t frameId);
uint32_t FrameGetFocus();
void FrameRegisterKeyCode(uint32_t frameId, uint32_t code, uint32_t flags);
void FrameUnregisterKeyCode(uint32_t frameId, uint32_t code, uint32_t flags);
void FrameUnregisterAllKeyCodes(uint32_t frameId);
unsigned FrameGetModalCount();

// ---- cursor, drag frame, tooltip ----
constexpr uint32_t FRAME_CURSORS = 7;
struct FrameCursorArt {
    const char16_t* fileName;  // art file; empty for a placeholder or an image given directly
    Coord2u hotSpot;
};
void FrameSetSystemCursorArt(uint32_t cursor, const char16_t* fileName, Coord2u hotSpot);
void FrameSetCursor(uint32_t frameId, uint32_t cursor);
void FrameSetCursorArt(uint32_t frameId, const char16_t* fileName, Coord2u hotSpot);
void FrameShowCursor(bool show);
bool FrameGetCursorVisible();
// The art shown now: the mouse-focus frame's own, system cursor 0 for a
// focus frame without one, else the fallback system cursor.
FrameCursorArt FrameGetActiveCursor();
uint32_t FrameCreateDragFrame(uint32_t styles, FrameProc proc, void* createParam, Coord2f grabOffset);
uint32_t FrameGetDragFrame();
uint32_t FrameGetTooltip();

// ---- gamepad ----
struct FramePadRecord {
    uint32_t code;
    uint32_t data;
};
struct FramePadStickRecord {
    uint32_t stick;
    float x, y;
};
struct FramePadMapEntry {
    uint32_t target;
    uint32_t source;
    uint32_t modifier;  // FRAME_PAD_NO_MODIFIER for none
};
constexpr uint32_t FRAME_PAD_NO_MODIFIER = 125;
void FrameRegisterPadButton(uint32_t frameId, uint32_t code);
void FrameUnregisterPadButton(uint32_t frameId, uint32_t code);
void FrameUnregisterAllPadButtons(uint32_t frameId);
void FrameSetPadButtonMap(const FramePadMapEntry* entries, unsigned count);
Coord2f FrameGetPadStick(uint32_t stick);

// ---- moving and resizing by dialog elements ----
// Element codes a frame answers FRAME_MSG_HIT_TEST with.
enum FrameElement : uint32_t {
    FRAME_ELEMENT_CLIENT = 1,
    FRAME_ELEMENT_CLOSE = 2,
    FRAME_ELEMENT_TOP_LEFT = 3,
    FRAME_ELEMENT_TOP_RIGHT = 4,
    FRAME_ELEMENT_BOTTOM_RIGHT = 5,
    FRAME_ELEMENT_BOTTOM_LEFT = 6,
    FRAME_ELEMENT_TOP = 7,
    FRAME_ELEMENT_RIGHT = 8,
    FRAME_ELEMENT_BOTTOM = 9,
    FRAME_ELEMENT_LEFT = 10,
    FRAME_ELEMENT_CAPTION = 11,
};
struct FrameElementRecord {
    uint32_t oldElement, newElement;
};
struct FrameResizeQueryRecord {
    float width, height;
    Coord2f* size;  // (0, 0) when sent; a non-zero answer replaces the proposal
};
// The pressed and the tracked element of the frame (0, 0 unless it has the
// mouse focus).
void FrameGetDialogElements(uint32_t frameId, uint32_t* pressed, uint32_t* tracked);
