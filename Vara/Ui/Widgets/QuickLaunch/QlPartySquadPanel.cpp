/*
 * Builds and runs the squad section: its title, buttons, lists and check boxes, and the requests
 * they send. QlSquadGatherFacts reads the portal, squad, character and mission state into one
 * record, and QlSquadPanelDecide turns that into a look holding one bit per child code. Update
 * applies the look to the child frames and keeps it in m_look, from which OnMeasure and OnArrange
 * lay out the rows. OnFrameMsg gathers the facts again for each child notification, so a request
 * rests on the state at that moment and not on m_look. Children are found by their codes, so
 * OnCreate has to build them before its first Update.
 */
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"

#include <algorithm>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconPicker.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

// Null leaves the gathered facts as they are. A hook runs after the gathering and may overwrite
// any field.
void (*s_squadFactsHook)(QlSquadFacts*) = nullptr;
// While no source is set the squad counts as not listed.
bool (*s_squadListed)() = nullptr;

constexpr uint32_t QSP_CHILD_STYLES = 0x30;
constexpr uint32_t QSP_CHECK_STYLES = 0x810;
constexpr uint32_t QSP_CLICKED = 3, QSP_SET = 4, QSP_CLEARED = 7;
constexpr uint32_t QSP_ACCOUNT_FLAG = 32;
// A row takes 33 of height, its own 28 and the gap of 5 below it, in measuring and arranging
// alike.
constexpr float QSP_WIDTH = 360, QSP_ROW = 28, QSP_GAP = 5;

// The look keeps its visible children in one 32-bit mask, so a child code used here must stay
// below 32.
constexpr uint32_t SquadBit(uint32_t child) { return 1u << child; }

// A text id of 0 makes a button without a label, as the two check boxes need, whose labels are
// frames of their own. The label buffer is local and lasts just until this function returns.
uint32_t SquadButton(uint32_t parent, uint32_t styles, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    if (textId)
        TextSetBufferStr(&label, textId);
    const uint32_t button = FrameCreate(parent, styles, code, CtlBtnNormalProc, textId ? label.Data() : nullptr);
    FrameSetMouseInput(button, 0x11F);
    return button;
}

void SquadLabel(uint32_t parent, uint32_t code, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, QSP_CHILD_STYLES, code, CtlTextProc, nullptr);
    CtlTextSetCodedText(text, TextEncodeStr(textId).words);
}

uint32_t SquadRoleText(const QlSquadFacts& facts) {
    if (facts.commands)
        return facts.roleToggle ? QL_SQUAD_TEXT_ROLE_COMMANDER_ON : QL_SQUAD_TEXT_ROLE_COMMANDER_OFF;
    return facts.roleToggle ? QL_SQUAD_TEXT_ROLE_MEMBER_ON : QL_SQUAD_TEXT_ROLE_MEMBER_OFF;
}

}  // namespace

// Works from the facts alone and touches no frame, so the same facts give the same look. A child
// whose bit is not set here is hidden by Update and takes no room in the layout.
QlSquadLook QlSquadPanelDecide(const QlSquadFacts& facts) {
    QlSquadLook look;
    // Squad membership is tested first: commands has no effect on the mode while inSquad is false.
    look.mode = !facts.inSquad ? QL_SQUAD_MODE_NONE : facts.commands ? QL_SQUAD_MODE_COMMANDER : QL_SQUAD_MODE_MEMBER;
    look.roleText = SquadRoleText(facts);
    // With one member the button is disabled; from two on it can be pressed.
    look.roleEnabled = facts.members > 1;
    look.largeSizeOffered = !facts.mapFlag25;
    look.shown = SquadBit(QL_SQUAD_CHILD_TITLE);
    switch (look.mode) {
    case QL_SQUAD_MODE_NONE:
        look.title = QL_SQUAD_TEXT_TITLE_NONE;
        look.shown |= SquadBit(QL_SQUAD_CHILD_CREATE);
        if (facts.unlockStore)
            look.shown |= SquadBit(QL_SQUAD_CHILD_ICON_PICKER);
        break;
    case QL_SQUAD_MODE_MEMBER:
        look.title = QL_SQUAD_TEXT_TITLE_MEMBER;
        look.shown |= SquadBit(QL_SQUAD_CHILD_LEAVE) | SquadBit(QL_SQUAD_CHILD_DISPLAY);
        // A member is offered to take command just while nobody holds it, and only with a
        // controlled player.
        if (!facts.hasCommander && facts.unlockStore)
            look.shown |= SquadBit(QL_SQUAD_CHILD_TAKE);
        if (facts.roleToggle)
            look.shown |= SquadBit(QL_SQUAD_CHILD_ROLE);
        break;
    default:
        look.title = QL_SQUAD_TEXT_TITLE_COMMANDER;
        look.shown |= SquadBit(QL_SQUAD_CHILD_ICON_LEFT) | SquadBit(QL_SQUAD_CHILD_ICON_RIGHT) |
                      SquadBit(QL_SQUAD_CHILD_LEAVE) | SquadBit(QL_SQUAD_CHILD_ROLE) | SquadBit(QL_SQUAD_CHILD_DISPLAY);
        // These six bits are set together or not at all. Update, OnMeasure and OnArrange rely on
        // that when they test one of them for its partners.
        if (facts.accountFlag32 && facts.squadType == PORTAL_CHANNEL_TYPE_SQUAD2)
            look.shown |= SquadBit(QL_SQUAD_CHILD_SIZE) | SquadBit(QL_SQUAD_CHILD_JOIN_MODE) | SquadBit(QL_SQUAD_CHILD_OPTION_A) |
                          SquadBit(QL_SQUAD_CHILD_OPTION_A_LABEL) | SquadBit(QL_SQUAD_CHILD_OPTION_15) |
                          SquadBit(QL_SQUAD_CHILD_OPTION_15_LABEL);
        break;
    }
    // Entry 0 is the large size and entry 1 the small one. With mapFlag25 set, a large squad still
    // gets entry 1, because the list is built without entry 0 on such a map.
    look.sizeEntry = facts.size == QL_SQUAD_SIZE_SMALL || !look.largeSizeOffered ? 1 : 0;
    return look;
}

// Returns the size to ask for, or 0 when nothing should be sent: outside a squad, without command,
// without the account flag, or when the size is already the one picked. For a large squad entry 1
// gives QL_SQUAD_SIZE_SMALL and entry 0 gives 0.
uint32_t QlSquadSizeRequest(const QlSquadFacts& facts, int32_t entry) {
    const uint32_t size = entry == 1 ? QL_SQUAD_SIZE_SMALL : QL_SQUAD_SIZE_LARGE;
    if (!facts.inSquad || !facts.commands || !facts.accountFlag32 || size == facts.size)
        return 0;
    // The large size is refused here as well as left out of the list, so an entry 0 that still
    // arrives sends nothing on such a map.
    if (size != QL_SQUAD_SIZE_SMALL && facts.mapFlag25)
        return 0;
    return size;
}

// A zero Guid stands for no icon named and is replaced by the default icon's Guid. A Guid that is
// not zero passes through unchecked; QlSquadIconChoose tests what it leads to.
Guid QlSquadIconGuid(const Guid& named) {
    if (!GuidIsZero(named))
        return named;
    Guid icon{};
    GuidFromStr(QL_SQUAD_DEFAULT_ICON, &icon);
    return icon;
}

// The fallback has to pass the same test as the named record, so the result is either an icon or
// null.
const void* QlSquadIconChoose(const void* named, const void* fallback) {
    const auto isIcon = QlSquadIconIsIcon;
    // A Guid the server names may be no icon at all: the default one stands in.
    if (isIcon(named))
        return named;
    return isIcon(fallback) ? fallback : nullptr;
}

const void* QlSquadIconRecord(const Guid& named) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    // An empty Guid resolves to the default icon through QlSquadIconGuid, which makes the second
    // lookup the fallback for the first.
    return QlSquadIconChoose(content->FindByGuid(QlSquadIconGuid(named)), content->FindByGuid(QlSquadIconGuid(Guid{})));
}

// Reads the record's 32-bit id as little-endian bytes. Null gives 0, so callers can pass on the
// result of a failed lookup.
uint32_t QlSquadIconValue(const void* record) {
    return record ? BytesLoadLe32(static_cast<const uint8_t*>(record) + ContentSchema::RECORD_UID) : 0;
}

// Each source may be absent, and its fields then keep the defaults of QlSquadFacts. Callers
// therefore need no context checks before they decide.
QlSquadFacts QlSquadGatherFacts() {
    QlSquadFacts facts;
    facts.accountFlag32 = AccountCliTestConfigFlag(QSP_ACCOUNT_FLAG);
    facts.mapFlag25 = MissionCurrentMapFlag25();
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* user = portal ? portal->GetClientUser() : nullptr;
    const PortalClient::CChannel* squad = portal ? portal->GetClientSquad() : nullptr;
    // Both are needed: the squad's fields stay unset when there is a squad but no current user to
    // compare with its leader.
    if (user && squad) {
        facts.inSquad = true;
        facts.squadType = squad->GetType();
        facts.members = squad->MemberCount();
        if (const PortalClient::CUser* commander = portal->GetLeaderMember(squad)) {
            facts.hasCommander = true;
            // Command is decided by identity: the leader returned by the portal must be the very
            // same user object as the client's.
            facts.commands = commander == user;
            StrCopy(facts.commanderName, commander->GetDisplayName(), 72);
        }
    }
    if (const SquadClient::CContext* context = SquadClientContext()) {
        facts.roleToggle = context->IsReadyCheckPending();
        facts.joinMode = context->GetJoinMode();
        facts.optionA = context->MembersHaveAdmin();
        facts.option15 = context->IsSubgroupLocked(QL_SQUAD_OPTION_15);
    }
    if (const CharClient::CContext* chars = CharClientContext())
        facts.unlockStore = chars->GetControlledPlayer() != nullptr;
    facts.listed = s_squadListed && s_squadListed();
    // Called last, so that what the hook writes wins over the values read from the game.
    if (s_squadFactsHook)
        s_squadFactsHook(&facts);
    return facts;
}

void QlSquadSetFactsHook(void (*hook)(QlSquadFacts* facts)) { s_squadFactsHook = hook; }
void QlSquadSetListingSource(bool (*listed)()) { s_squadListed = listed; }

void QlPartySquadPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlPartySquadPanel>::Proc(hdr, in, out);
}

// The class is checked before the cast, so frame 0 or a frame of another kind gives null instead
// of a wrongly typed pointer.
CQlPartySquadPanel* QlPartySquadPanelGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, QlPartySquadPanelProc)
               ? static_cast<CQlPartySquadPanel*>(FrameGetInstance(frameId))
               : nullptr;
}

// The picker exists only if there was a controlled player at creation, which is why later code
// looks it up and allows for its absence. The order matters: RequestIcon reads the picker, and
// ShowTitleIcon needs both image frames in place, since it remembers the icon and would skip the
// same one later.
void CQlPartySquadPanel::OnCreate(void*) {
    if (QlSquadGatherFacts().unlockStore)
        FrameCreate(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_ICON_PICKER, QlSquadIconPickerProc, nullptr);
    for (uint32_t code : {QL_SQUAD_CHILD_ICON_LEFT, QL_SQUAD_CHILD_ICON_RIGHT})
        FrameShow(FrameCreate(m_frameId, QSP_CHILD_STYLES, code, SimpleImageProc, nullptr), false);
    ShowTitleIcon(RequestIcon());
    SquadLabel(m_frameId, QL_SQUAD_CHILD_TITLE, QL_SQUAD_TEXT_TITLE_NONE);
    SquadButton(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_CREATE, QL_SQUAD_TEXT_CREATE);
    SquadButton(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_TAKE, QL_SQUAD_TEXT_TAKE);
    SquadButton(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_LEAVE, QL_SQUAD_TEXT_LEAVE);
    const uint32_t size = FrameCreate(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_SIZE, CtlDropListStdProc, nullptr);
    // Entry numbers stay fixed when the large size is left out: the small size is entry 1 either
    // way, as QlSquadSizeRequest expects.
    if (!QlSquadGatherFacts().mapFlag25)
        CtlDropListAddText(size, 0, TextEncodeStr(QL_SQUAD_TEXT_SIZE_LARGE));
    CtlDropListAddText(size, 1, TextEncodeStr(QL_SQUAD_TEXT_SIZE_SMALL));
    const uint32_t modes = FrameCreate(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_JOIN_MODE, CtlDropListStdProc, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        CtlDropListAddText(modes, i, TextEncodeStr(QL_SQUAD_TEXT_MODES[i]));
    SquadButton(m_frameId, QSP_CHECK_STYLES, QL_SQUAD_CHILD_OPTION_A, 0);
    SquadLabel(m_frameId, QL_SQUAD_CHILD_OPTION_A_LABEL, QL_SQUAD_TEXT_OPTION_A);
    SquadButton(m_frameId, QSP_CHECK_STYLES, QL_SQUAD_CHILD_OPTION_15, 0);
    SquadLabel(m_frameId, QL_SQUAD_CHILD_OPTION_15_LABEL, QL_SQUAD_TEXT_OPTION_15);
    SquadButton(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_ROLE, QL_SQUAD_TEXT_ROLE_MEMBER_OFF);
    SquadButton(m_frameId, QSP_CHILD_STYLES, QL_SQUAD_CHILD_DISPLAY, QL_SQUAD_TEXT_DISPLAY);
    FrameSetMouseInput(m_frameId, 0x11F);
    Update();
    // The context is kept so that OnDestroy unregisters from the same object it registered with,
    // even if the global lookup gives another one by then.
    m_squad = SquadClientContext();
    if (m_squad)
        m_squad->AddBroadcastNotify(this);
}

// The panel must leave the notify list before it goes, or the squad context would keep a pointer
// to a destroyed object.
void CQlPartySquadPanel::OnDestroy() {
    if (m_squad)
        m_squad->RemoveBroadcastNotify(this);
    m_squad = nullptr;
}

// A missing child is skipped, which lets Update run over the whole range of codes even when the
// picker was never made.
void CQlPartySquadPanel::Child(uint32_t code, bool shown) {
    if (const uint32_t child = FrameGetChild(m_frameId, code))
        FrameShow(child, shown);
}

// The picker's selection counts only when it is really an icon; with no picker or no valid
// selection the default icon is used. The result can still be null if the default cannot be found.
const void* CQlPartySquadPanel::RequestIcon() const {
    const CQlSquadIconPicker* picker = QlSquadIconPickerGet(FrameGetChild(m_frameId, QL_SQUAD_CHILD_ICON_PICKER));
    if (picker && QlSquadIconIsIcon(picker->GetSelected()))
        return picker->GetSelected();
    return QlSquadIconRecord(Guid{});
}

void CQlPartySquadPanel::ShowTitleIcon(const void* icon) {
    // The same icon again keeps its art (and a marker without art is told once).
    if (icon == m_titleIcon)
        return;
    m_titleIcon = icon;
    char16_t path[FILE_ID_PATH_CHARS];
    // Without art both images get a null path, so neither goes on showing the previous icon.
    const bool art = QlSquadIconArt(icon, path);
    for (uint32_t code : {QL_SQUAD_CHILD_ICON_LEFT, QL_SQUAD_CHILD_ICON_RIGHT})
        if (SimpleImage* image = SimpleImageGet(FrameGetChild(m_frameId, code)))
            image->SetImageWhole(art ? path : nullptr, Coord2f{QL_SQUAD_TITLE_ICON, QL_SQUAD_TITLE_ICON});
}

// OnMeasure and OnArrange both take the title's height from here. They must agree, or the rows
// below would not fit the measured height.
float CQlPartySquadPanel::TitleRowHeight() const {
    return m_look.shown & SquadBit(QL_SQUAD_CHILD_ICON_LEFT) ? std::max(QSP_ROW, QL_SQUAD_TITLE_ICON) : QSP_ROW;
}

// Refreshes in two grades. When the mode and the absence of a commander are unchanged, just the
// role button and the arrangement are touched; otherwise child visibility, title, lists and
// options are set anew and the panel is measured again.
void CQlPartySquadPanel::Update() {
    const QlSquadFacts facts = QlSquadGatherFacts();
    const QlSquadLook look = QlSquadPanelDecide(facts);
    // Done before the early return, because the toggle and the member count can change while the
    // mode stays the same.
    if (const uint32_t role = FrameGetChild(m_frameId, QL_SQUAD_CHILD_ROLE)) {
        CtlBtnSetText(role, TextEncodeStr(look.roleText));
        FrameEnable(role, look.roleEnabled);
    }
    const bool noCommander = !facts.hasCommander;
    // No new measure is needed for the role button on this path: it shares its row with the leave
    // button, which members and commanders both have, so the row's height stays the same with or
    // without it.
    if (m_built && look.mode == m_mode && noCommander == m_noCommander) {
        // Only the role button follows its toggle.
        Child(QL_SQUAD_CHILD_ROLE, (look.shown & SquadBit(QL_SQUAD_CHILD_ROLE)) != 0);
        m_look = look;
        FrameInvalidateArrange(m_frameId);
        return;
    }
    m_built = true;
    m_mode = look.mode;
    m_noCommander = noCommander;
    m_look = look;
    for (uint32_t code = QL_SQUAD_CHILD_ICON_LEFT; code <= QL_SQUAD_CHILD_DISPLAY; ++code)
        Child(code, (look.shown & SquadBit(code)) != 0);
    if (const uint32_t title = FrameGetChild(m_frameId, QL_SQUAD_CHILD_TITLE)) {
        if (look.mode == QL_SQUAD_MODE_MEMBER) {
            // The member title is built in two steps. The commander's name goes in as a literal,
            // and the finished line is then nested as a coded parameter in the title; both buffers
            // have to live until the title is set.
            TArray<char16_t> commander;
            if (facts.hasCommander)
                TextSetBufferStrWithParams(&commander, QL_SQUAD_TEXT_COMMANDER_NAME,
                                           {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{facts.commanderName})});
            else
                TextSetBufferStr(&commander, QL_SQUAD_TEXT_NO_COMMANDER);
            TArray<char16_t> coded;
            TextSetBufferStrWithParams(&coded, look.title,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(commander.Data()))});
            CtlTextSetCodedText(title, coded.Data());
        } else {
            CtlTextSetCodedText(title, TextEncodeStr(look.title).words);
        }
    }
    // The size bit stands for both lists and both options. A join mode above 2 is shown as entry
    // 2, the last of the three entries.
    if (look.shown & SquadBit(QL_SQUAD_CHILD_SIZE)) {
        CtlDropListSetSelection(FrameGetChild(m_frameId, QL_SQUAD_CHILD_SIZE), look.sizeEntry);
        CtlDropListSetSelection(FrameGetChild(m_frameId, QL_SQUAD_CHILD_JOIN_MODE),
                                static_cast<int32_t>(std::min<uint32_t>(facts.joinMode, 2)));
        CtlBtnSetChecked(FrameGetChild(m_frameId, QL_SQUAD_CHILD_OPTION_A), facts.optionA);
        CtlBtnSetChecked(FrameGetChild(m_frameId, QL_SQUAD_CHILD_OPTION_15), facts.option15);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Returns the menu's frame, or 0 when none stays open. An earlier menu is destroyed first because
// the new one takes the same child code.
uint32_t CQlPartySquadPanel::OpenSubgroupMenu(Coord2f point) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, QL_SQUAD_CHILD_SUBGROUP_MENU));
    const uint32_t menu = FrameCreate(m_frameId, CONTEXT_MENU_STYLE, QL_SQUAD_CHILD_SUBGROUP_MENU, CmSubgroupProc, nullptr);
    CmSubgroup* subgroup = menu ? CmSubgroupGet(menu) : nullptr;
    if (!subgroup)
        return 0;
    const SquadClient::CContext* context = SquadClientContext();
    // With no squad context the menu is given -1 in place of a subgroup.
    subgroup->SetSubgroup(context ? context->GetLocalSubgroup() : -1);
    // The menu goes at once when none of its entries qualifies.
    if (!FrameIsValid(menu))
        return 0;
    ContextMenuPlaceChildAt(m_frameId, QL_SQUAD_CHILD_SUBGROUP_MENU, point);
    return menu;
}

void CQlPartySquadPanel::Listing(uint32_t bodyText) {
    TArray<char16_t> text;
    TextSetBufferStr(&text, bodyText);
    PopupNoticeCreate(m_frameId, QL_SQUAD_CHILD_MESSAGE, 0, text.Data());
}

void CQlPartySquadPanel::OnMeasure(FrameMeasureRecord* record) {
    float height = 0;
    // Adds the height once if at least one of the codes is shown, as children in a row stand side
    // by side. A member with the role button gets title, buttons and display toggle: 3 times 33,
    // or 99.
    const auto row = [&](std::initializer_list<uint32_t> codes, float rowHeight = QSP_ROW) {
        for (uint32_t code : codes)
            if (m_look.shown & SquadBit(code)) {
                height += rowHeight + QSP_GAP;
                return;
            }
    };
    row({QL_SQUAD_CHILD_TITLE}, TitleRowHeight());
    row({QL_SQUAD_CHILD_CREATE, QL_SQUAD_CHILD_TAKE, QL_SQUAD_CHILD_ROLE, QL_SQUAD_CHILD_LEAVE});
    row({QL_SQUAD_CHILD_DISPLAY});
    row({QL_SQUAD_CHILD_SIZE, QL_SQUAD_CHILD_JOIN_MODE});
    row({QL_SQUAD_CHILD_OPTION_A});
    row({QL_SQUAD_CHILD_OPTION_15});
    // The icon picker stands left of the rows.
    if (FrameGetChild(m_frameId, QL_SQUAD_CHILD_ICON_PICKER) && (m_look.shown & SquadBit(QL_SQUAD_CHILD_ICON_PICKER)))
        height = std::max(height, QL_SQUAD_CELL_SIZE);
    *record->nativeSize = Coord2f{QSP_WIDTH, height};
}

// Heights count from the bottom, so top starts at the panel's height and falls with each row. At a
// height of 99, a member's three rows lie at 71, 38 and 5. The rows must match those of OnMeasure
// in order and grouping.
void CQlPartySquadPanel::OnArrange(FrameArrangeRecord* record) {
    // Rows from the top: the title (between the commander's icons); the
    // create, take, role and leave buttons; the display toggle; the two
    // lists; the two options.
    float top = record->height;
    float left = 0;
    const uint32_t picker = FrameGetChild(m_frameId, QL_SQUAD_CHILD_ICON_PICKER);
    if (picker && (m_look.shown & SquadBit(QL_SQUAD_CHILD_ICON_PICKER))) {
        FrameSetPosSize(picker, Coord2f{0, record->height - QL_SQUAD_CELL_SIZE},
                        Coord2f{QL_SQUAD_CELL_SIZE, QL_SQUAD_CELL_SIZE});
        left = QL_SQUAD_CELL_SIZE + QSP_GAP;
    }
    // Lays out the shown children of one row and closes up the places of hidden ones; a row with
    // none takes no height. The shown array holds four codes, the most a row may be given.
    const auto row = [&](std::initializer_list<uint32_t> codes, bool labelled) {
        uint32_t shown[4] = {};
        unsigned count = 0;
        for (uint32_t code : codes)
            if (m_look.shown & SquadBit(code))
                shown[count++] = code;
        if (!count)
            return;
        top -= QSP_ROW;
        float x = left;
        for (unsigned i = 0; i < count; ++i) {
            // Shares what is left of the width among the children still to place. Three buttons in
            // 360 get (360 - 10) / 3, about 116.7 each. In a labelled row the check box is 28 wide
            // and its label gets the rest, 360 - 33 = 327.
            const float w = labelled && i == 0 ? QSP_ROW : (record->width - x - (count - 1 - i) * QSP_GAP) / (count - i);
            FrameSetPosSize(FrameGetChild(m_frameId, shown[i]), Coord2f{x, top}, Coord2f{w, QSP_ROW});
            x += w + QSP_GAP;
        }
        top -= QSP_GAP;
    };
    if (m_look.shown & SquadBit(QL_SQUAD_CHILD_ICON_LEFT)) {
        // Icon, gap, the title at its own width, gap, icon, from the left.
        const float rowHeight = TitleRowHeight();
        top -= rowHeight;
        const float iconY = top + (rowHeight - QL_SQUAD_TITLE_ICON) / 2;
        const Coord2f icon{QL_SQUAD_TITLE_ICON, QL_SQUAD_TITLE_ICON};
        FrameSetPosSize(FrameGetChild(m_frameId, QL_SQUAD_CHILD_ICON_LEFT), Coord2f{left, iconY}, icon);
        const uint32_t title = FrameGetChild(m_frameId, QL_SQUAD_CHILD_TITLE);
        const float x = left + QL_SQUAD_TITLE_ICON + QL_SQUAD_TITLE_GAP;
        // The right icon and its gap are reserved before the title is measured, so a long title is
        // cut to the room left and cannot push the icon out. The floor of 0 covers a panel
        // narrower than its icons.
        const float room = std::max(0.0f, record->width - x - QL_SQUAD_TITLE_GAP - QL_SQUAD_TITLE_ICON);
        const Coord2f text = FrameMeasure(title, Coord2f{room, rowHeight});
        const float w = std::min(room, text.x), h = std::min(rowHeight, text.y);
        FrameSetPosSize(title, Coord2f{x, top + (rowHeight - h) / 2}, Coord2f{w, h});
        // The right icon follows the title's real width, so with a short title it stands close to
        // the text and not at the panel's edge.
        FrameSetPosSize(FrameGetChild(m_frameId, QL_SQUAD_CHILD_ICON_RIGHT), Coord2f{x + w + QL_SQUAD_TITLE_GAP, iconY},
                        icon);
        top -= QSP_GAP;
    } else {
        row({QL_SQUAD_CHILD_TITLE}, false);
    }
    row({QL_SQUAD_CHILD_CREATE, QL_SQUAD_CHILD_TAKE, QL_SQUAD_CHILD_ROLE, QL_SQUAD_CHILD_LEAVE}, false);
    row({QL_SQUAD_CHILD_DISPLAY}, false);
    row({QL_SQUAD_CHILD_SIZE, QL_SQUAD_CHILD_JOIN_MODE}, false);
    row({QL_SQUAD_CHILD_OPTION_A, QL_SQUAD_CHILD_OPTION_A_LABEL}, true);
    row({QL_SQUAD_CHILD_OPTION_15, QL_SQUAD_CHILD_OPTION_15_LABEL}, true);
    (void)ContextMenuFitChild(m_frameId, QL_SQUAD_CHILD_SUBGROUP_MENU);
}

// Handles the mouse button that opens the subgroup menu and the notifications of the children. In
// the switch, return leaves a notification unhandled, while break marks it handled even if no
// request went out.
void CQlPartySquadPanel::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_UP) {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse && mouse->button == 2 && mouse->over)
            OpenSubgroupMenu(Coord2f{mouse->x, mouse->y});
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    PortalClient::CContext* portal = PortalClientContextGet();
    SquadClient::CContext* squad = SquadClientContext();
    const QlSquadFacts facts = QlSquadGatherFacts();
    const bool clicked = record->notifyId == QSP_CLICKED;
    switch (record->childCode) {
    case QL_SQUAD_CHILD_CREATE:
        if (!clicked)
            return;
        {
            // The icon is read at the click, so the request carries the picker's current
            // selection, or 0 when no icon record was found.
            const void* icon = RequestIcon();
            if (facts.unlockStore)
                ShowTitleIcon(icon);
            if (portal && !facts.inSquad)
                portal->SendSquadMessage308Default(QlSquadIconValue(icon));
        }
        break;
    case QL_SQUAD_CHILD_TAKE:
        if (!clicked)
            return;
        {
            const void* icon = RequestIcon();
            if (facts.unlockStore)
                ShowTitleIcon(icon);
            // The squad state is tested again here, as someone may have taken command since the
            // button was last shown.
            if (portal && facts.accountFlag32 && facts.inSquad && !facts.hasCommander)
                portal->SendSquadMessage311(QlSquadIconValue(icon));
        }
        break;
    case QL_SQUAD_CHILD_LEAVE:
        if (!clicked)
            return;
        if (portal && facts.inSquad)
            portal->LeaveSquad();
        break;
    case QL_SQUAD_CHILD_SIZE: {
        if (!clicked)
            return;
        const uint32_t list = FrameGetChild(m_frameId, QL_SQUAD_CHILD_SIZE);
        int32_t entry = 0;
        if (!facts.inSquad || !CtlDropListGetSelection(list, &entry))
            break;
        const uint32_t size = QlSquadSizeRequest(facts, entry);
        // Picking the size already in force ends here, before the listing is looked at, so it
        // brings up no notice.
        if (!size)
            break;
        if (facts.listed) {
            // A listed squad keeps its size: the listing names it.
            Listing(QL_SQUAD_TEXT_LISTING_SIZE);
            CtlDropListSetSelection(list, facts.size == QL_SQUAD_SIZE_SMALL ? 1 : 0);
        } else if (portal) {
            portal->SetSquadValue(size);
        }
        break;
    }
    case QL_SQUAD_CHILD_JOIN_MODE: {
        if (!clicked)
            return;
        const uint32_t list = FrameGetChild(m_frameId, QL_SQUAD_CHILD_JOIN_MODE);
        int32_t entry = 0;
        if (!CtlDropListGetSelection(list, &entry) || static_cast<uint32_t>(entry) == facts.joinMode)
            break;
        // For a listed squad the pick is not sent: a notice explains it and the list goes back to
        // the current mode, clamped to its last entry as in Update.
        if (facts.listed) {
            Listing(QL_SQUAD_TEXT_LISTING_MODE);
            CtlDropListSetSelection(list, static_cast<int32_t>(std::min<uint32_t>(facts.joinMode, 2)));
        } else if (squad) {
            squad->SetJoinMode(static_cast<uint32_t>(entry));
        }
        break;
    }
    case QL_SQUAD_CHILD_OPTION_A:
        // A check box reports set and cleared under separate ids, and the id itself gives the new
        // value; other notifications are left unhandled.
        if (record->notifyId != QSP_SET && record->notifyId != QSP_CLEARED)
            return;
        if (squad)
            squad->SetMembersAdmin(record->notifyId == QSP_SET);
        break;
    case QL_SQUAD_CHILD_OPTION_15:
        if (record->notifyId != QSP_SET && record->notifyId != QSP_CLEARED)
            return;
        if (squad)
            squad->SetSubgroupLocked(QL_SQUAD_OPTION_15, record->notifyId == QSP_SET);
        break;
    case QL_SQUAD_CHILD_ROLE:
        if (!clicked)
            return;
        if (squad) {
            // One button serves both roles: the commander begins the check and a member toggles
            // the own answer to it.
            if (facts.commands)
                squad->BeginReadyCheck();
            else
                squad->ToggleReady();
        }
        break;
    case QL_SQUAD_CHILD_DISPLAY:
        if (!clicked)
            return;
        if (squad)
            squad->ToggleSubgroupDisplay();
        break;
    default: return;
    }
    // Reached by break alone, so it is set for the children named above and the notifications they
    // accept.
    record->handled = 1;
}

}  // namespace Ui
