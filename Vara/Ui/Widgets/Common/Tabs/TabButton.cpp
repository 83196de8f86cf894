// A tab of a tabs widget.

#include "Vara/Ui/Widgets/Common/Tabs/TabButton.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Runs one tab: its replaceable content child, its background art, its mouse feedback and its
// tooltip. SetImage, SetText and SetCustom each rebuild the layout and swap the child that sits
// under the same child code. Frame messages move m_hover, m_press and m_disabled through tweens,
// and Draw reads these values for an unselected tab. A click is only reported to the owner; the
// selected look changes when SetSelected is called.
constexpr uint32_t TAB_MOUSE_INPUT = 0x101;
constexpr uint32_t TAB_CONTENT_STYLE = 0x130;
constexpr uint32_t TAB_TEXT_DRAW_FLAGS = 64;

// Text and custom content use the same child code as an image, so the class is checked before the
// cast; for those the result is null.
ISimpleImage* TabImageOf(uint32_t tab) {
    const uint32_t child = FrameGetChild(tab, TAB_BUTTON_CHILD_CONTENT);
    return child && FrameHasClass(child, SimpleImageProc) ? static_cast<SimpleImage*>(FrameGetInstance(child))
                                                          : nullptr;
}

void TabAddArt(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t shader, uint32_t file,
            Coord2f material, const Rect2f& texture, const Rect2f* inner = nullptr) {
    // Empty or inverted rectangles add no quad.
    if (!(rect.x1 > rect.x0 && rect.y1 > rect.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetColor(color);
    params.SetModelRect(rect);
    params.materialDims = material;
    params.SetTextureRects(texture);
    if (inner)
        params.SetInnerRect(*inner);
    CtlArtAddQuad(frameId, &params, shader, &file, 1);
}

}  // namespace

Rect2f TabButton::SpanTexture(const Rect2f& tabScreen, const Rect2f& parentScreen, float height) {
    const float w = parentScreen.x1 - parentScreen.x0;
    // A parent without width would mean a division by zero, so the full width of the art is used.
    // In height the last rows of the 512-pixel art are taken: a tab 32 high starts at 480 / 512 =
    // 0.9375.
    if (!(w > 0))
        return Rect2f{0, (512 - height) / 512, 1, 1};
    return Rect2f{tabScreen.x0 / w, (512 - height) / 512, tabScreen.x1 / w, 1};
}

void TabButton::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, TAB_MOUSE_INPUT);
    // Set directly rather than tweened, so a tab created disabled looks disabled from its first
    // drawing.
    m_disabled = FrameIsEnabled(m_frameId) ? 0.0f : 1.0f;
}

void TabButton::OnDestroy() {
    // The tweens were given the addresses of these members and must not run on after the object is
    // gone.
    FrameTweenStop(&m_hover);
    FrameTweenStop(&m_press);
    FrameTweenStop(&m_disabled);
    CtlArtForget(m_frameId);
}

void TabButton::BuildLayout(CtlWidgetLayout* layout) {
    CtlLayoutNode* row = layout->BeginRowPlaced(0, 0, true);
    row->SetDims(m_minSize, CTL_DIMS_MIN);
    layout->AddFramePlaced(TAB_BUTTON_CHILD_CONTENT, 1, 1, true);
    layout->End();
}

void TabButton::Rebuild(Coord2f minSize) {
    // BuildLayout reads m_minSize, so it is stored first; the reset clears the old row before a
    // new one is added.
    m_minSize = minSize;
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void TabButton::SetImage(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                         const char16_t* tooltip) {
    Rebuild(minSize);
    // Stored before the image is created, so the new tooltip holds even if that creation fails.
    if (tooltip)
        CtlCopyText(&m_tooltip, tooltip);
    // The old content goes first because its replacement takes the same child code. It may be a
    // text or custom frame as well as an image.
    if (const uint32_t old = FrameGetChild(m_frameId, TAB_BUTTON_CHILD_CONTENT))
        FrameDestroy(old);
    SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, TAB_CONTENT_STYLE & ~FRAME_STYLE_INSTANCE_PRESET,
                                                             TAB_BUTTON_CHILD_CONTENT, nullptr);
    if (!image)
        return;
    const CtlArtName name = CtlArtFileName(art);
    image->SetImage(name.chars, size, textureRect);
    if (FrameTestStyles(m_frameId, TAB_BUTTON_STYLE_ICON)) {
        image->SetShader(TAB_BUTTON_ICON_SHADER);
        image->SetShaderParams(Rect2f{0, 0, 0, 0});
    }
}

void TabButton::SetImageTextId(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                               uint32_t tooltipTextId) {
    // The local buffer need only last for the call, as SetImage copies the text into m_tooltip.
    TArray<char16_t> tooltip;
    TextSetBufferStr(&tooltip, tooltipTextId);
    SetImage(size, textureRect, minSize, art, tooltip.Data());
}

uint32_t TabButton::SetText(Coord2f minSize, uint32_t tooltipTextId) {
    Rebuild(minSize);
    if (const uint32_t old = FrameGetChild(m_frameId, TAB_BUTTON_CHILD_CONTENT))
        FrameDestroy(old);
    const uint32_t text = FrameCreate(m_frameId, TAB_CONTENT_STYLE & ~FRAME_STYLE_INSTANCE_PRESET,
                                      TAB_BUTTON_CHILD_CONTENT, CtlTextProc, nullptr);
    // The text is copied into m_tooltip, so the local buffer may go out of scope here.
    if (tooltipTextId) {
        TArray<char16_t> tooltip;
        TextSetBufferStr(&tooltip, tooltipTextId);
        CtlCopyText(&m_tooltip, tooltip.Data());
    }
    CtlTextSetDrawFlags(text, TAB_TEXT_DRAW_FLAGS);
    return text;
}

void TabButton::SetColor(const uint32_t* color) {
    // Null keeps the colour but still redraws. The colour tints the side edges of a selected tab
    // and nothing else.
    if (color)
        m_color = *color;
    FrameInvalidate(m_frameId);
}

// Creates a child run by the caller's procedure and returns its frame. The tooltip is left as it
// was.
uint32_t TabButton::SetCustom(Coord2f minSize, FrameProc proc) {
    Rebuild(minSize);
    if (const uint32_t old = FrameGetChild(m_frameId, TAB_BUTTON_CHILD_CONTENT))
        FrameDestroy(old);
    return FrameCreate(m_frameId, 0x30, TAB_BUTTON_CHILD_CONTENT, proc, nullptr);
}

void TabButton::UpdateIconState() {
    if (!FrameTestStyles(m_frameId, TAB_BUTTON_STYLE_ICON))
        return;
    if (ISimpleImage* image = TabImageOf(m_frameId)) {
        // The icon shader's first parameter is 1 for a selected or disabled tab and 0 for one that
        // can be clicked. FrameIsEnabled is read here, which is why the enable message calls this
        // method too.
        const float v = m_selected || !FrameIsEnabled(m_frameId) ? 1.0f : 0.0f;
        image->SetShaderParams(Rect2f{v, 0, 0, 0});
    }
}

// Changes the look without calling OnTabClicked, so the owner can call it from inside that
// notification. Other tabs are not touched; clearing the previous one is up to the caller.
void TabButton::SetSelected(bool selected) {
    m_selected = selected;
    UpdateIconState();
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void TabButton::Tween(float* value, float target, float seconds) {
    // Stopping first keeps two tweens from driving the same value. The new one gets its full
    // duration even from halfway: a hover value of 0.5 still takes 0.2 seconds to fade out.
    FrameTweenStop(value);
    if (*value == target)
        return;
    FrameTweenStart(m_frameId, value, seconds, target, FRAME_TWEEN_LINEAR, FRAME_TWEEN_FLAG_INVALIDATE, nullptr,
                    nullptr);
}

void TabButton::OnArrange(FrameArrangeRecord* record) {
    m_layout.Arrange(record->content);
    FrameInvalidate(m_frameId);
}

void TabButton::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    const Rect2f whole{0, 0, 1, 1};
    // A selected tab returns early, so hover, press and disabled values have no effect on its
    // background.
    if (m_selected) {
        if (FrameTestStyles(m_frameId, TAB_BUTTON_STYLE_SPAN)) {
            const Rect2f tab = FrameGetScreenRect(m_frameId);
            const Rect2f parent = FrameGetScreenRect(FrameGetParent(m_frameId));
            TabAddArt(m_frameId, 0, r, 0xFFFFFFFF, 2, TAB_ART_SPAN, Coord2f{512, 512},
                   SpanTexture(tab, parent, r.y1 - r.y0));
        }
        // The strips are 8 wide and straddle the tab's sides: a tab from 0 to 100 gets -4 to 4 and
        // 96 to 104. On the 8 by 128 art this rectangle is a shift of one pixel in x and the first
        // 80 rows.
        const Rect2f edges{-0.125f, 0, 0.875f, 0.625f};
        TabAddArt(m_frameId, 2, Rect2f{r.x0 - TAB_EDGE_HALF, r.y0, r.x0 + TAB_EDGE_HALF, r.y1}, m_color, 2,
               TAB_ART_EDGES, Coord2f{8, 128}, edges);
        TabAddArt(m_frameId, 2, Rect2f{r.x1 - TAB_EDGE_HALF, r.y0, r.x1 + TAB_EDGE_HALF, r.y1}, m_color, 2,
               TAB_ART_EDGES, Coord2f{8, 128}, edges);
        return;
    }
    const bool enabled = FrameIsEnabled(m_frameId);
    // The three tweened values reach the background as its inner rectangle. Colour and shader
    // depend on FrameIsEnabled instead, so they switch at once while m_disabled is still fading.
    const Rect2f state = CMaterialCache::MakeStateParams(m_hover, m_press, m_disabled, 1.0f).AsRect();
    TabAddArt(m_frameId, 0, r, enabled ? TAB_UNSELECTED_COLOR : TAB_UNSELECTED_DISABLED_COLOR, enabled ? 1 : 2,
           TAB_ART_UNSELECTED, Coord2f{128, 128}, whole, &state);
    if (enabled)
        TabAddArt(m_frameId, 1, r, 0xFFFFFFFF, 0x2C, TAB_ART_OVERLAY, Coord2f{128, 128}, whole);
    // 0.59375 of the 128-pixel width takes the first 76 columns.
    TabAddArt(m_frameId, 2, r, 0xFFFFFFFF, 0x2C, TAB_ART_TOP, Coord2f{128, 64}, Rect2f{0, 0, 0.59375f, 1});
}

void TabButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        return;
    case FRAME_MSG_ENABLE:
        Tween(&m_disabled, CtlMsgUnsigned(in) ? 0.0f : 1.0f, TAB_DISABLE_SECONDS);
        if (!CtlMsgUnsigned(in))
            m_pressed = false;
        UpdateIconState();
        FrameInvalidate(m_frameId);
        return;
    case FRAME_MSG_MOUSE_DOWN:
        m_pressed = true;
        Tween(&m_press, 1, TAB_PRESS_SECONDS);
        CtlUiPlaySound(TAB_BUTTON_SOUND);
        return;
    case FRAME_MSG_MOUSE_OVER: {
        const bool entered = CtlMsgUnsigned(in) != 0;
        Tween(&m_hover, entered ? 1.0f : 0.0f, entered ? TAB_HOVER_IN_SECONDS : TAB_HOVER_OUT_SECONDS);
        // A disabled tab shows its tooltip only with the style for it, and a tab without tooltip
        // text never creates one.
        if (entered && (FrameTestStyles(m_frameId, TAB_BUTTON_STYLE_TIP_ALWAYS) || FrameIsEnabled(m_frameId)) &&
            HasToolTip())
            CtlTooltipCreateText(m_frameId, TAB_BUTTON_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.Data(), 0});
        return;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse && (mouse->buttonState & 1)) {
            // While the button is held, dragging off the tab releases the pressed look and
            // dragging back restores it. Acting on changes alone keeps each mouse move from
            // restarting the tween.
            const bool pressed = mouse->over && FrameIsEnabled(m_frameId);
            if (pressed != m_pressed) {
                m_pressed = pressed;
                Tween(&m_press, pressed ? 1.0f : 0.0f, TAB_PRESS_SECONDS);
            }
        }
        return;
    }
    case FRAME_MSG_MOUSE_UP: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // The press is undone wherever the button is released, but only a release over the tab
        // counts as a click.
        m_pressed = false;
        Tween(&m_press, 0, TAB_PRESS_SECONDS);
        if (mouse && mouse->over && m_notifyTarget)
            static_cast<ITabButtonNotify*>(m_notifyTarget)->OnTabClicked(FrameGetChildCode(m_frameId));
        return;
    }
    case FRAME_MSG_UPDATE:
        // Redraws on each update while the hover value is above 0, including the fade-out, and
        // stops once it is back at 0.
        if (m_hover != 0)
            FrameInvalidate(m_frameId);
        return;
    default: return;
    }
}

void TabButtonProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TabButton>::Proc(hdr, in, out); }

TabButton* TabButtonGet(uint32_t frameId) {
    // The class check guards the cast, so frame 0 or a frame of another class gives null.
    return frameId && FrameHasClass(frameId, TabButtonProc) ? static_cast<TabButton*>(FrameGetInstance(frameId))
                                                             : nullptr;
}

}  // namespace Ui
