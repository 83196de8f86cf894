/*
 * Checks two stores that keep one shared copy of equal UTF-16 texts, so callers can compare
 * pointers. The table compares exactly, counts references per text and reports what is still held
 * when it is destroyed. The pool ignores case, has no counts and keeps its texts until it is
 * cleared. Pointers from either store are valid only as long as the stored copy is.
 */
#include "Services/StringTable/StringTable.h"

#include <gtest/gtest.h>

#include "Core/Basics/Str.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

TEST(StringTable, SharedCopyLivesUntilItsLastReference) {
    CStringTable* table = StringTableCreate();
    char16_t text[] = u"Grenth";
    const char16_t* first = table->Add(text, __FILE__, __LINE__);
    EXPECT_NE(first, text);
    EXPECT_EQ(table->Add(u"Grenth", nullptr, 0), first);
    // The third reference to this text, counting the first Add and the repeat above.
    EXPECT_EQ(table->Add(text, nullptr, 0), first);
    EXPECT_NE(table->Add(u"grenth", nullptr, 0), first);  // exact comparison
    EXPECT_EQ(table->Count(), 2u);

    // A release finds its entry by content, so an equal literal works as well as the shared
    // pointer. Two of three references go here, and the text stays until the third.
    table->ReleaseString(u"Grenth");
    table->ReleaseString(first);
    EXPECT_EQ(table->Find(u"Grenth"), first);
    table->ReleaseString(u"Grenth");
    EXPECT_EQ(table->Find(u"Grenth"), nullptr);
    EXPECT_EQ(table->Add(nullptr, nullptr, 0), nullptr);

    // Only "grenth" is left at this point, and it goes whatever its count is.
    table->ReleaseAll();
    EXPECT_EQ(table->Count(), 0u);
    // The table's own count is separate from those of its texts: it starts at 1 and is not touched
    // by ReleaseAll.
    EXPECT_EQ(table->AddRef(), 2u);
    EXPECT_EQ(table->Release(), 1u);
    EXPECT_EQ(table->Release(), 0u);
}

TEST(StringTable, DestroyingLogsEachLeakWithItsOrigin) {
    CLogCapture capture;
    CStringTable* table = StringTableCreate();
    table->Add(u"Lyssa", "Game/Gods.cpp", 42);
    // Adds a second reference but no origin. The report still names the file and line of the first
    // Add.
    table->Add(u"Lyssa", nullptr, 0);
    table->Add(u"Dwayna", nullptr, 0);
    table->Release();
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Error:Lyssa leaked with 2 references remaining.  Originally created by Game/Gods.cpp at line 42");
    EXPECT_EQ(lines[1], "Error:Dwayna leaked with 1 references remaining");
}

TEST(StringPool, InternsIgnoringCaseAndKeepsTheFirstSpelling) {
    CStringPool* pool = StringPoolCreate();
    const char16_t* first = pool->Intern(u"Ascalon City");
    EXPECT_EQ(pool->Intern(u"ASCALON city"), first);
    EXPECT_EQ(StrCmp(first, u"Ascalon City"), 0);
    EXPECT_EQ(pool->Intern(nullptr), nullptr);

    // Texts longer than a heap block still intern.
    char16_t longText[300];
    for (unsigned i = 0; i < 299; ++i)
        longText[i] = static_cast<char16_t>(u'a' + i % 26);
    longText[299] = 0;
    const char16_t* longCopy = pool->Intern(longText);
    EXPECT_EQ(StrCmp(longCopy, longText), 0);
    // Only the first letter changes case, so the long text has to be found again, with the count
    // staying at 2.
    longText[0] = u'A';
    EXPECT_EQ(pool->Intern(longText), longCopy);
    EXPECT_EQ(pool->Count(), 2u);

    pool->Clear();
    EXPECT_EQ(pool->Count(), 0u);
    // After Clear the earlier spelling is forgotten, and the lower-case one is now the first and
    // is kept. Pointers from before the Clear are not used again.
    EXPECT_EQ(StrCmp(pool->Intern(u"ascalon city"), u"ascalon city"), 0);
    StringPoolDestroy(pool);
}

using StringTableDeathTest = TestDataHome;

TEST_F(StringTableDeathTest, ReleasingAnUnknownTextIsRefused) {
    // Nothing was added, so the lookup finds no entry and the release stops there instead of being
    // ignored.
    EXPECT_ASSERTION(
        {
            CStringTable* table = StringTableCreate();
            table->ReleaseString(u"never added");
        },
        "obj");
}
