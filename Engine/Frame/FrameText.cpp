// Frame text: styles, line layout with its breaking rules, measuring, and
// coded text decoded for frames.

#include "Engine/Frame/FrameText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrLineBreak.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Text/TextDecode.h"

namespace {

// ---- break rules ----


// One bit per UTF-16 unit for each set and for the CJK ranges, so that the
// rule costs a few loads per position.
struct BreakTables {
    // 1024 words of 64 bits hold one bit for each of the 65536 values of a char16_t, so a lookup
    // needs no range check.
    uint64_t noAfter[1024] = {};
    uint64_t noBefore[1024] = {};
    uint64_t cjk[1024] = {};

    constexpr BreakTables() {
        for (char16_t ch : GR_NO_BREAK_AFTER)
            Set(noAfter, ch);
        for (char16_t ch : GR_NO_BREAK_BEFORE)
            Set(noBefore, ch);
        constexpr struct {
            uint32_t first, last;
        } CJK[] = {{0x3000, 0x9FAF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF00, 0xFFDC}};
        for (const auto& range : CJK)
            for (uint32_t ch = range.first; ch <= range.last; ++ch)
                Set(cjk, static_cast<char16_t>(ch));
    }
    // The upper ten bits pick the word and the lower six the bit: 0x3042 is bit 2 of word 193.
    static constexpr void Set(uint64_t* bits, char16_t ch) { bits[ch >> 6] |= uint64_t{1} << (ch & 63); }
    static bool Test(const uint64_t* bits, char16_t ch) { return (bits[ch >> 6] >> (ch & 63)) & 1; }
};
constinit const BreakTables BREAK_TABLES;

bool IsDash(char16_t ch) { return ch == u'-' || ch == 0x2010 || ch == 0x2013 || ch == 0x2014; }

}  // namespace

// Whether a line may break between a and b.
bool FrameTextCanBreak(char16_t a, char16_t b) {
    // The two tables come first and override the rules after them, so a character barred from
    // starting a line stays with the one before it even among CJK characters. After that a space
    // or control character as b, a dash as a, or a CJK character on either side allows the break;
    // two ASCII letters do not.
    if (BreakTables::Test(BREAK_TABLES.noBefore, b))
        return false;
    if (BreakTables::Test(BREAK_TABLES.noAfter, a))
        return false;
    if (b <= 0x20)
        return true;
    if (IsDash(a))
        return true;
    return BreakTables::Test(BREAK_TABLES.cjk, a) || BreakTables::Test(BREAK_TABLES.cjk, b);
}

namespace {

// ---- styles ----

constexpr FrameTextStyle BUILTIN_STYLE{0, 0, 0xFFFFFFFF, 0, 0};
constexpr FrameTextStyle EMPTY_SLOT{0, 0, 0xFFFFFFFF, 0, 0};

TArray<FrameTextStyle> s_styleData;
TArray<bool> s_registered;
int32_t s_defaultStyle = 0;

// A negative number means the default style, one past the end means the last, and a gap falls back
// to the nearest registered number below. With 0 and 4 registered, 3 gives style 0 and 9 gives
// style 4. Once the table is in use, number 0 has to be registered too, or a request in the gap
// above it fails the assertion.
FrameTextStyle LookUpStyle(int32_t style) {
    if (!s_styleData.Count())
        return BUILTIN_STYLE;
    if (style < 0)
        style = s_defaultStyle < 0 ? 0 : s_defaultStyle;
    unsigned index = std::min(static_cast<unsigned>(style), s_styleData.Count() - 1);
    while (index > 0 && !s_registered[index])
        --index;
    ASSERTMSG(s_registered[index] && (s_styleData[index].color >> 24) != 0, "s_styleData[style].color.a != 0");
    return s_styleData[index];
}

// ---- layout ----

struct Font {
    CGrFont* font = nullptr;
    float height = 0;
    uint32_t flags = 0;
    ~Font() {
        if (font)
            GrFontRelease(font);
    }
};

// The style's font from the font context, by its name; false when there is
// none.
bool StyleFont(const FrameTextStyle& style, Font* font) {
    FontContextGet()->GetFont(style.fontId, &font->font, &font->height, &font->flags);
    return font->font != nullptr;
}

uint32_t Effective(const char16_t* text, uint32_t length) {
    uint32_t n = 0;
    while (n < length && text[n])
        ++n;
    return n;
}

// At most one of the four bits may stay set. The order of the array decides which: 0x118 holds
// both 0x8 and 0x10 and becomes 0x108, with the unrelated 0x100 untouched.
uint32_t KeepOneDrawFlag(uint32_t flags) {
    constexpr uint32_t EXCLUSIVE[] = {0x1, 0x8, 0x40, 0x10};
    unsigned set = 0;
    for (uint32_t bit : EXCLUSIVE)
        set += (flags & bit) ? 1 : 0;
    if (set < 2)
        return flags;
    for (uint32_t bit : EXCLUSIVE) {
        if (flags & bit) {
            for (uint32_t other : EXCLUSIVE)
                if (other != bit)
                    flags &= ~other;
            break;
        }
    }
    return flags;
}

struct Line {
    uint32_t start;  // index into the laid-out text
    // The characters that are shown. The consumed count also takes in the white space swallowed at
    // the break, and the next line starts at start + consumed.
    uint32_t drawn;
    uint32_t consumed;
    float width;
};

struct Fitter {
    const char16_t* text;
    Font* font;
    uint32_t drawFlags;
    bool singleLine;

    float Measure(uint32_t start, uint32_t count, float maxWidth, uint32_t* fit) const {
        uint32_t chars = 0;
        float width = 0;
        GrFontMeasureText(font->font, text + start, count, maxWidth, font->height, drawFlags, &chars, &width);
        if (fit)
            *fit = chars;
        return width;
    }

    // Measures how much fits, then walks back from there to the nearest place where a break is
    // allowed. With "ab cd" and room for four characters, q goes from 4 down to 2, the space: two
    // characters are drawn, three are consumed and the next line starts at the c.
    Line Fit(uint32_t start, uint32_t remaining, float width, float indent) const {
        const char16_t* p = text + start;
        uint32_t fit = 0;
        const float fitWidth = Measure(start, remaining, std::fmax(width - indent, 0.0f), &fit);
        fit = std::min(fit, remaining);
        if (singleLine)
            return Line{start, fit, fit, fitWidth};
        uint32_t candidate = fit;
        bool lineFeed = false;
        for (uint32_t i = 0; i < fit; ++i) {
            if (p[i] == u'\n') {
                candidate = i;
                lineFeed = true;
                break;
            }
        }
        // Nothing has to be broken when the rest fits and holds no line feed. The test on fit
        // comes first so that p is not read past the given length.
        if (!lineFeed && (fit >= remaining || !p[candidate]))
            return Line{start, remaining, remaining, Measure(start, remaining, INFINITY, nullptr)};
        uint32_t q = candidate;
        bool allowed = false;
        for (;; --q) {
            // At 0 there is no character before, so only white space there counts as a break. It
            // is then consumed, which keeps the text moving.
            allowed = q == 0 ? p[0] <= 0x20 : FrameTextCanBreak(p[q - 1], p[q]);
            if (allowed || q == 0)
                break;
        }
        if (!allowed) {
            // Nothing fits behind the text already on this line. The empty line makes
            // FrameTextLayout try again from the same position on the next one, where the indent
            // is 0.
            if (indent > 0)
                return Line{start, 0, 0, 0};
            // A line without indent always moves on, even when not one
            // character fits its width.
            const uint32_t take = std::max<uint32_t>(candidate, 1);
            return Line{start, take, take, take == fit ? fitWidth : Measure(start, take, INFINITY, nullptr)};
        }
        // Just one white space character goes with the break. If the break falls on the second of
        // three spaces, the first is trimmed from the drawn part and the third opens the next
        // line.
        const uint32_t next = p[q] <= 0x20 ? q + 1 : q;
        uint32_t drawn = q;
        while (drawn > 0 && p[drawn - 1] <= 0x20)
            --drawn;
        const float w = drawn == fit ? fitWidth : Measure(start, drawn, INFINITY, nullptr);
        return Line{start, drawn, next, w};
    }
};

// Scratch for FrameTextLayout, shared by its calls. Line records given to a caller point into this
// copy when line feeds were replaced, so they hold only until the next such layout or the
// shutdown.
TArray<char16_t> s_singleLine(128);
TArray<Line> s_lines;

uint32_t MaxLines(float height, float lineHeight, bool singleLine) {
    if (singleLine)
        return 1;
    // Rounding lets the last line stand out by up to half its height: 24 over 16 gives 2 lines, 40
    // over 16 also 2, and 56 over 16 gives 4. The negated test sends NaN to 1, and the upper limit
    // guards the conversion, which is undefined for values too large for the type.
    const float ratio = height / lineHeight;
    if (!(ratio >= 1.5f))
        return 1;
    if (ratio >= 4.0e9f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(std::nearbyint(ratio));  // halves to the even number
}

FntColorValue ColorValue(uint32_t argb) {
    return FntColorValue{static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
                         static_cast<uint8_t>(argb >> 24)};
}

float SnapDown(float v) {
    const float pixel = FrameGetPixelSize();
    return std::nearbyint(v / pixel - 0.01f) * pixel;
}

// ---- decoding ----

struct DecodeRequest {
    uint32_t frameId;
    uint32_t userValue;
    TLink<DecodeRequest> link;
};

TList<DecodeRequest> s_requests(offsetof(DecodeRequest, link));

// What is needed from the request is copied out before the delete, and the delete comes before the
// message, so a handler that asks for another decode does not find this finished request. The
// frame is looked up by its id because it may be gone by now.
void OnDecoded(void* param, const char16_t* text) {
    DecodeRequest* request = static_cast<DecodeRequest*>(param);
    const uint32_t frameId = request->frameId;
    FrameTextDecodedRecord record{request->userValue, text};
    MemDelete(request);
    if (Frame* frame = FrameFromIdOrNull(frameId))
        FrameMsgSend(frame, FRAME_MSG_TEXT_DECODED, &record, nullptr);
}

void Cancel(DecodeRequest* request) {
    // The decoder is told first; otherwise it could still call OnDecoded with a deleted request.
    TextDecodeCancel(&OnDecoded, request);
    MemDelete(request);
}

}  // namespace

void FrameRegisterTextStyle(uint32_t style, uint32_t fontKey, uint32_t drawFlags, uint64_t fontId, uint32_t fontSize,
                            uint32_t color) {
    ASSERTMSG(color >> 24, "color.a != 0");
    while (s_styleData.Count() <= style) {
        s_styleData.Add(EMPTY_SLOT);
        s_registered.Add(false);
    }
    s_styleData[style] = FrameTextStyle{fontKey, drawFlags, color, fontId, fontSize};
    s_registered[style] = true;
}

void FrameSetDefaultTextStyle(int32_t style) { s_defaultStyle = style; }
FrameTextStyle FrameGetTextStyle(int32_t style) { return LookUpStyle(style); }

float FrameGetFontHeight(int32_t style) {
    const FrameTextStyle s = LookUpStyle(style);
    Font font;
    if (!StyleFont(s, &font))
        return 0;
    return font.height;
}

// Works in three passes: it settles text, font and flags, breaks the text into s_lines, then
// places the lines from the top down and fills the outputs asked for. Y grows upwards, so y1 is
// the top edge and y0 the bottom. The models added to the array carry references that the caller
// has to pass on or release.
void FrameTextLayout(const char16_t* text, uint32_t length, const Rect2f& rect, uint32_t layoutFlags, int32_t style,
                     uint32_t drawFlags, uint32_t color, FrameTextParams* params, TArray<GrModel*>* models) {
    ASSERTMSG(text, "text");
    ASSERTMSG(params || models, "params || models");
    const uint8_t pflags = params ? params->flags : 0;
    const bool singleLine = (layoutFlags & FRAME_TEXT_SINGLE_LINE) != 0;
    length = Effective(text, length);
    if (singleLine && std::find(text, text + length, u'\n') != text + length) {
        s_singleLine.Assign(text, length);
        s_singleLine.Add(0);
        for (char16_t& ch : s_singleLine)
            if (ch == u'\n')
                ch = u' ';
        text = s_singleLine.Data();
    }

    const FrameTextStyle s = LookUpStyle(style);
    Font font;
    // Without a font the outputs stay untouched, so a caller needs start values of its own, as
    // FrameMeasureText has for its bounds.
    if (!StyleFont(s, &font))
        return;
    ASSERTMSG(font.height > 0, "fontHeight");
    const float lineHeight =
        (pflags & FrameTextParams::HAS_LINE_SPACING) ? font.height * (1 + params->lineSpacing) : font.height;
    drawFlags = KeepOneDrawFlag(s.drawFlags | font.flags | drawFlags);
    // An alpha of 0 in the argument asks for the style's colour, which is why registering a style
    // demands a non-zero one.
    if (!(color >> 24))
        color = s.color;
    ASSERTMSG(color >> 24, "color.a");

    const bool hasFlow = (pflags & FrameTextParams::HAS_FLOW) && params->flow;
    float top = rect.y1;
    float indent = 0;
    // The flow carries the pen from one text to the next: flow[0] is how far from the left edge
    // the last one ended, and flow[1] is the offset from y1, which falls by a line height per new
    // line. After a left-aligned text that ended at 40, the next starts 40 in on the same line.
    if (hasFlow) {
        top = std::fmax(rect.y1 + params->flow[1], rect.y0);
        indent = params->flow[0];
    }
    const bool inverted = !(rect.x1 >= rect.x0 && top >= rect.y0);
    const float availW = inverted ? 0 : rect.x1 - rect.x0;
    const float availH = inverted ? 0 : top - rect.y0;
    const uint32_t maxLines = MaxLines(availH, lineHeight, singleLine);

    const Fitter fitter{text, &font, drawFlags, singleLine};
    s_lines.Clear();
    uint32_t pos = 0;
    while (pos < length && text[pos] && s_lines.Count() < maxLines) {
        const Line line = fitter.Fit(pos, length - pos, availW, s_lines.Count() ? 0 : indent);
        s_lines.Add(line);
        pos += line.consumed;
    }

    const uint32_t lines = s_lines.Count();
    if (pflags & FrameTextParams::WANT_LINES)
        params->lineData->GrowFor(params->lineData->Count() + lines);
    if ((pflags & FrameTextParams::WANT_CHARS) && params->chars)
        *params->chars = lines ? s_lines.Top().start + s_lines.Top().consumed : 0;
    // Starts inside out so that the first box replaces it. With no lines it stays that way, and
    // FrameMeasureText turns that into 0 x 0.
    Rect2f bounds{rect.x1, top, rect.x0, rect.y0};

    float y;
    // y is the lower edge of the first line. Three lines of 10 above y0 = 0 start at 20; centred
    // between 0 and 100 they start at 55 and cover 35 to 65. The inner condition keeps 0 - 1 from
    // wrapping round.
    if (layoutFlags & FRAME_TEXT_BOTTOM)
        y = rect.y0 + lineHeight * static_cast<float>(lines - (lines ? 1 : 0));
    else if (layoutFlags & FRAME_TEXT_CENTER_V)
        y = (top + rect.y0) / 2 + lineHeight * static_cast<float>(lines) / 2 - lineHeight;
    else
        y = top - lineHeight;
    y = std::fmin(y, top);

    const FntColorValue colour = ColorValue(color);
    for (uint32_t i = 0; i < lines; ++i) {
        const Line& line = s_lines[i];
        float x;
        if (layoutFlags & FRAME_TEXT_RIGHT)
            x = rect.x1 - line.width;
        else if (layoutFlags & FRAME_TEXT_CENTER_H)
            x = (rect.x0 + rect.x1) / 2 - line.width / 2;
        else
            x = rect.x0;
        if (hasFlow) {
            if (i == 0) {
                bounds.x0 = x;
                x += (layoutFlags & (FRAME_TEXT_CENTER_H | FRAME_TEXT_RIGHT)) == FRAME_TEXT_CENTER_H
                         ? params->flow[0] / 2
                         : params->flow[0];
            } else {
                params->flow[1] -= lineHeight;
            }
            params->flow[0] = x + line.width - rect.x0;
        }
        const Rect2f box{x, y, x + line.width, y + lineHeight};
        bounds = Rect2f{std::fmin(bounds.x0, box.x0), std::fmin(bounds.y0, box.y0), std::fmax(bounds.x1, box.x1),
                        std::fmax(bounds.y1, box.y1)};
        if (pflags & FrameTextParams::WANT_LINES)
            params->lineData->Add(FrameTextLine{text + line.start, line.drawn, line.consumed, box.x0, box.y0, box.x1,
                                                box.y1});
        if (models && lineHeight != 0 && line.drawn) {
            // Only the model and its clip move to whole pixels; the boxes and bounds reported to
            // the caller keep their exact values.
            const float bx = SnapDown(box.x0), by = SnapDown(box.y0);
            const FntRectF clip{bx, by, bx + line.width, by + lineHeight};
            const bool material = (pflags & FrameTextParams::HAS_MATERIAL) != 0;
            GrModel* model = GrFontCreateModel(font.font, text + line.start, line.drawn, font.height, bx, by, clip,
                                               colour, drawFlags, material ? params->materialByteCount : 0,
                                               material ? params->materialData : nullptr);
            if (model) {
                if (pflags & FrameTextParams::HAS_MODEL_PARAM)
                    GrModelSetFeatureConstant(model, params->modelParam);
                models->Add(model);
            }
        }
        y -= lineHeight;
    }
    if ((pflags & FrameTextParams::WANT_BOUNDS) && params->bounds)
        *params->bounds = bounds;
}

namespace {

// ---- texts kept between rebuilds ----

// A frame redrawn every update (a buff's clock) lays the same texts out
// again each time, and every layout takes new room on a glyph page that
// goes to the GPU. The texts a rebuild lays out without params (which
// would ask for outputs) stay with the frame until its next rebuild, which
// takes one back when everything the layout reads is the same: the
// characters, rectangle, flags, style, colour, the style's font and the
// pixel size.
struct KeptText {
    TArray<char16_t> text;
    Rect2f rect;
    uint32_t layoutFlags, drawFlags, color;
    FrameTextStyle style;
    CGrFont* font;  // one reference while kept, so that no other font takes its address
    float height, pixel;
    uint32_t fontFlags;
    TArray<GrModel*> models;  // one reference each

    // Leaves out the style fields that FrameTextLayout does not read, so a change to those alone
    // still finds the text. A NaN in the rectangle never matches and costs a new layout.
    bool Same(const KeptText& o) const {
        return text.Count() == o.text.Count() &&
               std::equal(text.Data(), text.Data() + text.Count(), o.text.Data()) && rect.x0 == o.rect.x0 &&
               rect.y0 == o.rect.y0 && rect.x1 == o.rect.x1 && rect.y1 == o.rect.y1 &&
               layoutFlags == o.layoutFlags && drawFlags == o.drawFlags && color == o.color &&
               style.drawFlags == o.style.drawFlags && style.color == o.style.color &&
               style.fontId == o.style.fontId && font == o.font && height == o.height && pixel == o.pixel &&
               fontFlags == o.fontFlags;
    }
    void Release() {
        for (GrModel* model : models)
            model->Release();
        models.Clear();
        if (font)
            GrFontRelease(font);
        font = nullptr;
    }
};

}  // namespace

struct FrameKeptTexts {
    // The last rebuild's, in their order: a rebuild that lays its texts out
    // in the same order finds each at `first`, the first not yet taken
    // back (a taken entry is left empty).
    TArray<KeptText> last;
    // Entries below it have been taken back. With A, B and C kept and B asked for first, it stays
    // at 0; when A follows, it moves on to 2.
    uint32_t first = 0;
    TArray<KeptText> next;  // this rebuild's
};

namespace {

Frame* s_rebuilding = nullptr;

void ReleaseAll(TArray<KeptText>* texts) {
    for (KeptText& kept : *texts)
        kept.Release();
    texts->Clear();
}

}  // namespace

void FrameTextRebuildBegin(Frame* frame) {
    s_rebuilding = frame;
    if (FrameKeptTexts* kept = frame->keptTexts) {
        // Normally empty already through FrameTextRebuildEnd. Releasing here covers a rebuild that
        // began and was not ended, and gives the swap an empty list to hand to next.
        ReleaseAll(&kept->last);
        std::swap(kept->last, kept->next);
        kept->first = 0;
    }
}

void FrameTextRebuildEnd(Frame* frame) {
    if (s_rebuilding == frame)
        s_rebuilding = nullptr;
    FrameKeptTexts* kept = frame->keptTexts;
    if (!kept)
        return;
    // What is left here was not taken back by this rebuild. A frame that kept nothing then gives
    // up the whole record.
    ReleaseAll(&kept->last);
    if (!kept->next.Count()) {
        MemDelete(kept);
        frame->keptTexts = nullptr;
    }
}

void FrameTextKeptRelease(Frame* frame) {
    if (s_rebuilding == frame)
        s_rebuilding = nullptr;
    if (FrameKeptTexts* kept = frame->keptTexts) {
        ReleaseAll(&kept->last);
        ReleaseAll(&kept->next);
        MemDelete(kept);
        frame->keptTexts = nullptr;
    }
}

void FrameAddContentText(uint32_t frameId, const char16_t* text, uint32_t length, const Rect2f& rect,
                         uint32_t layoutFlags, int32_t style, uint32_t drawFlags, uint32_t color,
                         FrameTextParams* params, uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    ASSERTMSG(text, "text");
    Frame* frame = FrameFromId(frameId);
    KeptText key{};
    const bool keep = !params && frame == s_rebuilding;
    if (keep) {
        const uint32_t n = Effective(text, length);
        key.text.Assign(text, n);
        key.rect = rect;
        key.layoutFlags = layoutFlags;
        key.drawFlags = drawFlags;
        key.color = color;
        key.style = LookUpStyle(style);
        Font font;
        if (StyleFont(key.style, &font)) {
            key.font = font.font;
            key.height = font.height;
            key.fontFlags = font.flags;
        }
        key.pixel = FrameGetPixelSize();
        if (!frame->keptTexts)
            frame->keptTexts = MemNew<FrameKeptTexts>(MemCategoryGetUI());
        FrameKeptTexts& kept = *frame->keptTexts;
        TArray<KeptText>& last = kept.last;
        for (uint32_t i = kept.first; i < last.Count(); ++i) {
            if (!last[i].models.Count() || !last[i].Same(key))
                continue;
            // Moving copies the raw font pointer, so the old entry has to be cleared by hand;
            // otherwise ReleaseAll would release the same font a second time. The empty model list
            // also marks the entry as taken.
            KeptText& taken = kept.next[kept.next.Add(std::move(last[i]))];
            last[i].models.Clear();
            last[i].font = nullptr;
            while (kept.first < last.Count() && !last[kept.first].models.Count())
                ++kept.first;
            // One reference stays with the kept entry, and the added one goes with the content
            // call.
            for (GrModel* model : taken.models)
                model->AddRef();
            FrameContentAddSnapped(frameId, taken.models.Count(), taken.models.Data(), layer);
            return;
        }
    }
    TArray<GrModel*> models;
    FrameTextLayout(text, length, rect, layoutFlags, style, drawFlags, color, params, &models);
    // A text without models is not kept, since an empty model list stands for a taken entry.
    if (!models.Count())
        return;
    if (keep) {
        for (GrModel* model : models)
            model->AddRef();
        if (key.font)
            GrFontAddRef(key.font);
        key.models = models;
        frame->keptTexts->next.Add(std::move(key));
    }
    FrameContentAddSnapped(frameId, models.Count(), models.Data(), layer);
}

void FrameAddContentText(uint32_t frameId, const FrameTextContent& content) {
    FrameAddContentText(frameId, content.text, content.length, content.rect, content.layoutFlags, -1,
                        content.drawFlags, 0, content.params, 6);
}

Coord2f FrameMeasureText(uint32_t frameId, const char16_t* text, uint32_t length, const Rect2f& rect,
                         uint32_t layoutFlags, int32_t style, uint32_t drawFlags, const FrameTextParams* params) {
    ASSERTMSG(frameId, "frameId");
    ASSERTMSG(text, "text");
    // The copy protects the caller's flags and bounds pointer, but flow, line list and character
    // count are still written through the caller's pointers if the flags ask for them.
    FrameTextParams copy = params ? *params : FrameTextParams{};
    Rect2f bounds{0, 0, 0, 0};
    copy.flags |= FrameTextParams::WANT_BOUNDS;
    copy.bounds = &bounds;
    FrameTextLayout(text, length, rect, layoutFlags, style, drawFlags, 0, &copy, nullptr);
    if (!(bounds.x1 > bounds.x0 && bounds.y1 > bounds.y0))
        return Coord2f{0, 0};
    return Coord2f{bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

void FrameDecodeText(uint32_t frameId, TextCoded coded, uint32_t userValue) {
    ASSERTMSG(coded.words, "string");
    FrameFromId(frameId);
    // At most one request is open for a frame and user value. A newer one replaces it, so an older
    // text cannot arrive late. The loop has to stop after Cancel because r is deleted.
    for (DecodeRequest* r = s_requests.Head(); r; r = s_requests.Next(r)) {
        if (r->frameId == frameId && r->userValue == userValue) {
            Cancel(r);
            break;
        }
    }
    DecodeRequest* request = MemNew<DecodeRequest>(MemCategoryGetUI());
    request->frameId = frameId;
    request->userValue = userValue;
    s_requests.InsertTail(request);
    TextDecodeAsync(coded, &OnDecoded, request);
}

uint32_t FrameGetPendingDecodeCount() {
    uint32_t count = 0;
    for (DecodeRequest* r = s_requests.Head(); r; r = s_requests.Next(r))
        ++count;
    return count;
}

void FrameTextCancelFrame(uint32_t frameId) {
    for (DecodeRequest* r = s_requests.Head(); r;) {
        DecodeRequest* next = s_requests.Next(r);
        if (r->frameId == frameId)
            Cancel(r);
        r = next;
    }
}

void FrameTextShutdown() {
    // The loop depends on the delete in Cancel taking the request off the list. Once the style
    // arrays are freed below, LookUpStyle answers with the built-in style.
    while (DecodeRequest* r = s_requests.Head())
        Cancel(r);
    s_singleLine.Free();
    s_lines.Free();
    s_styleData.Free();
    s_registered.Free();
    s_defaultStyle = 0;
    FontContextGet()->FlushCache();
}
