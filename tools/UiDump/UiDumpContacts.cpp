// The contacts form of vl2-ui-dump: the contacts dialog on a portal model
// fed in-process (the player, two friends, a follower and a blocked user).
// After each step it prints the frame tree and the draw list: the friends
// tab as opened; a word typed into the add box (the list keeps the rows
// that match); the followers tab; the blocked tab (the input blocks); the
// follower online.

#include "tools/UiDump/UiDumpContacts.h"

#include <cstdio>
#include <string>

#include "Core/Basics/StrGuid.h"
#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Text/Text.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"
#include "Vara/Ui/Widgets/Contacts/CntHeader.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Feeds a portal model with user events written as XML, then works the contacts dialog over that
// model and prints each step. Contact and Status build the text, Event parses and packs it, and
// Apply passes the packed result to the portal context as a net event. The dialog thus gets its
// data by way of the model rather than from the script. The run sets up the hooks, the property
// context and the texts before the dialog, and destroys the dialog before it takes the property
// context away.
constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
// Shared by Rook's contact record and both status events, which must name the same user.
constexpr char ROOK_ID[] = "70000000-0000-0000-0000-000000000003";

constexpr TextEntry TEXTS[] = {{UI_TEXT_LITERAL_LINE, u"%str1%"}};

// Callback for PlEventPackUser: user is the portal context given to Event. The fixed argument and
// the bytes that go with it are joined into one payload, because OnPortalNetEvent takes a single
// block.
void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

// Takes the text by value because the parser is given a writable pointer to it. The text, parser
// and buffer all live until packing has returned.
void Event(PortalClient::CContext* portal, std::string xml) {
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    PlEventPackUser(parser.Parse(xml.data()), &buffer, 0, 0, &Apply, portal);
}

// The strings go in unescaped: relation is itself markup, such as "<Follow/><Follower/>", while
// the name and note must hold no characters special to XML.
std::string Contact(const char* id, const char* name, const char* relation, const char* note = "") {
    return std::string("<User><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Relation>" + relation +
           "</Relation><Nickname>" + note + "</Nickname></User>";
}

std::string Status(const char* id, const char* name, const char* status) {
    return std::string("<Event><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Status>" + status +
           "</Status></Event>";
}

}  // namespace

void UiDumpContactsRun() {
    TextStartup();
    // The portal model lives in the world's property slots (as the text
    // engine's source does).
    PortalModelStartup();
    PortalClientContextStartup();
    PortalClient::ContextHooks hooks;
    // The model's own user is the script's CLIENT_ID, the same id the first event carries.
    hooks.clientUserId = [] {
        Guid id{};
        GuidFromStr(CLIENT_ID, &id);
        return id;
    };
    PortalClientSetContextHooks(hooks);
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    // Static, so the published table is still there after this function returns.
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal) {
        std::printf("no portal model\n");
        PropContextSet(nullptr);
        PropContextDestroy(props);
        return;
    }
    // One event brings the client and all four contacts. The relation elements give each tab its
    // rows: Ilse and Fenn are followed, Rook only follows, and Wren is blocked.
    Event(portal, std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online"
                  "</Status><Contacts>" +
                      Contact("70000000-0000-0000-0000-000000000001", "Ilse.4821", "<Follow/><Follower/>", "Ranger") +
                      Contact("70000000-0000-0000-0000-000000000002", "Fenn.1002", "<Follow/>") +
                      Contact(ROOK_ID, "Rook.5678", "<Follower/>") +
                      Contact("70000000-0000-0000-0000-000000000004", "Wren.1234", "<Block/>") +
                      "</Contacts></Event>");
    portal->ResolveClientObjects();
    // Only Ilse and Rook get a status; Fenn is left without one and shows as offline.
    Event(portal, Status("70000000-0000-0000-0000-000000000001", "Ilse.4821", "online"));
    Event(portal, Status(ROOK_ID, "Rook.5678", "away"));

    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 40, 0,
                                            Ui::CntDialogProc, nullptr);
    FrameSetPosSize(dialog, Coord2f{20, 20}, Coord2f{920, 560});
    FrameUpdate(0.05f, 0, 0);
    Step("the contacts dialog on its friends tab: Ilse online with the note, Fenn offline");
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    const uint32_t add = FrameGetChild(FrameGetChild(page, Ui::CNT_DIALOG_CHILD_HEADER), Ui::CNT_HEADER_CHILD_ADD);
    const uint32_t edit = FrameGetChild(add, Ui::CNT_ADD_CHILD_EDIT);
    CtlEditSetText(edit, u"ranger");
    // The text was set by code, so the change is announced by hand as typing would. "ranger" is
    // found in Ilse's nickname, not in her user name, so this step also shows that notes are
    // searched.
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    Step("\"ranger\" typed into the add box: Ilse's row stays, Fenn's is hidden; the button is enabled");
    CtlEditSetText(edit, u"");
    // Emptying the box ends the filter before the other tabs are shown.
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    CtlDialogSelectTab(dialog, Ui::CNT_TAB_FOLLOWERS);
    Step("the followers tab: Rook away");
    CtlDialogSelectTab(dialog, Ui::CNT_TAB_BLOCKED);
    Step("the blocked tab: Wren, the input blocks");
    CtlDialogSelectTab(dialog, Ui::CNT_TAB_FOLLOWERS);
    // Sent while the tab is open, so the step shows a list that changes in place rather than one
    // filled on opening.
    Event(portal, Status(ROOK_ID, "Rook.5678", "online"));
    Step("back on the followers tab, Rook comes online");
    // The dialog goes first, with one more update, while the portal model and its property context
    // still exist.
    FrameDestroy(dialog);
    FrameUpdate(0.05f, 0, 0);
    // The context stops being the current one before it is destroyed.
    PropContextSet(nullptr);
    PropContextDestroy(props);
    PortalClientSetContextHooks(PortalClientGetGlueHooks());
}
