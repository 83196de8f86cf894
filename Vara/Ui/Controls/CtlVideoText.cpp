// The video, filtered text and game selectable text controls.

#include "Vara/Ui/Controls/CtlVideoText.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Video/Video.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameBase.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"

namespace {

// ---- the engine's video stream as a player ----

class CtlEngineVideoPlayer final : public ICtlVideoPlayer {
public:
    // Slots 0 to 2 must be filled for a picture to be drawn; slot 3 is the alpha plane and stays
    // null for a video without one.
    bool Open(const char16_t* fileName, uint32_t language, bool loop, GrTexture* planes[4]) override {
        return m_video->Open(fileName, language, &planes[0], &planes[1], &planes[2], &planes[3],
                             loop ? uint32_t{VIDEO_FLAG_LOOP} : 0u);
    }
    // Closes the stream but keeps the video object, so the same player can open another file.
    void Stop() override { m_video->Close(); }
    bool IsOpen() const override { return m_video->IsOpen(); }
    bool Advance() override { return m_video->Advance(); }
    bool IsFinished() const override { return m_video->IsFinished(); }
    void GetSize(uint32_t* width, uint32_t* height) const override { m_video->GetSize(width, height); }
    void GetBufferSize(uint32_t* width, uint32_t* height) const override { m_video->GetBufferSize(width, height); }
    // Also deletes this wrapper, so the caller must drop its pointer afterwards.
    void Release() override {
        m_video->Destroy(false);
        m_video->Release();
        MemDelete(this);
    }

private:
    friend struct MemAccess;
    CVideo* m_video = VideoCreate();
};

ICtlVideoPlayer* CreateEnginePlayer() { return MemNew<CtlEngineVideoPlayer>(MemCategoryGetUI()); }

ICtlVideoPlayer* (*s_createPlayer)() = nullptr;
uint32_t (*s_language)() = nullptr;

// These bits combine in m_state. Each is set once per loaded video and both are cleared by Load.
constexpr uint32_t VIDEO_STATE_DRAWABLE = 1;
constexpr uint32_t VIDEO_STATE_ENDED = 2;
constexpr uint32_t VIDEO_MATERIAL_FLAGS = 0x2F000;

// Load opens a stream and builds a material over its planes. Poll then advances the stream on
// every update and records the first frame and the end in m_state, and Draw places one quad once a
// frame is there. m_material is nonzero just while a video is loaded, and both measuring and
// drawing test it.
class CtlVideoCtl final : public CCtlController, public ICtlVideo {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnDestroy() override {
        ReleaseMaterial();
        if (m_player)
            m_player->Release();
        m_player = nullptr;
        CtlArtForget(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)); break;
        case FRAME_MSG_UPDATE: Poll(); break;
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        // Without a loaded video the size stays zero, and CtlVideoFitSize turns that into an empty
        // frame.
        Coord2f video{0, 0};
        if (m_player && m_material) {
            uint32_t w = 0, h = 0;
            m_player->GetSize(&w, &h);
            video = Coord2f{static_cast<float>(w), static_cast<float>(h)};
        }
        *record->nativeSize = CtlVideoFitSize(video, Coord2f{record->maxWidth, record->maxHeight});
    }

    // The target is not owned. It must outlive the control or be replaced, and null turns the end
    // notification off.
    void SetNotifyTarget(ICtlVideoNotify* target) override { m_target = target; }

    // Replaces whatever was loaded. If opening fails, the control is left empty with no player,
    // and the next call creates a new one.
    void Load(const char16_t* fileName, bool loop) override {
        ASSERTMSG(fileName, "file");
        ReleaseMaterial();
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
        if (m_player)
            m_player->Stop();
        else
            m_player = s_createPlayer ? s_createPlayer() : CreateEnginePlayer();
        // Clearing both bits lets the new video report its own first frame and its own end.
        m_state = 0;
        GrTexture* planes[4] = {};
        if (!m_player->Open(fileName, s_language ? s_language() : 0, loop, planes)) {
            m_player->Release();
            m_player = nullptr;
            return;
        }
        const bool alpha = planes[3] != nullptr;
        if (m_blendMode > CTL_VIDEO_BLEND_ADD)
            ASSERTMSG(false, "No valid case for switch variable 'm_blendMode'");
        m_material = CtlVideoMaterialFile(m_blendMode, alpha);
        ASSERTMSG(m_material, "materialFile");
        // The material file over the planes (the alpha plane only when the
        // video has one); a player without planes (no device) draws nothing.
        const uint32_t planeCount = alpha ? 4u : 3u;
        // One missing plane is enough to skip the material. m_material stays set even then, so
        // OnMeasure still reports the video's size.
        bool havePlanes = true;
        for (uint32_t i = 0; i < planeCount; ++i)
            havePlanes = havePlanes && planes[i];
        if (havePlanes) {
            const CtlArtName name = CtlArtFileName(m_material);
            m_videoMaterial = GrMaterialCreateFromFile(name.chars, planeCount, planes, VIDEO_MATERIAL_FLAGS, 0, 1);
        }
        // Open hands over a reference for each plane it returns, so they are released here whether
        // or not a material was made.
        for (GrTexture* plane : planes)
            if (plane)
                plane->Release();
        // The earlier pair of calls covers a failed open, which returns before this point; this
        // pair follows the size and material that are known only now.
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }

    // Read only by Load, so a change takes effect with the next video loaded.
    uint32_t m_blendMode = CTL_VIDEO_BLEND_ALPHA;

private:
    void Poll() {
        if (!m_player || !m_player->IsOpen())
            return;
        // Advance stands first so that it runs on every update. Testing the bit first would stop
        // the stream after its first frame. The redraw is requested once, because the quad's
        // material already refers to the stream's planes.
        if (m_player->Advance() && !(m_state & VIDEO_STATE_DRAWABLE)) {
            m_state |= VIDEO_STATE_DRAWABLE;
            FrameInvalidate(m_frameId);
        }
        if (m_player->IsFinished() && !(m_state & VIDEO_STATE_ENDED)) {
            // Set before the callback, since the target may call Load from it. Load clears the
            // state, and setting the bit afterwards would mark the new video as already ended.
            m_state |= VIDEO_STATE_ENDED;
            if (m_target)
                m_target->OnVideoEnded(this, FrameGetChildCode(m_frameId));
        }
    }

    void Draw(const FrameContentRecord* record) {
        CtlArtBeginContent(m_frameId);
        if (!m_material || !m_player || !(m_state & VIDEO_STATE_DRAWABLE))
            return;
        uint32_t w = 0, h = 0, tw = 0, th = 0;
        m_player->GetSize(&w, &h);
        m_player->GetBufferSize(&tw, &th);
        // The buffer size divides the picture size below, so zero in either direction cannot be
        // used.
        if (!tw || !th)
            return;
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(record->rect);
        params.materialDims = Coord2f{static_cast<float>(tw), static_cast<float>(th)};
        // The buffer can be larger than the picture, so the rect leaves the padding out. A
        // 1920x1080 picture in a 1920x1088 buffer gives u from 0 to 1 and v from 1 - 1080/1088,
        // about 0.007, to 1.
        params.SetTextureRects(Rect2f{0, 1 - static_cast<float>(h) / th, static_cast<float>(w) / tw, 1});
        CtlArtAddMaterialQuad(m_frameId, &params, 0, m_material, m_videoMaterial);
    }

    // Works with no material held as well, so Load and OnDestroy call it without a check.
    void ReleaseMaterial() {
        m_material = 0;
        if (m_videoMaterial)
            m_videoMaterial->Release();
        m_videoMaterial = nullptr;
    }

    ICtlVideoNotify* m_target = nullptr;
    uint32_t m_state = 0;
    uint32_t m_material = 0;  // the material's file, 0 without a video
    GrMaterial* m_videoMaterial = nullptr;  // that file over the video's planes
    ICtlVideoPlayer* m_player = nullptr;
};

// ---- filtered text ----

class CtlTextFilteredCtl final : public CCtlController, public ICtlChatFilterNotify {
public:
    static constexpr FrameProc BASE_PROC = CtlDialogTextProc;

    // Registered for the life of the control; OnDestroy must undo it, or a later filter change
    // would call a destroyed object.
    void OnCreate(void*) override { CtlUiAddChatFilterNotify(this); }
    void OnDestroy() override { CtlUiRemoveChatFilterNotify(this); }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        // Decoding again on a filter change needs the notifying text.
        if (msgId == FRAME_MSG_CREATED)
            CtlTextSetNotify(m_frameId, true);
        if (msgId != FRAME_MSG_NOTIFY_SELF)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_TEXT_NOTIFY_TEXT_CHANGED || !record->data)
            return;
        // The text control keeps its coded text, then the decoded text.
        auto* text = static_cast<TArray<char16_t>*>(record->data);
        unsigned i = 0;
        // Finds the terminator of the coded text. With three coded units, i stops at 3 and the
        // decoded text starts at index 4.
        while (i < text->Count() && (*text)[i])
            ++i;
        // Fails when nothing follows the terminator or there is none: with 4 entries and i = 3, 4
        // < 4 is false. The filter works in place on the decoded half, and the coded half stays as
        // it was.
        if (i + 1 < text->Count())
            ConstChatFilterApply(text->Data() + i + 1, CtlUiGetChatFilterLevel());
        if (out)
            *static_cast<uint32_t*>(out) = 1;
    }
    // Filtering overwrote the decoded text, so a new level cannot be applied to it. Decoding again
    // from the coded text brings the full wording back, and the text-changed notification then
    // filters it at the current level.
    void OnChatFilterChanged() override { CtlTextRedecode(m_frameId); }
    // The text control measures and arranges itself.
    void OnMeasure(FrameMeasureRecord*) override {}
    void OnArrange(FrameArrangeRecord*) override {}
};

// ---- game selectable text ----

constexpr uint32_t SELECT_ART_HIGHLIGHT = 0x010302AE;
constexpr uint32_t SELECT_ART_SELECTED = 0x010302AF;
constexpr uint32_t SELECT_ART_BOTH = 0x010302B0;

bool Selected(uint32_t frameId) { return CtlTextSelectableIsSelected(frameId); }

}  // namespace

// ---- video ----

void CtlVideoSetPlayerFactory(ICtlVideoPlayer* (*create)()) { s_createPlayer = create; }
// The hook is asked on each Load, so a change of language applies from the next video opened.
// Without a hook the language is 0.
void CtlVideoSetLanguageHook(uint32_t (*language)()) { s_language = language; }

// The alpha plane matters only to the alpha blend mode. Every input yields a nonzero file, which
// Load asserts and later uses as its sign that a video is loaded.
uint32_t CtlVideoMaterialFile(uint32_t blendMode, bool alpha) {
    switch (blendMode) {
    case CTL_VIDEO_BLEND_OPAQUE: return 0x01088511;
    case CTL_VIDEO_BLEND_ALPHA: return alpha ? 0x01088512 : 0x01088513;
    default: return 0x01090A18;
    }
}

Coord2f CtlVideoFitSize(Coord2f video, Coord2f room) {
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes,
    // before the divisions below.
    if (!(video.x > 0) || !(video.y > 0))
        return Coord2f{0, 0};
    // The tighter direction decides and the cap of 1 prevents enlarging. A 1280x720 video in
    // 640x480 gets min(0.5, 0.667, 1) = 0.5 and becomes 640x360; a 320x240 video keeps its size.
    const float scale = std::min({room.x / video.x, room.y / video.y, 1.0f});
    return Coord2f{video.x * scale, video.y * scale};
}

void CtlVideoProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlVideoCtl>::Proc(hdr, in, out); }

// The frame must have been made with CtlVideoProc, as the cast is unchecked. It goes through the
// concrete class because ICtlVideo is its second base, and the conversion on return adjusts the
// pointer.
ICtlVideo* CtlVideoGet(uint32_t frameId) { return static_cast<CtlVideoCtl*>(FrameGetInstance(frameId)); }

// Plays in a loop. The frame is returned even when the file cannot be opened; it is then empty.
uint32_t CtlVideoBuildSample(uint32_t parentId, uint32_t childCode, const char16_t* fileName) {
    const uint32_t frame = FrameCreate(parentId, 0, childCode, CtlVideoProc, nullptr);
    CtlVideoGet(frame)->Load(fileName, true);
    return frame;
}

// ---- filtered text ----


void CtlTextFilteredProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Answered before the instance wrapper sees it, so the base is named together with its
    // parameter.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlDialogTextProc);
        return;
    }
    TCtlInstance<CtlTextFilteredCtl>::Proc(hdr, in, out);
}

// ---- game selectable text ----

uint32_t CtlTextSelectableGameColor(bool enabled, bool selected) {
    // Disabled outranks selected: a selected line that is disabled is still grey.
    return !enabled ? 0xFFA0A0A0 : selected ? 0xFFFFEAB8 : 0xFFF0F0F0;
}

// Having both states is tested first, since either single test would also match it. 0 means no
// background, and the caller then adds no quad.
uint32_t CtlTextSelectableGameArt(bool highlighted, bool selected) {
    return selected && highlighted ? SELECT_ART_BOTH
           : selected              ? SELECT_ART_SELECTED
           : highlighted           ? SELECT_ART_HIGHLIGHT
                                   : 0;
}

// Keeps no instance; state is read from the frame whenever something is drawn. Content and destroy
// messages are handled here and still passed on, while the draw messages return so that the base
// does not draw its own version on top.
void CtlTextSelectableGameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlTextSelectableProc); return;
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(hdr->frameId);
        break;
    case FRAME_MSG_DESTROY: CtlArtForget(hdr->frameId); break;
    case CTL_TEXT_SELECTABLE_MSG_DRAW_TEXT:
    case CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER: {
        const auto* run = static_cast<const FrameTextMsgRecord*>(in);
        const uint32_t own = hdr->msgId == CTL_TEXT_SELECTABLE_MSG_DRAW_TEXT ? 0x10 : 0x11;
        // The colour is chosen here from the current state, while the sender's flags are kept and
        // extended with the bits added below.
        const uint32_t color =
            CtlTextSelectableGameColor(FrameIsEffectivelyEnabled(hdr->frameId), Selected(hdr->frameId));
        FrameAddContentText(hdr->frameId, run->text, run->length, run->rect, run->values[0] | own, -1,
                            run->values[1] | 4, color, nullptr, 6);
        return;
    }
    case CTL_TEXT_SELECTABLE_MSG_DRAW_BACKGROUND: {
        const uint32_t id = hdr->frameId;
        // The highlight needs all three conditions, but selection is looked up separately, so a
        // disabled line can still show its selected background.
        const bool highlighted = CtlTextSelectableIsSelectable(id) && FrameHasMouseFocus(id) &&
                                 FrameIsEffectivelyEnabled(id);
        const uint32_t art = CtlTextSelectableGameArt(highlighted, Selected(id));
        if (!art)
            return;
        const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
        FrameContentParams params;
        params.SetLayer(5);
        // The background reaches 2 units past the text on each side: 10, 10, 110, 30 becomes 8, 8,
        // 112, 32.
        params.SetModelRect(Rect2f{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2});
        params.materialDims = Coord2f{16, 16};
        CtlArtAddQuad(id, &params, 2, &art, 1);
        return;
    }
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}
