#pragma once
// The map progress bar: a titled bar with an icon that shows how far the
// controlled character has come on a map (its completion categories
// summed), or, given no map, over the maps together; or one of the two bars
// of a reward coordinator (its tiers as pips, the icon of the next tier, a
// toggle button that keeps a UI flag). The world-map progress view and the
// map info frame hold them. A bar given a tooltip text opens it under the
// pointer; so does its icon. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace Ui::MapInfo {

enum MiProgressBarType : uint32_t {
    MI_BAR_MAP_COMPLETION = 0,         // of a given map
    MI_BAR_MAP_COMPLETION_NO_MAP = 1,  // without a map
    MI_BAR_COORDINATOR_FIRST = 5,      // a map's reward coordinator: its tiers
    MI_BAR_COORDINATOR_SECOND = 6,     // and its second value
    MI_BAR_NOT_SET = 8,
};

constexpr uint32_t MI_BAR_CHILD_TITLE = 0;
constexpr uint32_t MI_BAR_CHILD_PROGRESS = 1;
constexpr uint32_t MI_BAR_CHILD_ICON = 3, MI_BAR_CHILD_TOGGLE = 4, MI_BAR_CHILD_TOOLTIP = 5;
// The toggle's UI flags: the coordinator's first and second bar; none.
constexpr uint32_t MI_BAR_FLAG_COORDINATOR_FIRST = 48, MI_BAR_FLAG_COORDINATOR_SECOND = 49;
constexpr uint32_t MI_BAR_FLAG_NONE = 54;
constexpr uint32_t MI_BAR_TEXT_TOGGLE = 635565;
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
// The reward coordinator's bars: colours, the first bar's icons by index
// (0 none; 1 to 10 the files 781361 to 781370), the second bar's icon.
constexpr uint32_t MI_BAR_COLOR_COORDINATOR = 0xFFFF9933, MI_BAR_COLOR_COORDINATOR_SECOND = 0xFFCC6600;
constexpr uint32_t MI_BAR_COLOR_PENDING = 0xFFFFFF33;
constexpr uint32_t MI_BAR_COORDINATOR_ICONS = 11, MI_BAR_COORDINATOR_ICON_FIRST = 781361;
constexpr uint32_t MI_BAR_ICON_COORDINATOR_SECOND = 694465;
// The pips along the bar: at most 1000; kinds 0 and 1 a round pip, 2 a
// tall one; pip kind 3 leaves the pips alone.
constexpr uint32_t MI_BAR_MAX_PIPS = 1000;
constexpr uint32_t MI_BAR_CHILD_PIP_FIRST = 6, MI_BAR_CHILD_OVERLAY = 1007;
constexpr uint32_t MI_BAR_PIP_KIND_KEEP = 3;
constexpr uint32_t MI_BAR_OVERLAY_ART = 781254;
constexpr uint32_t MI_BAR_PIP_ART_ROUND = 555974, MI_BAR_PIP_ART_TALL = 197375;
// The participation timer's text: "%str1%:%str2%".
constexpr uint32_t MI_BAR_TEXT_TIMER = 49119;

// A tier of a reward coordinator: how much it adds to the bar, and its kind
// (0 and 1 set the pip's kind, others keep the kind of the pip before).
struct MiCoordinatorTier {
    float amount;
    uint32_t kind;
};
struct MiPip {
    float position;
    uint32_t kind;
};
// The participation timer's two fields ("%02d" each), or "--" and "--"
// when nothing is left or the timer is frozen.
void MiTimerFields(uint32_t msLeft, bool frozen, char (&minutes)[8], char (&seconds)[8]);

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
    // A reward coordinator's bars: the first with a pip at the end of each
    // tier, the second without.
    void InitRewardCoordinator(bool first, const MiCoordinatorTier* tiers, unsigned count);
    void Reset();
    void SetTitle(const char16_t* codedText);
    // The first coordinator bar's icon (0 to 10; past 10: none).
    void SetIconIndex(uint32_t index);
    // The bar's value over its range, the pending value (negative: none)
    // and the kind of pip whose next one is looked for.
    void SetProgress(float value, float range, float pending, uint32_t pipKind);
    // The pointer over the icon: the next pip's highlight shows.
    void SetIconHover(bool over);
    // The bar's tooltip (coded; null: none). A bar with one takes the
    // pointer; under the pointer the tooltip opens again with the new text.
    void SetBarTooltip(const char16_t* codedText);
    // The icon's tooltip (coded; null: none), on the coordinator's icon.
    void SetIconTooltip(const char16_t* codedText);

    uint32_t GetButtonFlag() const { return m_buttonFlag; }
    const char16_t* GetBarTooltip() const { return m_barTooltip.Count() ? m_barTooltip.Data() : nullptr; }
    const char16_t* GetIconTooltip() const { return m_iconTooltip.Count() ? m_iconTooltip.Data() : nullptr; }

    uint32_t GetType() const { return m_type; }
    uint32_t GetIcon() const { return m_icon; }
    const TArray<MiPip>& GetPips() const { return m_pips; }
    int32_t GetNextPip() const { return m_nextPip; }
    float GetPipRange() const { return m_pipRange; }

private:
    void RefreshIcon();
    void RefreshOverlay();
    void CreateProgress(uint32_t fill, bool pending);
    void CreateToggle(uint32_t flag);
    float TitleHeight(float width) const;
    void OpenBarTooltip();

    uint32_t m_type = MI_BAR_NOT_SET;
    uint32_t m_icon = 0;
    float m_iconSize = MI_BAR_ICON_SIZE;
    TArray<MiPip> m_pips{32};
    float m_pipRange = -1.0f;
    int32_t m_nextPip = -1;
    uint32_t m_iconIndex = 0;
    bool m_iconHover = false;
    bool m_barHover = false;
    uint32_t m_buttonFlag = MI_BAR_FLAG_NONE;
    TArray<char16_t> m_barTooltip{128};
    TArray<char16_t> m_iconTooltip{32};
};

// Makes a bar as the owner's child (style | 0x100).
CMiProgressBar* MapProgressBarCreate(uint32_t ownerId, uint32_t childCode, uint32_t style);

}  // namespace Ui::MapInfo
