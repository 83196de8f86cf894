// The game's first dialogs, one state at a time (UiDumpDialogsIScene.h).

#include "tools/UiDump/UiDumpDialogsIScene.h"

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceTravelButton.h"
#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"
#include "Vara/Ui/Widgets/Dialog/DlgSupport.h"
#include "Vara/Ui/Widgets/Dialog/DlgNetCancel.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/ErDialog.h"
#include "Vara/View/ViewTypes.h"

namespace UiDumpDialogsIFile {

// The small page's size. NetWait also stretches its holder over exactly this area, so that state
// has to stay on the small page in UiDialogsIStatePage.
constexpr float WIDTH = 480, HEIGHT = 320;
constexpr uint32_t NET_WAIT_CODE = 1;
constexpr uint32_t GUILD_NAME = 49787;
// The travel button's return map, its countdown's start and end.
constexpr uint32_t TRAVEL_MAP_NAME = 61234;
// Both are fixed, so the time left is 1065 - 1000 = 65 seconds on every frame and the printed
// countdown does not depend on when the dump runs.
constexpr uint32_t TRAVEL_NOW = 1000, TRAVEL_DEADLINE = 1065;
constexpr uint32_t TRAVEL_CODE = 19, TRAVEL_TIP_CODE = 20;

// Pairs of a text id and its string. UiDialogsITexts takes the count from the array's size, so a
// new row needs no other change here. The %str1% and %num1% marks are filled in when a text is
// shown.
const UiDialogsIText TEXTS[] = {
    {GUILD_NAME, u"%str1%"},
    {DLG_GUILD_INVITE_TEXT, u"%str1% [%str2%] has invited you to join."},
    {DLG_GUILD_INVITE_TEXT_DISMISS, u"Close"},
    {DLG_GUILD_INVITE_TEXT_OPEN, u"Guild Panel"},
    {DLG_CONTAINER_UI_TEXT_OPEN, u"Open"},
    {DLG_CONTAINER_UI_TEXT_OPENING, u"Opening..."},
    {DLG_CONTAINER_UI_TEXT_STATUS, u"You received these items."},
    {DLG_CONTAINER_UI_TEXT_COUNT, u"%num1%"},
    {DLG_CONTAINER_UI_TEXT_GET_STORE, u"Buy more in the store"},
    {DLG_CONTAINER_UI_TEXT_GET_TRADING, u"Buy more at the trading post"},
    {DLG_OVERFLOW_NOTICE_TEXT, u"Some items did not fit in your inventory."},
    {DLG_OVERFLOW_NOTICE_TEXT_BUTTON, u"OK"},
    {DLG_OVERFLOW_TEXT_TITLE, u"Overflow"},
    {DLG_OVERFLOW_TEXT_TAKE, u"Take All"},
    {DLG_OVERFLOW_TEXT, u"Make room in your bags to take these items."},
    {ER_DIALOG_TEXT_TITLE, u"Trading Restricted"},
    {ER_DIALOG_TEXT_OK, u"OK"},
    {ER_DIALOG_TEXT_HEADER, u"This account cannot trade yet. It needs:"},
    {ER_DIALOG_TEXT_TIME_UNMET, u"To wait %str1% more"},
    {ER_DIALOG_TEXT_TIME_MET, u"The waiting time is over"},
    // The support dialog's pages, its help sections and its report form.
    {DLG_SUPPORT_TEXT_TITLE, u"Support"},
    {35010, u"Help"},
    {35018, u"Report a Bug"},
    {117573, u"Game Help"},
    {117575, u"Answers to common questions about playing."},
    {117654, u"Open Help"},
    {117598, u"Community Forum"},
    {274850, u"Ask other players and read the latest news."},
    {117655, u"Open Forum"},
    {DLG_SUPPORT_TEXT_OUTSIDE_PLAY, u"Only available while playing."},
    {117634, u"Account Support"},
    {117636, u"Questions about your account or a purchase."},
    {117658, u"Contact Support"},
    {DLG_SUPPORT_TEXT_NO_CATEGORY, u"Choose a category"},
    {DLG_SUPPORT_TEXT_NO_SUBCATEGORY, u"Choose a subcategory"},
    {192376, u"Summary"},
    {192384, u"Describe what happened and how to make it happen again."},
    {192503, u"Blocking"},
    {192504, u"Exploit"},
    {192371, u"Submit"},
    {DLG_SUPPORT_TEXT_INCOMPLETE, u"Choose both categories and write a summary and a description."},
    {192343, u"New Screenshot"},
    {192102, u"Your report is sent with a screenshot and your game's state."},
    {DLG_SUPPORT_TEXT_SCREENSHOT_NONE, u"No screenshot."},
    {191017, u"PvE"},
    {191806, u"User Interface"},
    {484037, u"Inventory"},
    {461971, u"Player"},
    {191685, u"NPCs"},
    {426447, u"Audio"},
    {406437, u"Competitive"},
    {439129, u"Trading Company"},
    {477602, u"Beta"},
    // The travel button.
    {TRAVEL_MAP_NAME, u"the Coast"},
    {DLG_TRAVEL_TEXT_RETURN_TITLE, u"Return to %str1%"},
    {DLG_TRAVEL_TEXT_RETURN_MESSAGE, u"Your progress here is kept for a while."},
    {DLG_TRAVEL_TEXT_YES, u"Yes"},
    {DLG_TRAVEL_TEXT_NO, u"Cancel"},
    {DLG_TRAVEL_TEXT_TIP_COUNTDOWN, u"You will be moved out of this instance in %str1%."},
    {46818, u"%str2%:%str3%"},
    // A duration of one unit, in hours.
    {49177, u"%num1% %str1%"},
    {48222, u"hour"},
    // The conduct report.
    {88034, u"Report"},
    {DLG_CONDUCT_REPORT_TEXT_TARGET, u"Reporting: %str1%"},
    {DLG_CONDUCT_REPORT_TEXT_WARNING, u"False reports may lead to action against your own account."},
    {DLG_CONDUCT_REPORT_TEXT_SEND, u"Report"},
    {DLG_CONDUCT_REPORT_TEXT_SENT, u"Thank you. Your report was sent."},
    {348551, u"Inappropriate name"},
    {348552, u"Offensive language"},
    {348553, u"Harassment"},
    {348554, u"Scam"},
    {348555, u"Spam"},
    {38317, u"Cheating"},
    {248461, u"Offensive server name"},
    {280519, u"Offensive server description"},
    {271061, u"Advertising gold sellers"},
    {274805, u"Threatening, insulting or stalking another player."},
    {274804, u"Swearing, slurs or other offensive words."},
};

// Indexed by UiDialogsIState, so the order must follow the enum. One entry too many fails to
// compile, but a missing one compiles and leaves a null pointer at the end.
const char* const NAMES[UI_DIALOGS_I_STATES] = {"menu-char-select", "menu-play", "menu-login",
                                                 "guild-invite", "guild-invite-renamed", "net-wait",
                                                 "container-ready", "container-revealed", "container-revealing",
                                                 "overflow", "overflow-notice", "econ-restrict",
                                                 "econ-restrict-met", "conduct-user", "conduct-channel",
                                                 "conduct-parcel", "conduct-server", "travel-return",
                                                 "travel-countdown", "support-help", "support-report"};
// Indexed like NAMES and in the same order; a state added to the enum needs its entry at the same
// place in both.
const char* const CAPTIONS[UI_DIALOGS_I_STATES] = {
    "the game menu in character selection (view 4)",
    "the game menu in play (view 16) with the account page named",
    "the game menu at the login (view 17): no account page, no log out",
    "the guild invitation notice of the Night Watch [NW]",
    "the same notice after the guild took a long new name",
    "the network wait's cancel box three seconds into the wait",
    "the container window with two chests and two keys, one guaranteed item of five slots",
    "the container window after an opening: five results revealed and 1 gold 25 copper",
    "the container window a moment after the second opening's results came: the old ones slide away",
    "the overflow's items dialog with three items that did not fit",
    "the overflow notice",
    "the economy restriction prompt with 90 minutes of the restriction left",
    "the compact economy restriction prompt once the restriction ran out",
    "the conduct report on a user whose name is known, harassment chosen: Report on",
    "the conduct report on a group-finder listing, no reason yet: Report off",
    "the conduct report on a mail parcel, offensive language chosen",
    "the conduct report on a custom server, no reason yet",
    "the travel button in an instance, asking whether to return to the Coast",
    "the travel button's tooltip 65 seconds before the instance moves the player out",
    "the support dialog in play on its help page: three sections with their buttons",
    "the support dialog's bug report form, nothing chosen yet: Submit off",
};

// The guild's context as far as the notice asks it.
class CHost final : public GuildClient::IGuildHost {
public:
    uint32_t GetThresholdValue() const override { return 0; }
    bool IsLocalCheckedGuild(const GuildClient::CGuild*) const override { return false; }
    // Counts up before it returns, so the first id of a fresh host is 1 and 0 is not handed out.
    uint32_t NextRequestId() override { return ++m_request; }
    void OnGuildHallRefreshed() override {}
    uint32_t GetClientBuild() const override { return 0; }
    bool IsInGame() const override { return true; }
    int64_t GetServerTimeOffset() const override { return 0; }
    int64_t GetEventTime() const override { return INT64_MAX; }

private:
    uint32_t m_request = 0;
};

// A player's inventory, as far as the container window and the overflow
// dialog ask it.
class COwner final : public CharClient::IComponentOwner {
public:
    CharClient::CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CharClient::CComponentConfig& GetConfig() const override { return config; }
    // The clock stands still at 0, so nothing the inventory works out from this owner's time
    // changes between runs.
    uint32_t GetTimeMs() const override { return 0; }
    uint32_t GetAgentWorldTimeMs() const override { return 0; }
    // Null until MakeInventory has made the inventory and stored it here; the owner does not
    // delete it.
    CharClient::CInventory* GetInventory() override { return inventory; }
    CharClient::CComponentConfig config;
    CharClient::CInventory* inventory = nullptr;
};

// DEF_GEM, DEF_CLOTH and DEF_DYE must stay consecutive (5, 6, 7), because Overflow reaches them as
// DEF_GEM + i.
constexpr uint32_t DEF_BAG = 1, DEF_CHEST = 2, DEF_KEY = 3, DEF_RING = 4, DEF_GEM = 5, DEF_CLOTH = 6, DEF_DYE = 7;

// Everything one built state keeps alive. The guild is given a pointer to host, and the inventory
// pointers to owner and store, so these members must outlive both. The two raw pointers are owned
// here by convention only: UiDialogsISceneDestroy deletes them before it deletes this struct.
struct Live {
    CHost host;
    GuildClient::CGuild* guild = nullptr;
    COwner owner;
    CharClient::CInvItemStore store;
    CharClient::ContainerUiDef containerUi;
    CharClient::CInventory* inventory = nullptr;
};

// Declared early because the builders and their helpers call each other out of order. The default
// for param stands only here; the definition must not repeat it.
uint32_t Made(uint32_t styles, uint32_t dialogId, FrameProc proc, void* param = nullptr);
void Centre(uint32_t dialog);
void Results();

// Set by UiDialogsISceneBuild and null again after UiDialogsISceneDestroy. The builders that fill
// it read it without a check, so they run only between the two.
Live* s_live = nullptr;

// Handed to the dialogs as a plain function, so they ask for the inventory when they need it. The
// answer is null for states that made no inventory and after the scene is gone.
CharClient::CInventory* LiveInventory() { return s_live ? s_live->inventory : nullptr; }

// A bag of four slots, and the definitions the states name.
void MakeInventory() {
    CharClient::CInvItemStore& store = s_live->store;
    // AddDef returns the stored definition, which is then completed in place. The bag's four slots
    // are just enough for the two chests and two keys that Container gives.
    store.AddDef(DEF_BAG, CharClient::ItemType::BAG)->bagSize = 4;
    for (uint32_t id : {DEF_RING, DEF_GEM, DEF_CLOTH, DEF_DYE})
        store.AddDef(id, CharClient::ItemType::TRINKET);
    store.AddDef(DEF_KEY, CharClient::ItemType::TRINKET)->stackable = true;
    CharClient::CInvItemDef* chest = store.AddDef(DEF_CHEST, CharClient::ItemType::CONTAINER);
    chest->containerType = CharClient::ItemContainerType::OPEN_UI;
    chest->itemFlags = 0x100;
    // Kept in Live and not on the stack, because the chest's definition holds only its address and
    // is still used after this function returns.
    s_live->containerUi = CharClient::ContainerUiDef{store.FindItemDef(DEF_KEY), 1, 1, 2};
    chest->containerUi = &s_live->containerUi;
    // The owner and the inventory refer to each other: the inventory is made with the owner's
    // address first, and the next line completes the circle. Both must be in place before a bag or
    // an item is added.
    s_live->inventory = MemNew<CharClient::CInventory>(MemCategoryGetUI(), &s_live->owner, &store, nullptr);
    s_live->owner.inventory = s_live->inventory;
    (void)s_live->inventory->SetBagSlotCount(1);
    (void)s_live->inventory->SetBag(0, store.CreateItem(900, DEF_BAG));
    // Set before Container and Overflow create their dialogs, so that the dialogs find the
    // inventory from their first message on.
    DlgContainerUiSetInventorySource(LiveInventory);
    DlgOverflowSetInventorySource(LiveInventory);
}

// Makes a new item and puts it in the given slot. Each call within a state needs its own itemId
// and a free slot, since the result is dropped and a refused item would only be noticed in the
// picture.
void Give(uint32_t itemId, uint32_t defId, uint32_t slot) {
    (void)s_live->inventory->AddToInventory(s_live->store.CreateItem(itemId, defId), slot, 1);
}

// Builds the container window over a full bag: items 10 to 13 in slots 0 to 3. With opened set it
// also plays one whole opening, the click and the answer to it.
uint32_t Container(bool opened) {
    MakeInventory();
    Give(10, DEF_CHEST, 0);
    Give(11, DEF_CHEST, 1);
    Give(12, DEF_KEY, 2);
    Give(13, DEF_KEY, 3);
    CharClient::CInvItemStore& store = s_live->store;
    const CharClient::CInvItemDef* guaranteed[] = {store.FindItemDef(DEF_RING)};
    DlgContainerUiParams params{store.FindItemDef(DEF_CHEST), guaranteed, 1, 5};
    const uint32_t dialog = Made(0x1234, DLG_CONTAINER_UI_DIALOG, DlgContainerUiProc, &params);
    // The click comes first, as with a real player, and the results follow at once in place of a
    // server's reply. If the dialog could not be made, both are skipped and 0 is returned.
    if (dialog && opened) {
        FrameNotify(FrameGetChild(CtlDialogGetPageFrame(dialog), DLG_CONTAINER_UI_CHILD_OPEN), CTL_BTN_NOTIFY_CLICKED, 0,
                    nullptr);
        Results();
    }
    return dialog;
}

// The server's answer to an opening: the guaranteed ring last.
void Results() {
    CharClient::CInvItemStore& store = s_live->store;
    // Five entries, matching the 5 passed below and the five slots Container asks for. The cloth
    // is listed twice on purpose as two separate results; entries are not merged here.
    const CharClient::InvItemListEntry results[] = {
        {3, store.FindItemDef(DEF_GEM), DEF_GEM},   {1, store.FindItemDef(DEF_CLOTH), DEF_CLOTH},
        {2, store.FindItemDef(DEF_DYE), DEF_DYE},   {1, store.FindItemDef(DEF_CLOTH), DEF_CLOTH},
        {1, store.FindItemDef(DEF_RING), DEF_RING},
    };
    // The last argument is the coin in copper: 10025 is 1 gold (10000) and 25 copper, as the
    // state's caption says. The inventory passes the list on, so the window must already exist
    // when this is called.
    s_live->inventory->NotifyItemList(results, 5, 1, 10025);
}

// Kept outside the function because the source below is a lambda without captures, which can read
// only static data, and the prompt may ask again after EconRestrict has returned.
uint64_t s_restrictionMs = 0;

// Builds the restriction prompt with the given time left; 0 stands for a restriction that has run
// out. A prompt is made by its own create function, so Made is not used and the centring is done
// here.
uint32_t EconRestrict(uint64_t remainingMs, bool compact) {
    s_restrictionMs = remainingMs;
    ErDialogSetRestrictionSource([] { return s_restrictionMs; });
    CtlPrompt* prompt = CtlPromptCreate(FrameGetRootId(), ER_DIALOG_DIALOG, nullptr);
    if (!prompt)
        return 0;
    // The body must be in place before the page operation after it, which passes 1 for the compact
    // form and 0 for the full one. Centring comes last, so that it measures the form finally
    // chosen.
    prompt->SetBodyProcCustom(ErDialogPromptProc);
    (void)ErDialogPageOp(prompt->GetBackground(), 1, compact ? 1 : 0, 0);
    Centre(prompt->m_frameId);
    return prompt->m_frameId;
}

uint32_t Overflow() {
    MakeInventory();
    // Three rounds give item ids 20, 21 and 22 with definitions 5, 6 and 7, so a gem, a cloth and
    // a dye. They go to the overflow and the bag stays empty.
    for (uint32_t i = 0; i < 3; ++i)
        (void)s_live->inventory->AddToOverflow(s_live->store.CreateItem(20 + i, DEF_GEM + i), i, 1);
    const uint32_t dialog = Made(0x1014, DLG_OVERFLOW_DIALOG, DlgOverflowProc);
    // Made has already centred the dialog, but without its title. It is centred again here, so
    // that a size changed by the title is taken into account.
    if (dialog) {
        CtlDialogSetTitle(dialog, TextEncodeStr(DLG_OVERFLOW_TEXT_TITLE));
        Centre(dialog);
    }
    return dialog;
}
// Read by the menu's view hook, which has no captures; Menu sets it before the dialog is made.
uint32_t s_view = View::VIEWS;

// Tells Centre and Travel which page they lay out on. UiDialogsISceneBuild sets it before it calls
// a builder.
UiDialogsIState s_state = UI_DIALOGS_I_STATES;

// Measures the dialog within the state's page and puts half of the room left on each side. On the
// 640 x 560 page a dialog measured at 400 x 300 lands at (120, 130). The position is not updated
// later, so whoever changes the content calls this again.
void Centre(uint32_t dialog) {
    const UiDialogsIPage page = UiDialogsIStatePage(s_state);
    const Coord2f area{static_cast<float>(page.width), static_cast<float>(page.height)};
    const Coord2f size = FrameMeasure(dialog, area);
    FrameSetPosSize(dialog, Coord2f{(area.x - size.x) / 2, (area.y - size.y) / 2}, size);
}

// Creates a dialog under the root and centres it. It returns 0 when the creation fails, and
// callers that go on working with the dialog test for that.
uint32_t Made(uint32_t styles, uint32_t dialogId, FrameProc proc, void* param) {
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), styles, dialogId, 0, proc, param);
    if (dialog)
        Centre(dialog);
    return dialog;
}

// Builds the game menu for one view. The account hook does nothing when called; its presence is
// what counts. The login state passes it too, so the account page missing there is the menu's own
// choice for that view.
uint32_t Menu(uint32_t view, bool account) {
    s_view = view;
    DlgVaraMenuHooks hooks;
    hooks.view = [] { return s_view; };
    if (account)
        hooks.accountPage = [] {};
    // The hooks must be set before the menu is created, as the menu gets its view through them.
    DlgVaraMenuSetHooks(hooks);
    return Made(4, 0, DlgVaraMenuProc);
}

// The guild gets its name and tag before the notice is made, so the first measure already has the
// full text. It is kept in s_live because UiDialogsISceneSettled renames it later, while the
// notice is still open.
uint32_t GuildInvite() {
    Guid id{};
    id.data1 = 0x20;
    s_live->guild = MemNew<GuildClient::CGuild>(MemCategoryGetUI(), &s_live->host, id);
    s_live->guild->SetNameAndTag(u"Night Watch", u"NW");
    return Made(0x14, DLG_GUILD_INVITE_DIALOG, DlgGuildInviteProc, s_live->guild);
}

// Builds the report dialog for one kind of target. The row is the reason to choose, counted from
// 0, and -1 leaves the choice open.
uint32_t Conduct(uint32_t kind, int32_t row) {
    DlgConductReportSinks sinks;
    sinks.userName = [](const Guid&) -> const char16_t* { return u"Ann Smith"; };
    DlgConductReportSetSinks(sinks);
    // Starts zeroed, and only the field that belongs to the kind is filled: the channel text, the
    // parcel number, or the guid for both a user and a custom server.
    ScnConductReport report{};
    report.kind = kind;
    if (kind == SCN_REPORT_CHANNEL)
        StrCopy(report.channel, "Looking for the Deep Halls", sizeof report.channel);
    else if (kind == SCN_REPORT_PARCEL)
        report.number = 77;
    else
        report.guid[0] = 7;
    // Made is not used here, because the margins, the title and the chosen reason are still to
    // come and the dialog is centred once after them.
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), 0x1286, DLG_CONDUCT_REPORT_DIALOG, 0,
                                            DlgConductReportProc, &report);
    if (!dialog)
        return 0;
    CtlDialogSetContentMargins(dialog, Rect2f{5, 5, 5, 5});
    TArray<char16_t> title;
    TextSetBufferStr(&title, 88034);
    CtlDialogSetTitle(dialog, TextCoded(title.begin()), 145);
    // The list's entries are one further on than the rows: row 2 selects entry 3, harassment, and
    // row 1 selects entry 2, offensive language. The list lies on the dialog's page frame, not on
    // the dialog itself.
    if (row >= 0)
        CtlDropListSetSelection(FrameGetChild(CtlDialogGetPageFrame(dialog), DLG_CONDUCT_REPORT_REASONS), row + 1);
    Centre(dialog);
    return dialog;
}

// The travel button at the page's lower right, in an instance (map flag
// 11, no custom state) whose way out leads to the Coast.
uint32_t Travel(bool countdown) {
    // Every source is a lambda without captures that returns a constant, so the two travel states
    // differ only in hasDeadline and in what is opened below.
    DlgTravelSources sources;
    sources.flag11Map = [] { return true; };
    sources.returnMapName = [] { return TRAVEL_MAP_NAME; };
    sources.returnToLastMap = [] { return true; };
    // No custom instance state (the instance context, where one was made,
    // answers 2 without a dungeon): the return asks first.
    sources.customInstanceState = [] { return 0u; };
    sources.leaveNow = [] { return true; };
    sources.now = [] { return TRAVEL_NOW; };
    sources.deadline = [] { return TRAVEL_DEADLINE; };
    // The plus sign turns each lambda into a plain function pointer. Two lambdas have different
    // types, and this gives both arms of the condition the same one.
    sources.hasDeadline = countdown ? +[] { return true; } : +[] { return false; };
    DlgInstanceTravelSetSources(sources);
    const UiDialogsIPage page = UiDialogsIStatePage(s_state);
    const uint32_t button = FrameCreate(FrameGetRootId(), 0x10, TRAVEL_CODE, DlgInstanceTravelButtonProc, nullptr);
    if (!button)
        return 0;
    // Both travel states use the 640 x 560 page, so the button's upper left corner is at (598,
    // 518).
    FrameSetPosSize(button, Coord2f{page.width - 42.0f, page.height - 42.0f},
                    Coord2f{DLG_TRAVEL_BUTTON_SIZE, DLG_TRAVEL_BUTTON_SIZE});
    // One update runs before the click or the tooltip, so the button has handled its sources by
    // the time its exit child is looked up.
    FrameUpdate(0, 0, 0);
    // The click on the exit child opens the question whether to return. What is handed back is the
    // button, not the question, so the scene's frame is the button in both states.
    if (!countdown) {
        FrameNotify(FrameGetChild(button, DLG_TRAVEL_CHILD_EXIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        return button;
    }
    // The tooltip the button makes on hover, beside it.
    const uint32_t tip =
        CtlTooltipCreate(button, TRAVEL_TIP_CODE, CtlTooltipContent{0, DlgInstanceTravelTipProc, nullptr});
    if (tip) {
        // The size is limited to the tooltip's greatest width and to the page less 20 units, here
        // 540. The position is relative to the button: a tip of 200 x 40 goes to (-206, -46),
        // which leaves a gap of 6 units up and to the left of it.
        const Coord2f size = FrameMeasure(tip, Coord2f{CTL_TOOLTIP_MAX_WIDTH, page.height - 20.0f});
        FrameSetPosSize(tip, Coord2f{-size.x - 6, -size.y - 6}, size);
    }
    return button;
}

// The support dialog as the game menu's Support button opens it in play;
// the browser and the screenshot service are not reached.
uint32_t Support(bool report) {
    // The hooks answer in place of the outside services: a submitted report is dropped, while the
    // capture and both ways to open a page report failure. The remaining ones describe a player in
    // play who may report.
    DlgSupportHooks hooks{};
    hooks.submit = [](const QaClient::BugReportTexts&, const TArray<uint8_t>&, QaClient::IBugReportNotify*) {};
    hooks.capture = [](void (*)(TArray<uint8_t>*, void*), void*) { return false; };
    hooks.openUrlById = [](unsigned) { return false; };
    hooks.openUrl = [](const char16_t*) { return false; };
    hooks.reportAllowed = [] { return true; };
    hooks.inGameplay = [] { return true; };
    hooks.userType = [] { return 2u; };
    hooks.languageCode = [] { return u"en"; };
    DlgSupportSetHooks(hooks);
    const uint32_t dialog = Made(0x1214, DLG_SUPPORT_DIALOG, DlgSupportProc);
    // The dialog opens on its help page, which is what the support-help state shows; only the
    // report state switches the tab.
    if (dialog && report)
        CtlDialogSelectTab(dialog, DLG_SUPPORT_PAGE_REPORT);
    return dialog;
}

// The holder is stretched over the page instead of being centred. The cancel box appears only
// after a wait, so the caller has to let about three seconds of frames pass before it draws.
uint32_t NetWait() {
    const uint32_t holder = DlgNetCancelCreate(FrameGetRootId(), NET_WAIT_CODE);
    if (holder)
        FrameSetPosSize(holder, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    return holder;
}

}  // namespace UiDumpDialogsIFile

// The count is in entries, not bytes, and must not be null. The table is static, so the caller
// keeps the pointer as long as it likes and does not free it.
const UiDialogsIText* UiDialogsITexts(size_t* count) {
    *count = sizeof UiDumpDialogsIFile::TEXTS / sizeof UiDumpDialogsIFile::TEXTS[0];
    return UiDumpDialogsIFile::TEXTS;
}

// The one place that decides a state's page size. Centre and Travel lay out by it, so a caller
// must draw on the page returned here. A state not listed, even an invalid one, gets the small
// page.
UiDialogsIPage UiDialogsIStatePage(UiDialogsIState state) {
    const bool large = state == UI_DIALOGS_I_CONTAINER_READY || state == UI_DIALOGS_I_CONTAINER_REVEALED ||
                       state == UI_DIALOGS_I_CONTAINER_REVEALING || state == UI_DIALOGS_I_ECON_RESTRICT ||
                       state == UI_DIALOGS_I_ECON_RESTRICT_MET || state == UI_DIALOGS_I_CONDUCT_USER ||
                       state == UI_DIALOGS_I_CONDUCT_CHANNEL || state == UI_DIALOGS_I_CONDUCT_PARCEL ||
                       state == UI_DIALOGS_I_CONDUCT_SERVER || state == UI_DIALOGS_I_TRAVEL_RETURN ||
                       state == UI_DIALOGS_I_TRAVEL_COUNTDOWN || state == UI_DIALOGS_I_SUPPORT_HELP ||
                       state == UI_DIALOGS_I_SUPPORT_REPORT;
    return large ? UiDialogsIPage{640, 560}
                     : UiDialogsIPage{static_cast<uint32_t>(UiDumpDialogsIFile::WIDTH),
                                      static_cast<uint32_t>(UiDumpDialogsIFile::HEIGHT)};
}

// The end marker and anything above it give "?", so the array is not read past its end.
const char* UiDialogsIStateName(UiDialogsIState state) { return state < UI_DIALOGS_I_STATES ? UiDumpDialogsIFile::NAMES[state] : "?"; }
const char* UiDialogsIStateCaption(UiDialogsIState state) {
    return state < UI_DIALOGS_I_STATES ? UiDumpDialogsIFile::CAPTIONS[state] : "?";
}

// Builds one state and returns its frame, which is 0 if the dialog could not be made. Only one
// scene can exist at a time: the statics are overwritten here, so the previous scene must be
// destroyed first. After this the caller runs frames and then calls UiDialogsISceneSettled.
UiDialogsIScene UiDialogsISceneBuild(UiDialogsIState state) {
    UiDialogsIScene scene;
    scene.state = state;
    UiDumpDialogsIFile::s_state = state;
    // Made for every state, even those that need no guild or inventory, so the builders can rely
    // on it and every build needs its destroy.
    UiDumpDialogsIFile::s_live = MemNew<UiDumpDialogsIFile::Live>(MemCategoryGetUI());
    switch (state) {
    case UI_DIALOGS_I_MENU_CHAR_SELECT: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_CHAR_SELECT, true); break;
    case UI_DIALOGS_I_MENU_PLAY: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_GAMEPLAY, true); break;
    case UI_DIALOGS_I_MENU_LOGIN: scene.frame = UiDumpDialogsIFile::Menu(View::VIEW_LOGIN, true); break;
    // Both states start from the same notice; the renamed one changes only in
    // UiDialogsISceneSettled.
    case UI_DIALOGS_I_GUILD_INVITE:
    case UI_DIALOGS_I_GUILD_INVITE_RENAMED: scene.frame = UiDumpDialogsIFile::GuildInvite(); break;
    case UI_DIALOGS_I_NET_WAIT: scene.frame = UiDumpDialogsIFile::NetWait(); break;
    case UI_DIALOGS_I_CONTAINER_READY: scene.frame = UiDumpDialogsIFile::Container(false); break;
    // Both play the first opening here. The revealing state starts a second one in
    // UiDialogsISceneSettled, once these results are on show.
    case UI_DIALOGS_I_CONTAINER_REVEALED:
    case UI_DIALOGS_I_CONTAINER_REVEALING: scene.frame = UiDumpDialogsIFile::Container(true); break;
    case UI_DIALOGS_I_OVERFLOW: scene.frame = UiDumpDialogsIFile::Overflow(); break;
    // 90 * 60000 is 5,400,000 milliseconds, the 90 minutes of the caption.
    case UI_DIALOGS_I_ECON_RESTRICT: scene.frame = UiDumpDialogsIFile::EconRestrict(90 * 60000, false); break;
    case UI_DIALOGS_I_ECON_RESTRICT_MET: scene.frame = UiDumpDialogsIFile::EconRestrict(0, true); break;
    case UI_DIALOGS_I_OVERFLOW_NOTICE:
        scene.frame = UiDumpDialogsIFile::Made(0x14, DLG_OVERFLOW_NOTICE_DIALOG, DlgOverflowNoticeProc);
        break;
    case UI_DIALOGS_I_CONDUCT_USER: scene.frame = UiDumpDialogsIFile::Conduct(SCN_REPORT_USER, 2); break;
    case UI_DIALOGS_I_CONDUCT_CHANNEL: scene.frame = UiDumpDialogsIFile::Conduct(SCN_REPORT_CHANNEL, -1); break;
    case UI_DIALOGS_I_CONDUCT_PARCEL: scene.frame = UiDumpDialogsIFile::Conduct(SCN_REPORT_PARCEL, 1); break;
    case UI_DIALOGS_I_CONDUCT_SERVER: scene.frame = UiDumpDialogsIFile::Conduct(SCN_REPORT_GUID, -1); break;
    case UI_DIALOGS_I_TRAVEL_RETURN: scene.frame = UiDumpDialogsIFile::Travel(false); break;
    case UI_DIALOGS_I_TRAVEL_COUNTDOWN: scene.frame = UiDumpDialogsIFile::Travel(true); break;
    case UI_DIALOGS_I_SUPPORT_HELP: scene.frame = UiDumpDialogsIFile::Support(false); break;
    case UI_DIALOGS_I_SUPPORT_REPORT: scene.frame = UiDumpDialogsIFile::Support(true); break;
    case UI_DIALOGS_I_STATES: break;
    }
    return scene;
}

// The second step of a state, for the caller to run once the first frames have passed. Two states
// change here, and for the others it returns without doing anything.
void UiDialogsISceneSettled(UiDialogsIScene* scene) {
    if (scene->state == UI_DIALOGS_I_CONTAINER_REVEALING && scene->frame) {
        // The next opening: its results slide in and begin to show.
        FrameNotify(FrameGetChild(CtlDialogGetPageFrame(scene->frame), DLG_CONTAINER_UI_CHILD_OPEN),
                    CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        // Follows the click as in Container, with the same five results, so the old ones move away
        // while equal new ones come in.
        UiDumpDialogsIFile::Results();
        return;
    }
    // The rename needs the guild made by GuildInvite, so this also returns when the scene has
    // already been destroyed.
    if (scene->state != UI_DIALOGS_I_GUILD_INVITE_RENAMED || !UiDumpDialogsIFile::s_live || !UiDumpDialogsIFile::s_live->guild)
        return;
    UiDumpDialogsIFile::s_live->guild->SetNameAndTag(u"The Order of the Evening Watch upon the Walls", nullptr);
    // The notice measures again for the longer name.
    UiDumpDialogsIFile::Centre(scene->frame);
}

// Takes a scene down in the reverse order of its making: the frames, then the hooks and sources,
// then the objects they used. The order matters because the dialogs refer to the guild and the
// inventory.
void UiDialogsISceneDestroy(UiDialogsIScene* scene) {
    FrameDestroyIfValid(scene->frame);
    // Runs one update while the hooks and objects still exist, so that work left over from
    // destroying the frame does not meet deleted data.
    FrameUpdate(0, 0, 0);
    scene->frame = 0;
    DlgVaraMenuSetHooks({});
    ErDialogSetRestrictionSource(nullptr);
    DlgConductReportSetSinks({});
    DlgInstanceTravelSetSources({});
    DlgSupportSetHooks({});
    // Nothing is left to delete when the scene was already destroyed, so a second call ends here.
    if (!UiDumpDialogsIFile::s_live)
        return;
    // The guild points to the host inside Live, so it has to go before Live does.
    if (UiDumpDialogsIFile::s_live->guild)
        MemDelete(UiDumpDialogsIFile::s_live->guild);
    if (UiDumpDialogsIFile::s_live->inventory) {
        // The sources are cleared before the inventory is deleted, so that no dialog can be handed
        // the old pointer. Only MakeInventory sets them, hence the check on the inventory.
        DlgContainerUiSetInventorySource(nullptr);
        DlgOverflowSetInventorySource(nullptr);
        MemDelete(UiDumpDialogsIFile::s_live->inventory);
    }
    MemDelete(UiDumpDialogsIFile::s_live);
    UiDumpDialogsIFile::s_live = nullptr;
}
