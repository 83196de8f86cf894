#pragma once
// The frame record and what the frame modules share inside the frame system.

#include <cstddef>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Frame/Frame.h"

struct GrModel;
class GrTexture;
class GrMaterial;
struct FrameSubscriber;
struct FrameTimerNode;
struct FrameArt;

// One model of a frame's content (kinds and flags in FrameContent.h).
struct FrameContentEntry {
    GrModel* model;
    uint32_t kind;
    uint8_t alpha;  // the model's alpha at full opacity
    uint32_t flags;
};

// The dimming quad behind a modal frame, fading in over a quarter second.
struct FrameModalBackdrop {
    float elapsed = 0;
    GrModel* model = nullptr;
    uint8_t alpha = 0;
    TLink<FrameModalBackdrop> fadeLink;  // while fading in
};

struct FrameClassEntry {
    FrameProc proc;
    void* param;
    uint32_t flags;
};

// Parts in construction order: placement, relation, messages, state.
struct FrameKeptTexts;
struct Frame;

// A child in its parent's code index: the parent's entered children side
// by side in one array, so that a range of codes is gathered without
// following the child list from frame to frame (FrameRelation.cpp).
struct FrameCodeEntry {
    Frame* child;
    uint32_t code;
};
constexpr uint32_t FRAME_NO_CODE_SLOT = ~0u;

struct Frame {
    Frame();
    ~Frame();

    // What picking reads of every candidate, kept on the first cache lines:
    // the rectangle, state, styles, mouse-input mask, id and the classes the
    // hit test is sent through.
    Rect2f screen{0, 0, 0, 0};
    uint32_t state = 0;
    uint32_t styles = 0;
    uint32_t mouseMask = 0;  // FrameSetMouseInput; 0 keeps the frame out of picking
    uint32_t frameId = 0;
    unsigned numClasses = 0;
    FrameClassEntry classes[MAX_CLASSES]{};
    Frame* parent = nullptr;

    // placement
    TLink<Frame> queueLink;
    Coord2f measureMax{0, 0};
    Coord2f measureNative{0, 0};
    Rect2f clip{0, 0, 0, 0};
    FramePosition position{3, 0, 0, 0, 0};
    int32_t scroll[2]{0, 0};

    // relation (the parent is above)
    uint32_t childCode = 0;
    // The other children of the parent entered with the same child code, the
    // code table's entry first: the entry's replacement is found without a
    // walk of the parent's children.
    Frame* sameCodeNext = nullptr;
    Frame* sameCodePrev = nullptr;
    // The frame's place in its parent's code index; FRAME_NO_CODE_SLOT until
    // it is entered, and for the root and markers.
    uint32_t codeSlot = FRAME_NO_CODE_SLOT;
    TArray<FrameCodeEntry> codeIndex;  // the entered children, in no order
    TList<Frame> childList;
    TList<Frame> depthList;
    int32_t depth = 0;
    // A child of this frame was looked up by code: answers about its
    // children may stand in the code cache (FrameRelation.cpp).
    bool codeAsked = false;
    TLink<Frame> childLink;
    TLink<Frame> depthLink;
    TLink<Frame> popupLink;  // in the pop-up stacking list

    TList<FrameSubscriber> subscriptions;

    // The user data is kept in the frame's table slot (FrameMsg.cpp).

    // timers
    TList<FrameTimerNode> timers;  // newest first
    TLink<Frame> timerLink;        // in the list of frames with timers

    // input
    uint32_t buttonState = 0;   // buttons pressed on this frame and not yet released
    uint32_t keyRecords = 0;    // key-code registrations and key-down records naming the frame
    uint32_t padRecords = 0;    // pad registrations and deliveries naming the frame
    FrameArt* cursorArt = nullptr;  // the frame's own cursor art, made on first use

    // content, read with the draw order when the draw list is built
    TArray<TArray<FrameContentEntry>> layers{12};
    uint32_t layerMask = 0;  // bit n: layer n has models
    uint32_t drawOrder = 0;  // the frame's number in the draw order
    float opacity = 1;       // own opacity
    float tweenOpacity = 1;  // what an opacity fade animates
    TLink<Frame> dirtyLink;  // in the rebuild queue
    FrameModalBackdrop* backdrop = nullptr;
    FrameKeptTexts* keptTexts = nullptr;  // the texts of its last rebuild (FrameText.cpp)
};

struct FrameTimerNode {
    uint32_t id = 0;
    float interval = 0;  // seconds until it fires
    float elapsed = 0;   // seconds since it was set
    bool marker = false; // a walk's place holder
    TLink<FrameTimerNode> link;
};

struct FrameSubscriber {
    Frame* frame;
    uint32_t msgId;
    TLink<FrameSubscriber> idLink;     // in the message id's list
    TLink<FrameSubscriber> frameLink;  // in the frame's own list
};

constexpr uint32_t FRAME_HIDDEN_MASK = 0x41202;
constexpr uint32_t FRAME_HIDDEN_MASK_TOP = 0x41200;  // pop-ups and tooltips ignore clipping
constexpr uint32_t FRAME_STYLES_TOP = FRAME_STYLE_POPUP | FRAME_STYLE_TOOLTIP;

// Frame table (FrameMsg.cpp).
Frame* FrameFromId(uint32_t frameId);           // asserts "frameId" and "Validate(id)"
Frame* FrameFromIdOrNull(uint32_t frameId);     // null for invalid ids
uint32_t FrameTableAdd(Frame* frame);
void FrameTableRelease(Frame* frame);           // the id stays unusable until the next update
void FrameTableFreeReleased();
void FrameTableReset();

// Messages (FrameMsg.cpp).
void FrameMsgSend(Frame* frame, uint32_t msgId, void* in, void* out);  // no range check
// FrameMsgSend written out where it is sent many times in a row (a pick asks
// every candidate): the message goes to the topmost class that takes
// messages.
[[gnu::always_inline]] inline void FrameMsgSendInline(Frame* frame, uint32_t msgId, void* in, void* out) {
    for (unsigned i = frame->numClasses; i-- > 0;) {
        FrameClassEntry& entry = frame->classes[i];
        if (entry.proc && (entry.flags & CLASS_FLAG_DISPATCHABLE)) {
            const FrameMsgHeader hdr{frame->frameId, msgId, &entry.param, frame->styles, entry.flags, i};
            entry.proc(&hdr, in, out);
            return;
        }
    }
}
void FrameMsgBuildClasses(Frame* frame, FrameProc proc, void* createParam);
void FrameMsgDestroyClasses(Frame* frame);
void FrameMsgNotify(Frame* frame, uint32_t notifyId, uint32_t value, void* data);
void FrameMsgRelease(Frame* frame);
bool FrameMsgAlive(const Frame* frame);  // still in the table under its id

// v held to [0, 1], a NaN to 0: what fmin(fmax(v, 0), 1) gives, without
// the two library calls (the compiler keeps them for their NaN rules).
[[gnu::always_inline]] inline float FrameClamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// State (FrameApi.cpp).
inline bool FrameStateIsVisible(const Frame* frame) {
    const uint32_t mask = (frame->styles & FRAME_STYLES_TOP) ? FRAME_HIDDEN_MASK_TOP : FRAME_HIDDEN_MASK;
    return !(frame->state & mask);
}
void FrameStateChange(Frame* frame, uint32_t set, uint32_t clear, uint32_t toggle);
Frame* FrameGetRoot();
void FrameRootCreate();   // the first frame, id 1
void FrameRootDestroy();  // destroys every frame and empties the tables
bool FrameRootExists();
void FrameFreeDeadRecords();  // the records of frames destroyed before this update

// System (FrameSystem.cpp).
void FrameSetUiSize(float uiWidth, float uiHeight, float pixelSize);  // and re-places every frame
// Where the window's client size comes from: the graphics device's current
// width and height unless a test sets its own (null restores the device's).
using FrameClientSizeFn = Coord2u (*)();
void FrameSetClientSizeSource(FrameClientSizeFn source);
// The input handlers that FrameInit registers with the client event context.
struct EvtArgs;
void FrameOnWindowDeactivate(EvtArgs& args, const void* data);
void FrameOnWindowActivate(EvtArgs& args, const void* data);
void FrameOnScreenChange(EvtArgs& args, const void* data);
// Starts the tables and the root on a window of the given client size
// without a device (FrameInit's steps that need none).
void FrameStartForClient(uint32_t clientWidth, uint32_t clientHeight);

// Capture mode (FrameCapture.cpp): entered by FrameInit when a replayed
// recording finds a "Capture" folder in the current folder; it switches the
// device to its 640 x 480 mode 1, and every FrameRender then writes the
// frame as "Capture/%08u.bmp" (RGB 888), counting from 0.
bool FrameCaptureFolderExists();
void FrameCaptureBegin();
bool FrameCaptureActive();
void FrameCaptureWriteFrame();
void FrameCaptureEnd();

// Relations (FrameRelation.cpp).
void FrameRelationLink(Frame* frame, Frame* parent, uint32_t childCode);
void FrameRelationUnlink(Frame* frame);
void FrameRelationEnterCode(Frame* frame);  // once the frame has its id
unsigned FramePopupCopy(Frame** out, unsigned capacity);  // lowest first
void FrameRelationReset();
void FramePopupAdd(Frame* frame);
void FramePopupRemove(Frame* frame);
void FrameResetDrawOrder();
// Like FrameGetRelated from a sibling; also tells whether the frame found
// lies at another depth than the sibling.
Frame* FrameRelatedStep(Frame* parent, unsigned relation, Frame* sibling, bool* layerChanged);
// Walks over a parent's children while handlers may change them: a marker
// (a frame record never given an id) is linked at the start of the walk's
// list, and each step returns the next child and moves the marker past it,
// so frames removed meanwhile do not break the walk. Relations 0, 1, 2 and
// 5 walk forward, the others backward. The marker leaves the list when it
// is destroyed.
void FrameMarkerLink(Frame* marker, Frame* parent, unsigned relation);
Frame* FrameMarkerStep(Frame* marker, Frame* parent, unsigned relation);

// Frame order (FrCache.cpp): every frame's number in draw order, and the
// frames that take part in picking (a mouse-input mask or the modal style),
// front-most last. Rebuilt on first use after a change.
uint32_t FrameOrderNumber(Frame* frame);
Frame* const* FrameOrderMouseFrames(unsigned* count);
// What picking reads of each frame of the mouse order, kept side by side so
// that a pick walks contiguous memory and reads the frame records of only
// the candidates it asks. A run is a stretch of consecutive candidates that
// share the area a point must fall in (their parent's clip, or the screen
// for top frames): a point outside it skips the whole run.
enum : uint32_t {
    FRAME_PICK_ASKABLE = 1,       // visible and not being destroyed
    FRAME_PICK_MODAL = 2,         // picking stops here unless it answered
    FRAME_PICK_TOP = 4,           // its area is the screen
    FRAME_PICK_IN_TOOLTIP = 8,    // the tooltip or inside it: never picked
    FRAME_PICK_MODAL_IN_RUN = 16, // a modal frame outside the tooltip from its run's start up to it
};
struct FramePickCandidate {
    Rect2f area;  // the parent's clip (unused for top frames)
    uint32_t mouseMask;
    uint32_t flags;
    uint32_t runStart;  // index of its run's first candidate
    Frame* frame;
};
// The candidates in mouse order (front-most last), rebuilt on first use
// after the order, a mouse-input mask, a visibility or destroying state or a
// parent's clip changed.
const FramePickCandidate* FrameOrderPickCandidates(unsigned* count);
void FrCachePickChanged();
// FrameMousePick's walk over the candidates, for a finite point.
Frame* FrCachePick(Coord2f point, uint32_t required, uint32_t* element);

// Input (FrameMouse.cpp, FrameKeyboard.cpp, FramePad.cpp, FrameCursor.cpp,
// FrameMove.cpp). Lifecycle hooks of the frame API:
void FrameInputOnCreated(Frame* frame);      // after FRAME_STATE_CREATED is set
void FrameInputOnDying(Frame* frame);        // before the classes get message 13
void FrameInputOnDestroyed(Frame* frame);    // after message 13
void FrameInputOnStateChange(Frame* frame, uint32_t oldState);
void FrameInputReset();                      // at shutdown
// Enabled up its ancestors: no disabled frame up to the first pop-up or
// tooltip.
bool FrameEnabledUp(const Frame* frame);
bool FrameIsInside(const Frame* frame, const Frame* ancestor);  // the frame itself counts
void FrameMouseRepickIfAsked();  // FrameUpdate's re-pick step
void FrameKeyNewUiFrame();       // FrameUpdate clears the per-frame focus flag
// Picks the front-most frame under a UI point whose mask has every bit of
// required; the element code (the hit-test answer) goes to element.
Frame* FrameMousePick(Coord2f point, uint32_t required, uint32_t* element);
// The input handlers, bound by FrameInit to the event context.
struct FrameInputBinding {
    unsigned eventId;
    void (*handler)(EvtArgs& args, const void* data);
};
extern const FrameInputBinding FRAME_INPUT_BINDINGS[];
extern const unsigned FRAME_INPUT_BINDING_COUNT;
// Hands an event record to the frame system's handler of its id, as the
// event context does (tests and tools drive the frame system with it).
void FrameDispatchInput(unsigned eventId, const void* data, uint32_t bytes);
// How the pointer is taken and given back: the event context's unless a
// test sets its own (null restores them).
struct FramePointerHooks {
    bool (*capture)();
    void (*release)();
};
void FrameSetPointerHooks(const FramePointerHooks* hooks);

// Mouse internals shared with the cursor and move code.
struct FrameMouseEvent {
    uint32_t button, doubleClick;
    float x, y;  // window units; non-finite means no position
    uint32_t buttons;
    uint32_t extra;
};
const FrameMouseEvent& FrameMouseLastEvent();
Frame* FrameMouseFocus();
void FrameMouseRequestRepick();
void FrameMouseClearFocus();
uint32_t FrameMousePressCount();

// Cursor internals (FrameCursor.cpp).
void FrameCursorSetOwner(Frame* frame);
void FrameCursorSetFallback(uint32_t index);
void FrameCursorPointerMoved(float x, float y);
void FrameCursorTooltipRule(Frame* frame);
void FrameCursorTooltipCreated(Frame* frame);
void FrameCursorFrameDying(Frame* frame);
bool FrameCursorIsTooltip(const Frame* frame);  // the tooltip frame or inside it
Frame* FrameCursorTooltip();
Frame* FrameCursorDragFrame();
void FrameCursorDragEnded();
void FrameCursorQueueTooltipParent();
// Places the tooltip frame next to the pointer; true when frame is the tooltip.
bool FrameCursorPlaceTooltip(Frame* frame, const Rect2f& parentScreen, Coord2f size, Rect2f* placed);
void FrameCursorReset();
// The platform draws the cursor (FrameInit turns it on with the device).
void FrameCursorUseHardware(bool on);
// The software cursor: wanted when the adapter draws without acceleration or
// sends stereoscopic output; a 32-pixel quad at the pointer whose render
// parameter fades (cubic ease in-out over 1/16 s) to what the mouse-focus
// frame answers to the cursor-parameter message.
bool FrameCursorWantsSoftware(uint32_t adapterFlags);
void FrameCursorUseSoftware(bool on);
GrModel* FrameCursorSoftwareModel();
GrTexture* FrameCursorSoftwareTexture();
float FrameCursorEase(float t);
float FrameCursorParam();
void FrameCursorPlaceSoftware();
void FrameCursorScreenChanged();
void FrameCursorUpdate(float elapsed);
// Hands the cursor in use to the platform when it changed; part of drawing
// the interface (FrameRender).
void FrameCursorRender();

// Dialog elements (FrameMove.cpp).
void FrameMoveEnter(Frame* frame);
void FrameMoveLeave(Frame* frame);
void FrameMovePress(const FrameMouseEvent& event, uint32_t element);
void FrameMoveMove(const FrameMouseEvent& event, uint32_t element);
void FrameMoveRelease(const FrameMouseEvent& event, uint32_t element);
void FrameMoveReset();

// Timers (FrameTimer.cpp).
void FrameTimersAdvance(float elapsed);
void FrameTimersRelease(Frame* frame);  // frees the frame's timers

// Tweens (FrameTween.cpp).
void FrameTweensAdvance();
void FrameTweensCancelOwner(uint32_t ownerFrameId);
void FrameTweensReset();
// The millisecond clock of the tweens; null restores the platform's raw clock.
void FrameSetTweenClock(uint32_t (*clock)());

// Placement (FramePlace.cpp).
void FramePlaceQueue(Frame* frame);
void FramePlaceUnqueue(Frame* frame);
void FramePlaceWork();
void FramePlaceAll();
void FramePlaceInvalidateMeasure(Frame* frame);
void FramePlaceInvalidateArrange(Frame* frame);
void FramePlaceReset();
void FramePlaceSetScreen(float uiWidth, float uiHeight);
uint32_t FramePlaceHitTest(Frame* frame, Coord2f screenPoint);  // FrameHitTest on a record
// The hit test's question alone, for a caller that has found the point
// inside the frame's area (its parent's clip, the screen for top frames):
// the answer starts as whether the point is in the frame's rectangle, and
// the frame's classes may change it.
inline uint32_t FramePlaceAskHit(Frame* frame, Coord2f pt) {
    const Rect2f& s = frame->screen;
    uint32_t result = (pt.x >= s.x0 && pt.x < s.x1 && pt.y >= s.y0 && pt.y < s.y1) ? 1 : 0;
    FrameHitTestRecord record{Coord2f{pt.x - s.x0, pt.y - s.y0}, Coord2f{s.x1 - s.x0, s.y1 - s.y0}, &result};
    FrameMsgSendInline(frame, FRAME_MSG_HIT_TEST, &record, nullptr);
    return result;
}
// Loads the projection (an orthographic one of the frame's clip rectangle,
// snapped outward to pixels, over the depth range near..far) and the view (a
// translation to the frame's origin plus its scroll offset, at depth near).
// The origin is the snapped clip's corner with clipOrigin, else the frame's
// lower-left corner rounded to a pixel.
void FrameDrawSetup(Frame* frame, float nearDist, float farDist, bool clipOrigin);

// Content (FrameContent.cpp).
void FrameContentInit(Frame* frame);     // a new frame: queued for its first rebuild
void FrameContentRelease(Frame* frame);  // a destroyed frame: models released, unqueued
// Texts a rebuild may take back from the frame's last one (FrameText.cpp):
// opened before a frame's content messages and closed after them, when the
// texts the rebuild did not take are released; dropped with the frame's
// content when it is hidden or destroyed.
void FrameTextRebuildBegin(Frame* frame);
void FrameTextRebuildEnd(Frame* frame);
void FrameTextKeptRelease(Frame* frame);
// State hook: re-queues the subtree when visibility flips.
void FrameContentOnStateChange(Frame* frame, uint32_t oldState);
void FrameContentQueue(Frame* frame);
// Stamps the frame's models with its current screen transform.
void FrameContentSetTransforms(Frame* frame);
// The update's step: backdrop fades, then every queued frame rebuilt.
void FrameContentAdvance(float elapsed);
void FrameContentShutdown();
void FrameContentSetDepthRange(float nearDist, float farDist);
// Loads the projection and view that the frame's snapped content is drawn
// with (FrameDrawSetup over the content's depth range).
void FrameContentLoadTransform(Frame* frame);
// A fade's step: the owner's opacity from its tween value (clamped).
void FrameTweenSetOwnerOpacity(uint32_t ownerFrameId, const float* value);
// Text models of a layout, added as snapped entries with alpha 255.
void FrameContentAddSnapped(uint32_t frameId, uint32_t count, GrModel* const* models, uint32_t layer);
void FrameRenderShutdown();  // FrCache.cpp: releases the render target
void FrameContentQueueAll();  // every frame, root first
// The common backdrop material (null without modal frames) and a frame's
// backdrop alpha (tests and tools).
GrMaterial* FrameContentGetBackdropMaterial();
uint8_t FrameContentGetBackdropAlpha(uint32_t frameId);

// Text (FrameText.cpp).
void FrameTextCancelFrame(uint32_t frameId);  // its pending decodes end without a message
void FrameTextShutdown();

// Draw list (FrCache.cpp).
void FrCacheResetOrder();
void FrCacheResetCommands();
void FrCacheOnStateChange(uint32_t newState, uint32_t changed);
void FrCacheOnFrameCreated();
void FrCacheOnFrameDestroyed();
void FrCacheRender();
void FrCacheForgetOffscreen(Frame* frame);  // a destroyed frame's target released
