// The map entry popups: the condition popup and the entry notice.

#include "Vara/Ui/Widgets/Dialog/DlgMapEntryPopup.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace DlgMapEntryFile {

// Picks at most one notice for the player and shows it, and separately offers a small popup with a
// fixed text. The notice frame calls DlgMapEntryChooseKind once while it is created; that reads
// the player, inventory, mission and account state through the small readers below and records its
// choice in the dialog manager, so asking again can give another answer. The frame then creates a
// single child, a message box or a prompt, centres it, and may open the hero panel or the
// inventory from its button. When the child goes away, the frame destroys itself.
constexpr uint32_t TEXT_MAP_NAME = 223352, TEXT_LOCATION_6 = 300366, TEXT_OK = 48058, TEXT_MAIL_BUTTON = 94163;
constexpr uint32_t TEXT_PROMPT_0 = 587771, TITLE_PROMPT_0 = 588945, BUTTON_PROMPT_0 = 49469;
constexpr uint32_t TEXT_PROMPT_1 = 635958, TITLE_PROMPT_1 = 587867, BUTTON_PROMPT_1 = 49336;
constexpr uint32_t MAP_NAME_PARAM = TEXT_PARAM_CODED_FIRST;  // %str1%
constexpr uint32_t PROMPT_STYLE = 1;
constexpr uint32_t PROMPT_BUTTON = 0;
// Both bits may be set at once; the chooser then takes PLAYER_FLAG_0.
constexpr uint32_t PLAYER_FLAG_0 = 0x1, PLAYER_FLAG_1 = 0x2;
constexpr uint32_t ACCOUNT_FLAG_HERO_PROMPT = 47, ACCOUNT_FLAG_MAIL_HERO = 48;
// The hero panel's tabs the notices open it at.
constexpr int32_t HERO_TAB_PROMPT = 2, HERO_TAB_MAIL = 4;
constexpr uint32_t HERO_SLOT = 45, INVENTORY_SLOT = 21;
// The mail content record the first one-time notice shows.
constexpr uint64_t MAIL_ID_LOW = 0x416947EBE6351F8Bull, MAIL_ID_HIGH = 0xCE22931B9A358CABull;

// Each member that is set replaces one of the readers below; a null member leaves that reader on
// the live state.
DlgMapEntrySources s_sources;

CharClient::CPlayer* Player() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

bool HasPlayer() { return s_sources.hasPlayer ? s_sources.hasPlayer() : Player() != nullptr; }

// Without a player the flags are 0, so neither prompt is chosen.
uint32_t PlayerFlags() {
    if (s_sources.playerFlags)
        return s_sources.playerFlags();
    const CharClient::CPlayer* player = Player();
    return player ? player->GetFlags() : 0;
}

// Returns 0 without a player, and the chooser reads 0 as having no value: both notices that depend
// on it are passed over.
uint32_t ServerValue() {
    if (s_sources.serverValue)
        return s_sources.serverValue();
    const CharClient::CPlayer* player = Player();
    return player ? player->GetServerValue(0) : 0;
}

// A missing character or missing stats counts as not restricted. This asks about the controlled
// character, while the inventory check below uses the character the player owns.
bool LevelRestricted36() {
    if (s_sources.levelRestricted36)
        return s_sources.levelRestricted36();
    const CharClient::CCharacter* character = CharClientControlled();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats && CharIsLevelRestricted(DLG_MAP_ENTRY_RESTRICTION,
                                          CharClient::CCoreStatsLevelSubject(character->IsPlayer(), *stats));
}

// Stops at the first occupied slot. With no owned character or no inventory the answer is false.
bool HasItemsInLocation6() {
    if (s_sources.hasItemsInLocation6)
        return s_sources.hasItemsInLocation6();
    const CharClient::CPlayer* player = Player();
    CharClient::CCharacter* owned = player ? player->GetCharOwned() : nullptr;
    ASSERTMSG(owned, "character");
    CharClient::CInventory* inventory = owned ? owned->GetInventory() : nullptr;
    if (!inventory)
        return false;
    const uint32_t slots = inventory->GetSlotCount(DLG_MAP_ENTRY_LOCATION);
    for (uint32_t slot = 0; slot < slots; ++slot)
        if (inventory->GetItem(DLG_MAP_ENTRY_LOCATION, slot))
            return true;
    return false;
}

// The live answer is the FLAG_MAP_BIT31 bit of the mission context's flags, and false without a
// context.
bool MapFlag9() {
    if (s_sources.mapFlag9)
        return s_sources.mapFlag9();
    const MissionClient::CContext* mission = MissionClientContext();
    return mission && (mission->GetContextFlags() & MissionClient::CContext::FLAG_MAP_BIT31);
}

uint32_t MapId() {
    if (s_sources.mapId)
        return s_sources.mapId();
    const MissionClient::CContext* mission = MissionClientContext();
    return mission ? mission->GetMapId() : 0;
}

uint32_t MapType() {
    return s_sources.mapType ? s_sources.mapType() : MissionMapDefGetType(MissionCliGetMapDef());
}

// Returns text id 0 when there is no map definition.
uint32_t MapNameText() {
    if (s_sources.mapNameText)
        return s_sources.mapNameText();
    const void* mapDef = MissionCliGetMapDef();
    return mapDef ? CharClient::CharCliContentWord(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT) : 0;
}

// Writes textId only when it returns true through the live content, so callers set it to 0
// beforehand.
bool MailText(uint32_t* textId) {
    if (s_sources.mailText)
        return s_sources.mailText(textId);
    const Content::CContext* content = ContentContext();
    if (!content)
        return false;
    Guid id{};
    // The two 8-byte halves have to fill the Guid exactly: a larger Guid would keep bytes unset by
    // the copies, a smaller one would be overrun.
    static_assert(sizeof id == 2 * sizeof MAIL_ID_LOW);
    // The low half goes into the first 8 bytes and the high half into the next 8, each in the
    // machine's own byte order. Copying bytes avoids any assumption about the Guid's fields.
    std::memcpy(reinterpret_cast<uint8_t*>(&id), &MAIL_ID_LOW, sizeof MAIL_ID_LOW);
    std::memcpy(reinterpret_cast<uint8_t*>(&id) + sizeof MAIL_ID_LOW, &MAIL_ID_HIGH, sizeof MAIL_ID_HIGH);
    const void* mailDef = content->FindByGuid(id);
    if (!mailDef)
        return false;
    *textId = CharClient::CharCliContentWord(mailDef, MailClient::MAIL_TEMPLATE_TEXT);
    return true;
}

bool AccountFlag(uint32_t flag) {
    return s_sources.accountFlag ? s_sources.accountFlag(flag) : AccountCliTestConfigFlag(flag);
}

// The tab is stored before the slot is opened, so that the panel can find it while it opens.
void OpenHero(int32_t tab) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    dialogs->SetDialogValue(Ui::DIALOG_VALUE_HERO_TAB, tab);
    dialogs->Open(HERO_SLOT);
}

// Child 0 stands in the middle of the frame at its measure.
void CentreChild(uint32_t frameId, const FrameArrangeRecord& record) {
    const uint32_t child = FrameGetChild(frameId, DLG_MAP_ENTRY_CHILD);
    if (!child)
        return;
    // The child is measured within the frame, then half of the remaining space goes on each side:
    // a child of 300 by 200 in a frame of 800 by 600 stands at (250, 200).
    const Coord2f size = FrameMeasure(child, Coord2f{record.width, record.height});
    FrameSetPosSize(child, Coord2f{(record.width - size.x) / 2, (record.height - size.y) / 2}, size);
}

// Takes its size from its text: OnMeasure reports the child's measure as its own, and OnArrange
// centres the child in whatever size the frame is finally given.
class CMapEntryPopup final : public CCtlController {
public:
    void OnCreate(void*) override {
        if (const uint32_t text = FrameCreate(m_frameId, 0x30, DLG_MAP_ENTRY_CHILD, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(text, 0);
            CtlTextSetCodedText(text, UiText(DLG_MAP_ENTRY_POPUP_TEXT).Data());
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // Without the text child the record's native size is left as it came in.
        if (const uint32_t child = FrameGetChild(m_frameId, DLG_MAP_ENTRY_CHILD))
            *record->nativeSize = FrameMeasure(child, Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override { CentreChild(m_frameId, *record); }
};

// An input-transparent holder around one child. It remembers which kind it shows, because all
// kinds share the same child code and react differently to their button.
class CMapEntryNotice final : public CCtlController, private ICtlPromptNotify {
public:
    uint32_t Kind() const { return m_kind; }

    void OnCreate(void*) override {
        // The holder covers the dialog area and takes no pointer itself.
        FrameSetMouseInput(m_frameId, 0);
        // The area is given by its corners and the frame takes a position and a size: x0 = 100 and
        // x1 = 900 give a width of 800. Without a scene the frame keeps the place it has.
        if (const ScnDialogManager* scene = ScnDialogManagerGetCommand()) {
            const Rect2f& area = scene->GetDialogArea();
            FrameSetPosSize(m_frameId, Coord2f{area.x0, area.y0}, Coord2f{area.x1 - area.x0, area.y1 - area.y0});
        }
        // Called once and stored, because the call marks the notice as shown. Later messages must
        // use m_kind and not ask again.
        m_kind = DlgMapEntryChooseKind();
        switch (m_kind) {
        case DLG_MAP_ENTRY_MAP_NAME: {
            // The map's name is turned into coded text first and then inserted into the sentence;
            // name has to stay alive until the second call has read it.
            TArray<char16_t> name, text;
            TextSetBufferStr(&name, MapNameText());
            TextSetBufferStrWithParams(&text, TEXT_MAP_NAME, {TextParam::Coded(MAP_NAME_PARAM, TextCoded{name.Data()})});
            CtlMessageBoxCreate(m_frameId, 0, DLG_MAP_ENTRY_CHILD, text.Data(), UiText(TEXT_OK).Data());
            break;
        }
        case DLG_MAP_ENTRY_MAIL: {
            // The chooser returns this kind only after the same lookup has succeeded, so the
            // result is not tested again here.
            uint32_t textId = 0;
            (void)MailText(&textId);
            CtlMessageBoxCreate(m_frameId, 0, DLG_MAP_ENTRY_CHILD, UiText(textId).Data(), UiText(TEXT_MAIL_BUTTON).Data());
            break;
        }
        case DLG_MAP_ENTRY_LOCATION_6:
            CtlMessageBoxCreate(m_frameId, 0, DLG_MAP_ENTRY_CHILD, UiText(TEXT_LOCATION_6).Data(), UiText(TEXT_OK).Data());
            break;
        case DLG_MAP_ENTRY_PROMPT_FLAG_0:
        case DLG_MAP_ENTRY_PROMPT_FLAG_1: {
            const bool first = m_kind == DLG_MAP_ENTRY_PROMPT_FLAG_0;
            CtlPrompt* prompt = CtlPromptCreate(m_frameId, DLG_MAP_ENTRY_CHILD, this);
            // Leaving here also skips the timer, which would have no button to enable.
            if (!prompt)
                break;
            prompt->SetText(UiText(first ? TEXT_PROMPT_0 : TEXT_PROMPT_1).Data());
            prompt->SetTitle(UiText(first ? TITLE_PROMPT_0 : TITLE_PROMPT_1).Data());
            prompt->SetStyle(PROMPT_STYLE);
            prompt->AddButton(UiText(first ? BUTTON_PROMPT_0 : BUTTON_PROMPT_1).Data(), PROMPT_BUTTON, true);
            // Only the first prompt holds its button back. The timer is set on the holder and not
            // on the prompt, so it arrives in OnFrameMsg below.
            if (first) {
                FrameEnable(prompt->GetButtonFrame(PROMPT_BUTTON), false);
                FrameSetTimer(m_frameId, DLG_MAP_ENTRY_TIMER_ENABLE, DLG_MAP_ENTRY_PROMPT_DELAY_SECONDS);
            }
            break;
        }
        default: break;
        }
    }
    void OnArrange(FrameArrangeRecord* record) override { CentreChild(m_frameId, *record); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            // Looked up again because the prompt may have gone before the timer fires. The kind
            // test protects the cast: for other kinds the same child code holds a message box.
            const uint32_t child = FrameGetChild(m_frameId, DLG_MAP_ENTRY_CHILD);
            if (child && m_kind == DLG_MAP_ENTRY_PROMPT_FLAG_0)
                if (auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(child)))
                    FrameEnable(prompt->GetButtonFrame(PROMPT_BUTTON), true);
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->childCode != DLG_MAP_ENTRY_CHILD)
            return;
        // The holder has no use without its child, so it goes too and does not stay over the
        // dialog area.
        if (record->notifyId == FRAME_NOTIFY_DESTROYING) {
            FrameDestroyIfValid(m_frameId);
        } else if (record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK && m_kind == DLG_MAP_ENTRY_MAIL) {
            // Set before the level check, so the click counts as handled even when nothing is
            // opened. For the other kinds OK is left unhandled here.
            record->handled = 1;
            // Asked again at the click, since the level state may have changed since the notice
            // was chosen.
            if (LevelRestricted36())
                return;
            // With the flag set the hero panel opens at its mail tab; otherwise the inventory slot
            // opens with argument 1.
            if (AccountFlag(ACCOUNT_FLAG_MAIL_HERO))
                OpenHero(HERO_TAB_MAIL);
            else
                Ui::DialogManagerGet()->Open(INVENTORY_SLOT, ScnDialogArgs{1});
        }
    }

private:
    // Only the first prompt's button leads anywhere from here. The flag works the other way round
    // from the mail notice: when it is set, the hero panel is not opened.
    void OnPromptButton(uint32_t, uint32_t buttonId) override {
        if (m_kind == DLG_MAP_ENTRY_PROMPT_FLAG_0 && buttonId == PROMPT_BUTTON && !AccountFlag(ACCOUNT_FLAG_HERO_PROMPT))
            OpenHero(HERO_TAB_PROMPT);
    }

    uint32_t m_kind = DLG_MAP_ENTRY_NONE;
};

}  // namespace DlgMapEntryFile

void DlgMapEntrySetSources(const DlgMapEntrySources& sources) { DlgMapEntryFile::s_sources = sources; }

// The order of the tests is the priority: prompts, mail, location 6, then the map's name, and the
// first match ends the call. The function has side effects, as a choice is recorded before the
// caller has shown anything.
uint32_t DlgMapEntryChooseKind() {
    using namespace DlgMapEntryFile;
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    if (!HasPlayer())
        return DLG_MAP_ENTRY_NONE;
    const uint32_t flags = PlayerFlags();
    // One mark covers both prompts, so showing either rules out the other while the mark stands.
    // With both bits set (flags 3), 3 & PLAYER_FLAG_0 is 1 and the first prompt wins.
    if (!dialogs->HasShownNotice(DLG_MAP_ENTRY_NOTICE_A) && (flags & (PLAYER_FLAG_0 | PLAYER_FLAG_1))) {
        dialogs->SetShownNotice(DLG_MAP_ENTRY_NOTICE_A);
        return flags & PLAYER_FLAG_0 ? DLG_MAP_ENTRY_PROMPT_FLAG_0 : DLG_MAP_ENTRY_PROMPT_FLAG_1;
    }
    if (const uint32_t value = ServerValue()) {
        // The level restriction is tested before the mark is set, so a restricted player does not
        // use up the notice and can still get it later.
        if (value < DLG_MAP_ENTRY_VALUE_MAIL_BELOW && !dialogs->HasShownNotice(DLG_MAP_ENTRY_NOTICE_B) &&
            !LevelRestricted36()) {
            // Marked before the lookup, so content without the record logs its error once and not
            // at each later call while the mark stands.
            dialogs->SetShownNotice(DLG_MAP_ENTRY_NOTICE_B);
            // The record is the content's: without it there is nothing to show.
            uint32_t textId = 0;
            if (MailText(&textId))
                return DLG_MAP_ENTRY_MAIL;
            LogPrintfA(LOG_ERROR, "map entry notice: the content has no mail record for it");
            // Ends the call, so the location and map notices are not tried this time.
            return DLG_MAP_ENTRY_NONE;
        }
        if (value < DLG_MAP_ENTRY_VALUE_LOCATION_BELOW && !dialogs->HasShownNotice(DLG_MAP_ENTRY_NOTICE_C)) {
            // Marked before the items are looked at, so the check is made once whatever it finds.
            // With no items, control goes on to the map's name.
            dialogs->SetShownNotice(DLG_MAP_ENTRY_NOTICE_C);
            if (HasItemsInLocation6())
                return DLG_MAP_ENTRY_LOCATION_6;
        }
    }
    if (MapFlag9() && MapType() != DLG_MAP_ENTRY_MAP_TYPE_SKIPPED) {
        const uint32_t mapId = MapId();
        // A single map id is remembered, the last one noticed. If no earlier notice steps in,
        // entering maps 5, 5, 7, 5 shows the name for the first, third and fourth entry. A notice
        // returned further up leaves the id unrecorded, so the name can still come later.
        if (mapId != dialogs->GetNoticedMap()) {
            dialogs->SetNoticedMap(mapId);
            return DLG_MAP_ENTRY_MAP_NAME;
        }
    }
    return DLG_MAP_ENTRY_NONE;
}

void DlgMapEntryPopupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgMapEntryFile::CMapEntryPopup>::Proc(hdr, in, out);
}

void DlgMapEntryNoticeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgMapEntryFile::CMapEntryNotice>::Proc(hdr, in, out);
}

// Reads the kind the frame stored and does not run the chooser, so asking marks nothing. A frame
// of another class, or one without an instance, gives DLG_MAP_ENTRY_NONE.
uint32_t DlgMapEntryNoticeKind(uint32_t frameId) {
    if (!frameId || !FrameHasClass(frameId, DlgMapEntryNoticeProc))
        return DLG_MAP_ENTRY_NONE;
    const auto* notice = static_cast<const DlgMapEntryFile::CMapEntryNotice*>(FrameGetInstance(frameId));
    return notice ? notice->Kind() : DLG_MAP_ENTRY_NONE;
}
