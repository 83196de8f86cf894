// The progress bar, the busy spinner and the progress ring.

#include "Vara/Ui/Controls/CtlProgress.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Draws a progress bar, a busy spinner and a progress ring, three controls that move on the frame
// update message and redraw on the content message. The bar is driven through messages, which the
// free functions below wrap: a new value becomes a target width in pixels, and two springs carry
// the drawn widths there. The ring is driven through the interface that CtlProgressRingGet returns
// and has springs for its value and its glow. The spinner has no input except time.
constexpr float PI = 3.14159265358979f;
constexpr float EPSILON = 0.001f;
constexpr uint32_t ART_BACKGROUND = 0x010306FB, ART_FILL_A = 0x010306FC, ART_FILL_B = 0x010306FD;
constexpr uint32_t ART_DIVIDER = 0x010306FE, ART_END = 0x010306FF;
constexpr float END_WIDTH = 8, DIVIDER_WIDTH = 16;
constexpr uint32_t TEXT_FONT = 6;

// Blends red, green and blue by f, from 0 for the first colour to 1 for the second, and keeps the
// alpha of the first. A channel going from 0 to 255 at f = 0.5 gives 127.5, rounded to 128.
uint32_t MixColor(uint32_t from, uint32_t to, float f) {
    uint32_t out = from & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF), b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * f)) << shift;
    }
    return out;
}

// The bar has two fills, main and extra. Their springs hold pixel widths, not fractions, so the
// targets depend on the frame's size as well as on the value.
class CtlProgressCtl final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Takes its colours from the shared default style, so a bar whose style is never set still has
    // them. The default text colour is not used here; OnCreate makes the text white.
    CtlProgressCtl() {
        CtlProgressColors c;
        CtlProgressStyleInit(&c);
        m_background = c.background;
        m_mainColor = c.mainFill;
        m_extraColor = c.extraFill;
        m_pulseColor = c.pulse;
        m_main.smoothTime = m_extra.smoothTime = 2.0f;
    }

    void OnCreate(void* createParam) override {
        // The text child exists only with one of these two styles. SetValue writes to it under the
        // same test, so it has to be created before the first value is set below.
        if (FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_PERCENT | CTL_PROGRESS_STYLE_FRACTION)) {
            const uint32_t text = FrameCreate(m_frameId, 0x10, CTL_PROGRESS_CHILD_TEXT, CtlTextProc, nullptr);
            CtlTextSetFont(text, TEXT_FONT);
            CtlTextSetColor(text, 0xFFFFFFFF);
            CtlTextSetDrawFlags(text, 0x10);
        }
        // Without a create parameter the bar starts with a maximum of 0, which means no value:
        // empty fills and no text.
        const CtlProgressValue initial =
            createParam ? *static_cast<const CtlProgressValue*>(createParam) : CtlProgressValue{0, 0, 0, 0};
        SetValue(initial);
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_UPDATE: Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
        case FRAME_MSG_MOUSE_OVER: FrameNotify(m_frameId, 3, 1, in); break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        // Either number being non-zero counts as having a value.
        case CTL_PROGRESS_MSG_HAS_VALUE:
            ASSERTMSG(out, "out");
            *static_cast<uint32_t*>(out) = (m_maximum || m_value) ? 1 : 0;
            break;
        // The ratio of the value itself, not of the gliding fill, and not cut at 1: 150 of 100
        // gives 1.5. A maximum of 0 gives 0.
        case CTL_PROGRESS_MSG_GET_RATIO:
            ASSERTMSG(out, "ratio");
            *static_cast<float*>(out) = m_maximum ? std::max(0.0f, static_cast<float>(m_value) / m_maximum) : 0.0f;
            break;
        case CTL_PROGRESS_MSG_GET_DISPLAY_RATIO: {
            ASSERTMSG(out, "ratio");
            // What the fill shows at this moment, as a part of the frame's width, so it lags
            // behind the value ratio while the bar glides. A frame without width gives 0.
            const float w = FrameGetSize(m_frameId).x;
            *static_cast<float*>(out) = w > 0 ? std::clamp(m_main.value / w, 0.0f, 1.0f) : 0.0f;
            break;
        }
        case CTL_PROGRESS_MSG_HIDE_TEXT: ShowText(false); break;
        case CTL_PROGRESS_MSG_SHOW_TEXT: ShowText(CtlMsgUnsigned(in) != 0); break;
        case CTL_PROGRESS_MSG_SET_VALUE: SetValue(*static_cast<const CtlProgressValue*>(in)); break;
        case CTL_PROGRESS_MSG_SET_STYLE: {
            const auto* c = static_cast<const CtlProgressColors*>(in);
            m_background = c->background;
            m_mainColor = c->mainFill;
            m_extraColor = c->extraFill;
            m_pulseColor = c->pulse;
            // Bars without a text style have no such child; the text colour is then dropped.
            if (const uint32_t text = FrameGetChild(m_frameId, CTL_PROGRESS_CHILD_TEXT))
                CtlTextSetColor(text, c->text);
            FrameInvalidate(m_frameId);
            break;
        }
        case CTL_PROGRESS_MSG_SET_DIVIDERS:
            m_dividers = CtlMsgUnsigned(in);
            FrameInvalidate(m_frameId);
            break;
        case CTL_PROGRESS_MSG_SET_SMOOTH_TIME:
            // The time is shared by both fills. Zero turns the gliding off even with the smooth
            // style.
            m_main.smoothTime = m_extra.smoothTime = *static_cast<const float*>(in);
            break;
        case CTL_PROGRESS_MSG_SET_DIVIDER_ART:
            // The pointer is kept and read again at each draw, so the record has to outlive the
            // bar or be replaced first. Null, or a file id of 0, brings back the built-in divider.
            m_dividerArt = static_cast<const CtlArtFileRecord*>(in);
            FrameInvalidate(m_frameId);
            break;
        case CTL_PROGRESS_MSG_SET_OVERLAY_ART:
            // Kept by pointer like the divider record. Null, or a file id of 0, means no overlay.
            m_overlayArt = static_cast<const CtlArtFileRecord*>(in);
            FrameInvalidate(m_frameId);
            break;
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, std::min(record->maxHeight, CTL_PROGRESS_BAR_HEIGHT)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The targets are in pixels, so a new width needs new targets even if the value is the
        // same.
        Retarget();
        // A value set before the bar had a width shows at once when it gets one.
        if (!m_laidOut && record->width > 0) {
            // Only the first layout with a width snaps; a later resize leaves the springs to the
            // update message.
            m_laidOut = true;
            m_main.Snap();
            m_extra.Snap();
        }
        if (const uint32_t text = FrameGetChild(m_frameId, CTL_PROGRESS_CHILD_TEXT)) {
            Rect2f r = record->content;
            FrameMarginsParams params{};
            FrameSetMargins(text, FRAME_MARGINS_PLACE_CENTER, &r, &params);
        }
        FrameInvalidate(m_frameId);
    }

    // A copy of the numbers and of the colour at this moment, with the pulse already mixed in.
    CtlProgressState State() const {
        return CtlProgressState{m_value,        m_maximum,     m_extraValue,   m_capacity, m_main.value,
                                m_main.target,  m_extra.value, m_extra.target, m_phase,    MainColor()};
    }

private:
    // True only with the overfill style and a value above the maximum; this is what runs the
    // colour pulse.
    bool Overfilled() const {
        return FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_OVERFILL) && m_value > m_maximum;
    }
    bool Smoothing() const {
        return FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_SMOOTH) &&
               (m_main.smoothTime > 0 || m_extra.smoothTime > 0);
    }

    void ShowText(bool show) {
        if (const uint32_t text = FrameGetChild(m_frameId, CTL_PROGRESS_CHILD_TEXT))
            FrameShow(text, show);
    }

    // Takes a full set of numbers and cuts value and extra at the limit. With value 150, limit 120
    // and maximum 100 the bar holds 120 and a capacity of 120, and counts as overfilled if it has
    // that style.
    void SetValue(const CtlProgressValue& v) {
        // Has to be read before the new numbers overwrite the old ones.
        const bool changed = m_value != v.value || m_maximum != v.maximum;
        m_maximum = v.maximum;
        m_value = std::min(v.value, v.limit);
        // The upper end of the pulse scale; taking the larger number keeps it from falling below
        // the maximum.
        m_capacity = std::max(v.limit, v.maximum);
        m_extraValue = std::min(v.extra, v.limit);
        // A bar that is not overfilled starts its next pulse from the plain colour. One that stays
        // overfilled keeps its phase, so the pulse does not jump.
        if (changed && !Overfilled())
            m_phase = 0;
        if (changed && FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_PERCENT | CTL_PROGRESS_STYLE_FRACTION)) {
            const uint32_t text = FrameGetChild(m_frameId, CTL_PROGRESS_CHILD_TEXT);
            ASSERTMSG(text, "textFrameId");
            // Stays empty when the maximum is 0, which clears the old text. The fraction wins if
            // both styles are set. The percentage is rounded down, 2 of 3 giving 66, and
            // multiplied in 64 bits because a value above about 42.9 million times 100 would
            // overflow 32.
            char16_t chars[64] = {};
            if (FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_FRACTION) && m_maximum)
                StrPrintf(chars, 64, u"%u / %u", m_value, m_maximum);
            else if (FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_PERCENT) && m_maximum)
                StrPrintf(chars, 64, u"%u%%", static_cast<uint32_t>(uint64_t{m_value} * 100 / m_maximum));
            CtlTextSetRawText(text, chars);
        }
        Retarget();
        // The first value appears at once; later ones glide if smoothing is on.
        if (!Smoothing() || !m_valueSet) {
            m_main.Snap();
            m_extra.Snap();
        }
        m_valueSet = true;
        FrameInvalidate(m_frameId);
    }

    // Turns the numbers into pixel widths. The extra fill is measured from the left edge too, so
    // it includes the main one: value 30, extra 20 and maximum 100 on a width of 200 give 60 and
    // 100.
    void Retarget() {
        const float w = FrameGetSize(m_frameId).x;
        // No maximum means empty fills, and it avoids the division by zero below.
        if (!m_maximum) {
            m_main.target = m_extra.target = 0;
            return;
        }
        // The main fill stops at the full width; an overfilled value shows through its colour
        // instead.
        const float shown = static_cast<float>(std::min(m_value, m_maximum));
        m_main.target = shown / m_maximum * w;
        m_extra.target = (static_cast<float>(m_extraValue) + shown) / m_maximum * w;
    }

    void Advance(float dt) {
        bool moved = false;
        if (Smoothing()) {
            // Two separate results, since joining the calls with an or would skip the second
            // spring while the first one moves.
            const bool mainMoved = m_main.Advance(dt, EPSILON);
            const bool extraMoved = m_extra.Advance(dt, EPSILON);
            // Without smoothing the springs can still be off their targets, for example after a
            // resize; they then jump there.
            moved = mainMoved || extraMoved;
        } else if (!m_main.Settled() || !m_extra.Settled()) {
            m_main.Snap();
            m_extra.Snap();
            moved = true;
        }
        if (Overfilled()) {
            // One pulse takes two seconds. Taking off the whole part keeps the phase in 0..1, so
            // 1.2 goes on as 0.2.
            m_phase += dt * 0.5f;
            m_phase -= std::floor(m_phase);
            moved = true;
        }
        if (moved)
            FrameInvalidate(m_frameId);
    }

    // The main fill's colour: plain, or for an overfilled bar a pulse toward a second colour that
    // gets stronger with the excess.
    uint32_t MainColor() const {
        if (!Overfilled())
            return m_mainColor;
        // A pulse colour with zero alpha counts as not set, and the extra colour takes its place.
        const uint32_t to = (m_pulseColor >> 24) ? m_pulseColor : m_extraColor;
        // Converted to float before subtracting, so no unsigned wrap can occur. Value 150, maximum
        // 100 and capacity 200 give a strength of 0.5; with no room above the maximum the strength
        // is 1.
        const float span = static_cast<float>(m_capacity) - static_cast<float>(m_maximum);
        const float r = span > 0 ? std::clamp((static_cast<float>(m_value) - m_maximum) / span, 0.0f, 1.0f) : 1.0f;
        // The cosine runs smoothly from 0 at phase 0 to the full strength at 0.5 and back to 0 at
        // 1, so the wrap of the phase does not show.
        const float f = (1 - std::cos(2 * PI * m_phase)) / 2 * r;
        return MixColor(m_mainColor, to, f);
    }

    void Quad(uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t kind, std::initializer_list<uint32_t> files,
              Coord2f dims) {
        // Fills of zero width are normal here, as at value 0, and add no quad.
        if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
            return;
        CtlArtAddFiles(m_frameId, layer, rect, color, kind, files, dims);
    }

    // Rebuilds the bar from back to front: background, extra fill and its end, main fill and its
    // end, overlay, border, dividers. The main fill covers the start of the extra one, so only the
    // part beyond it stays visible.
    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        const float w = r.x1 - r.x0;
        Quad(0, r, m_background, 2, {ART_BACKGROUND}, Coord2f{1024, 32});
        const bool extra = FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_EXTRA) != 0;
        // Centres an 8 pixel marker on the end of a fill, but not left of the bar: a fill of 2
        // pixels would put it at -2, so it starts at 0.
        auto endMarker = [&](uint32_t layer, float at) {
            const float x = std::max(r.x0, r.x0 + at - END_WIDTH / 2);
            Quad(layer, Rect2f{x, r.y0, x + END_WIDTH, r.y1}, 0xFFFFFFFF, 2, {ART_END}, Coord2f{16, 32});
        };
        if (extra) {
            Quad(1, Rect2f{r.x0, r.y0, r.x0 + m_extra.value, r.y1}, m_extraColor, 31, {ART_FILL_A, ART_FILL_B},
                 Coord2f{1024, 32});
            // When both fills end at the same place, the main fill's marker is enough.
            if (m_extra.value != m_main.value)
                endMarker(2, m_extra.value);
        }
        Quad(3, Rect2f{r.x0, r.y0, r.x0 + m_main.value, r.y1}, MainColor(), 31, {ART_FILL_A, ART_FILL_B},
             Coord2f{1024, 32});
        // An empty bar has no end marker, and one style also leaves it out once the maximum is
        // reached.
        if (m_value && !(FrameTestStyles(m_frameId, CTL_PROGRESS_STYLE_NO_END_AT_MAX) && m_value >= m_maximum))
            endMarker(4, m_main.value);
        if (m_overlayArt && m_overlayArt->fileId)
            Quad(5, r, 0xFFFFFFFF, 44, {m_overlayArt->fileId}, Coord2f{256, 32});
        if (r.x1 > r.x0 && r.y1 > r.y0)
            Ui::UiCommonAddTiledBorder(m_frameId, r, 0xFF000000, 6);
        const uint32_t divider = m_dividerArt && m_dividerArt->fileId ? m_dividerArt->fileId : ART_DIVIDER;
        // A count of n cuts the bar into n + 1 equal parts: 3 dividers on a width of 400 stand at
        // 100, 200 and 300, each reaching 8 pixels to both sides.
        for (uint32_t i = 1; i <= m_dividers; ++i) {
            const float x = r.x0 + static_cast<float>(i) * w / static_cast<float>(m_dividers + 1);
            Quad(7, Rect2f{x - DIVIDER_WIDTH / 2, r.y0, x + DIVIDER_WIDTH / 2, r.y1}, 0xFFFFFFFF, 2, {divider},
                 Coord2f{16, 32});
        }
    }

    uint32_t m_value = 0, m_capacity = 0, m_extraValue = 0, m_maximum = 0;
    uint32_t m_background = 0, m_extraColor = 0, m_mainColor = 0, m_pulseColor = 0;
    uint32_t m_dividers = 0;
    // Both art records are borrowed; the bar does not free them.
    const CtlArtFileRecord* m_dividerArt = nullptr;
    const CtlArtFileRecord* m_overlayArt = nullptr;
    float m_phase = 0;
    // The drawn and target widths of the two fills, in pixels.
    CtlSpring m_main, m_extra;
    // Becomes true with the first value, which OnCreate sets, and m_laidOut with the first real
    // width; until then the springs snap.
    bool m_valueSet = false;
    bool m_laidOut = false;
};

// ---- busy spinner ----

class CtlProgressSpinnerCtl final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        // Only the variant that darkens its whole rect asks for mouse input.
        if (FrameTestStyles(m_frameId, CTL_PROGRESS_SPINNER_STYLE_BACKDROP))
            FrameSetMouseInput(m_frameId, 0x31F);
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            // The phase grows by 0.8 a second and starts over at 2.5, so a round takes a little
            // over three seconds.
            m_phase += static_cast<const FrameUpdateRecord*>(in)->elapsed * 0.8f;
            if (m_phase >= 2.5f)
                m_phase = 0;
            FrameInvalidate(m_frameId);
        } else if (msgId == FRAME_MSG_CONTENT) {
            CtlArtBeginContent(m_frameId);
            const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
            if (FrameTestStyles(m_frameId, CTL_PROGRESS_SPINNER_STYLE_BACKDROP))
                CtlArtAddFiles(m_frameId, 0, r, 0x80000000, 2, {}, Coord2f{4, 4});
            // At most 64, and smaller if the rect is; the square is centred in the rect, so the
            // art keeps its shape.
            const float side = std::min({64.0f, r.x1 - r.x0, r.y1 - r.y0});
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
            FrameContentParams params;
            params.SetLayer(1);
            params.SetModelRect(Rect2f{cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2});
            // The second parameter runs one unit behind the first: at phase 1.5 the pair is 1.5
            // and 0.5.
            params.SetInnerRect(CMaterialCache::MakePairParamsB(m_phase, m_phase - 1).AsRect());
            const uint32_t files[] = {0x01030701, 0x01030702};
            if (side > 0)
                CtlArtAddQuad(m_frameId, &params, 10, files, 2);
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{64, 64}; }

    float m_phase = 0;
};

// ---- progress ring ----

class CtlProgressRingCtl final : public CCtlController, public ICtlProgressRing {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The glow moves in half the time of the value, the same relation that SetSpeed keeps.
    CtlProgressRingCtl() {
        m_main.smoothTime = 0.5f;
        m_glow.smoothTime = 0.25f;
    }
    void OnCreate(void*) override {
        RandomMwc mwc;
        // Seeded from the frame id and the child code, so rings in different frames do not share
        // one seed. The angles are whole degrees from 0 to 360, turned into radians.
        RandomMwcInit(&mwc, m_frameId, FrameGetChildCode(m_frameId) + 1);
        for (float& angle : m_angles)
            angle = static_cast<float>(RandomMwcNext(&mwc) % 361) * PI / 180;
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
            // The value moves first, so the glow's target follows from the new value in the same
            // update. The glow rises once the value reaches 1 and falls when it drops below.
            bool moved = m_main.Advance(dt, EPSILON);
            m_glow.target = m_main.value >= 1 ? 1.0f : 0.0f;
            // Advance comes before the or, so the glow moves even when the value has already
            // reported motion.
            moved = m_glow.Advance(dt, EPSILON) || moved;
            if (moved)
                FrameInvalidate(m_frameId);
        } else if (msgId == FRAME_MSG_CONTENT) {
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{512, 512}; }

    // Jumps without a glide. The target has to move along and the velocity has to be cleared, or
    // the next update would carry the value away again. The glow is not touched and follows in the
    // update.
    void SetValueNow(float value) override {
        ASSERTMSG(value >= 0.0f && value <= 1.0f, "(value >= 0.0f) && (value <= 1.0f)");
        m_main.value = m_main.target = value;
        m_main.velocity = 0;
    }
    void SetColorA(uint32_t color) override { m_colorA = color, FrameInvalidate(m_frameId); }
    void SetColorB(uint32_t color) override { m_colorB = color, FrameInvalidate(m_frameId); }
    // Only sets where to go, within 0..1; the update message does the moving and the redraw.
    void SetTarget(float value) override {
        ASSERTMSG(value >= 0.0f && value <= 1.0f, "(value >= 0.0f) && (value <= 1.0f)");
        m_main.target = value;
    }
    void SetSpeed(float seconds) override {
        m_main.smoothTime = seconds;
        m_glow.smoothTime = seconds / 2;
    }
    // The angle, in radians, is the gap left open in the ring: PI / 2 leaves an arc of 0.75, and a
    // factor of 0.5 then gives an inner arc of 0.375. The limit of 0.999 keeps a trace of arc for
    // a full turn, and the inner arc cannot exceed the outer one.
    void SetArc(float angle, float factor) override {
        m_arc = 1 - std::clamp(angle / (2 * PI), 0.0f, 0.999f);
        m_innerArc = std::clamp(m_arc * factor, 0.0f, m_arc);
        FrameInvalidate(m_frameId);
    }
    // Maps 1..2 to 0..1 after cutting off what lies outside, so 1.25 is stored as 0.25.
    void SetOffset(float offset) override {
        m_offset = std::clamp(offset, 1.0f, 2.0f) - 1;
        FrameInvalidate(m_frameId);
    }
    float GetValue() const override { return m_main.value; }
    float GetGlow() const override { return m_glow.value; }
    float GetArc() const override { return m_arc; }
    float GetInnerArc() const override { return m_innerArc; }

private:
    // Draws the same four textures on four layers; colour, fill value and start angle are what
    // tell the layers apart.
    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        const uint32_t files[] = {0x01094686, 0x01094689, 0x01094688, 0x0109467B};
        const uint32_t colors[] = {0xFF000000, 0xFF4B4B4B, m_colorA, m_colorB};
        // One entry per layer. Only layer 2 shows the progress; the others grow with the glow, so
        // they stay empty until the value is full.
        const float values[] = {m_glow.value, m_glow.value, m_main.value, m_glow.value};
        for (uint32_t layer = 0; layer < 4; ++layer) {
            FrameContentParams params;
            params.SetLayer(layer);
            params.SetModelRect(r);
            params.SetColor(colors[layer]);
            // The fill is scaled by the arc, so a full value ends at the gap. The two random
            // angles alternate between the layers.
            params.SetInnerRect(Rect2f{values[layer] * m_arc, m_innerArc, m_offset, m_angles[layer % 2]});
            params.materialDims = Coord2f{512, 512};
            CtlArtAddQuad(m_frameId, &params, 17, files, 4);
        }
        // A small marker rides at the tip of the progress until the glow is complete.
        if (m_glow.value < 1) {
            // Clockwise from the top with y upward: a full arc at value 0.25 gives angle 0, the
            // right side.
            const float a = PI / 2 - 2 * PI * m_arc * m_main.value;
            const float cx = (r.x0 + r.x1) / 2 + std::cos(a) * (r.x1 - r.x0) * 0.45f;
            const float cy = (r.y0 + r.y1) / 2 + std::sin(a) * (r.y1 - r.y0) * 0.45f;
            CtlArtAddFiles(m_frameId, 4, Rect2f{cx - 8, cy - 8, cx + 8, cy + 8}, 0xFFFFFFFF, 2, {0x010984CE},
                           Coord2f{16, 16});
        }
    }

    CtlSpring m_main, m_glow;
    uint32_t m_colorA = 0xFFF0F09B, m_colorB = 0xFFF0F09B;
    float m_offset = 0, m_arc = 1, m_innerArc = 1;
    // Set once in OnCreate, so a ring keeps its look between draws.
    float m_angles[2] = {};
};

// The bar counts in whole numbers, so ratios go in as ten-thousandths: 0.25 becomes 2500.
uint32_t RatioUnits(float ratio) { return static_cast<uint32_t>(std::lround(ratio * 10000)); }

}  // namespace

void CtlProgressStyleInit(CtlProgressColors* colors) {
    *colors = CtlProgressColors{0xFF202020, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0};
}

void CtlProgressProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlProgressCtl>::Proc(hdr, in, out);
}
void CtlProgressSpinnerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlProgressSpinnerCtl>::Proc(hdr, in, out);
}
void CtlProgressRingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlProgressRingCtl>::Proc(hdr, in, out);
}

// Starts at 0, so a frame that does not answer reads as having no value. The ratio getters below
// work the same way.
bool CtlProgressHasValue(uint32_t frameId) {
    uint32_t has = 0;
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_HAS_VALUE, nullptr, &has);
    return has != 0;
}
float CtlProgressGetRatio(uint32_t frameId) {
    float ratio = 0;
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_GET_RATIO, nullptr, &ratio);
    return ratio;
}
float CtlProgressGetDisplayRatio(uint32_t frameId) {
    float ratio = 0;
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_GET_DISPLAY_RATIO, nullptr, &ratio);
    return ratio;
}
void CtlProgressHideText(uint32_t frameId) { FrameSendMsg(frameId, CTL_PROGRESS_MSG_HIDE_TEXT, nullptr, nullptr); }
void CtlProgressShowText(uint32_t frameId, bool show) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SHOW_TEXT, CtlMsgValue(show ? 1 : 0), nullptr);
}
// The cast only fits the message's untyped pointer; the bar reads the record and copies the
// numbers out.
void CtlProgressSetValueEx(uint32_t frameId, const CtlProgressValue& value) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_VALUE, const_cast<CtlProgressValue*>(&value), nullptr);
}
// Limit and maximum are the same here, so the value is cut at full and the bar cannot overfill.
void CtlProgressSetValue(uint32_t frameId, uint32_t value, uint32_t maximum) {
    CtlProgressSetValueEx(frameId, CtlProgressValue{value, maximum, 0, maximum});
}
void CtlProgressSetValueLimited(uint32_t frameId, uint32_t value, uint32_t limit, uint32_t maximum) {
    CtlProgressSetValueEx(frameId, CtlProgressValue{value, limit, 0, maximum});
}
// Half becomes 5000 of 10000, which a bar with the fraction style would also print that way.
void CtlProgressSetRatio(uint32_t frameId, float ratio) {
    ASSERTMSG(0.0f <= ratio && ratio <= 1.0f, "0.0f <= ratio && ratio <= 1.0f");
    CtlProgressSetValueEx(frameId, CtlProgressValue{RatioUnits(ratio), 10000, 0, 10000});
}
// The upper bound is rounded up while the ratio is rounded to the nearest unit, so a ratio equal
// to maxRatio is not cut: 1.23454 gives 12345 under a bound of 12346.
void CtlProgressSetRatioLimited(uint32_t frameId, float ratio, float maxRatio) {
    ASSERTMSG(0.0f <= ratio && ratio <= maxRatio, "0.0f <= ratio && ratio <= maxRatio");
    CtlProgressSetValueEx(frameId, CtlProgressValue{RatioUnits(ratio),
                                                    static_cast<uint32_t>(std::ceil(maxRatio * 10000)), 0, 10000});
}
void CtlProgressSetColors(uint32_t frameId, const CtlProgressColors& colors) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_STYLE, const_cast<CtlProgressColors*>(&colors), nullptr);
}
void CtlProgressSetOption(uint32_t frameId, uint32_t dividers) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_DIVIDERS, CtlMsgValue(dividers), nullptr);
}
// Passes the address of a local, which is enough because the bar copies the number while it
// handles the message.
void CtlProgressSetSmoothTime(uint32_t frameId, float seconds) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_SMOOTH_TIME, &seconds, nullptr);
}
// The bar keeps this pointer after the call, and the same goes for the overlay below; a temporary
// record will not do.
void CtlProgressSetDividerArt(uint32_t frameId, const CtlArtFileRecord* art) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_DIVIDER_ART, const_cast<CtlArtFileRecord*>(art), nullptr);
}
void CtlProgressSetOverlayArt(uint32_t frameId, const CtlArtFileRecord* art) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_OVERLAY_ART, const_cast<CtlArtFileRecord*>(art), nullptr);
}
// Reads the controller directly, so the frame has to exist and run CtlProgressProc; the type is
// not checked. The ring and spinner getters below ask the same of their own procs.
CtlProgressState CtlProgressGetState(uint32_t frameId) {
    return static_cast<CtlProgressCtl*>(FrameGetInstance(frameId))->State();
}
ICtlProgressRing* CtlProgressRingGet(uint32_t frameId) {
    // The cast goes to the ring class first because the interface is its second base and has its
    // own address inside the object.
    return static_cast<CtlProgressRingCtl*>(FrameGetInstance(frameId));
}
float CtlProgressSpinnerGetPhase(uint32_t frameId) {
    return static_cast<CtlProgressSpinnerCtl*>(FrameGetInstance(frameId))->m_phase;
}

// Builds a ready bar with fraction text and gliding. The value goes in as the create parameter, so
// it shows at once instead of growing from 0, and the local record is needed only during
// FrameCreate.
uint32_t CtlProgressBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, uint32_t value,
                                uint32_t maximum, uint32_t dividers) {
    CtlProgressValue initial{value, maximum, 0, maximum};
    const uint32_t bar = FrameCreate(parentId, CTL_PROGRESS_STYLE_FRACTION | CTL_PROGRESS_STYLE_SMOOTH, childCode,
                                     CtlProgressProc, &initial);
    FrameSetRect(bar, rect);
    CtlProgressSetOption(bar, dividers);
    return bar;
}
