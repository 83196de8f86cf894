#pragma once
// The status icon: one of nine symbols of an icon sheet, tinted, with an
// optional text tooltip. Callers ask for its controller with
// FrameGetInstance and call its three operations. It shares the icon
// controls' key-binding listener face but never listens: each of those
// operations is an assertion.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Input/IbContext.h"

constexpr uint32_t CTL_STATUS_ICONS = 9;
constexpr uint32_t CTL_STATUS_ICON_SHEET = 555974;

class CtlStatusIcon final : public CCtlController, public InputBinding::IContextNotify {
public:
    void SetColor(uint32_t color);
    // index < CTL_STATUS_ICONS.
    void SetStatus(uint32_t index);
    // Null or empty: no tooltip, and the icon lets the mouse through.
    void SetToolTip(const char16_t* text);

    void OnActionActivate(uint32_t action) override;
    void OnActionRelease(uint32_t action) override;
    void OnRecordStart(uint32_t action, uint32_t slot) override;
    void OnRecordEnd(uint32_t action, uint32_t slot) override;
    void OnRecordUpdate(uint32_t action, uint32_t slot) override;

    uint32_t GetColor() const { return m_color; }
    uint32_t GetStatus() const { return m_status; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_toolTip;
    uint32_t m_color = 0xFFFFFFFF;
    uint32_t m_status = 4;
};

void CtlStatusIconProc(const FrameMsgHeader* hdr, void* in, void* out);
// The sheet's texture rect (s0, t0, s1, t1, t upward) of a symbol.
Rect2f CtlStatusIconTextureRect(uint32_t index);
