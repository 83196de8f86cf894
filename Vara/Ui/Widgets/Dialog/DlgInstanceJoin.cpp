// The instance join dialog.

#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"

namespace DlgInstanceJoinFile {

using InstanceClient::InstanceJoinable;
using InstanceClient::InstanceJoinableEntry;

// Turns an offer of joinable entries into a page of rows and sends the chosen entry back. OnCreate
// gives each CJoinRow a copy of its entry's values, so later clicks and story changes work from
// the rows and not from the offer. A click in a row reaches JoinRow through the row's notify
// target, while Accept uses the values kept in m_single; both end in Join and then close the page.
// CDlgInstanceJoinRules holds the group number and the closing listeners, so Listen must run
// before an answer is sent and Unlisten before the page is gone. Functions installed in s_sources
// replace the story check and the sending.
constexpr uint32_t PLAIN_ROW_STYLES = 0x30, CLICKABLE_ROW_STYLES = 0x230, CLICKABLE = 0x200;
constexpr uint32_t BUTTON_STYLES = 0x30, ICON_STYLES = 0x130;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F, CLICKABLE_ROW_MOUSE_INPUT = 0x101;
constexpr int32_t HEADER_FONT = 11, ROW_FONT = 3;
constexpr uint32_t ROW_TEXT_COLOR = 0xFF000000;
constexpr float ICON_SIZE = 24, ROW_MIN_HEIGHT = 32;
// Layout flags: stacked down a column (full width, left, centred), along a row.
constexpr uint32_t DOWN_FULL = 0x130, DOWN_LEFT = 0x114, DOWN_CENTRED = 0x112, DOWN_RIGHT = 0x118;
constexpr uint32_t ALONG = 0x86, TOP = 0x10, LEFT = 0x4;

DlgInstanceJoinSources s_sources;

// An entry is the current step when its value equals the active quest's id and its byte selects
// that quest's active goal, compared by pointer. A value of 0 is not a step, even with an
// installed source.
bool IsCurrentStep(uint32_t entryValue, uint32_t entryByte) {
    if (s_sources.isCurrentStep)
        return entryValue && s_sources.isCurrentStep(entryValue, entryByte);
    if (!entryValue)
        return false;
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    const CharClient::CQuest* quest = player ? player->GetQuestMgr().GetActiveQuest() : nullptr;
    if (!quest || !quest->GetQuestDef() || !quest->GetActiveGoal())
        return false;
    uint32_t questId = 0;
    // The id sits at a byte offset in an untyped record, so it is copied out without assuming
    // alignment.
    std::memcpy(&questId, static_cast<const uint8_t*>(quest->GetQuestDef()) + ContentSchema::RECORD_DATA_ID,
                sizeof questId);
    return questId == entryValue && CharClient::QuestDefGetGoal(quest->GetQuestDef(), entryByte) == quest->GetActiveGoal();
}

// The instance context takes a 16-bit entry id. 65535 still goes through; 65536 returns false
// here, where a bare cast would have turned it into entry 0.
bool Join(int group, uint32_t entryId, uint32_t entryValue, uint8_t entryByte) {
    if (s_sources.join)
        return s_sources.join(group, entryId, entryValue, entryByte);
    InstanceClient::CContext* instance = InstanceClientContext();
    return instance && entryId <= UINT16_MAX &&
           instance->JoinWithValues(group, static_cast<uint16_t>(entryId), entryValue, entryByte);
}

uint32_t CreateButton(uint32_t parent, uint32_t code, const char16_t* coded) {
    const uint32_t button = FrameCreate(parent, BUTTON_STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(coded));
    if (button)
        FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    return button;
}

class CInstanceJoin;

// One offered entry: its text (a plain row), or a button with its text
// and, for quest-step entries, an icon (a clickable row).
class CJoinRow final : public CtlInstanceBase {
public:
    // Fills a row that has just been created: it copies the entry's values, then builds the
    // children that the row's style asks for. The page calls it once for each row.
    void Give(const InstanceJoinableEntry& entry, bool currentStep) {
        m_entryId = entry.entryIndex;
        m_entryValue = entry.value;
        m_entryByte = entry.byteA;
        InstanceClient::InsEntryDef def;
        (void)InstanceClient::InsFindEntryDef(entry.entryIndex, &def);
        m_questStep = def.kind == InstanceClient::INSTANCE_ENTRY_QUEST_STEP;
        // The current step wins over the special flag, so a special entry on the current step
        // shows the current-step icon. Entries of other kinds keep 0 and get no icon.
        if (m_questStep)
            m_icon = currentStep ? DLG_INSTANCE_JOIN_ICON_CURRENT_STEP
                                 : (def.flags & InstanceClient::INSTANCE_ENTRY_FLAG_SPECIAL ? DLG_INSTANCE_JOIN_ICON_SPECIAL : 0);
        const TArray<char16_t> text = UiLiteral(entry.name);
        // The page picks the row's form through its styles: 0x230 contains the 0x200 bit and gets
        // a button, 0x30 does not and gets a plain label.
        if (!FrameTestStyles(m_frameId, CLICKABLE)) {
            const uint32_t label = FrameCreate(m_frameId, BUTTON_STYLES, DLG_INSTANCE_JOIN_ROW_TEXT, CtlDialogTextProc, nullptr);
            if (label) {
                FrameSetMouseInput(label, 0);
                CtlTextSetCodedText(label, text.Data());
            }
        } else {
            if (m_icon) {
                if (auto* icon = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, ICON_STYLES, DLG_INSTANCE_JOIN_ROW_ICON,
                                                                          nullptr)) {
                    char16_t file[FILE_ID_PATH_CHARS];
                    FileConvertIdToPath(m_icon, 0, file);
                    icon->SetImageWhole(file, Coord2f{ICON_SIZE, ICON_SIZE});
                    FrameSetMouseInput(icon->m_frameId, 0);
                }
            }
            if (const uint32_t button = CreateButton(m_frameId, DLG_INSTANCE_JOIN_ROW_BUTTON, text.Data()))
                CtlBtnNormalSetFont(button, ROW_FONT);
            FrameSetMouseInput(m_frameId, CLICKABLE_ROW_MOUSE_INPUT);
        }
        // The children exist only from here on, so the layout is built again. Clearing it first
        // keeps items of an earlier build out of the new one.
        m_layout.Clear();
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
    }

    // Before Give has run there is neither text nor button, and the layout stays empty.
    void BuildLayout(CtlWidgetLayout* layout) override {
        if (!FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_ROW_TEXT) && !FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_ROW_BUTTON))
            return;
        layout->BeginRow(0);
        layout->AddSpace(6, LEFT);
        if (FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_ROW_ICON))
            layout->AddFrameSized(DLG_INSTANCE_JOIN_ROW_ICON, ALONG, Coord2f{ICON_SIZE, ICON_SIZE}, CTL_DIMS_FIXED);
        // A row has either the button or the text. The button may take its own width but is at
        // least 32 high, which leaves room for the 24-high icon beside it.
        if (FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_ROW_BUTTON))
            layout->AddFrameSized(DLG_INSTANCE_JOIN_ROW_BUTTON, ALONG, Coord2f{0, ROW_MIN_HEIGHT}, CTL_DIMS_MIN);
        else
            layout->AddFrame(DLG_INSTANCE_JOIN_ROW_TEXT, ALONG);
        layout->AddSpace(6, LEFT);
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override;

    // The values a join needs, copied from the entry so that a click does not have to read the
    // offer again.
    uint32_t m_entryId = 0, m_entryValue = 0;
    uint8_t m_entryByte = 0;
    // Read by the page's StoryChanged to decide whether this row goes.
    bool m_questStep = false;
    // File id of the icon, 0 for none.
    uint32_t m_icon = 0;
};

class CInstanceJoin final : public CCtlController, public CDlgInstanceJoinRules, private CharClient::IQuestMgrNotify {
public:
    // The number of entries decides the form: one gives a plain row with Accept and Decline,
    // several give clickable rows with Close and a header. Without an offer the page stays empty
    // and registers no listener.
    void OnCreate(void* param) override {
        const auto* join = static_cast<const ScnInstanceJoin*>(param);
        ASSERTMSG(join && join->offer, "msg.createParam");
        if (!join || !join->offer)
            return;
        const auto& offer = *static_cast<const InstanceJoinable*>(join->offer);
        const int group = offer.instanceEntryGroupIndex;
        const unsigned count = offer.entries.Count();
        if (count == 1) {
            const InstanceJoinableEntry& entry = offer.entries[0];
            // A plain row draws no icon, so the current-step check is skipped and false is passed.
            AddRow(DLG_INSTANCE_JOIN_CHILD_FIRST_ROW, PLAIN_ROW_STYLES, entry, false);
            m_nextRow = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW + 1;
            m_single = {entry.entryIndex, entry.value, entry.byteA};
            CreateButton(m_frameId, DLG_INSTANCE_JOIN_CHILD_ACCEPT, UiText(DLG_INSTANCE_JOIN_TEXT_ACCEPT).Data());
            CreateButton(m_frameId, DLG_INSTANCE_JOIN_CHILD_DECLINE, UiText(DLG_INSTANCE_JOIN_TEXT_DECLINE).Data());
        } else if (count > 1) {
            // The player's current story step leads; the rest keep the
            // offer's order. The server may put two entries on the current
            // step: the second takes the next row.
            uint32_t next = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW + 1;
            // Code 1 is kept free for the current step while the others count up from 2. With
            // entries A, B and C and B current, A gets 2, B gets 1, C gets 3, and next ends at 4.
            // If none is current, code 1 stays unused, which is why the loops over rows test each
            // code for a child.
            for (unsigned i = 0; i < count; ++i) {
                const InstanceJoinableEntry& entry = offer.entries[i];
                const bool current = IsCurrentStep(entry.value, entry.byteA);
                uint32_t code = current ? DLG_INSTANCE_JOIN_CHILD_FIRST_ROW : next;
                if (FrameGetChild(m_frameId, code)) {
                    LogPrintfA(LOG_ERROR, "instance join: offer %d lists a second entry (%u) on the current story step",
                               group, entry.entryIndex);
                    code = next;
                }
                AddRow(code, CLICKABLE_ROW_STYLES, entry, current);
                // The entry that took the first row's code used up no number, so next moves on
                // only when its own value was used.
                if (code == next)
                    ++next;
            }
            m_nextRow = next;
            CreateButton(m_frameId, DLG_INSTANCE_JOIN_CHILD_CLOSE, UiText(DLG_INSTANCE_JOIN_TEXT_CLOSE).Data());
            const uint32_t header = FrameCreate(m_frameId, BUTTON_STYLES, DLG_INSTANCE_JOIN_CHILD_HEADER, CtlTextProc, nullptr);
            if (header) {
                FrameSetMouseInput(header, 0);
                CtlTextSetFont(header, HEADER_FONT);
                CtlTextSetCodedText(header, UiText(DLG_INSTANCE_JOIN_TEXT_HEADER).Data());
            }
        }
        // Until this call Group() returns JOINABLE_NONE and the rules have no page to close.
        Listen(m_frameId, group);
        ListenToQuests();
    }

    // Both registrations hold a pointer to this object, so they have to be undone before it is
    // destroyed.
    void OnDestroy() override {
        Unlisten();
        if (m_quests)
            m_quests->UnregisterNotify(this);
        m_quests = nullptr;
    }

    // Rows are laid out by code, not by the order of creation, which puts the current step on top.
    // Codes without a child are skipped. Close exists only in the form with several entries, so
    // its presence tells the two button arrangements apart.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        if (FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_CHILD_HEADER)) {
            layout->AddFrame(DLG_INSTANCE_JOIN_CHILD_HEADER, DOWN_LEFT);
            layout->AddSpace(4, TOP);
        }
        for (uint32_t code = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW; code < m_nextRow; ++code)
            if (FrameGetChild(m_frameId, code))
                layout->AddFrame(code, DOWN_FULL);
        if (FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_CHILD_CLOSE)) {
            layout->AddFrame(DLG_INSTANCE_JOIN_CHILD_CLOSE, DOWN_CENTRED);
        } else if (FrameGetChild(m_frameId, DLG_INSTANCE_JOIN_CHILD_ACCEPT)) {
            layout->AddSpace(5, TOP);
            layout->BeginRow(DOWN_RIGHT);
            layout->AddFrame(DLG_INSTANCE_JOIN_CHILD_ACCEPT, ALONG);
            layout->AddSpace(5, LEFT);
            layout->AddFrame(DLG_INSTANCE_JOIN_CHILD_DECLINE, ALONG);
            layout->End();
        }
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        switch (record->childCode) {
        case DLG_INSTANCE_JOIN_CHILD_ACCEPT:
            (void)Join(Group(), m_single.entryId, m_single.entryValue, m_single.entryByte);
            // The page closes whether or not the join was sent; the result of Join is dropped.
            FrameClose(m_frameId);
            break;
        case DLG_INSTANCE_JOIN_CHILD_DECLINE:
        case DLG_INSTANCE_JOIN_CHILD_CLOSE: FrameClose(m_frameId); break;
        default: break;
        }
    }

    // The row is a child of this page, so its values are read for the join before the page is told
    // to close.
    void JoinRow(const CJoinRow& row) {
        (void)Join(Group(), row.m_entryId, row.m_entryValue, row.m_entryByte);
        FrameClose(m_frameId);
    }

    // The story moved on: its quest-step rows go; without a row left the
    // dialog closes.
    void StoryChanged() {
        // Works in two passes: the first destroys the quest-step rows, the second looks for a row
        // that stays. With rows 1 and 3 on quest steps and row 2 plain, 1 and 3 go and the page is
        // laid out again around 2. If 2 were a quest step as well, the page would close. Rows go
        // by their kind alone, without asking which step is current now.
        bool removed = false;
        for (uint32_t code = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW; code < m_nextRow; ++code) {
            const uint32_t row = FrameGetChild(m_frameId, code);
            // The cast relies on the codes from the first row up to m_nextRow being used for
            // CJoinRow children only.
            const auto* controller = row ? static_cast<const CJoinRow*>(FrameGetInstance(row)) : nullptr;
            if (controller && controller->m_questStep) {
                FrameDestroy(row);
                removed = true;
            }
        }
        // An offer without quest-step rows is not touched by the story, so the page stays as it
        // is.
        if (!removed)
            return;
        for (uint32_t code = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW; code < m_nextRow; ++code)
            if (const uint32_t row = FrameGetChild(m_frameId, code); row && !FrameIsDestroying(row)) {
                // One surviving row is enough: the layout covers all rows at once. The test above
                // skips frames already being destroyed, since counting them would keep a page open
                // that has no usable row.
                m_layout.Clear();
                BuildLayout(&m_layout);
                FrameInvalidateMeasure(m_frameId);
                FrameInvalidateArrange(m_frameId);
                return;
            }
        FrameClose(m_frameId);
    }

private:
    // Passes the page as the row's notify target, which CJoinRow::OnFrameMsg casts back. A row
    // that could not be created is left out.
    void AddRow(uint32_t code, uint32_t styles, const InstanceJoinableEntry& entry, bool current) {
        if (auto* row = CtlInstanceCreateChild<CJoinRow>(m_frameId, styles, code, this))
            row->Give(entry, current);
    }

    void ListenToQuests() {
        // With an installed story check the quests of the controlled player do not decide the
        // rows, so they are not listened to. Such a caller reports changes through
        // DlgInstanceJoinStoryChanged.
        if (s_sources.isCurrentStep)
            return;
        const CharClient::CContext* characters = CharClientContext();
        if (CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr) {
            m_quests = &player->GetQuestMgr();
            m_quests->RegisterNotify(this);
        }
    }

    void OnActiveQuestChanged(CharClient::CQuestMgr*, CharClient::CQuest*) override { StoryChanged(); }
    // Lets go of the quest manager at its reset. With the pointer cleared, OnDestroy does not
    // unregister a second time.
    void OnQuestMgrReset(CharClient::CQuestMgr* quests) override {
        ASSERTMSG(quests == m_quests, "m_questManager == questMgr");
        if (m_quests)
            m_quests->UnregisterNotify(this);
        m_quests = nullptr;
    }

    // What Accept sends. It is filled only for an offer with one entry; otherwise each row carries
    // its own values.
    struct Single {
        uint32_t entryId = 0, entryValue = 0;
        uint8_t entryByte = 0;
    } m_single;
    // One past the highest row code in use. While it equals the first row's code, the loops over
    // rows do nothing.
    uint32_t m_nextRow = DLG_INSTANCE_JOIN_CHILD_FIRST_ROW;
    // Not owned; set only while this page is registered with it.
    CharClient::CQuestMgr* m_quests = nullptr;
};

// Defined after CInstanceJoin because it calls into that class, which is only declared where
// CJoinRow stands.
void CJoinRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // The target is cast without a check, so a CJoinRow must be created with a CInstanceJoin as
    // its target, as AddRow does.
    if (record->notifyId == 3 && record->childCode == DLG_INSTANCE_JOIN_ROW_BUTTON && m_notifyTarget)
        static_cast<CInstanceJoin*>(m_notifyTarget)->JoinRow(*this);
}

}  // namespace DlgInstanceJoinFile

void CDlgInstanceJoinRules::Listen(uint32_t pageFrame, int group) {
    m_page = pageFrame;
    m_group = group;
    const CharClient::CContext* characters = CharClientContext();
    m_character = characters ? characters->GetControlledCharacter() : nullptr;
    // A refused registration clears the pointer, so a non-null m_character means there is a
    // registration to remove.
    if (m_character && !m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this)))
        m_character = nullptr;
    if ((m_instance = InstanceClientContext()))
        m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
}

// Clearing the pointers makes a second call do nothing, also after Leave has already dropped the
// character.
void CDlgInstanceJoinRules::Unlisten() {
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    if (m_instance)
        m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
    m_instance = nullptr;
}

// A downed or dead character still exists, so its registration stays until Unlisten. A destroyed
// one is released at once, because the page may outlive it.
void CDlgInstanceJoinRules::Leave(CharClient::CCharacter* character, bool gone) {
    ASSERTMSG(character == m_character, "m_character == character");
    if (gone && m_character) {
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
        m_character = nullptr;
        // m_character is already null here, so Character() returns null inside the hook.
        OnCharacterGone();
    }
    FrameClose(m_page);
}

// The listener hears of other groups as well; only the end of this page's own group closes it.
void CDlgInstanceJoinRules::OnJoinableEnded(int groupIndex) {
    if (groupIndex == m_group)
        FrameClose(m_page);
}

void DlgInstanceJoinSetSources(const DlgInstanceJoinSources& sources) { DlgInstanceJoinFile::s_sources = sources; }

void DlgInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceJoinFile::CInstanceJoin>::Proc(hdr, in, out);
}

// The class check makes the cast valid: a frame of another class, or frame 0, is ignored.
void DlgInstanceJoinStoryChanged(uint32_t pageFrame) {
    if (pageFrame && FrameHasClass(pageFrame, DlgInstanceJoinProc))
        static_cast<DlgInstanceJoinFile::CInstanceJoin*>(FrameGetInstance(pageFrame))->StoryChanged();
}

// Returns 0 both for a row without an icon and for a frame that is not a row.
uint32_t DlgInstanceJoinRowIcon(uint32_t rowFrame) {
    if (!rowFrame || !FrameHasClass(rowFrame, CtlInstanceProcOf<DlgInstanceJoinFile::CJoinRow>()))
        return 0;
    return static_cast<const DlgInstanceJoinFile::CJoinRow*>(FrameGetInstance(rowFrame))->m_icon;
}
