/*
 * Exercises an intrusive hash whose nodes carry their own link and supply their key through
 * GetKey. Files are added, found under another letter case, removed and walked, and clearing the
 * hash then permits a second setup. Setup comes before the first Add because it supplies the
 * link's offset inside the node.
 */
#include "Core/Collections/Hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

struct File {
    std::u16string path;
    THashLink<File> hashLink;
    const char16_t* GetKey() const { return path.c_str(); }
};

constexpr int FILE_LINK = static_cast<int>(offsetof(File, hashLink));

}  // namespace

TEST(Hash, SetupRoundsSlotsAndFindsByStoredHashThenKey) {
    THash<File, const char16_t*, THashKeyI<const char16_t*>> hash;
    hash.Setup(3, FILE_LINK);
    EXPECT_EQ(hash.SlotCount(), 8u);
    std::vector<File> files(40);
    // The 40 names share 8 slots, so some slot must hold several files. Index 2 gives "C0" and
    // index 28 gives "C1"; the last character is a digit, so "ZZ" is never present.
    for (size_t i = 0; i < files.size(); ++i) {
        files[i].path = u"Dir/File" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
        hash.Add(&files[i]);
    }
    EXPECT_EQ(hash.Count(), 40u);
    EXPECT_EQ(hash.Find(u"dir/fileC0"), &files[2]);
    EXPECT_EQ(hash.Find(u"dir/fileZZ"), nullptr);
    EXPECT_EQ(files[2].hashLink.hash, StrHashI(u"DIR/FILEC0"));

    hash.Remove(&files[2]);
    EXPECT_EQ(hash.Find(u"Dir/FileC0"), nullptr);
    EXPECT_EQ(hash.Find(u"Dir/FileD0"), &files[3]);
    unsigned walked = 0;
    for (File* f = hash.Head(); f; f = hash.Next(f))
        ++walked;
    EXPECT_EQ(walked, 39u);

    hash.Clear();
    EXPECT_FALSE(files[3].hashLink.fullLink.IsLinked());
    hash.Setup(100, FILE_LINK);  // empty again: set up anew
    EXPECT_EQ(hash.SlotCount(), 128u);
}

using HashDeathTest = TestDataHome;

// A second Setup is refused even though no file was added: the slots themselves must be gone
// first.
TEST_F(HashDeathTest, SetupNeedsAnEmptyHash) {
    THash<File, const char16_t*> hash;
    hash.Setup(8, FILE_LINK);
    EXPECT_ASSERTION(hash.Setup(8, FILE_LINK), "!m_slotListArray.Count()");
}
