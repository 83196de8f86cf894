#pragma once
// A small retained widget set for the keyboard displays: controls placed on
// pages, drawn into a display surface (LcdDraw.h) each frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vara/World/Device/LcdDraw.h"

namespace Device {

constexpr int LCD_BG_TRANSPARENT = 1;
constexpr int LCD_BG_OPAQUE = 2;
constexpr int LCD_KIND_SCROLLING_TEXT = 0;
constexpr int LCD_KIND_STATIC_TEXT = 1;
constexpr int LCD_KIND_PLAIN = 4;
constexpr int LCD_KIND_FITTED_TEXT = 5;
// Text format bits.
constexpr uint32_t LCD_TEXT_CENTER = 1;
constexpr uint32_t LCD_TEXT_RIGHT = 2;
constexpr uint32_t LCD_TEXT_VCENTER = 4;
constexpr uint32_t LCD_TEXT_BOTTOM = 8;
constexpr uint32_t LCD_TEXT_WORDBREAK = 16;
constexpr uint32_t LCD_WHITE = 0xFFFFFF;

class LcdControl {
public:
    LcdControl();
    virtual ~LcdControl();
    LcdControl(const LcdControl&) = delete;
    LcdControl& operator=(const LcdControl&) = delete;

    void SetOrigin(int x, int y) { m_x = x, m_y = y; }
    int OriginX() const { return m_x; }
    int OriginY() const { return m_y; }
    void MoveOrigin(int dx, int dy) { m_x += dx, m_y += dy; }
    // The content's size; the drawn area follows it.
    virtual void SetSize(int w, int h);
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    void SetInverted(bool inverted) { m_inverted = inverted; }
    bool IsInverted() const { return m_inverted; }
    void SetLogicalOrigin(int x, int y) { m_logicalX = x, m_logicalY = y; }
    int LogicalOriginX() const { return m_logicalX; }
    int LogicalOriginY() const { return m_logicalY; }
    void SetLogicalSize(int w, int h) { m_logicalW = w, m_logicalH = h; }
    int LogicalWidth() const { return m_logicalW; }
    int LogicalHeight() const { return m_logicalH; }
    void SetBackgroundMode(int mode) { m_bgMode = mode; }
    int BackgroundMode() const { return m_bgMode; }
    int ObjectKind() const { return m_kind; }
    void SetObjectKind(int kind) { m_kind = kind; }
    void SetForegroundColor(uint32_t rgb) { m_fg = rgb; }
    void SetBackgroundColor(uint32_t rgb) { m_bg = rgb; }

    // Draws at the context's origin (the control's, moved by its logical
    // origin), clipped to the control.
    virtual void Draw(const LcdDc& dc);
    virtual void Update(uint32_t tick) { (void)tick; }

    // Controls alive in the process.
    static int LiveCount();

protected:
    int m_w = 0, m_h = 0;
    int m_x = 0, m_y = 0;
    bool m_visible = true;
    bool m_inverted = false;
    int m_logicalX = 0, m_logicalY = 0;
    int m_logicalW = 0, m_logicalH = 0;
    int m_bgMode = LCD_BG_TRANSPARENT;
    int m_kind = LCD_KIND_PLAIN;
    uint32_t m_bg = 0;
    uint32_t m_fg = LCD_WHITE;
};

class LcdCollection : public LcdControl {
public:
    // Takes ownership; the control as a plain pointer.
    LcdControl* Add(std::unique_ptr<LcdControl> child);
    // The last child takes the removed one's place.
    void RemoveAt(size_t index);
    size_t Count() const { return m_children.size(); }
    LcdControl* At(size_t index) const { return m_children[index].get(); }
    void Draw(const LcdDc& dc) override;
    void Update(uint32_t tick) override;

protected:
    std::vector<std::unique_ptr<LcdControl>> m_children;
};

class LcdBitmap : public LcdControl {
public:
    // The image stays the caller's. False (nothing changes) for none.
    bool SetBitmap(const LcdImage* image);
    const LcdImage* Bitmap() const { return m_image; }
    void SetZoom(float zoom) { m_zoom = zoom; }
    void SetAlpha(bool alpha) { m_alpha = alpha; }
    void Draw(const LcdDc& dc) override;
    // Draws that went through the scaled path.
    unsigned ScaledDraws() const { return m_scaledDraws; }

private:
    const LcdImage* m_image = nullptr;
    float m_zoom = 1.0f;
    bool m_alpha = false;
    unsigned m_scaledDraws = 0;
};

class LcdPage : public LcdCollection {
public:
    explicit LcdPage(uint32_t tick);
    void StartTimer(uint32_t expiryMs, uint32_t tick);
    bool IsExpired() const;
    void SetBackground(const LcdImage* image) { m_background = image; }
    void SetBackgroundFill(uint32_t rgb) { m_backgroundFill = rgb, m_hasFill = true; }
    void Update(uint32_t tick) override;
    void Draw(const LcdDc& dc) override;
    virtual void ButtonDown(uint32_t bits) { (void)bits; }
    virtual void ButtonUp(uint32_t bits) { (void)bits; }

private:
    uint32_t m_startTick;
    uint32_t m_elapsed = 0;
    uint32_t m_expiry = 0xFFFFFFFF;
    const LcdImage* m_background = nullptr;
    uint32_t m_backgroundFill = 0;
    bool m_hasFill = false;
};

struct LcdFont {
    std::u16string face = u"Default";
    int points = 8;
    int weight = 400;
};

class LcdText : public LcdControl {
public:
    LcdText();
    // A text equal to the current one changes nothing.
    void SetText(const std::u16string& text);
    const std::u16string& Text() const { return m_text; }
    void SetFont(const LcdFont& font);
    const LcdFont& Font() const { return m_font; }
    void SetFormat(uint32_t bits) { m_format = bits, m_recalc = true; }
    uint32_t Format() const { return m_format; }
    void SetAlignment(uint32_t bits);
    void SetWordWrap(bool wrap);
    // The single-line width of the text (measured when marked).
    int TextWidth();
    void Draw(const LcdDc& dc) override;
    // How often the extents were measured.
    unsigned Recalculations() const { return m_recalculations; }

private:
    void Recalculate();
    std::vector<std::u16string> Lines(int width) const;

    std::u16string m_text;
    LcdFont m_font;
    uint32_t m_format = 0;
    bool m_recalc = true;
    int m_lineWidth = 0;
    int m_wrappedHeight = 0;
    unsigned m_recalculations = 0;
};

class LcdTextList : public LcdCollection {
public:
    LcdTextList(int maxLines, const LcdFont& font, uint32_t rgb);
    // An empty text adds nothing; a full list drops its first line.
    void AddLine(const std::u16string& text);
    void Clear() { m_children.clear(), m_relayout = true; }
    size_t LineCount() const { return Count(); }
    const std::u16string& Line(size_t i) const { return static_cast<LcdText*>(At(i))->Text(); }
    void Update(uint32_t tick) override;
    void Draw(const LcdDc& dc) override;
    void ScrollUp(int pixels);
    void ScrollDown(int pixels);
    void ScrollToEnd();
    void ScrollToStart();
    void Reset();
    int ContentY() const { return m_contentY; }
    int ContentHeight() const { return m_contentH; }
    bool IsFollowing() const { return m_follow; }

private:
    void Layout();
    int Bottom() const { return std::min(m_h - m_contentH, 0); }

    int m_maxLines;
    LcdFont m_font;
    uint32_t m_color;
    bool m_relayout = false;
    bool m_follow = true;
    int m_contentY = 0;
    int m_contentH = 0;
};

}  // namespace Device
