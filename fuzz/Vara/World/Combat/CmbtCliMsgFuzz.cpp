// Arbitrary runs of combat messages (535-541) through the world dispatcher
// against three gadget combatants and a content pack of buff skills (status
// keys, the suppressor, conditions, self-only and hide-on-hostile buffs):
// every removal a listener hears follows an addition of that buff, every
// buff is found by its id and its skill, and the value list stays sorted.

#include <cstdlib>
#include <memory>
#include <set>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/World/Combat/CmbtCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Vara/World/Combat/CmbtFakes.h"

namespace {

using namespace CmbtTest;

constexpr uint32_t PACK_FILE_ID = 7300;
// Check sums buffs over exactly these ids, 1 to 8, so a skill added to the pack in WriteSkills
// needs SKILLS raised too, or its buffs go uncounted and the totals differ.
constexpr uint32_t FIRST_SKILL = 1;
constexpr uint32_t SKILLS = 8;
constexpr uint32_t FIRST_AGENT = 1;
constexpr uint32_t AGENTS = 3;

WldFuzz::CFamily s_family;

// Checks what one combatant's listener hears: the visible buffs it was told of.
class CBalance final : public ICombatantNotify {
public:
    // A set insert fails when the id is already present, so a second addition without a removal in
    // between aborts.
    void OnBuffAdded(ICombatant*, const BuffData& b) override {
        if (!m_shown.insert(b.buffId).second)
            std::abort();
    }
    // Erase returns 0 for an id that was not shown, which catches both a removal without an
    // addition and a repeated removal.
    void OnBuffRemoved(ICombatant*, const BuffData& b) override {
        if (!m_shown.erase(b.buffId))
            std::abort();
    }
    // The listener sits in the static s_gadgets and outlives each combatant, so it only
    // unsubscribes here and frees nothing.
    void OnCombatantDestroyed(ICombatant* c) override { c->RemoveCombatantNotify(this); }
    void Clear() { m_shown.clear(); }

private:
    std::set<uint32_t> m_shown;
};

struct CGadget {
    std::unique_ptr<CFakeCombatant> combatant;
    CBalance balance;
};
CGadget s_gadgets[AGENTS];

// Puts the pack through the default archive because the content context loads by file path: write
// under the fixed id, flush, turn the id into a path, then load. The skills mix the cases on
// purpose: 3 and 6 both use the suppressor key, but only 6 is a condition, and 8 combines both
// visibility flags.
void WriteSkills() {
    CContentPackBuilder pack(0);
    AddSkills(&pack, {
                         {1},
                         {2, true, 0, 20, CMBT_BUFF_CATEGORY_CONDITION},
                         {3, true, 0, CMBT_STATUS_KEY_SUPPRESSOR, 0},
                         {4, true, CMBT_BUFF_FLAG_SELF_ONLY, 30, 0},
                         {5, true, CMBT_BUFF_FLAG_HIDE_ON_HOSTILE, 20, 0},
                         {6, true, 0, CMBT_STATUS_KEY_SUPPRESSOR, CMBT_BUFF_CATEGORY_CONDITION},
                         {7, false},
                         {8, true, CMBT_BUFF_FLAG_HIDE_ON_HOSTILE | CMBT_BUFF_FLAG_SELF_ONLY, 21,
                          CMBT_BUFF_CATEGORY_CONDITION},
                     });
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    FileGetDefaultArchive()->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    FileGetDefaultArchive()->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

// Gives the long-lived agents new combatants for each input. s_gadgets owns them; Gadgets() holds
// only raw pointers.
void MakeGadgets() {
    for (uint32_t i = 0; i < AGENTS; ++i) {
        CAgent* agent = AgentGet(FIRST_AGENT + i);
        // Ids still shown at the end of the previous input must go, or the first addition reusing
        // one, such as buff 1, would look like a duplicate and abort.
        s_gadgets[i].balance.Clear();
        s_gadgets[i].combatant = std::make_unique<CFakeCombatant>(agent, 10 + i);
        s_gadgets[i].combatant->AddCombatantNotify(&s_gadgets[i].balance);
        Gadgets()[FIRST_AGENT + i] = s_gadgets[i].combatant.get();
    }
    // The last is hostile: its hide-on-hostile buffs stay hidden.
    s_gadgets[AGENTS - 1].combatant->Attitude(CMBT_ATTITUDE_HOSTILE);
}

// Compares separate views of the same buffs. The per-skill counts must add up to the total, so a
// buff filed under no skill or under two is caught.
void Check(const CBuffManager& buffs) {
    unsigned bySkill = 0;
    for (uint32_t id = FIRST_SKILL; id < FIRST_SKILL + SKILLS; ++id)
        bySkill += buffs.CountBuffsOfSkill(ContentContext()->GetSkillDef(id));
    if (bySkill != buffs.GetBuffCount())
        std::abort();
    unsigned cursor = 0;
    unsigned visible = 0;
    while (const BuffData* data = buffs.NextVisibleBuff(&cursor)) {
        const CBuffInstance* found = buffs.GetBuff(data->buffId);
        // Compares addresses, so the lookup must return the very record the walk gave, not an
        // equal copy. The bound also ends a walk whose cursor stops advancing: with two buffs, a
        // third result aborts.
        if (!found || &found->GetData() != data || ++visible > buffs.GetBuffCount())
            std::abort();
    }
    // Equal neighbouring keys pass; only a descending pair, such as 7 before 5, aborts.
    const TArray<CombatValueEntry>& values = buffs.GetValues();
    for (unsigned i = 1; i < values.Count(); ++i)
        if (values[i - 1].key > values[i].key)
            std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // agent, source, skill, buff, duration, input, active
    seeds.Add(WldFuzz::Concat({Step(f.Selector(536), {1, 2, 2, 1, 100, 3, 0}), Step(f.Selector(536), {1, 0, 3, 2, 100, 0, 1}),
                               Step(f.Selector(535), {1, 1}), Step(f.Selector(537), {1, 2, 50}),
                               Step(f.Selector(536), {1, 0, 2, 3, 100, 0, 1}), Step(f.Selector(539), {1, 0, 2}),
                               Step(f.Selector(538), {1, 0, 2})}));
    // Both 536 steps target agent 3, the hostile one, with hide-on-hostile skills 5 and 8. They
    // share buff id 9, so the second addition meets an id already used.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(540), {2, 7, 2, 5, 0, 0, 0xC0, 0x3F, 0x7F, 0, 0, 0x80, 0x3F}),
                               Step(f.Selector(540), {2, 8, 1, 5, 0, 0, 0, 0x40}), Step(f.Selector(541), {2, 7}),
                               Step(f.Selector(536), {3, 1, 5, 9, 100, 0, 1}), Step(f.Selector(536), {3, 1, 8, 9, 100, 0, 1}),
                               Step(f.Selector(538), {3, 0, 8})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, 535, 541);
    chartest::AgentsStart();
    WriteSkills();
    for (uint32_t i = 0; i < AGENTS; ++i)
        chartest::CreateKeyframed(FIRST_AGENT + i, AGENT_TYPE_GADGET);
    // Agent 4 exists but never gets an entry in Gadgets(), so messages can also name an agent that
    // has no combatant.
    chartest::CreateKeyframed(FIRST_AGENT + AGENTS, AGENT_TYPE_GADGET);  // without combatant
    CombatClientSetGadgetLookup(&FindGadget);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeGadgets();
    WldFuzz::RunFamily(s_family, data, size);
    // The listeners abort during the run itself; this pass looks only at the state left at its
    // end.
    for (CGadget& gadget : s_gadgets)
        Check(*gadget.combatant->Manager());
    // Each input starts from combatants without buffs.
    Gadgets().clear();
    // The table of raw pointers is emptied first, so it never refers to a destroyed combatant.
    for (CGadget& gadget : s_gadgets)
        gadget.combatant.reset();
    return 0;
}
