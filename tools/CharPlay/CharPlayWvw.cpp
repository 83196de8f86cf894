// vl2-charplay's world-versus-world, big battle and claimable steps.

#include "tools/CharPlay/CharPlayWvw.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Net/NetInt.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "tools/CharPlay/CharPlayContent.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Every line this program part prints goes through here, which puts it under the "wvw" heading.
// The format attribute lets the compiler check the arguments against the format string, so a new
// call with a wrong specifier is caught at build time.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("wvw", format, args);
    va_end(args);
}

// A GUID in its braced form takes 38 characters and a terminator, so 40 is enough. The result is a
// std::string, so callers that pass its c_str() to Print rely on the temporary living until the
// end of that full expression.
std::string GuidText(const Guid& guid) {
    char text[40];
    GuidToStr(guid, text, 40);
    return text;
}

// One object takes the notifications of the WvW context, the claimable context and a single
// claimable, and also stands in as the chat. The handlers only print, except OnDestroyed, which
// also drops the claim it was watching.
class CWvwPrinter final : public WvwClient::IWvwContextNotify,
                          public ClaimableClient::IContextNotify,
                          public ClaimableClient::IClaimableGuildNotify,
                          public IWldChat {
public:
    void OnObjectiveEvent(const void*, uint32_t map) override { Print("objective event on map %u", map); }
    void OnTeamValuesChanged() override { Print("team values changed"); }
    void OnTeamValueUpdated() override { Print("team value updated"); }
    void OnOwnershipChanged() override { Print("ownership changed"); }
    void OnStandingsChanged() override { Print("standings changed"); }
    void OnScoresChanged() override { Print("scores changed"); }
    void OnTwoValuesChanged(uint32_t a, uint32_t b) override { Print("two values changed from %u, %u", a, b); }
    void OnMapValuesChanged() override { Print("map values changed"); }
    void OnTeamsAssigned() override { Print("teams assigned"); }
    void OnChoiceWithdrawn() override { Print("choice withdrawn"); }
    void OnChoiceOffered() override { Print("choice offered"); }

    void OnClaimableUpdated(ClaimableClient::CClaimableGuild*) override { Print("claimable updated"); }
    void OnProgressChanged(ClaimableClient::CClaimableGuild* c) override {
        Print("claimable progress %u points, tier %u", c->GetPoints(), c->GetTierIndex());
    }
    void OnClaimTimeChanged(ClaimableClient::CClaimableGuild* c) override {
        Print("claimable held %u s", c->GetSecondsOwned());
    }
    // The claimable is going away, so the printer leaves it and forgets the pointer here.
    // Otherwise CharPlayWvwStop would later call UnregisterNotify on an object that no longer
    // exists.
    void OnDestroyed(ClaimableClient::CClaimableGuild* c) override {
        Print("claimable destroyed");
        c->UnregisterNotify(this);
        m_claim = nullptr;
    }
    void OnOwnerChanged(ClaimableClient::CClaimableGuild*, const Guid& previous, const Guid& current) override {
        Print("claimable owner %s -> %s", GuidText(previous).c_str(), GuidText(current).c_str());
    }
    void OnScheduleChanged(ClaimableClient::CClaimableGuild*) override { Print("claimable schedule changed"); }
    void OnFlagsChanged(ClaimableClient::CClaimableGuild* c) override { Print("claimable flags %08x", c->GetFlags()); }
    void OnSlotRechargeChanged(ClaimableClient::CClaimableGuild* c, ClaimableCommon::UpgradeSlotId slot) override {
        Print("claimable slot %u recharges %u s", slot.GetRaw(), c->GetSlotRechargeSeconds(slot));
    }
    // The upgrades arrive as untyped definition pointers, so ClaimableUpgradeId turns each one
    // into an id that can be printed.
    void OnSlotUpgradeChanged(ClaimableClient::CClaimableGuild*, const void* previous, const void* current,
                              ClaimableCommon::UpgradeSlotId slot) override {
        Print("claimable slot %u: upgrade %u -> %u", slot.GetRaw(), ClaimableCommon::ClaimableUpgradeId(previous),
              ClaimableCommon::ClaimableUpgradeId(current));
    }

    // Only a literal can be shown as text. A message that comes without one is marked "(coded
    // text)", and its coded form is not resolved here.
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded, const char16_t* literal) override {
        Print("chat %u/%u %s", channel, kind, literal ? CharPlayNarrow(literal).c_str() : "(coded text)");
    }

    // Set once wvw-watch has registered the printer. It keeps a second wvw-watch from registering
    // again, and tells CharPlayWvwStop whether there is anything to take down.
    bool m_watching = false;
    // The claimable that claim-watch registered on, or null. The printer does not own it;
    // OnDestroyed and CharPlayWvwStop both clear it.
    ClaimableClient::CClaimableGuild* m_claim = nullptr;
};

CWvwPrinter s_printer;

// Worlds 1001, 2001 and 2002; a WvW definition whose objective type 3
// earns 3 points a tick; objective 100; claimable 5 with point tiers of 10
// and 20, one section of one row and one column; map 10; guild upgrade 40.
constexpr uint32_t WVW_CONTENT_FILE_ID = 7320;
constexpr uint32_t WVW_CLAIMABLE = 5, WVW_MAP = 10;

// Gives each world a distinct, repeatable GUID by adding its id to a fixed base in the first field
// and leaving the rest zero: world 1001 (0x3E9) gets data1 0x703E9.
Guid WorldGuid(uint32_t id) {
    Guid guid = {};
    guid.data1 = 0x70000 + id;
    return guid;
}

// Builds the pack in memory and hands it to CharPlayContentAdd, whose result becomes the
// wvw-content step's outcome. Records are addressed by offset: RecordOffset gives a record's
// start, and each field is written at that start plus its schema constant. Tables lie in byte
// blocks of their own, tied to their owner by a local slot and a count, and the two must agree.
bool WriteWvwContent() {
    namespace WS = WvwSchema;
    namespace CS = ClaimableSchema;
    CContentPackBuilder pack(0);
    // These are the content types of all the records added below. A record of a further type needs
    // its type listed here too.
    for (uint32_t type : {30u, 62u, WS::CONTENT_TYPE_OBJECTIVE, WVW_CONTENT_TYPE_WORLD, CS::CONTENT_TYPE_CLAIMABLE,
                          CS::CONTENT_TYPE_GUILD_UPGRADE})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // The hand-made GUIDs carry the data id in their low digits: 0x300A is map 10, 0x1005 further
    // down is claimable 5 and 0x2028 is guild upgrade 40.
    const Guid mapGuid = {0x300A, 0, 0, {}};
    pack.AddStandardRecord(30, 0, &mapGuid, 0, WVW_MAP, nullptr, nullptr, 48);
    const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(62, 0, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
    // The pulse is in milliseconds, so 60000 is one minute.
    pack.SetU32(def + WS::DEF_PULSE_MS, 60000);
    const uint32_t types = pack.AddBytes(WS::TYPE_RECORD_BYTES);
    pack.SetU32(types + WS::TYPE_RECORD_TYPE, 3);
    pack.SetU32(types + WS::TYPE_RECORD_POINTS_PER_TICK, 3);
    pack.SetLocalSlot(def + WS::DEF_TYPES, types);
    pack.SetU32(def + WS::DEF_TYPE_COUNT, 1);
    const uint32_t objective = pack.RecordOffset(
        pack.AddStandardRecord(WS::CONTENT_TYPE_OBJECTIVE, 0, nullptr, 0, 100, nullptr, nullptr, WS::OBJECTIVE_BYTES));
    // This number has to equal the type written into the definition's type record above. That
    // match is what ties objective 100 to the 3 points per tick.
    pack.SetU32(objective + WS::OBJECTIVE_TYPE, 3);
    const std::pair<uint32_t, const char16_t*> worlds[] = {
        {1001, u"Worlds.Amber"}, {2001, u"Worlds.Brine"}, {2002, u"Worlds.Cinder"}};
    // A world's data id stays 0 in its record. Its number is written to the WORLD_ID field and is
    // also contained in its GUID.
    for (const auto& [id, name] : worlds) {
        const Guid guid = WorldGuid(id);
        const uint32_t world = pack.RecordOffset(
            pack.AddStandardRecord(WVW_CONTENT_TYPE_WORLD, 0, &guid, 0, 0, name, nullptr, WS::WORLD_BYTES));
        pack.SetU32(world + WS::WORLD_ID, id);
    }
    const Guid claimGuid = {0x1005, 0, 0, {}};
    const uint32_t claim = pack.RecordOffset(pack.AddStandardRecord(CS::CONTENT_TYPE_CLAIMABLE, 0, &claimGuid, 0,
                                                                    WVW_CLAIMABLE, nullptr, nullptr,
                                                                    CS::CLAIMABLE_BYTES));
    // Two tier records lie back to back, so the second one's fields start TIER_BYTES further on.
    // Tier 1 requires 10 points and tier 2 requires 20.
    const uint32_t tiers = pack.AddBytes(2 * CS::TIER_BYTES);
    pack.SetU32(tiers + CS::TIER_ID, 1);
    pack.SetU32(tiers + CS::TIER_REQUIRED, 10);
    pack.SetU32(tiers + CS::TIER_BYTES + CS::TIER_ID, 2);
    pack.SetU32(tiers + CS::TIER_BYTES + CS::TIER_REQUIRED, 20);
    pack.SetLocalSlot(claim + CS::TIERS, tiers);
    pack.SetU32(claim + CS::TIER_COUNT, 2);
    // The section has one row block and one column block, each with a count of 1.
    const uint32_t section = pack.AddBytes(CS::SECTION_BYTES);
    pack.SetLocalSlot(section + CS::SECTION_ROWS, pack.AddBytes(CS::ROW_BYTES));
    pack.SetU32(section + CS::SECTION_ROW_COUNT, 1);
    pack.SetLocalSlot(section + CS::SECTION_COLUMNS, pack.AddBytes(CS::COLUMN_BYTES));
    pack.SetU32(section + CS::SECTION_COLUMN_COUNT, 1);
    pack.SetLocalSlot(claim + CS::SECTIONS, section);
    pack.SetU32(claim + CS::SECTION_COUNT, 1);
    const Guid upgradeGuid = {0x2028, 0, 0, {}};
    const uint32_t upgrade = pack.RecordOffset(pack.AddStandardRecord(CS::CONTENT_TYPE_GUILD_UPGRADE, 0, &upgradeGuid,
                                                                      0, 40, nullptr, nullptr, CS::UPGRADE_BYTES));
    pack.SetU32(upgrade + CS::UPGRADE_KIND, CS::UPGRADE_KIND_CLAIM);
    return CharPlayContentAdd(WVW_CONTENT_FILE_ID, pack);
}

// Looks the claimable up afresh by its definition and the definition of map 10, so the steps that
// use it hold no pointer between calls. The result is null when either context is missing or when
// the context finds no such claimable.
ClaimableClient::CClaimableGuild* Claim() {
    const Content::CContext* content = ContentContext();
    ClaimableClient::CContext* claims = ClaimableClientContext();
    return content && claims ? claims->Find(content->FindByDataId(ClaimableSchema::CONTENT_TYPE_CLAIMABLE, WVW_CLAIMABLE),
                                            content->GetMapDef(WVW_MAP))
                             : nullptr;
}

// Scores, ranks and points per tick are printed for teams 1, 2 and 3, in that order. The ownership
// and match queries use fixed ids that fit the pack: objective 100 and world 1001.
void PrintStatus(const WvwClient::CContext* wvw) {
    Print("team %u; scores %u %u %u; ranks %u %u %u; points per tick %u %u %u", wvw->GetClientTeam(), wvw->GetScore(1),
          wvw->GetScore(2), wvw->GetScore(3), wvw->GetScoreRank(1), wvw->GetScoreRank(2), wvw->GetScoreRank(3),
          wvw->GetPointsPerTick(1), wvw->GetPointsPerTick(2), wvw->GetPointsPerTick(3));
    Print("countdowns %u %u %u; owner of objective 100 on map 2: %u; world of team 3 in 1001's match: %u",
          wvw->GetCountdownA(), wvw->GetCountdownB(), wvw->GetCountdownD(), wvw->GetOwnerTeam(100, 2),
          wvw->GetMatchWorld(3, 1001));
}

void PrintClaim(const ClaimableClient::CClaimableGuild* c) {
    Print("claimable %u points (tier %u), owner %s, flags %08x, slot 0 upgrade %u, recharge %u s", c->GetPoints(),
          c->GetTierIndex(), GuidText(c->GetOwningGuild()).c_str(), c->GetFlags(),
          ClaimableCommon::ClaimableUpgradeId(c->GetSlotUpgrade(ClaimableCommon::UpgradeSlotId(0))),
          c->GetSlotRechargeSeconds(ClaimableCommon::UpgradeSlotId(0)));
}

}  // namespace

void CharPlayWvwStartup() {
    BigbCliContextStartup();
    ClmCliContextStartup();
    WvwCliContextStartup();
}

// A step is chosen by its name together with its number of arguments, so "wvw-status" with an
// argument is not taken as a step. The return value says whether the step was recognised, and *ok
// whether it held.
bool CharPlayWvwCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    WvwClient::CContext* wvw = WvwClientContext();
    if (name == "wvw-content" && n.empty()) {
        *ok = WriteWvwContent();
    } else if (name == "wvw-watch" && n.size() == 1) {
        // The player's home world is n[0]; the map starts.
        *ok = wvw != nullptr && ClaimableClientContext() != nullptr;
        // Only the first wvw-watch takes effect. A later one still succeeds but leaves the first
        // home world in place. The world is set and the printer registered before Initialize, so
        // that whatever Initialize reports is printed.
        if (*ok && !s_printer.m_watching) {
            GcAccountSetWorlds(n[0], true);
            wvw->RegisterNotify(&s_printer);
            ClaimableClientContext()->RegisterNotify(&s_printer);
            WldSetChat(&s_printer);
            wvw->Initialize();
            Print("%u legacy worlds known to the big battle context", wvw->GetLegacyWorldCount());
            s_printer.m_watching = true;
        }
    } else if (name == "wvw-status" && n.empty()) {
        *ok = wvw != nullptr;
        if (*ok)
            PrintStatus(wvw);
    } else if (name == "wvw-advance" && n.size() == 1) {
        *ok = wvw != nullptr;
        if (*ok)
            wvw->Advance(n[0]);
    } else if (name == "wvw-request" && n.size() == 1) {
        wvw->RequestWithValue(n[0]);
    } else if (name == "wvw-answer" && n.size() == 1) {
        wvw->AnswerChoice(n[0]);
    } else if (name == "wvw-decline" && n.empty()) {
        wvw->DeclineChoice();
    } else if (name == "wvw-teams-names" && n.empty()) {
        *ok = wvw && wvw->HandleChatCommand(u"teams names");
    } else if (name == "bigb-merge-names" && n.empty()) {
        *ok = BigBattleContextGet() && BigBattleContextGet()->HandleCommand(u"merge names");
    } else if (name == "bigb-s" && n.empty()) {
        *ok = BigBattleContextGet() && BigBattleContextGet()->HandleCommand(u"S");
    } else if (name == "claim-watch" && n.empty()) {
        s_printer.m_claim = Claim();
        *ok = s_printer.m_claim != nullptr;
        if (*ok)
            s_printer.m_claim->RegisterNotify(&s_printer);
    } else if (name == "claim-status" && n.empty()) {
        const ClaimableClient::CClaimableGuild* claim = Claim();
        *ok = claim != nullptr;
        if (*ok)
            PrintClaim(claim);
    } else if (name == "claim-request" && n.empty()) {
        const ClaimableClient::CClaimableGuild* claim = Claim();
        *ok = claim != nullptr;
        if (*ok)
            claim->RequestClaim();
    } else if (name == "claim-flag" && n.size() == 1) {
        const ClaimableClient::CClaimableGuild* claim = Claim();
        *ok = claim != nullptr;
        // Any value other than 0 asks for the flag to be set.
        if (*ok)
            claim->RequestOptionFlag(n[0] != 0);
    } else if (name == "claim-slot" && n.size() == 2) {
        // Slot n[0] gets upgrade n[1] (0: emptied).
        const ClaimableClient::CClaimableGuild* claim = Claim();
        const Content::CContext* content = ContentContext();
        *ok = claim != nullptr;
        // A claim is found only when the content context exists, so this check covers the use of
        // content below as well. For example, the arguments 0 and 40 request the pack's guild
        // upgrade for slot 0, while 0 and 0 pass a null definition to empty it.
        if (*ok)
            claim->RequestSlotUpgrade(ClaimableCommon::UpgradeSlotId(n[0]),
                                      n[1] ? content->GetGuildUpgradeDef(n[1]) : nullptr);
    } else if (name == "claim-clear" && n.empty()) {
        ClaimableClientContext()->ClearAll();
    } else {
        // The name or argument count matched nothing here. *ok is still true at this point, so the
        // caller has to look at the return value first.
        return false;
    }
    return true;
}

// Does nothing unless wvw-watch has registered the printer. The printer leaves each source before
// that source is cleared or reset, so the teardown itself prints no lines. Clearing m_watching at
// the end lets a later wvw-watch register again.
void CharPlayWvwStop() {
    if (!s_printer.m_watching)
        return;
    // The claim is left before ClearAll runs on its context, while the pointer can still be used.
    if (s_printer.m_claim)
        s_printer.m_claim->UnregisterNotify(&s_printer);
    s_printer.m_claim = nullptr;
    if (ClaimableClient::CContext* claims = ClaimableClientContext()) {
        claims->UnregisterNotify(&s_printer);
        claims->ClearAll();
    }
    if (WvwClient::CContext* wvw = WvwClientContext()) {
        wvw->UnregisterNotify(&s_printer);
        wvw->Reset();
    }
    // The chat pointer was set to the printer by wvw-watch, so it is taken back here with the
    // other registrations.
    WldSetChat(nullptr);
    s_printer.m_watching = false;
}

void CharPlayWvwRelease() {}
