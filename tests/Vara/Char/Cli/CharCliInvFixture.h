/*
 * Surrounds a real CInventory with replaceable neighbours, so a test can drive it without a
 * character or a connection. The inventory asks the owner for state, takes items from the store,
 * hands requests to the packing sender and reports changes to the recorder. CInvTest ties these
 * together: SetUp fills the store with definitions and builds the inventory, and TearDown drops it
 * before the neighbours go. A test then compares the recorder's lines or the sender's bytes with
 * literal values. Both collect until they are emptied, so what an earlier step left must be taken
 * first when only the next step matters.
 */
#pragma once
// A character stand-in for the components (owner, clock, account values and
// configuration), a sender that packs each request to its wire bytes, and a
// listener that writes every inventory notification as a line of text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"
#include "tests/Support/TestLines.h"

namespace CharClient {

// Getters answer straight from the public fields, so a test changes a field and the next question
// the inventory asks sees the new value. Calls that report something are appended to a vector in
// the order they arrive. GetConfig returns a reference to the member, so the owner must outlive
// whoever keeps it.
class CFakeOwner : public IComponentOwner {
public:
    CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return player; }
    bool IsMonster() const override { return !player; }
    bool IsFinalized() const override { return finalized; }
    const CComponentConfig& GetConfig() const override { return config; }
    uint32_t GetStorageTabCount() const override { return tabs; }
    uint32_t GetUnlockedVipRows() const override { return vipRows; }
    bool IsVipActive() const override { return vipActive; }
    uint32_t GetAccountSharedSlotCount() const override { return sharedSlots; }
    uint16_t GetBagState() const override { return bagState; }
    void SetBagState(uint16_t state) override { bagState = state; }
    void OnLevelChanged(uint32_t level) override { levels.push_back(level); }
    void OnExperienceChanged(uint32_t previous, uint32_t experience, uint32_t) override {
        experienceLog.push_back({previous, experience});
    }
    void OnInventoryTimer(bool running, float period) override { timer.push_back({running, period}); }
    void PostChatText(uint32_t channel, uint32_t textId, uint32_t number, uint32_t itemDefId) override {
        chat.push_back({channel, textId, number, itemDefId});
    }
    CInventory* GetInventory() override { return inventory; }
    uint32_t GetTimeMs() const override { return timeMs; }
    uint32_t GetAgentWorldTimeMs() const override { return worldMs; }

    bool player = true;
    bool finalized = true;
    bool vipActive = false;
    uint32_t tabs = 1, vipRows = 0, sharedSlots = 0;
    uint16_t bagState = 0;
    uint32_t timeMs = 100000, worldMs = 50000;
    CComponentConfig config;
    CInventory* inventory = nullptr;
    std::vector<uint32_t> levels;
    std::vector<std::pair<uint32_t, uint32_t>> experienceLog;
    std::vector<std::pair<bool, float>> timer;
    std::vector<std::vector<uint32_t>> chat;
};

// Packs every request with the module's field lists, as the game connection would.
class CPackingSender : public IRequestSender {
public:
    // The first two bytes of a record are its message id, and that id picks the field list. The
    // size check catches a record struct that no longer matches its list before packing reads past
    // it. ASSERT_TRUE leaves only this function, so after a failure nothing is appended and the
    // test goes on.
    void SendRecord(const void* record, uint32_t bytes) override {
        uint16_t id = 0;
        std::memcpy(&id, record, 2);
        MsgFieldDef* def = InvMsgFindDef(id, true);
        ASSERT_TRUE(def) << "request " << id;
        ASSERT_EQ(InvMsgRecordBytes(id, true), bytes);
        TArray<uint8_t> buffer;
        uint32_t packed = 0;
        const uint8_t* data = MsgPackToBuffer(&buffer, def, bytes, record, &packed);
        ASSERT_TRUE(data);
        // The packed bytes belong to the local buffer, so they are copied out before it goes. sent
        // and ids grow together and share their indexes.
        sent.emplace_back(data, data + packed);
        ids.push_back(id);
    }
    std::vector<std::vector<uint8_t>> sent;
    std::vector<uint16_t> ids;
};

// Decodes the moves (message 59) sent: item id, quantity, type, slot.
inline std::vector<std::vector<uint32_t>> DecodeMoves(const CPackingSender& sender) {
    std::vector<std::vector<uint32_t>> moves;
    for (const auto& bytes : sender.sent) {
        // The id is little-endian, so 59 is the bytes 59, 0. Other requests are passed over, which
        // lets a test mix moves with them.
        if (bytes.size() < 2 || bytes[0] != 59 || bytes[1] != 0)
            continue;
        // The decoded record may lie in this buffer, so the buffer has to live until the fields
        // are copied into moves.
        TArray<uint8_t> buffer;
        const auto* rec = static_cast<const InvReq59*>(
            MsgUnpackFromBuffer(&buffer, InvMsgFindDef(59, true), static_cast<uint32_t>(bytes.size()), bytes.data()));
        // A body that fails to decode adds no entry, so it shows up as a missing move in the
        // caller's comparison.
        if (rec)
            moves.push_back({rec->itemId, rec->quantity, rec->destLocationType, rec->destSlot});
    }
    return moves;
}

// One line per notification, in order of arrival, so comparing the lines checks the sequence as
// well as the values.
class CInvRecorder : public IInventoryNotify, public CTestLines {
public:
    void OnItemAdded(CCharacter*, CInvItem* item, uint32_t type, uint32_t slot, uint32_t quiet) override {
        Log("added %u %u %u %u", item->GetId(), type, slot, quiet);
    }
    void OnOverflowChanged(CCharacter*, bool has) override { Log("overflow %u", has); }
    void OnItemEquipped(CCharacter*, uint32_t slot) override { Log("equipped %u", slot); }
    void OnItemsSwapped(CCharacter*, uint32_t st, uint32_t ss, uint32_t dt, uint32_t ds) override {
        Log("swapped %u %u %u %u", st, ss, dt, ds);
    }
    void OnItemMoved(CCharacter*, uint32_t st, uint32_t ss, uint32_t dt, uint32_t ds) override {
        Log("moved %u %u %u %u", st, ss, dt, ds);
    }
    void OnItemRemoved(CCharacter*, CInvItem* item, uint32_t type, uint32_t slot) override {
        Log("removed %u %u %u", item->GetId(), type, slot);
    }
    void OnBagChanged(CCharacter*, CInvItem* bag, uint32_t index) override {
        // An emptied bag slot arrives as a null bag and is written as id 0.
        Log("bag %u %u", bag ? bag->GetId() : 0, index);
    }
    void OnBagSlotCountChanged(CCharacter*, uint32_t old, uint32_t now) override { Log("bagcount %u %u", old, now); }
    void OnUnlockBitChanged(CCharacter*, uint32_t bit, bool value) override { Log("unlock %u %u", bit, value); }
    void OnInventoryCapacityChanged(CCharacter*, uint32_t old) override { Log("capacity %u", old); }
    void OnAccountSlotCountChanged(CCharacter*, uint32_t count) override { Log("account %u", count); }
    void OnSharedSlotCountChanged(CCharacter*, uint32_t old) override { Log("shared %u", old); }
    void OnActiveWeaponSetChanged(CCharacter*, uint32_t m, uint32_t o) override { Log("activeset %u %u", m, o); }
    void OnSelectedWeaponSetChanged(CCharacter*, uint32_t m, uint32_t o) override { Log("selectedset %u %u", m, o); }
    void OnActiveOutfitChanged(CCharacter*, uint32_t old) override { Log("outfit %u", old); }
    void OnEquipmentSlotAffected(CCharacter*, uint32_t slot) override { Log("affected %u", slot); }
    void OnItemUnequipped(CCharacter*, CInvItem* item, uint32_t slot) override {
        Log("unequipped %u %u", item->GetId(), slot);
    }
    void OnInventoryAcknowledged(CCharacter*) override { Log("ack"); }
    void OnSalvageAllSelectionChanged(CCharacter*) override { Log("salvageall"); }
    void OnInventoryDestroyed(CCharacter*) override { Log("destroyed"); }


private:
    // The line is the format's first word and the arguments, spaced as
    // the format shows them ("added %u %u" gives "added 1 2").
    template <class... A>
    void Log(const char* format, A... args) {
        // strcspn gives the length up to the first space, or the whole length when there is none,
        // as for "ack". The %u marks are not interpreted: the number of arguments decides how many
        // values follow, and a bool becomes 0 or 1.
        std::string line(format, std::strcspn(format, " "));
        ((line += " " + std::to_string(static_cast<unsigned>(args))), ...);
        lines.push_back(line);
    }
};

// An inventory of a player character with items from a store; the recorder
// is registered and unregisters before the inventory goes.
class CInvTest : public testing::Test {
protected:
    // The ring and the gem get the same value of 50 in SetUp, so a sort by value needs a further
    // rule to order them.
    static constexpr uint32_t DEF_BAG = 1, DEF_SWORD = 2, DEF_ORE = 3, DEF_GREATSWORD = 4, DEF_RING = 5,
                              DEF_GEM = 6;

    void SetUp() override {
        CInvItemDef* bag = store.AddDef(DEF_BAG, ItemType::BAG);
        bag->bagSize = 20;
        store.AddDef(DEF_SWORD, ItemType::WEAPON)->value = 10;
        CInvItemDef* ore = store.AddDef(DEF_ORE, ItemType::CONSUMABLE);
        ore->stackable = true;
        ore->quickslot = 2;
        store.AddDef(DEF_GREATSWORD, ItemType::WEAPON)->twoHanded = true;
        store.AddDef(DEF_RING, ItemType::TRINKET)->value = 50;
        store.AddDef(DEF_GEM, ItemType::TRINKET)->value = 50;
        Make();
    }
    void TearDown() override { Drop(); }

    // A test that changes the owner's configuration calls Drop, edits it and calls Make again.
    // Store, sender and recorder are kept across that, with whatever they already hold.
    void Make() {
        held = std::make_unique<CInventory>(&owner, &store, &sender);
        inv = held.get();
        owner.inventory = inv;
        inv->RegisterNotify(&rec, u"Test");
    }
    // Returning early when there is no inventory lets a test call Drop itself and still pass
    // through TearDown. The owner's pointer is cleared too, or it would point at the destroyed
    // inventory.
    void Drop() {
        if (!inv)
            return;
        inv->UnregisterNotify(&rec, u"Test");
        held.reset();
        inv = nullptr;
        owner.inventory = nullptr;
    }

    // Gives null when the store has no such definition, so the definition must be added first.
    CInvItem* Item(uint32_t id, uint32_t def, uint32_t quantity = 1) { return store.CreateItem(id, def, quantity); }
    // Bags 0..count-1 of 20 slots, with ids 900 + index.
    void GiveBags(uint32_t count) {
        // With 20 slots each, bag i covers inventory slots i * 20 to i * 20 + 19; bag 2 starts at
        // slot 40.
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_TRUE(inv->SetBag(i, Item(900 + i, DEF_BAG)));
        // Drops the lines the bags caused, so the test's first Take holds only its own steps.
        rec.Take();
    }

    // Members are destroyed in reverse order, so held, declared after the four objects the
    // inventory is given, goes before them. Keep it below them.
    CFakeOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    CInvRecorder rec;
    std::unique_ptr<CInventory> held;
    CInventory* inv = nullptr;
};

}  // namespace CharClient
