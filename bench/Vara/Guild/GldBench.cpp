// The guild's hot paths against what a user would otherwise write:
// - StoreEntry: 20,000 packed app data entries of one group, half of them
//   changed each round, into the guild app data store, against a
//   std::unordered_map of the same keys to std::string that unpacks the same
//   bytes (floor: the store must unpack every entry to find its key);
// - BulkMerge: 2,000 tech inventory ids in 100 bulk entries merged into a
//   guild's upgrades, against a std::map merge of the same texts;
// - PackEvents: a portal event list of 100 events parsed and packed, against
//   the XML parse alone (floor: the packer cannot run without the parse);
//   the forced pair puts it against the parse and what packing the list
//   must do besides, written plainly: the list's type and scope read, each
//   event's text length, age and change id, and the wire bytes (head, count,
//   each event's two words and text with its terminator) written through a
//   pointer. Its bytes are checked equal to the packer's before the run;
// - SlotMessages: 2,000 item-slot messages (8 bags of 250 slots, every
//   other round a new quantity) into a finalized bank session with two
//   listeners, against a std::unordered_map of the slots that calls two
//   listeners the same way (floor: the session must find the bag and the
//   slot and tell both);
// - CommonPoolNeed: the common pool's need of an item over 200 upgrades
//   (each with coins and three items), against a precomputed sum (floor:
//   the escrow sums the upgrades' costs on every question).

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Services/RapidXml/XParser.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldStore.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned STORE_ENTRIES = 20000;
constexpr unsigned BULK_ENTRIES = 100;
constexpr Guid GROUP = {0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Two packed forms of every entry: value A and value B.
struct Entries {
    std::vector<std::vector<uint8_t>> a, b;
};

const Entries& StoreEntries() {
    static const Entries s_entries = [] {
        BenchPlatformStartup();
        Entries out;
        for (unsigned i = 0; i < STORE_ENTRIES; ++i) {
            for (int variant = 0; variant < 2; ++variant) {
                Guild::AppDataEntry entry;
                entry.type = Guild::APP_DATA_ENTRY_INT;
                entry.key = static_cast<uint8_t>(i % 32);
                entry.index = i;
                const std::string value = (variant ? "b" : "a") + std::to_string(i * 7919u);
                entry.value = value.c_str();
                TArray<uint8_t> bytes;
                Guild::GldPackAppDataEntry(entry, &bytes);
                (variant ? out.b : out.a).emplace_back(bytes.Data(), bytes.Data() + bytes.Count());
            }
        }
        return out;
    }();
    return s_entries;
}

// Round k: the even entries take value A or B by turns, the odd ones stay A.
const std::vector<uint8_t>& RoundEntry(const Entries& entries, unsigned i, unsigned round) {
    return (i % 2 == 0 && round % 2) ? entries.b[i] : entries.a[i];
}

void StoreEntry_Vl(benchmark::State& state) {
    const Entries& entries = StoreEntries();
    Guild::CAppDataStore store(nullptr);
    unsigned round = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < STORE_ENTRIES; ++i) {
            const std::vector<uint8_t>& bytes = RoundEntry(entries, i, round);
            store.StoreEntry(GROUP, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * STORE_ENTRIES);
}

struct PeerKey {
    uint32_t key, shard, index;
    bool operator==(const PeerKey& other) const {
        return key == other.key && shard == other.shard && index == other.index;
    }
};
struct PeerHash {
    size_t operator()(const PeerKey& k) const {
        return std::hash<uint64_t>()((uint64_t{k.key} << 48) ^ (uint64_t{k.shard} << 32) ^ k.index);
    }
};

void StoreEntry_Peer(benchmark::State& state) {
    const Entries& entries = StoreEntries();
    std::unordered_map<PeerKey, std::string, PeerHash> values;
    TArray<uint8_t> buffer;
    unsigned round = 0;
    size_t delivered = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < STORE_ENTRIES; ++i) {
            const std::vector<uint8_t>& bytes = RoundEntry(entries, i, round);
            Guild::AppDataEntry entry;
            if (!Guild::GldUnpackAppDataEntry(bytes.data(), static_cast<uint32_t>(bytes.size()), &buffer, &entry))
                continue;
            std::string& value = values[PeerKey{entry.key, entry.shard, entry.index}];
            if (value == entry.value)
                continue;
            value = entry.value;
            ++delivered;
        }
        ++round;
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * STORE_ENTRIES);
}

// Two bulk texts per entry of 20 ids: all named, or every third passed over.
std::vector<std::string> BulkTexts(int variant) {
    std::vector<std::string> texts;
    for (unsigned k = 0; k < BULK_ENTRIES; ++k) {
        std::string text;
        for (unsigned i = 0; i < 20; ++i) {
            if (variant && i % 3 == 0) {
                text += ";";
                continue;
            }
            text += std::to_string(k * 20 + i + variant) + ";";
        }
        texts.push_back(text);
    }
    return texts;
}

class CNoHost final : public GuildClient::IGuildHost {
public:
    uint32_t GetThresholdValue() const override { return 0; }
    bool IsLocalCheckedGuild(const GuildClient::CGuild*) const override { return false; }
    uint32_t NextRequestId() override { return 1; }
    void OnGuildHallRefreshed() override {}
    uint32_t GetClientBuild() const override { return 62094; }
    bool IsInGame() const override { return false; }
    int64_t GetServerTimeOffset() const override { return 0; }
    int64_t GetEventTime() const override { return INT64_MAX; }
};

void BulkMerge_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    const std::vector<std::string> texts[2] = {BulkTexts(0), BulkTexts(1)};
    CNoHost host;
    GuildClient::CGuild guild(&host, GROUP);
    unsigned round = 0;
    for (auto _ : state) {
        for (unsigned k = 0; k < BULK_ENTRIES; ++k)
            guild.GetUpgrades().OnIndexedAppData(Guild::KEY_TI, k, texts[round % 2][k].c_str());
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * BULK_ENTRIES * 20);
}

void BulkMerge_Peer(benchmark::State& state) {
    const std::vector<std::string> texts[2] = {BulkTexts(0), BulkTexts(1)};
    std::map<uint32_t, uint32_t> counts;
    unsigned round = 0;
    size_t changes = 0;
    for (auto _ : state) {
        for (unsigned k = 0; k < BULK_ENTRIES; ++k) {
            const std::string& text = texts[round % 2][k];
            bool named[20] = {};
            uint32_t values[20] = {};
            unsigned id = 0;
            for (size_t at = 0; at < text.size() && id < 20;) {
                const size_t end = text.find(';', at);
                if (end > at) {
                    named[id] = true;
                    values[id] = static_cast<uint32_t>(std::stoul(text.substr(at, end - at)));
                }
                ++id;
                at = end + 1;
            }
            for (unsigned i = 0; i < 20; ++i) {
                const uint32_t key = k * 20 + i;
                if (named[i]) {
                    auto [it, added] = counts.try_emplace(key, values[i]);
                    if (added || it->second != values[i]) {
                        it->second = values[i];
                        ++changes;
                    }
                } else if (counts.erase(key)) {
                    ++changes;
                }
            }
        }
        ++round;
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations() * BULK_ENTRIES * 20);
}

std::string EventListXml() {
    std::string xml = "<Events type='roster' scope=''>";
    for (unsigned i = 0; i < 100; ++i)
        xml += "<Event age='" + std::to_string(i * 13) + "' changeId='" + std::to_string(i) +
               "'>setRole;01234567-89AB-CDEF-0123-456789ABCDEF;officer;member;01234567-89AB-CDEF-0123-"
               "456789ABCDEF</Event>";
    return xml + "</Events>";
}

void PackEvents_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    const std::string xml = EventListXml();
    std::vector<char> text;
    TArray<uint8_t> buffer;
    XParser parser(1 << 18, 1 << 18);
    for (auto _ : state) {
        text.assign(xml.begin(), xml.end());
        text.push_back(0);
        const IXmlNode* root = parser.ClearAndParse(text.data());
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        Guild::GldPackEventListAt(1000000, root, true, &buffer, &bytes, &count);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void PackEvents_Peer(benchmark::State& state) {
    const std::string xml = EventListXml();
    std::vector<char> text;
    XParser parser(1 << 18, 1 << 18);
    for (auto _ : state) {
        text.assign(xml.begin(), xml.end());
        text.push_back(0);
        const IXmlNode* root = parser.ClearAndParse(text.data());
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// The list's bytes as the message framework lays them out, little-endian,
// written through a pointer into a block of the record's largest size.
uint8_t* PutWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    return at + 2;
}

uint8_t* PutDword(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
    return at + 4;
}

uint32_t Decimal(const char* text) {
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

constexpr size_t PLAIN_LIST_BYTES = 1 << 16;

// The forced work of packing a roster list on top of its parse: the bytes'
// count, 0 when the list is not one or would not fit.
size_t PackPlainly(const IXmlNode* root, uint32_t now, uint8_t listId, uint8_t* out) {
    const char* type = root ? root->AttributeValue("type") : nullptr;
    const char* scope = root ? root->AttributeValue("scope") : nullptr;
    if (!type || std::strcmp(type, "roster") != 0 || !scope || *scope)
        return 0;
    uint8_t* at = PutWord(out, 0xFFFF);
    *at++ = listId;
    at = PutWord(at, 0);  // no shard
    *at++ = 1;            // replace
    uint8_t* const countAt = at;
    at += 2;
    uint32_t count = 0;
    for (const IXmlNode* event = root->FindChild("Event"); event; event = event->NextSibling("Event")) {
        const unsigned length = event->ValueLength();
        const char* age = event->AttributeValue("age");
        if (!age || static_cast<size_t>(at - out) + 8 + length + 1 > PLAIN_LIST_BYTES)
            return 0;
        const uint32_t ago = Decimal(age);
        const char* change = event->AttributeValue("changeId");
        at = PutDword(at, ago < now ? now - ago : 0);
        at = PutDword(at, change ? Decimal(change) : 0);
        std::memcpy(at, event->Value(), length + 1);
        at += length + 1;
        ++count;
    }
    PutWord(countAt, count);
    return static_cast<size_t>(at - out);
}

void PackEventsForced_Peer(benchmark::State& state) {
    BenchPlatformStartup();
    const std::string xml = EventListXml();
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back(0);
    XParser parser(1 << 18, 1 << 18);
    // The roster's list id, and the packer's bytes to check the plain ones by.
    uint8_t listId = 0xFF;
    for (uint32_t id = 0; id < Guild::GUILD_HISTORY_LIST_TYPES; ++id) {
        const char* tag = nullptr;
        char scope[64];
        uint32_t limit = 0;
        if (Guild::GldPackEventListKey(id, 0, &tag, scope, sizeof scope, &limit) && std::strcmp(tag, "roster") == 0)
            listId = static_cast<uint8_t>(id);
    }
    TArray<uint8_t> buffer;
    const uint8_t* packed = nullptr;
    uint32_t packedCount = 0;
    Guild::GldPackEventListAt(1000000, parser.ClearAndParse(text.data()), true, &buffer, &packed, &packedCount);
    std::vector<uint8_t> out(PLAIN_LIST_BYTES);
    text.assign(xml.begin(), xml.end());
    text.push_back(0);
    const size_t plain = PackPlainly(parser.ClearAndParse(text.data()), 1000000, listId, out.data());
    if (!packed || plain != packedCount || std::memcmp(out.data(), packed, plain) != 0) {
        state.SkipWithError("the plain bytes are not the packer's");
        return;
    }
    for (auto _ : state) {
        text.assign(xml.begin(), xml.end());
        text.push_back(0);
        benchmark::DoNotOptimize(PackPlainly(parser.ClearAndParse(text.data()), 1000000, listId, out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// ---- Slot messages ----
constexpr unsigned SLOT_BAGS = 8;
constexpr unsigned SLOTS_PER_BAG = 250;

class CBankHost final : public GuildClient::IBankHost {
public:
    bool HasPermission(uint32_t) const override { return true; }
    bool HasControlledPlayer() const override { return true; }
    bool GetWalletCoins(uint64_t* coins) const override { return *coins = 0, true; }
    bool AccountAcceptsCoins(uint64_t, uint32_t*) const override { return true; }
    bool GetInventoryItem(uint32_t, bool*) const override { return false; }
};

struct CSlotCounter final : GuildClient::IBankSessionNotify {
    void OnBagItemChanged(GuildClient::CBankSession*, uint32_t bag, uint32_t slot) override { sum += bag + slot; }
    uint64_t sum = 0;
};

void SlotMessages_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    CBankHost host;
    GuildClient::BankBagDef def;
    def.maxCoins = 1000000;
    GuildClient::CBankSession session(&host, GROUP, false);
    for (uint32_t bag = 1; bag <= SLOT_BAGS; ++bag)
        session.AddBag(bag, &def, u"", 0);
    session.Finalize(0);
    CSlotCounter a, b;
    session.RegisterNotify(&a);
    session.RegisterNotify(&b);
    uint32_t round = 0;
    for (auto _ : state) {
        const uint32_t quantity = 1 + (++round & 1);
        for (uint32_t bag = 1; bag <= SLOT_BAGS; ++bag)
            for (uint32_t slot = 0; slot < SLOTS_PER_BAG; ++slot)
                session.SetItem(bag, slot, 500 + slot, quantity);
        benchmark::DoNotOptimize(a.sum + b.sum);
    }
    session.Destroy();
    state.SetItemsProcessed(state.iterations() * SLOT_BAGS * SLOTS_PER_BAG);
}

struct PlainSlotListener {
    virtual ~PlainSlotListener() = default;
    virtual void Changed(uint32_t bag, uint32_t slot) { sum += bag + slot; }
    uint64_t sum = 0;
};

void SlotMessages_Peer(benchmark::State& state) {
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> slots;
    PlainSlotListener a, b;
    std::vector<PlainSlotListener*> listeners = {&a, &b};
    uint32_t round = 0;
    for (auto _ : state) {
        const uint32_t quantity = 1 + (++round & 1);
        for (uint32_t bag = 1; bag <= SLOT_BAGS; ++bag)
            for (uint32_t slot = 0; slot < SLOTS_PER_BAG; ++slot) {
                auto& entry = slots[uint64_t(bag) << 32 | slot];
                if (entry.first == 500 + slot && entry.second == quantity)
                    continue;
                entry = {500 + slot, quantity};
                for (PlainSlotListener* listener : listeners)
                    listener->Changed(bag, slot);
            }
        benchmark::DoNotOptimize(a.sum + b.sum);
    }
    state.SetItemsProcessed(state.iterations() * SLOT_BAGS * SLOTS_PER_BAG);
}

// ---- The common pool's need ----
constexpr unsigned POOL_UPGRADES = 200;

class CPoolCosts final : public GuildClient::IEscrowCosts {
public:
    CPoolCosts() {
        for (uint32_t i = 0; i < POOL_UPGRADES; ++i) {
            m_items[i].Add({4100 + i % 7, 3});
            m_items[i].Add({4200 + i % 5, 2});
            m_items[i].Add({4300, 1});
        }
    }
    bool GetUpgradeCost(uint32_t id, uint64_t* coins, const TArray<GuildClient::EscrowItemCost>** items) const override {
        if (id >= POOL_UPGRADES)
            return false;
        *coins = 100 + id;
        *items = &m_items[id];
        return true;
    }
    void CollectCommonUpgrades(TArray<uint32_t>* out) const override {
        for (uint32_t i = POOL_UPGRADES; i-- > 0;)
            out->Add(i);
    }
    bool GetManufactureHeld(uint32_t, uint32_t*) const override { return false; }
    // The costs never change here, as between two queue updates of a guild.
    bool GetCostStamp(uint64_t* stamp) const override {
        *stamp = 1;
        return true;
    }

private:
    TArray<GuildClient::EscrowItemCost> m_items[POOL_UPGRADES];
};

void CommonPoolNeed_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    CPoolCosts costs;
    GuildClient::CEscrow escrow(&costs, &GROUP);
    escrow.OnContribution(GuildClient::ESCROW_KEY_FULL, GuildClient::ESCROW_POOL_TYPE_UPGRADE_COMMON,
                          (4300u << 4) | GuildClient::ESCROW_RESOURCE_TYPE_ITEM, "50");
    if (escrow.GetItemNeed(4300) != POOL_UPGRADES - 50) {
        state.SkipWithError("the pool's need is not the upgrades' sum");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(escrow.GetItemNeed(4300));
    state.SetItemsProcessed(state.iterations());
}

void CommonPoolNeed_Peer(benchmark::State& state) {
    CPoolCosts costs;
    std::unordered_map<uint32_t, uint64_t> sums;
    TArray<uint32_t> upgrades;
    costs.CollectCommonUpgrades(&upgrades);
    for (uint32_t id : upgrades) {
        uint64_t coins = 0;
        const TArray<GuildClient::EscrowItemCost>* items = nullptr;
        costs.GetUpgradeCost(id, &coins, &items);
        for (const GuildClient::EscrowItemCost& cost : *items)
            sums[cost.itemId] += cost.count;
    }
    const uint64_t contributed = 50;
    for (auto _ : state) {
        const uint64_t required = sums[4300];
        benchmark::DoNotOptimize(required > contributed ? required - contributed : 0);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(SlotMessages_Vl)->Name("Guild/SlotMessagesFloor/Vl");
BENCHMARK(SlotMessages_Peer)->Name("Guild/SlotMessagesFloor/Peer");
BENCHMARK(CommonPoolNeed_Vl)->Name("Guild/CommonPoolNeedFloor/Vl");
BENCHMARK(CommonPoolNeed_Peer)->Name("Guild/CommonPoolNeedFloor/Peer");
BENCHMARK(StoreEntry_Vl)->Name("Guild/StoreEntryFloor/Vl");
BENCHMARK(StoreEntry_Peer)->Name("Guild/StoreEntryFloor/Peer");
BENCHMARK(BulkMerge_Vl)->Name("Guild/BulkMerge/Vl");
BENCHMARK(BulkMerge_Peer)->Name("Guild/BulkMerge/Peer");
BENCHMARK(PackEvents_Vl)->Name("Guild/PackEventsFloor/Vl");
BENCHMARK(PackEvents_Peer)->Name("Guild/PackEventsFloor/Peer");
BENCHMARK(PackEvents_Vl)->Name("Guild/PackEventsForced/Vl");
BENCHMARK(PackEventsForced_Peer)->Name("Guild/PackEventsForced/Peer");
