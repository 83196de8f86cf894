#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Dialog/Dialog.h"
#include "Services/Compress/CmpApi.h"

namespace {

constexpr uint32_t BLACK = 0xFF000000;

uint32_t Shade(uint32_t colour, int delta) {
    uint32_t out = colour & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        int channel = static_cast<int>((colour >> shift) & 0xFF) + delta;
        channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
        out |= static_cast<uint32_t>(channel) << shift;
    }
    return out;
}

uint32_t Halve(uint32_t colour) { return (colour & 0xFF000000) | ((colour >> 1) & 0x7F7F7F); }

WinRect Inset(const WinRect& r, int32_t by) { return WinRect{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void Edge(DialogPaint& paint, const WinRect& r, int32_t top, int32_t left, int32_t bottom, int32_t right,
          uint32_t colour) {
    DialogDialog* dialog = paint.dialog;
    if (top)
        dialog->BlendRect(paint, WinRect{r.left, r.top, r.right, r.top + top}, colour);
    if (left)
        dialog->BlendRect(paint, WinRect{r.left, r.top + top, r.left + left, r.bottom}, colour);
    if (bottom)
        dialog->BlendRect(paint, WinRect{r.left, r.bottom - bottom, r.right, r.bottom}, colour);
    if (right)
        dialog->BlendRect(paint, WinRect{r.right - right, r.top, r.right, r.bottom - bottom}, colour);
}

// Every second pixel of the rectangle's outline, in black.
void Dotted(DialogPaint& paint, const WinRect& r) {
    unsigned row = 0;
    for (int32_t x = r.left; x < r.right; x += 2) {
        paint.dialog->BlendRect(paint, WinRect{x, r.top, x + 1, r.top + 1}, BLACK);
        paint.dialog->BlendRect(paint, WinRect{x, r.bottom - 1, x + 1, r.bottom}, BLACK);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2, ++row) {
        paint.dialog->BlendRect(paint, WinRect{r.left, y, r.left + 1, y + 1}, BLACK);
        paint.dialog->BlendRect(paint, WinRect{r.right - 1, y, r.right, y + 1}, BLACK);
    }
}

// 5:6:5 to 8 bits per channel, repeating the high bits, as 0xFFRRGGBB.
uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 0x1F;
    const uint32_t g = (c >> 5) & 0x3F;
    const uint32_t b = c & 0x1F;
    return 0xFF000000 | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        out |= ((wa * ca + wb * cb + div / 2) / div) << shift;
    }
    return out;
}

}  // namespace

// ---- Base ----

DialogControl::DialogControl(uint32_t id, const WinRect& rect, uint32_t flags)
    : m_flags(flags),
      m_id(id),
      m_rect(rect),
      m_width(rect.right - rect.left),
      m_height(rect.bottom - rect.top) {}

void DialogControl::SetData(const void* bytes, uint32_t size) {
    if (!size) {
        m_data.Free();
        return;
    }
    m_data.SetCount(size);
    if (bytes)
        MemCopy(m_data.Data(), bytes, size);
}

const char* DialogControl::GetText() const {
    return m_data.Count() && m_data[m_data.Count() - 1] == 0 ? reinterpret_cast<const char*>(m_data.Data()) : "";
}

// ---- Fill, frame ----

DialogFill::DialogFill(const WinRect& rect, uint32_t colour) : DialogControl(0, rect, 0), m_colour(colour) {}

void DialogFill::Draw(DialogPaint& paint) { paint.dialog->BlendRect(paint, m_rect, m_colour); }

DialogFrame::DialogFrame(const WinRect& rect, uint32_t colour) : DialogControl(0, rect, 0), m_colour(colour) {}

void DialogFrame::Draw(DialogPaint& paint) { Edge(paint, m_rect, 2, 2, 2, 2, m_colour); }

// ---- Button ----

DialogButton::DialogButton(uint32_t id, const WinRect& rect, uint32_t flags, uint32_t face, uint32_t textColour,
                           const char* text)
    : DialogControl(id, rect, flags | DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP), m_face(face), m_textColour(textColour) {
    SetData(text, text ? StrLen(text) + 1 : 0);
}

void DialogButton::Draw(DialogPaint& paint) {
    if (m_width < 2 || m_height < 2)
        return;
    const bool pressed = m_flags & DIALOG_FLAG_PRESSED;
    const bool target = m_flags & DIALOG_FLAG_ENTER_TARGET;
    const WinRect bevel = target ? Inset(m_rect, 1) : m_rect;
    paint.dialog->BlendRect(paint, bevel, m_face);
    const uint32_t light = Shade(m_face, pressed ? -64 : 64);
    const uint32_t dark = Shade(m_face, -64);
    const uint32_t darker = Halve(dark);
    const int32_t topLeft = pressed ? (target ? 1 : 2) : 1;
    const int32_t bottomRight = pressed && target ? 1 : 2;
    Edge(paint, bevel, topLeft, topLeft, 0, 0, light);
    // The outer line of the bottom-right edge is the darker shade.
    Edge(paint, bevel, 0, 0, 1, 1, darker);
    if (bottomRight > 1)
        Edge(paint, Inset(bevel, 1), 0, 0, 1, 1, dark);
    if (target)
        Edge(paint, m_rect, 1, 1, 1, 1, BLACK);
    WinRect textRect = m_rect;
    if (pressed)
        textRect = WinRect{m_rect.left + 1, m_rect.top + 1, m_rect.right + 1, m_rect.bottom + 1};
    paint.dialog->DrawTextFormat(paint, m_textColour, textRect, DIALOG_TEXT_CENTER | DIALOG_TEXT_VCENTER, GetText());
    if ((m_flags & DIALOG_FLAG_FOCUS) && m_width > 8 && m_height > 8)
        Dotted(paint, Inset(m_rect, 4));
}

// ---- Text and link ----

DialogText::DialogText(const WinRect& rect, uint32_t colour, uint32_t format, const char* text)
    : DialogControl(0, rect, 0), m_colour(colour), m_format(format) {
    SetData(text, text ? StrLen(text) + 1 : 0);
}

void DialogText::Draw(DialogPaint& paint) { paint.dialog->DrawTextFormat(paint, m_colour, m_rect, m_format, GetText()); }

DialogLink::DialogLink(uint32_t id, const WinRect& rect, uint32_t colour, uint32_t hoverColour, uint32_t format,
                       const char* text)
    : DialogControl(id, rect, DIALOG_FLAG_BUTTON | DIALOG_FLAG_FOLLOWS_MOUSE | DIALOG_FLAG_TAB_STOP),
      m_colour(colour),
      m_hoverColour(hoverColour),
      m_format(format | DIALOG_TEXT_UNDERLINE) {
    SetData(text, text ? StrLen(text) + 1 : 0);
}

void DialogLink::Draw(DialogPaint& paint) {
    const uint32_t colour = (m_flags & DIALOG_FLAG_HOVER) ? m_hoverColour : m_colour;
    paint.dialog->DrawTextFormat(paint, colour, m_rect, m_format, GetText());
    if (!(m_flags & DIALOG_FLAG_FOCUS))
        return;
    const unsigned font = paint.dialog->FontOfFormat(paint, m_format);
    const int32_t width = paint.dialog->TextWidth(font, GetText());
    const int32_t height = paint.dialog->FontHeight(font);
    Dotted(paint, WinRect{m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height});
}

// ---- Image ----

DialogImage::DialogImage(const WinRect& rect, const DialogImageDesc& image)
    : DialogControl(0, rect, 0), m_blocksWide(image.width / 4), m_blocksHigh(image.height / 4), m_valid(false) {
    const uint64_t needed = uint64_t{m_blocksWide} * m_blocksHigh * 8;
    if (!m_blocksWide || !m_blocksHigh || image.bytes < needed || !image.compressed)
        return;
    SetData(nullptr, image.bytes);
    m_valid = CmpDecompress(m_data.Data(), image.bytes, image.compressed, image.compressedBytes, nullptr, 0);
    if (!m_valid)
        m_data.Free();
}

void DialogImage::Draw(DialogPaint& paint) {
    if (!m_valid)
        return;
    const int32_t width = paint.dialog->GetWidth();
    const int32_t height = paint.dialog->GetHeight();
    for (int32_t by = 0; by * 4 < m_height; ++by) {
        for (int32_t bx = 0; bx * 4 < m_width; ++bx) {
            // The picture tiles: its block at the same position, wrapped.
            const uint8_t* block =
                m_data.Data() + (static_cast<uint32_t>(by) % m_blocksHigh * m_blocksWide + static_cast<uint32_t>(bx) % m_blocksWide) * 8;
            const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
            const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
            uint32_t colours[4];
            colours[0] = Expand565(c0);
            colours[1] = Expand565(c1);
            if (c0 > c1) {
                colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
                colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
            } else {
                colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
                colours[3] = 0;  // transparent
            }
            const uint32_t indices = block[4] | (block[5] << 8) | (block[6] << 16) | (uint32_t{block[7]} << 24);
            for (int32_t py = 0; py < 4; ++py) {
                const int32_t y = m_rect.top + by * 4 + py;
                if (y < 0 || y >= height || y >= m_rect.bottom)
                    continue;
                for (int32_t px = 0; px < 4; ++px) {
                    const int32_t x = m_rect.left + bx * 4 + px;
                    if (x < 0 || x >= width || x >= m_rect.right)
                        continue;
                    const uint32_t colour = colours[(indices >> (2 * (py * 4 + px))) & 3];
                    if (!(colour >> 24))
                        continue;
                    uint8_t* pixel = paint.bits + (static_cast<size_t>(y) * paint.rowWidth + static_cast<size_t>(x)) * 3;
                    pixel[0] = colour & 0xFF;
                    pixel[1] = (colour >> 8) & 0xFF;
                    pixel[2] = (colour >> 16) & 0xFF;
                }
            }
        }
    }
}

// ---- Pattern and progress ----

DialogPattern::DialogPattern(const WinRect& rect, const uint32_t* colours, unsigned count) : DialogControl(0, rect, 0) {
    ASSERTMSG(count, "patternCount");
    SetData(colours, count * 4);
}

void DialogPattern::Draw(DialogPaint& paint) {
    const unsigned count = m_data.Count() / 4;
    if (!count)
        return;
    const int32_t width = paint.dialog->GetWidth();
    const int32_t height = paint.dialog->GetHeight();
    for (int32_t y = m_rect.top < 0 ? 0 : m_rect.top; y < m_rect.bottom && y < height; ++y) {
        unsigned index = 0;
        for (int32_t x = m_rect.left; x < m_rect.right && x < width; ++x, index = (index + 1) % count) {
            if (x < 0)
                continue;
            uint32_t colour;
            MemCopy(&colour, m_data.Data() + index * 4, 4);
            uint8_t* pixel = paint.bits + (static_cast<size_t>(y) * paint.rowWidth + static_cast<size_t>(x)) * 3;
            pixel[0] = colour & 0xFF;
            pixel[1] = (colour >> 8) & 0xFF;
            pixel[2] = (colour >> 16) & 0xFF;
        }
    }
}

DialogProgress::DialogProgress(const WinRect& rect, uint32_t colour, uint32_t value)
    : DialogControl(0, rect, 0), m_colour(colour) {
    SetData(&value, 4);
}

void DialogProgress::Draw(DialogPaint& paint) {
    uint32_t value = 0;
    if (m_data.Count() >= 4)
        MemCopy(&value, m_data.Data(), 4);
    if (value > DIALOG_PROGRESS_FULL)
        value = DIALOG_PROGRESS_FULL;
    const int32_t filled = static_cast<int32_t>(static_cast<int64_t>(m_width) * value / DIALOG_PROGRESS_FULL);
    paint.dialog->BlendRect(paint, WinRect{m_rect.left, m_rect.top, m_rect.left + filled, m_rect.bottom}, m_colour);
}
