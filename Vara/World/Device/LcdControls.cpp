/*
 * Implements the display controls, which draw themselves into a surface through a drawing context
 * that carries an origin and a clip. A collection draws its visible children in order and hands
 * each a context narrowed to the child's box and moved to its content origin. Text keeps its
 * measurements and redoes them only when a change has marked them stale. The text list stacks text
 * controls from top to bottom and scrolls by shifting the origin they share. Page timers move only
 * in Update, so expiry reflects the last Update and not the current time.
 */
#include "Vara/World/Device/LcdControls.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Device {

namespace {

// Atomic, so the count holds when controls are made and destroyed on different threads.
std::atomic<int> s_liveControls{0};

// Draws a child: clipped to its rectangle, placed at its origin and then its
// logical origin.
void DrawChild(LcdControl* child, const LcdDc& dc) {
    LcdDc inner = dc;
    const int left = dc.originX + child->OriginX();
    const int top = dc.originY + child->OriginY();
    // The clip follows the control's box while the origin also takes the logical origin, which is
    // what lets content scroll inside a fixed box. With left 15, width 20 and logical x -4, the
    // content starts at 11 but shows only from 15 to 35.
    inner.clip = LcdIntersect(dc.clip, {left, top, left + child->Width(), top + child->Height()});
    inner.originX = left + child->LogicalOriginX();
    inner.originY = top + child->LogicalOriginY();
    if (!inner.clip.IsEmpty())
        child->Draw(inner);
}

}  // namespace

LcdControl::LcdControl() { ++s_liveControls; }
LcdControl::~LcdControl() { --s_liveControls; }
int LcdControl::LiveCount() { return s_liveControls; }

void LcdControl::SetSize(int w, int h) {
    m_w = w, m_h = h;
    // This overwrites the logical size, so a logical size that differs from the box has to be set
    // after SetSize.
    m_logicalW = w, m_logicalH = h;
}

void LcdControl::Draw(const LcdDc& dc) {
    // The context's origin already includes the logical origin. Subtracting it again makes the
    // inversion cover the control's box, not the shifted content.
    if (m_inverted)
        dc.InvertRect({-m_logicalX, -m_logicalY, m_w - m_logicalX, m_h - m_logicalY});
}

LcdControl* LcdCollection::Add(std::unique_ptr<LcdControl> child) {
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void LcdCollection::RemoveAt(size_t index) {
    if (index >= m_children.size())
        return;
    // Filling the gap with the last child changes the drawing order: removing index 0 from A, B, C
    // leaves C, B. The move assignment destroys the removed control.
    if (index + 1 != m_children.size())
        m_children[index] = std::move(m_children.back());
    m_children.pop_back();
}

void LcdCollection::Draw(const LcdDc& dc) {
    // Later children paint over earlier ones.
    for (auto& child : m_children)
        if (child->IsVisible())
            DrawChild(child.get(), dc);
}

void LcdCollection::Update(uint32_t tick) {
    // Hidden children are updated too; only drawing looks at visibility.
    for (auto& child : m_children)
        child->Update(tick);
}

bool LcdBitmap::SetBitmap(const LcdImage* image) {
    if (!image)
        return false;
    // Only the pointer is kept, so the image must outlive its use by this control.
    m_image = image;
    return true;
}

void LcdBitmap::Draw(const LcdDc& dc) {
    if (m_image) {
        // A monochrome surface gets the plain opaque copy whatever the zoom and alpha. Elsewhere a
        // zoom within 0.001 of 1 counts as unscaled.
        if (!dc.surface->IsColor() || (std::fabs(m_zoom - 1.0f) < 0.001f && !m_alpha)) {
            dc.DrawImage(*m_image, 0, 0, m_logicalW, m_logicalH, false);
        } else if (std::fabs(m_zoom - 1.0f) < 0.001f) {
            dc.DrawImage(*m_image, 0, 0, m_logicalW, m_logicalH, true);
        } else {
            ++m_scaledDraws;
            // The logical size selects the source part and the zoom sets the destination: 20 x 10
            // at zoom 1.5 fills 30 x 15, still cut to the control's clip.
            dc.DrawImageScaled(*m_image, m_logicalW, m_logicalH, 0, 0,
                               static_cast<int>(m_logicalW * m_zoom), static_cast<int>(m_logicalH * m_zoom), m_alpha);
        }
    }
    // Inversion comes last so that it flips the pixels just drawn.
    LcdControl::Draw(dc);
}

LcdPage::LcdPage(uint32_t tick) : m_startTick(tick) {}

void LcdPage::StartTimer(uint32_t expiryMs, uint32_t tick) {
    m_expiry = expiryMs;
    m_startTick = tick;
    m_elapsed = 0;
}

// A start tick of 0 or an expiry of 0 counts as expired at once. After StartTimer(500, 1000),
// Update(1400) leaves the page alive and Update(1500) expires it.
bool LcdPage::IsExpired() const { return !m_startTick || !m_expiry || m_elapsed >= m_expiry; }

void LcdPage::Update(uint32_t tick) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    m_elapsed = tick - m_startTick;
    LcdCollection::Update(tick);
}

void LcdPage::Draw(const LcdDc& dc) {
    // An image wins over a fill colour, and a page dimension of 0 falls back to the image's own.
    if (m_background)
        dc.DrawImage(*m_background, 0, 0, m_w ? m_w : m_background->width, m_h ? m_h : m_background->height, false);
    else if (m_hasFill)
        dc.FillRect({0, 0, m_w, m_h}, m_backgroundFill);
    LcdCollection::Draw(dc);
}

LcdText::LcdText() {
    m_kind = LCD_KIND_STATIC_TEXT;
    m_font.points = 8;
}

void LcdText::SetText(const std::u16string& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_recalc = true;
}

void LcdText::SetFont(const LcdFont& font) {
    m_font = font;
    if (m_font.face.size() > 32)
        m_font.face.resize(32);
    m_recalc = true;
}

void LcdText::SetAlignment(uint32_t bits) {
    // Only the four alignment bits are replaced, so word wrap survives: 17 (centred, wrapped) set
    // to right becomes 18.
    m_format = (m_format & ~(LCD_TEXT_CENTER | LCD_TEXT_RIGHT | LCD_TEXT_VCENTER | LCD_TEXT_BOTTOM)) | bits;
    m_recalc = true;
}

void LcdText::SetWordWrap(bool wrap) {
    m_format = wrap ? m_format | LCD_TEXT_WORDBREAK : m_format & ~LCD_TEXT_WORDBREAK;
    m_recalc = true;
}

int LcdText::TextWidth() {
    if (m_recalc)
        Recalculate();
    return m_lineWidth;
}

void LcdText::Recalculate() {
    ++m_recalculations;
    // 8 points give (768 + 36) / 72 = 11 pixels.
    const int em = LcdPointsToPixels(m_font.points);
    m_lineWidth = LcdMeasureText(m_text, em);
    m_wrappedHeight = static_cast<int>(Lines(m_logicalW).size()) * LcdFontLineHeight(em);
    m_recalc = false;
}

std::vector<std::u16string> LcdText::Lines(int width) const {
    std::vector<std::u16string> lines;
    const int em = LcdPointsToPixels(m_font.points);
    size_t start = 0;
    // The <= makes an empty text yield one empty line, and a text ending in a newline yield a
    // final empty one.
    while (start <= m_text.size()) {
        size_t end = m_text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = m_text.size();
        std::u16string paragraph = m_text.substr(start, end - start);
        if (!(m_format & LCD_TEXT_WORDBREAK) || width <= 0) {
            lines.push_back(paragraph);
        } else {
            std::u16string line;
            size_t pos = 0;
            while (pos < paragraph.size()) {
                size_t next = paragraph.find(u' ', pos);
                if (next == std::u16string::npos)
                    next = paragraph.size();
                std::u16string word = paragraph.substr(pos, next - pos);
                std::u16string candidate = line.empty() ? word : line + u" " + word;
                // Words are packed greedily. A word wider than the width still gets a line of its
                // own, unbroken, and the empty check avoids pushing a blank line before it.
                if (!line.empty() && LcdMeasureText(candidate, em) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                pos = next + 1;
            }
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

void LcdText::Draw(const LcdDc& dc) {
    if (m_bgMode == LCD_BG_OPAQUE) {
        // The whole box is blackened first, then the logical area gets the background colour, so a
        // smaller logical area leaves a black margin.
        dc.FillRect({-m_logicalX, -m_logicalY, m_w - m_logicalX, m_h - m_logicalY}, 0);
        dc.FillRect({0, 0, m_logicalW, m_logicalH}, m_bg);
    }
    if (!m_text.empty()) {
        if (m_recalc)
            Recalculate();
        const int em = LcdPointsToPixels(m_font.points);
        const int lineHeight = LcdFontLineHeight(em);
        const std::vector<std::u16string> lines = Lines(m_logicalW);
        const int total = static_cast<int>(lines.size()) * lineHeight;
        int y = 0;
        // Text taller than the area gets a negative y: height 20 with 30 of text starts at -5,
        // cutting both ends.
        if (m_format & LCD_TEXT_VCENTER)
            y = (m_logicalH - total) / 2;
        else if (m_format & LCD_TEXT_BOTTOM)
            y = m_logicalH - total;
        for (const std::u16string& line : lines) {
            LcdTextLine raster;
            LcdRasterText(line, em, &raster);
            int x = 0;
            if (m_format & LCD_TEXT_CENTER)
                x = (m_logicalW - raster.width) / 2;
            else if (m_format & LCD_TEXT_RIGHT)
                x = m_logicalW - raster.width;
            LcdDc area = dc;
            area.clip = LcdIntersect(dc.clip, {dc.originX, dc.originY, dc.originX + m_logicalW, dc.originY + m_logicalH});
            area.DrawCoverage(raster.coverage.data(), raster.width, raster.height, x, y, m_fg);
            // Bold is made by drawing the same coverage again one pixel to the right.
            if (m_font.weight >= 700)
                area.DrawCoverage(raster.coverage.data(), raster.width, raster.height, x + 1, y, m_fg);
            y += lineHeight;
        }
        if (m_inverted)
            dc.InvertRect({0, 0, m_logicalW, m_logicalH});
    }
}

LcdTextList::LcdTextList(int maxLines, const LcdFont& font, uint32_t rgb)
    : m_maxLines(maxLines), m_font(font), m_color(rgb) {}

void LcdTextList::AddLine(const std::u16string& text) {
    if (text.empty())
        return;
    auto line = std::make_unique<LcdText>();
    line->SetFont(m_font);
    line->SetForegroundColor(m_color);
    line->SetWordWrap(true);
    line->SetText(text);
    // Erasing keeps the lines in order, which RemoveAt would not, and Layout stacks them by index.
    if (static_cast<int>(m_children.size()) >= m_maxLines)
        m_children.erase(m_children.begin());
    m_children.push_back(std::move(line));
    m_relayout = true;
}

void LcdTextList::Layout() {
    const int lineHeight = LcdFontLineHeight(LcdPointsToPixels(m_font.points));
    int y = 0;
    for (auto& child : m_children) {
        auto* line = static_cast<LcdText*>(child.get());
        line->SetSize(m_w, lineHeight);
        const int width = line->TextWidth();
        // Rounds up to whole rows: a text 250 wide in a list 100 wide gets (250 + 99) / 100 = 3
        // rows.
        const int rows = std::max(1, (width + m_w - 1) / std::max(m_w, 1));
        line->SetSize(m_w, rows * lineHeight);
        line->SetOrigin(0, y);
        y += line->Height();
    }
    m_contentH = y;
    // While following, new lines pull the view to the end; otherwise the reader's position stays.
    if (m_follow)
        m_contentY = Bottom();
    m_relayout = false;
}

void LcdTextList::Update(uint32_t tick) {
    if (m_relayout)
        Layout();
    LcdCollection::Update(tick);
}

void LcdTextList::Draw(const LcdDc& dc) {
    // Lines may have been added since the last Update, so drawing lays them out as well.
    if (m_relayout)
        Layout();
    LcdDc content = dc;
    // The content offset is zero or negative. Only the origin moves, so lines above the top fall
    // outside the unchanged clip.
    content.originY += m_contentY;
    LcdCollection::Draw(content);
}

void LcdTextList::ScrollUp(int pixels) {
    // Stops at the top, and ends following even if nothing moved.
    m_contentY = std::min(m_contentY + pixels, 0);
    m_follow = false;
}

void LcdTextList::ScrollDown(int pixels) {
    // With the bottom at -17, scrolling down 12 from -10 stops at -17 and resumes following.
    m_contentY = std::max(m_contentY - pixels, Bottom());
    if (m_contentY == Bottom())
        m_follow = true;
}

void LcdTextList::ScrollToEnd() {
    m_contentY = Bottom();
    m_follow = true;
}

void LcdTextList::ScrollToStart() {
    m_contentY = 0;
    m_follow = false;
}

void LcdTextList::Reset() {
    // Content as tall as the view puts Bottom() at 0 until the next Layout. The lines themselves
    // stay.
    m_contentH = m_h;
    m_contentY = 0;
    m_follow = true;
}

}  // namespace Device
