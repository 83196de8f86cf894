// The pie control.

#include "Vara/Ui/Controls/CtlPie.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Keeps a list of slices sorted by key, turns their values into shares of the total and draws them
// as masked quads around a circle. A value change sets new share targets, and the update message
// glides the shown shares toward them. Drawing, label placement and hover all read the shown
// shares in list order, so they agree while the pie moves. Child frame 0 is the tooltip and child
// key + 1 is the label of a slice.
constexpr float PIE_PI = 3.14159265358979f;
constexpr float PIE_TWO_PI = 2 * PIE_PI;
constexpr float PIE_MAX_SIDE = 256;
constexpr float PIE_BACKDROP_SCALE = 1.0175f;
constexpr float PIE_SHARE_EPSILON = 0.001f;
constexpr uint32_t PIE_TEXT_PLAIN = 49787;
constexpr int32_t PIE_LABEL_FONT = 11;
constexpr uint32_t PIE_LABEL_DRAW_FLAGS = 16;

// Game data may hold anything; a share needs a finite, non-negative value.
float SaneValue(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

// Grows or shrinks about the centre: a square from 0 to 100 at scale 1.0175 runs from -0.875 to
// 100.875.
Rect2f Scaled(const Rect2f& r, float scale) {
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    const float hw = (r.x1 - r.x0) * 0.5f * scale, hh = (r.y1 - r.y0) * 0.5f * scale;
    return Rect2f{cx - hw, cy - hh, cx + hw, cy + hh};
}

}  // namespace

void CtlPie::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
}

void CtlPie::OnDestroy() {
    // The list owns its slices, which come from MemNew in Slice, so their texts and then the
    // slices go before the array of pointers does.
    for (CtlPieSlice* slice : m_slices) {
        slice->texture.Free();
        slice->label.Free();
        MemDelete(slice);
    }
    m_slices.Free();
    m_ring.Free();
    m_text.Free();
    m_drawnWedges.Free();
    m_drawnEdges.Free();
    CtlArtForget(m_frameId);
}

// Finds the slice of a key or makes one, so a setter may be the first to name a key; a new slice
// has value 0 and takes no part of the circle. The array holds pointers, so m_hovered stays valid
// when an insert shifts the entries.
CtlPieSlice* CtlPie::Slice(uint32_t key) {
    unsigned at = 0;
    // Stops at the first key not below the wanted one, which is also the insert position: with
    // keys 2, 5 and 9, key 7 goes in at index 2. Drawing and hit testing depend on this order.
    while (at < m_slices.Count() && m_slices[at]->key < key)
        ++at;
    if (at < m_slices.Count() && m_slices[at]->key == key)
        return m_slices[at];
    CtlPieSlice* slice = MemNew<CtlPieSlice>(MemCategoryGetUI());
    slice->key = key;
    m_slices.InsertAt(at) = slice;
    return slice;
}

// Unlike Slice, this does not create a missing key.
const CtlPieSlice* CtlPie::FindSlice(uint32_t key) const {
    for (const CtlPieSlice* slice : m_slices)
        if (slice->key == key)
            return slice;
    return nullptr;
}

void CtlPie::SetRingMaterial(const char16_t* name) {
    CtlCopyText(&m_ring, name);
    FrameInvalidate(m_frameId);
}

void CtlPie::SetSliceTexture(uint32_t key, const char16_t* name, Coord2f size) {
    CtlPieSlice* slice = Slice(key);
    CtlCopyText(&slice->texture, name);
    slice->textureSize = size;
}

void CtlPie::SetSliceColor(uint32_t key, uint32_t color) {
    Slice(key)->color = color;
    FrameInvalidate(m_frameId);
}

// One value changes the total and with it the share of the other slices, so the shares are worked
// out again for the whole list before hover and label are looked at.
void CtlPie::SetSliceValue(uint32_t key, float value, bool immediate) {
    CtlPieSlice* slice = Slice(key);
    slice->value = SaneValue(value);
    UpdateShares(immediate);
    // Forgetting the hovered slice makes CheckHover see a change and build its tooltip again with
    // the new numbers.
    m_hovered = nullptr;
    CheckHover();
    UpdateLabel(slice);
    FrameInvalidate(m_frameId);
}

void CtlPie::SetSliceLabel(uint32_t key, const char16_t* text) { CtlCopyText(&Slice(key)->label, text); }

void CtlPie::ShowLabels(bool shown) {
    m_labelsShown = shown;
    for (CtlPieSlice* slice : m_slices)
        UpdateLabel(slice);
}

// Ends the glides at their targets. The slices may have jumped under a resting pointer, so hover
// is tested again.
void CtlPie::SnapShares() {
    for (CtlPieSlice* slice : m_slices) {
        ASSERTMSG(slice->share.target >= 0.0f && slice->share.target <= 1.0f, "(value >= 0.0f) && (value <= 1.0f)");
        slice->share.Snap();
    }
    FrameInvalidate(m_frameId);
    CheckHover();
}

void CtlPie::UpdateShares(bool immediate) {
    // The total has to be complete before a share is taken from it: values 1 and 3 give 0.25 and
    // 0.75. A total of 0 gives shares of 0 instead of a division by zero.
    m_total = 0;
    for (const CtlPieSlice* slice : m_slices)
        m_total += slice->value;
    for (CtlPieSlice* slice : m_slices) {
        const float share = m_total > 0 ? slice->value / m_total : 0.0f;
        ASSERTMSG(share >= 0.0f && share <= 1.0f, "(value >= 0.0f) && (value <= 1.0f)");
        slice->share.target = share;
        if (immediate)
            slice->share.Snap();
    }
}

void CtlPie::CheckHover() {
    if (!FrameHasMouseFocus(m_frameId))
        return;
    // The shown shares go in list order, zero ones included, so the index that comes back is also
    // an index into m_slices.
    TArray<float> shares;
    for (const CtlPieSlice* slice : m_slices)
        shares.Add(slice->share.value);
    const int32_t hit = CtlPieHitTest(shares.begin(), shares.Count(), FrameGetSize(m_frameId), m_pointer);
    CtlPieSlice* hovered = hit >= 0 ? m_slices[static_cast<unsigned>(hit)] : nullptr;
    if (hovered == m_hovered)
        return;
    // The old tooltip has to go first, because the new one takes the same child code 0.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 0));
    m_hovered = hovered;
    if (m_hovered)
        OpenTooltip();
}

// Needs m_hovered to be set. The number texts are built first and then passed as coded parameters
// into the outer text that the mode and the label choose.
void CtlPie::OpenTooltip() {
    const CtlPieSlice& s = *m_hovered;
    const bool labelled = s.label.Count() != 0;
    // Used only on the paths where the slice has a label.
    const TextParam label = TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{s.label.begin()});
    // Rounded down, so 1 of 3 shows 33 and 2 of 3 shows 66; the percentages may add up to less
    // than 100.
    const uint32_t percent = m_total > 0 ? static_cast<uint32_t>(std::floor(s.value / m_total * 100)) : 0;
    // Converting a float beyond the range of uint32_t is undefined, so values from 4e9 up show as
    // the largest number instead.
    const uint32_t value = s.value < 4e9f ? static_cast<uint32_t>(std::floor(s.value)) : 0xFFFFFFFFu;
    TArray<char16_t> percentText, valueText;
    TextSetBufferStrWithParams(&percentText, CTL_PIE_TEXT_PERCENT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, percent)});
    TextSetBufferStrWithParams(&valueText, CTL_PIE_TEXT_VALUE, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, value)});
    const TextParam valueParam = TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(valueText.begin()));
    switch (m_tooltipMode) {
    case CTL_PIE_TOOLTIP_PERCENT:
    case CTL_PIE_TOOLTIP_VALUE: {
        const TArray<char16_t>& inner = m_tooltipMode == CTL_PIE_TOOLTIP_PERCENT ? percentText : valueText;
        if (labelled)
            TextSetBufferStrWithParams(
                &m_text, CTL_PIE_TEXT_LABELLED,
                {label, TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded(inner.begin()))});
        else
            CtlCopyText(&m_text, inner.begin());
        break;
    }
    case CTL_PIE_TOOLTIP_VALUE_PERCENT:
        if (labelled)
            TextSetBufferStrWithParams(
                &m_text, CTL_PIE_TEXT_LABELLED_VALUE_PERCENT,
                {label, TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded(valueText.begin())),
                 TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, TextCoded(percentText.begin()))});
        else
            TextSetBufferStrWithParams(
                &m_text, CTL_PIE_TEXT_VALUE_PERCENT,
                {valueParam, TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded(percentText.begin()))});
        break;
    default:
        // In label mode a slice without a label opens no tooltip.
        if (!labelled)
            return;
        TextSetBufferStrWithParams(&m_text, PIE_TEXT_PLAIN, {label});
        break;
    }
    CtlTooltipCreate(m_frameId, 0, CtlTooltipContent{0, CtlDialogTextProc, m_text.begin()});
}

// Creates, refreshes or removes the label frame of one slice. The choice goes by the target share,
// not the gliding one, so a label does not come and go during the motion.
void CtlPie::UpdateLabel(CtlPieSlice* slice) {
    ASSERTMSG(slice, "slice");
    if (!slice)
        return;
    // Code 0 belongs to the tooltip, so labels start at 1.
    const uint32_t code = slice->key + 1;
    const uint32_t existing = FrameGetChild(m_frameId, code);
    if (!m_labelsShown || slice->share.target < CTL_PIE_LABEL_MIN_SHARE) {
        FrameDestroyIfValid(existing);
        return;
    }
    const TextCoded coded = Ui::UiCommonFractionText(SaneValue(slice->value));
    uint32_t label = existing;
    if (!label) {
        label = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, code,
                            CtlDialogTextProc, nullptr);
        if (!label)
            return;
        CtlTextSetFont(label, PIE_LABEL_FONT);
        CtlTextSetDrawFlags(label, PIE_LABEL_DRAW_FLAGS);
    }
    CtlTextSetCodedText(label, coded.words);
    // The text may have a new size, and a new label has no place yet; OnArrange sets both.
    FrameInvalidateArrange(m_frameId);
}

void CtlPie::OnMeasure(FrameMeasureRecord* record) {
    // The largest square that fits, up to 256: a space of 300 by 200 gives 200.
    const float side = std::fmin(std::fmin(record->maxWidth, record->maxHeight), PIE_MAX_SIDE);
    *record->nativeSize = Coord2f{side, side};
}

void CtlPie::OnArrange(FrameArrangeRecord* record) {
    const float cx = (record->content.x0 + record->content.x1) * 0.5f;
    const float cy = (record->content.y0 + record->content.y1) * 0.5f;
    float start = 0;
    for (const CtlPieSlice* slice : m_slices) {
        const float end = start + slice->share.value;
        // The middle of the slice as an angle with y upward. Half of start + end times a full turn
        // is PI * (start + end), taken clockwise from the top: a slice from 0 to 0.25 gives PI /
        // 4, the upper right.
        const float theta = PIE_PI * 0.5f - PIE_PI * (start + end);
        if (const uint32_t label = FrameGetChild(m_frameId, slice->key + 1)) {
            const Coord2f size = FrameGetNativeSize(label);
            // A quarter of the width is half the radius, so the label is centred midway between
            // the pie's centre and its rim.
            const float x = cx + std::cos(theta) * record->width / 4, y = cy + std::sin(theta) * record->width / 4;
            FrameSetPosSize(label, Coord2f{x - size.x * 0.5f, y - size.y * 0.5f}, size);
        }
        // Slices without a label still move the start on, or later labels would sit in the wrong
        // slice.
        start = end;
    }
    FrameInvalidate(m_frameId);
}

// Builds from back to front: backdrop on layer 0, ring on 1, slices on 2 and edge lines on 3. The
// drawn lists are cleared first, so they describe this build alone.
void CtlPie::Draw(const FrameContentRecord& record) {
    CtlArtBeginContent(m_frameId);
    m_drawnWedges.Clear();
    m_drawnEdges.Clear();
    const Rect2f& R = record.rect;
    const Coord2f dims{256, 256};
    CtlArtAddFiles(m_frameId, 0, Scaled(R, PIE_BACKDROP_SCALE), 0xFFFFFFFF, 2, {CTL_PIE_BACKDROP_ART}, dims);
    const uint32_t ring = m_ring.Count() ? CtlArtFileId(m_ring.begin()) : CTL_PIE_RING_ART;
    bool full = false, any = false;
    for (const CtlPieSlice* slice : m_slices) {
        // A slice at 0.999 or more counts as the whole circle; the plain ring under it and the
        // edge line at the top are then left out.
        full = full || slice->share.value >= CTL_PIE_FULL_SHARE;
        any = any || slice->share.value > 0;
    }
    if (!full)
        CtlArtAddFiles(m_frameId, 1, R, 0xFFFFFFFF, 2, {ring}, dims);
    if (!any)
        return;
    const Coord2f centre{(R.x0 + R.x1) * 0.5f, (R.y0 + R.y1) * 0.5f};
    // Draws the edge art turned about the centre of the pie; rotation 0 is the line at the top.
    const auto edge = [&](float rotation) {
        FrameContentParams params;
        params.SetLayer(3);
        params.SetModelRect(R);
        params.materialDims = dims;
        if (rotation != 0)
            params.SetRotationAbout(rotation, centre);
        const uint32_t file = CTL_PIE_EDGE_ART;
        CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
        m_drawnEdges.Add(rotation);
    };
    if (!full)
        edge(0);
    float start = 0;
    for (const CtlPieSlice* slice : m_slices) {
        const float f = slice->share.value;
        // An empty slice would add a second edge line at the end of the one before it.
        if (f == 0)
            continue;
        const float end = start + f;
        FrameContentParams params;
        params.SetLayer(2);
        params.SetModelRect(R);
        params.materialDims = dims;
        params.SetColor(slice->color);
        // The end of the interval comes before its start here.
        params.SetInnerRect(Rect2f{end, start, 0, 0});
        if (slice->texture.Count()) {
            const Coord2f t = slice->textureSize;
            const float side = std::fmin(t.x, t.y);
            if (t.x > 0 && t.y > 0) {
                // Cuts the centred square out of the texture so that it is not stretched: 200 by
                // 100 gives u from 0.25 to 0.75 and v from 0 to 1.
                const float u0 = (t.x - side) * 0.5f / t.x, v0 = (t.y - side) * 0.5f / t.y;
                params.SetTextureRect(0, Rect2f{u0, v0, u0 + side / t.x, v0 + side / t.y});
            }
            const uint32_t texture = CtlArtFileId(slice->texture.begin());
            if (f > CTL_PIE_FULL_SHARE) {
                const uint32_t files[] = {texture, CTL_PIE_CIRCLE_MASK_ART};
                CtlArtAddQuad(m_frameId, &params, 31, files, 2);
            } else {
                const uint32_t files[] = {texture, CTL_PIE_CIRCLE_MASK_ART, CTL_PIE_WEDGE_MASK_ART};
                CtlArtAddQuad(m_frameId, &params, 35, files, 3);
            }
        } else if (full) {
            CtlArtAddQuad(m_frameId, &params, 2, &ring, 1);
        } else {
            const uint32_t files[] = {ring, CTL_PIE_WEDGE_MASK_ART};
            CtlArtAddQuad(m_frameId, &params, 10, files, 2);
        }
        m_drawnWedges.Add(CtlPieWedge{slice->key, start, end});
        // A slice that ends back at the top needs no line of its own, since the line at 0 is
        // there. An end of 0.25 turns the line by a quarter, to the right.
        if (end < CTL_PIE_FULL_SHARE)
            edge(-PIE_TWO_PI * end);
        start = end;
    }
}

void CtlPie::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(*static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_MOUSE_OVER:
        // Zero means that the pointer has left, so the tooltip goes and the next entry starts
        // fresh.
        if (!CtlMsgUnsigned(in)) {
            m_hovered = nullptr;
            FrameDestroyIfValid(FrameGetChild(m_frameId, 0));
        }
        break;
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* record = static_cast<const FrameMouseRecord*>(in);
        // Kept because slices can also glide under a resting pointer, and CheckHover then has no
        // new position to go by.
        m_pointer = Coord2f{record->x, record->y};
        CheckHover();
        break;
    }
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        bool moving = false;
        // Advance stands before the or, so the remaining slices still move once one of them has
        // reported motion.
        for (CtlPieSlice* slice : m_slices)
            moving = slice->share.Advance(dt, PIE_SHARE_EPSILON) || moving;
        if (moving) {
            FrameInvalidate(m_frameId);
            CheckHover();
            if (m_labelsShown)
                FrameInvalidateArrange(m_frameId);
        }
        break;
    }
    default: break;
    }
}

void CtlPieProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlPie>::Proc(hdr, in, out); }
