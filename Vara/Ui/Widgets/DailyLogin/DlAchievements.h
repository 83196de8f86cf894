#pragma once
// Today's daily achievements: the achievements of the current rotation of
// the daily achievement category, in tabs by the kind of play they are
// offered for (open world, PvP, WvW and, when the rotation names one, its
// extra group), with the time left until the daily reset. DlAchievements is
// the view (title line, countdown, tabs, the list, accept and close);
// DlAchievementList its list of achievement entries under the selected
// tab. The daily achievement dialog (dialog 12) hosts the view.
//
// The category and its records come from the content: a missing one is
// logged and shows nothing. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

namespace Ui {

// The daily achievement category record, or null (logged) when the content has none.
const void* DlDailyCategory();
// The local player's achievement manager, or null.
CharClient::CAchievementMgr* DlAchievementMgr();
// A listener's registration with the controlled player's achievement
// manager, given up when the player goes (the manager goes with it).
class DlAchievementMgrHold final : private CharClient::IPlayerNotify {
public:
    DlAchievementMgrHold() = default;
    DlAchievementMgrHold(const DlAchievementMgrHold&) = delete;
    DlAchievementMgrHold& operator=(const DlAchievementMgrHold&) = delete;
    ~DlAchievementMgrHold() { Detach(); }
    void Attach(CharClient::IAchievementMgrNotify* listener);
    void Detach();
    CharClient::CAchievementMgr* Get() const;

private:
    void OnPlayerDeleted(CharClient::CPlayer* player) override;
    CharClient::CPlayer* m_player = nullptr;
    CharClient::IAchievementMgrNotify* m_listener = nullptr;
};
// Fills the rotation with today's sets of a rotating category; false (the
// list is empty) for a category of another kind or without entries.
bool DlDailyRotation(const CharClient::CAchievementMgr& achMgr, const void* category, CAchievementRotation* rotation);

constexpr uint32_t DL_TABS = 4;
constexpr uint32_t DlTabFilter(uint32_t tab) { return tab < DL_TABS ? 1u << tab : 0; }
// The tab the view opens on: PvP (1) on a map of another game mode than the
// default one, else WvW (2) on a WvW map, else the open world (0).
uint32_t DlOpeningTab(bool hasMap, bool nonDefaultMode, bool wvw);

// The achievements of today's rotation listed under the filter bits, in
// rotation order: the featured entry, hidden, complete and unavailable ones
// left out; an entry of access mask 0 is on every tab.
void DlListedAchievements(const CharClient::CAchievementMgr& achMgr, const void* category, uint32_t filter,
                          TArray<const void*>* out);

// Told the rows the list shows each time a tab is chosen (null: none told).
void DlAchievementsSetTabListener(void (*listener)(uint32_t tab, uint32_t rows));

enum DlAchievementsChild : uint32_t {
    DL_ACH_CHILD_HEADER = 0,
    DL_ACH_CHILD_TIMER = 1,
    DL_ACH_CHILD_TABS = 2,
    DL_ACH_CHILD_HEADER_ART = 3,
    DL_ACH_CHILD_LIST = 4,
    DL_ACH_CHILD_FOOTER_ART = 5,
    DL_ACH_CHILD_ACCEPT = 6,
    DL_ACH_CHILD_CLOSE = 7,
};
constexpr float DL_ENTRY_WIDTH = 512, DL_ENTRY_HEIGHT = 97;
// The tab strip's notification to the view: value = the tab chosen.
constexpr uint32_t DL_TABS_NOTIFY_SELECTED = 0x100;

// What the view tells its owner.
class IDlAchievementsNotify {
public:
    virtual void SetTitle(const char16_t* codedText) { (void)codedText; }
    virtual void Accept() {}
    virtual void Close() {}

protected:
    ~IDlAchievementsNotify() = default;
};

void DlAchievementsProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlAchievementListProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlTabStripProc(const FrameMsgHeader* hdr, void* in, void* out);

class DlAchievementList final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DlAchievementListProc;
    // Whether the achievement is listed under the current filter.
    bool IsListed(uint32_t achievementId) const;
    // Whether one of the rows shows it.
    bool IsShown(uint32_t achievementId) const;
    // Rebuilds the list for the filter bits.
    void SetFilter(uint32_t bits);
    uint32_t GetCount() const { return m_count; }
    uint32_t GetFilter() const { return m_bits; }
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    uint32_t m_count = 0;
    uint32_t m_bits = 0;
};

// The tabs: radio buttons side by side, one checked.
class DlTabStrip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DlTabStripProc;
    // A tab with its coded text (tabs are numbered in order of adding).
    void AddTab(const char16_t* codedText);
    void Reset();
    void Select(uint32_t tab);
    uint32_t GetSelected() const { return m_selected; }
    uint32_t GetCount() const { return m_count; }
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_count = 0;
    uint32_t m_selected = 0;
};

class DlAchievements final : public CtlInstanceBase,
                             private CharClient::IAchievementMgrNotify,
                             private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = DlAchievementsProc;
    // The title line, the tabs reset, the opening tab selected.
    void Refresh();
    void HideButtons();
    // As a tab click: the filter of the tab, the list rebuilt.
    void SelectTab(uint32_t tab);
    DlAchievementList* GetList() const;
    DlTabStrip* GetTabs() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnAchievementEvent(uint32_t id) override;
    void OnTierChanged(uint32_t id, uint32_t extra) override;
    void OnRotationChanged() override;
    // The defeat of the controlled character closes the view.
    void OnDied(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void UpdateTimer();
    void Changed(uint32_t id);
    IDlAchievementsNotify* Owner() const { return static_cast<IDlAchievementsNotify*>(m_notifyTarget); }

    DlAchievementMgrHold m_achMgr;
    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_filter = 0;
};

}  // namespace Ui
