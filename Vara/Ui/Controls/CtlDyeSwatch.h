#pragma once
// The dye swatch: a small clickable colour chip showing one dye as it
// looks on a base colour. It names the dye in a tooltip, wipes a hover
// highlight in and out, wipes a selection highlight when the panel marks it
// selected, and tells the panel when it is clicked; a marked swatch carries
// an overlay and a longer tooltip. Style 0x200 selects the full-size
// highlight art.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Controls/CtlMotion.h"

constexpr uint32_t CTL_DYE_SWATCH_STYLE_FULL = 0x200;
constexpr uint32_t CTL_DYE_SWATCH_CHIP_ART = 196443, CTL_DYE_SWATCH_CHIP_ALT_ART = 196442;
constexpr uint32_t CTL_DYE_SWATCH_MARKED_ART = 198141;
constexpr uint32_t CTL_DYE_SWATCH_SOUND_CLICK = 2;
constexpr uint32_t CTL_DYE_SWATCH_TEXT_MARKED = 228024;
constexpr float CTL_DYE_SWATCH_NATIVE = 32;

class CtlDyeSwatch;

// The owner's interface: the first word of the create parameter under
// FRAME_STYLE_INSTANCE_PRESET.
struct ICtlDyeSwatchNotify {
    virtual void OnSwatchClicked(CtlDyeSwatch* swatch) = 0;

protected:
    ~ICtlDyeSwatchNotify() = default;
};

// The name text of a dye colour record; the content side installs it (until
// then no dye has a name, and no tooltip opens).
void CtlDyeSwatchSetNameProc(TextCoded (*name)(const void* dye));

class CtlDyeSwatch final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    const void* GetDye() const { return m_dye; }
    int32_t GetValue() const { return m_value; }
    // The dye's shift for material 1, its saturation scaled, over the base
    // colour (red, green, blue).
    void SetDye(const void* dye, const uint8_t baseRgb[3], int32_t value, bool marked, float saturationScale);
    void SetSelected(bool selected);
    bool IsMarked() const { return m_marked != 0; }

    uint32_t GetColor() const;  // 0xAARRGGBB; 0 until a dye is set
    uint32_t GetVariant() const { return m_variant; }
    const CtlWipe& HoverWipe() const { return m_hoverWipe; }
    const CtlWipe& SelectionWipe() const { return m_selectionWipe; }

    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const FrameContentRecord& record);

    uint8_t m_rgba[4] = {0, 0, 0, 0};
    const void* m_dye = nullptr;
    int32_t m_value = -1;
    uint32_t m_marked = 0;
    CtlWipe m_hoverWipe{0.3f, 0.3f};
    uint32_t m_variant = 0;
    CtlWipe m_selectionWipe{0.3f, 0.3f};
    TArray<char16_t> m_tooltip;
};

void CtlDyeSwatchProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t CtlDyeSwatchCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlDyeSwatchNotify* owner);
