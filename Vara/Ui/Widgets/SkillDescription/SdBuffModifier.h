#pragma once
// One buff modifier: a change of a statistic (its evaluation type, 0 to
// 104) by a value, sometimes tied to a profession (1 to 9). As a widget an
// icon and a short signed number with a tooltip that spells the change out
// (compact mode), or the spelled-out text alone (tooltip mode); as free
// functions the icon, name and texts other panels show for a modifier.
//
// Content never stops a description: an evaluation type or profession the
// tables do not know gives no icon and the missing-name text 49800.
//
// Made with FrameCreate(SdBuffModifierProc) or CtlInstanceCreateChild; the
// owner calls SetData. Client context thread only.

#include <cstdint>
#include <string>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"

namespace Ui {

constexpr uint32_t SD_BUFF_MODIFIER_EVAL_TYPES = 105;  // also: none
constexpr uint32_t SD_BUFF_MODIFIER_NO_PROFESSION = 11;
constexpr uint32_t SD_TEXT_MISSING_NAME = 49800;

enum SdBuffModifierMode : uint32_t { SD_BUFF_MODIFIER_COMPACT = 0, SD_BUFF_MODIFIER_TOOLTIP = 1 };
enum : uint32_t {
    SD_BUFF_MODIFIER_CHILD_ICON = 0,
    SD_BUFF_MODIFIER_CHILD_TEXT = 1,
    SD_BUFF_MODIFIER_CHILD_TOOLTIP = 2,
    SD_BUFF_MODIFIER_CHILD_ATTENTION = 3,
};

// What an icon record offers: its own large and small icons (encoded file
// names, null for none) when bit 0 of its flags is set.
struct SdBuffModifierIcons {
    uint32_t flags = 0;
    const char16_t* large = nullptr;
    const char16_t* small = nullptr;
};

// 0 for the statistics shown as flat amounts, 1 for the others.
uint32_t SdBuffModifierFormatClass(uint32_t evalType);
// Whether a stacking buff's count multiplies the modifier's sum.
bool SdBuffModifierIsCountScaled(uint32_t evalType);
// The icon's file id (0: none).
uint32_t SdBuffModifierGetIcon(uint32_t evalType, uint32_t profession, bool large, const SdBuffModifierIcons* icons);
// The statistic's name text (49800 for a type without one).
uint32_t SdBuffModifierGetNameText(uint32_t evalType, uint32_t profession);
// The magnitude shown: |value| rounded up.
uint32_t SdBuffModifierMagnitude(float value);
TextCoded SdBuffModifierGetLineText(uint32_t evalType, uint32_t profession, float value);
// The same line appended to text (in one encoding, as a fact's lines grow).
TextCoded SdBuffModifierAppendLineText(TextCoded text, uint32_t evalType, uint32_t profession, float value);
TextCoded SdBuffModifierGetShortText(uint32_t evalType, float value);
TextCoded SdBuffModifierGetTooltipText(uint32_t evalType, uint32_t profession, float value);

void SdBuffModifierProc(const FrameMsgHeader* hdr, void* in, void* out);

class SdBuffModifier final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SdBuffModifierProc;

    void SetDisplayMode(uint32_t mode);
    void SetData(uint32_t evalType, float value, uint32_t profession, const SdBuffModifierIcons* icons);
    uint32_t GetDisplayMode() const { return m_displayMode; }
    uint32_t GetEvalType() const { return m_evalType; }
    float GetValue() const { return m_value; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void RefreshIcon();
    void RefreshText();
    void RefreshTooltip();
    void RefreshMouse();
    // The widget keeps its own copy of the caller's icon record (null: none),
    // so a record the caller replaces or frees is never read again.
    bool HoldsIcons(const SdBuffModifierIcons* icons) const;
    void KeepIcons(const SdBuffModifierIcons* icons);
    const SdBuffModifierIcons* Icons() const { return m_hasIcons ? &m_icons : nullptr; }

    uint32_t m_displayMode = SD_BUFF_MODIFIER_TOOLTIP;
    uint32_t m_evalType = SD_BUFF_MODIFIER_EVAL_TYPES;
    bool m_hasIcons = false;
    SdBuffModifierIcons m_icons;
    std::u16string m_iconLarge, m_iconSmall;
    float m_value = 0;
    uint32_t m_profession = SD_BUFF_MODIFIER_NO_PROFESSION;
};

}  // namespace Ui
