// The icon edit meter and the money edit meter.

#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"

#include <algorithm>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

// Lets the user type a bounded number, or a copper amount split over three such fields. A change
// in the edit box reaches IconEditMeter's Read, which parses and clamps the text, stores the value
// and notifies the owner; in the money meter that notification runs Join, which collects the three
// fields into one amount and notifies in turn. Values set from code go the other way, down through
// SetValue, while m_reading and m_setting hold back the change notifications this causes. The
// maximum sizes the text buffer, so it must be set before SizeBuffer runs.
uint32_t EditMeterDigits(uint32_t v) {
    uint32_t digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits;
}

// Stops at the first character that is not a digit, so null, empty and "x12" give 0 and "12a"
// gives 12.
uint32_t EditMeterReadNumber(const char16_t* text, uint32_t max) {
    // Saturating: a ten-digit field holds numbers past 32 bits.
    uint64_t v = 0;
    for (const char16_t* c = text; c && *c >= u'0' && *c <= u'9'; ++c) {
        v = v * 10 + static_cast<uint64_t>(*c - u'0');
        if (v > max)
            return max;
    }
    return static_cast<uint32_t>(v);
}

void EditMeterHoverTooltip(uint32_t frameId, uint32_t childCode, bool hovered, const TArray<char16_t>& tooltip) {
    // The old tooltip goes first in either case, so a repeated enter replaces it instead of adding
    // a second child under the same code.
    if (const uint32_t old = FrameGetChild(frameId, childCode))
        FrameDestroy(old);
    if (hovered && tooltip.Count() > 1 && tooltip[0])
        CtlTooltipCreateText(frameId, childCode, CtlTooltipText{tooltip.Data(), 0});
}

namespace {

void EditMeterSetTooltip(uint32_t frameId, TArray<char16_t>* tooltip, const char16_t* text) {
    CtlCopyText(tooltip, text);
    FrameSetMouseInput(frameId, tooltip->Count() > 1 && (*tooltip)[0] ? 0x100u : 0u);
}

}  // namespace

// ---- icon edit meter ----

void IconEditMeterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<IconEditMeter>::Proc(hdr, in, out);
}

void IconEditMeter::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam");
    const IconEditMeterParam param = createParam ? *static_cast<const IconEditMeterParam*>(createParam)
                                                 : IconEditMeterParam{0, 0, 0};
    m_max = param.max;
    // The edit must exist before SizeBuffer, which sends it the character limit, and m_max must be
    // set before SetValue, which clamps to it.
    FrameCreate(m_frameId, EDIT_METER_EDIT_STYLE, EDIT_METER_CHILD_EDIT, CtlEditBoxProc, nullptr);
    SizeBuffer();
    if (param.iconFile) {
        auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 48, EDIT_METER_CHILD_ICON, nullptr);
        if (icon)
            icon->SetImageWhole(CtlArtFileName(param.iconFile).chars,
                                Coord2f{EDIT_METER_ICON_SIDE, EDIT_METER_ICON_SIDE});
    }
    SetValue(param.value);
}

void IconEditMeter::SizeBuffer() {
    // One unit beyond the digits holds the terminator: a maximum of 99 gives 3, and Read takes the
    // field as full at length 2. The measured width follows this count, hence the invalidation
    // below.
    const uint32_t size = EditMeterDigits(m_max) + 1;
    m_buffer.SetCount(size);
    std::fill(m_buffer.begin(), m_buffer.end(), u'\0');
    CtlEditSendValue(Edit(), CTL_EDIT_MSG_SET_MAX_CHARS, size);
    FrameInvalidateMeasure(m_frameId);
}

void IconEditMeter::SetValue(uint32_t value) {
    value = std::min(value, m_max);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value);
    char16_t text[16] = {};
    for (unsigned i = 0; digits[i]; ++i)
        text[i] = static_cast<char16_t>(digits[i]);
    // Read returns at once while this flag is set, so writing the text neither parses it again nor
    // notifies the owner.
    m_reading = true;  // the edit's change is ours
    CtlEditSetText(Edit(), text);
    m_reading = false;
    m_value = value;
}

// The buffer is resized first; Read then fetches the text again, clamps it to the new maximum and
// notifies the owner, even when the value stays the same.
void IconEditMeter::SetMax(uint32_t max) {
    m_max = max;
    SizeBuffer();
    Read();
}

void IconEditMeter::Read() {
    if (m_reading)
        return;
    m_reading = true;
    CtlEditGetText(Edit(), m_buffer.Count(), m_buffer.Data());
    uint32_t length = 0;
    while (length < m_buffer.Count() && m_buffer[length])
        ++length;
    // raw is held at one past the maximum, enough to tell too large from exactly the maximum
    // without overflowing on a long run of digits. With a maximum of 50, a typed 75 gives raw 51
    // and v 50, and SetValue writes 50 back into the field.
    uint64_t raw = 0;
    for (uint32_t i = 0; i < length && m_buffer[i] >= u'0' && m_buffer[i] <= u'9'; ++i)
        raw = std::min<uint64_t>(raw * 10 + static_cast<uint64_t>(m_buffer[i] - u'0'), uint64_t{m_max} + 1);
    const uint32_t v = EditMeterReadNumber(m_buffer.Data(), m_max);
    m_reading = false;
    if (raw > m_max)
        SetValue(m_max);
    // length was counted before any clamping, so a field filled with too large a number still
    // moves on.
    if (length + 1 == m_buffer.Count() && FrameTestStyles(m_frameId, EDIT_METER_STYLE_ADVANCE))
        FrameNotify(m_frameId, EDIT_METER_NOTIFY_ADVANCE, 0, nullptr);
    // Stored before the notification, because the money meter's Join answers it by asking this
    // field for its value. The notification stays last: Join may set the field again, and a later
    // store here would overwrite that.
    m_value = v;
    FrameNotify(m_frameId, EDIT_METER_NOTIFY_VALUE, 0, &m_value);
}

void IconEditMeter::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f edit = FrameGetNativeSizeOrZero(Edit());
    *record->nativeSize = Coord2f{static_cast<float>(m_buffer.Count()) * EDIT_METER_CHAR_WIDTH + EDIT_METER_ICON_SIDE,
                                  std::max(edit.y, EDIT_METER_ICON_SIDE)};
}

void IconEditMeter::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    const float right = std::max(0.0f, w - EDIT_METER_ICON_SIDE);
    if (const uint32_t icon = FrameGetChild(m_frameId, EDIT_METER_CHILD_ICON))
        FrameSetPosSize(icon, Coord2f{right, (h - EDIT_METER_ICON_SIDE) / 2},
                        Coord2f{EDIT_METER_ICON_SIDE, EDIT_METER_ICON_SIDE});
    FrameSetPosSize(Edit(), Coord2f{0, 0}, Coord2f{right, h});
}

void IconEditMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case EDIT_METER_MSG_FOCUS: {
        // The focus goes to the edit inside the box; the box itself is the fallback when it
        // reports none.
        const uint32_t inner = CtlEditBoxGetEdit(Edit());
        FrameSetFocus(inner ? inner : Edit());
        return;
    }
    case EDIT_METER_MSG_GET_VALUE:
        if (out)
            *static_cast<uint32_t*>(out) = m_value;
        return;
    case EDIT_METER_MSG_SET_VALUE: SetValue(CtlMsgUnsigned(in)); return;
    case EDIT_METER_MSG_SET_MAX: SetMax(CtlMsgUnsigned(in)); return;
    case EDIT_METER_MSG_SET_TOOLTIP: EditMeterSetTooltip(m_frameId, &m_tooltip, static_cast<const char16_t*>(in)); return;
    default: return;
    }
}

void IconEditMeter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER:
        EditMeterHoverTooltip(m_frameId, EDIT_METER_CHILD_TOOLTIP, CtlMsgUnsigned(in) != 0, m_tooltip);
        return;
    case FRAME_MSG_NOTIFY: {
        const auto* n = static_cast<const FrameNotifyRecord*>(in);
        if (n->childCode != EDIT_METER_CHILD_EDIT)
            return;
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            Read();
        else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            FrameNotify(m_frameId, EDIT_METER_NOTIFY_ENTER, n->value, n->data);
        else if (n->notifyId == CTL_EDIT_NOTIFY_TAB)  // Tab and Shift-Tab move on like a full field
            FrameNotify(m_frameId, EDIT_METER_NOTIFY_ADVANCE, n->value, nullptr);
        return;
    }
    default: return;
    }
}

// ---- money edit meter ----

void MoneyEditMeterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<MoneyEditMeter>::Proc(hdr, in, out);
}

void MoneyEditMeter::OnCreate(void* createParam) {
    uint32_t initial = 0;
    if (const auto* param = static_cast<const MoneyEditMeterParam*>(createParam)) {
        if (param->max)
            m_max = param->max;
        initial = param->value;
    }
    const uint32_t goldMax = std::min(MONEY_EDIT_GOLD_LIMIT, m_max) / 10000;
    // Silver and copper stay at 99 whatever the maximum is, so a maximum of 12345 (gold limit 1)
    // still lets 1, 99, 99 be typed; Join then brings 19999 back to 12345. With no limit, gold
    // goes up to 2000000000 / 10000 = 200000.
    const uint32_t maxima[3] = {goldMax, 99, 99};
    const uint32_t coins[3] = {MONEY_COIN_FILES[MONEY_COIN_GOLD], MONEY_COIN_FILES[MONEY_COIN_SILVER],
                               MONEY_COIN_FILES[MONEY_COIN_COPPER]};
    for (uint32_t unit = 0; unit < 3; ++unit) {
        IconEditMeterParam param{coins[unit], 0, maxima[unit]};
        // MONEY_EDIT_FIELD_STYLE contains the EDIT_METER_STYLE_ADVANCE bit, so a full field moves
        // the focus on. The unit doubles as the child code that Field looks up.
        FrameCreate(m_frameId, MONEY_EDIT_FIELD_STYLE, unit, IconEditMeterProc, &param);
    }
    SetValue(initial);
}

void MoneyEditMeter::SetValue(uint32_t copper) {
    const UiCoins coins = UiCommonCoinsSplit(copper);
    const uint32_t parts[3] = {coins.gold, coins.silver, coins.copper};
    // Without the flag, a field's notification midway would run Join on a mix of new and old
    // parts.
    m_setting = true;
    for (uint32_t unit = 0; unit < 3; ++unit)
        FrameSendMsg(Field(unit), EDIT_METER_MSG_SET_VALUE, CtlMsgValue(parts[unit]), nullptr);
    m_setting = false;
    m_value = copper;
}

void MoneyEditMeter::Join() {
    uint32_t parts[3] = {};
    for (uint32_t unit = 0; unit < 3; ++unit)
        FrameSendMsg(Field(unit), EDIT_METER_MSG_GET_VALUE, nullptr, &parts[unit]);
    const uint64_t value = uint64_t{parts[0]} * 10000 + uint64_t{parts[1]} * 100 + parts[2];
    m_value = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
    // SetValue rewrites both the fields and m_value, so the notification below carries the clamped
    // amount.
    if (m_max < m_value)
        SetValue(m_max);
    FrameNotify(m_frameId, EDIT_METER_NOTIFY_VALUE, 0, &m_value);
}

void MoneyEditMeter::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size{0, 0};
    for (uint32_t unit = 0; unit < 3; ++unit) {
        const Coord2f s = FrameGetNativeSizeOrZero(Field(unit));
        size.x += s.x;
        size.y = std::max(size.y, s.y);
    }
    *record->nativeSize = size;
}

void MoneyEditMeter::OnArrange(FrameArrangeRecord* record) {
    float x = 0;
    for (uint32_t unit = 0; unit < 3; ++unit) {
        const Coord2f s = FrameGetNativeSizeOrZero(Field(unit));
        // Fields run from left to right, each cut to the width left over: native widths of 79, 43
        // and 43 in a width of 100 become 79, 21 and 0.
        const float w = std::min(s.x, std::max(0.0f, record->width - x)), h = std::min(s.y, record->height);
        FrameSetPosSize(Field(unit), Coord2f{x, (record->height - h) / 2}, Coord2f{w, h});
        x += w;
    }
}

void MoneyEditMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case EDIT_METER_MSG_FOCUS: FrameSendMsg(Field(MONEY_EDIT_CHILD_GOLD), EDIT_METER_MSG_FOCUS, nullptr, nullptr); return;
    case EDIT_METER_MSG_GET_VALUE:
        if (out)
            *static_cast<uint32_t*>(out) = m_value;
        return;
    case EDIT_METER_MSG_SET_VALUE: SetValue(CtlMsgUnsigned(in)); return;
    case EDIT_METER_MSG_SET_TOOLTIP: EditMeterSetTooltip(m_frameId, &m_tooltip, static_cast<const char16_t*>(in)); return;
    default: return;
    }
}

void MoneyEditMeter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER:
        EditMeterHoverTooltip(m_frameId, MONEY_EDIT_CHILD_TOOLTIP, CtlMsgUnsigned(in) != 0, m_tooltip);
        return;
    case FRAME_MSG_NOTIFY: {
        const auto* n = static_cast<const FrameNotifyRecord*>(in);
        if (n->childCode > MONEY_EDIT_CHILD_COPPER)
            return;
        if (n->notifyId == EDIT_METER_NOTIFY_VALUE) {
            if (!m_setting)
                Join();
        } else if (n->notifyId == EDIT_METER_NOTIFY_ADVANCE) {
            // Signed, because going back from gold gives -1. From silver, value 0 leads to copper
            // (2) and any other value to gold (0); a step past either end goes to the owner with
            // its value, which keeps the direction.
            const int next = static_cast<int>(n->childCode) + (n->value ? -1 : 1);
            if (next < 0 || next > static_cast<int>(MONEY_EDIT_CHILD_COPPER))
                FrameNotify(m_frameId, EDIT_METER_NOTIFY_ADVANCE, n->value, nullptr);
            else
                FrameSendMsg(Field(static_cast<uint32_t>(next)), EDIT_METER_MSG_FOCUS, nullptr, nullptr);
        } else if (n->notifyId == EDIT_METER_NOTIFY_ENTER) {
            FrameNotify(m_frameId, EDIT_METER_NOTIFY_ENTER, n->value, n->data);
        }
        return;
    }
    default: return;
    }
}

}  // namespace Ui
