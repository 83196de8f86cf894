#pragma once
// The Delvane run's score rows: one row per score of the breakdown the
// instance context delivers at the end of a run (the scale's score, each
// event, the bonus and the penalty), created hidden and revealed one after
// the other once the summary starts the reveal. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/Frame.h"
#include "Vara/World/Instance/InsCliContext.h"

namespace Ui::Delvanes {

constexpr uint32_t RESULTS_ROW_STYLES = 0x130;
constexpr Coord2f RESULTS_ROW_SIZE{600, 40};
enum ResultsRowChild : uint32_t { RESULTS_ROW_LABEL = 0, RESULTS_ROW_VALUE = 1, RESULTS_ROW_TOOLTIP = 2 };

// One score: its label on the left, its signed value on the right and a
// tooltip while the pointer is over it. The value shows once revealed.
class ResultsRow final : public CtlInstanceBase {
public:
    void OnCreate(void*) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = RESULTS_ROW_SIZE; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // Null leaves the label as it is.
    void SetLabel(const char16_t* words);
    void SetValue(int32_t value);
    void SetTooltip(const char16_t* words);
    // Fades the row in over the seconds given; the value shows at once.
    void Reveal(float fadeSeconds);

    int32_t Value() const { return m_value; }
    const char16_t* Label() const { return m_label.Count() ? m_label.Data() : u""; }
    const char16_t* Tooltip() const { return m_tooltip.Count() ? m_tooltip.Data() : u""; }
    bool IsRevealed() const { return m_revealed; }

private:
    void ShowValue();

    TArray<char16_t> m_label, m_tooltip;
    int32_t m_value = 0;
    bool m_revealed = false;
};

// Rows stand one under the other, child codes 0 up in the order: the
// scale's score, the events in the server's order, the bonus, the penalty.
class ResultsRowList final : public CtlInstanceBase, private InstanceClient::IInfiniteDungeonNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override;
    void OnDestroy() override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // Reveals every row over the seconds given, one an update from the
    // next one on; those still hidden when the time is up show together.
    // Nothing when no row is left to reveal.
    void StartReveal(float seconds);

    uint32_t RowCount() const { return m_rowCount; }
    uint32_t RevealedCount() const { return m_revealedCount; }
    ResultsRow* Row(uint32_t code) const;

private:
    void OnBreakdown(const InstanceClient::InstanceBreakdown& breakdown) override;
    ResultsRow* AddRow();
    void Update(float dt);
    void RevealNext(float fadeSeconds);

    InstanceClient::CContext* m_instance = nullptr;
    uint32_t m_revealedCount = 0;
    float m_elapsed = 0, m_countdown = 0, m_revealDuration = 0;
    uint32_t m_rowCount = 0;
    bool m_revealing = false;
};

// The value of an event row: the sum of its values, held within the
// signed 32-bit range (a sum past it stands at the nearest end).
int32_t ResultsEventValue(const TArray<uint32_t>& values);

}  // namespace Ui::Delvanes
