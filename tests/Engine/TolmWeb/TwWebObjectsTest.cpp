// Script values: kinds and integer tests, the array's inserts and typed
// getters, the object's lookups, keys and iteration, and the reference
// counts that free a tree from its root.

#include "Engine/TolmWeb/TwWebObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "tests/Support/TestAssertion.h"

namespace {

std::u16string Text(const TString<char16_t>& text) { return text.Count() ? text.Str() : u""; }

class TwWeb : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        m_live = TwWebGetLiveCount();
    }
    // Every pooled value went back to its pool.
    void TearDown() override {
        EXPECT_EQ(TwWebGetLiveCount(), m_live);
        TestDataHome::TearDown();
    }
    unsigned m_live = 0;
};

TEST_F(TwWeb, NumbersAreIntegersOnlyWhenExactlyA32BitValue) {
    const struct {
        double value;
        bool isInt;
    } cases[] = {{3.0, true}, {-3.0, true}, {0.0, true}, {3.5, false}, {-0.0, false},
                 {std::numeric_limits<double>::quiet_NaN(), false}, {2147483648.0, false},
                 {2147483647.0, true}, {-2147483648.0, true}, {-2147483649.0, false}};
    for (const auto& c : cases) {
        TRef<TwWebValue> number = TwWebNewNumber(c.value);
        EXPECT_EQ(number->IsInt(), c.isInt) << c.value;
        EXPECT_TRUE(number->IsNumber());
        EXPECT_EQ(number->GetType(), TW_WEB_NUMBER);
    }
    EXPECT_FALSE(TwWebNewString(u"3")->IsInt());
    EXPECT_EQ(TwWebNewNumber(-7.9)->GetInt(), -7);
}

TEST_F(TwWeb, InsertsShiftAppendAndKeepTheirKinds) {
    TRef<TwWebArray> array = TwWebNewArray();
    array->InsertInt(1, TW_WEB_END);
    array->InsertInt(2, TW_WEB_END);
    array->InsertInt(3, TW_WEB_END);
    array->InsertString(u"first", 0);
    array->InsertNull(10);
    array->InsertInt(-3, TW_WEB_END);
    ASSERT_EQ(array->Count(), 6u);
    TString<char16_t> text;
    EXPECT_TRUE(array->GetString(0, &text));
    EXPECT_EQ(Text(text), u"first");
    double value = 0;
    EXPECT_TRUE(array->GetDouble(1, &value));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(array->Get(4)->IsNull());
    EXPECT_TRUE(array->GetDouble(5, &value));
    EXPECT_EQ(value, -3.0);
    EXPECT_EQ(array->Get(5)->GetType(), TW_WEB_NUMBER);

    bool flag = true;
    EXPECT_FALSE(array->GetBool(1, &flag));  // a number
    EXPECT_FALSE(array->GetBool(array->Count(), &flag));
    EXPECT_TRUE(flag);
    TRef<TwWebArray> inner;
    EXPECT_FALSE(array->GetArray(0, &inner));
    EXPECT_FALSE(inner);

    array->Insert(TRef<TwWebValue>(), TW_WEB_END);  // a null pointer is a null element
    EXPECT_EQ(array->Count(), 7u);
    EXPECT_FALSE(array->Get(6));
}

TEST_F(TwWeb, SharedBooleansAndNullAreCountedButNeverDestroyed) {
    TRef<TwWebValue> yes = TwWebNewBool(true);
    const uint32_t before = yes->GetRefCount();
    {
        TRef<TwWebArray> array = TwWebNewArray();
        array->InsertBool(true, TW_WEB_END);
        array->InsertBool(true, TW_WEB_END);
        EXPECT_EQ(yes->GetRefCount(), before + 2);
        EXPECT_EQ(array->Get(0).Get(), yes.Get());
    }
    EXPECT_EQ(yes->GetRefCount(), before);
    EXPECT_TRUE(yes->GetBool());
    EXPECT_FALSE(TwWebNewBool(false)->GetBool());
    EXPECT_EQ(TwWebNewNull().Get(), TwWebNewNull().Get());
}

TEST_F(TwWeb, ReleasingTheRootFreesTheWholeTree) {
    {
        TRef<TwWebObject> root = TwWebNewObject();
        TRef<TwWebArray> list = TwWebNewArray();
        TRef<TwWebObject> leaf = TwWebNewObject();
        leaf->SetString(u"name", u"x");
        list->InsertObject(leaf.Get(), TW_WEB_END);
        list->InsertDouble(2.5, TW_WEB_END);
        root->SetArray(u"list", list.Get());
        root->SetInt(u"n", 4);
        EXPECT_GT(TwWebGetLiveCount(), m_live + 6);
    }
    // TearDown checks that every pooled object is back.
}

TEST_F(TwWeb, ObjectLookupsAreTypedAndLeaveTheOutputAloneOnAMiss) {
    TRef<TwWebObject> object = TwWebNewObject();
    TRef<TwWebValue> found;
    EXPECT_FALSE(object->Get(u"none", &found));  // no slot array yet
    object->SetBool(u"flag", true);
    object->SetInt(u"count", 3);
    object->SetString(u"name", u"Ann");
    object->SetNull(u"nothing");
    int32_t count = 0;
    EXPECT_TRUE(object->GetInt(u"count", &count));
    EXPECT_EQ(count, 3);
    bool flag = false;
    EXPECT_TRUE(object->GetBool(u"flag", &flag));
    EXPECT_TRUE(flag);
    int32_t untouched = 77;
    EXPECT_FALSE(object->GetInt(u"name", &untouched));
    EXPECT_FALSE(object->GetInt(u"missing", &untouched));
    EXPECT_EQ(untouched, 77);
    const char16_t* name = nullptr;
    EXPECT_TRUE(object->GetStringPtr(u"name", &name));
    EXPECT_EQ(std::u16string(name), u"Ann");
    EXPECT_TRUE(object->Contains(u"nothing"));
    object->SetInt(u"count", 4);  // replaces
    EXPECT_EQ(object->Count(), 4u);
    EXPECT_TRUE(object->Remove(u"nothing"));
    EXPECT_FALSE(object->Remove(u"nothing"));
    EXPECT_EQ(object->Count(), 3u);
}

TEST_F(TwWeb, KeysAndIterationVisitEveryUsedSlotOnce) {
    TRef<TwWebObject> object = TwWebNewObject();
    TRef<TwWebArray> keys;
    EXPECT_TRUE(object->GetKeys(&keys));
    EXPECT_EQ(keys->Count(), 0u);
    for (const auto& item : *object)
        ADD_FAILURE() << "an empty object has no items " << (item.key ? "(key)" : "");

    std::set<std::u16string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        object->SetInt(key.c_str(), i);
        expected.insert(key);
    }
    EXPECT_TRUE(object->GetKeys(&keys));
    std::set<std::u16string> listed;
    for (unsigned i = 0; i < keys->Count(); ++i) {
        TString<char16_t> key;
        EXPECT_TRUE(keys->GetString(i, &key));
        listed.insert(Text(key));
    }
    EXPECT_EQ(listed, expected);
    std::set<std::u16string> iterated;
    for (const auto& item : *object) {
        iterated.insert(item.key);
        EXPECT_TRUE(item.value->IsInt());
    }
    EXPECT_EQ(iterated, expected);
}

TEST_F(TwWeb, PayloadGettersOfAnotherKindAndAnOverReleaseAreAssertions) {
    EXPECT_ASSERTION(TwWebNewNumber(1)->GetBool(), "Invalid type");
    EXPECT_ASSERTION(
        {
            TwWebValue* shared = TwWebNewBool(false).Get();
            for (uint32_t n = shared->GetRefCount() + 1; n > 0; --n)
                shared->Release();
        },
        "m_refCount.count");
}

}  // namespace

// Keys are the object's own copies whether short or long, through removals,
// replacements, growth past any slot block size and an object's reuse.
TEST_F(TwWeb, KeysAreOwnedCopiesThroughRemovalGrowthAndReuse) {
    const std::u16string longKey(200, u'x');
    // Enough names for the slot arrays of every recycled size and a larger one.
    constexpr int KEYS = 1500;
    for (int round = 0; round < 2; ++round) {
        TRef<TwWebObject> object = TwWebNewObject();
        ASSERT_EQ(object->Count(), 0u);  // a reused object starts empty
        std::u16string buffer;
        for (int i = 0; i < KEYS; ++i) {
            buffer = (i % 50 == 7 ? longKey : u"key") + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                     std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
            object->SetInt(buffer.c_str(), i);
            if (i == 5) {
                object->Reserve(64);
                EXPECT_TRUE(object->Remove(u"keyAa"));
                object->SetInt(u"keyAa", -1);
                object->SetInt(u"keyBa", -2);  // replaced: the key stays
            }
        }
        buffer.assign(buffer.size(), u'?');  // the caller's text is not the key
        EXPECT_EQ(object->Count(), unsigned(KEYS));
        int32_t value = 0;
        EXPECT_TRUE(object->GetInt(u"keyAa", &value));
        EXPECT_EQ(value, -1);
        EXPECT_TRUE(object->GetInt(u"keyBa", &value));
        EXPECT_EQ(value, -2);
        const std::u16string last = u"key" + std::u16string(1, char16_t(u'A' + (KEYS - 1) % 26)) +
                                    std::u16string(1, char16_t(u'a' + (KEYS - 1) / 26));
        EXPECT_TRUE(object->GetInt(last.c_str(), &value));
        EXPECT_EQ(value, KEYS - 1);
        const std::u16string longOne = longKey + u"Ha";  // i = 7
        EXPECT_TRUE(object->GetInt(longOne.c_str(), &value));
        EXPECT_EQ(value, 7);
        unsigned visited = 0;
        for (const auto& item : *object) {
            TRef<TwWebValue> found;
            EXPECT_TRUE(object->Get(item.key, &found));
            ++visited;
        }
        EXPECT_EQ(visited, unsigned(KEYS));
        EXPECT_TRUE(object->Remove(longOne.c_str()));
        EXPECT_FALSE(object->Contains(longOne.c_str()));
    }
}

// A name hashed as the program is built names the same entry as its text:
// set either way, each is found, replaced and visited in the same table
// order, short or past the object's own key room.
TEST_F(TwWeb, BuiltNamesAreTheSameEntriesAsTheirTexts) {
#define TW_WEB_TEST_NAMES(X)                                                                             \
    X(u"") X(u"a") X(u"count") X(u"location") X(u"\u00e9t\u00e9") X(u"itemId") X(u"dataId") X(u"users") \
        X(u"a name long enough that it does not fit in the room the object keeps for its keys, not at all, not even nearly")
    static constexpr TwWebKey BUILT[] = {
#define TW_WEB_TEST_BUILT(name) TwWebKey(name),
        TW_WEB_TEST_NAMES(TW_WEB_TEST_BUILT)};
    static const char16_t* const TEXTS[] = {
#define TW_WEB_TEST_TEXT(name) name,
        TW_WEB_TEST_NAMES(TW_WEB_TEST_TEXT)};
#undef TW_WEB_TEST_TEXT
#undef TW_WEB_TEST_BUILT
#undef TW_WEB_TEST_NAMES
    for (unsigned i = 0; i < std::size(BUILT); ++i) {
        EXPECT_EQ(BUILT[i].hash, StrHash(TEXTS[i])) << i;
        EXPECT_EQ(BUILT[i].length, StrLen(TEXTS[i])) << i;
    }
    TRef<TwWebObject> built = TwWebNewObject(), plain = TwWebNewObject();
    for (unsigned i = 0; i < std::size(BUILT); ++i) {
        built->SetDouble(BUILT[i], i);
        plain->SetDouble(TEXTS[i], i);
    }
    // Replaced across the two forms: the entry keeps its place.
    built->SetDouble(TEXTS[2], 20);
    plain->SetDouble(BUILT[2], 20);
    std::vector<std::u16string> builtOrder, plainOrder;
    for (const auto& item : *built)
        builtOrder.push_back(item.key);
    for (const auto& item : *plain)
        plainOrder.push_back(item.key);
    EXPECT_EQ(builtOrder, plainOrder);
    EXPECT_EQ(built->Count(), std::size(BUILT));
    for (unsigned i = 0; i < std::size(BUILT); ++i) {
        double value = -1;
        EXPECT_TRUE(built->GetDouble(TEXTS[i], &value)) << i;
        EXPECT_EQ(value, i == 2 ? 20 : i);
    }
    built->Clear();
    EXPECT_EQ(built->Count(), 0u);
    EXPECT_FALSE(built->Contains(u"count"));
    built->SetObject(BUILT[1], plain.Get());
    EXPECT_TRUE(built->Contains(u"a"));
}
