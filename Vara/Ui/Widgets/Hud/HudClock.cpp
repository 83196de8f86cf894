// The HUD clock.

#include "Vara/Ui/Widgets/Hud/HudClock.h"

#include <cstdio>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/World/Mission/MsCliApi.h"

namespace Ui {

namespace {

constexpr int32_t CLOCK_FONT = 6;

// A null member falls back by itself at each call, so a caller can replace the time alone and keep
// the real locale format.
HudClockSources s_clockSources;

FileTime UtcNow() { return s_clockSources.utcNow ? s_clockSources.utcNow() : TimeGetRealFileTimeUtc(); }
int ClockFormat() { return s_clockSources.clockFormat ? s_clockSources.clockFormat() : TimeGetLocaleClockFormat(); }

}  // namespace

// Replaces the whole set: a default HudClockSources brings back the real ones. A clock on screen
// shows the change at its next Refresh.
void HudClockSetSources(const HudClockSources& sources) { s_clockSources = sources; }

// The result is reset first, so a false return leaves a default TimeDesc and no old fields.
bool HudClockTime(uint32_t mode, TimeDesc* out) {
    *out = TimeDesc{};
    switch (mode) {
    case HUD_CLOCK_MODE_LOCAL: {
        const FileTime utc = UtcNow();
        TimeFileTimeToDesc(out, s_clockSources.toLocal ? s_clockSources.toLocal(utc) : TimeFileTimeToLocal(utc));
        return true;
    }
    case HUD_CLOCK_MODE_SERVER: {
        // The server's wall clock is UTC moved by its offset: read as UTC
        // fields, it is the same whatever the local time zone.
        const int64_t offset = s_clockSources.serverOffset ? s_clockSources.serverOffset() : MissionCliGetServerTimeOffset();
        // The sum is signed because the offset may be negative: -36,000,000,000 units of 100 ns
        // put the clock one hour back.
        TimeFileTimeToDesc(out, static_cast<FileTime>(static_cast<int64_t>(UtcNow()) + offset));
        return true;
    }
    default:
        // Off, or a mode of a newer options file: nothing to show.
        return false;
    }
}

const char16_t* HudClockEncode(uint32_t hour, uint32_t minute, int format) {
    char16_t hours[8], minutes[8];
    // Hour 0 shows as 0 in format 2 and as 12 otherwise; hour 13 shows as 13 or 1. Only the
    // minutes are padded, as in 9:05.
    const uint32_t shown = format == 2 ? hour % 24 : (hour % 12 ? hour % 12 : 12);
    StrPrintf(hours, 8, u"%u", shown);
    StrPrintf(minutes, 8, u"%02u", minute % 60);
    if (format == 1) {
        const TextCoded marker = TextEncodeStr(hour % 24 < 12 ? HUD_CLOCK_TEXT_AM : HUD_CLOCK_TEXT_PM);
        // The marker is copied with its terminating zero, so the encode below reads it from
        // storage held here and not from the words the first encode returned.
        TArray<char16_t> copy;
        copy.Append(marker.words, StrLen(marker.words) + 1);
        return TextEncodeStrWithParams(HUD_CLOCK_TEXT_AM_PM,
                                       {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{hours}),
                                        TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral{minutes}),
                                        TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, TextCoded{copy.Data()})})
            .words;
    }
    return TextEncodeStrWithParams(HUD_CLOCK_TEXT_24, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{hours}),
                                                       TextParam::Literal(TEXT_PARAM_LITERAL_FIRST + 1, TextLiteral{minutes})})
        .words;
}

void CHudClock::OnCreate(void*) {
    if (CContext* ui = UiContextGet()) {
        ui->AddNotify(this);
        m_registered = true;
    }
    const uint32_t text = FrameCreate(m_frameId, 0x30, 0, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(text, 0x40);
    CtlTextSetFont(text, CLOCK_FONT);
    Refresh();
    FrameSetTimer(m_frameId, HUD_CLOCK_TIMER_REFRESH, 0);
}

void CHudClock::OnDestroy() {
    // The context is looked up again rather than kept, since it may be gone by now.
    if (m_registered)
        if (CContext* ui = UiContextGet())
            ui->RemoveNotify(this);
}

// Runs on creation, on each timer message and when the clock mode changes.
void CHudClock::Refresh() {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    if (!text)
        return;
    const CContext* ui = UiContextGet();
    TimeDesc time;
    if (!ui || !HudClockTime(ui->GetClockMode(), &time)) {
        CtlTextSetRawText(text, u"");
        return;
    }
    CtlTextSetCodedText(text, HudClockEncode(static_cast<uint32_t>(time.hour), static_cast<uint32_t>(time.minute),
                                             ClockFormat()));
    // OnMeasure reports the text child's size, and that can change with the digits, as from 9:59
    // to 10:00.
    FrameInvalidateMeasure(m_frameId);
}

void CHudClock::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, 0));
}

void CHudClock::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, 0))
        FrameSetRect(text, record->content);
}

void CHudClock::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_TIMER || static_cast<const FrameTimerRecord*>(in)->id != HUD_CLOCK_TIMER_REFRESH)
        return;
    Refresh();
    // OnCreate set this timer with no delay; from here on each message sets the regular interval.
    FrameSetTimer(m_frameId, HUD_CLOCK_TIMER_REFRESH, HUD_CLOCK_REFRESH_SECONDS);
}

void HudClockProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudClock>::Proc(hdr, in, out); }

}  // namespace Ui
