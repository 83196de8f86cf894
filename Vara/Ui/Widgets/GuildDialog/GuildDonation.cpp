// The guild's donation dialog (dialog 26) and the guild hall's upgrade
// dialog (dialog 29), both opened when the guild server asks for them.
//
// The donation dialog shows the guild's escrow: what the upgrades of the
// common pool still need, the items the player has staged to give and a
// button that sends the staged items to the server. The upgrade dialog
// shows an upgrade the server named with what it costs.

#include <utility>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "Vara/World/Item/ItCliContext.h"

namespace Ui {

namespace {

using GuildClient::CEscrow;

// Shows two dialogs that are empty until a page operation hands them their subject. The donation
// dialog registers with a guild's escrow and rebuilds all its rows on each escrow notification;
// clicks go to the escrow, whose notifications then bring the new state back. The upgrade dialog
// registers with nothing: it keeps the ids of a guild and an upgrade, looks both up again for each
// click, and refreshes its buttons afterwards. Both keep counts of the rows they made, which the
// arranging and the next teardown rely on.
constexpr Rect2f GDD_CONTENT_MARGINS = {15, 15, 15, 15};
constexpr float GDD_WIDTH = 520, GDD_HEIGHT = 480, GDD_LINE = 26, GDD_BUTTON_WIDTH = 200;

// Text parameters take 32 bits, so larger amounts stick at the maximum instead of wrapping:
// 5000000000 becomes 4294967295, where a plain cast would give 705032704.
uint32_t Clamp32(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

// A line with two numbers.
TArray<char16_t> GddNumbers(uint32_t text, uint64_t first, uint64_t second) {
    // The caller owns the returned buffer and must keep it while it uses Data(). A temporary
    // inside a call's arguments lasts until that call has returned.
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, text,
                               {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, Clamp32(first)),
                                TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, Clamp32(second))});
    return coded;
}

// The scene places no dialog of the donation's: it stands at the centre of
// the scene.
void GddCentre(uint32_t dialog) {
    // A dialog of 0 or one without a parent is left where it is.
    const uint32_t scene = dialog ? FrameGetParent(dialog) : 0;
    if (!scene)
        return;
    const Coord2f size = FrameGetSize(scene);
    Rect2f area{0, 0, size.x, size.y};
    FrameMarginsParams params{};
    FrameSetMargins(dialog, FRAME_MARGINS_PLACE_CENTER, &area, &params);
}

// ---- the donation dialog ----
class CGuildDonation final : public CCtlController, private GuildClient::IEscrowNotify {
public:
    // No escrow is known yet, so this first Rebuild makes the titles and a disabled confirm
    // button; the rows come with Open.
    void OnCreate(void*) override {
        if (const uint32_t dialog = GuildPageDialog(m_frameId)) {
            CtlDialogSetContentMargins(dialog, GDD_CONTENT_MARGINS);
            CtlDialogSetTitle(dialog, TextEncodeStr(GDD_TEXT_TITLE), GUILD_TITLE_ICON);
            GddCentre(dialog);
        }
        Rebuild();
    }
    void OnDestroy() override { Unbind(); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{GDD_WIDTH, GDD_HEIGHT};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top down (y grows upwards): the needs, the staged items,
        // then the button at the bottom.
        const Rect2f& c = record->content;
        const float w = c.x1 - c.x0;
        // y is the bottom edge of the row last placed, and each later row lowers it before use.
        // With the content's top at 480 the first title sits at 454, two needs at 428 and 402, and
        // after half a line of space the staged title at 363.
        float y = c.y1 - GDD_LINE;
        GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_NEEDED_TITLE), c.x0, y, w, 24);
        for (uint32_t i = 0; i < m_needed; ++i)
            GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_NEEDED_FIRST + i), c.x0 + 12, y -= GDD_LINE, w - 12, 24);
        y -= GDD_LINE / 2;
        GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_STAGED_TITLE), c.x0, y -= GDD_LINE, w, 24);
        for (uint32_t i = 0; i < m_staged; ++i)
            GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_STAGED_FIRST + i), c.x0 + 12, y -= GDD_LINE, w - 12, 24);
        y -= GDD_LINE / 2;
        GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_CARRIED_TITLE), c.x0, y -= GDD_LINE, w, 24);
        // The buttons are 30 high and need a wider step of 32. With the title at y, the first
        // stands at y - 36 and the second at y - 68, which leaves 2 between them.
        for (uint32_t i = 0; i < m_carried.Count(); ++i)
            GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_STAGE_FIRST + i), c.x0 + 12, (y -= GDD_LINE + 6) - 4,
                       GDD_BUTTON_WIDTH + 80, 30);
        // The confirm button is placed from the bottom edge, whatever the number of rows above it.
        GuildPlace(FrameGetChild(m_frameId, GDD_CHILD_CONFIRM), c.x0 + (w - GDD_BUTTON_WIDTH) / 2, c.y0, GDD_BUTTON_WIDTH,
                 32);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Without an escrow there is nothing to submit or stage, so clicks are dropped here and
        // Stage can use m_escrow unchecked.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || !m_escrow)
            return;
        // A stage button's place in m_carried is its child code less GDD_CHILD_STAGE_FIRST: code
        // 72 means m_carried[2]. The lower bound is tested first because the subtraction is
        // unsigned and would wrap.
        if (record->childCode == GDD_CHILD_CONFIRM)
            m_escrow->SubmitStaged();
        else if (record->childCode >= GDD_CHILD_STAGE_FIRST && record->childCode - GDD_CHILD_STAGE_FIRST < m_carried.Count())
            Stage(m_carried[record->childCode - GDD_CHILD_STAGE_FIRST]);
    }
    // The guild server named the guild: a guild the context does not know
    // leaves the dialog empty.
    void Open(const Guid& guildId) {
        // The previous guild's escrow is released first; a second Open would otherwise leave this
        // page registered with both.
        Unbind();
        GuildClient::CContext* guilds = GuildClientContext();
        if (GuildClient::CGuild* guild = guilds ? guilds->FindGuild(guildId) : nullptr) {
            // The escrow belongs to the guild. This pointer is good until Unbind or
            // OnEscrowDestroyed clears it.
            m_escrow = &guild->GetEscrow();
            m_escrow->RegisterNotify(this);
        }
        Rebuild();
    }
    uint32_t Needed() const { return m_needed; }
    uint32_t Staged() const { return m_staged; }
    uint32_t Carried() const { return m_carried.Count(); }

private:
    // The items of the hero's bags that the treasury still takes, looked up
    // by id so that one the inventory let go of is never used.
    static ItemClient::CItem* CarriedItem(uint32_t itemId) {
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        return items ? items->GetItem(itemId) : nullptr;
    }
    // Refills m_carried from the inventory slots in slot order. Without a hero, an inventory or an
    // escrow the list stays empty and no stage buttons are made.
    void CollectCarried() {
        m_carried.Clear();
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* hero = characters ? characters->GetControlledPlayerCharacter() : nullptr;
        const CharClient::CInventory* inventory = hero ? hero->GetInventory() : nullptr;
        if (!inventory || !m_escrow)
            return;
        for (uint32_t slot = 0; slot < inventory->GetInventorySlotArrayCount(); ++slot) {
            const CharClient::CInvItem* held = inventory->GetInventorySlotItem(slot);
            ItemClient::CItem* item = held ? CarriedItem(held->GetId()) : nullptr;
            // Empty slots and items the escrow refuses are skipped. The list ends at ten items, so
            // later slots get no button until a rebuild finds room.
            if (item && m_escrow->CanStageItem(item) && m_carried.Count() < GDD_STAGE_ROWS_MAX)
                m_carried.Add(item->GetId());
        }
    }
    // The whole stack is offered; the escrow takes what the pools need.
    void Stage(uint32_t itemId) {
        // The id is passed by value on purpose: staging can bring OnItemStaged, whose Rebuild
        // clears the m_carried array that the id was read from.
        if (ItemClient::CItem* item = CarriedItem(itemId))
            m_escrow->StageItem(item, item->GetStackQuantity());
    }
    // Can be called at any time, since without an escrow it does nothing. The pointer is cleared
    // before the escrow is told.
    void Unbind() {
        if (CEscrow* escrow = std::exchange(m_escrow, nullptr))
            escrow->UnregisterNotify(this);
    }
    // Takes down all the children and makes them again from the escrow's present state. The
    // teardown must come first, because it finds the old rows by the old counts and the old
    // m_carried; resetting those earlier would leave frames behind under codes the new rows need.
    void Rebuild() {
        for (uint32_t code : {GDD_CHILD_NEEDED_TITLE, GDD_CHILD_STAGED_TITLE, GDD_CHILD_CONFIRM})
            FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        for (uint32_t i = 0; i < m_needed; ++i)
            FrameDestroyIfValid(FrameGetChild(m_frameId, GDD_CHILD_NEEDED_FIRST + i));
        for (uint32_t i = 0; i < m_staged; ++i)
            FrameDestroyIfValid(FrameGetChild(m_frameId, GDD_CHILD_STAGED_FIRST + i));
        for (uint32_t i = 0; i < m_carried.Count(); ++i)
            FrameDestroyIfValid(FrameGetChild(m_frameId, GDD_CHILD_STAGE_FIRST + i));
        FrameDestroyIfValid(FrameGetChild(m_frameId, GDD_CHILD_CARRIED_TITLE));
        m_needed = m_staged = 0;
        // The text returned by UiText is a temporary that lives until the call ends, long enough
        // for GuildCreateText to read it.
        GuildCreateText(m_frameId, GDD_CHILD_NEEDED_TITLE, UiText(GDD_TEXT_NEEDED).Data());
        GuildCreateText(m_frameId, GDD_CHILD_STAGED_TITLE, UiText(GDD_TEXT_STAGED).Data());
        GuildCreateText(m_frameId, GDD_CHILD_CARRIED_TITLE, UiText(GDD_TEXT_CARRIED).Data());
        CollectCarried();
        for (uint32_t i = 0; i < m_carried.Count(); ++i) {
            const ItemClient::CItem* item = CarriedItem(m_carried[i]);
            // The label gives the size of the stack first and the item's definition id second, in
            // the order GDD_TEXT_STAGE expects.
            const TArray<char16_t> label = GddNumbers(GDD_TEXT_STAGE, item->GetStackQuantity(),
                                                      GuildClient::GldEscrowItemDefId(item));
            FrameCreate(m_frameId, 0, GDD_CHILD_STAGE_FIRST + i, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
        }
        TArray<char16_t> confirm;
        TextSetBufferStrWithParams(&confirm, GDM_TEXT_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"{Confirm Donation}"})});
        const uint32_t button =
            FrameCreate(m_frameId, 0, GDD_CHILD_CONFIRM, CtlBtnNormalProc, const_cast<char16_t*>(confirm.Data()));
        if (m_escrow) {
            unsigned cursor = 0;
            uint32_t def = 0;
            uint64_t contributed = 0, required = 0;
            // The row limits keep the child codes apart: 30 needs use 10 to 39, 30 staged items 40
            // to 69, and the stage buttons start at 70. Raising a limit means moving the codes
            // that follow it.
            while (m_needed < GDD_ROWS_MAX && m_escrow->EnumNeededItems(&cursor, &def, &contributed, &required)) {
                TArray<char16_t> line;
                TextSetBufferStrWithParams(&line, GDD_TEXT_NEEDED_ITEM,
                                           {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, def),
                                            TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, Clamp32(contributed)),
                                            TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 2, Clamp32(required))});
                // The old count gives the row its code and is then raised, so m_needed is also the
                // number of rows made so far.
                GuildCreateText(m_frameId, GDD_CHILD_NEEDED_FIRST + m_needed++, line.Data());
            }
            // The second enumeration needs its own start; carrying on with the cursor of the first
            // would begin at the wrong place.
            cursor = 0;
            ItemClient::CItem* item = nullptr;
            uint64_t count = 0;
            while (m_staged < GDD_ROWS_MAX && m_escrow->EnumStaged(&cursor, &item, &count)) {
                const TArray<char16_t> line =
                    GddNumbers(GDD_TEXT_STAGED_ITEM, count, GuildClient::GldEscrowItemDefId(item));
                GuildCreateText(m_frameId, GDD_CHILD_STAGED_FIRST + m_staged++, line.Data());
            }
        }
        // With nothing staged there is nothing to send, so the button is enabled from the first
        // staged item on.
        FrameEnable(button, m_staged > 0);
        // The new frames have no place yet and the row counts may differ, so OnArrange has to run
        // again.
        FrameInvalidateArrange(m_frameId);
    }
    void OnContributionsChanged() override { Rebuild(); }
    void OnItemStaged(ItemClient::CItem*, uint32_t) override { Rebuild(); }
    void OnItemUnstaged(ItemClient::CItem*, uint32_t) override { Rebuild(); }
    void OnStagedCleared() override { Rebuild(); }
    void OnStagedCountChanged(const GuildClient::StagedItem*, uint32_t, uint32_t) override { Rebuild(); }
    // The escrow is already going away, so the pointer is just dropped without unregistering. The
    // rebuild then shows the dialog empty, and a later Unbind does nothing.
    void OnEscrowDestroyed() override {
        m_escrow = nullptr;
        Rebuild();
    }

    // Set while this page is registered with the escrow and null otherwise; the escrow is not
    // owned.
    CEscrow* m_escrow = nullptr;
    // The rows that exist now. OnArrange and the teardown in Rebuild walk exactly this many child
    // codes.
    uint32_t m_needed = 0, m_staged = 0;
    TArray<uint32_t> m_carried;  // the stage buttons' item ids
};

// ---- the guild hall's upgrade dialog ----
class CGuildUpgrade final : public CCtlController {
public:
    // Sets up the frame of the dialog only; lines and buttons are made by Open.
    void OnCreate(void*) override {
        if (const uint32_t dialog = GuildPageDialog(m_frameId)) {
            CtlDialogSetContentMargins(dialog, GDD_CONTENT_MARGINS);
            CtlDialogSetTitle(dialog, TextEncodeStr(GDU_TEXT_TITLE), GUILD_TITLE_ICON);
        }
    }
    // The height follows the number of lines, with one line to spare. Three lines and an upgrade
    // need 26 * 4 + 2 * 26 + 16 = 172; before Open it is a single line of 26.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{GDD_WIDTH, GDD_LINE * (m_lines + 1) + (m_upgrade ? 2 * GDD_LINE + 16 : 0)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& c = record->content;
        for (uint32_t line = 0; line < m_lines; ++line)
            GuildPlace(FrameGetChild(m_frameId, line), c.x0, c.y1 - (line + 1) * GDD_LINE, c.x1 - c.x0, 24);
        // The actions in a row, the status line under them.
        const float w = (c.x1 - c.x0 - 3 * 8) / 4;
        // Four buttons share the width with three gaps of 8. A content width of 520 gives buttons
        // of 124 at 0, 132, 264 and 396, the last ending at 520. The loop needs the codes from
        // GDU_CHILD_BUY to GDU_CHILD_BOOST to be consecutive.
        for (uint32_t i = 0; i < 4; ++i)
            GuildPlace(FrameGetChild(m_frameId, GDU_CHILD_BUY + i), c.x0 + i * (w + 8), c.y0 + GDD_LINE + 4, w, 32);
        GuildPlace(FrameGetChild(m_frameId, GDU_CHILD_STATUS), c.x0, c.y0, c.x1 - c.x0, 24);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode < GDU_CHILD_BUY ||
            record->childCode > GDU_CHILD_BOOST)
            return;
        // The guild and the upgrade are looked up anew: either may have gone.
        GuildClient::CContext* guilds = GuildClientContext();
        GuildClient::CGuild* guild = guilds ? guilds->FindGuild(m_guild) : nullptr;
        const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
        const GuildClient::UpgradeDef* upgrade = content ? content->FindUpgrade(m_upgrade) : nullptr;
        // Stays false when the guild, the upgrade, the recipe or the queued build is missing, so
        // these cases show the same refusal as a request the guild turned down.
        bool sent = false;
        if (guild && upgrade) {
            switch (record->childCode) {
            case GDU_CHILD_BUY:
                sent = guild->BuyUpgrade(upgrade->id);
                break;
            case GDU_CHILD_CRAFT:
                sent = upgrade->schematicId && guild->CraftUpgrade(upgrade);
                break;
            case GDU_CHILD_ACTIVATE:
                sent = guild->ActivateTechItem(upgrade);
                break;
            // The range check above lets through four codes, so this branch is the boost button.
            default:
                if (const GuildClient::QueuedUpgrade* queued = Queued(guild))
                    sent = guild->BoostUpgradeTime(queued, TimeGetMs());
                break;
            }
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, GDU_CHILD_STATUS),
                            UiText(sent ? GDU_TEXT_SENT : GLT_TEXT_REFUSED).Data());
        // The request may have changed what the guild allows next, so the buttons are tested
        // again.
        UpdateActions();
    }
    // The upgrade, the guild and the server's flags.
    void Open(const GuildClient::GuildDialogRequest& request) {
        // Removes the lines of an earlier request by the old m_lines, which is why the count is
        // reset only after both loops.
        for (uint32_t line = 0; line < m_lines; ++line)
            FrameDestroyIfValid(FrameGetChild(m_frameId, line));
        for (uint32_t code = GDU_CHILD_BUY; code <= GDU_CHILD_STATUS; ++code)
            FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        m_lines = 0;
        // Only the ids are kept, so the request need not outlive this call. A request without an
        // upgrade sets 0 and leaves the page blank.
        m_upgrade = request.upgrade ? request.upgrade->id : 0;
        m_guild = request.guild;
        if (!request.upgrade)
            return;
        const GuildClient::UpgradeDef& upgrade = *request.upgrade;
        TArray<char16_t> line;
        TextSetBufferStrWithParams(&line, GDU_TEXT_UPGRADE, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, upgrade.id)});
        GuildCreateText(m_frameId, m_lines++, line.Data());
        // A free upgrade gets no coin line. The second number passed along is a filler 0.
        if (upgrade.coinCost)
            GuildCreateText(m_frameId, m_lines++,
                    GddNumbers(GDU_TEXT_COINS, upgrade.coinCost, 0).Data());
        // Costs past the thirtieth line are left out, counting the lines above them. Lines take
        // the codes 0 to 29 and so stay clear of the buttons, which start at 50.
        for (const GuildClient::EscrowItemCost& cost : upgrade.itemCosts)
            if (m_lines < GDD_ROWS_MAX)
                GuildCreateText(m_frameId, m_lines++, GddNumbers(GDU_TEXT_ITEM, cost.count, cost.itemId).Data());
        // The labels stand in the order of the button codes, buy, craft, activate, boost;
        // UpdateActions uses the same order.
        constexpr uint32_t labels[4] = {GDU_TEXT_BUY, GDU_TEXT_CRAFT, GDU_TEXT_ACTIVATE, GDU_TEXT_BOOST};
        for (uint32_t i = 0; i < 4; ++i) {
            const TArray<char16_t> label = UiText(labels[i]);
            FrameCreate(m_frameId, 0, GDU_CHILD_BUY + i, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
        }
        GuildCreateText(m_frameId, GDU_CHILD_STATUS, nullptr);
        // Must follow the creation of the buttons, because it finds them by their child codes.
        UpdateActions();
        FrameInvalidateArrange(m_frameId);
        // The page's natural height depends on its lines, so the dialog around it has to be
        // arranged again as well.
        if (const uint32_t dialog = GuildPageDialog(m_frameId))
            FrameInvalidateArrange(dialog);
    }
    uint32_t Upgrade() const { return m_upgrade; }
    uint32_t Lines() const { return m_lines; }

private:
    // The guild's queued build of this upgrade, if any.
    const GuildClient::QueuedUpgrade* Queued(const GuildClient::CGuild* guild) const {
        // Returns the first queue entry with the shown upgrade's id. The pointer leads into the
        // guild's own data, so the callers use it at once and do not keep it.
        const GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
        for (unsigned i = 0; i < upgrades.GetQueueCount(); ++i)
            if (upgrades.QueueAt(i)->upgradeId == m_upgrade)
                return upgrades.QueueAt(i);
        return nullptr;
    }
    // Each action is offered when the guild's own test allows it.
    void UpdateActions() {
        GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* guild = guilds ? guilds->FindGuild(m_guild) : nullptr;
        const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
        const GuildClient::UpgradeDef* upgrade = content ? content->FindUpgrade(m_upgrade) : nullptr;
        // A queued build is only looked for with both guild and upgrade at hand, so a non-null
        // result also proves the guild, and the last test below can rely on it.
        const GuildClient::QueuedUpgrade* queued = guild && upgrade ? Queued(guild) : nullptr;
        // One entry per button, in the order of the child codes. The null checks come first in
        // each line so that the guild's tests are not reached without a guild. Crafting also needs
        // a recipe, and activating needs at least one owned copy.
        const bool enable[4] = {
            guild && upgrade && guild->CanUpgrade(upgrade),
            guild && upgrade && upgrade->schematicId && guild->CanQueueUpgrade(upgrade, nullptr),
            guild && upgrade && guild->GetUpgrades().GetOwnedCount(upgrade->id) && guild->CanActivateTechItem(upgrade),
            queued && guild->CanBoostUpgradeTime(queued, TimeGetMs()),
        };
        // All four are set each time, so a button enabled earlier is disabled again once its test
        // fails.
        for (uint32_t i = 0; i < 4; ++i)
            FrameEnable(FrameGetChild(m_frameId, GDU_CHILD_BUY + i), enable[i]);
    }

    // The line frames have the codes 0 to m_lines - 1; an upgrade of 0 means that none is shown.
    uint32_t m_lines = 0, m_upgrade = 0;
    // An id and not a pointer, so a guild that has gone is simply not found at the next lookup.
    Guid m_guild = {};
};

// The class check is what makes the cast valid, so the caller must pass the proc that hosts T.
// Null for a frame of 0 or of another class.
template <class T>
T* GddInstanceOf(uint32_t frame, FrameProc proc) {
    return frame && FrameHasClass(frame, proc) ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace

void GuildDonationDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CGuildDonation>::Proc(hdr, in, out);
}
// Operation 1 takes in a the address of a Guid, which must stay valid during the call. Another
// operation, a null address or a frame of another class is ignored, and the result is 0 in each
// case.
uint64_t GuildDonationPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    CGuildDonation* donation = GddInstanceOf<CGuildDonation>(pageFrame, GuildDonationDialogProc);
    if (donation && op == 1 && a)
        donation->Open(*reinterpret_cast<const Guid*>(a));
    return 0;
}
// The count queries answer 0 for a frame that is not a donation page, the same as for one with no
// rows.
uint32_t GddNeededCount(uint32_t page) {
    const CGuildDonation* donation = GddInstanceOf<CGuildDonation>(page, GuildDonationDialogProc);
    return donation ? donation->Needed() : 0;
}
uint32_t GddCarriedCount(uint32_t page) {
    const CGuildDonation* donation = GddInstanceOf<CGuildDonation>(page, GuildDonationDialogProc);
    return donation ? donation->Carried() : 0;
}
uint32_t GddStagedCount(uint32_t page) {
    const CGuildDonation* donation = GddInstanceOf<CGuildDonation>(page, GuildDonationDialogProc);
    return donation ? donation->Staged() : 0;
}

void GuildUpgradeDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CGuildUpgrade>::Proc(hdr, in, out);
}
// Works like the donation's operation, except that a is the address of a GuildDialogRequest. Open
// reads it during the call and keeps no pointer to it.
uint64_t GuildUpgradePageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    CGuildUpgrade* upgrade = GddInstanceOf<CGuildUpgrade>(pageFrame, GuildUpgradeDialogProc);
    if (upgrade && op == 1 && a)
        upgrade->Open(*reinterpret_cast<const GuildClient::GuildDialogRequest*>(a));
    return 0;
}
// A result of 0 covers both a frame of another class and a page that shows no upgrade.
uint32_t GduShownUpgrade(uint32_t page) {
    const CGuildUpgrade* upgrade = GddInstanceOf<CGuildUpgrade>(page, GuildUpgradeDialogProc);
    return upgrade ? upgrade->Upgrade() : 0;
}
uint32_t GduLineCount(uint32_t page) {
    const CGuildUpgrade* upgrade = GddInstanceOf<CGuildUpgrade>(page, GuildUpgradeDialogProc);
    return upgrade ? upgrade->Lines() : 0;
}

}  // namespace Ui
