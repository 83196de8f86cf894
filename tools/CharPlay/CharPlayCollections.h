#pragma once
// The account collection steps of vl2-charplay: the content they need
// (unlock bounds, a material collection, a recipe, transformations, a
// wardrobe), what the controlled player's unlock, wallet, storage, crafting
// and transformation managers and its character's wardrobe report (printed
// as "collections:" lines) and the requests of their panels: summon a
// minipet, deposit materials, craft, equip and dye an outfit. The
// interface's dye manager, achievement manager and story journal data run
// as the game starts them, over their own dye, achievement and quest
// records, their listeners printed: a dye session paints and applies
// armour, a watched achievement completes, the journal follows the active
// quest.

#include <cstdint>
#include <string>
#include <vector>

// A collection step; false when the name is not one (*ok: whether it held).
bool CharPlayCollectionsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printer leaves.
void CharPlayCollectionsStop();
