// The prompt.

#include "Vara/Ui/Controls/CtlPrompt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Indexed by the style passed to SetStyle, which asserts that it is below CTL_PROMPT_STYLES. A new
// style needs its entry here as well as a larger count.
constexpr uint32_t STYLE_COLORS[CTL_PROMPT_STYLES] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFB400, 0xFF9900CC, 0xFF00AAFF};
constexpr float TWEEN_SECONDS = 0.35f;
constexpr uint32_t PROMPT_SOUND_OPEN = 29, PROMPT_SOUND_CLOSE = 27;
constexpr float BUTTON_WIDTH = 128, BUTTON_GAP = 12, SPACE = 16;
constexpr float PROMPT_MARGIN = 16;

// Space around one child, kept apart from its size. A negative bottom lets the next child slide up
// over this one.
struct Margins {
    float left, top, right, bottom;
};

// Scales the colour's brightness (the value of its HSV form).
uint32_t ScaleValue(uint32_t argb, float factor) {
    float c[3] = {static_cast<float>(argb >> 16 & 0xFF), static_cast<float>(argb >> 8 & 0xFF),
                  static_cast<float>(argb & 0xFF)};
    uint32_t out = argb & 0xFF000000;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = static_cast<uint32_t>(std::lround(std::clamp(c[i] * factor, 0.0f, 255.0f)));
        out |= v << (16 - 8 * i);
    }
    return out;
}

}  // namespace

// Starts the fade-in. m_open climbs to 1 and Opacity() turns it into what the children and the
// artwork show; closing runs the separate m_close tween rather than reversing this one.
void CtlPrompt::OnCreate(void*) {
    FrameTweenStart(m_frameId, &m_open, TWEEN_SECONDS, 1, FRAME_TWEEN_EASE_IN_QUAD, 0, nullptr, nullptr);
    CtlUiPlaySound(PROMPT_SOUND_OPEN);
    FrameSetMouseInput(m_frameId, 31);
}

void CtlPrompt::OnDestroy() {
    // Both tweens were started with the address of a member, so they are stopped before this
    // object goes away.
    FrameTweenStop(&m_open);
    FrameTweenStop(&m_close);
    m_icon.Free();
    m_cornerImage.Free();
    CtlArtForget(m_frameId);
}

float CtlPrompt::Opacity() const {
    const float c = std::clamp(m_close * 2, 0.0f, 1.0f);
    return std::min(m_open, 1 - c);
}

uint32_t CtlPrompt::GetBackground() const { return FrameGetChild(m_frameId, CTL_PROMPT_CHILD_BODY); }

// Looks up by the caller's button id, not the child code. If two buttons share an id the first one
// added is returned; an unknown id gives 0.
uint32_t CtlPrompt::GetButtonFrame(uint32_t id) const {
    for (uint32_t i = 0; i < m_buttonCount; ++i)
        if (m_buttons[i].id == id)
            return FrameGetChild(m_frameId, m_buttons[i].childCode);
    return 0;
}

uint32_t CtlPrompt::GetContentFrame() const { return FrameGetChild(m_frameId, CTL_PROMPT_CHILD_CONTENT); }

const CtlPrompt::Button* CtlPrompt::FindByCode(uint32_t childCode) const {
    for (uint32_t i = 0; i < m_buttonCount; ++i)
        if (m_buttons[i].childCode == childCode)
            return &m_buttons[i];
    return nullptr;
}

// The old child goes first, so that the code is free when the new frame takes it. Fonts, colours
// and frame ids set on the old child do not carry over; callers must apply or fetch them again.
uint32_t CtlPrompt::Replace(uint32_t childCode, FrameProc proc, void* param) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, childCode));
    const uint32_t id = FrameCreate(m_frameId, 48, childCode, proc, param);
    // Shown at the prompt's opacity now, not at full opacity.
    if (FrameIsValid(id))
        FrameSetOpacity(id, Opacity());
    return id;
}

void CtlPrompt::Relayout() {
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Gives the body 16 above and below and keeps the divider line under the title, by clearing the
// flag that SetBodyProc sets.
void CtlPrompt::SetBodyProcCustom(FrameProc proc) {
    Replace(CTL_PROMPT_CHILD_BODY, proc, nullptr);
    m_flags &= ~FLAG_NO_DIVIDER;
    Relayout();
}

// The body sits flush, with no vertical margins, and Draw leaves out the divider and its strips.
void CtlPrompt::SetBodyProc(FrameProc proc) {
    Replace(CTL_PROMPT_CHILD_BODY, proc, nullptr);
    m_flags |= FLAG_NO_DIVIDER;
    Relayout();
}

// Leaves FLAG_NO_DIVIDER as the last body setter left it, so the text's margins and the divider
// depend on earlier calls.
void CtlPrompt::SetText(const char16_t* coded) {
    const uint32_t text = Replace(CTL_PROMPT_CHILD_BODY, CtlDialogTextProc, const_cast<char16_t*>(coded));
    ASSERTMSG(text, "text");
    CtlTextSetFont(text, 5);
    CtlTextSetColor(text, 0xFFC8C8C8);
    Relayout();
}

void CtlPrompt::AddButtonEx(const char16_t* coded, uint32_t id, bool closes, uint32_t styles) {
    ASSERTMSG(m_buttonCount < CTL_PROMPT_MAX_BUTTONS, "m_buttonCount < MAX_BUTTONS");
    // Child codes count from 1 in the order of adding, while id is the caller's own number. Clicks
    // arrive with the code and are mapped back to the id by FindByCode. The caller must stay below
    // CTL_PROMPT_MAX_BUTTONS.
    const uint32_t code = m_buttonCount + 1;
    const uint32_t button = FrameCreate(m_frameId, styles | 0x30, code, CtlBtnNormalProc, nullptr);
    if (coded && FrameIsValid(button))
        CtlBtnSetText(button, TextCoded(coded));
    if (FrameIsValid(button))
        FrameSetOpacity(button, Opacity());
    m_buttons[m_buttonCount++] = Button{code, id, closes};
    Relayout();
}

// Needs only a redraw, since the colour does not enter the layout. A later SetStyle replaces it.
void CtlPrompt::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

void CtlPrompt::SetContentProc(FrameProc proc) {
    Replace(CTL_PROMPT_CHILD_CONTENT, proc, nullptr);
    Relayout();
}

void CtlPrompt::SetIcon(const char16_t* file) {
    CtlCopyText(&m_icon, file);
    FrameInvalidate(m_frameId);
    Relayout();
}

void CtlPrompt::SetTitle(const char16_t* coded) {
    const uint32_t title = Replace(CTL_PROMPT_CHILD_TITLE, CtlDialogTextProc, const_cast<char16_t*>(coded));
    if (title)
        CtlTextSetFont(title, 9);
    Relayout();
}

// The layout has to run again because the title's margins depend on whether a corner image is set.
void CtlPrompt::SetCornerImage(const char16_t* file) {
    CtlCopyText(&m_cornerImage, file);
    FrameInvalidate(m_frameId);
    Relayout();
}

// Also resets the colour, so a custom colour must be set after the style.
void CtlPrompt::SetStyle(uint32_t style) {
    ASSERTMSG(style < CTL_PROMPT_STYLES, "style < STYLES");
    m_style = style;
    m_color = STYLE_COLORS[style];
    FrameInvalidate(m_frameId);
}

// One column 576 wide: title, custom content, body, a space, the button row.
void CtlPrompt::OnMeasure(FrameMeasureRecord* record) {
    const float inner = CTL_PROMPT_WIDTH - 2 * PROMPT_MARGIN;
    const bool corner = m_cornerImage.Count() > 0;
    // Both sets add 24 to the height. The corner image only moves the title 24 lower, into the
    // space of what follows.
    const Margins title = corner ? Margins{13, 40, 16, -16} : Margins{13, 16, 16, 8};
    // The vertical margins sum to -170, so content 200 high adds just 30 to the prompt and the
    // body is laid over its lower part.
    const Margins content{13, 40, 16, -210};
    const Margins body = (m_flags & FLAG_NO_DIVIDER) ? Margins{16, 0, 16, 0} : Margins{16, 16, 16, 16};
    // Example without custom content or corner image: a title 30 high, a body 50 high with the
    // divider and buttons 32 high give 32 + 54 + 82 + 16 + 32 = 216.
    float height = 2 * PROMPT_MARGIN;
    auto add = [&](uint32_t code, const Margins& m) {
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            const float h = FrameMeasure(child, Coord2f{std::max(1.0f, inner - m.left - m.right), SIZE_LIMIT}).y;
            // Custom content that shows nothing takes no room: its margins
            // overlap the title and body only around a content of its own.
            if (code != CTL_PROMPT_CHILD_CONTENT || h > 0)
                height += h + m.top + m.bottom;
        }
    };
    add(CTL_PROMPT_CHILD_TITLE, title);
    add(CTL_PROMPT_CHILD_CONTENT, content);
    add(CTL_PROMPT_CHILD_BODY, body);
    height += SPACE;
    // The row is as high as its tallest button; with no buttons it adds nothing, though the space
    // above it stays.
    float row = 0;
    for (uint32_t i = 0; i < m_buttonCount; ++i)
        if (const uint32_t b = FrameGetChild(m_frameId, m_buttons[i].childCode))
            row = std::max(row, FrameMeasure(b, Coord2f{BUTTON_WIDTH, SIZE_LIMIT}).y);
    height += row;
    (void)record->maxHeight;
    *record->nativeSize = Coord2f{CTL_PROMPT_WIDTH, std::max(0.0f, height)};
}

// Must mirror OnMeasure: the same margins, the same order and the same exception for empty
// content. If the two drift apart, the children no longer fit the measured height.
void CtlPrompt::OnArrange(FrameArrangeRecord* record) {
    // Draw takes the places of the divider and the icon from the title's rectangle, so a new
    // arrangement needs a redraw.
    FrameInvalidate(m_frameId);
    const bool corner = m_cornerImage.Count() > 0;
    const Margins title = corner ? Margins{13, 40, 16, -16} : Margins{13, 16, 16, 8};
    const Margins content{13, 40, 16, -210};
    const Margins body = (m_flags & FLAG_NO_DIVIDER) ? Margins{16, 0, 16, 0} : Margins{16, 16, 16, 16};
    const float x0 = record->content.x0 + PROMPT_MARGIN, x1 = record->content.x1 - PROMPT_MARGIN;
    // y grows upwards here: the column starts at y1 and top moves down towards y0.
    float top = record->content.y1 - PROMPT_MARGIN;
    auto place = [&](uint32_t code, const Margins& m) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            return;
        const float h = FrameGetNativeSizeOrZero(child).y;
        // Empty content gets a rectangle of no height and leaves top where it was. Applying its
        // margins would push the body up by 170.
        if (code == CTL_PROMPT_CHILD_CONTENT && h <= 0) {
            FrameSetRect(child, Rect2f{x0 + m.left, top, std::max(x0 + m.left, x1 - m.right), top});
            return;
        }
        top -= m.top;
        FrameSetRect(child, Rect2f{x0 + m.left, top - h, std::max(x0 + m.left, x1 - m.right), top});
        top -= h + m.bottom;
    };
    place(CTL_PROMPT_CHILD_TITLE, title);
    place(CTL_PROMPT_CHILD_CONTENT, content);
    place(CTL_PROMPT_CHILD_BODY, body);
    top -= SPACE;
    float x = x0;
    // Buttons run from the left at steps of 140 (128 plus the gap of 12) and hang from a common
    // top edge. One whose frame is gone still keeps its slot, so the others do not shift.
    for (uint32_t i = 0; i < m_buttonCount; ++i) {
        if (i)
            x += BUTTON_GAP;
        if (const uint32_t b = FrameGetChild(m_frameId, m_buttons[i].childCode)) {
            const float h = FrameGetNativeSizeOrZero(b).y;
            FrameSetRect(b, Rect2f{x, top - h, x + BUTTON_WIDTH, top});
        }
        x += BUTTON_WIDTH;
    }
}

void CtlPrompt::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case FRAME_MSG_CLOSE:
        if (out)
            *static_cast<uint32_t*>(out) = 1;
        // Only the first close starts the fade and the sound; repeats find the tween running or
        // m_close above 0. The test does not use FLAG_CLOSING, because a button click sets that
        // flag before it calls FrameClose. The frame lives on until the tween ends, when
        // FrameTweenDestroyOwner runs.
        if (!FrameTweenIsRunning(&m_close) && m_close == 0) {
            m_flags |= FLAG_CLOSING;
            FrameTweenStart(m_frameId, &m_close, TWEEN_SECONDS, 1, FRAME_TWEEN_EASE_IN_QUAD, 0,
                            FrameTweenDestroyOwner, nullptr);
            CtlUiPlaySound(PROMPT_SOUND_CLOSE);
        }
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_NOTIFY: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Once closing has begun, clicks are dropped, so a second press during the fade does not
        // reach the target.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || (m_flags & FLAG_CLOSING))
            break;
        const Button* button = FindByCode(record->childCode);
        if (!button)
            break;
        // The callback may destroy the prompt. The frame id and the closes flag are copied out
        // beforehand, and members are touched again only after the id proves still valid and not
        // being destroyed.
        const uint32_t id = m_frameId;
        const bool closes = button->closes;
        if (m_notifyTarget)
            static_cast<ICtlPromptNotify*>(m_notifyTarget)->OnPromptButton(FrameGetChildCode(id), button->id);
        if (closes && FrameIsValid(id) && !FrameIsDestroying(id)) {
            m_flags |= FLAG_CLOSING;
            FrameClose(id);
        }
        break;
    }
    case FRAME_MSG_UPDATE: {
        const float opacity = Opacity();
        // Opacity is pushed to the children only when it changes. A child added between changes
        // would miss it, which is why Replace and AddButtonEx set it themselves.
        if (opacity != m_appliedOpacity) {
            m_appliedOpacity = opacity;
            for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
                 child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child))
                FrameSetOpacity(child, opacity);
        }
        // The phase runs at 3 radians per unit of elapsed, so one pulse takes about 2.09 units.
        // The redraw on each update is what makes it visible.
        m_pulse += 3 * static_cast<const FrameUpdateRecord*>(in)->elapsed;
        FrameInvalidate(m_frameId);
        break;
    }
    default: break;
    }
}

void CtlPrompt::Draw(const FrameContentRecord* record) {
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = record->rect;
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return;
    const uint32_t alpha = static_cast<uint32_t>(std::lround(Opacity() * 255));
    // The fade's alpha replaces the alpha in color, so callers choose only the RGB part.
    auto quad = [&](uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t kind,
                    std::initializer_list<uint32_t> files, Coord2f dims) {
        CtlArtAddFiles(m_frameId, layer, rect, (color & 0x00FFFFFF) | alpha << 24, kind, files, dims);
    };
    // Maps the sine from -1..1 to 0..1 and then to 0.66..1, so the ground dims by about a third at
    // most and never exceeds its set colour.
    const float pulse = (std::sin(m_pulse) + 1) * 0.5f * 0.34f + 0.66f;
    {
        // The ground and its two masks, each artwork laid over the whole
        // rectangle, under a wipe that has run its course: every texel shows
        // (an unset wipe range would show none and leave the body bare).
        FrameContentParams ground;
        ground.SetLayer(0);
        ground.SetModelRect(r);
        ground.SetColor((ScaleValue(m_color, pulse) & 0x00FFFFFF) | alpha << 24);
        ground.materialDims = Coord2f{1024, 1024};
        ground.SetInnerRect(Rect2f{1, 0, 0, 0});
        const Rect2f whole{0, 0, 1, 1};
        ground.SetTextureRect(0, whole, Coord2f{1024, 1024});
        ground.SetTextureRect(1, whole, Coord2f{1024, 128});
        ground.SetTextureRect(2, whole, Coord2f{1024, 128});
        ground.SetTextureRect(3, whole, Coord2f{1024, 1024});
        const uint32_t files[] = {0x87BCC, 0x87BC9, 0x87BCA, 0x30287};
        CtlArtAddQuad(m_frameId, &ground, 18, files, 4);
    }
    {
        FrameContentParams border;
        border.SetLayer(1);
        border.SetColor(0x00FFFFFF | alpha << 24);
        // The frame art reaches 4 beyond the prompt's rectangle on each side.
        border.SetModelRect(Rect2f{r.x0 - 4, r.y0 - 4, r.x1 + 4, r.y1 + 4});
        border.materialDims = Coord2f{512, 512};
        Ui::UiCommonAddNineSlice(m_frameId, border, Ui::UiCommonArt{2, {0x87BCB}, 1}, 8, 8);
    }
    const uint32_t title = FrameGetChild(m_frameId, CTL_PROMPT_CHILD_TITLE);
    // Without a title, the top 40 of the prompt stands in for it, so the divider and icon still
    // have a place.
    const Rect2f titleRect = title ? FrameGetRect(title) : Rect2f{r.x0, r.y1 - 40, r.x1, r.y1};
    if (!(m_flags & FLAG_NO_DIVIDER)) {
        // The lower edge of the title; the line is 2 high and the strips 16 high, both centred on
        // it.
        const float y = titleRect.y0;
        quad(2, Rect2f{r.x0 + 16, y - 1, std::max(r.x0 + 16, r.x1 - 16), y + 1}, 0xFFFFFFFF, 2, {0x71B82},
             Coord2f{512, 16});
        const uint32_t stripAlpha = STYLE_COLORS[m_style] >> 24;
        const uint32_t strip = 0x00FFFFFF | (stripAlpha << 24);
        quad(2, Rect2f{r.x0, y - 8, r.x1, y + 8}, strip, 2, {0x302E5}, Coord2f{512, 16});
        quad(4, Rect2f{r.x0, y - 8, r.x1, y + 8}, strip, 2, {0x302E7}, Coord2f{512, 16});
    }
    // An empty name is passed as null, and a file id of 0 draws nothing. The icon is 128 square,
    // centred on the title, and takes no room in the layout.
    if (const uint32_t icon = CtlArtFileId(m_icon.Count() ? m_icon.begin() : nullptr)) {
        const float cx = (titleRect.x0 + titleRect.x1) / 2, cy = (titleRect.y0 + titleRect.y1) / 2;
        quad(5, Rect2f{cx - 64, cy - 64, cx + 64, cy + 64}, 0xFFFFFFFF, 2, {icon}, Coord2f{128, 128});
    }
    // Centred on the prompt's top left corner, so half of its width lies left of the prompt and
    // half of its height above it.
    if (const uint32_t corner = CtlArtFileId(m_cornerImage.Count() ? m_cornerImage.begin() : nullptr))
        quad(6, Rect2f{r.x0 - 512, r.y1 - 64, r.x0 + 512, r.y1 + 64}, 0xFFFFFFFF, 2, {corner}, Coord2f{1024, 128});
}

void CtlPromptProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlPrompt>::Proc(hdr, in, out); }

// Returns null if the frame could not be made. The frame owns the prompt, so the pointer must not
// be used once the frame is destroyed, which follows the closing fade. The notify target has to
// outlive the prompt or its last click.
CtlPrompt* CtlPromptCreateEx(uint32_t parentId, uint32_t childCode, uint32_t styles, ICtlPromptNotify* notify) {
    const uint32_t frameId = FrameCreate(parentId, styles, childCode, CtlPromptProc, nullptr);
    ASSERTMSG(frameId, "frameId");
    if (!frameId || !FrameIsValid(frameId))
        return nullptr;
    FrameSetNotifyTarget(frameId, notify);
    auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(frameId));
    ASSERTMSG(prompt, "ptr");
    return prompt;
}

CtlPrompt* CtlPromptCreate(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify) {
    return CtlPromptCreateEx(parentId, childCode, 134, notify);
}

// Differs from CtlPromptCreate only in the style bit 0x2, which is set in 134 and clear in 132.
CtlPrompt* CtlPromptCreateStyle132(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify) {
    return CtlPromptCreateEx(parentId, childCode, 132, notify);
}
