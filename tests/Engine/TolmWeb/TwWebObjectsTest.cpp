// Script values: kinds and integer tests, the array's inserts and typed
// getters, the object's lookups, keys and iteration, and the reference
// counts that free a tree from its root.

#include "Engine/TolmWeb/TwWebObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebJson.h"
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
        // root, list, leaf, "x" and 2.5: the containers are values of
        // their own and the root holds its number in the entry.
        EXPECT_EQ(TwWebGetLiveCount(), m_live + 5);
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

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An object keeps the numbers set on it in its entries. Every bit pattern
// comes back as it went in, by every road a caller reads it (getter, value,
// iteration, JSON), including those the entry cannot hold (top byte 0xFF),
// and a number taken out outlives the object.
TEST_F(TwWeb, NumbersSetOnAnObjectComeBackBitForBitAndOutliveIt) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0, -0.0, 1.0, -7.9, 16.6f, 4294967295.0, 9007199254740993.0, 5e-324, -1e308,
                            -std::numeric_limits<double>::max(), inf, -inf,
                            std::numeric_limits<double>::quiet_NaN(), FromBits(0xFFF8000000000001ull),
                            FromBits(0x00FFFFFFFFFFFFFFull), FromBits(0xFEFFFFFFFFFFFFFFull)};
    TRef<TwWebValue> kept;
    {
        TRef<TwWebObject> object = TwWebNewObject();
        for (unsigned i = 0; i < std::size(cases); ++i) {
            const std::u16string key = u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            object->SetDouble(key.c_str(), cases[i]);
        }
        object->SetDouble(TwWebKey(u"built"), -0.0);
        ASSERT_EQ(object->Count(), std::size(cases) + 1);
        for (unsigned i = 0; i < std::size(cases); ++i) {
            const std::u16string key = u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            double read = 1;
            ASSERT_TRUE(object->GetDouble(key.c_str(), &read)) << i;
            EXPECT_EQ(Bits(read), Bits(cases[i])) << i;
            TRef<TwWebValue> value;
            ASSERT_TRUE(object->Get(key.c_str(), &value));
            ASSERT_TRUE(value->IsNumber());
            EXPECT_EQ(Bits(value->GetDouble()), Bits(cases[i])) << i;
            int32_t whole = 5;
            EXPECT_TRUE(object->GetInt(key.c_str(), &whole));
            EXPECT_EQ(whole, value->GetInt()) << i;
            bool flag = false;
            EXPECT_FALSE(object->GetBool(key.c_str(), &flag)) << i;
        }
        unsigned numbers = 0;
        for (auto item = object->begin(); item != object->end(); ++item) {
            double read = 0;
            ASSERT_TRUE(item.GetNumber(&read));
            EXPECT_EQ(Bits(read), Bits((*item).value->GetDouble())) << std::u16string(item.Key()).size();
            ++numbers;
        }
        EXPECT_EQ(numbers, std::size(cases) + 1);
        TRef<TwWebValue> negativeZero;
        ASSERT_TRUE(object->Get(u"built", &negativeZero));
        EXPECT_FALSE(negativeZero->IsInt());
        ASSERT_TRUE(object->Get(u"nd", &kept));  // -7.9
        // A number replaced by a value and the value by a number: nothing kept or lost.
        object->SetString(u"na", u"text");
        object->SetDouble(u"na", 2.0);
        object->Set(TwWebKey(u"built"), TwWebNewString(u"text"));
    }
    EXPECT_EQ(kept->GetDouble(), -7.9);
    EXPECT_EQ(kept->GetInt(), -7);

    // The JSON of held numbers is that of numbers given as values.
    TRef<TwWebObject> held = TwWebNewObject(), given = TwWebNewObject();
    for (const double value : {0.5, -3.0, 1e300, -inf, double{16.6f}}) {
        const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'a' + held->Count()));
        held->SetDouble(key.c_str(), value);
        given->Set(key.c_str(), TwWebNewNumber(value));
    }
    TString<char> heldJson, givenJson;
    TwWebWriteJson(TwWebNewObjectValue(held.Get()).Get(), &heldJson);
    TwWebWriteJson(TwWebNewObjectValue(given.Get()).Get(), &givenJson);
    EXPECT_STREQ(heldJson.Str(), givenJson.Str());
    EXPECT_NE(std::string(heldJson.Str()).find("\"kd\":null"), std::string::npos) << heldJson.Str();
}

// A container put in another is the value itself, read back as the same
// container; a missing one is written as null, not as a container.
TEST_F(TwWeb, ContainersAreTheirOwnValuesAndAMissingOneIsNull) {
    TRef<TwWebObject> root = TwWebNewObject(), child = TwWebNewObject();
    TRef<TwWebArray> list = TwWebNewArray();
    child->SetInt(u"n", 1);
    root->SetObject(u"child", child.Get());
    root->SetArray(u"list", list.Get());
    list->InsertObject(child.Get(), TW_WEB_END);
    TRef<TwWebObject> readChild;
    ASSERT_TRUE(root->GetObject(u"child", &readChild));
    EXPECT_EQ(readChild.Get(), child.Get());
    TRef<TwWebArray> readList;
    ASSERT_TRUE(root->GetArray(u"list", &readList));
    EXPECT_EQ(readList.Get(), list.Get());
    EXPECT_EQ(list->Get(0)->GetObject().Get(), child.Get());
    EXPECT_TRUE(list->Get(0)->IsObject());
    EXPECT_EQ(child->GetType(), TW_WEB_OBJECT);
    EXPECT_EQ(list->GetType(), TW_WEB_ARRAY);

    root->SetObject(u"none", nullptr);
    root->SetArray(u"nothing", nullptr);
    list->InsertArray(nullptr, TW_WEB_END);
    TRef<TwWebValue> none;
    ASSERT_TRUE(root->Get(u"none", &none));
    EXPECT_TRUE(none->IsNull());
    EXPECT_FALSE(root->GetObject(u"none", &readChild));
    TString<char> json;
    TwWebWriteJson(TwWebNewArrayValue(list.Get()).Get(), &json);
    EXPECT_STREQ(json.Str(), "[{\"n\":1},null]");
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
    // A built name's entry removed and set again by its text: the object
    // gives back only what it copied.
    EXPECT_TRUE(built->Remove(TEXTS[3]));
    EXPECT_FALSE(built->Contains(u"location"));
    built->SetDouble(TEXTS[3], 3);
    EXPECT_TRUE(built->Contains(u"location"));
    built->Clear();
    EXPECT_EQ(built->Count(), 0u);
    EXPECT_FALSE(built->Contains(u"count"));
    built->SetObject(BUILT[1], plain.Get());
    EXPECT_TRUE(built->Contains(u"a"));
}
