// A dye session fed random sequences: equipment put on and taken off (the
// inventory's notifications), item dyes and the outfit changing under the
// session, dyes unlocked by the character client, the brush, erase mode,
// painting, previews, locks, applies, reverts, the composite detached and
// attached again; the session moved between that equipment and the game's
// own source (the controlled character's inventory and wardrobe), whose
// outfit and glider skin the server's wardrobe messages equip, take off and
// dye while the session listens. Nothing may crash; a revert leaves every
// working dye equal to the applied one and ends the preview; a session over
// the game's source starts from the wardrobe's outfit and glider dyes and
// follows them; an item's new dyes, which the item tells its listeners,
// settle it; every armour request names an item that was equipped in one of
// the first six dyeable slots.
//
// Input: one byte of operation, then its argument bytes, repeated.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Services/DyeManager/DmManager.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Vara/Ui/Services/DyeSessionFake.h"

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

constexpr uint32_t HERO = 40;

// The character client with the controlled player and the dye content, made
// once for the whole run.
class CDyeWorld final : public CharCliContentTest {
public:
    bool Start() {
        CfgTableStartup();
        SetUp();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        Ui::UiSetHooks(hooks);
        DyeTestWriteDyes(m_content, true);
        CharClient::CharSetWardrobeContent(&m_wardrobe);
        if (!LoadContent() || !JoinLocalPlayer(1, HERO))
            return false;
        dyes = &Context()->GetControlledPlayer()->GetDyeMgr();
        wardrobe = &Context()->GetControlledCharacter()->GetWardrobeMgr();
        return true;
    }
    // The game server's messages to the client.
    void Send(const std::string& messages) { (void)Feed(messages); }
    void TestBody() override {}
    CharClient::CDyeMgr* dyes = nullptr;
    CharClient::CWardrobeMgr* wardrobe = nullptr;

private:
    CDyeWardrobe m_wardrobe;
};

CDyeWorld* s_world = nullptr;

// Over the game's source the wardrobe skin's applied dyes are the glider
// skin's (none without one); over the equipment alone there is none.
void CheckWardrobeSkin(const Ui::CDyeLayout& layout, bool ownSource) {
    uint32_t glider[Ui::DYE_COLOR_SLOTS] = {};
    if (ownSource && s_world->wardrobe->GetEquippedGliderSkin())
        s_world->wardrobe->GetGliderDyes(glider);
    for (uint32_t color = 0; color < Ui::DYE_COLOR_SLOTS; ++color)
        Check(layout.GetAppliedDye(Ui::CHAR_DYEABLE_SLOT_WARDROBE_SKIN, color) == glider[color]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Equip two items, paint, preview, apply, revert, unequip.
        seeds.Add(FuzzBytes{0, 0x20, 5, 2, 0, 0x21, 3, 3, 2, 3, 3, 0, 1, 4, 5, 2, 6, 8, 3, 5, 0, 1, 0});
        seeds.Add(FuzzBytes{11, 1, 9, 1, 2, 4, 3, 17, 1, 7, 12, 13, 0, 0x22, 2, 4, 3, 0, 0, 6});
        // The server equips and dyes the outfit; the session moves to the
        // game's source, paints and applies the outfit and reverts; the
        // outfit swapped, taken off and its dyes cleared; back to the
        // equipment.
        seeds.Add(FuzzBytes{17, 1, 0, 18, 0, 3, 4, 5, 16, 1, 0, 2, 4, 0, 9, 1, 0, 3, 17, 1, 7, 0, 0, 8, 0, 0,
                            17, 1, 1, 16, 1, 0, 17, 0, 0, 18, 1, 0, 16, 0, 0});
        // Over the game's source: an unavailable outfit, a refused one and the
        // server's dyes while the outfit slot is previewed, then the composite
        // attached again and the outfit applied.
        seeds.Add(FuzzBytes{16, 1, 0, 17, 1, 2, 17, 1, 3, 9, 1, 0, 4, 17, 0, 18, 0, 13, 13, 13, 17, 2, 0,
                            5, 17, 0, 13, 1, 0, 7, 0, 0});
        // The glider skin equipped and dyed under a session over the game's
        // source, painted in its mode, then taken off; an item's own word
        // settles it after an apply.
        seeds.Add(FuzzBytes{16, 1, 0, 19, 1, 0, 20, 5, 6, 9, 2, 0, 3, 18, 1, 19, 0, 0, 16, 0, 0, 0, 0x20, 5, 2,
                            12, 3, 0, 2, 3, 0, 3, 0, 0, 6, 0, 0, 14, 0, 3});
    });
    s_world = new CDyeWorld;
    Check(s_world->Start());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzReader in(data, size);
    Ui::CDyeManager* manager = Ui::DyeManagerGet();
    auto source = std::make_unique<CLayoutSource>();
    source->store.AddDef(CLayoutSource::ARMOR_DEF, CharClient::ItemType::ARMOR);
    manager->SetLayoutSource(source.get());
    manager->Initialize();
    int composite = 0;
    manager->SetPreviewComposite(&composite);
    manager->Activate();
    Ui::CDyeLayout& layout = manager->GetLayout();
    // The items that went into the armour's dyeable slots (0 to 5).
    std::set<uint32_t> armourItems;
    std::set<uint32_t> unlocked;
    bool ownSource = false;  // the session reads the game's own source

    for (int steps = 0; in.More() && steps < 200; ++steps) {
        const uint8_t op = in.Byte() % 21;
        const uint8_t a = in.Byte(), b = in.Byte();
        switch (op) {
        case 0: {  // an armour item put on: its id, equipment slot, dye
            const uint32_t id = 0x20 + a % 32, slot = b % 24;
            if (source->store.FindItem(id))
                break;
            CharClient::CInvItem* item = source->store.CreateItem(id, CLayoutSource::ARMOR_DEF, 1);
            const uint32_t dye = in.Byte() % (DYE_TEST_LAST + 2);
            source->dyes[id] = {dye, dye, 0, dye};
            if (source->inventory.AddToEquipment(item, slot) && Ui::DyeEquipSlotToDyeableSlot(slot) < 6)
                armourItems.insert(id);
            break;
        }
        case 1:  // an item taken off
            if (CharClient::CInvItem* item = source->store.FindItem(0x20 + a % 32))
                source->inventory.RemoveFromEquipment(item);
            break;
        case 2: if (const void* dye = Ui::DyeFind(a % (DYE_TEST_LAST + 2))) manager->SetCurrentDye(dye); break;
        case 3: layout.Paint(a % 21, b % 5); break;
        case 4: layout.PreviewPaint(a % 21, b % 5); break;
        case 5: layout.EndPreview(a % 21, b % 5); break;
        case 6: manager->ApplyArmorIfChanged(); break;
        case 7:  // the outfit, or the wardrobe skin beside it
            if (a & 1)
                manager->ApplyWardrobeSkinIfChanged();
            else
                manager->ApplyOutfitIfChanged();
            break;
        case 8:
            layout.Revert();
            Check(!layout.IsPreviewing());
            for (uint32_t slot = 0; slot < Ui::CHAR_DYEABLE_SLOTS; ++slot)
                for (uint32_t color = 0; color < Ui::DYE_COLOR_SLOTS; ++color)
                    Check(layout.GetDye(slot, color) == layout.GetAppliedDye(slot, color));
            break;
        case 9: layout.SetMode(a % 4); break;
        case 10: if (a & 1) manager->SetEraseMode(); else manager->ClearEraseMode(); break;
        case 11:  // the outfit: none, present, refused
            if (a % 3 == 0)
                source->outfit.reset();
            else
                source->outfit = {{b % 14u, 1, b % 5u, 2}};
            source->outfitRefused = a % 3 == 2;
            break;
        case 12:  // a dye unlocked by the character client (ids past the content's too)
            s_world->dyes->UnlockDye(a % 40);
            break;
        case 13:  // the composite detached, then attached again
            manager->SetPreviewComposite(nullptr);
            Check(!manager->IsActive());
            manager->SetPreviewComposite(&composite);
            manager->Activate();
            break;
        case 14: {  // the server's new dyes of an item: it tells its listeners, and its inventory when worn
            const uint32_t id = 0x20 + a % 32;
            if (!source->dyes.count(id))
                break;
            source->dyes[id][b % 4] = b % 14;
            source->ColorsChanged(id);
            CharClient::CInvItem* item = source->store.FindItem(id);
            if (item && item->GetNotify())
                item->RaiseNotify(CharClient::INV_ITEM_NOTIFY_COLORS, id);
            Check(!layout.IsPending(id));
            break;
        }
        case 15: layout.SetLocked(a & 1); break;
        case 16: {  // the session moves to the game's own source or back to the equipment above
            const bool own = ownSource = a & 1;
            manager->SetPreviewComposite(nullptr);
            manager->SetLayoutSource(own ? nullptr : source.get());
            manager->SetPreviewComposite(&composite);
            manager->Activate();
            Check(manager->IsActive());
            uint32_t outfit[Ui::DYE_COLOR_SLOTS] = {};
            if (own && s_world->wardrobe->GetEquippedOutfit())
                s_world->wardrobe->GetOutfitDyes(outfit);
            else if (!own && source->outfit)
                std::copy(source->outfit->begin(), source->outfit->end(), outfit);
            for (uint32_t color = 0; color < Ui::DYE_COLOR_SLOTS; ++color)
                Check(layout.GetAppliedDye(Ui::CHAR_DYEABLE_SLOT_OUTFIT, color) == outfit[color]);
            CheckWardrobeSkin(layout, own);
            break;
        }
        case 17:  // the server takes the outfit off or equips one (22 unavailable, 23 refused)
            if (a % 3 == 0)
                s_world->Send(MsgPeerWriter(297).Packed(HERO));
            else
                s_world->Send(MsgPeerWriter(296).Packed(HERO).Word(static_cast<uint16_t>(20 + b % 5)));
            break;
        case 18: {  // the server's outfit dyes, or their clearing
            if (a & 1) {
                s_world->Send(MsgPeerWriter(295).Packed(HERO));
                break;
            }
            const uint16_t c = in.Byte() % 14, d = in.Byte() % 14;
            s_world->Send(MsgPeerWriter(294).Packed(HERO).Word(b % 14).Word(c).Word(b % 3 ? c : 0).Word(d));
            break;
        }
        case 19:  // the server's glider skin: the wardrobe's one, an unknown one (none), or none
            s_world->Send(MsgPeerWriter(179).Packed(HERO).Word(
                static_cast<uint16_t>(a % 3 == 0 ? 0 : a % 3 == 1 ? CDyeWardrobe::GLIDER_SKIN : 49)));
            CheckWardrobeSkin(layout, ownSource);
            break;
        case 20:  // the server's glider dyes; a session over the game's source reads them
            s_world->Send(MsgPeerWriter(180).Packed(HERO).Word(a % 14).Word(b % 14).Word(0).Word(a % 5));
            CheckWardrobeSkin(layout, ownSource);
            break;
        default: break;
        }
        // Only armour items that were sent wait, each once.
        Check(layout.GetPendingCount() <= armourItems.size());
        for (uint32_t id = 0x20; id < 0x40; ++id)
            Check(!layout.IsPending(id) || armourItems.count(id));
    }
    // Armour requests: 55, then per item four dyes and the item, each one
    // byte; every item is one that went into an armour slot.
    for (const std::vector<uint8_t>& request : source->sender.sent) {
        if (request.empty() || request[0] != 55)
            continue;
        for (size_t i = 6; i < request.size(); i += 5)
            Check(armourItems.count(request[i]) != 0);
    }
    manager->Shutdown();
    manager->SetPreviewComposite(nullptr);
    manager->SetLayoutSource(nullptr);
    manager->ClearAllNew();
    // Each input starts with no outfit; the lines the refused messages
    // logged go, so the run's memory stays flat.
    s_world->Send(std::string(MsgPeerWriter(297).Packed(HERO)) + std::string(MsgPeerWriter(295).Packed(HERO)) +
                  std::string(MsgPeerWriter(179).Packed(HERO).Word(0)) +
                  std::string(MsgPeerWriter(180).Packed(HERO).Word(0).Word(0).Word(0).Word(0)));
    CLogCapture::Take();
    return 0;
}
