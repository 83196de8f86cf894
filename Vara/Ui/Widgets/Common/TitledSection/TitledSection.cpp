// The titled section.

#include "Vara/Ui/Widgets/Common/TitledSection/TitledSection.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// Lays out a header strip above a content view and passes the view's notifications on to the
// owner. The owner sets the title, header frame and content in whatever order it likes; each
// change asks for a new measure and arrange. Both of these use HeaderHeight, so they agree on how
// the space is split. Arranging also stores the strip's height, which the drawing code later uses
// to keep the backdrop below the header.
constexpr uint32_t LOW_STYLE_BITS = 0x1FF;

// A missing frame counts as size zero, and negative room is raised to 0, so callers can subtract
// insets without checking the result.
Coord2f SizeOf(uint32_t frame, float width, float height) {
    return frame ? FrameMeasureOrZero(frame, Coord2f{std::max(0.0f, width), std::max(0.0f, height)}) : Coord2f{0, 0};
}

}  // namespace

void TitledSectionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TitledSection>::Proc(hdr, in, out);
}

void TitledSection::OnCreate(void*) {
    const uint32_t title =
        FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, TITLED_SECTION_CHILD_TITLE,
                    CtlTextProc, nullptr);
    if (title) {
        FrameSetDepth(title, 1);
        CtlTextSetFont(title, TITLED_SECTION_TITLE_FONT);
    }
    SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(
        m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, TITLED_SECTION_CHILD_HEADER_IMAGE,
        nullptr);
    if (image) {
        image->SetImageWhole(CtlArtFileName(TITLED_SECTION_HEADER_ART).chars, Coord2f{512, 32});
        image->SetFlags(SIMPLE_IMAGE_FLAG_CLAMP_SIZE);
    }
}

void TitledSection::OnDestroy() { CtlArtForget(m_frameId); }

uint32_t TitledSection::GetContentPage() const {
    const uint32_t view = GetContentView();
    return view ? CtlViewGetPageFrame(view) : 0;
}

uint32_t TitledSection::SetHeaderFrame(FrameProc proc, uint32_t styles, void* createParam) {
    // The new frame takes the same child code, so the old one has to go first.
    FrameDestroyIfValid(GetHeaderFrame());
    // The low nine bits of the caller's styles are dropped and the section sets its own there:
    // 0x3FF keeps only 0x200 before the arrange style is added.
    const uint32_t frame = FrameCreate(m_frameId, (styles & ~LOW_STYLE_BITS) | FRAME_STYLE_PARENT_ARRANGES,
                                       TITLED_SECTION_CHILD_HEADER_FRAME, proc, createParam);
    // A frame set while the header is hidden must start hidden as well.
    if (frame)
        FrameShow(frame, m_headerShown);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    return frame;
}

void TitledSection::SetTitle(const char16_t* codedText) {
    // Null is taken as an empty title.
    if (const uint32_t title = Child(TITLED_SECTION_CHILD_TITLE))
        CtlTextSetCodedText(title, codedText ? codedText : u"");
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

uint32_t TitledSection::SetContent(FrameProc viewProc, uint32_t styles, FrameProc pageProc, void* pageParam) {
    // Replaces the whole view, page included, so a page frame obtained before this call must not
    // be used afterwards. Returns 0 when the view can't be created.
    FrameDestroyIfValid(GetContentView());
    const uint32_t view =
        FrameCreate(m_frameId, styles | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                    TITLED_SECTION_CHILD_VIEW, viewProc ? viewProc : CtlGameScrollViewProc, nullptr);
    if (!view)
        return 0;
    CtlViewSetPageContent(view, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, pageProc, pageParam);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    return CtlViewGetPageFrame(view);
}

void TitledSection::ShowHeader(bool show) {
    // Remembered as well as applied, because measuring, arranging and later header frames depend
    // on it.
    m_headerShown = show;
    for (uint32_t code : {TITLED_SECTION_CHILD_HEADER_IMAGE, TITLED_SECTION_CHILD_TITLE,
                          TITLED_SECTION_CHILD_HEADER_FRAME})
        if (const uint32_t child = Child(code))
            FrameShow(child, show);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

bool TitledSection::ViewScrolls() const {
    const uint32_t view = GetContentView();
    return view && CtlViewGetScrollData(view).exists;
}

// The tallest of the three header parts decides: a title of 20, an image of 32 and a frame of 24
// give 32. A hidden header takes no height.
float TitledSection::HeaderHeight(float width, float height) const {
    if (!m_headerShown)
        return 0;
    const float title = SizeOf(Child(TITLED_SECTION_CHILD_TITLE), width - TITLED_SECTION_TITLE_LEFT,
                               height - TITLED_SECTION_TITLE_TOP)
                            .y;
    const float image = SizeOf(Child(TITLED_SECTION_CHILD_HEADER_IMAGE), width, height).y;
    const float frame = SizeOf(GetHeaderFrame(), width, height).y;
    return std::max({title, image, frame});
}

void TitledSection::OnMeasure(FrameMeasureRecord* record) {
    Coord2f header{0, 0};
    if (m_headerShown) {
        const Coord2f title = SizeOf(Child(TITLED_SECTION_CHILD_TITLE), record->maxWidth - TITLED_SECTION_TITLE_LEFT,
                                     record->maxHeight - TITLED_SECTION_TITLE_TOP);
        const Coord2f frame = SizeOf(GetHeaderFrame(), record->maxWidth, record->maxHeight);
        // The image adds to the height but not to the width, so the header art can't widen the
        // section.
        header = Coord2f{std::max({0.0f, title.x, frame.x}), HeaderHeight(record->maxWidth, record->maxHeight)};
    }
    Coord2f content{0, 0};
    if (const uint32_t view = GetContentView()) {
        // A scrolling view may be 10 units wider than the section. With a maximum of 300 it is
        // measured at 310, and the 10 is taken off again, so the reported width is back at 300.
        // OnArrange adds the same room.
        const float room = ViewScrolls() ? TITLED_SECTION_SCROLL_ROOM : 0;
        content = SizeOf(view, record->maxWidth + room, record->maxHeight - header.y);
        content.x = std::max(0.0f, content.x - room);
        content.y = std::max(0.0f, content.y);
    }
    *record->nativeSize = Coord2f{std::max(header.x, content.x), header.y + content.y};
}

void TitledSection::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;  // y grows upwards: the top is y1
    // Reset first, so that a hidden header leaves the backdrop its full height.
    m_headerHeight = 0;
    if (m_headerShown) {
        const float h = HeaderHeight(r.x1 - r.x0, r.y1 - r.y0);
        m_headerHeight = h;
        // With content from y 0 to 400 and a header of 32, the strip is 368 to 400 and the view
        // gets 0 to 368.
        Rect2f strip{r.x0, r.y1 - h, r.x1, r.y1};
        FrameMarginsParams params{};
        if (const uint32_t image = Child(TITLED_SECTION_CHILD_HEADER_IMAGE)) {
            Rect2f area = strip;
            FrameSetMargins(image, FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_FILL_VERTICAL, &area, &params);
        }
        if (const uint32_t frame = GetHeaderFrame()) {
            Rect2f area = strip;
            FrameMarginsParams p{};
            FrameSetMargins(frame, FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_PLACE_CENTER, &area, &p);
        }
        if (const uint32_t title = Child(TITLED_SECTION_CHILD_TITLE)) {
            // Inset from the left and from the top edge, which is y1 here: a strip that ends at
            // 400 gives the title a top of 394.
            Rect2f area{strip.x0 + TITLED_SECTION_TITLE_LEFT, strip.y0, strip.x1, strip.y1 - TITLED_SECTION_TITLE_TOP};
            FrameMarginsParams p{};
            FrameSetMargins(title, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_TOP, &area, &p);
        }
        r.y1 -= h;
    }
    if (const uint32_t view = GetContentView()) {
        // Lets the view reach past the right edge of the content by the room that OnMeasure
        // allowed for.
        if (ViewScrolls())
            r.x1 += TITLED_SECTION_SCROLL_ROOM;
        FrameMarginsParams p{};
        FrameSetMargins(view, FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_FILL_VERTICAL, &r, &p);
    }
    // The backdrop depends on the header height stored above, so each arrange has to redraw.
    FrameInvalidate(m_frameId);
}

void TitledSection::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        if (FrameTestStyles(m_frameId, TITLED_SECTION_STYLE_NO_BACKDROP))
            return;
        const Coord2f size = FrameGetSize(m_frameId);
        // Starts at the bottom and stops where the header begins: a height of 400 with a header of
        // 32 gives 368.
        UiCommonAddBackdrop(m_frameId, 0, 1, Rect2f{0, 0, size.x, size.y - m_headerHeight}, 1.0f);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // Lower ids are left alone, and so is what the section itself sent, which would otherwise
        // be sent again from here.
        if (record->notifyId < FRAME_NOTIFY_EX || record->frameId == m_frameId)
            return;
        // Marked as handled because the section sends it anew under its own frame, so the owner
        // sees the section as the sender.
        record->handled = 1;
        FrameNotify(m_frameId, record->notifyId, record->value, record->data);
        return;
    }
    default: return;
    }
}

}  // namespace Ui
