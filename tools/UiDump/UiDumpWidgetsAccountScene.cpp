// The account page of the common widgets (UiDumpWidgetsAccountScene.h).

#include "tools/UiDump/UiDumpWidgetsAccountScene.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/RecordNameBadge.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "Vara/World/Item/ItCliContext.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Peers/VaraGamePeer.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenRewards.h"

using namespace Ui;

// Runs a scripted game server on loopback, lets a client connection take in its messages, and lays
// out a page from what the client's contexts then hold. The server's script and the callers meet
// through one rising step counter: a caller raises it, the script sends its next batch, and the
// caller pumps the connection until the result can be read from the contexts. Building the page
// needs a controlled player, so Join has to succeed first. The scene keeps frame ids, with 0 for a
// widget that was not made.
const UiCommonWidgetsText UI_ACCOUNT_WIDGETS_TEXTS[] = {
    {49780, u"%num1%"},
    {49784, u"-%num1%"},
    {ACCOUNT_BONUS_NUMBER_TEXT, u"+%num1%%"},
    {260260, u"Magic find"},
    {260262, u"Karma gain"},
    {AP_REWARD_TEXT_BONUS_CAPTION, u"Account bonuses"},
    {AP_REWARD_TEXT_ITEMS_CAPTION, u"Unlocks"},
    {AP_REWARD_TEXT_MORE, u"%str1%"},  // a literal as it stands
    {RECORD_NAME_BADGE_TOOLTIP_TEXT, u"A title"},
    {DATAGEN_REWARD_TEXT_TITLE, u"Harbour Master"},
    {IS_TEXT_COLORED_NAME, u"%str2%"},
    {IS_TEXT_COLORED_COUNT_NAME, u"%num1% %str2%"},
    {CONTENT_SET_TEXT_ITEM_PELT, u"Wolf Pelt"},
    {CONTENT_SET_TEXT_ITEM_MEGAPHONE, u"Megaphone"},
};
const size_t UI_ACCOUNT_WIDGETS_TEXT_COUNT = sizeof UI_ACCOUNT_WIDGETS_TEXTS / sizeof UI_ACCOUNT_WIDGETS_TEXTS[0];

// The sub-region type is set up once and then gets one record for each task id the peer names,
// both of the task schema's record size.
void UiAccountWidgetsFillContent(CContentPackBuilder* pack, uint32_t global) {
    ContentSetFillItems(pack, global);
    DataGenFillRewardTiers(pack, global);
    pack->SetStandardTypeInfo(CharTaskSchema::CONTENT_TYPE_SUB_REGION);
    for (const uint32_t task : {GAME_PEER_TASK_DONE, GAME_PEER_TASK_OPEN})
        (void)pack->AddStandardRecord(CharTaskSchema::CONTENT_TYPE_SUB_REGION, global, nullptr, 0, task, nullptr, nullptr,
                                      CharTaskSchema::RECORD_BYTES);
}

// The pieces are joined in sending order with the megaphones last; Join relies on that when it
// takes their count as the sign that the batch has arrived.
std::string UiAccountWidgetsServerMessages() {
    return GamePlayPeerWallet() + GamePlayPeerAccountBonuses() + GamePlayPeerAchievementRewards() + GamePlayPeerItem() +
           GamePlayPeerMegaphones();
}

namespace {

// Gives both the size the peer is built with and the length of the data the connection is opened
// with, so the two cannot drift apart.
constexpr uint32_t PEER_CONNECT_BYTES = 16;

// Any nonzero error in the status becomes a failed result that names the key exchange; otherwise
// the connection goes on.
MsgResult PeerConnected(MsgDispatchValue*, const NetErrorInfo* status) {
    if (status->error)
        return MsgResult::Fail("the key exchange was refused", "ui-dump", __FILE__, __LINE__);
    return MsgResult::Ok();
}

}  // namespace

// Members are destroyed in reverse order: the connection goes first, then the peer, and the
// counter its script reads goes last. The script's waits capture this object's address, so it must
// stay where it was allocated.
struct UiAccountWidgetsPeer::Link {
    // The script's steps wait for the page's asks (1: the hero is made, 2:
    // the count, 3: the task, 4: the end).
    std::atomic<int> asked{0};
    CMsgPeer peer{GamePlayPeerSchema(), PEER_CONNECT_BYTES};
    std::unique_ptr<CMsgLoopbackConn> conn;

    // Polls every millisecond until the counter reaches the step or the session closes. The test
    // is "less than", so a higher value releases earlier waits too: with the counter at 4, a
    // script still waiting for step 2 goes on at once.
    MsgPeerAction WaitAsked(int step) {
        return [this, step](CMsgPeerSession& session) {
            while (asked.load() < step && !session.Closed())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

UiAccountWidgetsPeer::UiAccountWidgetsPeer() : m_link(std::make_unique<Link>()) {
    TestPlatformStartup();
    CMsgPeerScript script;
    // Sent without a wait, because Join looks for this player before it lets the caller make the
    // hero.
    script.Send(MsgPeerWriter(313).Packed(PLAYER).String(u"Hero").Raw(std::string(16, '\xA1')).Packed(77).Bytes());
    script.Do(m_link->WaitAsked(1));
    // These messages name the hero, so they wait for step 1, which Join sets only after makeHero
    // has returned. Control of the hero comes ahead of the account's data in the same send.
    script.Send(MsgPeerWriter(136).Packed(HERO).Bytes() + MsgPeerWriter(319).Packed(PLAYER).Packed(HERO).Bytes() +
                MsgPeerWriter(320).Packed(PLAYER).Packed(HERO).Bytes() + GamePlayPeerTasks(PLAYER) +
                UiAccountWidgetsServerMessages());
    script.Do(m_link->WaitAsked(2));
    // The new count of 1 is the value LeaveOneMegaphone pumps for; change the two together.
    script.Send(MsgPeerWriter(710).Packed(GAME_PEER_MEGAPHONE).Packed(1).Bytes());
    script.Do(m_link->WaitAsked(3));
    script.Send(GamePlayPeerTaskCompleted(PLAYER));
    // Keeps the session open after the last send, so the script ends only when the client's side
    // closes.
    script.Do([](CMsgPeerSession& session) { session.WaitClosed(); });
    // The script is handed over before the connection is made, so the peer already has it when the
    // client arrives.
    m_link->peer.AddScript(std::move(script));
    m_link->conn = std::make_unique<CMsgLoopbackConn>(m_link->peer.Port(), MSG_PROTOCOL_GAME, &PeerConnected,
                                                      std::string(PEER_CONNECT_BYTES, '\x07'));
}

// The counter is raised before the connection is dropped, so a script still waiting for a step is
// let go. After Finish this changes nothing: the counter is already 4 and the pointer already
// empty.
UiAccountWidgetsPeer::~UiAccountWidgetsPeer() {
    m_link->asked = 4;
    m_link->conn.reset();
}

// Works in two stages, and a failed pump in the first returns before makeHero is called. The
// second waits for control of the hero and for three megaphones, which come at the end of the
// server's batch.
bool UiAccountWidgetsPeer::Join(const std::function<void()>& makeHero) {
    if (!m_link->conn->PumpUntil([] { return CharClientContext()->PlayerFind(PLAYER) != nullptr; }))
        return false;
    makeHero();
    m_link->asked = 1;
    return m_link->conn->PumpUntil([] { return CharClientContext()->GetControlledPlayer() && Megaphones() == 3; });
}

bool UiAccountWidgetsPeer::LeaveOneMegaphone() {
    m_link->asked = 2;
    return m_link->conn->PumpUntil([] { return Megaphones() == 1; });
}

namespace {

// A missing context or player counts as not completed, so the pump that tests this simply keeps
// waiting.
bool TaskCompleted(uint32_t task) {
    CharClient::CContext* chars = CharClientContext();
    CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    return player && player->GetTaskMgr().IsTaskCompleted(task);
}

}  // namespace

// Step 3 also satisfies the wait for step 2, so if LeaveOneMegaphone was not called before, the
// megaphones' new count is sent ahead of the completed task.
bool UiAccountWidgetsPeer::CompleteTheOpenTask() {
    m_link->asked = 3;
    return m_link->conn->PumpUntil([] { return TaskCompleted(GAME_PEER_TASK_OPEN); });
}

// The connection must be dropped before waiting for the peer, since the script's last step waits
// for that close. The two outputs are written only on success. Join and the step calls use the
// connection without a check, so none may follow this.
bool UiAccountWidgetsPeer::Finish(bool* handshake, size_t* failures) {
    m_link->asked = 4;
    m_link->conn.reset();
    if (!m_link->peer.WaitFinished(1))
        return false;
    const MsgPeerResult result = m_link->peer.Result(0);
    *handshake = result.handshake;
    *failures = result.failures.size();
    return true;
}

// Reads the stack size of the one item with the megaphone's id; a missing context and a missing
// item both give 0.
uint32_t UiAccountWidgetsPeer::Megaphones() {
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    ItemClient::CItem* item = items ? items->GetItem(GAME_PEER_MEGAPHONE) : nullptr;
    return item ? item->GetStackQuantity() : 0u;
}

// Maps three wallet entries to currency ids, with 0 standing for any other entry and giving null.
// The result points at the object's single cell, which the next successful call overwrites, so a
// caller must use it before asking again.
const ContentValueCell* UiAccountWidgetsWallet::GetValue(uint32_t entry) {
    const uint32_t id = entry == DLG_SAMPLE_WALLET_COIN    ? CONTENT_SET_CURRENCY_COIN
                        : entry == DLG_SAMPLE_WALLET_KARMA ? CONTENT_SET_CURRENCY_KARMA
                        : entry == DLG_SAMPLE_WALLET_GEMS  ? CONTENT_SET_CURRENCY_GEM
                                                           : 0;
    if (!id)
        return nullptr;
    m_cell = ContentValueCell{Content::CONTENT_TYPE_INTEGER, 0, {}};
    std::memcpy(m_cell.payload, &id, sizeof id);
    return &m_cell;
}

namespace {

void ShowAmount(uint32_t meter, uint32_t amount) {
    // The amount itself travels in the pointer argument: 250 is sent as the pointer value 250,
    // with nothing stored behind it.
    FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{amount}), nullptr);
}

// The native size is taken at the moment of the call, so a meter gets its amount first and its
// place afterwards.
void PlaceNatural(uint32_t frame, float x, float y) { FrameSetPosSize(frame, Coord2f{x, y}, FrameGetNativeSizeOrZero(frame)); }

}  // namespace

// Expects a fresh or destroyed scene: a widget that is skipped leaves its field untouched, and
// only a field that was 0 before then reads as not made.
bool UiAccountWidgetsSceneBuild(UiAccountWidgetsScene* s) {
    CharClient::CContext* chars = CharClientContext();
    CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    if (!player)
        return false;
    s->page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s->page, Rect2f{0, 0, UI_ACCOUNT_WIDGETS_WIDTH, UI_ACCOUNT_WIDGETS_HEIGHT});

    // Along the top: the wallet, the pelts held and the account's bonuses.
    const CharClient::CCurrencyMgr& wallet = player->GetCurrencyMgr();
    s->gems = FrameCreate(s->page, 0x30 | ICON_NUMBER_STYLE_LARGE, 1, GemMeterProc, nullptr);
    ShowAmount(s->gems, wallet.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_GEMS));
    s->karma = FrameCreate(s->page, 0x30, 2, KarmaMeterProc, nullptr);
    ShowAmount(s->karma, wallet.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_KARMA));
    const void* pelt = ContentContext()->GetItemDef(CONTENT_SET_ITEM_PELT);
    uint32_t pelts = 0;
    if (ItemClient::CContext* items = ItemClient::ItemClientContext())
        items->ForEachItem([&](ItemClient::CItem* item) {
            // Stacks are matched by the address of their definition record and added up, so stacks
            // of 3 and 4 show 7. The null test keeps an item without a record from matching a
            // missing pelt.
            if (pelt && item->GetDefRecord() == pelt)
                pelts += item->GetStackQuantity();
        });
    if (pelt) {
        // The definition goes in as the meter's creation parameter, which is not const, hence the
        // cast.
        s->itemCount = FrameCreate(s->page, 0x30, 3, ItemCountMeterProc, const_cast<void*>(pelt));
        ShowAmount(s->itemCount, pelts);
    }
    const CharClient::CAccountBonusMgr& bonuses = player->GetAccountBonusMgr();
    auto* summary = CtlInstanceCreateChild<AccountBonusSummary>(s->page, 0x30, 4, nullptr);
    summary->AddBonuses(bonuses.GetAccountBonus(85), bonuses.GetAccountBonus(73), bonuses.GetAccountBonus(80),
                        bonuses.GetAccountBonus(72));
    s->bonus = summary->m_frameId;
    PlaceNatural(s->gems, 20, 390);
    PlaceNatural(s->karma, 160, 398);
    if (s->itemCount)
        PlaceNatural(s->itemCount, 300, 398);
    PlaceNatural(s->bonus, 420, 380);

    // The bag: a slot for each item the server handed the hero, bound to
    // the item itself, and the wallet's coins.
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    const uint32_t bagItems[UI_ACCOUNT_WIDGETS_BAG_SLOTS] = {GAME_PEER_ITEM, GAME_PEER_MEGAPHONE};
    // Slots take child numbers 20 and 21, and the coins and the definition slot take 22 and 23, so
    // a third slot would collide with the coins.
    for (unsigned i = 0; i < UI_ACCOUNT_WIDGETS_BAG_SLOTS; ++i)
        if (auto* image = CtlInstanceCreateChild<ItemImage>(s->page, 0x30, 20 + i, nullptr)) {
            image->SetItem(items ? items->GetItem(bagItems[i]) : nullptr);
            s->bag[i] = image->m_frameId;
            PlaceNatural(s->bag[i], 20 + 70 * static_cast<float>(i), 120);
        }
    ItemClient::CItem* megaphones = items ? items->GetItem(GAME_PEER_MEGAPHONE) : nullptr;
    if (auto* image = CtlInstanceCreateChild<ItemDefImage>(s->page, 0x30, 23, nullptr); image && megaphones) {
        image->SetDef(megaphones->GetDefRecord(), nullptr);
        // The count is read once here, and nothing in this function sets it again when the stack
        // changes.
        image->SetCount(megaphones->GetStackQuantity());
        s->bagDef = image->m_frameId;
        PlaceNatural(s->bagDef, 160, 120);
    }
    // The player's two tasks, each icon reading its task's progress.
    const uint32_t tasks[UI_ACCOUNT_WIDGETS_TASKS] = {GAME_PEER_TASK_DONE, GAME_PEER_TASK_OPEN};
    for (unsigned i = 0; i < UI_ACCOUNT_WIDGETS_TASKS; ++i)
        if (auto* icon = CtlInstanceCreateChild<TaskRegionIcon>(s->page, 0x30, 30 + i, nullptr)) {
            icon->SetTask(tasks[i], 0);
            s->tasks[i] = icon->m_frameId;
            // The icons sit at y 142 and 100; at 32 units high, that leaves a gap of 10 between
            // them.
            FrameSetPosSize(s->tasks[i], Coord2f{240, 142 - 42 * static_cast<float>(i)}, Coord2f{32, 32});
        }
    s->coins = FrameCreate(s->page, 0x30, 22, MoneyMeterProc, nullptr);
    ShowAmount(s->coins, wallet.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_COIN));
    PlaceNatural(s->coins, 20, 80);

    // Each tier's tooltip, in point order from the left.
    float x = 20;
    unsigned n = 0;
    for (const void* tier : chars->GetLookups().GetSortedContent()) {
        // The bound is tested first, so the read never writes past the tiers array. A tier that
        // cannot be read does not advance n, and the next one takes its slot.
        if (n >= UI_ACCOUNT_WIDGETS_TIERS || !AchievementPointRewardRead(tier, &s->tiers[n]))
            continue;
        s->records[n] = tier;
        s->masks[n] = AchievementPointRewardClaimedMask(tier);
        // The parameter lives only for this pass of the loop, while the reward it points at lies
        // in the scene's own array.
        AchievementPointRewardTooltipParam param{&s->tiers[n].reward, s->masks[n]};
        s->tooltips[n] = FrameCreate(s->page, 0x30, 10 + n, AchievementPointRewardTooltipProc, &param);
        const Coord2f size = FrameGetNativeSizeOrZero(s->tooltips[n]);
        // Subtracting the height lines the tooltips up at y 370 whatever their size: one 150 high
        // starts at 220. A width of 200 puts the next at x 240.
        FrameSetPosSize(s->tooltips[n], Coord2f{x, 370 - size.y}, size);
        x += size.x + 20;
        ++n;
    }
    return true;
}

// Only the page is destroyed by name, the other frames being its children. With every id back at
// 0, a second call destroys nothing and the scene can be built again.
void UiAccountWidgetsSceneDestroy(UiAccountWidgetsScene* s) {
    if (s->page)
        FrameDestroy(s->page);
    s->page = s->gems = s->karma = s->itemCount = s->bonus = s->coins = s->bagDef = 0;
    for (uint32_t& slot : s->bag)
        slot = 0;
    for (uint32_t& task : s->tasks)
        task = 0;
    for (unsigned i = 0; i < UI_ACCOUNT_WIDGETS_TIERS; ++i) {
        s->tooltips[i] = s->masks[i] = 0;
        s->records[i] = nullptr;
    }
}
