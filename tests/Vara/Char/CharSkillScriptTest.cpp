// The script parameter lookup of skill facts over a small table: plain
// cells pass, names match without regard to case under the same key, the
// first of two matches wins, and a reference nothing answers comes back.

#include <gtest/gtest.h>

#include "Vara/Char/CharSkillScript.h"

namespace SkillScriptTests {
namespace {

struct Reference {
    const char16_t* name;
    uint32_t key;
};

class CTableSource final : public ISkillScriptSource {
public:
    const SkillScriptParam* params = nullptr;
    uint32_t count = 0;
    bool GetParams(const void*, const SkillScriptParam** out, uint32_t* outCount) override {
        *out = params;
        *outCount = count;
        return params != nullptr;
    }
    bool ReadReference(const ContentValueCell& cell, const char16_t** name, uint32_t* key) override {
        const Reference* reference = *reinterpret_cast<const Reference* const*>(cell.payload);
        *name = reference->name;
        *key = reference->key;
        return true;
    }
};

ContentValueCell ReferenceCell(const Reference* reference) {
    ContentValueCell cell = ContentValueInit(CONTENT_VALUE_SCRIPT_PARAM);
    *reinterpret_cast<const Reference**>(cell.payload) = reference;
    return cell;
}

TEST(CharSkillScriptTest, ReferencesResolveToTheFirstParameterOfTheirKeyAndName) {
    const ContentValueCell damage = ContentValueInitNumber(12.5f), radius = ContentValueInitInteger(240),
                           later = ContentValueInitInteger(7);
    const SkillScriptParam params[] = {
        {u"Radius", 2, &radius}, {u"Damage", 1, &damage}, {u"damage", 1, &later}, {u"Damage", 3, &later}};
    CTableSource source;
    source.params = params;
    source.count = 4;
    SkillSetScriptSource(&source);
    const int skill = 0;
    // A plain cell passes, even without a skill.
    const ContentValueCell plain = ContentValueInitInteger(5);
    EXPECT_EQ(SkillResolveScriptParam(&plain, nullptr), &plain);
    EXPECT_EQ(SkillResolveScriptParam(&plain, &skill), &plain);
    const struct {
        Reference reference;
        const ContentValueCell* expected;  // null: the reference itself
    } cases[] = {
        {{u"DAMAGE", 1}, &damage},  // case aside, the first of two
        {{u"radius", 2}, &radius},
        {{u"Damage", 3}, &later},
        {{u"Radius", 1}, nullptr},  // the name under another key
        {{u"Dama", 1}, nullptr},    // whole names only
        {{u"Speed", 9}, nullptr},
    };
    for (const auto& c : cases) {
        const ContentValueCell cell = ReferenceCell(&c.reference);
        const ContentValueCell* got = SkillResolveScriptParam(&cell, &skill);
        EXPECT_EQ(got, c.expected ? c.expected : &cell) << static_cast<int>(c.reference.key);
        // Without a skill the reference stays.
        EXPECT_EQ(SkillResolveScriptParam(&cell, nullptr), &cell);
    }
    SkillSetScriptSource(nullptr);
    const ContentValueCell cell = ReferenceCell(&cases[0].reference);
    EXPECT_EQ(SkillResolveScriptParam(&cell, &skill), &cell);
}

}  // namespace
}  // namespace SkillScriptTests
