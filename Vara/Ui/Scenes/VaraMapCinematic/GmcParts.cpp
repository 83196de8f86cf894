// The map cinematic's parts: the marker circle that grows on a visited
// object, the cinematic dialog with the group's text, the speaker's
// portrait and name and the voice line, and the portrait itself.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"

// Named, so that the unity batch keeps these names apart from the other scenes'.
namespace GmcParts {
namespace {

// Three frame controllers that draw a map cinematic. The circle projects its map point through the
// renderer each time it paints, grows by elapsed time, and on a fade request dims, notifies its
// parent and destroys itself. The dialog builds the portrait and name from one speaker id, swaps
// texts as the scene sends group numbers, and reports a group done when its voice ends or when
// there is none. The portrait asks the host for its texture on first paint and gives it back on
// destruction. They share no state except the host table, whose hooks are tested before use.
constexpr uint32_t CIRCLE_FILES[2] = {198639, 198640};
constexpr uint32_t CIRCLE_MATERIAL_OPTION = 50;
constexpr float CIRCLE_SIZE = 128;
constexpr float CIRCLE_FADE_SECONDS = 0.25f;
// Above the frame layer's own notifications (1 close, 2 destroying).
constexpr uint32_t NOTIFY_CIRCLE_GONE = FRAME_NOTIFY_EX + 1;
constexpr uint32_t PORTRAIT_FILES[2] = {0, 197446};  // the portrait's own texture, then the mask
constexpr uint32_t PORTRAIT_MATERIAL_TEMPLATE = 31;
constexpr float PORTRAIT_SIZE = 256;
constexpr int32_t FONT_NAME = 11, FONT_TEXT = 4;
constexpr uint32_t STYLES_PART = 48;
// The name is measured with NAME_ROOM extra height, which is then taken off again; TEXT_PAD is how
// far the text reaches back over the speaker's column.
constexpr float NAME_ROOM = 32, TEXT_PAD = 18, TEXT_BOTTOM = 10, TEXT_MAX = 300;

Rect2f SafeRect(Coord2f screen) {
    const GmcHost& host = GmcGetHost();
    return host.safeRect ? host.safeRect(screen.x, screen.y) : Rect2f{0, 0, screen.x, screen.y};
}

class CGmcCircle final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr uint32_t MSG_FADE = FRAME_MSG_EX + 1;

    void OnCreate(void* param) override {
        // The parameter is copied because the scene passes a local. Without one the renderer stays
        // null and Content draws nothing.
        ASSERTMSG(param, "msg.createParam");
        if (param)
            m_param = *static_cast<const GmcCircleParam*>(param);
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{CIRCLE_SIZE, CIRCLE_SIZE}; }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void*) override {
        // A fade starts once, from full opacity; repeated requests while it runs change nothing,
        // so callers may ask again freely.
        if (hdr->msgId == MSG_FADE && !m_fading && m_opacity >= 1) {
            m_fading = true;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        else if (msgId == FRAME_MSG_CONTENT)
            Content();
    }

private:
    void Update(float elapsed) {
        // Growth stops at 1, reached after one unit of elapsed time; fading runs independently and
        // may begin before the circle is full size.
        m_grow = std::min(m_grow + elapsed, 1.0f);
        if (m_fading) {
            m_opacity = std::max(m_opacity - elapsed / CIRCLE_FADE_SECONDS, 0.0f);
            FrameSetOpacity(m_frameId, m_opacity);
            if (m_opacity <= 0) {
                m_fading = false;
                // The parent is told before the frame goes, so it can drop the circle's entry
                // while the child code still means something. The return keeps the invalidation
                // below from touching the destroyed frame.
                FrameNotify(m_frameId, NOTIFY_CIRCLE_GONE, 0, nullptr);
                FrameDestroyIfValid(m_frameId);
                return;
            }
        }
        // Repainting goes on after the circle is fully grown, because the map can pan or zoom
        // under it and Content must project the point again.
        FrameInvalidate(m_frameId);
    }

    void Content() {
        CtlArtBeginContent(m_frameId);
        if (!m_param.renderer)
            return;
        const Coord2f screen = FrameGetScreenSize();
        const Rect2f safe = SafeRect(screen);
        Coord2f p = m_param.renderer->Project(m_param.x, m_param.y);
        p.x += safe.x0;
        p.y += safe.y0;
        // A point outside the safe rectangle draws nothing at all, though the frame lives on and
        // shows the circle once the map brings the point back. The negated test also rejects
        // coordinates that are not numbers.
        if (!(p.x >= safe.x0 && p.x < safe.x1 && p.y >= safe.y0 && p.y < safe.y1))
            return;
        const float half = CIRCLE_SIZE / 2;
        FrameContentParams params;
        params.SetLayer(0);
        // The point counts y down from the top; the model rectangle runs upward.
        const float up = screen.y - p.y;
        // On a screen 1080 high, a point at y 300 gives up 780, so the quad spans 716 to 844.
        params.SetModelRect(Rect2f{p.x - half, up - half, p.x + half, up + half});
        params.materialDims = Coord2f{CIRCLE_SIZE, CIRCLE_SIZE};
        // The circle grows from its centre as the grow value rises.
        const float inner = half * m_grow;
        // At grow 0.5 inner is 32 and the rectangle runs from 32 to 96 on both axes; at 0 it is an
        // empty rectangle at 64, 64.
        params.SetInnerRect(Rect2f{half - inner, half - inner, half + inner, half + inner});
        CtlArtAddQuad(m_frameId, &params, CIRCLE_MATERIAL_OPTION, CIRCLE_FILES, 2);
    }

    GmcCircleParam m_param{0, 0, nullptr};
    float m_grow = 0;
    float m_opacity = 1;
    bool m_fading = false;
};

class CGmcPortrait final : public CCtlController {
public:
    void OnCreate(void* param) override {
        ASSERTMSG(param, "msg.createParam");
        m_agent = param ? *static_cast<const uint32_t*>(param) : 0;
        ASSERTMSG(m_agent, "createParams.agentId");
    }
    // The controller owns the portrait it had made and releases it here; nothing is released if no
    // paint ever succeeded in making one.
    void OnDestroy() override {
        const GmcHost& host = GmcGetHost();
        if (m_portrait && host.releasePortrait)
            host.releasePortrait(m_portrait);
        m_portrait = 0;
        CtlArtForget(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{PORTRAIT_SIZE, PORTRAIT_SIZE};
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_CONTENT)
            return;
        CtlArtBeginContent(m_frameId);
        const GmcHost& host = GmcGetHost();
        // A speaker the host cannot name gets no picture, the same test the dialog makes before it
        // creates this frame.
        if (!host.speakerName || !host.speakerName(m_agent))
            return;
        // The portrait is made on the first paint that needs it and kept. If the host returns 0,
        // the next paint tries again.
        if (!m_portrait && host.makePortrait)
            m_portrait = host.makePortrait(m_agent, static_cast<uint32_t>(PORTRAIT_SIZE),
                                           static_cast<uint32_t>(PORTRAIT_SIZE));
        if (!m_portrait)
            return;
        // The made portrait takes the first slot in place of the table's 0; only the mask comes
        // from PORTRAIT_FILES.
        const uint32_t files[2] = {m_portrait, PORTRAIT_FILES[1]};
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
        CtlArtAddQuad(m_frameId, &params, PORTRAIT_MATERIAL_TEMPLATE, files, 2);
    }

private:
    uint32_t m_agent = 0;
    uint32_t m_portrait = 0;
};

// Holds the cinematic by pointer without owning it, so the cinematic must stay valid while groups
// are still being shown.
class CGmcDialog final : public CCtlController {
public:
    void OnCreate(void* param) override {
        ASSERTMSG(param, "msg.createParam");
        if (!param)
            return;
        const auto& p = *static_cast<const GmcDialogParam*>(param);
        ASSERTMSG(p.cinematic, "group");
        m_cinematic = p.cinematic;
        const GmcHost& host = GmcGetHost();
        const char16_t* name = p.speaker && host.speakerName ? host.speakerName(p.speaker) : nullptr;
        // A speaker without a name counts as no speaker: no portrait, no name label, and ShowGroup
        // plays no voice for it.
        m_speaker = name ? p.speaker : 0;
        if (m_speaker) {
            const uint32_t portrait =
                FrameCreate(m_frameId, STYLES_PART, GMC_DIALOG_CHILD_PORTRAIT, GmcPortraitProc, &m_speaker);
            if (portrait)
                FrameSetDepth(portrait, 0);
        }
        // This comes after m_speaker is set, since ShowGroup needs it to play the voice.
        ShowGroup(p.group);
        // ShowGroup may notify the parent, so the frame is checked again before another child is
        // created in it.
        if (m_speaker && FrameIsValid(m_frameId)) {
            if (const uint32_t label =
                    FrameCreate(m_frameId, STYLES_PART, GMC_DIALOG_CHILD_NAME, CtlDialogTextProc, nullptr)) {
                CtlTextSetFont(label, FONT_NAME);
                CtlTextSetRawText(label, name);
            }
        }
    }

    void OnDestroy() override { StopVoice(); }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == FRAME_MSG_EX && in)
            ShowGroup(static_cast<const GmcDialogGroupMsg*>(in)->group);
    }

    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        if (msgId != FRAME_MSG_UPDATE || !m_voice)
            return;
        const GmcHost& host = GmcGetHost();
        // Without a voicePlaying hook the line counts as ended on the first update.
        if (host.voicePlaying && host.voicePlaying(m_voice))
            return;
        // Unsubscribing makes the notification go out once per voice. m_voice keeps its value, so
        // StopVoice still runs later and turns the dialogue state off.
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        FrameNotify(m_frameId, GMC_NOTIFY_GROUP_DONE, 0, nullptr);
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        const float w = record->maxWidth, h = record->maxHeight;
        Coord2f column{0, 0};
        if (const uint32_t portrait = FrameGetChild(m_frameId, GMC_DIALOG_CHILD_PORTRAIT))
            column = FrameMeasure(portrait, Coord2f{w, h});
        if (const uint32_t label = FrameGetChild(m_frameId, GMC_DIALOG_CHILD_NAME)) {
            const Coord2f name = FrameMeasure(label, Coord2f{w, h + NAME_ROOM});
            column.x = std::max(column.x, name.x);
            // Only the height beyond NAME_ROOM adds to the column: a name measured 50 high adds
            // 18, one of 32 or less adds nothing.
            column.y += std::max(name.y - NAME_ROOM, 0.0f);
        }
        // With 500 of width and a 256 wide portrait the text gets 262; with 800 it would get 562
        // and is held to 300.
        const float textWidth = std::min(w + TEXT_PAD - column.x, TEXT_MAX);
        for (uint32_t code : {GMC_DIALOG_CHILD_TEXT_A, GMC_DIALOG_CHILD_TEXT_B})
            if (const uint32_t text = FrameGetChild(m_frameId, code)) {
                const Coord2f size = FrameMeasure(text, Coord2f{std::max(textWidth, 0.0f), h});
                // These maxima are never reset, so the dialog does not shrink when a later group
                // has a shorter text.
                m_textWidth = std::max(m_textWidth, size.x);
                m_textHeight = std::max(m_textHeight, size.y);
            }
        *record->nativeSize = Coord2f{std::max(m_textWidth - TEXT_PAD, 0.0f) + column.x,
                                      std::max(m_textHeight + TEXT_BOTTOM, column.y)};
    }

    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        float left = 0;
        if (const uint32_t portrait = FrameGetChild(m_frameId, GMC_DIALOG_CHILD_PORTRAIT)) {
            const Coord2f size = FrameGetNativeSize(portrait);
            FrameSetPosSize(portrait, Coord2f{area.x0, area.y0}, size);
            left = size.x;
        }
        // Frames are placed upward, so the portrait stands at the bottom of the column and the
        // name at its top.
        if (const uint32_t label = FrameGetChild(m_frameId, GMC_DIALOG_CHILD_NAME)) {
            const Coord2f size = FrameGetNativeSize(label);
            FrameSetPosSize(label, Coord2f{area.x0, area.y1 - size.y}, size);
            left = std::max(left, size.x);
        }
        area.x0 += left;
        // Both texts take the same rectangle, so one can fade out under the other. In a content
        // area 538 wide with a 256 column, it runs from 238 to 538, the full 300 OnMeasure
        // allowed.
        for (uint32_t code : {GMC_DIALOG_CHILD_TEXT_A, GMC_DIALOG_CHILD_TEXT_B})
            if (const uint32_t text = FrameGetChild(m_frameId, code))
                FrameSetRect(text, Rect2f{area.x0 - TEXT_PAD, area.y0 + TEXT_BOTTOM, area.x1, area.y1});
    }

private:
    // Replaces the text and the voice for a group. Used both at creation and for the scene's group
    // message.
    void ShowGroup(unsigned group) {
        for (uint32_t code : {GMC_DIALOG_CHILD_TEXT_A, GMC_DIALOG_CHILD_TEXT_B})
            if (const uint32_t old = FrameGetChild(m_frameId, code)) {
                const float opacity = FrameGetOpacity(old);
                if (opacity > 0)
                    FrameTweenOpacity(old, opacity, 0, opacity, 1);
                else
                    FrameDestroy(old);
            }
        // New texts alternate between the two codes, leaving the previous one its own code while
        // it fades: group 0 uses A, group 1 uses B, and group 2 takes A again.
        const uint32_t code = m_nextText;
        m_nextText = m_nextText == GMC_DIALOG_CHILD_TEXT_A ? GMC_DIALOG_CHILD_TEXT_B : GMC_DIALOG_CHILD_TEXT_A;
        // A text still fading out under this code gives way to the new one.
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        if (const uint32_t text = FrameCreate(m_frameId, 0, code, CtlDialogTextProc, nullptr)) {
            FrameSetDepth(text, 1);
            CtlTextSetFont(text, FONT_TEXT);
            const char16_t* body = m_cinematic ? m_cinematic->GetGroupText(group) : nullptr;
            CtlTextSetRawText(text, body ? body : u"");
            FrameTweenOpacity(text, 0, 1, 1, 0);
        }
        // The old voice stops before the new one starts, as m_voice can hold only one handle.
        StopVoice();
        const GmcHost& host = GmcGetHost();
        const uint32_t voice = m_cinematic ? m_cinematic->GetGroupVoice(group) : 0;
        m_voice = voice && m_speaker && host.playVoice ? host.playVoice(voice, m_speaker) : 0;
        // A silent group is done at once, so the scene waits only for its objects and no update
        // subscription is made.
        if (!m_voice) {
            FrameNotify(m_frameId, GMC_NOTIFY_GROUP_DONE, 0, nullptr);
            return;
        }
        if (host.dialogueState)
            host.dialogueState(true);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }

    // Does nothing without a voice; clearing the handle at the end makes a second call harmless.
    void StopVoice() {
        if (!m_voice)
            return;
        const GmcHost& host = GmcGetHost();
        if (host.stopVoice)
            host.stopVoice(m_voice);
        if (host.dialogueState)
            host.dialogueState(false);
        m_voice = 0;
    }

    const IGmcCinematic* m_cinematic = nullptr;
    float m_textWidth = 0, m_textHeight = 0;
    uint32_t m_nextText = GMC_DIALOG_CHILD_TEXT_A;
    uint32_t m_speaker = 0;
    uint32_t m_voice = 0;
};

}  // namespace
}  // namespace GmcParts

void GmcCircleProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<GmcParts::CGmcCircle>::Proc(hdr, in, out); }

void GmcCircleFade(uint32_t circleFrameId) {
    // The scene passes child lookups straight in, so an id whose circle is already gone must be
    // ignored here.
    if (FrameIsValid(circleFrameId))
        FrameSendMsg(circleFrameId, GmcParts::CGmcCircle::MSG_FADE, nullptr, nullptr);
}

void GmcDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<GmcParts::CGmcDialog>::Proc(hdr, in, out); }

void GmcPortraitProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<GmcParts::CGmcPortrait>::Proc(hdr, in, out);
}
