// vl2-charplay's item text steps: names, tooltip bodies and link codes.

#include "tools/CharPlay/CharPlayItems.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Text/TextNotation.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsItemCharacter.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/MaterialIndex/ItemHelpers.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Gives coded text in its readable notation, narrowed for printf. Empty text becomes "(none)", so
// a missing name or tooltip still shows in the output.
std::string NotationOf(TextCoded coded) {
    if (coded.IsEmpty())
        return "(none)";
    TArray<char16_t> notation;
    TextNotationFormat(coded.words, 8192, &notation);
    return CharPlayNarrow(notation.Data(), notation.Count());
}

// The chat side while a code is made: keeps the code inserted.
struct CLinkCatcher final : Ui::IUiChatLinkTarget {
    // Each insertion replaces the one before, so after a call m_code holds the last code inserted.
    void InsertLinkCode(const char16_t* code, unsigned chars) override { m_code = CharPlayNarrow(code, chars); }
    // With no send target reported, a link can only be inserted, which is why SendLinkText does
    // nothing.
    bool HasSendTarget() override { return false; }
    void SendLinkText(const char16_t*) override {}
    std::string m_code;
};

// Fails before printing anything when there is no controlled character, inventory or item context.
// Past that check hero is known to be non-null, because the inventory was reached through it.
bool PrintTexts() {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* hero = characters ? characters->GetControlledCharacter() : nullptr;
    const CharClient::CInventory* inventory = hero ? hero->GetInventory() : nullptr;
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    if (!inventory || !items)
        return false;
    std::vector<const ItemClient::CItem*> held;
    // The context walks every item it knows, not just the hero's, so the inventory decides which
    // ones are kept.
    items->ForEachItem([&](const ItemClient::CItem* item) {
        if (inventory->ContainsItem(item))
            held.push_back(item);
    });
    // Ordering by id makes the output independent of the order in which the context walks its
    // items.
    std::sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->GetId() < b->GetId(); });
    CLinkCatcher catcher;
    // The catcher lives on this function's stack, so the target must be reset before the function
    // returns. Anyone adding an early return inside the loop has to reset it there too.
    Ui::UiChatLinkSetTarget(&catcher);
    for (const ItemClient::CItem* item : held) {
        std::printf("  items: item %u name %s\n", item->GetId(),
                    NotationOf(Ui::IsTextEncodeItemObjectNameDefault(item)).c_str());
        std::printf("  items: item %u tooltip %s\n", item->GetId(),
                    NotationOf(Ui::IsTextEncodeItemTooltipFor(item, hero)).c_str());
        // Without this, an item that inserts no code would be printed with the link of the item
        // before it; cleared, it shows as "[&]".
        catcher.m_code.clear();
        Ui::UiChatLinkInsertItemObject(item);
        std::printf("  items: item %u link [&%s]\n", item->GetId(), catcher.m_code.c_str());
        std::printf("  items: item %u preview %s, look shown %s\n", item->GetId(),
                    Ui::ItemCanPreviewOn(hero, item->GetDefRecord(), item->GetSkinDef()) ? "yes" : "no",
                    Ui::ItemAppearanceShown(item, hero, Ui::CItemCharacterAppearance(hero)) ? "yes" : "no");
    }
    Ui::UiChatLinkSetTarget(nullptr);
    // The wardrobe's groups of the content's skins.
    Ui::CSkinPoolCharacterWardrobe wardrobe(&hero->GetWardrobeMgr());
    // The pool is given the wardrobe's address, so the wardrobe is declared first and is destroyed
    // after the pool.
    Ui::CSkinDefPool pool(&wardrobe);
    Ui::SkinDefPoolAddContentSkins(&pool);
    std::vector<const Ui::SkinGroup*> armor, weapons;
    pool.GetArmorGroups(&armor);
    pool.GetWeaponGroups(&weapons);
    // Null and empty groups are skipped but keep their index: with groups 0 and 2 filled and 1
    // empty, the lines read group 0 and group 2.
    auto say = [](const char* kind, size_t index, const Ui::SkinGroup* group) {
        if (!group || group->skins.empty())
            return;
        std::printf("  items: wardrobe %s group %zu: %zu skin(s), %u unlocked, named %s\n", kind, index,
                    group->skins.size(), group->unlocked, NotationOf(group->name).c_str());
    };
    for (size_t i = 0; i < armor.size(); ++i)
        say("armor", i, armor[i]);
    for (size_t i = 0; i < weapons.size(); ++i)
        say("weapon", i, weapons[i]);
    // Which of the content's skins the hero may try on.
    const Content::CContext* content = ContentContext();
    // GetNext keeps its place in the cursor, which starts at 0 and must not be touched between
    // calls. The walk ends at the first null record, and without a content context it prints
    // nothing.
    uint32_t cursor = 0;
    while (const void* record = content ? content->GetNext(49, &cursor) : nullptr)
        std::printf("  items: skin %u preview %s\n", Ui::UiChatLinkRecordId(record),
                    Ui::SkinCanPreviewOn(hero, record) ? "yes" : "no");
    return true;
}

}  // namespace

// Given arguments, "item-texts" is not recognised: the call returns false and leaves *ok as it
// was.
bool CharPlayItemsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name == "item-texts" && n.empty()) {
        *ok = PrintTexts();
        return true;
    }
    return false;
}
