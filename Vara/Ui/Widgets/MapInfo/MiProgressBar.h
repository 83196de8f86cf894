#pragma once
// The map progress bar: a titled bar with an icon that shows how far the
// controlled character has come on a map (its completion categories
// summed), or, given no map, over the maps together. The world-map progress
// view holds one. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace Ui::MapInfo {

enum MiProgressBarType : uint32_t {
    MI_BAR_MAP_COMPLETION = 0,         // of a given map
    MI_BAR_MAP_COMPLETION_NO_MAP = 1,  // without a map
    MI_BAR_NOT_SET = 8,
};

constexpr uint32_t MI_BAR_CHILD_TITLE = 0;
constexpr uint32_t MI_BAR_CHILD_PROGRESS = 1;
// Style of a bar made without its toggle button.
constexpr uint32_t MI_BAR_STYLE_NO_BUTTON = 1024;
constexpr uint32_t MI_BAR_COLOR_TEXT = 0xFFFFDEB5;
constexpr uint32_t MI_BAR_COLOR_MAP = 0xFF318BBC;
constexpr uint32_t MI_BAR_COLOR_NO_MAP = 0xFF669900;
// Titles: a named map's ("%str1% Completion"), the flag's form, no map's.
constexpr uint32_t MI_BAR_TEXT_MAP = 49621, MI_BAR_TEXT_FLAG = 633540, MI_BAR_TEXT_NO_MAP = 49622;
constexpr uint32_t MI_BAR_TEXT_EMPTY = 49789;
// Icons: no map (128 × 128 art), a map with every category done, a map.
constexpr uint32_t MI_BAR_ICON_NO_MAP = 197913, MI_BAR_ICON_DONE = 198623, MI_BAR_ICON_MAP = 197911;
constexpr float MI_BAR_ICON_SIZE = 32.0f;

void MiProgressBarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiProgressBar final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MiProgressBarProc;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The bar's fill (0 to 1).
    float GetValue() const;
    // Map completion: of a map (mapName: its coded name, empty when it has
    // none) or, with hasMap false, without one; flag: the short title.
    void InitMapCompletion(bool hasMap, const TextCoded& mapName, const UiMapCompletion& completion, bool flag);
    void Reset();
    void SetTitle(const char16_t* codedText);

    uint32_t GetType() const { return m_type; }
    uint32_t GetIcon() const { return m_icon; }

private:
    uint32_t m_type = MI_BAR_NOT_SET;
    uint32_t m_icon = 0;
    float m_iconSize = MI_BAR_ICON_SIZE;
};

// Makes a bar as the owner's child (style | 0x100).
CMiProgressBar* MapProgressBarCreate(uint32_t ownerId, uint32_t childCode, uint32_t style);

}  // namespace Ui::MapInfo
