#pragma once
// The tooltips of the guild and WvW buttons: a title (the window's name,
// with the button's key when it has one) and, 5 below it, one line for each
// effect of the button's kind on the controlled character that has a
// description: the guild's effects (buff category 5) for the guild button,
// the world-versus-world effects (category 14) for the WvW button. The WvW
// tooltip says, beside its title, that a map waits for the player, or,
// while the button is disabled, from which level it opens.
//
// The icon buttons make them on demand (CtlBtnIconSetToolTipFrameProc);
// client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t QL_TEXT_GUILD = 46688, QL_TEXT_WVW = 344953, QL_TEXT_NEEDS_LEVEL = 303077,
                   QL_TEXT_WVW_PENDING_MAP = 18822, QL_TEXT_TOOLTIP_KEY = 47635;
constexpr int32_t QL_BIND_GUILD = 51, QL_BIND_WVW = 61;
constexpr float QL_TOOLTIP_GAP = 5;
constexpr uint32_t QL_TOOLTIP_LINE_STYLE = 48;
constexpr int32_t QL_TOOLTIP_PENDING_FONT = 4;

// The description text fields of the controlled character's effects of the
// buff category, in the order its combatant keeps them.
void QlEffectDescriptions(uint32_t category, TArray<const uint32_t*>* out);

void QlGuildTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlWvwTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);

// The title at child 0, an optional note beside it at child 1, and the
// effect lines from their first child code on.
class CQlEffectTooltip : public CtlInstanceBase {
public:
    uint32_t GetLineCount() const { return m_count; }
    uint32_t GetLine(uint32_t index) const;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

protected:
    explicit CQlEffectTooltip(uint32_t firstLine) : m_firstLine(firstLine) {}
    // The window's name, with the binding's key through text 47635.
    void MakeTitle(uint32_t textId, int32_t binding);
    void MakeLines(uint32_t category);

    uint32_t m_firstLine;
    uint32_t m_count = 0;
};

class CQlGuildTooltip final : public CQlEffectTooltip {
public:
    static constexpr FrameProc FRAME_PROC = QlGuildTooltipProc;
    CQlGuildTooltip() : CQlEffectTooltip(1) {}
    void OnCreate(void*) override;
};

// What the WvW button hands its tooltip once it is made.
struct QlWvwTooltipParam {
    bool disabled = false;
    uint32_t pendingMap = 0;  // the pending map's id, 0 none
};
constexpr uint32_t QL_WVW_TOOLTIP_MSG_SET = 110;  // in: const QlWvwTooltipParam*

class CQlWvwTooltip final : public CQlEffectTooltip {
public:
    static constexpr FrameProc FRAME_PROC = QlWvwTooltipProc;
    CQlWvwTooltip() : CQlEffectTooltip(2) {}
    void Set(const QlWvwTooltipParam& param);
    uint32_t GetPendingMap() const { return m_pendingMap; }
    void OnCreate(void*) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    uint32_t m_pendingMap = 0;
};

}  // namespace Ui
