// The game's normal button.

#include "Vara/Ui/Controls/CtlBtnNormal.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlStatusIcon.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/Sizing/Sizing.h"

namespace {

// Draws a push button from stacked art layers, or a check box or radio button from a single
// picture, over an engine button that owns the label and the pushed and checked states. The style
// bits choose between the two looks in measuring, arranging, drawing and label colours alike, so
// these must agree. Entering or pressing the button resets a pair of fade values to 0, and Advance
// runs them back to 1 on update messages. Those messages are subscribed to only until all four
// values are 1 again.
constexpr uint32_t LOOK_BOX = CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CHECK_TRI;
// Any one of these bits gives the box look; a frame with none of them is a push button.
constexpr uint32_t LOOK_NOT_PUSH = LOOK_BOX | CTL_BTN_STYLE_RADIO;
constexpr float ART_INSET = 4.0f;
constexpr float HOVER_IN_SECONDS = 0.15f, HOVER_OUT_SECONDS = 0.3f;
constexpr float PRESS_IN_SECONDS = 0.15f, PRESS_OUT_SECONDS = 0.3f;
constexpr uint32_t TOOLTIP_WRAP_TEXT = 0xB52A;
constexpr uint32_t TOOLTIP_PARAM_CODED = 13;

// Disabled, pushed, hovered, normal.
constexpr uint32_t BOX_ART[3][4] = {
    {0x01030641, 0x01030644, 0x01030642, 0x01030643},  // checked
    {0x01030645, 0x01030648, 0x01030646, 0x01030647},  // partial
    {0x01030649, 0x0103064C, 0x0103064A, 0x0103064B},  // unchecked
};
// The row is checked, then unchecked, and the columns follow BOX_ART. These numbers are packed
// names, not file ids, under CtlArtIsPackedName: 0x01030663 is above 0x01000000 and its low half,
// 0x0663, is at least 0x100.
constexpr uint32_t RADIO_ART[2][4] = {
    {0x01030663, 0x01030666, 0x01030664, 0x01030665},
    {0x01030667, 0x0103066A, 0x01030668, 0x01030669},
};

// One look's label colours by state, with the draw flags handed to the text control;
// ApplyLabelStyle picks among them.
struct LabelLook {
    uint32_t disabled, hovered, normal, drawFlags;
};
constexpr LabelLook BOX_LABEL{0xFFA0A0A0, 0xFFFFF5DF, 0xFFF0F0F0, 0x42};
constexpr LabelLook PUSH_LABEL{0xFF303030, 0xFF1B1B1B, 0xFF101010, 2};
// The same value as the box look's disabled colour, so a dimmed unchecked box reads like a
// disabled one until the pointer is on it.
constexpr uint32_t DIMMED_LABEL = 0xFFA0A0A0;

// Pushed and checked are not stored here but asked of the engine button each time, so the two
// cannot disagree. The class keeps just the sound, font, tooltip and fade state.
class CtlBtnNormalCtl final : public CCtlController {
public:
    static constexpr FrameProc BASE_PROC = CtlBtnProc;

    CtlBtnNormalCtl() {
        m_toolTip.SetChunk(128);
        m_toolTipBody.SetChunk(128);
    }

    // The create parameter is the label's coded text, which the engine
    // button underneath keeps: its class is made without a parameter of
    // its own, so the text goes to it here.
    void OnCreate(void* param) override {
        if (param && static_cast<const char16_t*>(param)[0])
            CtlBtnSetText(m_frameId, TextCoded(static_cast<const char16_t*>(param)));
        // The label may not exist yet. ApplyLabelStyle then does nothing, and
        // CTL_BTN_MSG_LABEL_CREATED brings it back later.
        ApplyLabelStyle();
    }
    void OnDestroy() override {
        m_toolTip.Free();
        m_toolTipBody.Free();
        CtlArtForget(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)); break;
        case FRAME_MSG_ENABLE:
            ApplyLabelStyle();
            FrameInvalidate(m_frameId);
            break;
        case FRAME_MSG_MOUSE_OVER:
            RefreshToolTip();
            // Refreshing the tooltip notifies a listener, which may close this frame; nothing more
            // is done for a frame that is gone.
            if (!FrameIsValid(m_frameId))
                return;
            ApplyLabelStyle();
            // Only entering an enabled button starts the fade. Leaving needs no code here, because
            // Advance begins the way out as soon as Hovered() is false.
            if (CtlMsgUnsigned(in) && FrameIsEffectivelyEnabled(m_frameId)) {
                m_hoverIn = m_hoverOut = 0;
                StartFades();
                FrameInvalidate(m_frameId);
            }
            break;
        case FRAME_MSG_NOTIFY_SELF: {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            // The click sound is for push buttons. Check boxes and radio buttons are silent on a
            // click but still make the press sound below.
            if (record->notifyId == CTL_BTN_NOTIFY_CLICKED && !IsLook(LOOK_NOT_PUSH) && !m_muted)
                CtlUiPlaySound(CTL_BTN_NORMAL_SOUND_CLICK);
            break;
        }
        case FRAME_MSG_UPDATE: Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        // The engine button asks under which child code to keep its label. This answer is what
        // lets the lookups by CTL_BTN_NORMAL_CHILD_LABEL find it.
        case CTL_BTN_MSG_QUERY_LABEL_CODE:
            ASSERTMSG(out, "childCodeOut");
            *static_cast<uint32_t*>(out) = CTL_BTN_NORMAL_CHILD_LABEL;
            break;
        case CTL_BTN_MSG_LABEL_CREATED: ApplyLabelStyle(); break;
        case CTL_BTN_MSG_PUSHED_CHANGED:
            // Only going down is handled; coming up is noticed by Advance, which then runs the way
            // out.
            if (CtlBtnIsPushed(m_frameId)) {
                if (!m_muted)
                    CtlUiPlaySound(CTL_BTN_NORMAL_SOUND_PRESS);
                m_pressIn = m_pressOut = 0;
                StartFades();
                ApplyLabelStyle();
                FrameInvalidate(m_frameId);
            }
            break;
        case CTL_BTN_NORMAL_MSG_GET_STATUS_ICON: {
            ASSERTMSG(!IsLook(LOOK_NOT_PUSH),
                      "!FrameTestStyles(ThisFrame(), CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CHECK_TRI | "
                      "CTL_BTN_STYLE_RADIO)");
            uint32_t icon = FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_STATUS_ICON);
            // The icon is created at the first request, and later requests return the same frame.
            // It widens the row, so the button has to be measured again.
            if (!icon) {
                icon = FrameCreate(m_frameId, 0x30, CTL_BTN_NORMAL_CHILD_STATUS_ICON, CtlStatusIconProc, nullptr);
                FrameInvalidateMeasure(m_frameId);
            }
            if (out)
                *static_cast<uint32_t*>(out) = icon;
            break;
        }
        // The message carries "enabled" while the member holds the opposite.
        case CTL_BTN_NORMAL_MSG_SET_SOUND_ENABLED: m_muted = CtlMsgUnsigned(in) == 0; break;
        case CTL_BTN_NORMAL_MSG_SET_FONT:
            m_font = CtlMsgInt(in);
            ApplyLabelStyle();
            break;
        case CTL_BTN_NORMAL_MSG_SET_TOOLTIP_TEXTS: {
            const auto* texts = static_cast<const CtlBtnNormalToolTipTexts*>(in);
            // Text and proc exclude each other, as RefreshToolTip asserts.
            m_toolTipProc = nullptr;
            const char16_t* text = texts ? texts->text : nullptr;
            if (CtlSameText(m_toolTip, text))
                break;
            CtlCopyText(&m_toolTip, text);
            CtlCopyText(&m_toolTipBody, texts ? texts->body : nullptr);
            RefreshToolTip();
            break;
        }
        case CTL_BTN_NORMAL_MSG_SET_TOOLTIP_PROC: {
            const auto proc = reinterpret_cast<FrameProc>(in);
            // Cleared even when the proc is unchanged, so that no text remains beside it.
            m_toolTip.Clear();
            m_toolTipBody.Clear();
            if (proc != m_toolTipProc) {
                m_toolTipProc = proc;
                RefreshToolTip();
            }
            break;
        }
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        const Rect2f in = Insets();
        // The label gets what the insets leave, but at least 1 each way, so a tiny limit does not
        // turn into a negative one.
        const Coord2f limits{std::max(1.0f, record->maxWidth - in.x0 - in.x1),
                             std::max(1.0f, record->maxHeight - in.y0 - in.y1)};
        Coord2f label{0, 0};
        if (const uint32_t child = FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_LABEL))
            label = FrameMeasure(child, limits);
        // The status icon is a square as high as the label: an 80 x 16 label makes a row of 96 x
        // 16. With the push insets of 14 at each side and 6 above and below, the button measures
        // 124 x 28, if the font height is no more than 16.
        if (FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_STATUS_ICON))
            label.x += label.y;
        const bool push = !IsLook(LOOK_NOT_PUSH);
        // A push button without a label still gets 35 by one line of text inside its insets. A box
        // without a label measures 19 x 15, just the room for its picture.
        const Coord2f minimum = push ? Coord2f{35, FrameGetFontHeight(-1)} : Coord2f{0, 15};
        *record->nativeSize = Coord2f{std::max(label.x, minimum.x) + in.x0 + in.x1,
                                      std::max(label.y, minimum.y) + in.y0 + in.y1};
    }

    void OnArrange(FrameArrangeRecord* record) override {
        // The art is laid over the whole rect.
        FrameInvalidate(m_frameId);
        const Rect2f in = Insets();
        // Here y grows upward, so y0 is the lower edge and takes the bottom inset (in.y1), while
        // y1 takes the top one (in.y0).
        Rect2f r{record->content.x0 + in.x0, record->content.y0 + in.y1, record->content.x1 - in.x1,
                 record->content.y1 - in.y0};
        // A rect smaller than the insets collapses to nothing instead of turning inside out.
        if (r.x1 < r.x0)
            r.x1 = r.x0;
        if (r.y1 < r.y0)
            r.y1 = r.y0;
        const uint32_t label = FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_LABEL);
        // The box look places its label at the left, centred in height, and has no status icon.
        if (IsLook(LOOK_NOT_PUSH)) {
            if (label) {
                FrameMarginsParams params{};
                FrameSetMargins(label, FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_PLACE_LEFT, &r, &params);
            }
            return;
        }
        // One centred row: the icon (a square of the label's height), then
        // the label.
        const Coord2f labelSize = label ? FrameGetNativeSizeOrZero(label) : Coord2f{0, 0};
        FrameMarginsParams iconRule{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                                    labelSize.y, labelSize.y};
        // Matched to the codes by index: the icon gets the fixed square, and the null gives the
        // label no rule of its own.
        FrameMarginsParams* rules[] = {&iconRule, nullptr};
        const uint32_t codes[] = {CTL_BTN_NORMAL_CHILD_STATUS_ICON, CTL_BTN_NORMAL_CHILD_LABEL};
        Coord2f row{0, 0};
        Ui::SizingStackChildren(&row, m_frameId, r, codes, 2, FRAME_MARGINS_PLACE_CENTER, FRAME_MARGINS_PLACE_CENTER, 0,
                                false, rules);
    }

    bool m_muted = false;
    // Each pair runs from 0 to 1: in rises first, and out rises once the cause has ended. In 1
    // with out 0 is the full effect, and out 1 means it is over. Starting at 1 keeps a new button
    // free of hover and press art and of updates.
    float m_hoverIn = 1, m_hoverOut = 1, m_pressIn = 1, m_pressOut = 1;

private:
    bool IsLook(uint32_t styles) const { return FrameTestStyles(m_frameId, styles) != 0; }

    // {left, top, right, bottom}.
    Rect2f Insets() const {
        // Room at the left for the 15 wide box picture and a gap of 4; the label may use the rest.
        if (IsLook(LOOK_NOT_PUSH))
            return Rect2f{15 + ART_INSET, 0, 0, 0};
        return Rect2f{ART_INSET + 10, ART_INSET + 2, ART_INSET + 10, ART_INSET + 2};
    }

    // A disabled button never counts as hovered, so disabling it under the pointer lets the hover
    // art fade out.
    bool Hovered() const { return FrameHasMouseFocus(m_frameId) && FrameIsEffectivelyEnabled(m_frameId); }

    void ApplyLabelStyle() {
        const uint32_t label = FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_LABEL);
        // The label may be a frame of another class, and the text setters below are meant for
        // CtlTextProc frames.
        if (!label || !FrameHasClass(label, CtlTextProc))
            return;
        const bool box = IsLook(LOOK_NOT_PUSH);
        const LabelLook& look = box ? BOX_LABEL : PUSH_LABEL;
        // The first state that applies wins: disabled, hovered, dimmed, normal. Dimming needs its
        // style bit and a check box that is neither checked nor partial; radio buttons are not
        // dimmed.
        uint32_t color = look.normal;
        if (!FrameIsEffectivelyEnabled(m_frameId))
            color = look.disabled;
        else if (FrameHasMouseFocus(m_frameId))
            color = look.hovered;
        else if (IsLook(LOOK_BOX) && IsLook(CTL_BTN_NORMAL_STYLE_DIM_UNCHECKED) && !CtlBtnIsChecked(m_frameId) &&
                 !CtlBtnIsCheckedOff(m_frameId))
            color = DIMMED_LABEL;
        CtlTextSetColor(label, color);
        CtlTextSetDrawFlags(label, look.drawFlags);
        CtlTextSetFont(label, m_font);
    }

    // The frame's updates come only while a fade runs or waits for the
    // pointer to leave or the button to come up: an idle button costs
    // nothing per frame.
    void StartFades() { FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE); }

    void Advance(float dt) {
        bool changed = false;
        auto step = [&](float* value, float seconds) {
            // The fade is linear: 0.03 s of a 0.15 s fade adds 0.2. The clamp makes the end
            // exactly 1, which the tests with 1 below rely on.
            const float next = std::min(1.0f, *value + dt / seconds);
            changed = changed || next != *value;
            *value = next;
        };
        if (m_hoverIn != 1)
            step(&m_hoverIn, HOVER_IN_SECONDS);
        // The way out waits at 0 while the pointer stays. It does not wait for the way in to
        // finish, so a quick pass over the button runs both at once.
        if (m_hoverOut != 1 && !Hovered())
            step(&m_hoverOut, HOVER_OUT_SECONDS);
        if (m_pressIn != 1)
            step(&m_pressIn, PRESS_IN_SECONDS);
        if (m_pressOut != 1 && !CtlBtnIsPushed(m_frameId))
            step(&m_pressOut, PRESS_OUT_SECONDS);
        if (changed)
            FrameInvalidate(m_frameId);
        // While the pointer rests on the button or it is held down, an out value stays at 0 and
        // the updates go on. They have to, since leaving or coming up does not subscribe again.
        if (m_hoverIn == 1 && m_hoverOut == 1 && m_pressIn == 1 && m_pressOut == 1)
            FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }

    void Draw(const FrameContentRecord* record) {
        CtlArtBeginContent(m_frameId);
        const Rect2f& rect = record->rect;
        const bool enabled = FrameIsEffectivelyEnabled(m_frameId);
        const bool pushed = CtlBtnIsPushed(m_frameId);
        const bool hovered = FrameHasMouseFocus(m_frameId);
        if (IsLook(LOOK_NOT_PUSH)) {
            // A mask of all ones reads every style bit, so that CtlBtnNormalBoxArt can test them
            // itself.
            const uint32_t styles = FrameTestStyles(m_frameId, ~0u);
            const uint32_t file = CtlBtnNormalBoxArt(styles, CtlBtnIsChecked(m_frameId),
                                                     CtlBtnIsCheckedOff(m_frameId), enabled, pushed, hovered);
            const float centre = (rect.y0 + rect.y1) / 2;
            // The offsets set the 15 x 15 square at (8, 9) of the 32 x 32 picture against the
            // rect's left edge, centred in height. For a rect from 0 to 20 the centre is 10, the
            // picture runs from -6.5 to 25.5 and the square from 2.5 to 17.5.
            const float y0 = centre - 7.5f - 9;
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(Rect2f{rect.x0 - 8, y0, rect.x0 - 8 + 32, y0 + 32});
            params.materialDims = Coord2f{32, 32};
            CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
            return;
        }
        const Rect2f inset{rect.x0 + ART_INSET, rect.y0 + ART_INSET, rect.x1 - ART_INSET, rect.y1 - ART_INSET};
        // A button narrower or lower than 8, twice ART_INSET, draws nothing at all.
        if (inset.x1 < inset.x0 || inset.y1 < inset.y0)
            return;
        {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(inset);
            params.materialDims = Coord2f{512, 256};
            params.SetInnerRect(CMaterialCache::MakeUnitParams(enabled ? 0.0f : 1.0f).AsRect());
            // A disabled plate is marked twice, by the 1 in its shader parameters and by this grey
            // colour.
            if (!enabled)
                params.SetColor(0xFFA0A0A0);
            // The alternative style changes only the first file; the second is shared with the
            // hover and press layers.
            const uint32_t files[] = {IsLook(CTL_BTN_NORMAL_STYLE_ALT_ART) ? 0x01030657u : 0x01030659u,
                                      0x0103065C};
            CtlArtAddQuad(m_frameId, &params, 37, files, 2);
        }
        // Drawn from the first step of the way in until the way out ends. Right after a reset in
        // is still 0, so the layer first shows after an update.
        if (m_hoverIn > 0 && m_hoverOut < 1) {
            FrameContentParams params;
            params.SetLayer(2);
            params.SetModelRect(inset);
            params.SetInnerRect(CMaterialCache::MakePairParamsA(m_hoverIn, m_hoverOut).AsRect());
            const uint32_t files[] = {0x0103065A, 0x0103065C, 0x0103065D};
            CtlArtAddQuad(m_frameId, &params, 39, files, 3);
        }
        // Press has its own layer and its own pair of values, so pressing a hovered button shows
        // both effects together.
        if (m_pressIn > 0 && m_pressOut < 1) {
            FrameContentParams params;
            params.SetLayer(3);
            params.SetModelRect(inset);
            params.SetInnerRect(CMaterialCache::MakePairParamsA(m_pressIn, m_pressOut).AsRect());
            const uint32_t files[] = {0x0103065B, 0x0103065C, 0x0103065E};
            CtlArtAddQuad(m_frameId, &params, 39, files, 3);
        }
        // The border does not fade: its colour changes at once with the state, and disabled goes
        // before hovered.
        Ui::UiCommonAddTiledBorder(m_frameId, inset, !enabled ? 0xFF202020 : hovered ? 0xFF313131 : 0xFF101010, 4);
    }

    // Does nothing unless the pointer is on the button, so texts set at other times wait for the
    // next mouse over message.
    void RefreshToolTip() {
        if (!FrameHasMouseFocus(m_frameId))
            return;
        ASSERTMSG(m_toolTip.Count() == 0u || m_toolTipProc == nullptr,
                  "m_codedToolTipText.Count() == 0u || m_toolTipFrameProc == NULL");
        uint32_t tooltip = 0;
        if (m_toolTip.Count()) {
            TArray<char16_t> wrapped;
            TextSetBufferStrWithParams(&wrapped, TOOLTIP_WRAP_TEXT,
                                       {TextParam::Coded(TOOLTIP_PARAM_CODED, TextCoded(m_toolTip.begin()))});
            // With a body the custom tooltip takes both strings; without one the wrapped text is
            // shown alone.
            if (m_toolTipBody.Count())
                tooltip = CtlTooltipCreateCustom(m_frameId, CTL_BTN_NORMAL_CHILD_TOOLTIP, m_toolTipBody.begin(),
                                                 wrapped.begin(), 0);
            else
                tooltip = CtlTooltipCreate(m_frameId, CTL_BTN_NORMAL_CHILD_TOOLTIP,
                                           CtlTooltipContent{0, CtlDialogTextProc, wrapped.begin()});
        } else if (m_toolTipProc) {
            tooltip = CtlTooltipCreate(m_frameId, CTL_BTN_NORMAL_CHILD_TOOLTIP,
                                       CtlTooltipContent{0, m_toolTipProc, nullptr});
        } else {
            // Clearing the text while the pointer is on the button takes down a tooltip that is
            // already open.
            FrameCloseIfValid(FrameGetChild(m_frameId, CTL_BTN_NORMAL_CHILD_TOOLTIP));
        }
        if (tooltip)
            FrameNotify(m_frameId, CTL_BTN_NORMAL_NOTIFY_TOOLTIP, tooltip, nullptr);
    }

    TArray<char16_t> m_toolTip;
    // Shown only together with m_toolTip; a body without a text gives no tooltip.
    TArray<char16_t> m_toolTipBody;
    int32_t m_font = -1;
    FrameProc m_toolTipProc = nullptr;
};

}  // namespace

// Chooses the picture from its arguments alone. A hovered, enabled tri-state box that is partial
// has state 2 and row 1, which gives 0x01030646.
uint32_t CtlBtnNormalBoxArt(uint32_t styles, bool checked, bool partial, bool enabled, bool pushed, bool hovered) {
    // These are the columns of both tables. Disabled hides pushed, and pushed hides hovered.
    const unsigned state = !enabled ? 0 : pushed ? 1 : hovered ? 2 : 3;
    if (styles & CTL_BTN_STYLE_RADIO)
        return RADIO_ART[checked ? 0 : 1][state];
    const bool tri = styles & CTL_BTN_STYLE_CHECK_TRI;
    // Checked goes before partial, and partial counts only with the tri-state style; a plain check
    // box shows it as unchecked.
    const unsigned row = checked ? 0 : (tri && partial) ? 1 : 2;
    return BOX_ART[row][state];
}

void CtlBtnNormalProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlBtnNormalCtl>::Proc(hdr, in, out);
}

// Asking creates the icon if there is none and so can change the button's size. It is for push
// buttons only, as the message handler asserts.
CtlStatusIcon* CtlBtnNormalGetStatusIcon(uint32_t frameId) {
    uint32_t icon = 0;
    FrameSendMsg(frameId, CTL_BTN_NORMAL_MSG_GET_STATUS_ICON, nullptr, &icon);
    // Still 0 when the frame did not answer the message, and the caller gets null.
    if (!icon)
        return nullptr;
    void* instance = FrameGetInstance(icon);
    ASSERTMSG(instance, "instance");
    return static_cast<CtlStatusIcon*>(instance);
}

void CtlBtnNormalSetSoundEnabled(uint32_t frameId, bool enabled) {
    FrameSendMsg(frameId, CTL_BTN_NORMAL_MSG_SET_SOUND_ENABLED, CtlMsgValue(enabled ? 1 : 0), nullptr);
}

void CtlBtnNormalSetFont(uint32_t frameId, int32_t font) {
    FrameSendMsg(frameId, CTL_BTN_NORMAL_MSG_SET_FONT, CtlMsgValue(font), nullptr);
}

// Null or empty for the text removes the tooltip's text. The struct lives only for this call, and
// the handler copies both strings.
void CtlBtnNormalSetToolTipTexts(uint32_t frameId, const char16_t* text, const char16_t* body) {
    CtlBtnNormalToolTipTexts texts{text, body};
    FrameSendMsg(frameId, CTL_BTN_NORMAL_MSG_SET_TOOLTIP_TEXTS, &texts, nullptr);
}

// A new text set this way also clears the body.
void CtlBtnNormalSetToolTipText(uint32_t frameId, const char16_t* text) {
    CtlBtnNormalSetToolTipTexts(frameId, text, nullptr);
}

// Replaces any text and body set before.
void CtlBtnNormalSetToolTipFrameProc(uint32_t frameId, FrameProc proc) {
    FrameSendMsg(frameId, CTL_BTN_NORMAL_MSG_SET_TOOLTIP_PROC, reinterpret_cast<void*>(proc), nullptr);
}
