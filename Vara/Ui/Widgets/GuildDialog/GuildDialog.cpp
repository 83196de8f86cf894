// The guild window: its tab table, the page of the shown tab, the tab
// states that follow the player's guild, and the main page.

#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"

#include <algorithm>
#include <utility>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"

namespace Ui {

namespace {

// Runs the guild window's page and, inside it, the main page. The window registers with the
// controlled player, both client contexts, the dialog manager and the player's guild, and fills
// the dialog's tab strip from one table. A tab is selected through the dialog control, whose tab
// message comes back to the window and makes SetActiveTab replace the single child page. When the
// player's guild changes, the tab states are set first and the selection moves afterwards. The
// main page registers with the guild on its own and rewrites its texts as they change.
struct GuildDialogTabInfo {
    uint32_t tabId;
    FrameProc page;  // null: this client has no page for the tab yet
    uint32_t iconFile;
    uint32_t titleText;
    bool requiresGuild;
    bool inTabGroup;
};
// SetActiveTab indexes this table with the tab id itself, so the rows must stay in the order of
// the GuildDialogTab values, from 0 for join to 7 for influence.
constexpr GuildDialogTabInfo GD_TABS[GUILD_DIALOG_TABS] = {
    {GUILD_DIALOG_TAB_JOIN, GljPageProc, 16976222, 48619, false, true},
    {GUILD_DIALOG_TAB_ROSTER, nullptr, 16976230, 49266, true, true},
    {GUILD_DIALOG_TAB_MISSIONS, GlmPageProc, 16976225, 248441, true, true},
    {GUILD_DIALOG_TAB_TEAMS, GltPageProc, 17561576, 619254, true, true},
    {GUILD_DIALOG_TAB_STORAGE, nullptr, 17427615, 634087, true, true},
    {GUILD_DIALOG_TAB_MAIN, GdmMainPageProc, 16976238, 340353, true, true},
    {GUILD_DIALOG_TAB_RANKS, nullptr, 16976241, 171652, true, true},
    // The influence tab is never offered on the strip.
    {GUILD_DIALOG_TAB_INFLUENCE, nullptr, 16976233, 48741, true, false},
};
constexpr uint32_t GUILD_BACKGROUND_BASE = 16, GUILD_CORNER_ICON = 7, GUILD_LAYOUT_SLOT = 3;
constexpr uint32_t GUILD_PAGE_STYLES = 16;
constexpr float GUILD_PAGE_MARGIN = 15;
// The dialog value the other panels set to pick the window's tab.
constexpr uint32_t GUILD_DIALOG_VALUE_TAB = 3;

CharClient::CPlayer* GdControlledPlayer() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

// Asks both contexts anew at each call and keeps nothing. The result is null when a context is
// missing, when there is no controlled player, or when that player has no guild; the callers treat
// these cases alike.
GuildClient::CGuild* GdPlayerGuild() {
    GuildClient::CContext* guilds = GuildClientContext();
    CharClient::CPlayer* player = GdControlledPlayer();
    return guilds && player ? guilds->GetPlayerGuild(player) : nullptr;
}

// An empty coded text is passed on as null, which GuildCreateText turns into an empty line.
uint32_t GdCreateText(uint32_t parent, uint32_t code, TextCoded coded) {
    return GuildCreateText(parent, code, coded.IsEmpty() ? nullptr : coded.words);
}

// The player, guild list and name notifications lead to RefreshGuild, which compares the player's
// present guild with m_guild and acts on a difference. What OnCreate and Follow register,
// OnDestroy has to remove, so a new registration needs its counterpart there.
class CGuildDialog final : public CCtlController,
                           private CharClient::IContextNotify,
                           private CharClient::IPlayerNotify,
                           private GuildClient::IGuildNotify,
                           private GuildClient::IContextNotify,
                           private IDialogMgrNotify {
public:
    void OnCreate(void*) override {
        // The hold is paired with ReleaseDialog in OnDestroy, and m_held remembers that it was
        // taken.
        DialogManagerGet()->HoldDialog(GUILD_DIALOG_ID);
        m_held = true;
        // The class has two bases called IContextNotify, one per client namespace. The cast names
        // the one meant, and OnDestroy removes the same one.
        if ((m_guilds = GuildClientContext()))
            m_guilds->AddNotify(static_cast<GuildClient::IContextNotify*>(this));
        DialogManagerGet()->AddNotify(this);
        if ((m_characters = CharClientContext())) {
            m_characters->AddNotify(static_cast<CharClient::IContextNotify*>(this));
            if ((m_player = m_characters->GetControlledPlayer()))
                m_player->AddNotify(this);
        }
        // The guild must be known before the tabs are set up: UpdateTabStates and the choice of
        // the first tab both read m_guild.
        Follow(GdPlayerGuild());
        const uint32_t dialog = GuildPageDialog(m_frameId);
        // Outside a dialog there is no tab strip to fill, but the registrations above stay in
        // force until OnDestroy.
        if (!dialog)
            return;
        CtlDialogSetBackgroundBase(dialog, GUILD_BACKGROUND_BASE);
        CtlDialogSetCornerIcon(dialog, GUILD_CORNER_ICON);
        CtlDialogSetTitle(dialog, TextEncodeStr(GUILD_TEXT_TITLE), GUILD_TITLE_ICON);
        for (const GuildDialogTabInfo& tab : GD_TABS) {
            if (!tab.inTabGroup)
                continue;
            // The tab record holds bare pointers into icon and title, so both are named locals
            // that outlive the call.
            const CtlArtName icon = CtlArtFileName(tab.iconFile);
            const TArray<char16_t> title = UiText(tab.titleText);
            CtlDialogAddTab(dialog, CtlDialogTabRecord{tab.tabId, icon.chars, title.Data(), 0, 0});
        }
        UpdateTabStates();
        // A member starts on the main page, a player without a guild on the join page.
        const uint32_t first = m_guild ? GUILD_DIALOG_TAB_MAIN : GUILD_DIALOG_TAB_JOIN;
        // The selection normally returns as CTL_DIALOG_PAGE_TAB_CHANGED and sets m_activeTab. If
        // it has not done so by the next line, the page is built directly; the comparison keeps it
        // from being built twice.
        CtlDialogSelectTab(dialog, first);
        if (m_activeTab != first)  // the page was not yet the dialog's
            SetActiveTab(first);
        CtlDialogSetLayoutSlot(dialog, GUILD_LAYOUT_SLOT);
    }
    // Each pointer is cleared before its RemoveNotify call, so nothing that runs during the
    // removal finds a registration still recorded here.
    void OnDestroy() override {
        Follow(nullptr);
        if (CharClient::CPlayer* player = std::exchange(m_player, nullptr))
            player->RemoveNotify(this);
        if (CharClient::CContext* characters = std::exchange(m_characters, nullptr))
            characters->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
        if (GuildClient::CContext* guilds = std::exchange(m_guilds, nullptr))
            guilds->RemoveNotify(static_cast<GuildClient::IContextNotify*>(this));
        if (CDialogManager* dialogs = DialogManagerGet()) {
            // The page stops listening before it resets the tab value, so it does not receive its
            // own change.
            dialogs->RemoveNotify(this);
            dialogs->SetDialogValue(GUILD_DIALOG_VALUE_TAB, GUILD_DIALOG_TAB_NONE);
            if (m_held)
                dialogs->ReleaseDialog(GUILD_DIALOG_ID);
        }
        m_held = false;
    }
    // The margin is taken off both sides: 950 - 2 * 15 gives a width of 920, and 700 - 2 * 15 a
    // height of 670.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{GUILD_DIALOG_WIDTH - 2 * GUILD_PAGE_MARGIN, GUILD_DIALOG_HEIGHT - 2 * GUILD_PAGE_MARGIN};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& c = record->content;
        if (const uint32_t page = FrameGetChild(m_frameId, GUILD_CHILD_PAGE))
            FrameSetPosSize(page, Coord2f{c.x0, c.y0}, Coord2f{c.x1 - c.x0, c.y1 - c.y0});
    }
    // The message carries a pointer to the new tab id; without one it is ignored.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in)
            SetActiveTab(*static_cast<const uint32_t*>(in));
    }
    uint32_t ActiveTab() const { return m_activeTab; }

private:
    // Replaces the child page. GUILD_DIALOG_TAB_NONE equals GUILD_DIALOG_TABS (8), so the range
    // check rejects it along with larger ids, and the old page then stays.
    void SetActiveTab(uint32_t tab) {
        if (tab >= GUILD_DIALOG_TABS)
            return;
        // The old page goes first because the new one takes the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, GUILD_CHILD_PAGE));
        // The tab counts as active even when no page follows, so a tab without a page proc leaves
        // the window empty but is still reported by ActiveTab.
        m_activeTab = tab;
        const GuildDialogTabInfo& info = GD_TABS[tab];
        // The guild is asked for afresh here instead of read from m_guild, the same way the child
        // page finds it in its own OnCreate.
        if ((info.requiresGuild && !GdPlayerGuild()) || !info.page)
            return;
        FrameCreate(m_frameId, GUILD_PAGE_STYLES, GUILD_CHILD_PAGE, info.page, nullptr);
        FrameInvalidateArrange(m_frameId);
    }
    void UpdateTabStates() {
        const uint32_t dialog = GuildPageDialog(m_frameId);
        if (!dialog)
            return;
        // The flag is true for a tab that needs a guild while there is none. The join tab needs
        // none, so its flag stays false.
        for (const GuildDialogTabInfo& tab : GD_TABS)
            if (tab.inTabGroup)
                CtlDialogSetTabState(dialog, tab.tabId, tab.requiresGuild && !m_guild);
    }
    // The one place that changes m_guild, which keeps the pointer and the registration in step.
    // Calling it with the guild already followed does nothing, so there is no double registration;
    // null just stops following.
    void Follow(GuildClient::CGuild* guild) {
        if (guild == m_guild)
            return;
        if (m_guild)
            m_guild->RemoveNotify(this);
        if ((m_guild = guild))
            m_guild->AddNotify(this);
    }
    // The player's guild may change while the window is open.
    void RefreshGuild() {
        GuildClient::CGuild* guild = GdPlayerGuild();
        if (guild == m_guild)
            return;
        // The tab states are updated before the selection moves, so the main tab is already
        // available when a player who has just got a guild is taken to it.
        Follow(guild);
        UpdateTabStates();
        const uint32_t dialog = GuildPageDialog(m_frameId);
        // Losing the guild leads back to the join tab from wherever the player was. Gaining one
        // moves the player only off the join tab; another tab stays selected.
        if (!m_guild && dialog)
            CtlDialogSelectTab(dialog, GUILD_DIALOG_TAB_JOIN);
        else if (m_guild && dialog && m_activeTab == GUILD_DIALOG_TAB_JOIN)
            CtlDialogSelectTab(dialog, GUILD_DIALOG_TAB_MAIN);
    }
    void OnSecondIdChanged(CharClient::CPlayer* player, const Guid&) override {
        if (player == m_player)
            RefreshGuild();
    }
    // The player is going away, so the registration ends here and m_player becomes null; OnDestroy
    // then has nothing left to remove.
    void OnPlayerRemoved(CharClient::CPlayer* player) override {
        if (player != m_player)
            return;
        player->RemoveNotify(this);
        m_player = nullptr;
        RefreshGuild();
    }
    void OnGuildAdded(GuildClient::CGuild*) override { RefreshGuild(); }
    void OnGuildsChanged() override { RefreshGuild(); }
    // Unregisters from the guild while it still exists and then closes the whole dialog, not just
    // this page.
    void OnGuildDestroying(GuildClient::CGuild* guild) override {
        if (guild != m_guild)
            return;
        Follow(nullptr);
        FrameCloseIfValid(GuildPageDialog(m_frameId));
    }
    void OnNameChanged(GuildClient::CGuild*) override { RefreshGuild(); }
    // The value is signed, so negatives are ruled out before the cast. The 8 that OnDestroy writes
    // as "no tab" also falls outside the range and selects nothing.
    void DialogValueChanged(uint32_t valueId, int32_t value) override {
        const uint32_t dialog = GuildPageDialog(m_frameId);
        if (valueId == GUILD_DIALOG_VALUE_TAB && value >= 0 && value < static_cast<int32_t>(GUILD_DIALOG_TABS) && dialog)
            CtlDialogSelectTab(dialog, static_cast<uint32_t>(value));
    }

    CharClient::CContext* m_characters = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    GuildClient::CContext* m_guilds = nullptr;
    // The guild this page is registered with, or null. It is not owned, and OnGuildDestroying
    // drops it before it can dangle.
    GuildClient::CGuild* m_guild = nullptr;
    // Stays at GUILD_DIALOG_TAB_NONE until SetActiveTab first accepts a tab.
    uint32_t m_activeTab = GUILD_DIALOG_TAB_NONE;
    bool m_held = false;
};

// The main page: the guild's name, tag and message of the day, and the
// button that edits the message (enabled for the ranks that may).
class CGdmMainPage final : public CCtlController, private GuildClient::IGuildNotify {
public:
    // Without a guild the page stays empty, and the other methods cope: Place skips missing frames
    // and the rest test m_guild. The texts are created blank, since Write fills them once all the
    // children exist.
    void OnCreate(void*) override {
        if ((m_guild = GdPlayerGuild()))
            m_guild->AddNotify(this);
        if (!m_guild)
            return;
        GdCreateText(m_frameId, GDM_CHILD_NAME, TextCoded{});
        GdCreateText(m_frameId, GDM_CHILD_TAG, TextCoded{});
        GdCreateText(m_frameId, GDM_CHILD_MOTD, TextCoded{});
        const TArray<char16_t> edit = UiText(GDM_TEXT_EDIT_MOTD);
        FrameCreate(m_frameId, 0, GDM_CHILD_EDIT_MOTD, CtlBtnNormalProc, const_cast<char16_t*>(edit.Data()));
        Write();
    }
    void OnDestroy() override {
        if (GuildClient::CGuild* guild = std::exchange(m_guild, nullptr))
            guild->RemoveNotify(this);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top down (y grows upwards): the name, the tag, the edit
        // button, then the message below.
        const Rect2f& c = record->content;
        const float w = c.x1 - c.x0;
        // In a page 670 high with its bottom at 0, the name spans 638 to 670, the tag 610 to 634,
        // the button 566 to 598 and the message 0 to 554. The 116 is the button's 104 plus a gap
        // of 12.
        Place(GDM_CHILD_NAME, c.x0, c.y1 - 32, w, 32);
        Place(GDM_CHILD_TAG, c.x0, c.y1 - 60, w, 24);
        Place(GDM_CHILD_EDIT_MOTD, c.x0, c.y1 - 104, 250, 32);
        Place(GDM_CHILD_MOTD, c.x0, c.y0, w, c.y1 - c.y0 - 116);
    }

    // The edit button opens the message editor for the guild, centred over
    // the page (a second press makes it anew) at the size its box and save
    // button need, within the page.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in || !m_guild)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode != GDM_CHILD_EDIT_MOTD || record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // An open editor is destroyed first, as the new one uses the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, GDM_CHILD_MOTD_EDITOR));
        // The guild is handed to the editor as its creation parameter.
        const uint32_t editor = CtlDialogCreate(m_frameId, GDM_MOTD_EDITOR_STYLES, GDM_CHILD_MOTD_EDITOR, 0,
                                                DlgGuildMotdProc, m_guild);
        if (!editor)
            return;
        const Coord2f size = FrameGetSize(m_frameId);
        const Coord2f wanted = FrameMeasureOrZero(editor, size);
        // The wanted size is cut to the page before centring, so the offsets cannot be negative.
        // In a page of 920 by 670, an editor wanting 400 by 300 lands at 260, 185; one wanting
        // 1000 in width gets 920 at offset 0.
        const Coord2f editorSize{std::min(wanted.x, size.x), std::min(wanted.y, size.y)};
        FrameSetPosSize(editor, Coord2f{(size.x - editorSize.x) / 2, (size.y - editorSize.y) / 2}, editorSize);
    }

private:
    static constexpr uint32_t GDM_MOTD_EDITOR_STYLES = 21;
    void Place(uint32_t code, float x, float y, float w, float h) { GuildPlace(FrameGetChild(m_frameId, code), x, y, w, h); }
    void Write() {
        if (!m_guild)
            return;
        TArray<char16_t> name, tag, line;
        if (const uint32_t frame = FrameGetChild(m_frameId, GDM_CHILD_NAME))
            CtlTextSetCodedText(frame, m_guild->GetNameText(&name).words);
        if (const uint32_t frame = FrameGetChild(m_frameId, GDM_CHILD_TAG)) {
            const TextCoded coded = m_guild->GetTagText(&tag);
            // The tag is itself coded text, so it goes into the surrounding text as a coded
            // parameter and not as a literal.
            TextSetBufferStrWithParams(&line, GDM_TEXT_TAG, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, coded)});
            CtlTextSetCodedText(frame, line.Data());
        }
        WriteMotd();
        FrameEnable(FrameGetChild(m_frameId, GDM_CHILD_EDIT_MOTD), m_guild->CanSetMotd());
    }
    void WriteMotd() {
        const uint32_t frame = FrameGetChild(m_frameId, GDM_CHILD_MOTD);
        if (!frame || !m_guild)
            return;
        const char16_t* motd = m_guild->GetMotd();
        TArray<char16_t> line;
        // The message is free text, so it is checked and inserted as a literal parameter. A null,
        // empty or rejected message leaves line untouched, and the empty string written below then
        // clears whatever was shown before.
        if (motd && motd[0] && TextValidateLiteral(motd))
            TextSetBufferStrWithParams(&line, GDM_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{motd})});
        CtlTextSetCodedText(frame, line.Data() ? line.Data() : u"");
    }
    void OnMotdChanged(GuildClient::CGuild* guild) override {
        if (guild == m_guild)
            WriteMotd();
    }
    void OnNameChanged(GuildClient::CGuild* guild) override {
        if (guild == m_guild)
            Write();
    }
    void OnTagChanged(GuildClient::CGuild* guild) override {
        if (guild == m_guild)
            Write();
    }
    // A change of role data can alter the player's right to set the message, so only the edit
    // button is brought up to date.
    void OnRoleDataChanged(GuildClient::CGuild* guild, const CPlRole*, uint32_t) override {
        if (guild == m_guild)
            FrameEnable(FrameGetChild(m_frameId, GDM_CHILD_EDIT_MOTD), m_guild->CanSetMotd());
    }
    // Clearing m_guild turns later clicks and writes into no-ops and leaves OnDestroy nothing to
    // remove.
    void OnGuildDestroying(GuildClient::CGuild* guild) override {
        if (guild == m_guild && std::exchange(m_guild, nullptr))
            guild->RemoveNotify(this);
    }

    GuildClient::CGuild* m_guild = nullptr;
};

}  // namespace

// Looks at the direct parent only: a frame nested deeper inside a dialog gets 0.
uint32_t GuildPageDialog(uint32_t page) {
    const uint32_t parent = FrameGetParent(page);
    return parent && FrameHasClass(parent, CtlDialogProc) ? parent : 0;
}

uint32_t GuildCreateText(uint32_t parent, uint32_t code, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, 0, code, CtlTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetCodedText(text, coded && coded[0] ? coded : u"");
    }
    return text;
}

// Negative sizes become 0. The main page needs this when it is lower than 116: at a height of 100
// the message would get -16.
void GuildPlace(uint32_t frame, float x, float y, float w, float h) {
    if (frame)
        FrameSetPosSize(frame, Coord2f{x, y}, Coord2f{w > 0 ? w : 0, h > 0 ? h : 0});
}

// The proc also serves as the frame's class. GuildDialogGetActiveTab compares against it before it
// casts the instance, so the proc and the controller type must stay paired.
void GuildDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGuildDialog>::Proc(hdr, in, out); }
void GdmMainPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGdmMainPage>::Proc(hdr, in, out); }

uint32_t GuildDialogGetActiveTab(uint32_t page) {
    if (!page || !FrameHasClass(page, GuildDialogProc))
        return GUILD_DIALOG_TAB_NONE;
    return static_cast<const CGuildDialog*>(FrameGetInstance(page))->ActiveTab();
}

}  // namespace Ui
