// The simple time text.

#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace Ui {

namespace {

// Shows a duration as one centred line of text and keeps it current while a timer runs. Starting a
// count stores time stamps in 100-nanosecond ticks and goes through Run, which subscribes the
// frame to updates. An update first corrects the stamps for clock jumps, then redraws, and on a
// finished timer drops the subscription and tells the owner of an expired count-down. The shown
// value is worked out anew from m_reference, m_end and the clock, so no remainder is carried
// between frames. Until a timer type is set, Refresh leaves the text alone.
constexpr FileTime TICKS_PER_MS = 10000;

}  // namespace

void SimpleTimeProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SimpleTime>::Proc(hdr, in, out); }

void SimpleTime::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, SIMPLE_TIME_TEXT_STYLES, 0, CtlTextProc, nullptr);
    if (text)
        CtlTextSetFont(text, SIMPLE_TIME_FONT);
    // Mouse input stays off until SetTooltip gets a text that needs hovering.
    FrameSetMouseInput(m_frameId, 0);
}

void SimpleTime::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t text = GetText();
    *record->nativeSize = text ? FrameMeasure(text, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{0, 0};
}

void SimpleTime::OnArrange(FrameArrangeRecord* record) {
    const uint32_t text = GetText();
    if (!text)
        return;
    const Coord2f size = FrameMeasure(text, Coord2f{record->width, record->height});
    // Clamping to the record keeps the offset from going negative: an 80 by 20 text in a 200 by 30
    // frame lands at (60, 5), while one that is too wide starts at 0.
    const float w = size.x < record->width ? size.x : record->width;
    const float h = size.y < record->height ? size.y : record->height;
    FrameSetPosSize(text, Coord2f{(record->width - w) / 2, (record->height - h) / 2}, Coord2f{w, h});
}

void SimpleTime::Run() {
    // Drift is measured from here, so time that passed before the start is not taken for a clock
    // jump.
    m_lastUpdate = TimeGetFileTimeUtc();
    if (!m_subscribed) {
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        m_subscribed = true;
    }
    Refresh();
}

void SimpleTime::SetFixed(uint64_t milliseconds) {
    m_timerType = SIMPLE_TIME_FIXED;
    // For a fixed time m_reference holds the duration itself, not a point in time. Finished is
    // true for this type, so a subscription left by an earlier count ends at the next update
    // without a notification.
    m_reference = milliseconds * TICKS_PER_MS;
    m_lastUpdate = TimeGetFileTimeUtc();
    Refresh();
}

void SimpleTime::StartCountDown(uint64_t milliseconds) {
    m_timerType = SIMPLE_TIME_COUNT_DOWN;
    m_reference = TimeGetFileTimeUtc();
    // A count-down of 0 ms is finished at once, but the owner hears of it from the next Update,
    // not from inside this call.
    m_end = m_reference + milliseconds * TICKS_PER_MS;
    Run();
}

void SimpleTime::StartCountUp(uint64_t elapsedMilliseconds) {
    m_timerType = SIMPLE_TIME_COUNT_UP;
    // The start is back-dated: 90000 ms elapsed puts it 900,000,000 ticks before now, so the text
    // begins at 90 seconds.
    m_reference = TimeGetFileTimeUtc() - elapsedMilliseconds * TICKS_PER_MS;
    Run();
}

void SimpleTime::SetUnitLimit(uint32_t count) {
    if (count == m_unitLimit)
        return;
    m_unitLimit = count;
    Refresh();
}

void SimpleTime::SetColor(const uint32_t* color) {
    if (color && GetText())
        CtlTextSetColor(GetText(), *color);
}

void SimpleTime::SetUnitStyle(uint32_t style) {
    m_unitStyle = style;
    Refresh();
}

void SimpleTime::SetDisplayType(uint32_t type) {
    if (type == m_displayType)
        return;
    m_displayType = type;
    Refresh();
}

void SimpleTime::SetDrawFlags(uint32_t flags) {
    if (GetText())
        CtlTextSetDrawFlags(GetText(), flags);
}

void SimpleTime::SetFormatText(uint32_t textId) {
    if (textId == m_formatText)
        return;
    m_formatText = textId;
    Refresh();
}

void SimpleTime::SetFont(int32_t font) {
    if (GetText())
        CtlTextSetFont(GetText(), font);
}

void SimpleTime::SetTooltip(const char16_t* codedText) {
    m_tooltip.Clear();
    // The buffer ends up either empty or with at least one character and a terminator, which is
    // why OnFrameMsg tests for a count above 1.
    const bool any = codedText && codedText[0];
    if (any) {
        while (*codedText)
            m_tooltip.Add(*codedText++);
        m_tooltip.Add(0);
    }
    FrameSetMouseInput(m_frameId, any ? uint32_t{FRAME_MOUSE_HOVER} : 0u);
}

FileTime SimpleTime::Ticks(FileTime now) const {
    switch (m_timerType) {
    case SIMPLE_TIME_COUNT_UP: return now - m_reference;
    case SIMPLE_TIME_FIXED: return m_reference;
    // The test comes first because m_end - now would wrap to a huge value once the end has passed.
    case SIMPLE_TIME_COUNT_DOWN: return Finished(now) ? 0 : m_end - now;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_timerType'"); return 0;
    }
}

bool SimpleTime::Finished(FileTime now) const {
    switch (m_timerType) {
    // Compares elapsed time with the full length. Update shifts both stamps by the same amount, so
    // the length stays as it was set.
    case SIMPLE_TIME_COUNT_DOWN: return now - m_reference >= m_end - m_reference;
    case SIMPLE_TIME_COUNT_UP: return false;
    default: return true;
    }
}

uint32_t SimpleTime::GetSeconds() const {
    if (m_timerType == SIMPLE_TIME_NONE)
        return 0;
    // Fractions are dropped, so a count-down already shows 0 during its last second. Larger values
    // stop at the 32-bit maximum instead of wrapping.
    const FileTime seconds = Ticks(TimeGetFileTimeUtc()) / TIME_TICKS_PER_SECOND;
    return seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
}

void SimpleTime::Refresh() {
    if (m_timerType == SIMPLE_TIME_NONE || !GetText())
        return;
    const uint32_t seconds = GetSeconds();
    const bool secondSet = m_unitStyle != 0;
    TextCoded text;
    switch (m_displayType) {
    case SIMPLE_TIME_CLOCK: text = ConstTimeFormatClock(seconds); break;
    case SIMPLE_TIME_CLOCK_SHORT: text = ConstTimeFormatClockShort(seconds); break;
    case SIMPLE_TIME_UNIT: text = ConstTimeFormatDurationUnit(seconds, secondSet); break;
    case SIMPLE_TIME_UNITS: text = ConstTimeFormatDurationUnits(seconds, -1, secondSet); break;
    case SIMPLE_TIME_UNITS_LIMITED:
        text = ConstTimeFormatDurationUnits(seconds, static_cast<int>(m_unitLimit), secondSet);
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_displayType'"); return;
    }
    // The finished duration text becomes a parameter of the format text; with id 0 it is shown
    // bare.
    if (m_formatText)
        text = TextEncodeStrWithParams(m_formatText, {TextParam::Coded(13, text)});
    CtlTextSetCodedText(GetText(), text.words);
}

void SimpleTime::Update(float seconds) {
    const FileTime now = TimeGetFileTimeUtc();
    // The frames' time against the wall clock's: a clock that jumped (or a
    // long stall of the wall) moves both times by the difference.
    const int64_t wall = static_cast<int64_t>(now - m_lastUpdate) / static_cast<int64_t>(TICKS_PER_MS);
    const int64_t frame = static_cast<int64_t>(seconds * 1000.0f);
    // If the clock jumps an hour ahead during a 16 ms frame, wall is 3600016 and d is -3600000.
    // Subtracting that negative shift moves both stamps an hour ahead, and the shown time stays
    // put.
    const int64_t d = frame - wall;
    if (d > SIMPLE_TIME_DRIFT_MS || d < -SIMPLE_TIME_DRIFT_MS) {
        const FileTime shift = static_cast<FileTime>(d) * TICKS_PER_MS;  // wraps to a subtraction when negative
        m_reference -= shift;
        m_end -= shift;
    }
    m_lastUpdate = now;
    const bool finished = Finished(now);
    Refresh();
    if (!finished)
        return;
    // The subscription is cleared before the owner is told, so OnTimerExpired may start a new
    // timer and Run will subscribe again. In the other order that new timer would lose its
    // updates.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    m_subscribed = false;
    if (m_timerType == SIMPLE_TIME_COUNT_DOWN && m_notifyTarget)
        static_cast<ISimpleTimeNotify*>(m_notifyTarget)->OnTimerExpired();
}

void SimpleTime::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        if (m_subscribed && in)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in) && m_tooltip.Count() > 1)
            CtlTooltipCreateText(m_frameId, 1, CtlTooltipText{m_tooltip.Data(), 0});
        return;
    default: return;
    }
}

}  // namespace Ui
