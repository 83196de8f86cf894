#pragma once
// The trait tests' content: three traits and two more, two buff skills, and
// the ranger's two trait lines, in a pack written to an archive of its own
// and loaded as the common set. The caller releases the archive (after
// ContentReleaseCommon) and shuts the job manager down.
//
// Quick Strike (11): tier 1, round (type 2), its own icon (Might's), name
// and text, a first fact of kind 1 naming the buff skill (buff block {0x10,
// 6, 0, 1}, two modifiers whose words start at 100, one effect entry).
// Plain (12): tier 0, nothing of its own, in no line. Borrowed (13): tier
// 2, icon (Bleeding's) and description from its first fact (kind 0). Alone
// (14): a kind-1 fact whose skill has no buff block. The ranger (4): line
// type 65 offers Quick Strike, line type 12 an empty entry, then Borrowed.
// Varied (15): tier 1, in no line, a kind-1 fact naming a second buff
// skill whose buff block lists two related skills (the first buff skill,
// then a blank skill).

#include <string>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/ContentServer/ContentSet.h"

namespace trait_test {

using namespace ContentSchema;
namespace BS = CharBuildSchema;

constexpr uint32_t PACK_FILE = 7131;
constexpr uint32_t RANGER = 4;
constexpr uint32_t TRAIT_STRIKE = 11, TRAIT_PLAIN = 12, TRAIT_BORROWED = 13, TRAIT_ALONE = 14, TRAIT_VARIED = 15;
constexpr uint32_t NAME_STRIKE = 9001, TEXT_STRIKE = 9002, NAME_BORROWED = 9003, TEXT_BORROWED = 9004;
// Icons of the generated interface art: Might's and Bleeding's.
constexpr uint32_t ICON_STRIKE = CONTENT_SET_ICON_MIGHT, ICON_BORROWED = CONTENT_SET_ICON_BLEEDING;
constexpr uint32_t LINE_TYPE_ART = 65, LINE_TYPE_NO_ART = 12;

inline IFileSystem* TraitTestWriteContent(const std::string& archivePath) {
    FileStartup();
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    const std::u16string path = TestWide(archivePath);
    unsigned error = 0;
    IFileSystem* archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                nullptr, nullptr, 1);
    if (!archive)
        return nullptr;
    FileSetDefaultArchive(archive);
    CContentPackBuilder pack(0);
    for (uint32_t type : {BS::CONTENT_TYPE_TRAIT, BS::CONTENT_TYPE_PROFESSION})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    auto description = [&](uint32_t name, uint32_t text) {
        const uint32_t at = pack.AddBytes(DESCRIPTION_BYTES);
        pack.SetU32(at + DESCRIPTION_NAME_TEXT, name);
        pack.SetU32(at + DESCRIPTION_TEXT, text);
        return at;
    };
    auto trait = [&](uint32_t id, uint32_t tier, uint32_t name) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(BS::CONTENT_TYPE_TRAIT, 0, nullptr, 0, id,
                                                                     nullptr, nullptr, TRAIT_DISPLAY_BYTES));
        pack.SetU32(at + BS::TRAIT_TIER, tier);
        pack.SetU32(at + TRAIT_NAME_TEXT, name);
        return at;
    };
    // The buff skill: buff block {0x10, 6, 0, 1} with two modifiers, one
    // effect entry.
    const uint32_t skill = pack.AddBytes(SKILL_RECORD_BYTES);
    pack.SetU32(skill + RECORD_TYPE, 47);
    const uint32_t buff = pack.AddBytes(CombatSchema::BUFF_BYTES);
    pack.SetU32(buff + CombatSchema::BUFF_FLAGS, 0x10);
    pack.SetU32(buff + CombatSchema::BUFF_STATUS_KEY, 6);
    pack.SetU32(buff + CombatSchema::BUFF_CATEGORY, 0);
    pack.SetU32(buff + CombatSchema::BUFF_STACKING, 1);
    const uint32_t modifiers = pack.AddBytes(2 * CombatSchema::MODIFIER_BYTES);
    for (uint32_t w = 0; w < 6; ++w)
        pack.SetU32(modifiers + 4 * w, 100 + w);
    pack.SetLocalSlot(buff + CombatSchema::BUFF_MODIFIERS, modifiers);
    pack.SetU32(buff + CombatSchema::BUFF_MODIFIER_COUNT, 2);
    pack.SetLocalSlot(skill + SKILL_BUFF, buff);
    const uint32_t effect = pack.AddBytes(SKILL_EFFECT_BYTES);
    pack.SetU32(effect + SKILL_EFFECT_DEF, 77);
    pack.SetU32(effect + SKILL_EFFECT_TARGET, 1);
    pack.SetU64(effect + SKILL_EFFECT_POINT, 0x1122334455667788ull);
    pack.SetU32(effect + SKILL_EFFECT_PLACEMENT, 3);
    pack.SetLocalSlot(skill + SKILL_EFFECTS, effect);
    pack.SetU32(skill + SKILL_EFFECT_COUNT, 1);
    auto facts = [&](uint32_t at, uint32_t kind, uint32_t buffSkill, uint32_t icon, uint32_t desc) {
        const uint32_t fact = pack.AddBytes(TRAIT_FACT_BYTES);
        pack.SetU32(fact + TRAIT_FACT_KIND, kind);
        pack.SetU32(fact + TRAIT_FACT_VALUE_1, 3);
        pack.SetU32(fact + TRAIT_FACT_VALUE_2, 4);
        pack.SetU32(fact + TRAIT_FACT_EXTRA, 5);
        if (buffSkill)
            pack.SetLocalSlot(fact + TRAIT_FACT_SKILL, buffSkill);
        if (icon)
            pack.SetTextSlot(fact + TRAIT_FACT_ICON_FILE, CtlArtFileName(icon).chars);
        if (desc)
            pack.SetLocalSlot(fact + TRAIT_FACT_DESCRIPTION, desc);
        pack.SetLocalSlot(at + TRAIT_FACTS, fact);
        pack.SetU32(at + TRAIT_FACT_COUNT, 1);
    };
    // Quick Strike: tier 1, round (type 2), its own icon and text, a
    // first fact of kind 1 naming the buff skill.
    const uint32_t strike = trait(TRAIT_STRIKE, 1, NAME_STRIKE);
    pack.SetU32(strike + TRAIT_TYPE, 2);
    pack.SetTextSlot(strike + TRAIT_ICON_FILE, CtlArtFileName(ICON_STRIKE).chars);
    pack.SetLocalSlot(strike + TRAIT_DESCRIPTION, description(NAME_STRIKE, TEXT_STRIKE));
    facts(strike, TRAIT_FACT_KIND_BUFF, skill, 0, 0);
    // Plain: tier 0, nothing of its own, no facts, in no line.
    trait(TRAIT_PLAIN, 0, 0);
    // Borrowed: icon and description from its first fact (kind 0).
    const uint32_t borrowed = trait(TRAIT_BORROWED, 2, NAME_BORROWED);
    facts(borrowed, 0, skill, ICON_BORROWED, description(NAME_BORROWED, TEXT_BORROWED));
    // Alone: a fact of kind 1 whose skill has no buff block.
    const uint32_t alone = trait(TRAIT_ALONE, 3, 0);
    facts(alone, TRAIT_FACT_KIND_BUFF, pack.AddBytes(SKILL_RECORD_BYTES), 0, 0);
    // Varied: its buff skill's block lists two related skills.
    const uint32_t blank = pack.AddBytes(SKILL_RECORD_BYTES);
    pack.SetU32(blank + RECORD_TYPE, 47);
    const uint32_t variedSkill = pack.AddBytes(SKILL_RECORD_BYTES);
    pack.SetU32(variedSkill + RECORD_TYPE, 47);
    const uint32_t variedBuff = pack.AddBytes(CombatSchema::BUFF_BYTES);
    const uint32_t relatedSlots = pack.AddBytes(2 * 4);
    pack.SetLocalSlot(relatedSlots, skill);
    pack.SetLocalSlot(relatedSlots + 4, blank);
    const uint32_t related = pack.AddBytes(RELATED_BYTES);
    pack.SetLocalSlot(related + RELATED_SKILLS, relatedSlots);
    pack.SetU32(related + RELATED_SKILL_COUNT, 2);
    pack.SetLocalSlot(variedBuff + CombatSchema::BUFF_RELATED_SKILLS, related);
    pack.SetLocalSlot(variedSkill + SKILL_BUFF, variedBuff);
    facts(trait(TRAIT_VARIED, 1, NAME_STRIKE), TRAIT_FACT_KIND_BUFF, variedSkill, 0, 0);
    // The ranger's lines: type 65 offers Quick Strike, type 12 (no
    // artwork) an empty entry and then Borrowed.
    const uint32_t ranger = pack.RecordOffset(pack.AddStandardRecord(BS::CONTENT_TYPE_PROFESSION, 0, nullptr, 0,
                                                                     RANGER, nullptr, nullptr, BS::PROF_BYTES));
    pack.SetU32(ranger + PROFESSION_ID, RANGER);
    const uint32_t lines = pack.AddBytes(2 * PROFESSION_LINE_BYTES);
    const uint32_t first = pack.AddBytes(PROFESSION_ENTRY_BYTES);
    pack.SetLocalSlot(first + PROFESSION_ENTRY_TRAIT, strike);
    const uint32_t second = pack.AddBytes(2 * PROFESSION_ENTRY_BYTES);
    pack.SetLocalSlot(second + PROFESSION_ENTRY_BYTES + PROFESSION_ENTRY_TRAIT, borrowed);
    pack.SetLocalSlot(lines + PROFESSION_LINE_ENTRIES, first);
    pack.SetU32(lines + PROFESSION_LINE_ENTRY_COUNT, 1);
    pack.SetU32(lines + PROFESSION_LINE_TYPE, LINE_TYPE_ART);
    pack.SetLocalSlot(lines + PROFESSION_LINE_BYTES + PROFESSION_LINE_ENTRIES, second);
    pack.SetU32(lines + PROFESSION_LINE_BYTES + PROFESSION_LINE_ENTRY_COUNT, 2);
    pack.SetU32(lines + PROFESSION_LINE_BYTES + PROFESSION_LINE_TYPE, LINE_TYPE_NO_ART);
    pack.SetLocalSlot(ranger + PROFESSION_LINES, lines);
    pack.SetU32(ranger + PROFESSION_LINE_COUNT, 2);
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        return archive;
    archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE, 0, name);
    const char16_t* names[1] = {name};
    (void)ContentContext()->LoadCommonFrom(1, names, 0, nullptr);
    return archive;
}

}  // namespace trait_test
