#pragma once
// The name entry the naming dialogs embed (character creation and renames,
// pets, guild names, tags, ranks and teams, PvP rosters): an edit box whose
// text is checked on every change against the name rules of its creator
// type (Services/VaraLib/GmName.h), with each character that breaks a rule
// marked in the box, and a checklist of those rules, each row passed or
// failed, with a summary line and, where the host wants it, a row for the
// name's availability.
//
//   NameCreatorEntryProc  the edit box (create param: INameCreatorEntryHost*)
//   NameCreatorRulesProc  the checklist (create param: INameCreatorRulesHost*)
//   NameCreatorProc       both joined (create param: INameCreatorHost*, or
//                         null: the parent is asked by notification 4, its
//                         data a uint32_t* to fill, and told of changes by 3
//                         and of Enter by 5)
//
// The box takes up to cchMax + 3 characters: the three beyond the limit
// show marked. With the command-line flag "yotd" the names are checked in
// mode 0, else in mode 2 (the English one). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t NAME_CREATOR_RULE_CHECKS = 7;
constexpr uint32_t NAME_CREATOR_ROW_AVAILABLE = 6;
constexpr uint32_t NAME_CREATOR_NO_MODE = 5;
constexpr uint32_t NAME_CREATOR_EXTRA_CHARS = 3;
constexpr uint32_t NAME_CREATOR_ENTRY_CHILD_MODES = 0, NAME_CREATOR_ENTRY_CHILD_MODE_LABEL = 1,
                   NAME_CREATOR_ENTRY_CHILD_EDIT = 2;
// The mode list's label and its entries' texts, by name mode.
constexpr uint32_t NAME_CREATOR_TEXT_MODE_LABEL = 47201;
constexpr uint32_t NAME_CREATOR_TEXT_MODES[] = {49494, 46664, 47233, 48509, 49107};
// The name library's mode lists: the usual one and the one of "yotd".
constexpr uint32_t NAME_CREATOR_MODE_LIST = 1, NAME_CREATOR_MODE_LIST_YOTD = 6;
constexpr uint32_t NAME_CREATOR_RULES_CHILD_HINT = 0, NAME_CREATOR_RULES_CHILD_SUMMARY = 1,
                   NAME_CREATOR_RULES_CHILD_ROW = 2;
constexpr uint32_t NAME_CREATOR_CHILD_ENTRY = 0, NAME_CREATOR_CHILD_RULES = 1;
// The composite's notifications to a parent without a host.
constexpr uint32_t NAME_CREATOR_NOTIFY_CHANGED = 3, NAME_CREATOR_NOTIFY_TYPE = 4, NAME_CREATOR_NOTIFY_ENTER = 5;
// The rows' state art: failed, passed, waiting.
constexpr uint32_t NAME_CREATOR_ART_FAILED = 0x306D0, NAME_CREATOR_ART_PASSED = 0x306D1,
                   NAME_CREATOR_ART_WAITING = 0x306D2;
constexpr float NAME_CREATOR_EDIT_MAX_WIDTH = 250;

class CNameCreatorEntry;

struct INameCreatorEntryHost {
    virtual uint32_t CreatorType(uint32_t childCode, CNameCreatorEntry* entry) = 0;
    // Only 0x1000, 0x200000 and 0x2000000 may be set.
    virtual uint32_t ClientEditStyles(uint32_t, CNameCreatorEntry*) { return 0; }
    virtual void TextChanged(uint32_t, CNameCreatorEntry*) {}
    virtual void EnterPressed(uint32_t, CNameCreatorEntry*) {}
    virtual void EditNotify(uint32_t, CNameCreatorEntry*) {}
    virtual void NameModeChanged(uint32_t, CNameCreatorEntry*, uint32_t) {}

protected:
    ~INameCreatorEntryHost() = default;
};

struct INameCreatorRulesHost {
    virtual uint32_t CreatorType() = 0;
    virtual uint32_t FailedRuleFlags() = 0;
    virtual uint32_t VacantCount() = 0;
    virtual bool ShowAvailability() { return false; }
    // 0 or 1: the availability request's two answers; 2 while waiting.
    virtual uint32_t AvailabilityState() { return 2; }

protected:
    ~INameCreatorRulesHost() = default;
};

struct INameCreatorHost {
    virtual uint32_t CreatorType() = 0;
    virtual void TextChanged() {}
    virtual void EnterPressed() {}

protected:
    ~INameCreatorHost() = default;
};

// ---- the rules (what the widgets show) ----
// The mode a creator type's names are checked in.
uint32_t NameCreatorMode(uint32_t creatorType, bool yotd);
bool NameCreatorYotd();
// The check of a text: the library's failed flags and vacant count, and a
// mark (non-zero) per character of the text that breaks a rule or lies
// beyond what the library kept.
struct NameCreatorCheckResult {
    uint32_t failed = 0;
    uint32_t vacant = 0;
    TArray<uint32_t> marks;
};
void NameCreatorCheck(uint32_t creatorType, uint32_t nameMode, const char16_t* text, NameCreatorCheckResult* out);
// The rule flags a row stands for (the availability row: none).
uint32_t NameCreatorRowBits(uint32_t row);
// The row's text: passed or failed (or the availability state 0, 1, 2).
uint32_t NameCreatorRowText(uint32_t row, uint32_t nameMode, uint32_t creatorType, uint32_t state);
// The rows a type shows in a mode, bit n for row n.
uint32_t NameCreatorRows(uint32_t creatorType, uint32_t nameMode, bool availability);
uint32_t NameCreatorSummaryText(uint32_t failed, uint32_t vacant);
// The mode hint's text (0: hidden).
uint32_t NameCreatorModeHint(uint32_t creatorType, uint32_t nameMode);

void NameCreatorEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void NameCreatorRulesProc(const FrameMsgHeader* hdr, void* in, void* out);
void NameCreatorRuleRowProc(const FrameMsgHeader* hdr, void* in, void* out);
void NameCreatorProc(const FrameMsgHeader* hdr, void* in, void* out);

class CNameCreatorEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = NameCreatorEntryProc;

    uint32_t GetEdit() const { return FrameGetChild(m_frameId, NAME_CREATOR_ENTRY_CHILD_EDIT); }
    uint32_t GetModeList() const { return FrameGetChild(m_frameId, NAME_CREATOR_ENTRY_CHILD_MODES); }
    uint32_t GetModeLabel() const { return FrameGetChild(m_frameId, NAME_CREATOR_ENTRY_CHILD_MODE_LABEL); }
    void GetText(TArray<char16_t>* text) const;
    uint32_t GetTextLength() const;
    uint32_t GetFailedRuleFlags() const { return m_failed; }
    uint32_t GetVacantCount() const { return m_vacant; }
    bool IsValid() const { return m_valid; }
    uint32_t GetNameMode() const { return m_mode; }
    uint32_t GetCreatorType() const { return m_type; }
    void Focus();
    void SetText(const char16_t* text);
    void SetFont(int32_t font);
    // A new mode (the mode list's choice): a new, empty box, the host told.
    void SelectNameMode(uint32_t mode);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void BuildModeList();
    void BuildEdit();
    void Check();
    // The height the label and the mode list take above the box while the
    // label shows (0 while hidden).
    float ModeRowHeight(float width) const;

    INameCreatorEntryHost* m_host = nullptr;
    uint32_t m_type = 0;
    uint32_t m_mode = NAME_CREATOR_NO_MODE;
    bool m_valid = false;
    uint32_t m_vacant = 0;
    uint32_t m_failed = 0xFFFFFFFF;  // all failed before the first check
    int32_t m_font = 3;
};

class CNameCreatorRules final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = NameCreatorRulesProc;

    void SetNameMode(uint32_t mode);
    void Refresh();
    uint32_t GetRow(uint32_t row) const { return FrameGetChild(m_frameId, NAME_CREATOR_RULES_CHILD_ROW + row); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    INameCreatorRulesHost* m_host = nullptr;
    uint32_t m_mode = NAME_CREATOR_NO_MODE;
};

class CNameCreatorRuleRow final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = NameCreatorRuleRowProc;
    struct Param {
        uint32_t row, creatorType;
    };

    uint32_t GetState() const { return m_state; }
    uint32_t GetTextId() const { return m_text; }
    void SetNameMode(uint32_t mode);
    void SetPassed(bool passed);
    void SetAvailability(uint32_t state);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Redraw();
    uint32_t m_row = 0, m_type = 0, m_state = 0, m_mode = NAME_CREATOR_NO_MODE, m_text = 0;
};

class CNameCreator final : public CtlInstanceBase, private INameCreatorEntryHost, private INameCreatorRulesHost {
public:
    static constexpr FrameProc FRAME_PROC = NameCreatorProc;

    CNameCreatorEntry* GetEntry() const;
    CNameCreatorRules* GetRules() const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // INameCreatorEntryHost
    uint32_t CreatorType(uint32_t, CNameCreatorEntry*) override { return m_type; }
    void TextChanged(uint32_t, CNameCreatorEntry*) override;
    void EnterPressed(uint32_t, CNameCreatorEntry*) override;
    void NameModeChanged(uint32_t, CNameCreatorEntry*, uint32_t mode) override;
    // INameCreatorRulesHost
    uint32_t CreatorType() override { return m_type; }
    uint32_t FailedRuleFlags() override;
    uint32_t VacantCount() override;

    INameCreatorHost* m_host = nullptr;
    uint32_t m_type = 7;
};

}  // namespace Ui
