#pragma once
// The AI panel of an agent debug floater: the character's current AI
// decision and target and, expanded, one row per decision the AI weighs
// with its score against its weight and its sub-scores. Expanding it asks
// the server for the AI debug feed; the agent list narrows the feed to one
// agent. Entries come from the character's AI notifications. Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"

namespace Ui::AgentDebug {

// The panel's children by code.
enum : uint32_t {
    AD_AI_NOT_IN_CONTROL = 1,
    AD_AI_TOGGLE = 2,
    AD_AI_STATE = 3,
    AD_AI_TARGET = 4,
    AD_AI_FILTER = 5,
    AD_AI_AGENTS = 6,
    AD_AI_FIRST_ROW = 7,
};
constexpr uint32_t AD_AI_MAX_ROWS = 1000, AD_AI_MAX_SUB_ROWS = 40;
// A row's children: its toggle, its name line, its bar, its score line,
// then its sub-rows.
enum : uint32_t { AD_ROW_TOGGLE = 0, AD_ROW_NAME = 1, AD_ROW_BAR = 2, AD_ROW_SCORE = 3, AD_ROW_FIRST_SUB = 4 };
// The target-kind filter's values.
enum : int32_t { AD_AI_FILTER_STANDALONE = 0, AD_AI_FILTER_CHARACTERS = 1, AD_AI_FILTER_GADGETS = 2 };
constexpr uint32_t AD_AI_NOT_IN_CONTROL_COLOR = 0xFFAAFFFF, AD_AI_ACTIVE_COLOR = 0xA0009900;
constexpr float AD_AI_BAR_WIDTH = 100;

// A bar's colours and fill: the not-considered colours and an empty bar for
// a negative value, else the value against the weight (0 counts as 1)
// within 0..1.
struct AdAiBar {
    bool considered = true;
    float ratio = 0;
};
AdAiBar AdAiBarOf(float value, float weight);
// The row's two lines.
void AdAiEntryLines(const CharClient::AiEntry& entry, TArray<char16_t>* name, TArray<char16_t>* score);

// One decision: "+"/"-" for its sub-scores, "name - label", its bar and
// "xweight = score".
class CAdAiEntryRow final : public CtlInstanceBase, private IAdToggleNotify {
public:
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    bool Matches(const char16_t* name, uint32_t key) const;
    void MarkActive();
    bool IsActive() const { return (m_flags & 1) != 0; }
    void SetAiEntry(const CharClient::AiEntry& entry);
    uint32_t SubRows() const { return m_subRows; }

private:
    void OnToggle(uint32_t toggleFrame) override;
    TArray<char16_t> m_label;
    uint32_t m_key = 0;
    uint32_t m_flags = 0;
    uint32_t m_subRows = 0;
};

// One sub-score: its name ("- not named -" without one) above its bar.
class CAdAiSubItemRow final : public CtlInstanceBase {
public:
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void Set(const CharClient::AiSubItem& item);
};

class CAdCharAiStatus final : public CtlInstanceBase, private IAdToggleNotify, private CharClient::ICharacterNotify {
public:
    void OnCreate(void*) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The rows of the last update, and those listed since it.
    uint32_t RowsUsed() const { return m_rowsUsed; }
    uint32_t RowsSinceUpdate() const { return m_rowsNext; }
    bool IsExpanded() const;
    // Refills the agent list for the filter's value.
    void FillAgents();
    void UpdateHeader();

private:
    void SetCharacter(uint32_t agent);
    void LookForCharacter();
    void AddRow(const CharClient::AiEntry& entry);
    void Submit(const char16_t* line);
    void OnToggle(uint32_t toggleFrame) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void OnAiUpdate(CharClient::CCharacter* character) override;
    void OnAiEntryOffered(CharClient::CCharacter* character, const CharClient::AiEntry& entry) override;

    uint32_t m_agent = 0;
    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_rowsUsed = 0, m_rowsNext = 0, m_rowsMade = 0;
    uint32_t m_debugTarget = 0;
    bool m_filling = false;
    TDictionary<uint32_t, CharClient::AiEntry> m_best{8};
};

}  // namespace Ui::AgentDebug
