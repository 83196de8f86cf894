// The counting number.

#include "Vara/Ui/Widgets/Common/Meter/CountingNumber.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Common/Meter/IconMeter.h"

namespace Ui {

// Shows a whole number in a text child and moves it from one value to another over time. SetRange
// stores the two ends and shows the first, Start sets the time to take, and each frame update
// reaches Step, which shows the value for the time passed. A duration above 0 marks a count as
// running; Step sets it back to 0 at the end.
void CountingNumberProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CountingNumber>::Proc(hdr, in, out);
}

void CountingNumber::OnCreate(void*) {
    FrameCreate(m_frameId, 0x1830, COUNTING_NUMBER_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(Text(), 0);
    Show(0);
}

void CountingNumber::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginRowPlaced(0, 0, true);
    layout->AddFramePlaced(COUNTING_NUMBER_CHILD_TEXT, 0, 0, true);
    layout->End();
}

void CountingNumber::SetFont(int32_t font) { CtlTextSetFont(Text(), font); }

void CountingNumber::SetColor(const uint32_t* color) {
    if (color)
        CtlTextSetColor(Text(), *color);
}

void CountingNumber::SetRange(int32_t from, int32_t to) {
    m_from = from;
    m_to = to;
    Show(from);
}

void CountingNumber::Start(float duration) {
    m_elapsed = 0;
    m_duration = duration;
}

void CountingNumber::Show(int32_t value) {
    m_shown = value;
    // Widened to 64 bits first, because the lowest int32_t has no positive 32-bit counterpart:
    // -2147483648 gives 2147483648, which still fits uint32_t.
    const uint32_t magnitude = static_cast<uint32_t>(std::llabs(int64_t{value}));
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, value < 0 ? ICON_NUMBER_TEXT_ALT : ICON_NUMBER_TEXT,
                               {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, magnitude)});
    CtlTextSetCodedText(Text(), text.Data());
    FrameInvalidateMeasure(m_frameId);
}

void CountingNumber::Step(float dt) {
    if (!(m_duration > 0))
        return;
    const float t = std::clamp(m_elapsed / m_duration, 0.0f, 1.0f);
    // From 0 to 10 over 2 seconds, 0.5 seconds in gives t = 0.25 and v = 2.5, shown as 2. At t = 1
    // the first term is 0, so v is exactly m_to.
    const double v = (1 - static_cast<double>(t)) * m_from + static_cast<double>(t) * m_to;
    if (static_cast<int32_t>(v) != m_shown)
        Show(static_cast<int32_t>(v));  // truncated towards zero
    if (t >= 1)
        m_duration = 0;
    // Added after the value is shown, so the first update after Start still shows m_from.
    m_elapsed += dt;
    FrameInvalidateArrange(m_frameId);
}

void CountingNumber::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in)
        Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

}  // namespace Ui
