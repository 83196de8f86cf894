#pragma once
// The account-wide bonuses a reward grants, in one row, summed by kind: up
// to four entries (in the order of ACCOUNT_BONUS_KINDS), each an icon with
// its number and a tooltip naming the bonus. Entries are only ever added.
// A kind whose sum is not above 0 is left out; the numbers are the
// ceilings of the sums, which are content data and are held within what
// the rounding takes (4 194 303).
//
// Made with CtlInstanceCreateChild<AccountBonusSummary>; style
// ACCOUNT_BONUS_STYLE_COMPACT narrows its margins. Client context thread
// only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

// One entry of a reward's bonus list.
struct AccountBonusRecord {
    uint32_t kind;
    float value;
};

struct AccountBonusKind {
    uint32_t kind, iconFile, nameText;
};
constexpr AccountBonusKind ACCOUNT_BONUS_KINDS[4] = {
    {85, 17102966, 260260}, {73, 17102964, 260259}, {80, 17102965, 260261}, {72, 17102967, 260262}};
constexpr uint32_t ACCOUNT_BONUS_STYLE_COMPACT = 0x200;
constexpr uint32_t ACCOUNT_BONUS_NUMBER_TEXT = 190055;
constexpr uint32_t CHILD_BUFF_START = 0;
constexpr float ACCOUNT_BONUS_ICON_SIDE = 24;
enum AccountBonusEntryChild : uint32_t {
    ACCOUNT_BONUS_ENTRY_CHILD_ICON = 0,
    ACCOUNT_BONUS_ENTRY_CHILD_TEXT = 1,
    ACCOUNT_BONUS_ENTRY_CHILD_TOOLTIP = 2,
};

// The number an entry shows for a sum.
uint32_t AccountBonusShown(float sum);

class IAccountBonusSummary {
public:
    virtual void SetBonusList(const AccountBonusRecord* entries, unsigned count) = 0;
    virtual void AddBonuses(float sum85, float sum73, float sum80, float sum72) = 0;

protected:
    ~IAccountBonusSummary() = default;
};

void AccountBonusSummaryProc(const FrameMsgHeader* hdr, void* in, void* out);
void AccountBonusEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class AccountBonusSummary final : public IAccountBonusSummary, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AccountBonusSummaryProc;

    void SetBonusList(const AccountBonusRecord* entries, unsigned count) override;
    void AddBonuses(float sum85, float sum73, float sum80, float sum72) override;
    uint32_t GetChildCount() const { return m_childCount; }

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    uint32_t m_childCount = 0;
};

class AccountBonusEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AccountBonusEntryProc;

    void Set(uint32_t iconFile, uint32_t nameText, float value);
    uint32_t GetNameText() const { return m_nameText; }

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_nameText = 0;
};

}  // namespace Ui
