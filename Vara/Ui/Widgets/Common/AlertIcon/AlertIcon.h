#pragma once
// The small badge panels pin to the corner of a button or slot: a 24 x 24
// coloured disc with a number or an exclamation mark, and an optional text
// tooltip. Owners make it with AlertIconProc (or CtlInstanceCreateChild),
// drive it through IAlertIcon and place it with AlertIconPlace.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t ALERT_ICON_ART = 16974580;
constexpr float ALERT_ICON_SIZE = 24;
constexpr float ALERT_ICON_OVERHANG = 5;
constexpr uint32_t ALERT_ICON_FONT = 6;
constexpr uint32_t ALERT_ICON_SHADER = 4;
// The number's text and the empty text.
constexpr uint32_t ALERT_ICON_TEXT_NUMBER = 49780;
constexpr uint32_t ALERT_ICON_TEXT_EMPTY = 49789;

class IAlertIcon {
public:
    static constexpr uint32_t COLORS = 3;
    enum ESymbol : uint32_t { SYMBOL_EXCLAMATION = 0 };

    virtual void SetColor(uint32_t color) = 0;
    virtual void SetCount(uint32_t count) = 0;
    virtual void SetSymbol(ESymbol symbol) = 0;
    virtual void SetTooltip(const char16_t* text) = 0;

protected:
    ~IAlertIcon() = default;
};

// Red, blue, white.
inline constexpr uint32_t ALERT_ICON_COLORS[IAlertIcon::COLORS] = {0xFFFF0000, 0xFF3C82D2, 0xFFFFFFFF};

void AlertIconProc(const FrameMsgHeader* hdr, void* in, void* out);

class AlertIcon final : public IAlertIcon, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AlertIconProc;

    void SetColor(uint32_t color) override;
    void SetCount(uint32_t count) override;
    void SetSymbol(ESymbol symbol) override;
    void SetTooltip(const char16_t* text) override;

    bool HasContent() const { return m_content != 0; }
    uint32_t GetColor() const { return m_color; }
    uint32_t GetText() const { return FrameGetChild(m_frameId, 0); }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_content = 0;
    uint32_t m_color = 0;
    TArray<char16_t> m_tooltip;
};

// Places the icon at the owner's rectangle's bottom-right corner so that it
// overhangs it by 5 to the right and below (y grows upwards).
void AlertIconPlace(uint32_t iconFrameId, const Rect2f& rect);

inline AlertIcon* AlertIconGet(uint32_t frameId) {
    return frameId ? static_cast<AlertIcon*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
