// Character notifications as servers send them, into a character's gear:
// items of any type and weapon type in any slot, equips, unequips, hidden
// flags, set and tool changes, buffs with any id, source and stack count,
// hits and deaths of any damage type, stuns and emotes of any kind, model
// events, movement-state changes and frames. Nothing may reach an
// assertion; the effect layer refuses now and then.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vara/AgentView/AvCharGear.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

using namespace AgentView;

namespace {

using CReader = CFuzzReader;

// Stands in for the effect layer: each effect made gets a fresh handle, kept in a list of live
// ones until it is stopped. Handles count up from 1, so 0 is free to mean that nothing was made.
class CFuzzEffects final : public IAvEffects {
public:
    // An odd first field finds no definition, and an even one gives 1 plus its low byte, so a
    // found definition is not 0. For example, 0x12 gives 19 and 0x13 gives 0.
    AvEffectDef FindDef(const Guid& guid) override { return guid.data1 & 1 ? 0 : 1 + (guid.data1 & 0xFF); }
    AvEffectDef FindConfiguredDef(uint32_t entry) override { return entry & 1; }
    // While refusal is on, callers get handle 0 and nothing joins the live list. Effects made
    // earlier stay alive.
    AvEffect Create(AvEffectDef, int32_t, uint32_t, uint32_t, uint32_t, float, uint32_t) override {
        if (refuse)
            return 0;
        alive.push_back(++next);
        return next;
    }
    // Erasing by value ignores a handle that is 0, unknown or already stopped, so repeated stops
    // do no harm.
    void Stop(AvEffect effect, uint32_t) override { std::erase(alive, effect); }
    void StopFade(AvEffect effect, float) override { std::erase(alive, effect); }
    bool IsAlive(AvEffect effect) override {
        for (AvEffect e : alive) {
            if (e == effect)
                return true;
        }
        return false;
    }
    // The exact opposite of IsAlive, so a handle that was never given out also counts as finished.
    bool IsFinished(AvEffect effect) override { return !IsAlive(effect); }
    bool Launch(AvEffect, uint32_t, uint64_t, uint64_t, uint32_t, uint32_t) override { return refuse; }
    uint64_t GetDefModelToken(AvEffectDef) override { return modelToken; }
    uint64_t modelToken = 0;

    // Switched by step 10 and kept until the next such step, so whole stretches of other steps run
    // with the effect layer refusing.
    bool refuse = false;
    AvEffect next = 0;
    std::vector<AvEffect> alive;
};

// Reference counting does nothing here because the model is a local of the run: a Release that
// deleted it would free stack memory.
class CFuzzModel final : public IAvModel {
public:
    void AddRef() override {}
    void Release() override {}
    bool IsLoaded() override { return true; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 1000.0f; }
};

constexpr uint32_t ITEMS = 16;
constexpr uint32_t SKILLS = 4;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Equip a sword and a back item, draw, a buff in two stacks, hits of
        // every damage type, frames.
        seeds.Add({0, 27, 2, 18, 5, 0, 1, 0, 1, 1, 0, 6, 1, 3, 1, 7, 0, 3, 1, 7, 0, 4, 0, 0, 4, 1, 1, 4, 2, 0,
                   4, 5, 1, 4, 8, 0, 4, 9, 0, 8, 20, 8, 20, 2, 27, 3, 0, 1, 8, 20});
        // Opens with step 0: slot 24, item 1, item type 18, weapon type 7, no wield code, skin
        // kind 0. The 5 after that starts a stun.
        seeds.Add({0, 24, 1, 18, 7, 0, 0, 5, 4, 0, 1, 5, 4, 1, 0, 6, 0, 7, 8, 9, 8, 40, 10, 1, 2, 6, 2});
    });
    return 0;
}

// Builds the gear and everything it points to afresh for each input, then lets the bytes choose up
// to 400 steps. A step usually changes the facts first and then sends the matching notification,
// so the handler meets the new state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    CFuzzEffects effects;
    AvSetEffects(&effects);
    CFuzzModel model;
    CAvPlainEquipModels models;
    AvItemDef defs[ITEMS];
    AvItem items[ITEMS];
    // One pair of entries shared by all sixteen definitions.
    AvWeaponEffectEntry auras[2] = {{3, 5, 0x5}, {7, 0, 0xA}};
    for (uint32_t i = 0; i < ITEMS; ++i) {
        defs[i].id = i + 1;
        // Items 4, 9 and 14 have no model file, which covers gear that has nothing to show.
        defs[i].modelFile = i % 5 == 4 ? nullptr : u"item.mdl";
        defs[i].weaponEffects = auras;
        defs[i].weaponEffectCount = 2;
        items[i].def = &defs[i];
    }
    // Skills keep pointers into these rows, and the facts keep pointers to the skills, so both
    // arrays must stay in place while the gear is in use.
    AvAttachEntry entries[SKILLS][3];
    AvCharSkillDef skills[SKILLS];
    CAvCharGear gear(nullptr, &models);
    AvGearFacts& facts = gear.Facts();
    for (uint32_t s = 0; s < SKILLS; ++s) {
        entries[s][0] = {1 + s, 1, Token64{"chest"}, s, 0};
        entries[s][1] = {2 + s, 2, Token64{}, 2, 2};
        entries[s][2] = {0, 1, Token64{}, 8, 8 + s};
        skills[s].id = 100 + s;
        // Skills 100 to 102 have a buff and 103 has none. The combat-only flag goes to the odd
        // ones, 101 and 103.
        skills[s].hasBuff = s != 3;
        skills[s].buffFlags = s & 1 ? AV_BUFF_FLAG_COMBAT_ONLY : 0;
        skills[s].entries = entries[s];
        skills[s].entryCount = 3;
        facts.skills.push_back(&skills[s]);
    }
    const AvModelAudioEntry audio[1] = {{0, 0, u"char.scr", {}}};
    facts.audioEntries = audio;
    facts.audioEntryCount = 1;
    // Step 3 uses this same 7 as the usual buff source, so most buffs there come from the
    // character itself.
    facts.agentId = 7;
    facts.model = &model;
    facts.player = true;
    // Attached only once skills, audio entries, agent id and model are in the facts.
    gear.Attach();
    CAvCharEffect& fx = gear.Effects();
    CAvCharEquipment& equipment = gear.Equipment();
    const float observer[3] = {0, 0, -300};
    uint32_t now = 1000;
    for (unsigned step = 0; in.More() && step < 400; ++step) {
        switch (in.Byte() % 13) {
        case 0: {  // an item of any type arrives in a slot
            // The slot may lie past the end of the slot array, and the check below then skips the
            // equip. The definition is rewritten even so, which can change the type of an item
            // already worn in another slot.
            const uint32_t slot = in.Byte() % 64, index = in.Byte() % ITEMS;
            defs[index].itemType = in.Byte() % 20;
            defs[index].weaponType = in.Byte() % 26;
            defs[index].wieldCode = in.Byte() & 1 ? u'b' : 0;
            defs[index].skinKind = in.Byte() % 8;
            if (slot < AV_EQUIP_SLOTS) {
                facts.slots[slot] = &items[index];
                equipment.OnEquipmentChanged(slot);
            }
            break;
        }
        case 1: {  // unequip
            const uint32_t slot = in.Byte() % AV_EQUIP_SLOTS;
            if (AvItem* item = facts.slots[slot]) {
                // Cleared before the notification, so the handler sees an empty slot and gets the
                // old item only as its argument.
                facts.slots[slot] = nullptr;
                equipment.OnUnequipped(item, slot);
            }
            break;
        }
        case 2: {  // weapon sets and hands
            // Both hands land in slots 24 to 35, and they may share one. A byte of 14 gives 24 + 2
            // = 26.
            facts.mainHandSlot = 24 + in.Byte() % 12;
            facts.offHandSlot = 24 + in.Byte() % 12;
            equipment.OnWeaponSetsSwapped(facts.mainHandSlot, facts.offHandSlot);
            equipment.OnWeaponSlotChanged(in.Byte() % 64);
            break;
        }
        case 3: {  // a buff, with any id, source and stack count
            // Ids run from 100 to 105, but only 100 to 103 are skills in the facts, so 104 and 105
            // test buffs nobody knows.
            const uint32_t id = 100 + in.Byte() % (SKILLS + 2);
            const AvBuff buff{id, in.Byte() % 3 ? 7u : in.Word()};
            if (in.Byte() & 1) {
                // Duplicates are kept: adding the same id twice is how a stack of two comes about.
                facts.buffs.push_back(buff);
                fx.OnBuffAdded(buff);
            } else {
                // Takes away one entry, the first with this id whatever its source. With 101 held
                // twice, one 101 remains.
                for (size_t i = 0; i < facts.buffs.size(); ++i) {
                    if (facts.buffs[i].skillId == id) {
                        facts.buffs.erase(facts.buffs.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
                }
                // Sent even when no such buff was held, so removals without an addition are
                // covered.
                fx.OnBuffRemoved(buff);
            }
            break;
        }
        case 4: {  // a hit, death or down of any damage type
            const uint32_t damage = in.Byte() % 12;
            // One value past the last skill stands for a hit without a skill: 4 passes null.
            const uint32_t skill = in.Byte() % (SKILLS + 1);
            fx.PlayHitEffects(skill < SKILLS ? &skills[skill] : nullptr, in.Byte(), in.Byte() & 1,
                              facts.slots[27] ? facts.slots[27]->def : nullptr, damage, in.Byte());
            fx.PlayDeathEffects(damage);
            fx.PlayDownedEffect(damage);
            fx.PlayKindGroupEffect(in.Byte() % 12);
            gear.Sound().OnHit(in.Byte(), nullptr, in.Byte(), static_cast<float>(in.Byte()));
            break;
        }
        case 5:  // stuns of any kind
            facts.controlled = in.Byte() & 1;
            fx.StartStun(in.Byte(), in.Byte() % 8);
            if (in.Byte() & 1)
                fx.StopStun();
            break;
        case 6:  // drawn state, transformation, armour set, tool
            gear.SetWeaponsDrawn(in.Byte() & 1);
            fx.OnTransformationChanged(in.Byte() & 1, in.Byte());
            // The facts still hold the set passed here; the new one is stored after the call.
            equipment.OnArmorSetChanged(facts.armorSet);
            facts.armorSet = in.Byte() % 5;
            facts.activeToolSlot = 34 + in.Byte() % 4;
            // Drawn apart from the slot stored above, so the two may disagree.
            equipment.OnActiveToolChanged(34 + in.Byte() % 3);
            break;
        case 7:  // movement state and medium changes
            fx.OnMovementStateChanged(in.Byte() % 12, in.Byte() % 4, in.Byte() % 12, in.Byte() % 4);
            facts.medium = in.Byte() % 3;
            // Going through a signed byte gives heights on both sides of zero: 200 becomes -56.
            facts.position.z = static_cast<float>(static_cast<int8_t>(in.Byte()));
            break;
        case 8:  // frames
            // Time only moves forward, by up to 1020 ms a step. Even 400 such steps stay far below
            // the range of 32 bits.
            now += in.Byte() * 4;
            gear.SetTimeMs(now);
            facts.timeOfDay.hour = static_cast<uint8_t>(in.Byte() % 24);
            facts.velocity[0] = static_cast<float>(in.Byte());
            gear.Advance(0.016f * (1 + in.Byte() % 8), observer, static_cast<float>(in.Word() % 2000000));
            break;
        case 9:  // model events and landings
            fx.OnModelEvent(Token64{uint64_t{in.Word()} | uint64_t{in.Word()} << 32});
            fx.OnLand();
            fx.OnKnockdown();
            break;
        case 10:  // the effect layer refuses, or not; emotes, prize, glider
            effects.refuse = in.Byte() & 1;
            fx.PlayEmote(in.Byte());
            fx.UpdatePrizeEffect(in.Byte() % 4, in.Byte() & 1);
            fx.SetPrizeVisible(in.Byte() & 1, in.Byte() & 1);
            effects.modelToken = in.Byte() & 1;
            {
                // Dye ids as the server sends them: any word, known or not.
                const uint32_t dyes[4] = {in.Word(), in.Word(), in.Word(), in.Word()};
                // The four words are read even when null is passed. The array ends with this
                // block.
                fx.StartGlider(in.Byte(), in.Byte() & 1 ? dyes : nullptr, in.Byte() & 1);
            }
            fx.SetConfiguredEffect(in.Byte() % 3, in.Byte() & 1);
            break;
        case 11:  // hidden flags, item changes, the model coming and going
            equipment.OnHiddenChanged(in.Byte() % 64, in.Byte() & 1);
            equipment.OnItemChanged(&items[in.Byte() % ITEMS], in.Byte());
            // A quarter of the byte values take the model away, and it stays away until a later
            // step of this kind.
            facts.model = in.Byte() % 4 ? &model : nullptr;
            // Begin and end draw their sockets separately, so an end can arrive for a socket that
            // never began.
            equipment.OnAttachPointBegin(g_avSocketNames[in.Byte() % AV_EQUIP_SOCKETS]);
            equipment.OnAttachPointEnd(g_avSocketNames[in.Byte() % AV_EQUIP_SOCKETS]);
            break;
        case 12:  // preloads, voice sets, mirrored animations and hand fades
            facts.controlled = in.Byte() & 1;
            fx.PreloadEffects(in.Byte() & 1);
            fx.OnSkillBarSlotChanged(in.Byte(), &skills[in.Byte() % SKILLS]);
            fx.OnSkillReplaced(&skills[in.Byte() % SKILLS], in.Byte() & 1 ? &skills[0] : nullptr);
            if (in.Byte() & 1)
                fx.UnloadSkillBarEffects();
            gear.Sound().SetVoiceSet(in.Byte() & 1 ? u"Guard" : nullptr);
            gear.Sound().PlayVoiceLine(Token64{in.Word()});
            gear.Sound().ResetCombat();
            equipment.MirrorAnimation({in.Word(), in.Word(), static_cast<float>(in.Byte()), -1.0f});
            (void)equipment.ApplyViewFadeToHands();
            break;
        }
    }
    // The registered layer is a local of this run, so the global pointer must be dropped before it
    // goes out of scope.
    AvSetEffects(nullptr);
    return 0;
}
