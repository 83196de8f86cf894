// The money meter and its coin icons.

#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace Ui {

namespace {

// Shows one copper amount as gold, silver and copper numbers with a coin icon after each, as a
// frame with six children. MoneyMeterSplit turns amount and style bits into three counts and three
// shown flags. SetAmount writes them into the children and invalidates the layout, so that
// OnMeasure and OnArrange, which read back which children are shown, follow the new state. Each
// coin is a MoneyMeterIcon frame, told its coin by message and drawing one textured quad in its
// content pass.
constexpr uint32_t MONEY_TEXT_NUMBER = 49780;
// Index 0 is gold, 1 silver and 2 copper here, in the coin table below and in MoneyMeterUnits, so
// the orders must change together.
constexpr uint32_t MONEY_UNIT_COLORS[3] = {MONEY_GOLD_COLOR, MONEY_SILVER_COLOR, MONEY_COPPER_COLOR};
constexpr uint32_t MONEY_UNIT_COINS[3] = {MONEY_COIN_GOLD, MONEY_COIN_SILVER, MONEY_COIN_COPPER};
constexpr float MONEY_UNIT_SPACE = 5;
constexpr float MONEY_SLOT_LARGE = 49.090909f, MONEY_SLOT = 38.181818f;

// Gives even child codes to texts and odd ones to icons, matching MoneyMeterChild: silver is unit
// 1, so its text is 2 and its icon 3. Code 6 is the first one free and goes to the tooltip.
uint32_t TextCode(uint32_t unit) { return unit * 2; }
uint32_t IconCode(uint32_t unit) { return unit * 2 + 1; }

}  // namespace

// Splits the amount, optionally folds it into one unit, then decides which units show. An amount
// of 0 still shows a copper 0 under every style.
MoneyMeterUnits MoneyMeterSplit(uint32_t amount, uint32_t style) {
    const UiCoins coins = UiCommonCoinsSplit(amount);
    uint32_t gold = coins.gold, silver = coins.silver, copper = coins.copper;
    // Folds upwards units into the smallest one that isn't zero. For 1 gold, 23 silver, 45 copper,
    // silver first becomes 123 and gold 0, then copper becomes 45 + 0 + 12300 = 12345. Clearing
    // gold in the first step keeps it from being counted twice in the second. With no copper the
    // result is 123 silver, and gold alone stays gold.
    if (style & MONEY_METER_STYLE_SINGLE_UNIT) {
        if (silver) {
            silver += gold * 100;
            gold = 0;
        }
        if (copper) {
            copper += gold * 10000 + silver * 100;
            silver = gold = 0;
        }
    }
    const bool a = (style & (MONEY_METER_STYLE_HIDE_ZEROS | MONEY_METER_STYLE_SINGLE_UNIT)) != 0;
    // True while the 0x400 bit is clear, and then leading zeros are dropped: 45 copper shows
    // copper alone, but 1 gold 0 silver 5 copper keeps its silver 0. With that bit set and no
    // other, zero gold and zero silver both stay visible.
    const bool b = !(style & MONEY_METER_STYLE_HIDE_ZERO_GOLD_SILVER) || (style & MONEY_METER_STYLE_SINGLE_UNIT);
    MoneyMeterUnits out{{gold, silver, copper}, {true, true, true}};
    if (copper == 0 && a && (gold || silver))
        out.shown[2] = false;
    if (silver == 0 && (a || (b && gold == 0)))
        out.shown[1] = false;
    if (gold == 0 && (a || b))
        out.shown[0] = false;
    // Comes last because it overrides all the flags decided above, using the counts left after
    // folding.
    if (style & MONEY_METER_STYLE_ONLY_NONZERO) {
        out.shown[0] = gold != 0;
        out.shown[1] = silver != 0;
        out.shown[2] = copper != 0 || (!gold && !silver);
    }
    return out;
}

// ---- meter ----

void MoneyMeter::OnCreate(void* createParam) {
    const uint32_t style = FrameTestStyles(m_frameId, MONEY_METER_STYLE_LARGE | MONEY_METER_STYLE_MEDIUM);
    // The icon reads 0x200 and 0x400 in its own OnCreate to pick its size, so these bits must
    // agree with MoneyMeterIcon. Large wins when both meter styles are set.
    const uint32_t iconStyle = (style & MONEY_METER_STYLE_LARGE)    ? 0x230u
                               : (style & MONEY_METER_STYLE_MEDIUM) ? 0x430u
                                                                    : 0x30u;
    for (uint32_t unit = 0; unit < 3; ++unit) {
        const uint32_t text = FrameCreate(m_frameId, 0x30, TextCode(unit), CtlTextProc, nullptr);
        FrameSetDepth(text, static_cast<int>(TextCode(unit)));
        FrameSetMouseInput(text, 0);
        CtlTextSetDrawFlags(text, 16);
        CtlTextSetColor(text, MONEY_UNIT_COLORS[unit]);
        FrameShow(text, false);
        const uint32_t icon = FrameCreate(m_frameId, iconStyle, IconCode(unit), MoneyMeterIconProc, nullptr);
        FrameSetDepth(icon, static_cast<int>(IconCode(unit)));
        const uint32_t coin = MONEY_UNIT_COINS[unit];
        FrameSendMsg(icon, MONEY_METER_ICON_MSG_SET_TYPE, const_cast<uint32_t*>(&coin), nullptr);
        FrameShow(icon, false);
    }
    // The children must exist before this call, which fills them in and shows the wanted units.
    // Without a create parameter the meter starts at 0.
    SetAmount(createParam ? *static_cast<const uint32_t*>(createParam) : 0);
}

void MoneyMeter::SetAmount(uint32_t amount) {
    m_amount = amount;
    const MoneyMeterUnits units = MoneyMeterSplit(amount, FrameTestStyles(m_frameId, 0xFFFFFFFFu));
    // Hidden units get their text too. Text and icon of a unit are always shown or hidden
    // together, which lets the layout test the text alone.
    for (uint32_t unit = 0; unit < 3; ++unit) {
        CtlTextSetCodedText(Child(TextCode(unit)),
                            TextEncodeStrWithParams(MONEY_TEXT_NUMBER, {TextParam::Number(1, units.count[unit])}).words);
        FrameShow(Child(TextCode(unit)), units.shown[unit]);
        FrameShow(Child(IconCode(unit)), units.shown[unit]);
    }
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// The override height makes a square box for every coin and bypasses the icon's own measure; 0
// means no override.
Coord2f MoneyMeter::IconSize(uint32_t unit, Coord2f limits) const {
    if (m_overrideHeight > 0)
        return Coord2f{m_overrideHeight, m_overrideHeight};
    return FrameMeasure(Child(IconCode(unit)), limits);
}

void MoneyMeter::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limits{record->maxWidth, record->maxHeight};
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFFFFFFu);
    const float gap = (style & MONEY_METER_STYLE_WIDE_GAP) ? 5.0f : 2.0f;
    float width = 0, height = 0;
    for (uint32_t unit = 0; unit < 3; ++unit) {
        if (!FrameIsShown(Child(TextCode(unit))))
            continue;
        const Coord2f text = FrameMeasure(Child(TextCode(unit)), limits);
        const Coord2f icon = IconSize(unit, limits);
        height = std::max({height, text.y, icon.y});
        width += text.x + gap + icon.x + (unit > 0 ? MONEY_UNIT_SPACE : 0);
    }
    // Fixed slots replace the summed width, while the height still comes from the shown units. The
    // totals are 2 * 49.090909 + 81.818182 = 180 for large and medium, and 2 * 38.181818 +
    // 63.636364 = 140 otherwise.
    if (!(style & MONEY_METER_STYLE_PACKED))
        width = (style & (MONEY_METER_STYLE_LARGE | MONEY_METER_STYLE_MEDIUM)) ? 2 * MONEY_SLOT_LARGE + 81.818182f
                                                                              : 2 * MONEY_SLOT + 63.636364f;
    *record->nativeSize = Coord2f{width, height};
}

// Lays units out from the right edge, icon before number, because each placement consumes its
// width from the area and the next child lands to its left.
void MoneyMeter::OnArrange(FrameArrangeRecord* record) {
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFFFFFFu);
    const float gap = (style & MONEY_METER_STYLE_WIDE_GAP) ? 5.0f : 2.0f;
    const float slot = (style & (MONEY_METER_STYLE_LARGE | MONEY_METER_STYLE_MEDIUM)) ? MONEY_SLOT_LARGE : MONEY_SLOT;
    Rect2f area = record->content;
    const Coord2f limits{record->width, record->height};
    constexpr uint32_t PLACE = FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_CONSUME_HORIZONTAL;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t unit = 2 - i;  // copper, silver, gold
        if (FrameIsShown(Child(TextCode(unit)))) {
            const Coord2f icon = IconSize(unit, limits);
            FrameMarginsParams iconParams{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                                          icon.x, icon.y};
            FrameSetMargins(Child(IconCode(unit)), PLACE, &area, &iconParams);
            FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &area, gap);
            FrameMarginsParams textParams{};
            FrameSetMargins(Child(TextCode(unit)), PLACE, &area, &textParams);
            FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &area, MONEY_UNIT_SPACE);
        }
        // Moves the right edge to the next slot even when this unit is hidden, so columns line up
        // between meters. At width 140, silver ends at 101.8 and gold at 63.6, which leaves gold
        // the wider remainder counted in OnMeasure.
        if (!(style & MONEY_METER_STYLE_PACKED) && i < 2)
            area.x1 = record->content.x0 + record->width - slot * static_cast<float>(i + 1);
    }
}

void MoneyMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case MONEY_METER_MSG_SET_AMOUNT:
        SetAmount(CtlMsgUnsigned(in));
        break;
    case MONEY_METER_MSG_SET_COLOR: {
        // A null pointer counts as 0, so both bring back the unit colours. m_colors is kept in
        // step because GetUnitColor answers from it.
        const uint32_t color = in ? *static_cast<const uint32_t*>(in) : 0;
        for (uint32_t unit = 0; unit < 3; ++unit) {
            m_colors[unit] = color ? color : MONEY_UNIT_COLORS[unit];
            CtlTextSetColor(Child(TextCode(unit)), m_colors[unit]);
        }
        break;
    }
    case MONEY_METER_MSG_SET_FONT:
        for (uint32_t unit = 0; unit < 3; ++unit)
            CtlTextSetFont(Child(TextCode(unit)), static_cast<int32_t>(CtlMsgUnsigned(in)));
        break;
    case MONEY_METER_MSG_SET_TOOLTIP:
        CtlCopyText(&m_tooltip, static_cast<const char16_t*>(in));
        break;
    case MONEY_METER_MSG_SET_OVERRIDE_HEIGHT:
        // The value must be above 0, since IconSize takes 0 as a request to measure the icons
        // again.
        ASSERTMSG(in && *static_cast<const float*>(in) > 0.0f, "0.0f < overrideHeight");
        m_overrideHeight = in ? *static_cast<const float*>(in) : 0;
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
        break;
    default:
        break;
    }
}

void MoneyMeter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // Opens only when the pointer enters (a nonzero value) and the stored text holds more than one
    // element.
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in) && m_tooltip.Count() > 1)
        CtlTooltipCreateText(m_frameId, 6, CtlTooltipText{m_tooltip.Data(), 0});
}

void MoneyMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<MoneyMeter>::Proc(hdr, in, out); }

// ---- coin icon ----

void MoneyMeterIcon::OnCreate(void* createParam) {
    (void)createParam;
    // Neither bit leaves the member defaults, a 16 x 16 box over a 32 x 32 texture. The 0x400 icon
    // draws a 64 x 64 texture at half size.
    if (FrameTestStyles(m_frameId, 0x200)) {
        m_size = Coord2f{64, 64};
        m_texture = Coord2f{64, 64};
    } else if (FrameTestStyles(m_frameId, 0x400)) {
        m_size = Coord2f{32, 32};
        m_texture = Coord2f{64, 64};
    }
    FrameSetMouseInput(m_frameId, 0);
}

void MoneyMeterIcon::OnDestroy() { CtlArtForget(m_frameId); }

void MoneyMeterIcon::SetType(uint32_t coin) {
    // MoneyCoin runs copper 0, gold 1, silver 2, so silver is the upper bound of the file table.
    // This isn't the meter's unit order, hence MONEY_UNIT_COINS. A value beyond the bound leaves
    // the current file in place.
    ASSERTMSG(coin <= MONEY_COIN_SILVER, "No valid case for switch variable 'type'");
    if (coin <= MONEY_COIN_SILVER)
        m_file = MONEY_COIN_FILES[coin];
    FrameInvalidate(m_frameId);
}

void MoneyMeterIcon::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{std::min(m_size.x, record->maxWidth), std::min(m_size.y, record->maxHeight)};
}

void MoneyMeterIcon::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    // Has the same number, 78, as the meter's SET_COLOR, and both take a const uint32_t*. Which
    // one is meant depends solely on the frame that receives it, so colour messages must go to the
    // meter.
    case MONEY_METER_ICON_MSG_SET_TYPE:
        ASSERTMSG(in, "in");
        if (in)
            SetType(*static_cast<const uint32_t*>(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void MoneyMeterIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // The cast of in below holds for the content message alone, so other messages have to leave
    // here.
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    params.materialDims = m_texture;
    CtlArtAddQuad(m_frameId, &params, 2, &m_file, 1);
}

void MoneyMeterIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<MoneyMeterIcon>::Proc(hdr, in, out);
}

}  // namespace Ui
