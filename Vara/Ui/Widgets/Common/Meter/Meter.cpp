// The typed amount meter.

#include "Vara/Ui/Widgets/Common/Meter/Meter.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"

namespace Ui {

namespace {

// Shows an amount with an icon, where a type number picks the icon, colour and tooltip name from a
// table and a size number picks one of three layouts. SetMeter is the entry point: it stores type
// and size, resolves what the table cannot supply (a currency given by the caller, or the favor
// item looked up in the content), then sets font, amount, mouse input and colour. Measuring,
// arranging and drawing later read the stored type and size together with the frame's styles.
// Missing content records are logged once and leave a meter without icon or name, while the amount
// still shows.
constexpr uint32_t METER_TEXT_STYLES = 0x30;
constexpr uint32_t METER_TEXT_DRAW_FLAGS = 16;
// Indexed by meter size; the inline style replaces all three with METER_FONT_INLINE.
constexpr int32_t METER_FONTS[METER_SIZES] = {3, 5, 5};
constexpr int32_t METER_FONT_INLINE = 11;

// An all-zero rectangle is a marker, not an empty area: the drawing code reads it as the whole
// texture.
constexpr Rect2f METER_WHOLE{0, 0, 0, 0};
// The side is that of the square texture, not of the box on screen, and the rectangle is in the
// texture's own units.
constexpr MeterIconLook MeterIcon(uint32_t file, float side, Rect2f rect = METER_WHOLE) {
    return MeterIconLook{file, Coord2f{side, side}, rect};
}
constexpr Rect2f MeterRect(float x0, float y0, float x1, float y1) { return Rect2f{x0, y0, x1, y1}; }

// The row number is the meter type, so rows must keep their order. Each holds the name's text id,
// one icon look for each size, and the text colour. Text id 0 means no name from the table and
// file 0 no icon from it. Row 0 also serves types out of range.
constexpr MeterTypeLook METER_TYPE_TABLE[METER_TYPES] = {
    {233229, {MeterIcon(196298, 16), MeterIcon(130120, 16), MeterIcon(130120, 32)}, 0xFF46DC4A},
    {0, {MeterIcon(0, 16), MeterIcon(0, 32), MeterIcon(0, 64)}, 0},
    {46357, {MeterIcon(197920, 16), MeterIcon(197918, 32, MeterRect(4, 4, 28, 28)), MeterIcon(197919, 128, MeterRect(16, 16, 112, 112))}, 0xFF5FA2FF},
    {333456, {MeterIcon(197923, 16), MeterIcon(197921, 32, MeterRect(4, 4, 28, 28)), MeterIcon(197922, 128, MeterRect(16, 16, 112, 112))},
     0xFFFFFFFF},
    {173623, {MeterIcon(196291, 64), MeterIcon(196291, 64), MeterIcon(196291, 64)}, 0xFFFFFFFF},
    {46240, {MeterIcon(196288, 16), MeterIcon(196288, 16), MeterIcon(196288, 64)}, 0xFFEB4DD2},
    {333316, {MeterIcon(197925, 32), MeterIcon(197925, 32), MeterIcon(197924, 128, MeterRect(16, 16, 112, 112))}, 0xFFFFFFFF},
    {333314, {MeterIcon(197928, 16), MeterIcon(197926, 32), MeterIcon(197927, 128, MeterRect(16, 16, 112, 112))}, 0xFFFFFFFF},
    {577460,
     {MeterIcon(198442, 128, MeterRect(32, 25, 96, 102)), MeterIcon(198442, 128, MeterRect(32, 25, 96, 102)), MeterIcon(198442, 128, MeterRect(32, 25, 96, 102))},
     0xFFFFFFFF},
    {333317, {MeterIcon(197931, 16), MeterIcon(197931, 16), MeterIcon(197930, 128, MeterRect(16, 16, 112, 112))}, 0xFFFFFFFF},
    {49670, {MeterIcon(198443, 64, MeterRect(8, 8, 56, 56)), MeterIcon(198443, 64, MeterRect(8, 8, 56, 56)), MeterIcon(198443, 64, MeterRect(8, 8, 56, 56))},
     0xFFFFFFFF},
    {237457, {MeterIcon(196300, 32, MeterRect(5, 5, 25, 25)), MeterIcon(196300, 32, MeterRect(10, 10, 20, 20)), MeterIcon(196299, 64, MeterRect(4, 4, 60, 60))},
     0xFFFFFFFF},
    {47597, {MeterIcon(610088, 16), MeterIcon(196285, 64), MeterIcon(196285, 64)}, 0xFFFFFFFF},
    {633330, {MeterIcon(781256, 32, MeterRect(0, 0, 16, 16)), MeterIcon(781256, 32), MeterIcon(781256, 32, MeterRect(0, 0, 64, 64))}, 0xFFFFFFFF},
    {631909, {MeterIcon(781255, 32), MeterIcon(781255, 32), MeterIcon(781255, 32)}, 0xFFFFFFFF},
    {0, {MeterIcon(0, 32, MeterRect(4, 4, 28, 28)), MeterIcon(0, 32, MeterRect(4, 4, 28, 28)), MeterIcon(0, 64)}, 0xFFFFFFFF},
};

// The count includes the terminator, so more than 1 means at least one character; the second test
// rejects a text that starts with the terminator.
bool MeterTextSet(const TArray<char16_t>& text) { return text.Count() > 1 && text[0]; }

// Each kind of missing record is reported once per run.
void MeterLogMissingOnce(bool* logged, const char* what) {
    if (*logged)
        return;
    *logged = true;
    LogPrintfA(LOG_ERROR, "meter: %s: the amount shows without icon or name", what);
}
// Shared by all meters, with one flag for each kind, so that a missing currency does not silence
// the report of a missing favor item.
bool s_meterLoggedCurrency = false, s_meterLoggedFavor = false;

}  // namespace

// GUID bytes in memory order.
const Guid METER_FAVOR_COLLECTION_GUID = [] {
    const uint8_t b[16] = {0x13, 0x35, 0x59, 0xd3, 0x24, 0x46, 0x62, 0x43,
                           0x99, 0xbc, 0x0b, 0xa7, 0xa1, 0x92, 0x65, 0xcd};
    Guid g;
    // Copied as raw bytes, so the array must match the Guid's layout in memory and not its printed
    // form.
    std::copy(b, b + 16, reinterpret_cast<uint8_t*>(&g));
    return g;
}();
const Guid METER_FAVOR_ITEM_GUID = [] {
    const uint8_t b[16] = {0xfb, 0xd2, 0x39, 0x0d, 0x28, 0x3b, 0x9c, 0x4c,
                           0xbf, 0x3d, 0x6f, 0x0a, 0x13, 0x0f, 0x19, 0xa2};
    Guid g;
    std::copy(b, b + 16, reinterpret_cast<uint8_t*>(&g));
    return g;
}();

// Lets both kinds of missing record be reported again.
void MeterForgetLogged() { s_meterLoggedCurrency = s_meterLoggedFavor = false; }

// Types past the table fall back to row 0, so the reference is valid for any number.
const MeterTypeLook& MeterGetTypeLook(uint32_t type) { return METER_TYPE_TABLE[type < METER_TYPES ? type : 0]; }

float MeterIconSide(uint32_t size) { return size == 0 ? 16.0f : size == 1 ? 32.0f : 64.0f; }

void Meter::OnCreate(void* createParam) {
    (void)createParam;
    // Only an empty text child is made here; type, size and amount come with SetMeter.
    const uint32_t text = FrameCreate(m_frameId, METER_TEXT_STYLES, METER_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(text, METER_TEXT_DRAW_FLAGS);
    FrameSetMouseInput(text, 0);
    FrameSetMouseInput(m_frameId, 0);
}

void Meter::OnDestroy() { CtlArtForget(m_frameId); }

void Meter::ResolveFavor() {
    // Cleared first, so that a failed lookup leaves no item from before.
    m_favorItem = nullptr;
    const Content::CContext* content = ContentContext();
    const void* collection = content ? content->FindByGuid(METER_FAVOR_COLLECTION_GUID) : nullptr;
    const void* item = content ? content->FindByGuid(METER_FAVOR_ITEM_GUID) : nullptr;
    // Both records must be found, although only the item is used afterwards for the name and the
    // icon.
    if (!collection || !item) {
        MeterLogMissingOnce(&s_meterLoggedFavor, "the favor collection or its item is not in the content");
        return;
    }
    m_favorItem = item;
    CtlCopyText(&m_currencyName, ItemIntDefName(item, nullptr, 1).words);
}

void Meter::SetMeter(uint32_t meterType, uint32_t meterSize, uint32_t amount, uint32_t max,
                     const MeterCurrency* currency) {
    ASSERTMSG(meterType < METER_TYPES, "meterType < METER_TYPES");
    ASSERTMSG(meterSize < METER_SIZES, "meterSize < METER_SIZES");
    // A bad type or size leaves the meter unchanged, so m_type and m_size stay usable as table
    // indexes.
    if (meterType >= METER_TYPES || meterSize >= METER_SIZES)
        return;
    m_type = meterType;
    m_size = meterSize;
    // A meter can be set again to another type, so the currency, item and name of the last one are
    // dropped before the new ones are resolved.
    m_hasCurrency = false;
    m_favorItem = nullptr;
    m_currencyName.Clear();
    if (m_type == METER_TYPE_CURRENCY) {
        if (currency) {
            // Copies the record, including its borrowed name pointer, which is cleared below once
            // the text itself is in m_currencyName.
            m_currency = *currency;
            m_hasCurrency = true;
            CtlCopyText(&m_currencyName, currency->name);
            // The caller's text is borrowed: the meter keeps its own copy.
            m_currency.name = nullptr;
        } else {
            MeterLogMissingOnce(&s_meterLoggedCurrency, "a currency the content lacks");
        }
    } else if (m_type == METER_TYPE_FAVOR) {
        ResolveFavor();
    }
    // Must come before SetAmount, which writes its own text here for the counted type; clearing
    // later would lose it.
    m_typeTooltip.Clear();
    if (const uint32_t id = MeterGetTypeLook(m_type).nameTextId)
        TextSetBufferStr(&m_typeTooltip, id);
    FrameInvalidate(m_frameId);
    CtlTextSetFont(Text(), FrameTestStyles(m_frameId, METER_STYLE_INLINE) ? METER_FONT_INLINE : METER_FONTS[m_size]);
    // Runs before UpdateMouse because the counted type gets its tooltip text here, and UpdateMouse
    // decides by whether there is one.
    SetAmount(amount, max);
    UpdateMouse();
    // A currency brings its own colour, or white when its record is missing; the other types take
    // theirs from the table.
    SetColor(m_type == METER_TYPE_CURRENCY ? (m_hasCurrency ? m_currency.color : 0xFFFFFFFF)
                                           : MeterGetTypeLook(m_type).color);
}

void Meter::SetColor(uint32_t color) {
    m_color = color;
    CtlTextSetColor(Text(), color);
}

void Meter::SetTooltip(const char16_t* codedText) {
    CtlCopyText(&m_tooltip, codedText);
    UpdateMouse();
}

// The mouse is on only while TooltipText finds something to show, so a change that can add or
// remove the text has to be followed by this call.
void Meter::UpdateMouse() { FrameSetMouseInput(m_frameId, TooltipText() ? 0x100u : 0u); }

void Meter::SetAmount(uint32_t amount, uint32_t max) {
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, METER_TEXT_AMOUNT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, amount)});
    CtlTextSetCodedText(Text(), text.Data());
    if (m_type == METER_TYPE_COUNTED_TOOLTIP) {
        // The second value's kind is not settled: the amount alone is coded.
        (void)max;
        // The counted type's tooltip contains the amount, so it is coded again with each new one.
        TextSetBufferStrWithParams(&m_typeTooltip, METER_TEXT_COUNTED_TOOLTIP,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, amount)});
    }
    FrameInvalidateMeasure(m_frameId);
}

// A text set through SetTooltip wins, then the currency's or item's name, then the type's text. An
// empty winner is skipped, so clearing the set tooltip brings the name back. The pointer refers to
// the meter's own arrays and lasts only until they are next changed.
const char16_t* Meter::TooltipText() const {
    if (MeterTextSet(m_tooltip))
        return m_tooltip.Data();
    // A currency's or the favor item's name.
    if (m_type == METER_TYPE_CURRENCY || m_type == METER_TYPE_FAVOR)
        return MeterTextSet(m_currencyName) ? m_currencyName.Data() : nullptr;
    return MeterTextSet(m_typeTooltip) ? m_typeTooltip.Data() : nullptr;
}

// Returns 0 when nothing is to be drawn: the style hides the icon, the currency or favor item is
// missing, or the table has no file.
uint32_t Meter::IconFile() const {
    if (FrameTestStyles(m_frameId, METER_STYLE_NO_ICON))
        return 0;
    if (m_type == METER_TYPE_CURRENCY)
        return m_hasCurrency ? m_currency.icon : 0;
    if (m_type == METER_TYPE_FAVOR) {
        const char16_t* icon = m_favorItem ? ItemIntDefIcon(m_favorItem, nullptr) : nullptr;
        return icon ? CtlArtFileId(icon) : 0;
    }
    return MeterGetTypeLook(m_type).sizes[m_size].file;
}

// Only the largest size puts icon and text one above the other, and the inline style brings it
// back to a single row.
bool Meter::Stacked() const { return m_size == 2 && !FrameTestStyles(m_frameId, METER_STYLE_INLINE); }

float Meter::IconWidth() const {
    return FrameTestStyles(m_frameId, METER_STYLE_NO_ICON) ? 0.0f : MeterIconSide(m_size);
}

// Stacked, a frame of 100 x 90 gives x = (100 - 64) / 2 = 18 and a box from 18, 26 to 82, 90. In a
// row, a frame of 60 x 20 at size 0 gives y = 2 and a box from 44, 2 to 60, 18, or from x = 0 with
// the icon at the left.
Rect2f Meter::IconBox(Coord2f frameSize) const {
    const float c = MeterIconSide(m_size);
    if (Stacked()) {
        const float x = (frameSize.x - c) / 2;
        return Rect2f{x, frameSize.y - c, x + c, frameSize.y};
    }
    const float y = (frameSize.y - c) / 2;
    return FrameTestStyles(m_frameId, METER_STYLE_ICON_LEFT) ? Rect2f{0, y, c, y + c}
                                                               : Rect2f{frameSize.x - c, y, frameSize.x, y + c};
}

void Meter::OnMeasure(FrameMeasureRecord* record) {
    const float gap = FrameTestStyles(m_frameId, METER_STYLE_WIDE_GAP) ? 5.0f : 2.0f;
    const float icon = IconWidth();
    // A text of 40 x 20 gives max(64, 40) = 64 wide and 20 + 64 + 2 = 86 high. IconBox then takes
    // y from 22 to 86, which leaves 20 for the text and 2 for the gap.
    if (Stacked()) {
        const Coord2f text = FrameMeasureOrZero(Text(), Coord2f{record->maxWidth, record->maxHeight});
        *record->nativeSize = Coord2f{std::max(icon, text.x), text.y + icon + gap};
        return;
    }
    const Coord2f text =
        FrameMeasureOrZero(Text(), Coord2f{std::max(0.0f, record->maxWidth - icon), record->maxHeight});
    // At size 1 a text of 40 x 14 gives 40 + 32 + 2 = 74 wide and 32 high. The full-width style
    // takes the whole width offered, whatever the text needs.
    const float width = FrameTestStyles(m_frameId, METER_STYLE_FULL_WIDTH) ? record->maxWidth : text.x + icon + gap;
    *record->nativeSize = Coord2f{width, std::max(icon, text.y)};
}

void Meter::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // The text goes to the side opposite the icon. It is placed in the whole content, not in what
    // the icon leaves, so the room between them comes from OnMeasure; a change to IconBox needs
    // the matching change here.
    const uint32_t flags = Stacked() ? FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_CENTER
                           : FrameTestStyles(m_frameId, METER_STYLE_ICON_LEFT)
                               ? FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_CENTER
                               : FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER;
    FrameMarginsParams none{};
    if (const uint32_t text = Text())
        FrameSetMargins(text, flags, &area, &none);
}

void Meter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        // Content is begun before the file is tested, so a meter that has no icon passes through
        // it too.
        CtlArtBeginContent(m_frameId);
        const uint32_t file = IconFile();
        if (!file)
            return;
        const MeterIconLook& look = MeterGetTypeLook(m_type).sizes[m_size];
        // The currency's own icon fills the box whole.
        const Coord2f texture = m_type == METER_TYPE_CURRENCY ? Coord2f{MeterIconSide(m_size), MeterIconSide(m_size)}
                                                              : look.texture;
        // Tests for the METER_WHOLE marker; a currency ignores the table's rectangle in any case.
        const bool whole = look.rect.x0 == 0 && look.rect.y0 == 0 && look.rect.x1 == 0 && look.rect.y1 == 0;
        const Rect2f part = whole || m_type == METER_TYPE_CURRENCY ? Rect2f{0, 0, texture.x, texture.y} : look.rect;
        Rect2f model;
        // The texture is always drawn in full, from 0 to 1 below, so the wanted part is not cut
        // out by texture coordinates. It acts only through the model rectangle, worked out from
        // the icon box, the texture's size and that part.
        UiMathRectMapSize(&model, IconBox(static_cast<const FrameContentRecord*>(in)->size), texture, part);
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(model);
        params.materialDims = texture;
        params.SetTextureRects(Rect2f{0, 0, 1, 1});
        CtlArtAddQuad(m_frameId, &params, METER_ICON_SHADER, &file, 1);
    } else if (msgId == FRAME_MSG_MOUSE_OVER) {
        // Looked up at the moment of hovering, so the tooltip shows the latest amount or name.
        const char16_t* tip = TooltipText();
        if (CtlMsgUnsigned(in) != 0 && tip)
            CtlTooltipCreateText(m_frameId, METER_CHILD_TOOLTIP, CtlTooltipText{tip, 0});
    }
}

void MeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<Meter>::Proc(hdr, in, out); }

}  // namespace Ui
