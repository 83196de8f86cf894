// Arbitrary runs of the guild messages (640-673) through the world
// dispatcher, over a few guilds and bank sessions: the dispatcher takes
// every one, an open session's bags, items and log answer within their
// bounds (each item slot holds an item with a quantity, at most 255 slots
// a bag, events below the type limit), a team named by 669 has a number,
// and a session that ends leaves none.

#include <cstdlib>

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldContent.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace GldMsgFuzz {
namespace {

// Inputs are runs of guild messages, played through the shared world fuzzing family and checked by
// their effect on the guild client's context. The content below answers the client's upgrade
// lookups, and the body builder spells message payloads for the seeds. After a run the guilds and
// any open bank session are walked and a broken bound aborts. The context is then shut down and
// must be empty, so the next input starts without guilds or a session.
WldFuzz::CFamily s_family;

// Upgrades 1 and 2 provide bags (2 the fixed store's), 3 does not.
class CContent final : public GuildClient::IGuildContent {
public:
    // The first bag has an ordinary coin limit and the second the largest 64-bit value, so that
    // sums near the top of the range are reached as well. The third upgrade leaves its bag flag
    // alone, for messages that name an upgrade without a bag.
    CContent() {
        for (uint32_t i = 0; i < 3; ++i)
            m_upgrades[i].id = i + 1;
        m_upgrades[0].hasBankBag = m_upgrades[1].hasBankBag = true;
        m_upgrades[0].bankBag.maxCoins = 100000;
        m_upgrades[1].bankBag.maxCoins = UINT64_MAX;
        m_upgrades[1].bankBag.fixedStore = true;
        m_upgrades[1].bankBag.permissions[GuildClient::BANK_PERMISSION_COIN_WITHDRAW] = 9;
    }
    unsigned PermissionCount() const override { return 0; }
    const GuildClient::PermissionDef* PermissionAt(unsigned) const override { return nullptr; }
    const GuildClient::PermissionDef* PermissionByBit(uint32_t) const override { return nullptr; }
    // Ids start at 1 and the array at 0, so id 3 gives the element at index 2. Id 0 has to be
    // refused first, since subtracting 1 from it would wrap.
    const GuildClient::UpgradeDef* FindUpgrade(uint32_t id) const override {
        return id >= 1 && id <= 3 ? &m_upgrades[id - 1] : nullptr;
    }

private:
    GuildClient::UpgradeDef m_upgrades[3];
};
CContent s_content;

// Runs after the whole input, so it sees the state the last message left and not the steps
// between. Teams are checked with or without a session; having no open session is a normal end.
void Check() {
    GuildClient::CContext* context = GuildClientContext();
    TArray<GuildClient::CGuild*> guilds;
    context->CollectGuilds(&guilds);
    for (GuildClient::CGuild* guild : guilds) {
        TArray<GuildClient::CTeam*> teams;
        guild->GetTeams().CollectTeams(&teams);
        for (const GuildClient::CTeam* team : teams)
            if (!team->GetNumber() || StrLen(team->GetFallbackName()) > GuildClient::GUILD_TEAM_FALLBACK_NAME_CHARS)
                std::abort();
    }
    GuildClient::CBankSession* session = context->GetOpenBankSession();
    if (!session)
        return;
    unsigned cursor = 0, bags = 0;
    // The upgrade is looked up again for a bag the session lists, so a bag whose upgrade the
    // content does not know counts as a failure.
    for (uint32_t bag; session->EnumBags(&cursor, &bag); ++bags) {
        if (!session->HasBag(bag) || !session->GetBagUpgrade(bag))
            std::abort();
        unsigned items = 0, itemCursor = 0;
        for (uint32_t slot; session->EnumBagItems(&itemCursor, bag, &slot); ++items)
            if (slot > 255 || !session->GetItemId(bag, slot) || !session->GetItemQuantity(bag, slot))
                std::abort();
        // Slots 0 to 255 make 256 places, so a higher count means that the enumeration gave some
        // slot twice.
        if (items > 256)
            std::abort();
        (void)session->GetDepositCoinsResult(GuildClient::BANK_CURRENCY_COINS, 5, bag);
        (void)session->GetWithdrawCoinsResult(bag, UINT64_MAX, GuildClient::BANK_CURRENCY_COINS);
        (void)session->CanSplitItems(1, bag, 0, bag, 1);
        (void)session->CanSwapItems(bag, 0, bag, 1);
    }
    // The bag walk has used up this cursor, so it goes back to the start for the events.
    cursor = 0;
    for (const GuildClient::BankEvent* event; (event = session->EnumEvents(&cursor));)
        if (event->type >= GuildClient::BANK_EVENT_TYPES)
            std::abort();
}

class CBody {
public:
    // Writes seven bits at a time, lowest first, with the top bit set on all bytes but the last.
    // For 500 the loop writes 0xF4 and leaves 3, so the bytes are F4 03; a value below 0x80 is a
    // single byte.
    CBody& Packed(uint32_t value) {
        for (; value >= 0x80; value >>= 7)
            m_bytes.push_back(static_cast<uint8_t>(value | 0x80));
        m_bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    CBody& Byte(uint8_t value) {
        m_bytes.push_back(value);
        return *this;
    }
    // Low byte first, so 500 becomes F4 01.
    CBody& Word(uint16_t value) { return Byte(static_cast<uint8_t>(value)).Byte(static_cast<uint8_t>(value >> 8)); }
    // A sixteen-byte id that differs between guilds in its first byte alone.
    CBody& Guild(uint8_t n) {
        for (int i = 0; i < 16; ++i)
            Byte(i ? 0 : n);
        return *this;
    }
    // The text carries no length and ends with a zero unit, so an empty string still takes two
    // bytes.
    CBody& String(const std::u16string& text) {
        for (char16_t unit : text)
            Word(static_cast<uint16_t>(unit));
        return Word(0);
    }
    operator FuzzBytes() const { return m_bytes; }

private:
    FuzzBytes m_bytes;
};

// The bodies must follow the field order of their messages, or the seeds would stop at the first
// field that does not fit. They share bag 1 and guild 1, so that later steps act on what earlier
// ones made.
void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    const FuzzBytes open = Step(f.Selector(641), CBody().Byte(1));
    const FuzzBytes bag = Step(f.Selector(643), CBody().Packed(1).Packed(1).String(u"Ore").Packed(0));
    const FuzzBytes bag2 = Step(f.Selector(643), CBody().Packed(2).Packed(2).String(u"").Packed(1));
    // The four words, low one first, spell the amount 500 in eight bytes.
    const FuzzBytes coins = Step(f.Selector(644), CBody().Packed(1).Word(500).Word(0).Word(0).Word(0));
    const FuzzBytes item = Step(f.Selector(645), CBody().Packed(1).Byte(3).Packed(500).Word(4));
    // Names the same bag and slot as the item above, with quantity 0 in place of 500.
    const FuzzBytes clear = Step(f.Selector(645), CBody().Packed(1).Byte(3).Packed(0).Word(0));
    const FuzzBytes note = Step(f.Selector(646), CBody().Packed(1).String(u"ore only"));
    const FuzzBytes event = Step(f.Selector(640), CBody().Packed(5).Packed(7).Byte(2).Guild(1).Packed(1).Packed(500)
                                                       .Byte(4).Packed(0).Packed(0));
    const FuzzBytes done = Step(f.Selector(647), CBody().Word(0));
    const FuzzBytes end = Step(f.Selector(648), CBody());
    const FuzzBytes name = Step(f.Selector(650), CBody().Guild(1).String(u"Night Watch").String(u"NW"));
    const FuzzBytes keyed = Step(f.Selector(660), CBody().Guild(1).Byte(1).Byte(1).Packed(4).Packed(40));
    const FuzzBytes boost = Step(f.Selector(670), CBody().Guild(1).Word(1).Packed(60));
    const FuzzBytes team = Step(f.Selector(669), CBody().Guild(1).Packed(3).String(u"Reds"));
    // A session from open to end: bags are filled, then after the closing 647 a slot is cleared
    // and filled again.
    seeds.Add(WldFuzz::Concat({open, bag, bag2, coins, item, note, event, done, clear, item, end}));
    // Opens twice, sends a bag after 647 and ends twice, to try messages out of their usual order.
    seeds.Add(WldFuzz::Concat({name, keyed, boost, open, open, done, bag, end, end}));
    // No session here; the same team is named twice, so the second message meets a team that is
    // already known.
    seeds.Add(WldFuzz::Concat({name, team, team, keyed}));
}

}  // namespace
}  // namespace GldMsgFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The family has to be started before seeds are made, since they take their selectors from it.
    WldFuzz::StartFamily(&GldMsgFuzz::s_family, 640, 673);
    GuildClient::GldSetContent(&GldMsgFuzz::s_content);
    FuzzSeedsIfAsked(GldMsgFuzz::MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(GldMsgFuzz::s_family, data, size);
    GldMsgFuzz::Check();
    // Leaving the game ends the session and lets every guild go.
    GuildClient::CContext* context = GuildClientContext();
    context->Shutdown();
    // Both are looked at after the shutdown, so anything still held would otherwise leak into the
    // next input's result.
    if (context->GetOpenBankSession() || context->GuildCount())
        std::abort();
    return 0;
}
