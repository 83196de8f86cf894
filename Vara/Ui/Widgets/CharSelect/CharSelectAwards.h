#pragma once
// The account's awards on the character-select screen: the account's
// display name, its VIP badge, and four award entries (mastery, PvP rank,
// WvW rank, achievement points), each an icon, a title, a number and a
// tooltip, under two section titles. The values are the account's player
// summary; the rank names come from the PvP and WvW rank tables. The panel
// fades in when it is made and builds its texts again after each change
// of the selected character.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

enum CharSelectAwardsChild : uint32_t {
    CHAR_SELECT_AWARDS_HEADER = 0,
    CHAR_SELECT_AWARDS_VIP = 1,
    CHAR_SELECT_AWARDS_FIRST_ROW = 8,  // section titles and entries count up from here
};
enum CharSelectAwardKind : uint32_t {
    CHAR_SELECT_AWARD_MASTERY = 0,
    CHAR_SELECT_AWARD_PVP = 1,
    CHAR_SELECT_AWARD_WVW = 2,
    CHAR_SELECT_AWARD_POINTS = 3,
    CHAR_SELECT_AWARDS = 4,
};
constexpr uint32_t CHAR_SELECT_AWARDS_ART[2] = {630160, 197117};
constexpr uint32_t CHAR_SELECT_AWARD_MASTERY_ICON = 605392;
constexpr uint32_t CHAR_SELECT_AWARD_PVP_ICON = 197132;
constexpr uint32_t CHAR_SELECT_AWARD_WVW_ICON = 196299;
constexpr uint32_t CHAR_SELECT_AWARD_POINTS_ICON = 197118;
// A WvW rank without a rank definition: the rank's plain title.
constexpr uint32_t CHAR_SELECT_AWARD_WVW_TITLE_NONE = 613135;
constexpr uint32_t CHAR_SELECT_AWARD_PVP_TITLE_NONE = 618323;

// What the panel reads of the account's player summary.
struct CharSelectAwardValues {
    uint32_t awesomePoints;
    uint32_t masteryStat;
    uint32_t pvpStat;
    uint32_t wvwStat;
    uint32_t vipLevel;
    bool vipActive;
};

// One award entry as the panel fills it: the create parameter of its row.
struct CharSelectAwardInfo {
    TArray<char16_t> title;  // coded
    uint32_t titleFont;
    TArray<char16_t> value;  // coded
    uint32_t valueFont;
    uint32_t icon;  // file id
    float iconSize;
    Rect2f iconRect;  // texture rectangle (0..1)
    float width;
    uint32_t tooltipTitle, tooltipText;  // text ids
};

// The rank names of the tables (0: no rank of that number). Tests replace
// them; by default the PvP ranks of the character constants and the WvW
// rank table of the content.
struct CharSelectAwardRanks {
    uint32_t (*pvpName)(uint32_t rank);
    // False when the rank table holds no definition for the rank.
    bool (*wvwName)(uint32_t rank, uint32_t* nameText);
};

class CharSelectAwards final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // A copy of the selected character (null: none); the texts are built
    // again at the next update.
    void SetCharacter(const CharListEntry* entry);
    void Update(float elapsed);
    const CharSelectAwardInfo& Info(uint32_t kind) const { return m_info[kind]; }
    // The text gender the entries were built for (the selected character's
    // sex, kept while a summary does not decode).
    uint32_t Sex() const { return m_sex; }
    const Ui::CWipeTransition& Wipe() const { return m_wipe; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Build();

    Ui::CWipeTransition m_wipe;
    CharListEntry m_entry{};
    bool m_hasEntry = false;
    bool m_dirty = false;
    uint32_t m_sex = 0;
    CharSelectAwardInfo m_info[CHAR_SELECT_AWARDS];
};

// The account's name: the name without its number (child 0) and the
// number from its '.' on (child 1).
class CharSelectAwardsHeader final : public CCtlController {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

// The VIP level and its icon, with a tooltip; empty at level 0. Create
// parameter: a CharSelectAwardValues.
class CharSelectAwardsVip final : public CCtlController {
public:
    uint32_t Level() const { return m_level; }
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_level = 0;
};

// A section's title. Create parameter: the coded text.
class CharSelectAwardsTitle final : public CCtlController {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

// One award: icon (child 0), title (1), value (2), tooltip (3). Create
// parameter: its CharSelectAwardInfo.
class CharSelectAwardEntry final : public CCtlController {
public:
    uint32_t Icon() const { return m_icon; }
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_icon = 0;
    float m_iconSize = 0;
    Rect2f m_iconRect{};
    float m_width = 0;
    uint32_t m_tooltipTitle = 0, m_tooltipText = 0;
};

void CharSelectAwardsProc(const FrameMsgHeader* hdr, void* in, void* out);

// Where the panel reads the account (tests; null: the character context's
// account summary and the portal's login name) and its ranks (null: the
// tables').
void CharSelectAwardsSetSource(bool (*values)(CharSelectAwardValues* out), const char16_t* (*accountName)());
void CharSelectAwardsSetRanks(const CharSelectAwardRanks* ranks);
