// The game's picture button.

#include "Vara/Ui/Controls/CtlBtnIcon.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Draws a button as one textured quad whose look follows three springs: hover, pushed and
// disabled. Mouse, enable, key and binding messages set the springs' targets, and the update
// message moves their values. Draw reads the targets to choose an icon and the values to shade it.
// The free functions at the end pack their arguments into messages that the control's OnMsgEx
// unpacks and stores. All buttons share one counted audio script, acquired in the constructor and
// released in the destructor.
constexpr float EPSILON = 0.001f;
constexpr uint8_t CLICK_SCRIPT_GUID[16] = {0x9a, 0xf5, 0xf4, 0xa1, 0x82, 0xb1, 0x88, 0x07,
                                           0x94, 0x8f, 0x70, 0xc4, 0x84, 0xe7, 0x7d, 0x2f};

// Shared by every icon button. It stays null if there was no audio interface when the first button
// acquired it, since later buttons only raise the count.
void* s_script = nullptr;
uint32_t s_scriptCount = 0;

// Only the step from 0 to 1 creates the script: the test sees the count before the increment, so a
// second button finds 1 and returns.
void ScriptAcquire() {
    if (s_scriptCount++)
        return;
    ASSERTMSG(s_script == nullptr, "s_audioScript == NULL");
    if (ICtlAudioScripts* scripts = CtlUiGetAudioScripts())
        s_script = scripts->CreateScript(CLICK_SCRIPT_GUID);
}

// Each call must match one ScriptAcquire. The count is unsigned and would wrap from 0 to its
// largest value.
void ScriptRelease() {
    ASSERTMSG(s_scriptCount, "s_audioScriptCount");
    if (--s_scriptCount)
        return;
    if (s_script)
        if (ICtlAudioScripts* scripts = CtlUiGetAudioScripts())
            scripts->ReleaseScript(s_script);
    // Cleared even when the audio interface has gone, because the next first ScriptAcquire asserts
    // that it is null.
    s_script = nullptr;
}

// The object is both the frame's controller and the listener handed to the key binding hooks, so
// it must be taken off the hooks before it goes away; OnDestroy does that.
class CtlBtnIconCtl final : public CCtlController, public ICtlKeyBindingNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr FrameProc BASE_PROC = CtlBtnProc;

    CtlBtnIconCtl() {
        m_hover.smoothTime = CTL_BTN_ICON_HOVER_SECONDS;
        m_pushed.smoothTime = CTL_BTN_ICON_PUSH_SECONDS;
        m_disabled.smoothTime = CTL_BTN_ICON_DISABLE_SECONDS;
        ScriptAcquire();
    }
    ~CtlBtnIconCtl() override { ScriptRelease(); }

    // Without a create param the normal icon stays empty, and Draw shows nothing until the icons
    // are set by message.
    void OnCreate(void* createParam) override {
        if (createParam)
            SetIcons(*static_cast<const CtlBtnIconSet*>(createParam));
    }
    void OnDestroy() override {
        // Asked first because a button may never have had a binding, or may carry the style that
        // keeps it from registering.
        if (CtlUiHasKeyBindingNotify(this))
            CtlUiRemoveKeyBindingNotify(this);
        CtlUiAnchorPointSetFlags(m_anchor, 0);
        m_toolTip.Free();
        for (TArray<char16_t>* name : {&m_normal, &m_hoverIcon, &m_pushedIcon, &m_disabledIcon})
            name->Free();
        CtlArtForget(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_UPDATE: Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
        case FRAME_MSG_MOUSE_OVER: {
            const bool over = CtlMsgUnsigned(in) != 0;
            // A target of 1 doubles as the hovered flag, so a repeated message with the same state
            // raises no second notice.
            if (over != (m_hover.target == 1)) {
                m_hover.target = over ? 1.0f : 0.0f;
                FrameNotify(m_frameId, CTL_BTN_ICON_NOTIFY_HOVER, 0, CtlMsgValue(over ? 1 : 0));
                // A listener may close this frame while it handles the notice; a frame that is
                // gone gets no tooltip and no redraw.
                if (!FrameIsValid(m_frameId))
                    return;
            }
            if (over)
                RefreshToolTip();
            FrameInvalidate(m_frameId);
            break;
        }
        case FRAME_MSG_ENABLE: {
            const bool enabled = CtlMsgUnsigned(in) != 0;
            m_disabled.target = enabled ? 0.0f : 1.0f;
            // A key still held when the button is disabled is forgotten, so the button does not
            // come back pushed when it is enabled again.
            if (!enabled && m_keyPressed) {
                m_keyPressed = false;
                RecomputePushed();
            }
            FrameInvalidate(m_frameId);
            break;
        }
        case FRAME_MSG_MOUSE_DOWN:
            // The sound belongs to the mouse press, not to the click, and is skipped when there is
            // no script.
            if (s_script)
                if (ICtlAudioScripts* scripts = CtlUiGetAudioScripts())
                    scripts->PlayMetaSound(s_script, CTL_BTN_ICON_CLICK_SOUND, 0, 1);
            break;
        case FRAME_MSG_MOVED: CtlUiAnchorPointSetFromFrame(m_anchor, m_frameId); break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        (void)out;
        switch (hdr->msgId) {
        case CTL_BTN_ICON_MSG_SET_ANCHOR:
            ASSERTMSG(in, "data");
            // The old anchor is let go before its id is overwritten; afterwards its flags could no
            // longer be cleared.
            CtlUiAnchorPointSetFlags(m_anchor, 0);
            m_anchor = *static_cast<const uint32_t*>(in);
            CtlUiAnchorPointSetFlags(m_anchor, 1);
            break;
        case CTL_BTN_ICON_MSG_SET_COLOR: {
            ASSERTMSG(in, "data");
            const uint32_t color = *static_cast<const uint32_t*>(in);
            if (color != m_color) {
                m_color = color;
                FrameInvalidate(m_frameId);
            }
            break;
        }
        case CTL_BTN_ICON_MSG_SET_ROTATION:
            ASSERTMSG(in, "data");
            // The whole struct is taken, so an angle sent with FLT_MAX centres also undoes an
            // earlier custom centre.
            m_rotation = *static_cast<const CtlBtnIconRotation*>(in);
            FrameInvalidate(m_frameId);
            break;
        case CTL_BTN_ICON_MSG_SET_ICONS:
            ASSERTMSG(in, "data");
            SetIcons(*static_cast<const CtlBtnIconSet*>(in));
            break;
        case CTL_BTN_ICON_MSG_SET_TEXTURE_RECT: {
            const Rect2f r = *static_cast<const Rect2f*>(in);
            if (r.x0 != m_texRect.x0 || r.y0 != m_texRect.y0 || r.x1 != m_texRect.x1 || r.y1 != m_texRect.y1) {
                m_texRect = r;
                FrameInvalidate(m_frameId);
            }
            break;
        }
        case CTL_BTN_ICON_MSG_SET_TOOLTIP_TEXT: {
            const auto* text = static_cast<const char16_t*>(in);
            // Text and proc exclude each other, as RefreshToolTip asserts, so setting a text drops
            // the proc even when the text is unchanged.
            m_toolTipProc = nullptr;
            if (!CtlSameText(m_toolTip, text)) {
                CtlCopyText(&m_toolTip, text);
                RefreshToolTip();
            }
            break;
        }
        case CTL_BTN_ICON_MSG_SET_TOOLTIP_PROC: {
            // The function pointer itself travels as the message data; it is not a pointer to one.
            const auto proc = reinterpret_cast<FrameProc>(in);
            m_toolTip.Clear();
            if (proc != m_toolTipProc) {
                m_toolTipProc = proc;
                RefreshToolTip();
            }
            break;
        }
        case CTL_BTN_ICON_MSG_SET_KEY_BINDING:
            ASSERTMSG(in, "data");
            SetBinding(*static_cast<const int32_t*>(in));
            // The tooltip can name the bound key, so one that is showing has to be built again
            // after the binding changes.
            RefreshToolTip();
            break;
        case CTL_BTN_ICON_MSG_SET_MATERIAL_KIND:
            if (CtlMsgUnsigned(in) != m_kind) {
                m_kind = CtlMsgUnsigned(in);
                FrameInvalidate(m_frameId);
            }
            break;
        case CTL_BTN_MSG_PUSHED_CHANGED: RecomputePushed(); break;
        default: break;
        }
    }

    // The native size is that of the icon rect, not of the texture: an icon rect of (8, 8)-(56,
    // 40) in a 64 x 64 texture measures 48 x 32. The limits in the record are not applied.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{m_icons.iconX1 - m_icons.iconX0, m_icons.iconY1 - m_icons.iconY0};
    }
    void OnArrange(FrameArrangeRecord*) override { FrameInvalidate(m_frameId); }

    // Key codes: the icon button clicks on the release itself.
    void KeyCode(bool down) {
        m_keyPressed = down;
        RecomputePushed();
        // The click is sent last, once the pushed state is settled, so nothing here touches the
        // button after a handler has run.
        if (!down)
            FrameSendMsg(m_frameId, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }

    // A binding clicks on the press, unlike KeyCode, which clicks on the release. No redraw is
    // asked for here: Advance invalidates the frame when the pushed spring's value moves.
    void OnBindingPressed(int32_t bindingId) override {
        if (bindingId != m_binding || CtlUiAreBindingsBlocked())
            return;
        m_keyPressed = true;
        m_pushed.target = 1;
        FrameSendMsg(m_frameId, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    // Blocking is not tested here, so a key that was pressed before bindings were blocked still
    // lets the button up.
    void OnBindingReleased(int32_t bindingId) override {
        if (bindingId != m_binding)
            return;
        m_keyPressed = false;
        RecomputePushed();
    }

    CtlBtnIconShading Shading() const { return CtlBtnIconShading{m_hover.value, m_pushed.value, m_disabled.value}; }

private:
    // Replaces the whole set: a null hover, pushed or disabled name empties its copy, and that
    // state goes back to shading the normal icon.
    void SetIcons(const CtlBtnIconSet& icons) {
        ASSERTMSG(icons.normal && icons.normal[0], "m_normalIconFilename");
        m_icons = icons;
        CtlCopyText(&m_normal, icons.normal);
        CtlCopyText(&m_hoverIcon, icons.hover);
        CtlCopyText(&m_pushedIcon, icons.pushed);
        CtlCopyText(&m_disabledIcon, icons.disabled);
        // The names now live in the arrays, so the caller's pointers are dropped and cannot be
        // used after the caller's strings are gone. Only the measures in m_icons matter from here
        // on.
        m_icons.normal = m_icons.hover = m_icons.pushed = m_icons.disabled = nullptr;
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }

    void SetBinding(int32_t bindingId) {
        const bool bindable = !FrameTestStyles(m_frameId, CTL_BTN_ICON_STYLE_NO_BINDING);
        // Removing before adding leaves one registration, not two, when one binding replaces
        // another. CTL_KEY_BINDING_NONE ends with no registration.
        if (m_binding != CTL_KEY_BINDING_NONE && bindable)
            CtlUiRemoveKeyBindingNotify(this);
        m_binding = bindingId;
        if (m_binding != CTL_KEY_BINDING_NONE && bindable)
            CtlUiAddKeyBindingNotify(this);
    }

    // The button looks down while either source holds it, the engine button's pushed state or a
    // held key, so letting go of the mouse does not raise it while the key is down.
    void RecomputePushed() {
        m_pushed.target = CtlBtnIsPushed(m_frameId) || m_keyPressed ? 1.0f : 0.0f;
        FrameInvalidate(m_frameId);
    }

    // Moves the three springs by the elapsed time and asks for a redraw only if a value changed,
    // so a button at rest is not redrawn on every update.
    void Advance(float dt) {
        struct State {
            CtlSpring* spring;
            const TArray<char16_t>* icon;
        };
        bool changed = false;
        for (State s : {State{&m_hover, &m_hoverIcon}, State{&m_pushed, &m_pushedIcon},
                        State{&m_disabled, &m_disabledIcon}}) {
            const float before = s.spring->value;
            // A state with its own icon swaps in one step, so its spring jumps to the target. A
            // state without one is shown by shading, which has to pass through the values between.
            if (s.icon->Count())
                s.spring->Snap();
            else
                s.spring->Advance(dt, EPSILON);
            changed = changed || s.spring->value != before;
        }
        if (changed)
            FrameInvalidate(m_frameId);
    }

    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        if (!m_normal.Count())
            return;
        const TArray<char16_t>* chosen = nullptr;
        // Targets decide, not values, so an icon swaps at once while the shading is still moving.
        // Disabled beats pushed, and pushed beats hovered. The frame's own flag is asked as well,
        // for a button whose disabled target was not set by a message.
        if (m_disabled.target == 1 || !FrameIsEnabled(m_frameId))
            chosen = &m_disabledIcon;
        else if (m_pushed.target == 1)
            chosen = &m_pushedIcon;
        else if (m_hover.target == 1)
            chosen = &m_hoverIcon;
        // A state whose icon is missing falls back to the normal one.
        const bool stateIcon = chosen && chosen->Count();
        const TArray<char16_t>& icon = stateIcon ? *chosen : m_normal;
        // A kind set by message wins. Otherwise a state icon is drawn with 2 and the normal icon
        // with 3, the one that receives the shading amounts below.
        const uint32_t kind = m_kind != CTL_BTN_ICON_MATERIAL_AUTO ? m_kind : stateIcon ? 2u : 3u;
        // The whole texture, scaled so that its icon rect covers the button.
        const float iw = m_icons.iconX1 - m_icons.iconX0, ih = m_icons.iconY1 - m_icons.iconY0;
        // An empty icon rect gets a scale of 1 instead of a division by zero.
        const float sx = iw > 0 ? (r.x1 - r.x0) / iw : 1, sy = ih > 0 ? (r.y1 - r.y0) / ih : 1;
        // With a 64 x 64 texture, an icon rect of (16, 16)-(48, 48) and a 64 x 64 button at the
        // origin, the scale is 64 / 32 = 2 and the quad runs from -32 to 96 on both axes. The icon
        // rect then covers 0 to 64, and the texture's margin lies outside the button.
        const Rect2f quad{r.x0 - m_icons.iconX0 * sx, r.y0 - m_icons.iconY0 * sy,
                          r.x0 + (m_icons.textureWidth - m_icons.iconX0) * sx,
                          r.y0 + (m_icons.textureHeight - m_icons.iconY0) * sy};
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(quad);
        params.materialDims = Coord2f{m_icons.textureWidth, m_icons.textureHeight};
        params.SetTextureRects(m_texRect);
        params.SetColor(m_color);
        // The spring values ride in the quad's inner rect. Other kinds do not get them, so hover
        // and press do not shade those.
        if (kind == 3)
            params.SetInnerRect(
                CMaterialCache::MakeTintParams(m_hover.value, m_pushed.value, m_disabled.value, 1.0f).AsRect());
        if (m_rotation.angle != 0) {
            // Both coordinates must be FLT_MAX to mean the quad's own centre; a single one is
            // taken as a real coordinate.
            if (m_rotation.centerX == FLT_MAX && m_rotation.centerY == FLT_MAX)
                params.SetRotation(m_rotation.angle);
            else
                params.SetRotationAbout(m_rotation.angle, Coord2f{m_rotation.centerX, m_rotation.centerY});
        }
        // The name is not empty here: a state icon was chosen by its count, and the normal one was
        // tested at the top.
        const uint32_t file = CtlArtFileId(icon.begin());
        CtlArtAddQuad(m_frameId, &params, kind, &file, 1);
    }

    // Builds the tooltip only while the pointer is on the button. A text, proc or binding changed
    // at another time is picked up at the next mouse over message.
    void RefreshToolTip() {
        if (!FrameHasMouseFocus(m_frameId))
            return;
        ASSERTMSG(m_toolTip.Count() == 0u || m_toolTipProc == nullptr,
                  "m_codedToolTipText.Count() == 0u || m_toolTipFrameProc == NULL");
        uint32_t tooltip = 0;
        if (m_toolTip.Count()) {
            TArray<char16_t> key, text;
            // A binding whose key has a name uses the text with two parameters, 13 for the tooltip
            // and 14 for the key. Without a key name the tooltip's text goes in alone.
            if (CtlUiGetKeyName(m_binding, &key) && key.Count())
                TextSetBufferStrWithParams(&text, CTL_BTN_ICON_TEXT_TOOLTIP_KEY,
                                           {TextParam::Coded(13, TextCoded(m_toolTip.begin())),
                                            TextParam::Coded(14, TextCoded(key.begin()))});
            else
                TextSetBufferStrWithParams(&text, CTL_BTN_ICON_TEXT_TOOLTIP,
                                           {TextParam::Coded(13, TextCoded(m_toolTip.begin()))});
            tooltip = CtlTooltipCreate(m_frameId, CTL_BTN_ICON_CHILD_TOOLTIP,
                                       CtlTooltipContent{0, CtlDialogTextProc, text.begin()});
        } else if (m_toolTipProc) {
            tooltip = CtlTooltipCreate(m_frameId, CTL_BTN_ICON_CHILD_TOOLTIP,
                                       CtlTooltipContent{0, m_toolTipProc, nullptr});
        } else {
            return;
        }
        // The notice carries the new tooltip's frame id, so it is sent only when a tooltip was
        // created.
        if (tooltip)
            FrameNotify(m_frameId, CTL_BTN_ICON_NOTIFY_TOOLTIP, tooltip, nullptr);
    }

    CtlBtnIconSet m_icons{0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
    TArray<char16_t> m_normal, m_hoverIcon, m_pushedIcon, m_disabledIcon;
    TArray<char16_t> m_toolTip;
    FrameProc m_toolTipProc = nullptr;
    // In texture coordinates: 0 to 1 on both axes is the whole texture.
    Rect2f m_texRect{0, 0, 1, 1};
    uint32_t m_anchor = 0;
    // In each spring the target is the state, 0 or 1, and the value is the amount shown.
    CtlSpring m_hover, m_pushed, m_disabled;
    uint32_t m_kind = CTL_BTN_ICON_MATERIAL_AUTO;
    int32_t m_binding = CTL_KEY_BINDING_NONE;
    // Set by key codes and by the key binding alike; RecomputePushed joins it with the engine
    // button's state.
    bool m_keyPressed = false;
    uint32_t m_color = 0xFFFFFFFF;
    CtlBtnIconRotation m_rotation{0, FLT_MAX, FLT_MAX};
};

}  // namespace

void CtlBtnIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Key codes stop here once the frame has an instance and do not reach TCtlInstance or the
    // engine button below. Both the param and what it points to are tested, so a message without
    // an instance takes the normal path.
    if ((hdr->msgId == FRAME_MSG_KEYCODE_DOWN || hdr->msgId == FRAME_MSG_KEYCODE_UP) && hdr->param && *hdr->param) {
        static_cast<CtlBtnIconCtl*>(*hdr->param)->KeyCode(hdr->msgId == FRAME_MSG_KEYCODE_DOWN);
        return;
    }
    TCtlInstance<CtlBtnIconCtl>::Proc(hdr, in, out);
}

// The cast only fits the message's untyped pointer: the handler reads the set and copies its
// names, so the caller may free them afterwards.
void CtlBtnIconSetIcons(uint32_t frameId, const CtlBtnIconSet& icons) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_ICONS, const_cast<CtlBtnIconSet*>(&icons), nullptr);
}
void CtlBtnIconSetColor(uint32_t frameId, uint32_t color) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_COLOR, &color, nullptr);
}
void CtlBtnIconSetRotation(uint32_t frameId, float angle) {
    CtlBtnIconRotation r{angle, FLT_MAX, FLT_MAX};
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_ROTATION, &r, nullptr);
}
void CtlBtnIconSetRotationAbout(uint32_t frameId, float angle, Coord2f center) {
    CtlBtnIconRotation r{angle, center.x, center.y};
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_ROTATION, &r, nullptr);
}
void CtlBtnIconSetTextureRect(uint32_t frameId, const Rect2f& rect) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_TEXTURE_RECT, const_cast<Rect2f*>(&rect), nullptr);
}
// Null or empty removes the text. Either way, a tooltip proc set earlier is dropped.
void CtlBtnIconSetToolTipText(uint32_t frameId, const char16_t* codedText) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_TOOLTIP_TEXT, const_cast<char16_t*>(codedText), nullptr);
}
void CtlBtnIconSetToolTipFrameProc(uint32_t frameId, FrameProc proc) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_TOOLTIP_PROC, reinterpret_cast<void*>(proc), nullptr);
}
void CtlBtnIconSetKeyBinding(uint32_t frameId, int32_t bindingId) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_KEY_BINDING, &bindingId, nullptr);
}
void CtlBtnIconSetMaterialKind(uint32_t frameId, uint32_t kind) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_MATERIAL_KIND, CtlMsgValue(kind), nullptr);
}
void CtlBtnIconSetAnchorPoint(uint32_t frameId, uint32_t anchorPointId) {
    FrameSendMsg(frameId, CTL_BTN_ICON_MSG_SET_ANCHOR, &anchorPointId, nullptr);
}
// The frame must exist and have been created with CtlBtnIconProc, since its instance is cast and
// used without a test.
CtlBtnIconShading CtlBtnIconGetShading(uint32_t frameId) {
    return static_cast<CtlBtnIconCtl*>(FrameGetInstance(frameId))->Shading();
}
uint32_t CtlBtnIconScriptCount() { return s_scriptCount; }

uint32_t CtlBtnIconBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, uint32_t fileId) {
    // One buffer serves every call and is overwritten by the next. That is enough because SetIcons
    // copies the name while the button is being created.
    static CtlArtName name;
    name = CtlArtFileName(fileId);
    // The icon rect is the whole texture, so Draw's quad comes out equal to the button's rect.
    CtlBtnIconSet icons{64, 64, 0, 0, 64, 64, name.chars, nullptr, nullptr, nullptr};
    const uint32_t btn = FrameCreate(parentId, 0, childCode, CtlBtnIconProc, &icons);
    FrameSetRect(btn, rect);
    return btn;
}
