// Arbitrary bytes as a content pack, loaded as the content server's packs
// are, and every skill record in it read as the buff bar, its tooltip, the
// guild and WvW buttons' effect tooltips and the skill descriptions read a
// buff: its block, category and stacking, icon and name, its description
// entry and its modifiers, by slots and counts the bytes decide. A
// description found lies inside the content and names a text; the
// modifiers stay within the content's list limit; texts found end inside
// the arena. Nothing reads or writes outside the bytes and the arena.
//
// Seeds: the buff skills the content server writes (boons, conditions, the
// guild's and the WvW buff with their descriptions, bleeding's modifier).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Frame/WldContent.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Content/ContentFuzzSupport.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

FuzzBytes BuffPack() {
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    uint32_t records[24] = {};
    ContentSetFillBuffSkills(&pack, global, records);
    return ContentFuzzPackBytes(pack);
}

bool InArena(const void* at, uint32_t bytes) {
    const auto* p = static_cast<const uint8_t*>(at);
    return p >= ContentArenaBase() && ContentArenaRange(ContentArenaOffsetOf(p), bytes) == p;
}

void Read(const void* skill) {
    Ui::AgentStatus::AsBuffSkill shown{};
    const bool isBuff = Ui::AgentStatus::AsBuffSkillOf(skill, &shown);
    CombatClient::BuffRecord buff;
    if (CombatClient::CmbtSkillGetBuff(skill, &buff) != isBuff)
        __builtin_trap();
    if (shown.name)
        (void)StrLen(shown.name);
    const uint32_t* description = CombatClient::CmbtSkillGetBuffDescription(skill);
    if (description) {
        uint32_t textId = 0;
        std::memcpy(&textId, description, sizeof textId);
        if (!isBuff || !InArena(description, 4) || !textId)
            __builtin_trap();
        const TextCoded coded = ContentTextEncode(description);
        if (!coded.words || !coded.words[0])
            __builtin_trap();
    }
    const unsigned count = CombatClient::CmbtSkillGetModifierCount(skill);
    if (count > WldContent::LIST_MAX || (count && !isBuff))
        __builtin_trap();
    for (unsigned i = 0; i <= count && i < 64; ++i) {
        CombatClient::BuffModifier modifier{};
        const bool got = CombatClient::CmbtSkillGetModifier(skill, i, &modifier);
        if (i == count && got)
            __builtin_trap();
        if (got && modifier.skillFilter && !InArena(modifier.skillFilter, ContentSchema::SKILL_RECORD_BYTES))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UiFuzzStartup();
    ContentFuzzStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(BuffPack()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ContentFuzzEachRecord(data, size, Content::CONTENT_TYPE_SKILL, Read);
    return 0;
}
