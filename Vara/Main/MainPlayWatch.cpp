// The play's lines of skills, loot and the game's leaving.

#include "Vara/Main/MainPlayWatch.h"

#include <cstring>
#include <vector>

#include "Core/Basics/Str.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "Vara/World/Reward/RewCliContext.h"
#include "Vara/World/Season/SeasonContext.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsItemCharacter.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace {

using CharClient::CCharacter;

// Coded text in its notation, in ASCII (characters above 127 as '?').
void CodedAscii(const TextCoded& coded, char* out, unsigned chars) {
    // Empty coded text skips the formatter, so the array keeps a count of 0 and the code below
    // takes the empty-string path.
    TArray<char16_t> notation;
    if (!coded.IsEmpty())
        TextNotationFormat(coded.words, 4096, &notation);
    // With no notation the first character becomes the terminator, so callers can print the buffer
    // without a test. A buffer of zero characters is left untouched.
    if (notation.Count())
        StrConvertWideToAscii(out, notation.Data(), chars, notation.Count());
    else if (chars)
        out[0] = '\0';
}

// One object listens to eight notify interfaces and turns what they report into text lines for the
// sink. Start registers it and Stop takes it out again. Character reports come from one character
// at a time: Follow moves that registration whenever the controlled character changes or goes
// away.
class CPlayWatch final : public CharClient::IContextNotify,
                         public CharClient::ICharacterNotify,
                         public LootClient::IContextNotify,
                         public CommerceCommon::ICommerceContextNotify,
                         public AccountClient::IAccountFeatureNotify,
                         public LbClient::ILeaderboardContextNotify,
                         public RewClient::IRewardContextNotify,
                         public SeasonClient::IContextNotify {
public:
    // The sink is stored before anything registers, because the body may already speak:
    // OnAuthConfigChanged is called directly when the configuration is there.
    void Start(MainPlayWatchSink sink) {
        m_sink = sink;
        // The character controlled at this moment is followed here; later changes arrive through
        // OnControlledCharacterChanged. Without one, Follow gets null and registers nothing.
        if (CharClient::CContext* characters = CharClientContext()) {
            characters->AddNotify(this);
            Follow(characters->GetControlledCharacter());
        }
        // The context is kept in a member, as with the other contexts below, so Stop unregisters
        // from the very object that was registered with. Null means there was nothing to register
        // with, and Stop skips it.
        m_loot = LootClient::LootClientContext();
        if (m_loot)
            m_loot->RegisterNotify(this);
        m_commerce = CommerceContext();
        if (m_commerce)
            m_commerce->AddNotify(this);
        // This registration goes through a free function, so there is no context pointer to keep
        // and Stop always undoes it.
        AccountCliRegisterFeatureNotify(this);
        // The login server's configuration usually arrives with the login,
        // before the view starts.
        if (const AccountClient::CContext* account = AccountClientContext(); account && account->HasAuthConfig())
            OnAuthConfigChanged();
        m_boards = LbClient::LbClientContext();
        if (m_boards)
            m_boards->AddNotify(this);
        // The rewards follow the player from the view's start.
        m_rewards = RewClient::RewClientContext();
        // The notify is added before OnConnect, so whatever the connect reports is heard. Stop
        // runs the two steps in reverse for the same reason.
        if (m_rewards) {
            m_rewards->AddNotify(this);
            m_rewards->OnConnect();
        }
        m_seasons = SeasonClient::SeasonContext();
        if (m_seasons)
            m_seasons->AddNotify(this);
    }
    // Each context pointer is cleared after its removal, so a later Start looks the contexts up
    // afresh and no stale pointer is used in between.
    void Stop() {
        if (m_boards)
            m_boards->RemoveNotify(this);
        m_boards = nullptr;
        // OnDisconnect comes while this object is still registered; the other way round, its
        // reports would be lost.
        if (m_rewards) {
            m_rewards->OnDisconnect();
            m_rewards->RemoveNotify(this);
        }
        m_rewards = nullptr;
        if (m_seasons)
            m_seasons->RemoveNotify(this);
        m_seasons = nullptr;
        // This also clears m_followed, which the next Start depends on: Follow returns early for
        // an unchanged pointer, so a leftover value would keep the same character from being
        // registered again.
        Follow(nullptr);
        // The character context is not kept in a member but looked up again, so it may be missing
        // here even if Start found one.
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveNotify(this);
        if (m_loot)
            m_loot->UnregisterNotify(this);
        m_loot = nullptr;
        if (m_commerce)
            m_commerce->RemoveNotify(this);
        m_commerce = nullptr;
        AccountCliUnregisterFeatureNotify(this);
        // The sink goes last, so lines raised by the steps above still come out. From here on Say
        // drops what it gets.
        m_sink = nullptr;
    }
    // Without a sink the line is dropped, so the helpers below may run before Start or after Stop.
    // Callers pass buffers on their own stack: the sink has to print or copy the line before it
    // returns.
    void Say(const char* line) const {
        if (m_sink)
            m_sink(line);
    }

    // ---- The account ----
    void OnConfigFlagsChanged() override {
        // Each flag is tested by its number and counts as 1 or 0. With just flags 32 and 33 set,
        // the line says 2 flags, squads on and squad marks on.
        unsigned on = 0;
        for (uint32_t flag = 0; flag < AccountClient::CONFIG_FLAGS; ++flag)
            on += AccountCliTestConfigFlag(flag) ? 1 : 0;
        // The keys are secrets: only how many the server sent is said.
        const AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext();
        // Without the key context the count reads 0 and the line is still said.
        const unsigned keyCount = keys ? keys->GetKeyCount() : 0;
        char line[160];
        StrPrintf(line, sizeof line,
                  "Vl2: account: %u configuration flag%s on, squads %s, squad marks %s; %u content key%s held", on,
                  on == 1 ? "" : "s", AccountCliTestConfigFlag(32) ? "on" : "off",
                  AccountCliTestConfigFlag(33) ? "on" : "off", keyCount, keyCount == 1 ? "" : "s");
        Say(line);
    }
    void OnAuthConfigChanged() override {
        // The context is fetched anew because this runs both as a notification and straight from
        // Start. If it is missing, the line without the notice is used.
        const AccountClient::CContext* account = AccountClientContext();
        Say(account && account->GetAuthBit(AccountClient::CContext::AUTH_BIT_NOTICE)
                ? "Vl2: account: the login server's configuration arrived (a notice is wanted)"
                : "Vl2: account: the login server's configuration arrived");
    }
    void OnFeatureChanged(const uint32_t& feature, const uint32_t& value, const uint32_t& value2) override {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: account: feature %u is %u, %u", feature, value, value2);
        Say(line);
    }

    // ---- Leaderboards, rewards and seasons ----
    void OnBoardReceived(LbClient::CLeaderboard* board, uint32_t reason) override {
        // A board may come without a ladder; it then counts as 0 entries. One entry gives "1
        // entry", 0 or 2 give "entries".
        const PortalClient::CLeaderboard* ladder = board->GetLadderBoard();
        const unsigned entries = ladder ? ladder->EntryCount() : 0;
        char line[160];
        StrPrintf(line, sizeof line, "Vl2: leaderboard: board %u fetched (reason %u): %u entr%s, board value %u",
                  RecordId(board->GetDef()), reason, entries, entries == 1 ? "y" : "ies", board->GetValue());
        Say(line);
    }
    void OnRewardProgress(const RewClient::RewardReport& report, bool accepted) override {
        // The count starts at 0 because m_rewards is null outside Start and Stop; the line then
        // says 0 tiers.
        int reached = 0;
        const uint8_t* highest = nullptr;
        if (m_rewards)
            m_rewards->GetTierState(report.progress, &highest, nullptr, &reached);
        char line[160];
        // The cast makes the argument an int, as %d needs: a variadic call does not convert to the
        // type the format names.
        StrPrintf(line, sizeof line, "Vl2: reward: coordinator %u at %d points (%s), %d tier%s reached",
                  RecordId(report.progress.coordinator), static_cast<int>(report.progress.points),
                  accepted ? "taken" : "refused", reached, reached == 1 ? "" : "s");
        Say(line);
    }
    void OnRewardResult(const RewClient::RewardResult& result, bool completed) override {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: reward: coordinator %u %s", RecordId(result.coordinator),
                  completed ? "completed" : "ended without being current");
        Say(line);
    }
    void OnSeasonChanged(const SeasonClient::CSeason* season) override {
        // IsEnding is asked before IsActive, so a season for which both hold reads as in its final
        // period and not as running.
        SaySeason(season, season->IsEnding() ? "set, in its final period" : season->IsActive() ? "set, running"
                                                                                                : "set, not running");
        // The state text the interface shows, in its notation.
        char ascii[512];
        // The sizes fit together: at most 511 characters of state text, 37 for the fixed words and
        // a ten-digit id, and the terminator make 549 of the 640 in line.
        CodedAscii(season->GetStateText(), ascii, sizeof ascii);
        char line[640];
        StrPrintf(line, sizeof line, "Vl2: season: season %u reads %s", RecordId(season->GetDef()), ascii);
        Say(line);
    }
    void OnSeasonStarted(const SeasonClient::CSeason* season) override { SaySeason(season, "started"); }
    void OnSeasonEnded(const SeasonClient::CSeason* season) override { SaySeason(season, "ended"); }
    void OnSeasonEnding(const SeasonClient::CSeason* season) override { SaySeason(season, "entered its final period"); }

    // ---- The controlled character ----
    void OnControlledCharacterChanged(CCharacter*) override {
        // The character passed in is ignored; the context is asked instead, so m_followed matches
        // what it names as controlled at this moment, or null without a context.
        CharClient::CContext* characters = CharClientContext();
        Follow(characters ? characters->GetControlledCharacter() : nullptr);
    }
    // Other characters may be reported here too, hence the comparison. Follow calls RemoveNotify
    // on the old character, so it has to happen now, while the object can still be used; a kept
    // pointer would dangle at the next Follow.
    void OnCharacterRemoved(CCharacter* character) override {
        if (character == m_followed)
            Follow(nullptr);
    }
    // The same step as at removal. Whichever report comes first clears m_followed, and the second
    // then finds nothing to do.
    void OnCharacterDestroyed(CCharacter* character) override {
        if (character == m_followed)
            Follow(nullptr);
    }
    // The local order of a predicted use begins.
    void OnCharacterEvent111(CCharacter*, uint32_t skill) override {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: skill: skill %u is used at once, ahead of the server", skill);
        Say(line);
    }
    // The server's cast enters a phase.
    void OnCharacterEvent116(CCharacter*, uint32_t target, uint32_t skill, uint32_t slot, uint32_t phase,
                             uint32_t) override {
        // The values arrive as target, skill, slot, phase but are printed as skill, slot, target,
        // phase. They share one type, so a swap would compile unnoticed.
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: skill: the server casts skill %u from slot %u at agent %u (phase %u)", skill,
                  slot, target, phase);
        Say(line);
    }
    // The server's cast is finished.
    void OnCharacterEvent108(CCharacter*, uint32_t target, uint32_t skill, uint32_t, uint32_t) override {
        // Here too the target arrives before the skill and is printed after it; the two unnamed
        // values are left out of the line.
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: skill: the cast of skill %u at agent %u is finished", skill, target);
        Say(line);
    }
    // The server's cast was interrupted.
    void OnCharacterEvent102(CCharacter*, uint32_t target, uint32_t skill) override {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: skill: the cast of skill %u at agent %u is interrupted", skill, target);
        Say(line);
    }

    // ---- Loot ----
    void OnLootableAdded(LootClient::CLootable* lootable) override {
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: loot: lootable %u of agent %u (type %u) announced", lootable->GetId(),
                  lootable->GetAgentId(), lootable->GetLootType());
        Say(line);
    }
    void OnLootOpened(LootClient::CLootable* lootable) override {
        // The counts are read from the lootable as it stands at this call. One item and two
        // currencies give "1 item, 2 currencies".
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: loot: lootable %u opens with %u item%s, %u currenc%s and %u coins",
                  lootable->GetId(), lootable->GetItemCount(), lootable->GetItemCount() == 1 ? "" : "s",
                  lootable->GetCurrencyCount(), lootable->GetCurrencyCount() == 1 ? "y" : "ies", lootable->GetCoins());
        Say(line);
    }
    void OnLootClosed(LootClient::CLootable* lootable) override {
        char line[64];
        StrPrintf(line, sizeof line, "Vl2: loot: lootable %u is closed", lootable->GetId());
        Say(line);
    }
    // Just the id is read and the pointer is not kept, so nothing here refers to the lootable once
    // the call returns.
    void OnLootableRemoved(LootClient::CLootable* lootable) override {
        char line[64];
        StrPrintf(line, sizeof line, "Vl2: loot: lootable %u is gone", lootable->GetId());
        Say(line);
    }

    // ---- The store ----
    void OnStatus(const Guid& guid, uint32_t price, uint8_t status) override {
        // A GUID takes 36 characters as text, 38 in braces, so 40 leaves room for the terminator
        // either way.
        char text[40], line[128];
        GuidToStr(guid, text, sizeof text);
        StrPrintf(line, sizeof line, "Vl2: commerce: the store's record %s costs %u (status %u)", text, price, status);
        Say(line);
    }

private:
    // A record's data id (0 for none).
    static uint32_t RecordId(const void* record) {
        // The record is an untyped pointer with its id at a fixed byte offset. Copying the bytes
        // avoids any demand on alignment or on the record's real type.
        uint32_t id = 0;
        if (record)
            std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
        return id;
    }
    // Shared by the season notifications, which differ in the closing words: "started" gives
    // "season 5 (type 1, cycle 2) started". The season must not be null, as it is read without a
    // test.
    void SaySeason(const SeasonClient::CSeason* season, const char* what) const {
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: season: season %u (type %u, cycle %u) %s", RecordId(season->GetDef()),
                  season->GetType(), season->GetCycle(), what);
        Say(line);
    }
    // The one place that changes m_followed. The early return keeps this object from being
    // registered twice with one character, and the old character is left before its pointer is
    // overwritten.
    void Follow(CCharacter* character) {
        if (character == m_followed)
            return;
        if (m_followed)
            m_followed->RemoveNotify(this);
        m_followed = character;
        if (m_followed)
            m_followed->AddNotify(this);
    }

    // Null outside Start and Stop, which is what makes Say silent then.
    MainPlayWatchSink m_sink = nullptr;
    // Not owned. Non-null exactly while this object is registered with that character.
    CCharacter* m_followed = nullptr;
    // This and the context pointers below are borrowed and set between Start and Stop; null says
    // there is no registration to undo.
    LootClient::CContext* m_loot = nullptr;
    CommerceCommon::CCommerceContext* m_commerce = nullptr;
    LbClient::CContext* m_boards = nullptr;
    RewClient::CContext* m_rewards = nullptr;
    SeasonClient::CContext* m_seasons = nullptr;
};
// The single instance: the free functions below start and stop it and speak through its sink.
CPlayWatch s_watch;

}  // namespace

// Start does not test whether it already ran, so each call needs a Stop before the next one, or
// the notifies would be registered twice.
void MainPlayWatchStart(MainPlayWatchSink sink) { s_watch.Start(sink); }
void MainPlayWatchStop() { s_watch.Stop(); }

namespace {

// Counts what the client holds right now; the caller's words head the line. A missing context is
// no error, its number simply reads 0.
void SayHeld(const char* when) {
    const ItemClient::CContext* items = ItemClient::ItemClientContext();
    unsigned pvpStates = 0;
    if (const CharClient::CContext* characters = CharClientContext()) {
        // PlayerIterate moves the cursor itself and ends the loop by returning null. The
        // comparison adds 1 for each player with a PvP manager.
        unsigned cursor = 0;
        while (const CharClient::CPlayer* player = characters->PlayerIterate(&cursor))
            pvpStates += player->GetPvpMgr() != nullptr;
    }
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    char line[160];
    // Without an item context the count is 0 and the plural test is false, which gives "0 items".
    StrPrintf(line, sizeof line, "Vl2: %s: %u item%s, %u PvP state%s, PvP game state %u", when,
              items ? items->GetItemCount() : 0u, items && items->GetItemCount() == 1 ? "" : "s", pvpStates,
              pvpStates == 1 ? "" : "s", pvp ? pvp->GetVaraState() : 0u);
    s_watch.Say(line);
}

}  // namespace

namespace {

// Coded text in its notation, ASCII.
void SayCoded(const char* format, uint32_t id, TextCoded coded) {
    // The format arrives as a variable, so the compiler cannot check it: it must take %u for the
    // id and then %s for the text. The line is 128 characters longer than the text to leave room
    // for the rest.
    char text[1024];
    CodedAscii(coded, text, sizeof text);
    char line[1152];
    StrPrintf(line, sizeof line, format, id, text);
    s_watch.Say(line);
}

}  // namespace

namespace {

// Keeps the link code an item would put into the chat input.
struct CLinkCode final : Ui::IUiChatLinkTarget {
    // The source is given with its length and the destination with its size; m_code is an array of
    // char, so sizeof is also its character count.
    void InsertLinkCode(const char16_t* code, unsigned chars) override {
        StrConvertWideToAscii(m_code, code, sizeof m_code, chars);
    }
    bool HasSendTarget() override { return false; }
    void SendLinkText(const char16_t*) override {}
    // Holds one code at a time; the item loop empties it before each item.
    char m_code[Ui::UI_CHAT_LINK_SEND_CHARS] = {};
};

}  // namespace

// Each item the client holds as an item list names it, as its tooltip
// reads it to the controlled character (coded, in its notation) and as
// the link code a player puts into chat for it.
void SayItemNames() {
    // Without the item context there is nothing to list. A missing hero does not stop the list:
    // the tooltip call then gets null.
    const ItemClient::CContext* items = ItemClient::ItemClientContext();
    if (!items)
        return;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* hero = characters ? characters->GetControlledCharacter() : nullptr;
    CLinkCode link;
    // The chat target is global, and link lives on this stack frame. The earlier target is put
    // back after the loop; a return in between would leave the global pointing at a dead object.
    Ui::IUiChatLinkTarget* const chat = Ui::UiChatLinkGetTarget();
    Ui::UiChatLinkSetTarget(&link);
    // link is captured by reference, so the callback depends on being run before ForEachItem
    // returns.
    items->ForEachItem([hero, &link](const ItemClient::CItem* item) {
        SayCoded("Vl2: item %u reads %s", item->GetId(), Ui::IsTextEncodeItemObjectNameDefault(item));
        SayCoded("Vl2: item %u tooltip %s", item->GetId(), Ui::IsTextEncodeItemTooltipFor(item, hero));
        // Emptied first, since an item that inserts no code would otherwise be printed with the
        // code of the item before it; now it reads "[&]".
        link.m_code[0] = '\0';
        Ui::UiChatLinkInsertItemObject(item);
        // The fixed words, a ten-digit id and the terminator need 30 characters, so 48 beyond the
        // code's own size is enough.
        char line[Ui::UI_CHAT_LINK_SEND_CHARS + 48];
        StrPrintf(line, sizeof line, "Vl2: item %u link [&%s]", item->GetId(), link.m_code);
        s_watch.Say(line);
    });
    Ui::UiChatLinkSetTarget(chat);
}

// The wardrobe's groups of the content's skins, as the controlled
// character's wardrobe fills them.
void SayWardrobe() {
    // The wardrobe manager is taken from the controlled character, and a character that is no
    // player ends this without a line.
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* hero = characters ? characters->GetControlledCharacter() : nullptr;
    if (!hero || !hero->IsPlayer())
        return;
    // The pool keeps to this order: it is built over the wardrobe, so the wardrobe is declared
    // first and destroyed last, and the content's skins must be added before the groups are asked
    // for.
    Ui::CSkinPoolCharacterWardrobe wardrobe(&hero->GetWardrobeMgr());
    Ui::CSkinDefPool pool(&wardrobe);
    Ui::SkinDefPoolAddContentSkins(&pool);
    std::vector<const Ui::SkinGroup*> groups, weapons;
    pool.GetArmorGroups(&groups);
    pool.GetWeaponGroups(&weapons);
    groups.insert(groups.end(), weapons.begin(), weapons.end());
    // Tool groups are fetched one by one by their kind and join armor and weapons in one list, so
    // a single loop counts them.
    for (uint32_t kind = 0; kind < Ui::SKIN_POOL_TOOL_GROUPS; ++kind)
        groups.push_back(pool.GetToolGroup(kind));
    unsigned filled = 0, skins = 0, unlocked = 0;
    for (const Ui::SkinGroup* group : groups) {
        // Null and empty groups are passed over and not counted. Groups of 3, 0 and 2 skins give 5
        // skins in 2 groups. Sums are made per group, so a skin standing in two groups would count
        // twice.
        if (!group || group->skins.empty())
            continue;
        ++filled;
        skins += static_cast<unsigned>(group->skins.size());
        unlocked += group->unlocked;
    }
    char line[160];
    StrPrintf(line, sizeof line, "Vl2: wardrobe: %u skin%s in %u group%s, %u unlocked", skins, skins == 1 ? "" : "s",
              filled, filled == 1 ? "" : "s", unlocked);
    s_watch.Say(line);
}

// Each of the three looks up its contexts for itself, so none depends on another having run. They
// are said through the sink MainPlayWatchStart was given.
void MainPlayWatchGameEntered() {
    SayHeld("in the world");
    SayItemNames();
    SayWardrobe();
}
// The same line as on entering, so the two can be compared: a count above 0 here is something that
// outlived the game.
void MainPlayWatchGameLeft() { SayHeld("the game is left"); }
