// A stream of inventory and stats messages (moves, swaps, attribute, level,
// experience, endurance and health updates) unpacked from their wire bytes
// and applied to a populated inventory, core stats, endurance and health,
// against the same stream unpacked into empty handlers: the ratio is what
// the model adds to the message layer.
//
// Each message forces work the empty handlers skip: finding the items by id,
// checking the locations and values, moving the slots, comparing with what
// the listeners last heard and telling every registered listener, telling
// the owner of a new level or experience, and for a level the attribute
// maximum and the effective value of every attribute. The floor pair applies
// the same stream to a plain model that does just that (a hash map of items,
// a slot vector, value arrays, listeners registered in a vector and called
// through their pointers, one virtual call to the owner), so that its ratio
// shows what the model adds over the work the messages force.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Char/Cli/CharCliInvApply.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CharClient;

// Item ids run from 1000 to 1099 and start in slots 0 to 99. The stream also moves each item to
// slot 100 + i and back, so both models need 2 * ITEMS slots; raising this means enlarging the
// bags in CModel and the slot vector in CFloorModel too.
constexpr uint32_t ITEMS = 100;

// Gives fixed answers, so the model's components read the same owner state and the same clock on
// every message and runs stay comparable.
class CBenchOwner final : public IComponentOwner {
public:
    CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CComponentConfig& GetConfig() const override { return m_config; }
    CInventory* GetInventory() override { return inventory; }
    uint32_t GetTimeMs() const override { return 1000000; }
    uint32_t GetAgentWorldTimeMs() const override { return 500000; }
    // Not owned. CModel sets it in its constructor body, so GetInventory returns null while the
    // model's members are still being built.
    CInventory* inventory = nullptr;

private:
    CComponentConfig m_config;
};

class CNullSender final : public IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

// A listener like an interface panel's: it counts what it hears.
class CCounter final : public IInventoryNotify, public ICoreStatsNotify {
public:
    void OnItemMoved(CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) override { ++count; }
    void OnItemsSwapped(CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) override { ++count; }
    void OnEarnedAttributeChanged(CCharacter*, uint32_t, uint32_t) override { ++count; }
    void OnLevelChanged(CCharacter*, uint32_t) override { ++count; }
    void OnCoreStatsUnreport(CCharacter*) override {}
    unsigned count = 0;
};

// Finds the message definition from the record's own msgId, so the first initializer of each
// record in MakeStream must match its struct type.
template <class R>
void Pack(std::vector<std::vector<uint8_t>>* stream, const R& record) {
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* data = MsgPackToBuffer(&buffer, InvMsgFindDef(record.msgId, false), sizeof record, &record, &bytes);
    // The bytes are copied out because the packing buffer dies when this function returns.
    stream->emplace_back(data, data + bytes);
}

// Each round trip returns the model to where it started.
std::vector<std::vector<uint8_t>> MakeStream() {
    std::vector<std::vector<uint8_t>> stream;
    for (uint32_t i = 0; i < ITEMS; ++i) {
        const uint32_t item = 1000 + i;
        // Out and back: for i = 5, item 1005 goes from slot 5 to the empty slot 105, and the next
        // message returns it to slot 5.
        Pack(&stream, InvMsg215{215, 7, item, ConstItem::LOCATION_INVENTORY, 100 + i});
        Pack(&stream, InvMsg215{215, 7, item, ConstItem::LOCATION_INVENTORY, i});
        // Swaps the item with its neighbour, then names the two in reverse order to undo it. The
        // remainder wraps the last one round: for i = 99, item 1099 swaps with item 1000.
        Pack(&stream, InvMsg235{235, 7, item, 1000 + (i + 1) % ITEMS});
        Pack(&stream, InvMsg235{235, 7, 1000 + (i + 1) % ITEMS, item});
        // Attributes cycle through 1 to 10, leaving out 0, which the floor model rejects.
        // Attribute 1 gets 0, 10, 20 up to 90, so a repeated attribute brings a new value and
        // listeners have to be told.
        Pack(&stream, InvMsg151{151, 7, static_cast<uint8_t>(1 + i % 10), static_cast<uint16_t>(i)});
        // Levels climb from 1 to 80, then run from 1 to 20 for the last twenty items. The next
        // pass starts again at 1, so the level keeps changing from message to message.
        Pack(&stream, InvMsg152{152, 7, static_cast<uint8_t>(1 + i % 80)});
        Pack(&stream, InvMsg155{155, 7, i * 10, 0, 1});
        Pack(&stream, InvMsg175{175, 7, i % 100});
        // These deltas add up instead of cancelling. In the floor model health loses 100 a pass
        // and goes from 500 to 0 in five passes, while decaying gains 50 a pass and reaches its
        // limit of 100 in two; after that the clamps hold both.
        Pack(&stream, InvMsg186{186, 7, -1.0f, 0.5f, 3, 1, 0, 0});
    }
    return stream;
}

struct CModel {
    CModel() : inv(&owner, &store, &sender), stats(&owner), endurance(&owner, 50, 100, 100), health(&owner, Values()) {
        // Has to wait for the body, as inv is built from the owner's address and the two refer to
        // each other.
        owner.inventory = &inv;
        // Ten bags of 20 make the 200 slots that the stream's highest destination, 199, requires.
        store.AddDef(1, ItemType::BAG)->bagSize = 20;
        store.AddDef(2, ItemType::TRINKET);
        inv.SetBagSlotCount(10);
        for (uint32_t bag = 0; bag < 10; ++bag)
            inv.SetBag(bag, store.CreateItem(900 + bag, 1));
        // Puts item 1000 + i in slot i, the layout the stream assumes and the floor model also
        // starts from. The bags use ids 900 to 909, clear of the items' ids.
        for (uint32_t i = 0; i < ITEMS; ++i)
            inv.AddToInventory(store.CreateItem(1000 + i, 2), i, 1);
        inv.RegisterNotify(&counter, u"Bench");
        stats.RegisterNotify(&counter);
    }
    // Runs before any member is destroyed, so both subjects are still alive when the counter
    // leaves them. The inventory is given the same name as at registration.
    ~CModel() {
        stats.UnregisterNotify(&counter);
        inv.UnregisterNotify(&counter, u"Bench");
    }
    // Static because the initializer list calls it before health exists. The 500, 1000 and 100
    // appear again as starting values in CFloorModel, so change them in both places.
    static HealthValues Values() { return {500, 1000, 1, 0, 100, 0, 0}; }

    // The id alone decides which struct the record is read as, so the record must have been
    // unpacked with that same id's definition. A new message in MakeStream needs a case here and
    // in CFloorModel::Apply; without one it falls to the default and its work is not measured.
    bool Apply(uint16_t id, const void* record) {
        switch (id) {
        case 215: return ApplyPlaceItem(inv, store, *static_cast<const InvMsg215*>(record));
        case 235: return ApplySwapItems(inv, store, *static_cast<const InvMsg235*>(record));
        case 151: return ApplyEarnedAttribute(stats, *static_cast<const InvMsg151*>(record));
        case 152: return ApplyLevel(stats, *static_cast<const InvMsg152*>(record));
        case 155: return ApplyExperience(stats, *static_cast<const InvMsg155*>(record));
        case 175: return ApplyEndurancePoints(endurance, *static_cast<const InvMsg175*>(record));
        case 186: return ApplyHealthChange(health, *static_cast<const InvMsg186*>(record));
        default: return false;
        }
    }

    // Declaration order matters: owner, store, sender and counter come before the components that
    // receive their addresses, so they are constructed earlier and destroyed later.
    CBenchOwner owner;
    CInvItemStore store;
    CNullSender sender;
    CCounter counter;
    CInventory inv;
    CCoreStats stats;
    CEndurance endurance;
    CHealth health;
};

// The stream is packed once, outside the timed loop, so an iteration costs unpacking plus whatever
// handle does. Both sides of a pair run through here, which keeps the message layer's share the
// same for each.
template <class F>
void RunStream(benchmark::State& state, F&& handle) {
    const auto stream = MakeStream();
    TArray<uint8_t> buffer;
    for (auto _ : state) {
        for (const auto& bytes : stream) {
            // The packed form starts with the message id, low byte first: 215 arrives as 0xD7 0x00
            // and is put together as 0xD7 | 0 << 8. The id is needed before unpacking, to choose
            // the definition.
            const uint16_t id = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            // One buffer serves the whole run, so a record should be used before the next message
            // is unpacked; handlers must not keep the pointer.
            const void* record = MsgUnpackFromBuffer(&buffer, InvMsgFindDef(id, false),
                                                     static_cast<uint32_t>(bytes.size()), bytes.data());
            benchmark::DoNotOptimize(handle(id, record));
        }
    }
    // Counts messages, nine for each item or 900 an iteration, so the reported rate is messages
    // per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// The model is built before timing starts and carries its state from one iteration to the next,
// which is why the stream has to undo its own moves and swaps.
void StreamOwn(benchmark::State& state) {
    BenchPlatformStartup();
    CModel model;
    RunStream(state, [&](uint16_t id, const void* record) { return model.Apply(id, record); });
}

// Marks the record as used so that the compiler can't drop the unpacking, then returns a trivial
// result. What remains is the cost of the message layer.
void StreamPeer(benchmark::State& state) {
    BenchPlatformStartup();
    RunStream(state, [](uint16_t id, const void* record) {
        benchmark::DoNotOptimize(record);
        return id != 0;
    });
}

// ---- The floor ----

class IFloorNotify {
public:
    virtual void OnItemMoved(uint32_t fromType, uint32_t fromSlot, uint32_t toType, uint32_t toSlot) = 0;
    virtual void OnItemsSwapped(uint32_t fromType, uint32_t fromSlot, uint32_t toType, uint32_t toSlot) = 0;
    // The what argument tells the values apart by number: 151 earned attribute, 152 level, 153
    // attribute maximum, 154 effective value, 155 experience and 175 endurance. The index is the
    // attribute, the reason for experience, and 0 otherwise.
    virtual void OnStatChanged(uint32_t what, uint32_t index, uint32_t previous) = 0;

protected:
    // Protected and not virtual, so a listener can't be deleted through this interface; the model
    // that holds the pointers doesn't own them.
    ~IFloorNotify() = default;
};

class CFloorCounter final : public IFloorNotify {
public:
    void OnItemMoved(uint32_t, uint32_t, uint32_t, uint32_t) override { ++count; }
    void OnItemsSwapped(uint32_t, uint32_t, uint32_t, uint32_t) override { ++count; }
    void OnStatChanged(uint32_t, uint32_t, uint32_t) override { ++count; }
    unsigned count = 0;
};

// What the stats tell the character that owns them.
class IFloorOwner {
public:
    virtual void OnLevelChanged(uint32_t level) = 0;
    virtual void OnExperienceChanged(uint32_t previous, uint32_t experience) = 0;

protected:
    ~IFloorOwner() = default;
};

class CFloorOwner final : public IFloorOwner {
public:
    void OnLevelChanged(uint32_t) override {}
    void OnExperienceChanged(uint32_t, uint32_t) override {}
};

// An item's slot and the model's slot vector describe the same placement from two sides, and Place
// has to update both together.
struct FloorItem {
    uint32_t id;
    uint32_t locationType;
    uint32_t slot;
};

class CFloorModel {
public:
    explicit CFloorModel(IFloorOwner* owner) : owner(owner) {
        // As many slots as the ten bags of 20 in CModel.
        slots.resize(200);
        for (uint32_t i = 0; i < ITEMS; ++i) {
            auto item = std::make_unique<FloorItem>(FloorItem{1000 + i, ConstItem::LOCATION_INVENTORY, i});
            // The bare pointer is taken before the next line moves the unique_ptr into the map,
            // which leaves item empty.
            slots[i] = item.get();
            items.emplace(1000 + i, std::move(item));
        }
    }

    // Listeners are registered at run time, and one registered during a
    // call is reached in the same pass.
    void Register(IFloorNotify* listener) { listeners.push_back(listener); }

    bool Apply(uint16_t id, const void* record) {
        switch (id) {
            case 215: {
                const auto& m = *static_cast<const InvMsg215*>(record);
                // An unknown id gives a null item here, which Place turns down.
                return Place(Find(m.itemId), m.destType, m.destSlot);
            }
            case 235: {
                const auto& m = *static_cast<const InvMsg235*>(record);
                const FloorItem* dest = Find(m.destItemId);
                // A swap is a placement into the slot the destination item holds now. With 1000 in
                // slot 0 and 1001 in slot 1, Place puts 1000 in slot 1 and sends 1001 to slot 0.
                // The null test must come first, since dest is read for the other arguments.
                return dest && Place(Find(m.sourceItemId), dest->locationType, dest->slot);
            }
            case 151: {
                const auto& m = *static_cast<const InvMsg151*>(record);
                if (m.attribute == 0 || m.attribute >= ATTRIBUTES)
                    return false;
                Set(&earned[m.attribute], m.value, 151, m.attribute);
                // Nothing here writes effective, so this compares 0 with 0 and tells nobody; it
                // stands for the check against what listeners last heard.
                Set(&effectiveNotified[m.attribute], effective[m.attribute], 154, m.attribute);
                return true;
            }
            case 152: {
                const auto& m = *static_cast<const InvMsg152*>(record);
                if (m.level < 1 || m.level > 80)
                    return false;
                // The owner hears of the level before the field and the listeners do, and hears it
                // even when the level is unchanged.
                owner->OnLevelChanged(m.level);
                Set(&level, m.level, 152, 0);
                // Reads the level stored by the line above, so it has to follow that Set or the
                // maximum would belong to the old level.
                const uint32_t max = static_cast<uint32_t>(ConstGetPlayerAttributeMax(level));
                for (uint32_t a = 1; a < ATTRIBUTES; ++a)
                    Set(&attributeMax[a], max, 153, a);
                for (uint32_t a = 1; a < ATTRIBUTES; ++a)
                    Set(&effectiveNotified[a], effective[a], 154, a);
                return true;
            }
            case 155: {
                const auto& m = *static_cast<const InvMsg155*>(record);
                // Saved first because Set overwrites the field, and the owner is told both values.
                const uint32_t previous = experience;
                // Listeners are told inside Set and the owner after them, just on a change. Going
                // from 10 to 20, listeners hear previous 10, then the owner hears 10 and 20.
                if (Set(&experience, m.experience, 155, m.reason))
                    owner->OnExperienceChanged(previous, m.experience);
                return true;
            }
            case 175: {
                const auto& m = *static_cast<const InvMsg175*>(record);
                if (m.points > enduranceMax)
                    return false;
                Set(&endurance, m.points, 175, 0);
                return true;
            }
            case 186: {
                const auto& m = *static_cast<const InvMsg186*>(record);
                // Rejected before either field is touched. A NaN would otherwise slip through the
                // clamp: fmax returns its other operand, so health would become 0.
                if (!std::isfinite(m.healthDelta) || !std::isfinite(m.decayingDelta))
                    return false;
                health = std::fmin(std::fmax(health + m.healthDelta, 0.0f), healthMax);
                decaying = std::fmin(std::fmax(decaying + m.decayingDelta, 0.0f), decayingMax);
                return true;
            }
            default: return false;
        }
    }

private:
    // Sizes the arrays so that attributes 1 to 10 index them directly; element 0 is unused.
    static constexpr uint32_t ATTRIBUTES = 11;

    FloorItem* Find(uint32_t itemId) {
        const auto found = items.find(itemId);
        return found == items.end() ? nullptr : found->second.get();
    }
    bool Place(FloorItem* item, uint32_t destType, uint32_t destSlot) {
        // The order of the tests protects the later ones: the item is checked for null before it
        // is read, and destSlot is checked against the size before it is used below. The slots
        // comparison confirms that item and vector agree on where the item is.
        if (!item || item->locationType != ConstItem::LOCATION_INVENTORY || slots[item->slot] != item ||
            destType != ConstItem::LOCATION_INVENTORY || destSlot >= slots.size())
            return false;
        // Kept because item->slot is overwritten below, while the displaced item and the listeners
        // still need the old slot.
        const uint32_t sourceSlot = item->slot;
        // Placing an item in its own slot counts as a move with nothing displaced. Without this
        // test the item would be reported as swapped with itself.
        FloorItem* destItem = slots[destSlot] == item ? nullptr : slots[destSlot];
        // The source slot is written before the destination. When both are the same slot this
        // clears it and the next line restores the item; the other way round the item would vanish
        // from the vector.
        slots[sourceSlot] = destItem;
        slots[destSlot] = item;
        item->slot = destSlot;
        if (destItem) {
            destItem->slot = sourceSlot;
            // Goes by index and reads the size again each time, because a listener that registers
            // another may make the vector reallocate, which would invalidate iterators. Both items
            // are already in place when the calls start.
            for (size_t i = 0; i < listeners.size(); ++i)
                listeners[i]->OnItemsSwapped(destType, sourceSlot, destType, destSlot);
        } else {
            for (size_t i = 0; i < listeners.size(); ++i)
                listeners[i]->OnItemMoved(destType, sourceSlot, destType, destSlot);
        }
        return true;
    }
    // Stores the value before telling listeners and hands them the old one. Returns whether the
    // value changed; an equal value makes no calls.
    bool Set(uint32_t* field, uint32_t value, uint32_t what, uint32_t index) {
        const uint32_t previous = *field;
        *field = value;
        if (previous == value)
            return false;
        for (size_t i = 0; i < listeners.size(); ++i)
            listeners[i]->OnStatChanged(what, index, previous);
        return true;
    }

    IFloorOwner* owner;
    // Not owned, and there is no way to unregister, so a listener must live as long as messages
    // are applied.
    std::vector<IFloorNotify*> listeners;
    std::unordered_map<uint32_t, std::unique_ptr<FloorItem>> items;
    // Points to items owned by the map above; null marks an empty slot.
    std::vector<FloorItem*> slots;
    uint32_t earned[ATTRIBUTES] = {};
    uint32_t attributeMax[ATTRIBUTES] = {};
    uint32_t effective[ATTRIBUTES] = {};
    uint32_t effectiveNotified[ATTRIBUTES] = {};
    uint32_t level = 1, experience = 0, endurance = 50, enduranceMax = 100;
    float health = 500, healthMax = 1000, decaying = 0, decayingMax = 100;
};

// Owner and counter are declared before the model, which keeps bare pointers to both, so they
// outlive it.
void StreamFloor(benchmark::State& state) {
    BenchPlatformStartup();
    CFloorOwner owner;
    CFloorCounter counter;
    CFloorModel model(&owner);
    model.Register(&counter);
    RunStream(state, [&](uint16_t id, const void* record) { return model.Apply(id, record); });
}

}  // namespace

BENCHMARK(StreamOwn)->Name("CharInvStats/Stream/Vl");
BENCHMARK(StreamPeer)->Name("CharInvStats/Stream/Peer");
// StreamOwn is registered a second time so that each pair has its own Vl and Peer entry under one
// name.
BENCHMARK(StreamOwn)->Name("CharInvStats/StreamVsFloor/Vl");
BENCHMARK(StreamFloor)->Name("CharInvStats/StreamVsFloor/Peer");
