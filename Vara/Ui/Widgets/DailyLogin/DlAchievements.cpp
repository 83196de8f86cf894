// Today's daily achievements: the view, its tabs and its list.

#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Widgets/Achievements/AchEntry.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace AS = CharAchieveSchema;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

namespace {

// Builds the daily achievements view and keeps its rows in step with the rotation, the player's
// progress and the chosen tab. A tab click or Refresh ends in DlTabStrip::Select, whose
// notification reaches DlAchievements::OnFrameMsg and SelectTab; that turns the tab into a filter
// bit and has the list recreate its rows. Achievement and rotation events rebuild the rows under
// the stored filter. DlListedAchievements decides what is listed, both for the rebuild and for
// IsListed. The view registers with the controlled player, its achievement manager and its
// character, so what OnCreate attaches must be given back before the view goes.
constexpr uint32_t DL_TEXT_HEADER = 46524, DL_TEXT_TIMER = 248449, DL_TEXT_TITLE = 316483, DL_TEXT_ACCEPT = 316477,
                   DL_TEXT_CLOSE = 260315;
// Indexed by tab number, which is also the bit number of the tab's filter, so the order here must
// match the access mask bits.
constexpr uint32_t DL_TAB_TEXTS[3] = {316480, 316475, 316481};
constexpr int32_t DL_FONT = 6;
constexpr uint32_t DL_TEXT_DRAW_FLAGS = 64;
constexpr uint32_t DL_ART_HEADER = 0x306D6, DL_ART_FOOTER = 0x306D7, DL_ART_CLOSE = 0x306D8;
constexpr float DL_ART_WIDTH = 512, DL_HEADER_HEIGHT = 24, DL_FOOTER_HEIGHT = 16, DL_CLOSE_SIZE = 32;
constexpr float DL_TAB_WIDTH = 128, DL_TAB_HEIGHT = 28;
constexpr uint32_t DL_TAB_STYLES = 0x30 | CTL_BTN_STYLE_RADIO;

// The entry's achievement and whether it is listed under the filter.
const void* EntryAchievement(const void* entry) { return ProgressContentSlot(entry, AS::ENTRY_ACHIEVEMENT, AS::RECORD_BYTES); }

void (*s_tabListener)(uint32_t tab, uint32_t rows) = nullptr;

bool Listed(const CharClient::CAchievementMgr& achMgr, const void* category, const void* entry, const void* featured,
            uint32_t filter) {
    const void* achievement = EntryAchievement(entry);
    // Tested before anything reads the achievement. An entry without one drops out alone and the
    // rest of the rotation is still listed.
    if (!DATA_CHECK_OK(achievement, "daily achievements: achievementDef"))
        return false;
    if (AchievementUiManager()->IsAchievementHidden(achievement, category) || achMgr.IsComplete(achievement))
        return false;
    // The third argument is the offset of the kind plus 4, the end of the one uint32 read from the
    // rotation record.
    const uint32_t kind = ProgressContentU32(ProgressContentSlot(category, AS::CATEGORY_ROTATION,
                                                                 CharAchievementSchema::ROTATION_KIND + 4),
                                             CharAchievementSchema::ROTATION_KIND);
    // The featured entry is recognised by its record address. The caller skips null entries, so a
    // rotation without a featured entry loses nothing here.
    if (achMgr.IsOutsideLevelWindow(entry, kind) || entry == featured)
        return false;
    // The mask and the filter need one common bit. On tab 1 the filter is 2: masks 2 and 3 pass, 1
    // and 4 do not, and 0 passes under any filter.
    const uint32_t access = ProgressContentU32(entry, AS::ENTRY_ACCESS);
    return access == 0 || (access & filter) != 0;
}

}  // namespace

// There is room for one listener; a second call replaces the first.
void DlAchievementsSetTabListener(void (*listener)(uint32_t tab, uint32_t rows)) { s_tabListener = listener; }

// Looked up by guid on each call, not cached. A null result can be passed on as it is:
// DlDailyRotation answers false for it and the listing comes out empty.
const void* DlDailyCategory() {
    Guid guid{};
    GuidFromStr(AS::DAILY_CATEGORY_GUID, &guid);
    const void* category = CharClient::ProgressContentFindByGuid(guid, AS::CONTENT_TYPE_CATEGORY);
    DATA_CHECK(category, nullptr, "daily achievements: categoryDef");
    return category;
}

// Asks for the controlled player anew each time, unlike DlAchievementMgrHold, which stays with the
// player it found in Attach.
CharClient::CAchievementMgr* DlAchievementMgr() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player ? &player->GetAchievementMgr() : nullptr;
}

// Detaching first lets a repeated call move the registration instead of doubling it. Without a
// controlled player nothing is registered, Get returns null and a later Detach has nothing to
// undo.
void DlAchievementMgrHold::Attach(CharClient::IAchievementMgrNotify* listener) {
    Detach();
    CharClient::CContext* context = CharClientContext();
    m_player = context ? context->GetControlledPlayer() : nullptr;
    if (!m_player)
        return;
    m_listener = listener;
    // Two registrations go together: this one reports the player's deletion to the hold, the next
    // one sends the manager's events to the listener.
    m_player->AddNotify(this);
    m_player->GetAchievementMgr().AddNotify(listener);
}

void DlAchievementMgrHold::Detach() {
    if (!m_player)
        return;
    // The manager is reached through the player, so this has to run while the player still exists,
    // and both pointers are cleared only after their last use.
    m_player->GetAchievementMgr().RemoveNotify(m_listener);
    m_player->RemoveNotify(this);
    m_player = nullptr;
    m_listener = nullptr;
}

CharClient::CAchievementMgr* DlAchievementMgrHold::Get() const {
    return m_player ? &m_player->GetAchievementMgr() : nullptr;
}

void DlAchievementMgrHold::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (player == m_player)
        Detach();
}

bool DlDailyRotation(const CharClient::CAchievementMgr& achMgr, const void* category, CAchievementRotation* rotation) {
    // The null test comes first because the kind is read from the record.
    if (!category || ProgressContentU32(category, AS::CATEGORY_KIND) != AS::CATEGORY_KIND_ROTATING)
        return false;
    return achMgr.RotationOf(category, rotation);
}

// Another game mode wins over WvW: with a map and both flags set the answer is 1, with only wvw
// set it is 2, and without a map it is 0 whatever the flags say.
uint32_t DlOpeningTab(bool hasMap, bool nonDefaultMode, bool wvw) {
    if (hasMap && nonDefaultMode)
        return 1;
    return hasMap && wvw ? 2 : 0;
}

void DlListedAchievements(const CharClient::CAchievementMgr& achMgr, const void* category, uint32_t filter,
                          TArray<const void*>* out) {
    // Cleared before the early return, so a caller's reused array never keeps an older listing.
    out->Clear();
    CAchievementRotation rotation;
    if (!DlDailyRotation(achMgr, category, &rotation))
        return;
    const void* featured = rotation.GetFeaturedEntry();
    for (uint32_t i = 0; i < rotation.GetEntryCount(); ++i) {
        const void* entry = rotation.GetEntry(i);
        if (entry && Listed(achMgr, category, entry, featured, filter))
            out->Add(EntryAchievement(entry));
    }
}

// ---- the list ----

void DlAchievementListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlAchievementList>::Proc(hdr, in, out);
}

// Works the listing out afresh from the manager's present state instead of reading the rows, so it
// can disagree with IsShown until the next SetFilter. An achievement completed a moment ago is
// still shown but no longer listed.
bool DlAchievementList::IsListed(uint32_t achievementId) const {
    const CharClient::CAchievementMgr* achMgr = DlAchievementMgr();
    if (!m_count || !achMgr)
        return false;
    TArray<const void*> listed{8};
    DlListedAchievements(*achMgr, DlDailyCategory(), m_bits, &listed);
    for (const void* achievement : listed)
        if (ProgressContentU32(achievement, ContentSchema::RECORD_DATA_ID) == achievementId)
            return true;
    return false;
}

bool DlAchievementList::IsShown(uint32_t achievementId) const {
    // Rows have the child codes 0 to m_count - 1, so the count is enough to find them all.
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t row = FrameGetChild(m_frameId, i);
        const auto* entry = row ? static_cast<const CAchEntry*>(FrameGetInstance(row)) : nullptr;
        if (entry && ProgressContentU32(entry->GetAchievement(), ContentSchema::RECORD_DATA_ID) == achievementId)
            return true;
    }
    return false;
}

void DlAchievementList::SetFilter(uint32_t bits) {
    // The old rows go while m_count still holds their number; the new ones then reuse the codes
    // from 0.
    for (uint32_t i = 0; i < m_count; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, i));
    m_count = 0;
    m_bits = bits;
    // The layout is kept between builds, so the old rows' items are emptied out before BuildLayout
    // adds the new ones below.
    m_layout.Reset();
    const CharClient::CAchievementMgr* achMgr = DlAchievementMgr();
    if (achMgr) {
        TArray<const void*> listed{8};
        DlListedAchievements(*achMgr, DlDailyCategory(), bits, &listed);
        // m_count serves as the next child code and grows only when a frame was made, so the codes
        // stay without gaps. If the second of three rows fails, the other two get 0 and 1.
        for (const void* achievement : listed)
            if (FrameCreate(m_frameId, 0x30, m_count, AchEntryProc, const_cast<void*>(achievement)))
                ++m_count;
    }
    BuildLayout(&m_layout);
    FrameInvalidateArrange(m_frameId);
}

void DlAchievementList::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_count)
        return;
    layout->BeginColumn(0);
    layout->BeginRow(0x112);
    layout->BeginColumn(0x94);
    // Each row is fixed at 512 by 97 whatever its content, so three rows take 291 of height.
    for (uint32_t i = 0; i < m_count; ++i)
        layout->AddFrameSized(i, 0x114, Coord2f{DL_ENTRY_WIDTH, DL_ENTRY_HEIGHT}, CTL_DIMS_FIXED);
    layout->End();
    layout->End();
    layout->End();
}

// ---- the tabs ----

void DlTabStripProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<DlTabStrip>::Proc(hdr, in, out); }

// The tab's number is its child code. A button that could not be made leaves the count alone, and
// the next tab takes that number.
void DlTabStrip::AddTab(const char16_t* codedText) {
    const uint32_t tab = FrameCreate(m_frameId, DL_TAB_STYLES, m_count, CtlBtnNormalProc, const_cast<char16_t*>(codedText));
    if (!tab)
        return;
    ++m_count;
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateArrange(m_frameId);
}

// Sends no notification and leaves the layout empty. The selection of 0 is only a starting value
// until tabs are added and Select is called.
void DlTabStrip::Reset() {
    for (uint32_t i = 0; i < m_count; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, i));
    m_count = 0;
    m_selected = 0;
    m_layout.Reset();
}

// A number without a tab is ignored and nobody is told. Choosing the tab already selected still
// notifies, which Refresh relies on: after Reset m_selected is 0, and tab 0 may be the one to
// open.
void DlTabStrip::Select(uint32_t tab) {
    if (tab >= m_count)
        return;
    // Stored before the buttons change, so a checked notification coming back from one of them is
    // compared with the new tab in OnFrameMsg.
    m_selected = tab;
    for (uint32_t i = 0; i < m_count; ++i)
        CtlBtnSetChecked(FrameGetChild(m_frameId, i), i == tab);
    FrameNotify(m_frameId, DL_TABS_NOTIFY_SELECTED, tab, nullptr);
}

void DlTabStrip::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_count)
        return;
    layout->BeginRow(0);
    for (uint32_t i = 0; i < m_count; ++i)
        layout->AddFrameSized(i, 0x94, Coord2f{DL_TAB_WIDTH, DL_TAB_HEIGHT}, CTL_DIMS_FIXED);
    layout->End();
}

void DlTabStrip::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Clicked and checked both count as a choice, so the inner test drops what is already in
    // effect. With tab 1 selected and checked, another notification from it does nothing; if it
    // has become unchecked, Select runs again and restores the mark.
    if (record->childCode < m_count &&
        (record->notifyId == CTL_BTN_NOTIFY_CLICKED || record->notifyId == CTL_BTN_NOTIFY_CHECKED))
        if (record->childCode != m_selected || !CtlBtnIsChecked(FrameGetChild(m_frameId, m_selected)))
            Select(record->childCode);
}

// ---- the view ----

void DlAchievementsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<DlAchievements>::Proc(hdr, in, out); }

DlAchievementList* DlAchievements::GetList() const {
    return static_cast<DlAchievementList*>(FrameGetInstance(FrameGetChild(m_frameId, DL_ACH_CHILD_LIST)));
}

DlTabStrip* DlAchievements::GetTabs() const {
    return static_cast<DlTabStrip*>(FrameGetInstance(FrameGetChild(m_frameId, DL_ACH_CHILD_TABS)));
}

// Makes the children but no tabs or rows: the strip and the list stay empty until Refresh is
// called.
void DlAchievements::OnCreate(void*) {
    m_achMgr.Attach(this);
    // Without a controlled character m_character stays null and the view gets no notice of a
    // defeat.
    if (CharClient::CContext* context = CharClientContext())
        if ((m_character = context->GetControlledCharacter()))
            m_character->AddNotify(this);

    const uint32_t header = FrameCreate(m_frameId, 0x30, DL_ACH_CHILD_HEADER, CtlTextProc, nullptr);
    CtlTextSetFont(header, DL_FONT);
    CtlTextSetDrawFlags(header, DL_TEXT_DRAW_FLAGS);
    CtlTextSetCodedText(header, TextEncodeStr(DL_TEXT_HEADER).words);
    FrameSetDepth(header, 0);

    if (SimpleTime* timer = CtlInstanceCreateChild<SimpleTime>(m_frameId, 0x30, DL_ACH_CHILD_TIMER, nullptr)) {
        ISimpleTime* time = timer;
        time->SetFont(DL_FONT);
        time->SetDisplayType(SIMPLE_TIME_UNITS_LIMITED);
        time->SetUnitLimit(1);
        time->SetFormatText(DL_TEXT_TIMER);
        FrameSetDepth(timer->m_frameId, 0);
    }
    if (DlTabStrip* tabs = CtlInstanceCreateChild<DlTabStrip>(m_frameId, 0x230, DL_ACH_CHILD_TABS, nullptr))
        FrameSetDepth(tabs->m_frameId, 1);
    const auto art = [&](uint32_t code, uint32_t file, float height, int depth) {
        if (SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x30, code, nullptr)) {
            const CtlArtName name = CtlArtFileName(file);
            image->SetImageWhole(name.chars, Coord2f{DL_ART_WIDTH, height});
            FrameSetDepth(image->m_frameId, depth);
            // The art is only drawn, so it takes no mouse input beside the tabs and rows that do.
            FrameSetMouseInput(image->m_frameId, 0);
        }
    };
    art(DL_ACH_CHILD_HEADER_ART, DL_ART_HEADER, DL_HEADER_HEIGHT, 0);
    if (DlAchievementList* list = CtlInstanceCreateChild<DlAchievementList>(m_frameId, 0x130, DL_ACH_CHILD_LIST, nullptr))
        FrameSetDepth(list->m_frameId, 1);
    art(DL_ACH_CHILD_FOOTER_ART, DL_ART_FOOTER, DL_FOOTER_HEIGHT, 1);
    const TextCoded accept = TextEncodeStr(DL_TEXT_ACCEPT);
    FrameSetDepth(FrameCreate(m_frameId, 0x30, DL_ACH_CHILD_ACCEPT, CtlBtnNormalProc, const_cast<char16_t*>(accept.words)), 0);
    // The icon set stores a pointer to these characters, so the name must live until the button
    // has been created from it.
    const CtlArtName close = CtlArtFileName(DL_ART_CLOSE);
    const CtlBtnIconSet icons{DL_CLOSE_SIZE, DL_CLOSE_SIZE, 0, 0, DL_CLOSE_SIZE, DL_CLOSE_SIZE, close.chars, nullptr, nullptr, nullptr};
    const uint32_t closeButton = FrameCreate(m_frameId, 0x30, DL_ACH_CHILD_CLOSE, CtlBtnIconProc, const_cast<CtlBtnIconSet*>(&icons));
    CtlBtnIconSetToolTipText(closeButton, TextEncodeStr(DL_TEXT_CLOSE).words);
    FrameSetDepth(closeButton, 0);
    // Comes last because it needs both the attached manager and the timer child.
    UpdateTimer();
}

void DlAchievements::OnDestroy() {
    m_achMgr.Detach();
    // Null here also when OnCharacterDestroyed has already given up the registration, so it is not
    // removed twice.
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
}

// Items run from top to bottom: the header text with the countdown beside it, the tabs, the list
// between its two art strips, then the two buttons. The strips and the list share an inner column
// so that they stay together.
void DlAchievements::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(0);
    layout->AddSpace(15, 0x110);
    layout->BeginRow(0x112);
    layout->AddFrame(DL_ACH_CHILD_HEADER, 0x94);
    layout->AddSpace(5, 4);
    layout->AddFrame(DL_ACH_CHILD_TIMER, 0x94);
    layout->End();
    layout->AddSpace(10, 0x10);
    layout->AddFrame(DL_ACH_CHILD_TABS, 0x130);
    layout->BeginColumn(0x132);
    layout->AddFrame(DL_ACH_CHILD_HEADER_ART, 0x60);
    layout->AddSpace(10, 0x110);
    layout->AddFrame(DL_ACH_CHILD_LIST, 0x132);
    layout->AddSpace(20, 0x110);
    layout->AddFrame(DL_ACH_CHILD_FOOTER_ART, 0x21);
    layout->AddSpace(0, 0x110);
    layout->End();
    layout->AddSpace(10, 0x110);
    layout->BeginRow(0x112);
    layout->AddFrame(DL_ACH_CHILD_ACCEPT, 0x86);
    layout->AddSpace(5, 4);
    layout->AddFrame(DL_ACH_CHILD_CLOSE, 0x86);
    layout->End();
    layout->AddSpace(10, 0x110);
    layout->End();
}

void DlAchievements::Refresh() {
    if (IDlAchievementsNotify* owner = Owner())
        owner->SetTitle(TextEncodeStr(DL_TEXT_TITLE).words);
    DlTabStrip* tabs = GetTabs();
    if (!tabs)
        return;
    // The tabs have to exist before Select, which ignores a number it has no tab for. Its
    // notification is what fills the list, so no separate SetFilter is needed here. A repeated
    // Refresh drops the user's tab and goes back to the opening one.
    tabs->Reset();
    for (const uint32_t text : DL_TAB_TEXTS)
        tabs->AddTab(TextEncodeStr(text).words);
    // The rotation's extra group, when the content names one, is the fourth.
    tabs->Select(DlOpeningTab(MissionCliGetMapDef() != nullptr, MissionIsCurrentMapNonDefaultMode(),
                              MissionIsCurrentMapWvw()));
}

// The buttons are hidden, not destroyed, so their child codes remain valid for BuildLayout.
void DlAchievements::HideButtons() {
    FrameShow(FrameGetChild(m_frameId, DL_ACH_CHILD_ACCEPT), false);
    FrameShow(FrameGetChild(m_frameId, DL_ACH_CHILD_CLOSE), false);
}

// Tab 2 gives the filter 1 << 2 = 4; a number of 4 or more gives 0, which leaves only entries of
// access mask 0. The filter is kept for later rebuilds. A direct call does not move the mark in
// the tab strip.
void DlAchievements::SelectTab(uint32_t tab) {
    m_filter = DlTabFilter(tab);
    DlAchievementList* list = GetList();
    if (list)
        list->SetFilter(m_filter);
    FrameInvalidateArrange(m_frameId);
    // Told after the rebuild, so the count is that of the new rows, or 0 without a list.
    if (s_tabListener)
        s_tabListener(tab, list ? list->GetCount() : 0);
}

void DlAchievements::UpdateTimer() {
    SimpleTime* timer = static_cast<SimpleTime*>(FrameGetInstance(FrameGetChild(m_frameId, DL_ACH_CHILD_TIMER)));
    if (!timer)
        return;
    // The manager held since OnCreate is used. It is null when there was no player or the player
    // has gone, and the countdown is then not started.
    const CharClient::CAchievementMgr* achMgr = m_achMgr.Get();
    DATA_CHECK_VOID(achMgr, "daily achievements: achMgr");
    timer->StartCountDown(achMgr->GetFirstResetRemaining());
}

// A row whose achievement is now done leaves the list as well: the test is
// on what the rows show as much as on what the filter would list.
void DlAchievements::Changed(uint32_t id) {
    // IsShown goes first because it only walks the rows, while IsListed goes through the rotation.
    // An id that neither knows causes no rebuild.
    if (DlAchievementList* list = GetList(); list && (list->IsShown(id) || list->IsListed(id)))
        list->SetFilter(m_filter);
}

void DlAchievements::OnAchievementEvent(uint32_t id) { Changed(id); }
void DlAchievements::OnTierChanged(uint32_t id, uint32_t) { Changed(id); }

// The entries themselves may have been replaced, so the rows are rebuilt without asking which ids
// changed. The chosen tab stays, as the stored filter is used again.
void DlAchievements::OnRotationChanged() {
    UpdateTimer();
    if (DlAchievementList* list = GetList())
        list->SetFilter(m_filter);
}

// Clearing the pointer keeps OnDestroy from calling a character that no longer exists.
void DlAchievements::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character != m_character)
        return;
    m_character->RemoveNotify(this);
    m_character = nullptr;
}

void DlAchievements::OnDied(CharClient::CCharacter* character, uint32_t) {
    // Acts at most once while the view stays disabled: it is disabled below and after a button
    // click, and a defeat after either is ignored.
    if (character != m_character || !FrameIsEnabled(m_frameId))
        return;
    if (IDlAchievementsNotify* owner = Owner())
        owner->Close();
    FrameEnable(m_frameId, false);
}

void DlAchievements::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // The strip's notification carries the tab number in its value. Clicks on the tab buttons are
    // handled by the strip, their parent, and arrive here only in this form.
    if (record->childCode == DL_ACH_CHILD_TABS && record->notifyId == DL_TABS_NOTIFY_SELECTED) {
        SelectTab(record->value);
        return;
    }
    if (record->notifyId != CTL_BTN_NOTIFY_CLICKED ||
        (record->childCode != DL_ACH_CHILD_ACCEPT && record->childCode != DL_ACH_CHILD_CLOSE))
        return;
    IDlAchievementsNotify* owner = Owner();
    // The buttons do nothing by themselves and only report to the owner, so a click needs one.
    DATA_CHECK_VOID(owner, "daily achievements: GetNotifyTarget()");
    if (record->childCode == DL_ACH_CHILD_ACCEPT)
        owner->Accept();
    else
        owner->Close();
    // One answer is enough: the disabled state also tells OnDied not to call Close after it.
    FrameEnable(m_frameId, false);
}

}  // namespace Ui
