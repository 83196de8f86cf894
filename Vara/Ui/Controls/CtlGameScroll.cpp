// The game's scroll bar.

#include "Vara/Ui/Controls/CtlGameScroll.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlGameBase.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlSpring.h"

namespace {

// Places and paints a vertical scroll bar while the scroll logic itself stays in CtlScrollProc,
// the base class. The base asks for its rectangles by message, CtlGameScrollRect computes the
// answers, and Draw fetches track, thumb and buttons back through CtlScrollGetRect, so hit areas
// and art share one geometry. Action changes set spring targets in Retarget, each update moves the
// springs in Advance, and Quad hands the current values to the material. Y grows upward here: the
// start of the range lies at y1 and the "next" button at y0.
constexpr float DISABLED_SECONDS = 0.15f, HOVER_SECONDS = 0.07f, PRESS_SECONDS = 0.04f, GLOW_SECONDS = 0.4f;
constexpr uint32_t ART_KIND = 3;
constexpr uint32_t BUTTON1_ART = 196248, BUTTON2_ART = 196249, TRACK_ART = 196250;
// In the order of the slices in Draw: cap at y0, stretch, middle piece, cap at y1, stretch.
// THUMB_RECT follows the same order, so the two arrays and the slices must change together.
constexpr uint32_t THUMB_ART[5] = {196253, 196254, 196255, 196256, 196257};
// (x0, y0, x1, y1) within the 32 x 32 art.
constexpr Rect2f BUTTON1_RECT{10, 21, 22, 32}, BUTTON2_RECT{10, 0, 22, 11};
constexpr Rect2f THUMB_RECT[5] = {{11, 30, 21, 32}, {11, 0, 21, 32}, {11, 0, 21, 32}, {11, 0, 21, 2}, {11, 0, 21, 32}};
constexpr Coord2f TRACK_ART_SIZE{16, 512};  // the 512 x 16 art turned a quarter

// Divides by 32 and so fits the 32 x 32 art only: a y of 16 becomes 0.5. The track works out its
// own coordinates in Draw.
Rect2f ArtTexRect(const Rect2f& r) { return Rect2f{r.x0 / 32, r.y0 / 32, r.x1 / 32, r.y1 / 32}; }

// True while the page is smaller than the range: 0 to 100 scrolls with a page of 99 but not with
// 100. An empty range never scrolls. The subtraction is done in 64 bits because max - min can
// exceed 32-bit range.
bool CanScroll(uint32_t frameId) {
    const CtlScrollRange range = CtlScrollGetRange(frameId);
    return static_cast<int64_t>(CtlScrollGetPage(frameId)) < static_cast<int64_t>(range.max) - range.min;
}

class CtlGameScrollCtl final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr FrameProc BASE_PROC = CtlScrollProc;

    CtlGameScrollCtl() {
        for (uint32_t i = 0; i < CTL_GAME_SCROLL_PARTS; ++i) {
            m_hover[i].smoothTime = HOVER_SECONDS;
            m_press[i].smoothTime = PRESS_SECONDS;
        }
        m_disabled.smoothTime = DISABLED_SECONDS;
    }

    void OnDestroy() override { CtlArtForget(m_frameId); }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(); break;
        case FRAME_MSG_UPDATE: Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case CTL_SCROLL_MSG_HOVER_ACTION_CHANGED:
        case CTL_SCROLL_MSG_PRESSED_ACTION_CHANGED: Retarget(); break;
        case CTL_SCROLL_MSG_RECT_LINE_NEXT:
        case CTL_SCROLL_MSG_RECT_LINE_PREV:
        case CTL_SCROLL_MSG_RECT_TRACK:
        // The base passes the bar rectangle in and reads the wanted part from out; the message id
        // says which part.
        case CTL_SCROLL_MSG_RECT_THUMB:
            *static_cast<Rect2f*>(out) = CtlGameScrollRect(m_frameId, hdr->msgId, *static_cast<const Rect2f*>(in));
            break;
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{20, 20}; }
    // The quads are built from the rectangles of the current layout, so a new layout needs new
    // content.
    void OnArrange(FrameArrangeRecord*) override { FrameInvalidate(m_frameId); }

    CtlGameScrollLook Look() const {
        CtlGameScrollLook look{};
        for (uint32_t i = 0; i < CTL_GAME_SCROLL_PARTS; ++i) {
            look.hover[i] = m_hover[i].value;
            look.press[i] = m_press[i].value;
        }
        look.disabled = m_disabled.value;
        look.glow = m_glow;
        return look;
    }

private:
    // Reads the state of all parts again, whichever of them changed. A pressed part has a hover
    // target of 0, so its hover highlight fades out while the press highlight fades in. The engine
    // counts actions from 1, the arrays from 0.
    void Retarget() {
        for (uint32_t part = 1; part <= CTL_GAME_SCROLL_PARTS; ++part) {
            float hover = 0, press = 0;
            switch (CtlScrollGetActionVisual(m_frameId, part)) {
            case CTL_SCROLL_VISUAL_HOVERED: hover = 1; break;
            case CTL_SCROLL_VISUAL_PRESSED: press = 1; break;
            case CTL_SCROLL_VISUAL_NORMAL: break;
            default: ASSERTMSG(false, "No valid case for switch variable 'visual'"); break;
            }
            m_hover[part - 1].target = hover;
            m_press[part - 1].target = press;
        }
    }

    // Sets the target on each call but snaps just once, so a bar that starts with nothing to
    // scroll does not fade into the disabled look. This can't be done in the constructor, because
    // range and page are set after the frame exists. Advance and Draw both call it, as either may
    // come first.
    void SnapDisabledOnce() {
        m_disabled.target = CanScroll(m_frameId) ? 0.0f : 1.0f;
        if (!m_disabledSet) {
            m_disabledSet = true;
            m_disabled.Snap();
        }
    }

    // The disabled target is worked out anew on each update, so a changed range or page needs no
    // message of its own to start the fade.
    void Advance(float dt) {
        SnapDisabledOnce();
        CtlSpringStep(&m_disabled.value, m_disabled.target, &m_disabled.velocity, m_disabled.smoothTime, dt);
        for (uint32_t i = 0; i < CTL_GAME_SCROLL_PARTS; ++i) {
            CtlSpringStep(&m_hover[i].value, m_hover[i].target, &m_hover[i].velocity, HOVER_SECONDS, dt);
            CtlSpringStep(&m_press[i].value, m_press[i].target, &m_press[i].velocity, PRESS_SECONDS, dt);
        }
        uint32_t hoverFlag = 0;
        FrameSendMsg(m_frameId, CTL_SCROLL_MSG_GET_HOVER_FLAG, nullptr, &hoverFlag);
        // The glow moves linearly, unlike the springs: a dt of 0.1 adds or takes 0.25, so a full
        // fade lasts 0.4 seconds. A bar that is at least 0.9 disabled loses its glow even under
        // the pointer.
        if (m_disabled.value < 0.9f && hoverFlag)
            m_glow = std::min(1.0f, m_glow + dt / GLOW_SECONDS);
        else
            m_glow = std::max(0.0f, m_glow - dt / GLOW_SECONDS);
        FrameInvalidate(m_frameId);
    }

    // The part is an engine action from 1 to 5; 0 would index before the arrays. The highlight
    // values travel to the material in the inner rectangle, so that field holds no geometry here.
    void Quad(const Rect2f& rect, uint32_t layer, uint32_t file, const Rect2f& texRect, Coord2f dims, uint32_t part,
              bool track) {
        FrameContentParams params;
        params.SetLayer(layer);
        params.SetModelRect(rect);
        params.materialDims = dims;
        params.SetTextureRects(texRect);
        // The track keeps its normal look when the bar is disabled; hover, press and glow still
        // apply to it.
        params.SetInnerRect(CMaterialCache::MakeStateParams(m_hover[part - 1].value, m_press[part - 1].value,
                                                            track ? 0 : m_disabled.value, m_glow)
                                .AsRect());
        CtlArtAddQuad(m_frameId, &params, ART_KIND, &file, 1);
    }

    void Draw() {
        CtlArtBeginContent(m_frameId);
        SnapDisabledOnce();
        const Rect2f bar = CtlScrollGetRect(m_frameId, CTL_SCROLL_MSG_RECT_TRACK);
        const Rect2f thumb = CtlScrollGetRect(m_frameId, CTL_SCROLL_MSG_RECT_THUMB);
        const float cx = (bar.x0 + bar.x1) / 2;
        // The track: the art centred on the bar, in two stretches beside the thumb.
        const float cy = (bar.y0 + bar.y1) / 2;
        // The art is 512 units long and is not repeated: on a bar from 0 to 600 it covers 44 to
        // 556 and the ends stay bare.
        const float artY0 = cy - TRACK_ART_SIZE.y / 2, artY1 = cy + TRACK_ART_SIZE.y / 2;
        // Clips a stretch to both the art and the bar and adds no quad when nothing is left, as
        // when the thumb touches the end of the bar.
        auto stretch = [&](float from, float to, uint32_t part) {
            from = std::max(from, std::max(artY0, bar.y0));
            to = std::min(to, std::min(artY1, bar.y1));
            if (to <= from)
                return;
            // The texture's x runs along the bar since the art is turned. On a bar from 0 to 200
            // the art starts at -156, so a stretch from 0 to 60 takes 156/512 to 216/512.
            const Rect2f tex{(from - artY0) / TRACK_ART_SIZE.y, 0, (to - artY0) / TRACK_ART_SIZE.y, 1};
            Quad(Rect2f{cx - TRACK_ART_SIZE.x / 2, from, cx + TRACK_ART_SIZE.x / 2, to}, 0, TRACK_ART, tex,
                 Coord2f{512, 16}, part, true);
        };
        // The track is split at the thumb so that each side carries the highlight of its own page
        // action.
        stretch(bar.y0, thumb.y0, CTL_SCROLL_ACTION_PAGE_NEXT);
        stretch(thumb.y1, bar.y1, CTL_SCROLL_ACTION_PAGE_PREV);
        // The buttons: their art against the edge that faces the track.
        const Rect2f b1 = CtlScrollGetRect(m_frameId, CTL_SCROLL_MSG_RECT_LINE_NEXT);
        const Rect2f b2 = CtlScrollGetRect(m_frameId, CTL_SCROLL_MSG_RECT_LINE_PREV);
        // Serves both buttons, which span the full width of the bar and so share one centre.
        const float bcx = (b1.x0 + b1.x1) / 2;
        // A bar that can't scroll gives its buttons zero height, and they are then left out. The
        // 12 x 11 quad matches the art's cut-out, so the art is not scaled.
        if (b1.y1 > b1.y0)
            Quad(Rect2f{bcx - 6, b1.y1 - 11, bcx + 6, b1.y1}, 1, BUTTON1_ART, ArtTexRect(BUTTON1_RECT),
                 Coord2f{32, 32}, CTL_SCROLL_ACTION_LINE_NEXT, false);
        if (b2.y1 > b2.y0)
            Quad(Rect2f{bcx - 6, b2.y0, bcx + 6, b2.y0 + 11}, 1, BUTTON2_ART, ArtTexRect(BUTTON2_RECT),
                 Coord2f{32, 32}, CTL_SCROLL_ACTION_LINE_PREV, false);
        // The thumb: two caps, a middle piece and two stretches between them.
        const float length = thumb.y1 - thumb.y0;
        // With nothing to scroll the thumb has zero height; the two track stretches then meet at
        // its position and no thumb is drawn.
        if (!(length > 0))
            return;
        const float mid = (thumb.y0 + thumb.y1) / 2;
        const float x0 = cx - 5, x1 = cx + 5;
        // 36 is two caps of 2 plus the middle piece of 32. A thumb from 100 to 140 is cut at 102,
        // 104, 136 and 138.
        const bool middle = length >= 36;
        const Rect2f s1{x0, thumb.y0, x1, thumb.y0 + 2};
        const Rect2f s4{x0, thumb.y1 - 2, x1, thumb.y1};
        // On a shorter thumb the middle piece shrinks to a line at the centre and the stretches
        // meet there: 100 to 110 is cut at 102, 105 and 108.
        const Rect2f s3{x0, middle ? mid - 16 : mid, x1, middle ? mid + 16 : mid};
        const Rect2f s2{x0, s1.y1, x1, std::max(s1.y1, s3.y0)};
        const Rect2f s5{x0, std::min(s3.y1, s4.y0), x1, s4.y0};
        const Rect2f slices[5] = {s1, s2, s3, s4, s5};
        for (uint32_t i = 0; i < 5; ++i)
            if (slices[i].y1 >= slices[i].y0)
                Quad(slices[i], 2, THUMB_ART[i], ArtTexRect(THUMB_RECT[i]), Coord2f{32, 32}, CTL_SCROLL_ACTION_THUMB,
                     false);
    }

    CtlSpring m_hover[CTL_GAME_SCROLL_PARTS], m_press[CTL_GAME_SCROLL_PARTS];
    CtlSpring m_disabled;
    bool m_disabledSet = false;
    float m_glow = 0;
};

}  // namespace

// Needs only the frame's range, page and shown position, not the controller. Buttons are squares
// as wide as the bar and collapse to zero height when nothing scrolls, which frees the whole
// length.
Rect2f CtlGameScrollRect(uint32_t frameId, uint32_t msgId, const Rect2f& bar) {
    const float w = bar.x1 - bar.x0;
    const bool can = CanScroll(frameId);
    switch (msgId) {
    case CTL_SCROLL_MSG_RECT_LINE_NEXT: return Rect2f{bar.x0, bar.y0, bar.x1, can ? bar.y0 + w : bar.y0};
    case CTL_SCROLL_MSG_RECT_LINE_PREV: return Rect2f{bar.x0, can ? bar.y1 - w : bar.y1, bar.x1, bar.y1};
    // The track includes the area under the buttons, which Draw covers on a higher layer.
    case CTL_SCROLL_MSG_RECT_TRACK: return bar;
    case CTL_SCROLL_MSG_RECT_THUMB: {
        const float a = can ? bar.y0 + w : bar.y0;
        const float b = can ? bar.y1 - w : bar.y1;
        const float track = std::max(b - a, CTL_GAME_SCROLL_MIN_THUMB);
        float t = 0, offset = track / 2;
        if (can) {
            const CtlScrollRange range = CtlScrollGetRange(frameId);
            const float span = static_cast<float>(static_cast<int64_t>(range.max) - range.min);
            const float page = static_cast<float>(CtlScrollGetPage(frameId));
            // For a bar 20 wide from 0 to 200, the thumb moves between 20 and 180, a track of 160.
            // With a range of 0 to 100 and a page of 25 it is 40 long. Position 0 puts it at 140
            // to 180, position 75 at 20 to 60. The division below relies on CanScroll: the page is
            // smaller than the span.
            t = std::max(std::min(page / span * track, track), CTL_GAME_SCROLL_MIN_THUMB);
            const float pos = static_cast<float>(static_cast<int64_t>(CtlScrollGetShownPosition(frameId)) - range.min);
            offset = (track - t) * std::clamp(pos / (span - page), 0.0f, 1.0f);
        }
        float hi = b - offset;
        float lo = hi - t;
        // On a bar too short for both buttons a lies above b. The inner min and max keep the lower
        // bound of each clamp at or below the upper one, as std::clamp requires, and the last test
        // collapses an inverted thumb to zero height.
        hi = std::clamp(hi, std::min(a + t, b), b);
        lo = std::clamp(lo, a, std::max(a, b - t));
        if (lo > hi)
            lo = hi;
        const Rect2f rect{bar.x0, lo, bar.x1, hi};
        ASSERTMSG(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "MathRectIsValid(*voThumbRect)");
        return rect;
    }
    default: ASSERTMSG(false, "No valid case for switch variable 'msgId'"); return bar;
    }
}

void CtlGameScrollProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlGameScrollCtl>::Proc(hdr, in, out);
}

// The frame must have been created with CtlGameScrollProc: its instance is cast without a check.
CtlGameScrollLook CtlGameScrollGetLook(uint32_t frameId) {
    return static_cast<CtlGameScrollCtl*>(FrameGetInstance(frameId))->Look();
}

// The range starts at 0, so a page of at least max yields the disabled look without buttons or
// thumb.
uint32_t CtlGameScrollBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, int32_t max,
                                  uint32_t page) {
    const uint32_t bar = FrameCreate(parentId, 0, childCode, CtlGameScrollProc, nullptr);
    FrameSetRect(bar, rect);
    CtlScrollSetRange(bar, CtlScrollRange{0, max});
    CtlScrollSetPage(bar, page);
    return bar;
}

// Changes just the scroll bar: the view asks which procedure its bars use and gets the game's. The
// class query names the engine's view as the base, and other messages take the default path.
void CtlGameScrollViewProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlViewBaseProc); return;
    case CTL_VIEW_MSG_QUERY_SCROLL_PROC: *static_cast<FrameProc*>(out) = CtlGameScrollProc; return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}
