// The list background.

#include "Vara/Ui/Widgets/Common/ListBackground/ListBackground.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Draws list artwork anchored at the bottom left of its frame, with an animated reveal. A
// description arrives at creation or by LIST_BACKGROUND_MSG_SET and resets the reveal. OnArrange
// derives the shown share of the artwork, which is also the reveal's target; updates move the
// reveal towards it and the content message builds the quad. A start value below this limit skips
// the animation.
constexpr float LIST_REVEAL_MIN = 0.01f;

}  // namespace

void ListBackground::Apply(const ListBackgroundDesc& desc) {
    // Just the pointers are stored, so the name strings must outlive their use here.
    for (int i = 0; i < 3; ++i)
        m_textures[i] = desc.textures[i];
    m_artworkDims = Coord2f{desc.width, desc.height};
    m_revealStart = desc.revealStart;
    // Both axes restart at rest, so motion from an earlier description does not carry over.
    m_horizontal.current = m_vertical.current = desc.revealStart;
    m_horizontal.velocity = m_vertical.velocity = 0;
    FrameInvalidate(m_frameId);
}

void ListBackground::OnCreate(void* createParam) {
    FrameSetMouseInput(m_frameId, 0);
    if (createParam)
        Apply(*static_cast<const ListBackgroundDesc*>(createParam));
}

void ListBackground::OnDestroy() { CtlArtForget(m_frameId); }

void ListBackground::OnArrange(FrameArrangeRecord* record) {
    // Artwork 400 wide in a frame 300 wide gives 0.75; a frame of 600 is held at 1. Artwork
    // without a size gives 0 instead of a division by zero.
    m_fill.x = m_artworkDims.x > 0 ? std::clamp(record->width / m_artworkDims.x, 0.0f, 1.0f) : 0;
    m_fill.y = m_artworkDims.y > 0 ? std::clamp(record->height / m_artworkDims.y, 0.0f, 1.0f) : 0;
    m_horizontal.target = m_fill.x;
    m_vertical.target = m_fill.y;
    // Must follow the targets set above, as finishing applies to them.
    if (m_revealStart < LIST_REVEAL_MIN) {
        m_horizontal.Finish();
        m_vertical.Finish();
    }
    FrameInvalidate(m_frameId);
}

Rect2f ListBackground::ModelRect(const Rect2f& r) const {
    // Keeps the left and bottom edges and limits the size to the artwork: 400 x 200 in (0,
    // 0)-(500, 300) gives (0, 100)-(400, 300).
    return Rect2f{r.x0, std::max(r.y0, r.y1 - m_artworkDims.y), std::min(r.x1, r.x0 + m_artworkDims.x), r.y1};
}

void ListBackground::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case LIST_BACKGROUND_MSG_SET:
        ASSERTMSG(in, "in");
        if (in)
            Apply(*static_cast<const ListBackgroundDesc*>(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ListBackground::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE) {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // Both axes are advanced before the test; calls placed inside the || would leave the
        // vertical one standing while the horizontal one moves.
        const bool a = m_horizontal.Advance(dt);
        const bool b = m_vertical.Advance(dt);
        if (a || b)
            FrameInvalidate(m_frameId);
        return;
    }
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    // The first two textures are required: if either name is null or empty, no quad is added.
    if (!m_textures[0] || !m_textures[0][0] || !m_textures[1] || !m_textures[1][0])
        return;
    const uint32_t count = m_textures[2] && m_textures[2][0] ? 3 : 2;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(ModelRect(static_cast<const FrameContentRecord*>(in)->rect));
    params.materialDims = m_artworkDims;
    // Takes the matching bottom left part of the texture, so the art is cut and not squeezed: a
    // fill of (0.75, 0.5) gives (0, 0.5)-(0.75, 1).
    params.SetTextureRects(Rect2f{0, 1 - m_fill.y, m_fill.x, 1});
    params.SetInnerRect(Rect2f{std::clamp(m_horizontal.current, 0.0f, 1.0f),
                               std::clamp(m_vertical.current, 0.0f, 1.0f), 0, 0});
    // The shader takes three textures; without a third the second stands in.
    const char16_t* names[3] = {m_textures[0], m_textures[1], count == 3 ? m_textures[2] : m_textures[1]};
    WidgetArtAddQuad(m_frameId, &params, LIST_BACKGROUND_SHADER, names, 3);
}

void ListBackgroundProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ListBackground>::Proc(hdr, in, out);
}

}  // namespace Ui
