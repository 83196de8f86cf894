// Script arrays and tables: scope rules, handle checks, the text dump and the
// calls that script input can get wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Engine/Audio/AuScriptValue.h"

namespace {

// Copies the dump out of the engine string into a std::u16string, so that the tests can use find
// and substr on it.
std::u16string DumpText(const CScriptContainer* c) {
    TString<char16_t> out;
    c->Dump(&out, 0);
    return std::u16string(out.Str());
}

TEST(AuScriptValueTest, ContainersOfAnotherScopeAreNotAddedOrCopied) {
    CScriptScope script;
    CScriptArray* array = script.CreateArray();
    CScriptArray* global = AuScriptGlobalScope().CreateArray();
    // This handle is live, but its owner is another scope, so Add drops the value and the count
    // stays 0. The next two adds succeed: one container from the array's own scope and one plain
    // number, which belongs to no scope.
    array->Add(AuScriptValue::Container(global->GetHandle()));
    EXPECT_EQ(array->GetCount(), 0u);
    array->Add(AuScriptValue::Container(script.CreateArray()->GetHandle()));
    array->Add(AuScriptValue::Number(1.0f));
    EXPECT_EQ(array->GetCount(), 2u);

    CScriptTable* mine = script.CreateTable();
    mine->Set(Token64("a"), AuScriptValue::Number(1.0f));
    CScriptTable* theirs = AuScriptGlobalScope().CreateTable();
    theirs->Set(Token64("b"), AuScriptValue::Number(2.0f));
    // A refused copy must leave the destination as it was: "a" survives and "b" does not arrive.
    mine->Copy(*theirs);
    EXPECT_TRUE(mine->Exists(Token64("a")));
    EXPECT_FALSE(mine->Exists(Token64("b")));
    CScriptTable* other = script.CreateTable();
    other->Copy(*mine);
    EXPECT_TRUE(other->Exists(Token64("a")));
    // Copying a table onto itself must keep its entry; clearing the destination first would also
    // empty the source.
    mine->Copy(*mine);
    EXPECT_EQ(mine->GetCount(), 1u);
    // The global scope outlives this test, unlike the local one, so what was created in it is
    // dropped here.
    AuScriptGlobalScopeReset();
}

// Bytecode may push any number where a handle is expected.
TEST(AuScriptValueTest, ForgedAndStaleHandlesFindNothing) {
    // Containers may already be alive from elsewhere, so the last check compares against this
    // count and not against zero.
    const unsigned before = AuScriptContainerLiveCount();
    uint32_t handle = 0;
    {
        CScriptScope scope;
        CScriptArray* array = scope.CreateArray();
        handle = array->GetHandle();
        EXPECT_EQ(AuScriptArrayFind(handle), array);
        EXPECT_EQ(AuScriptTableFind(handle), nullptr);
        // The low 16 bits of a handle are the slot and the high 16 the generation. For a handle of
        // 0x00010003 the list holds zero, the same slot one generation on (0x00020003), the next
        // slot (0x00010004), all bits set, and the right generation with slot 0 (0x00010000).
        const uint32_t forged[] = {0u, handle + 0x10000u, handle + 1u, 0xFFFFFFFFu, handle & 0xFFFF0000u};
        for (uint32_t f : forged)
            EXPECT_EQ(AuScriptContainerFind(f), nullptr) << f;
    }
    EXPECT_EQ(AuScriptContainerFind(handle), nullptr);
    CScriptScope next;
    CScriptArray* reused = next.CreateArray();
    EXPECT_EQ(reused->GetHandle() & 0xFFFF, handle & 0xFFFF);  // the slot comes back
    EXPECT_EQ(AuScriptContainerFind(handle), nullptr);         // under a new generation
    // Only the new array counts, since the first one went with its scope.
    EXPECT_EQ(AuScriptContainerLiveCount(), before + 1);
}

TEST(AuScriptValueTest, OutOfRangeCallsChangeNothing) {
    CScriptScope scope;
    CScriptArray* array = scope.CreateArray();
    AuScriptValue v;
    EXPECT_FALSE(array->Pop(&v));
    array->Add(AuScriptValue::Number(4.0f));
    // Index 1 equals the count, so it is one past the end: Set neither appends nor grows the
    // array. The later Pop returning 4 shows that neither bad index overwrote the element.
    array->Set(1, AuScriptValue::Number(9.0f));
    array->Set(-1, AuScriptValue::Number(9.0f));
    EXPECT_EQ(array->Get(1), nullptr);
    EXPECT_EQ(array->Get(-1), nullptr);
    ASSERT_TRUE(array->Pop(&v));
    EXPECT_EQ(v.number, 4.0f);

    CScriptTable* table = scope.CreateTable();
    table->Set(Token64("x"), AuScriptValue::Number(1.0f));
    table->Set(Token64("y"), AuScriptValue::Number(2.0f));
    EXPECT_FALSE(table->KeyAt(2).IsValid());
    EXPECT_EQ(table->ValueAt(2), nullptr);
    // The order of entries is left open: either key may be at index 1, but the two keys must
    // differ and the value must belong to its key.
    const Token64 last = table->KeyAt(1);
    EXPECT_TRUE(last == Token64("x") || last == Token64("y"));
    EXPECT_NE(last, table->KeyAt(0));
    EXPECT_EQ(table->ValueAt(1)->number, last == Token64("x") ? 1.0f : 2.0f);
}

TEST(AuScriptValueTest, DumpWritesNumbersTokensAndNesting) {
    CScriptScope scope;
    CScriptArray* array = scope.CreateArray();
    CScriptTable* inner = scope.CreateTable();
    inner->Set(Token64("k"), AuScriptValue::Name(Token64("bell")));
    // Whole numbers print without decimals and 2.5 with two. NaN only has to be survived, as no
    // check looks at its text. 1e20 is beyond a 64-bit integer, and its nearest float is
    // 100000002004087734272.
    const float cases[] = {3.0f, 2.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e20f};
    for (float f : cases)
        array->Add(AuScriptValue::Number(f));
    array->Add(AuScriptValue::Container(inner->GetHandle()));
    const std::u16string text = DumpText(array);
    EXPECT_EQ(text.substr(0, 2), u"[\r");
    EXPECT_NE(text.find(u"    3,\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"    2.50,\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"    -1,\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"100000002004087734272,\r"), std::u16string::npos);
    // Each level indents by four spaces, so the nested key has eight. The nested closing brace has
    // no comma after it.
    EXPECT_NE(text.find(u"    {\r        k: bell,\r    }\r"), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), u"]\r");
}

TEST(AuScriptValueTest, ATableStoredInItselfDumpsToALimitedDepth) {
    CScriptScope scope;
    CScriptTable* table = scope.GetScriptTable();
    // The table and the handle share a scope, so the value is accepted and forms a cycle that a
    // dump without a depth limit would follow forever. The ellipsis marks where it was cut.
    table->Set(Token64("self"), AuScriptValue::Container(table->GetHandle()));
    const std::u16string text = DumpText(table);
    EXPECT_NE(text.find(u"\u2026"), std::u16string::npos);
    EXPECT_LT(text.size(), 4000u);
    EXPECT_EQ(scope.GetTableProperty(TOKEN64_INVALID), table);
}

TEST(AuScriptValueTest, NamedPropertiesAnswerByKind) {
    CScriptScope scope;
    CScriptArray* array = scope.CreateArray();
    CScriptTable* table = scope.CreateTable();
    scope.SetNamed(Token64("list"), array->GetHandle());
    scope.SetNamed(Token64("map"), table->GetHandle());
    EXPECT_EQ(scope.GetArrayProperty(Token64("list")), array);
    // A name that holds the other kind answers null, just like a name that was never set, so a
    // table is never handed out as an array.
    EXPECT_EQ(scope.GetArrayProperty(Token64("map")), nullptr);
    EXPECT_EQ(scope.GetTableProperty(Token64("map")), table);
    EXPECT_EQ(scope.GetTableProperty(Token64("none")), nullptr);
}

}  // namespace
