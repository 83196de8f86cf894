// The selected entry's highlight bar.

#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

// Animates a highlight bar with two channels, one for appearing and one for leaving. SetEntry sets
// both up when the entry changes, the update message advances them, and the content message passes
// their positions to the shader through the quad's inner rectangle. FinishAnimation ends both at
// once and asks for a redraw.
void EntryHighlighter::FinishAnimation() {
    m_appear.Finish();
    m_leave.Finish();
    FrameInvalidate(m_frameId);
}

void EntryHighlighter::SetEntry(uint32_t entry) {
    // Setting the same entry again must not restart the wipe.
    if (entry == m_entry)
        return;
    m_entry = entry;
    if (entry) {
        m_appear.velocity = 0;
        // Takes over from a leave still under way: with the leave at 0.25 the bar starts at 0.75.
        // This has to be read before the leave channel is cleared below.
        m_appear.current = m_leave.current > 0 ? 1 - m_leave.current : 0;
        m_appear.target = 1;
        m_leave = WidgetChannel{m_leave.smooth, 0, 0, 0};
    } else {
        // Rebuilding a channel keeps its smooth value and replaces the other three.
        m_appear = WidgetChannel{m_appear.smooth, 0, 0, 0};
        m_leave = WidgetChannel{m_leave.smooth, 1, 1, 0};
    }
    FrameInvalidate(m_frameId);
}

void EntryHighlighter::OnDestroy() { CtlArtForget(m_frameId); }

void EntryHighlighter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case ENTRY_HIGHLIGHTER_MSG_SET_ENTRY:
        SetEntry(CtlMsgUnsigned(in));
        break;
    default:
        // Any message without a case asserts, so a new one needs its own case here.
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void EntryHighlighter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE) {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // Both results are stored first; calling Advance inside the condition would skip the
        // second channel whenever the first returned true.
        const bool a = m_appear.Advance(dt);
        const bool b = m_leave.Advance(dt);
        if (a || b)
            FrameInvalidate(m_frameId);
        return;
    }
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    params.materialDims = Coord2f{256, 32};
    params.SetColor(m_color);
    // The inner rectangle is no real rectangle here: x0 carries the appear position and y0 the
    // leave position, each held within 0 to 1.
    params.SetInnerRect(Rect2f{std::clamp(m_appear.current, 0.0f, 1.0f), std::clamp(m_leave.current, 0.0f, 1.0f), 0, 0});
    CtlArtAddQuad(m_frameId, &params, ENTRY_HIGHLIGHTER_SHADER, ENTRY_HIGHLIGHTER_FILES, 2);
}

void EntryHighlighterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<EntryHighlighter>::Proc(hdr, in, out);
}

}  // namespace Ui
