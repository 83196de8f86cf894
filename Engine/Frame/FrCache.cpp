// The frame cache: the draw order of every frame (with the frames that take
// part in mouse picking) and the command list that batches the content
// models of many frames into few draw calls. Both are built lazily and
// dropped whenever what they depend on changes.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"

void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

namespace {

constexpr uint32_t PREFETCH_AHEAD = 4;

uint32_t s_cacheCount;  // live frame records
TArray<Frame*> s_order;
TArray<Frame*> s_mouseOrder;
TArray<FramePickCandidate> s_pick;
bool s_pickCurrent;  // s_pick matches s_mouseOrder and the frames' state
uint32_t s_orderSerial;
int32_t s_exclusion;
// The accumulation lists: the backdrop and the ten content layers can use
// eleven. Each keeps its storage between builds; `used` is its length (the
// storage's count is its capacity, so appends write in place).
constexpr uint32_t FR_ACCUMULATION_LISTS = FRAME_CONTENT_LAYERS + 1;
constexpr uint32_t FR_ACCUMULATION_GROW = 64;
struct FrAccumulation {
    TArray<GrModel*> storage;
    uint32_t used = 0;
};
FrAccumulation s_accumulation[FR_ACCUMULATION_LISTS];
uint32_t s_accumulationTop;  // lists below this one may hold models
// The frame order while it is built: written in place into scratch
// storage (whose count is its capacity), then copied into the order.
TArray<Frame*> s_orderScratch, s_mouseScratch;
Frame** s_orderAt;
Frame** s_mouseAt;
Frame* const* s_orderEnd;
TArray<GrModel*> s_models;
TArray<FrameDrawCommand> s_commands;
TArray<Frame*> s_commandFrames;
// Ids handed out through the public accessors.
TArray<uint32_t> s_orderIds, s_mouseIds, s_commandIds;
GrTexture* s_target;
uint32_t s_cursorValue;
// The off-screen frames with their targets (one reference each), in the
// order they were given one.
struct FrOffscreen {
    Frame* frame;
    GrTexture* target;
    // The part of the frame's rectangle that is shown (FrameSetOffscreenShown).
    bool partial = false;
    Rect2f shown{0, 0, 0, 0};
};
TArray<FrOffscreen> s_offscreen;
TArray<GrModel*> s_offscreenModels;
uint32_t s_offscreenPasses;

bool TakesMouse(const Frame* frame) { return frame->mouseMask != 0 || (frame->styles & FRAME_STYLE_MODAL); }

bool Excluded(const Frame* frame) { return s_exclusion < 0 && (frame->state & FRAME_STATE_EXCLUDABLE); }

uint32_t Visit(Frame* frame, uint32_t n) {
    if (!Excluded(frame)) {
        ASSERTMSG(s_orderAt < s_orderEnd, "a frame listed twice");
        *s_orderAt++ = frame;
        if (TakesMouse(frame))
            *s_mouseAt++ = frame;
    }
    frame->drawOrder = n;
    uint32_t highest = n;
    const Frame* previous = nullptr;
    uint32_t number = n + 1;
    for (Frame* child = frame->depthList.Head(); child; child = frame->depthList.Next(child)) {
        if (!child->frameId || (child->styles & FRAME_STYLES_TOP))
            continue;
        if (previous && child->depth != previous->depth)
            number = highest + 1;
        highest = std::max(highest, Visit(child, number));
        previous = child;
    }
    return highest;
}

void BuildOrder() {
    s_order.Clear();
    s_mouseOrder.Clear();
    s_pickCurrent = false;
    s_orderSerial = FrameGetDrawOrderSerial();
    if (!FrameRootExists())
        return;
    // Every live frame is listed at most once.
    if (s_orderScratch.Count() < s_cacheCount) {
        s_orderScratch.SetCount(s_cacheCount);
        s_mouseScratch.SetCount(s_cacheCount);
    }
    s_orderAt = s_orderScratch.Data();
    s_mouseAt = s_mouseScratch.Data();
    s_orderEnd = s_orderAt + s_cacheCount;
    uint32_t highest = Visit(FrameGetRoot(), 0);
    Frame* popups[256];
    const unsigned count = FramePopupCopy(popups, 256);
    for (unsigned i = 0; i < count; ++i)
        if (!(popups[i]->state & FRAME_HIDDEN_MASK_TOP))
            highest = Visit(popups[i], highest + 1);
    // A tooltip made as a pop-up was stacked with the pop-ups above.
    if (Frame* tooltip = FrameCursorTooltip();
        tooltip && !(tooltip->styles & FRAME_STYLE_POPUP) && FrameStateIsVisible(tooltip))
        Visit(tooltip, highest + 1);
    s_order.Assign(s_orderScratch.Data(), static_cast<uint32_t>(s_orderAt - s_orderScratch.Data()));
    s_mouseOrder.Assign(s_mouseScratch.Data(), static_cast<uint32_t>(s_mouseAt - s_mouseScratch.Data()));
}

bool OrderCurrent() { return s_order.Count() && s_orderSerial == FrameGetDrawOrderSerial(); }

void EnsureOrder() {
    if (!OrderCurrent()) {
        BuildOrder();
        s_commands.Clear();
    }
}

uint32_t PickFlags(const Frame* frame, const Frame* tooltip) {
    uint32_t flags = 0;
    if (FrameStateIsVisible(frame) && !(frame->state & FRAME_STATE_DESTROYING))
        flags |= FRAME_PICK_ASKABLE;
    if (frame->styles & FRAME_STYLE_MODAL)
        flags |= FRAME_PICK_MODAL;
    if (!frame->parent || (frame->styles & FRAME_STYLES_TOP))
        flags |= FRAME_PICK_TOP;
    if (tooltip && FrameIsInside(frame, tooltip))
        flags |= FRAME_PICK_IN_TOOLTIP;
    return flags;
}

void BuildPick() {
    s_pick.Clear();
    s_pick.GrowFor(s_mouseOrder.Count());
    const Frame* tooltip = FrameCursorTooltip();
    const Frame* runParent = nullptr;
    for (Frame* frame : s_mouseOrder) {
        const uint32_t flags = PickFlags(frame, tooltip);
        const bool top = (flags & FRAME_PICK_TOP) != 0;
        // Top frames share the screen; the others their parent's clip.
        const Frame* parent = top ? nullptr : frame->parent;
        const uint32_t index = s_pick.Count();
        const bool newRun = !index || parent != runParent || ((s_pick.Top().flags & FRAME_PICK_TOP) != 0) != top;
        FramePickCandidate candidate{top ? Rect2f{0, 0, 0, 0} : parent->clip, frame->mouseMask, flags,
                                     newRun ? index : s_pick.Top().runStart, frame};
        const bool stops = (flags & FRAME_PICK_MODAL) && !(flags & FRAME_PICK_IN_TOOLTIP);
        if (stops || (!newRun && (s_pick.Top().flags & FRAME_PICK_MODAL_IN_RUN)))
            candidate.flags |= FRAME_PICK_MODAL_IN_RUN;
        s_pick.Add(candidate);
        runParent = parent;
    }
    s_pickCurrent = true;
}

bool ClipDiffers(const Rect2f& a, const Rect2f& b) {
    return a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1;
}

uint32_t AddCommandFrame(Frame* frame) {
    s_commandFrames.Add(frame);
    return s_commandFrames.Count() - 1;
}

void Flush(uint32_t clear) {
    for (uint32_t index = 0; index < s_accumulationTop; ++index) {
        FrAccumulation& list = s_accumulation[index];
        const uint32_t count = list.used;
        if (!count)
            continue;
        const uint32_t first = s_models.Count();
        s_models.SetCount(first + count);
        std::memcpy(s_models.Data() + first, list.storage.Data(), count * sizeof(GrModel*));
        if (s_commands.Count() && s_commands.Top().type == FRAME_DRAW_MODELS && s_commands.Top().value == clear)
            s_commands.Top().count += count;
        else
            s_commands.Add(FrameDrawCommand{FRAME_DRAW_MODELS, first, count, clear});
        list.used = 0;
    }
    s_accumulationTop = 0;
}

[[gnu::noinline, gnu::cold]] void GrowAccumulation(FrAccumulation* list) {
    list->storage.SetCount(list->storage.Count() + FR_ACCUMULATION_GROW);
}

inline void Accumulate(uint32_t index, GrModel* model) {
    FrAccumulation& list = s_accumulation[index];
    if (list.used == list.storage.Count()) [[unlikely]]
        GrowAccumulation(&list);
    list.storage.Data()[list.used++] = model;
}

// The frame's backdrop and layer 0 go to list 0; each further layer to the
// next list only when the layer before it added models: the list of layer n
// is the number of layers below n that have models (the backdrop counting
// as layer 0). Only layers with models are read.
void Collect(const Frame* frame, uint32_t* clear) {
    const bool backdrop = frame->backdrop && frame->backdrop->model;
    if (backdrop)
        Accumulate(0, frame->backdrop->model);
    // A backdrop alone in slot 0 moves the layers above it one list up.
    const uint32_t lone = backdrop && !(frame->layerMask & 1u) ? 1u : 0u;
    uint32_t below = 0;  // layers with models below this one
    for (uint32_t mask = frame->layerMask; mask; mask &= mask - 1, ++below) {
        const uint32_t index = static_cast<uint32_t>(std::countr_zero(mask));
        const uint32_t list = below + (index ? lone : 0u);
        // The mask has a bit only for layers that exist.
        for (const FrameContentEntry& entry : frame->layers.Data()[index]) {
            Accumulate(list, entry.model);
            *clear |= entry.flags & CONTENT_ENTRY_FLAG_CLEAR_DEPTH;
        }
    }
    // The lists used are at most 0 .. below (the backdrop's lone slot included).
    s_accumulationTop = std::max(s_accumulationTop, below + 1);
}

void BuildCommands() {
    s_commands.Clear();
    s_models.Clear();
    s_commandFrames.Clear();
    uint32_t previousNumber = 0;
    Rect2f previousClip{0, 0, 0, 0};
    uint32_t clear = 0;
    const uint32_t count = s_order.Count();
    Frame* const* order = s_order.Data();
    for (uint32_t i = 0; i < count; ++i) {
        Frame* frame = order[i];
        // The records of frames a few steps ahead are on their way while
        // this one is collected: the walk is bound by memory, not work.
        if (i + PREFETCH_AHEAD < count) {
            const Frame* ahead = order[i + PREFETCH_AHEAD];
            __builtin_prefetch(&ahead->state);
            __builtin_prefetch(&ahead->clip);
            __builtin_prefetch(&ahead->layers);
            if (ahead->layerMask)
                __builtin_prefetch(ahead->layers.Data() + std::countr_zero(ahead->layerMask));
        }
        if (i + PREFETCH_AHEAD / 2 < count) {
            const Frame* ahead = order[i + PREFETCH_AHEAD / 2];
            if (ahead->layerMask)
                __builtin_prefetch(ahead->layers.Data()[std::countr_zero(ahead->layerMask)].Data());
        }
        if (frame->state & (FRAME_HIDDEN_MASK | FRAME_STATE_OFFSCREEN))
            continue;
        const Rect2f clip = frame->clip;
        const bool clipChanged = ClipDiffers(clip, previousClip);
        const bool custom = (frame->state & FRAME_STATE_CUSTOM_RENDER) != 0;
        if (frame->drawOrder != previousNumber || clipChanged || custom) {
            Flush(clear);
            if (clipChanged)
                s_commands.Add(FrameDrawCommand{FRAME_DRAW_VIEWPORT, AddCommandFrame(frame), 1, 0});
            if (custom)
                s_commands.Add(FrameDrawCommand{FRAME_DRAW_CUSTOM, AddCommandFrame(frame), 1, 0});
        }
        clear = 0;
        Collect(frame, &clear);
        previousNumber = frame->drawOrder;
        previousClip = clip;
    }
    Flush(clear);
}

void EnsureCommands() {
    if (!OrderCurrent()) {
        BuildOrder();
        BuildCommands();
    } else if (!s_commands.Count()) {
        BuildCommands();
    }
}

const uint32_t* Ids(const TArray<Frame*>& frames, TArray<uint32_t>* out) {
    out->Clear();
    for (const Frame* frame : frames)
        out->Add(frame->frameId);
    return out->Data();
}

void FreeAll() {
    s_order.Free();
    s_mouseOrder.Free();
    s_orderScratch.Free();
    s_mouseScratch.Free();
    s_pick.Free();
    s_pickCurrent = false;
    for (FrAccumulation& list : s_accumulation) {
        list.storage.Free();
        list.used = 0;
    }
    s_accumulationTop = 0;
    s_models.Free();
    s_commands.Free();
    s_commandFrames.Free();
    s_orderIds.Free();
    s_mouseIds.Free();
    s_commandIds.Free();
}

}  // namespace

void FrCacheResetOrder() {
    s_order.Clear();
    s_mouseOrder.Clear();
    s_pickCurrent = false;
}

void FrCachePickChanged() { s_pickCurrent = false; }

void FrCacheResetCommands() {
    s_commands.Clear();
    s_models.Clear();
    s_commandFrames.Clear();
}

void FrCacheOnStateChange(uint32_t newState, uint32_t changed) {
    const uint32_t oldState = newState ^ changed;
    if (changed & (FRAME_HIDDEN_MASK | FRAME_STATE_DESTROYING))
        s_pickCurrent = false;
    if (((oldState & FRAME_HIDDEN_MASK) != 0) != ((newState & FRAME_HIDDEN_MASK) != 0)) {
        FrCacheResetOrder();
        FrCacheResetCommands();
    } else if (changed & FRAME_STATE_CUSTOM_RENDER) {
        FrCacheResetCommands();
    } else if (changed & FRAME_STATE_EXCLUDABLE) {
        FrCacheResetOrder();
        FrCacheResetCommands();
    }
}

void FrCacheOnFrameCreated() {
    ++s_cacheCount;
    FrCacheResetOrder();
}

void FrCacheOnFrameDestroyed() {
    ASSERTMSG(s_cacheCount, "s_cacheCount");
    FrCacheResetOrder();
    FrCacheResetCommands();
    if (--s_cacheCount == 0)
        FreeAll();
}

FrameDrawList FrameDrawListGet() {
    EnsureCommands();
    return FrameDrawList{s_commands.Data(), s_commands.Count(), s_models.Data(), s_models.Count(),
                         Ids(s_commandFrames, &s_commandIds), s_commandIds.Count()};
}

uint32_t FrameDrawListGetOrder(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    EnsureOrder();
    return frame->drawOrder;
}

const uint32_t* FrameDrawListGetMouseFrames(uint32_t* count) {
    ASSERTMSG(count, "count");
    EnsureOrder();
    *count = s_mouseOrder.Count();
    return Ids(s_mouseOrder, &s_mouseIds);
}

const uint32_t* FrameDrawListGetFrames(uint32_t* count) {
    ASSERTMSG(count, "count");
    EnsureOrder();
    *count = s_order.Count();
    return Ids(s_order, &s_orderIds);
}

uint32_t FrameOrderNumber(Frame* frame) {
    EnsureOrder();
    return frame->drawOrder;
}

Frame* const* FrameOrderMouseFrames(unsigned* count) {
    ASSERTMSG(count, "count");
    EnsureOrder();
    *count = s_mouseOrder.Count();
    return s_mouseOrder.Data();
}

const FramePickCandidate* FrameOrderPickCandidates(unsigned* count) {
    ASSERTMSG(count, "count");
    // Every change of the order also marks the candidates stale.
    if (!s_pickCurrent) {
        EnsureOrder();
        BuildPick();
    }
    *count = s_pick.Count();
    return s_pick.Data();
}

Frame* FrCachePick(Coord2f point, uint32_t required, uint32_t* element) {
    // The walk reads the candidates' compact records; a frame record is read
    // only when its hit test is asked. Only a hit-test handler can change the
    // candidates or the screen under the walk: they are read again after one
    // that changed them (a frame's death among the changes). A candidate
    // whose area (its parent's clip, the screen for top frames) misses the
    // point is passed over without asking it, and with it the rest of its
    // run, which shares the area.
    unsigned count = 0;
    const FramePickCandidate* candidates = FrameOrderPickCandidates(&count);
    Coord2f screen = FrameGetScreenSize();
    for (unsigned i = count; i-- > 0;) {
        const FramePickCandidate c = candidates[i];  // its handler may rebuild the array
        if (c.flags & FRAME_PICK_IN_TOOLTIP)
            continue;
        const Rect2f area = (c.flags & FRAME_PICK_TOP) ? Rect2f{0, 0, screen.x, screen.y} : c.area;
        if (!(point.x >= area.x0 && point.x < area.x1 && point.y >= area.y0 && point.y < area.y1)) {
            // Nothing in the run is asked; a modal frame in it ends the pick.
            if (c.flags & FRAME_PICK_MODAL_IN_RUN)
                return nullptr;
            i = c.runStart;
            continue;
        }
        uint32_t answer = 0;
        const bool asked = (c.mouseMask & required) == required && (c.flags & FRAME_PICK_ASKABLE);
        Frame* frame = c.frame;
        bool changed = false;  // the handler changed what picking reads
        if (asked) {
            answer = FramePlaceAskHit(frame, point);
            changed = !s_pickCurrent;
            if (changed && !FrameMsgAlive(frame))
                answer = 0;  // it died answering
        }
        if (answer) {
            if (required != FRAME_MOUSE_HOVER && !FrameEnabledUp(frame))
                return nullptr;
            *element = answer;
            return frame;
        }
        if (c.flags & FRAME_PICK_MODAL)
            return nullptr;
        if (changed) {
            candidates = FrameOrderPickCandidates(&count);
            if (i > count)
                i = count;
            screen = FrameGetScreenSize();
        }
    }
    return nullptr;
}

void FrameSetExcludedVisible(bool show) {
    const bool before = s_exclusion >= 0;
    s_exclusion += show ? 1 : -1;
    if (before != (s_exclusion >= 0)) {
        FrCacheResetOrder();
        FrCacheResetCommands();
    }
}

bool FrameGetExcludedVisible() { return s_exclusion >= 0; }

void FrCacheRender() {
    EnsureCommands();
    const Coord2f screen = FrameGetScreenSize();
    Rect2f viewport{0, 0, 0, 0};
    // A batch whose viewport the device refused is not drawn: drawing it
    // through the previous batch's viewport would put it in the wrong place.
    bool viewportRejected = false;
    for (const FrameDrawCommand& command : s_commands) {
        switch (command.type) {
        case FRAME_DRAW_CUSTOM: {
            Frame* frame = s_commandFrames[command.index];
            ASSERTMSG(frame, "frame");
            FrameMsgSend(frame, FRAME_MSG_CACHE_RENDER, &viewport, nullptr);
            break;
        }
        case FRAME_DRAW_MODELS: {
            ASSERTMSG(command.count, "count");
            ASSERTMSG(s_models.Count(), "models");
            if (viewportRejected)
                break;
            if (command.value) {
                const uint32_t zero = 0;
                GrDeviceClear(2, &zero);
            }
            GrDeviceRenderModelList(command.count, s_models.Data() + command.index, nullptr, FRAME_RENDER_FLAGS);
            break;
        }
        case FRAME_DRAW_VIEWPORT: {
            Frame* frame = s_commandFrames[command.index];
            ASSERTMSG(frame, "frame");
            const Rect2f& c = frame->clip;
            viewport = Rect2f{std::fmax(c.x0 / screen.x, 0.0f), std::fmax(c.y0 / screen.y, 0.0f),
                              std::fmin(c.x1 / screen.x, 1.0f), std::fmin(c.y1 / screen.y, 1.0f)};
            viewportRejected = !(viewport.x1 >= viewport.x0 && viewport.y1 >= viewport.y0);
            if (!viewportRejected)
                GrDeviceSetViewport(viewport.x0, viewport.y0, viewport.x1, viewport.y1);
            else
                LogPrintfA(LOG_PERF, "FrCache: ignored invalid viewport rect (%0.0f,%0.0f,%0.0f,%0.0f)", viewport.x0,
                           viewport.y0, viewport.x1, viewport.y1);
            break;
        }
        default: ASSERT_NO_VALID_CASE(command.type);
        }
    }
    GrDeviceSetViewport(0, 0, 1, 1);
}

void FrameSetRenderTarget(GrTexture* target, float nearDist, float farDist, uint32_t cursorValue) {
    s_cursorValue = cursorValue;
    if (target != s_target) {
        if (s_target)
            s_target->Release();
        s_target = target;
        if (s_target)
            s_target->AddRef();
    }
    if (target)
        FrameContentSetDepthRange(nearDist, farDist);
    else
        FrameContentSetDepthRange(1.0f, 2.0f);
}

uint32_t FrameGetRenderCursorValue() { return s_cursorValue; }

namespace {

unsigned FindOffscreen(const Frame* frame) {
    for (unsigned i = 0; i < s_offscreen.Count(); ++i)
        if (s_offscreen[i].frame == frame)
            return i;
    return ~0u;
}

void RemoveOffscreen(unsigned index) {
    s_offscreen[index].frame->state &= ~FRAME_STATE_OFFSCREEN;
    s_offscreen[index].target->Release();
    s_offscreen.RemoveAt(index);
}

// The texels of the target under the shown part of the frame (its units
// from the frame's lower left corner), with one to spare on each side for a
// reader's filtering, in the target's rows (down from the frame's top
// edge); false when that is the whole target.
bool ShownTexels(const FrOffscreen& entry, int32_t rect[4]) {
    if (!entry.partial)
        return false;
    uint32_t size[2] = {0, 0};
    const Rect2f& r = entry.frame->screen;
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (!GrTextureGetDims(entry.target, size) || !(w > 0) || !(h > 0))
        return false;
    const float sx = float(size[0]) / w, sy = float(size[1]) / h;
    const Rect2f& s = entry.shown;
    const auto clamp = [](float v, uint32_t most) {
        return static_cast<int32_t>(std::fmin(std::fmax(v, 0.0f), float(most)));
    };
    rect[0] = clamp(std::floor(s.x0 * sx) - 1, size[0]);
    rect[1] = clamp(std::floor((h - s.y1) * sy) - 1, size[1]);
    rect[2] = clamp(std::ceil(s.x1 * sx) + 1, size[0]);
    rect[3] = clamp(std::ceil((h - s.y0) * sy) + 1, size[1]);
    return rect[0] > 0 || rect[1] > 0 || rect[2] < int32_t(size[0]) || rect[3] < int32_t(size[1]);
}

// Each shown off-screen frame's models into its target, then the
// interface's target again.
void RenderOffscreen() {
    s_offscreenPasses = 0;
    if (!s_offscreen.Count())
        return;
    for (const FrOffscreen& entry : s_offscreen) {
        const Frame* frame = entry.frame;
        if (frame->state & FRAME_HIDDEN_MASK)
            continue;
        s_offscreenModels.Clear();
        for (uint32_t mask = frame->layerMask; mask; mask &= mask - 1)
            for (const FrameContentEntry& content : frame->layers.Data()[std::countr_zero(mask)])
                s_offscreenModels.Add(content.model);
        // Interface models neither test nor write depth: the target goes
        // without the back buffer's depth, which need not be as large.
        GrDeviceSetRenderTarget(entry.target, false);
        GrDeviceSetViewport(0, 0, 1, 1);
        const uint32_t clear = 0;
        GrDeviceClear(GR_CLEAR_COLOR, &clear);
        // The models are drawn only where the target is read; the rest
        // stays cleared.
        int32_t texels[4];
        const bool partial = ShownTexels(entry, texels);
        if (partial)
            GrDeviceSetScissorRect(texels[0], texels[1], texels[2], texels[3]);
        if (s_offscreenModels.Count())
            GrDeviceRenderModelList(s_offscreenModels.Count(), s_offscreenModels.Data(), nullptr, FRAME_RENDER_FLAGS);
        if (partial)
            GrDeviceSetScissorRect(-1, -1, -1, -1);
        ++s_offscreenPasses;
    }
    GrDeviceSetRenderTarget(s_target, true);
    GrDeviceSetViewport(0, 0, 1, 1);
}

}  // namespace

void FrameSetOffscreenTarget(uint32_t frameId, GrTexture* target) {
    Frame* frame = FrameFromId(frameId);
    const unsigned index = FindOffscreen(frame);
    if (index != ~0u && s_offscreen[index].target == target)
        return;
    if (target)
        target->AddRef();
    if (index != ~0u)
        RemoveOffscreen(index);
    if (target) {
        s_offscreen.Add(FrOffscreen{frame, target});
        frame->state |= FRAME_STATE_OFFSCREEN;
    }
    // The models take the projection of their new pass.
    FrameContentQueue(frame);
    FrCacheResetCommands();
}

void FrameSetOffscreenShown(uint32_t frameId, const Rect2f* shown) {
    const unsigned index = FindOffscreen(FrameFromId(frameId));
    if (index == ~0u)
        return;
    FrOffscreen& entry = s_offscreen[index];
    entry.partial = shown != nullptr;
    entry.shown = shown ? *shown : Rect2f{0, 0, 0, 0};
}

GrTexture* FrameGetOffscreenTarget(uint32_t frameId) {
    const unsigned index = FindOffscreen(FrameFromId(frameId));
    return index != ~0u ? s_offscreen[index].target : nullptr;
}

uint32_t FrameGetOffscreenPassCount() { return s_offscreenPasses; }

void FrCacheForgetOffscreen(Frame* frame) {
    if (frame->state & FRAME_STATE_OFFSCREEN)
        if (const unsigned index = FindOffscreen(frame); index != ~0u)
            RemoveOffscreen(index);
}

void FrameRender() {
    RenderOffscreen();
    if (s_target)
        GrDeviceSetRenderTarget(s_target, true);
    FrCacheRender();
    FrameCursorRender();
    FrameCaptureWriteFrame();
    FrameMsgBroadcast(FRAME_MSG_REFRESH, nullptr, nullptr);
}

void FrameRenderShutdown() {
    while (s_offscreen.Count())
        RemoveOffscreen(s_offscreen.Count() - 1);
    s_offscreen.Free();
    s_offscreenModels.Free();
    s_offscreenPasses = 0;
    if (s_target)
        s_target->Release();
    s_target = nullptr;
    s_cursorValue = 0;
    s_exclusion = 0;
}
