// The interface's rectangle, colour, spring and wipe helpers.
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"

namespace Ui {

namespace {

// Rectangles of zero width or height pass; a NaN edge fails because its comparison is false.
bool RectIsValid(const Rect2f& r) { return r.x1 >= r.x0 && r.y1 >= r.y0; }

// Columns of a sheet; a cell wider than the sheet (or a sheet of no cells)
// still has one, so that cell numbers never divide by zero.
uint32_t SheetColumns(Coord2f sheetSize, Coord2f cellSize) {
    const float cols = cellSize.x > 0 ? sheetSize.x / cellSize.x : 0.0f;
    // Written as a negation so that NaN also ends up as one column.
    if (!(cols >= 1))
        return 1;
    // Only whole columns count: a sheet 250 wide with cells of 64 has 3. The cap keeps the value
    // in range for the conversion.
    return MathFloorToUnsigned(std::min(cols, 65536.0f));
}

// Rotates about the centre of the unit square: the last column holds the shift that keeps (0.5,
// 0.5) in place. For a quarter turn (c = 0, s = 1) the shifts are 1 and 0, so (0, 0) goes to (1,
// 0).
void SetRotation(Matrix43* out, float c, float s) {
    out->m[0][0] = c;
    out->m[0][1] = -s;
    out->m[0][2] = 0;
    out->m[0][3] = 0.5f * s - 0.5f * c + 0.5f;
    out->m[1][0] = s;
    out->m[1][1] = c;
    out->m[1][2] = 0;
    out->m[1][3] = 0.5f - (0.5f * c + 0.5f * s);
    out->m[2][0] = 0;
    out->m[2][1] = 0;
    out->m[2][2] = 1;
    out->m[2][3] = 0;
}

// Channel 0 is the lowest byte and channel 3, the alpha, the highest.
float Channel(uint32_t colour, unsigned i) { return static_cast<float>((colour >> (8 * i)) & 0xFF); }

uint32_t ToByte(float c) {
    // The negated test sends NaN to 0 along with negative values.
    if (!(c > 0))
        return 0;
    if (c >= 255)
        return 255;
    return static_cast<uint32_t>(std::clamp(MathRoundToInt(c), 0, 255));
}

}  // namespace

// Finds where a whole picture of the given size must lie so that its part r covers s. With s from
// 0 to 100, r from 10 to 60 and a width of 200, the scale is 2 and the picture spans -20 to 380.
// Both sides of r are divisors and must be above zero.
void UiMathRectMapSize(Rect2f* out, const Rect2f& s, Coord2f size, const Rect2f& r) {
    ASSERTMSG(RectIsValid(r), "MathRectIsValid(rect)");
    ASSERTMSG(RectIsValid(s), "MathRectIsValid(rect)");
    const float sx = (s.x1 - s.x0) / (r.x1 - r.x0);
    const float sy = (s.y1 - s.y0) / (r.y1 - r.y0);
    out->x0 = s.x0 - r.x0 * sx;
    out->y0 = s.y0 - r.y0 * sy;
    out->x1 = out->x0 + size.x * sx;
    out->y1 = out->y0 + size.y * sy;
}

// Gives the place of the whole sheet that puts cell n at the origin. Rows count from the top while
// y grows upward: for a 256 by 128 sheet with cells of 64, cell 5 is column 1, row 1, and the
// sheet spans x -64 to 192 and y 0 to 128.
void UiMathGridCellModelRect(Rect2f* out, uint32_t n, Coord2f sheetSize, Coord2f cellSize) {
    const uint32_t cols = SheetColumns(sheetSize, cellSize);
    const float column = static_cast<float>(n % cols), row = static_cast<float>(n / cols);
    const float cw = cellSize.x, ch = cellSize.y;
    *out = Rect2f{-column * cw, (row + 1) * ch - sheetSize.y, sheetSize.x - column * cw, (row + 1) * ch};
}

void UiMathRectDivide(Rect2f* out, Coord2f size, const Rect2f& rect) {
    *out = Rect2f{rect.x0 / size.x, rect.y0 / size.y, rect.x1 / size.x, rect.y1 / size.y};
}

void UiMathGridCellUv(Rect2f* out, uint32_t n, Coord2f sheetSize, Coord2f cellSize) {
    const uint32_t cols = SheetColumns(sheetSize, cellSize);
    const float column = static_cast<float>(n % cols), row = static_cast<float>(n / cols);
    const float cw = cellSize.x, ch = cellSize.y, w = sheetSize.x, h = sheetSize.y;
    // Turns the row, counted from the top, into a lower edge. Cell 5 of a 256 by 128 sheet with
    // cells of 64 gets y = 0, so its result is 0.25 to 0.5 across and 0 to 0.5 up.
    const float y = h - (row + 1) * ch;
    *out = Rect2f{column * cw / w, y / h, (column * cw + cw) / w, (y + ch) / h};
}

// Expresses s as fractions of r: 150 to 200 within 100 to 300 gives 0.25 to 0.5. Parts of s
// outside r give values outside 0 to 1.
void UiMathRectToUnit(Rect2f* out, const Rect2f& r, const Rect2f& s) {
    ASSERTMSG(RectIsValid(r), "MathRectIsValid(rect)");
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    *out = Rect2f{(s.x0 - r.x0) / w, (s.y0 - r.y0) / h, (s.x1 - r.x0) / w, (s.y1 - r.y0) / h};
}

void UiMathUvRotate90(Matrix43* out, int32_t n) {
    static constexpr float TABLE[4] = {0, 1, 0, -1};
    // The table holds the sine of each quarter turn, and the cosine is the entry one turn ahead.
    // Going through unsigned makes the mask work for negative counts: -1 picks entry 3 for the
    // sine (-1) and entry 0 for the cosine (0).
    const uint32_t turns = static_cast<uint32_t>(n);
    SetRotation(out, TABLE[(turns + 1) & 3], TABLE[turns & 3]);
}

void UiMathUvRotate(Matrix43* out, float angle) {
    const double a = angle;
    SetRotation(out, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
}

// Maps the unit square of rect into a picture of the given size centred on centreX. For a rect
// from 100 to 300, width 400 and centre 300, the scale is 0.5 and the shift 0. Vertically there is
// only a scale, no shift.
void UiMathUvCenteredScale(Matrix43* out, const Rect2f& rect, Coord2f size, float centreX) {
    const float w = size.x, h = size.y;
    *out = Matrix43{{{(rect.x1 - rect.x0) / w, 0, 0, (rect.x0 - (centreX - w / 2)) / w},
                     {0, (rect.y1 - rect.y0) / h, 0, 0},
                     {0, 0, 1, 0}}};
}

void UiMathRectLerp(Rect2f* out, const Rect2f& a, const Rect2f& b, float t) {
    // t is not limited here, unlike in UiColorLerp, so values outside 0 to 1 run past a or b.
    const float u = 1 - t;
    *out = Rect2f{a.x0 * u + b.x0 * t, a.y0 * u + b.y0 * t, a.x1 * u + b.x1 * t, a.y1 * u + b.y1 * t};
}

void UiColorLerp(uint32_t* out, uint32_t a, uint32_t b, float t) {
    // Keeps each channel between its two ends, so that no rounded value spills into the next byte;
    // NaN counts as 0.
    t = t > 0 ? std::min(t, 1.0f) : 0.0f;
    uint32_t c = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const float ca = Channel(a, i), cb = Channel(b, i);
        c |= MathRoundToUnsigned((cb - ca) * t + ca) << (8 * i);
    }
    *out = c;
}

void UiColorSaturateAndTint(uint32_t* out, uint32_t colour, const float* saturation, const uint32_t* key,
                            const uint32_t* tint) {
    // Channels in the order red, green, blue.
    float c[3] = {Channel(colour, 2) / 255, Channel(colour, 1) / 255, Channel(colour, 0) / 255};
    const float lum = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
    float mean = (c[0] + c[1] + c[2]) * 0.3333333f;
    // Black has no mean to divide by; with 1 its relative channels simply stay about 0.
    if (mean < 0.000001f)
        mean = 1;
    // The key is matched against the colour as it came in, so the saturation step must not touch
    // this copy.
    const float input[3] = {c[0], c[1], c[2]};
    // A saturation of 0 gives grey at the luminance, 1 changes nothing, and more can leave the 0
    // to 1 range, which ToByte cuts off at the end.
    if (saturation)
        for (float& ch : c)
            ch = lum + (ch - lum) * *saturation;
    if (key && tint) {
        float k[3] = {Channel(*key, 2) / 255, Channel(*key, 1) / 255, Channel(*key, 0) / 255};
        // The floor keeps the mean above zero for a black key.
        for (float& ch : k)
            ch = std::max(ch, 0.004f);
        const float kMean = (k[0] + k[1] + k[2]) * 0.3333333f;
        for (float& ch : k)
            ch /= kMean;
        float d = 0;
        // Both colours are divided by their own mean, so a dark and a bright shade of one hue
        // count as close; d is the average difference, cut to 0 to 1.
        for (unsigned i = 0; i < 3; ++i)
            d += std::fabs(input[i] / mean - k[i]);
        d = std::clamp(d * 0.3333333f, 0.0f, 1.0f);
        float weight = 1 - d;
        // The key's alpha is the exponent: at 255 the weight falls off linearly, and towards 0
        // nearly everything gets the full tint. The test keeps a colour that does not match out of
        // this, since pow(0, 0) would be 1. The tint's alpha scales the result.
        if (weight >= 0.000001f)
            weight = std::pow(weight, Channel(*key, 3) / 255) * (Channel(*tint, 3) / 255);
        const float t[3] = {Channel(*tint, 2) / 255, Channel(*tint, 1) / 255, Channel(*tint, 0) / 255};
        for (unsigned i = 0; i < 3; ++i)
            c[i] += (t[i] * lum - c[i]) * weight;
    }
    *out = (colour & 0xFF000000u) | (ToByte(c[0] * 255) << 16) | (ToByte(c[1] * 255) << 8) | ToByte(c[2] * 255);
}

void CWipeTransition::Init(float wipeInDuration, float wipeOutDuration, IWipeTransitionNotify* listener) {
    m_wipeInDuration = wipeInDuration;
    m_wipeOutDuration = wipeOutDuration;
    m_listener = listener;
}

void CWipeTransition::SetState(uint32_t wipeState) {
    ASSERTMSG(wipeState < WIPE_STATE_COUNT, "wipeState < WIPE_STATE_COUNT");
    // The resting states fix both tweens, even when the state does not change. The moving states
    // leave them, so a wipe that is turned round goes on from where it was.
    if (wipeState == WIPE_STATE_SHOWN) {
        m_wipeInTween = 1;
        m_wipeOutTween = 0;
    } else if (wipeState == WIPE_STATE_HIDDEN) {
        m_wipeInTween = 0;
        m_wipeOutTween = 0;
    }
    // Something already hidden has nothing to wipe out, so that request is dropped without a
    // notice.
    if (wipeState == m_state || (wipeState == WIPE_STATE_OUT && m_state == WIPE_STATE_HIDDEN))
        return;
    const uint32_t prev = m_state;
    // Set before the call, so the listener sees the new state and gets the old one as its
    // argument.
    m_state = wipeState;
    if (m_listener)
        m_listener->OnWipeStateChanged(prev);
}

void CWipeTransition::Advance(float dt) {
    const float prevIn = m_wipeInTween, prevOut = m_wipeOutTween;
    uint32_t next = m_state;
    // A duration that is not above 0 (or a step that is not a number)
    // finishes the way at once.
    auto stepOf = [dt](float duration) {
        const float step = duration > 0 ? dt / duration : 1.0f;
        return step == step ? step : 1.0f;
    };
    switch (m_state) {
    case WIPE_STATE_IN: {
        // The out tween runs back while the in tween rises, which undoes a wipe-out cut short.
        // With dt 0.1 and duration 0.5 each call moves both by 0.2.
        const float step = stepOf(m_wipeInDuration);
        m_wipeInTween = std::min(1.0f, m_wipeInTween + step);
        m_wipeOutTween = std::max(0.0f, m_wipeOutTween - step);
        if (m_wipeOutTween == 0 && m_wipeInTween == 1)
            next = WIPE_STATE_SHOWN;
        break;
    }
    case WIPE_STATE_SHOWN:
        ASSERTMSG(m_wipeInTween == 1.f, "m_wipeInTween == 1.f");
        ASSERTMSG(m_wipeOutTween == 0.f, "m_wipeOutTween == 0.f");
        break;
    case WIPE_STATE_OUT: {
        // The in tween is carried on to 1 too, so a wipe-out begun halfway through a wipe-in still
        // ends with both at 1.
        const float step = stepOf(m_wipeOutDuration);
        m_wipeInTween = std::min(1.0f, m_wipeInTween + step);
        m_wipeOutTween = std::min(1.0f, m_wipeOutTween + step);
        if (m_wipeInTween == m_wipeOutTween && m_wipeInTween == 1)
            next = WIPE_STATE_HIDDEN;
        break;
    }
    case WIPE_STATE_HIDDEN:
        ASSERTMSG(m_wipeInTween == 0.f, "m_wipeInTween == 0.f");
        ASSERTMSG(m_wipeOutTween == 0.f, "m_wipeOutTween == 0.f");
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_state'"); break;
    }
    // The listener hears of the last tween values before the state change. After a wipe-out it
    // sees 1 and 1 here, and SetState then resets both to 0 for the hidden state.
    if (m_listener && (prevIn != m_wipeInTween || prevOut != m_wipeOutTween))
        m_listener->OnWipeTweensChanged(prevIn, prevOut);
    SetState(next);
}

void CWipeTransition::GetParams(MaterialParams* out) const {
    *out = MaterialParams{std::clamp(m_wipeInTween, 0.0f, 1.0f), std::clamp(m_wipeOutTween, 0.0f, 1.0f), 0, 0};
}

}  // namespace Ui
