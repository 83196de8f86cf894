// The string cache over string files in an archive: loading on demand,
// serving cached records, eviction, damaged files and the manifest's checks.

#include <cstring>

#include "tests/Engine/Text/TextArchiveSupport.h"

namespace {

using TextCache = TextArchiveTest;

// With 4 ids to a file, id 1 is record 1 of file 0 and id 5 is record 1 of file 1, so a single
// decode has to bring in both files. File 1 has no signature and must load just the same.
TEST_F(TextCache, RecordsLoadOnDemandAndCachedOnesCompleteInsideTheDecode) {
    WriteFile(0, 0, Records({u"zero", u"one", u"two", u"three"}));
    WriteFile(0, 1, Records({u"four", u"five", u"six", u"seven"}), false);  // without the signature
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(4, {2, 0, 1}), &mask));
    // Bits 0 and 2 are the languages the manifest gives files; language 1 has none. The mask
    // follows the manifest rather than the archive, since no file of language 2 has been written
    // here.
    EXPECT_EQ(mask, 0x5u);
    EXPECT_EQ(TextGetSource() != nullptr, true);

    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{1}\" \"{5}").c_str()), &TextResults::Store, &results);
    EXPECT_TRUE(results.texts.empty());
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    EXPECT_EQ(results.texts[0], u"one five");
    // Every record of the two files is held now: a cached id needs no advance.
    EXPECT_EQ(Entries(), 8u);
    TextDecodeAsync(TextCoded(Coded(u"{3}").c_str()), &TextResults::Store, &results);
    ASSERT_EQ(results.texts.size(), 2u);
    EXPECT_EQ(results.texts[1], u"three");
}

// An entry's age is the elapsed time summed since its last use, and an age equal to
// TEXT_CACHE_EVICT_AFTER_MS is still kept. After id 1's second use the advances of 1 and limit - 1
// bring it exactly to the limit, and the last 1 takes it over.
TEST_F(TextCache, EntriesUnusedForAMinuteGoAtTheNextAdvance) {
    WriteFile(0, 0, Records({u"a", u"b"}));
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(2, {1}), &mask));
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{0}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    ASSERT_EQ(Entries(), 2u);
    TextAdvance(TEXT_CACHE_EVICT_AFTER_MS);
    EXPECT_EQ(Entries(), 2u);
    // Id 1 is used again a little later: only id 0 is old enough.
    TextAdvance(0);
    // Being served from the cache counts as a use and starts id 1's age again; otherwise both
    // entries would go at the next advance.
    TextDecodeAsync(TextCoded(Coded(u"{1}").c_str()), &TextResults::Store, &results);
    EXPECT_EQ(results.texts.size(), 2u);
    EXPECT_EQ(Entries(), 2u);
    // Id 0 is now one past the limit and goes, while id 1 has an age of 1.
    TextAdvance(1);
    EXPECT_EQ(Entries(), 1u);
    TextAdvance(TEXT_CACHE_EVICT_AFTER_MS - 1);
    EXPECT_EQ(Entries(), 1u);
    TextAdvance(1);
    EXPECT_EQ(Entries(), 0u);
    EXPECT_EQ(results.texts, (std::vector<std::u16string>{u"a", u"b"}));
}

// All 300 entries pass the limit together, but one advance removes no more than
// TEXT_CACHE_EVICT_PER_ADVANCE. With the 128 of the test's name the count goes from 300 to 172 and
// then to 44.
TEST_F(TextCache, EvictionStopsAfter128EntriesAnAdvance) {
    std::vector<std::u16string> texts(300, u"x");
    WriteFile(0, 0, Records(texts));
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(300, {1}), &mask));
    TextResults results;
    // Asking for the last id is enough to fill the cache: the file is read whole, so its other 299
    // records are held too.
    TextDecodeAsync(TextCoded(Coded(u"{299}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    ASSERT_EQ(Entries(), 300u);
    TextAdvance(TEXT_CACHE_EVICT_AFTER_MS + 1);
    EXPECT_EQ(Entries(), 300u - TEXT_CACHE_EVICT_PER_ADVANCE);
    // No time passes here; the entries left over are already past the limit and were just waiting
    // for their turn.
    TextAdvance(0);
    EXPECT_EQ(Entries(), 300u - 2 * TEXT_CACHE_EVICT_PER_ADVANCE);
}

// Three records are read but two are held: id 2 because it has text, and id 1 because the decode
// asked for it although it is empty. Id 0 is empty and nobody asked, so it takes no entry.
TEST_F(TextCache, EmptyRecordsAreKeptOnlyForIdsSomeoneAskedFor) {
    WriteFile(0, 0, Records({u"", u"", u"text"}));
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(3, {1}), &mask));
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{1}\"<\"{2}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    EXPECT_EQ(results.texts[0], u"<text");
    EXPECT_EQ(Entries(), 2u);
}

// One file of 2 ids covers ids 0 and 1. Id 2 is the first past it and 700000 lies far beyond, so
// neither has a file to wait for and both become empty text, leaving just the literal.
TEST_F(TextCache, IdsPastTheManifestAndLanguagesWithoutFilesDecodeEmpty) {
    WriteFile(0, 0, Records({u"a", u"b"}));
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(2, {1}), &mask));
    EXPECT_EQ(mask, 1u);
    TextResults results;
    // Nothing to load: they complete inside the decode.
    TextDecodeAsync(TextCoded(Coded(u"{700000}\"|\"{2}").c_str()), &TextResults::Store, &results);
    ASSERT_EQ(results.texts.size(), 1u);
    EXPECT_EQ(results.texts[0], u"|");
    TextSetLanguage(4);
    TextDecodeAsync(TextCoded(Coded(u"{0}\"!\"").c_str()), &TextResults::Store, &results);
    ASSERT_EQ(results.texts.size(), 2u);
    EXPECT_EQ(results.texts[1], u"!");
}

TEST_F(TextCache, ADamagedFileIsLoggedAndItsRequestsWaitForALaterLoad) {
    CLogCapture log;
    std::vector<uint8_t> records = Records({u"good", u"bad", u"after"});
    // The size of the first record is the offset of the second, and byte 4 of a record is its bits
    // per character. 17 is more than a char16_t holds, so the reader has to refuse the record.
    records[Records({u"good"}).size() + 4] = 17;  // the second record's bits per character
    WriteFile(2, 0, records);
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(3, {0, 0, 1}), &mask));
    TextSetLanguage(2);
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{2}").c_str()), &TextResults::Store, &results);
    // Record 0 is read before the damage stops the file, but the id asked for, 2, lies behind it.
    // Pumping for a result would not end, so the wait is on the entry count.
    ASSERT_TRUE(Pump([&] { return Entries() == 2u; }));
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line == "Error:Invalid text string file data at language 2 string 1";
    EXPECT_TRUE(logged);
    // Further advances neither answer the request nor drop it: it stays active until a later load
    // reaches its id.
    for (int i = 0; i < 5; ++i)
        TextAdvance(16);
    EXPECT_TRUE(results.texts.empty());
    EXPECT_EQ(TextDecodeGetActiveCount(), 1u);

    // The file is mended; the next request of one of its ids loads it again.
    WriteFile(2, 0, Records({u"good", u"fine", u"after"}));
    TextDecodeAsync(TextCoded(Coded(u"{1}").c_str()), &TextResults::Store, &results);
    // Loading the mended file answers both requests in the order of its records: id 1 comes first
    // although id 2 was asked for earlier.
    ASSERT_TRUE(Pump([&] { return results.texts.size() == 2; }));
    EXPECT_EQ(results.texts, (std::vector<std::u16string>{u"fine", u"after"}));
}

TEST_F(TextCache, RecordsCutShortOrTooSmallStopTheFile) {
    CLogCapture log;
    const std::vector<uint8_t> good = Records({u"one"});
    // The cases break different rules: a record's bytes must be there in full, a second record
    // must follow for the second id, the stated size must cover the 6-byte header (5 does not),
    // and the bits per character must not be 0.
    const struct {
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {{good.begin(), good.end() - 1}, "Error:Invalid text string file data at language 0 string 0"},
        {good, "Error:Invalid text string file data at language 0 string 1"},  // the header of id 1 is missing
        {{5, 0, 0, 0, 16, 0}, "Error:Invalid text string file data at language 0 string 0"},
        {{6, 0, 0, 0, 0, 0}, "Error:Invalid text string file data at language 0 string 0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        TextReadStringFile(
            c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0, 0, 2,
            [](void*, uint32_t, const uint8_t*, uint32_t) {}, nullptr);
        lines = CLogCapture::Take();
        // Exactly one line, because reading stops at the first bad record: a bad id 0 is not
        // followed by a complaint about id 1.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
}

// Unlike a damaged file, an absent one needs no new request to be tried again: once it has been
// written, advances alone answer the request that was waiting.
TEST_F(TextCache, AFileTheArchiveLacksIsAskedForAgainUntilItComes) {
    uint32_t mask = 0;
    ASSERT_TRUE(TextCacheSetup(Manifest(2, {1}), &mask));
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{1}").c_str()), &TextResults::Store, &results);
    for (int i = 0; i < 3; ++i)
        TextAdvance(16);
    EXPECT_TRUE(results.texts.empty());
    WriteFile(0, 0, Records({u"a", u"late"}));
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }, 16));
    EXPECT_EQ(results.texts[0], u"late");
}

TEST_F(TextCache, DamagedManifestsAreRefused) {
    CLogCapture log;
    // 77 is a value no setup in this test would store, so finding it again below shows that a
    // refused manifest leaves the mask untouched.
    uint32_t mask = 77;
    // Refused in turn: files of 0 ids, seven languages, and three files of 2^31 ids, whose
    // 6442450944 ids do not fit in 32 bits.
    EXPECT_FALSE(TextCacheSetup(Manifest(0, {1}), &mask));
    EXPECT_FALSE(TextCacheSetup(Manifest(1, {1, 1, 1, 1, 1, 1, 1}), &mask));
    EXPECT_FALSE(TextCacheSetup(Manifest(0x80000000u, {3}), &mask));
    TextPackFileRef notAnId{u"strings.dat"};
    TextPackLanguage language{1, &notAnId};
    TextPackManifest byName{10, 1, &language};
    EXPECT_FALSE(TextCacheSetup(&byName, &mask));
    EXPECT_EQ(mask, 77u);
    EXPECT_EQ(TextGetSource(), nullptr);
    // The largest id range that fits: two files of 2^31 ids.
    EXPECT_TRUE(TextCacheSetup(Manifest(0x80000000u, {2}), &mask));
}

// Names in a chunk may start at an odd byte: they load as aligned ones do, and
// a name longer than any archive name is still refused.
TEST_F(TextCache, ManifestNamesAtAnOddByteLoadAlike) {
    WriteFile(0, 0, Records({u"zero", u"one"}));
    char16_t id[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(FileId(0, 0), 0, id);
    // The longer name begins with the valid path, so a reader that cut it to path length would
    // wrongly accept it.
    const std::u16string longer = std::u16string(id) + u"xyz";
    // The alignment makes bytes + 1 an odd address for certain; a plain byte array might itself
    // start at an odd one.
    alignas(2) uint8_t bytes[64] = {};
    const auto place = [&](const std::u16string& name) {
        // The size + 1 brings the terminator along, so the shorter name placed later ends before
        // what is left of the longer one.
        std::memcpy(bytes + 1, name.c_str(), (name.size() + 1) * 2);
        return reinterpret_cast<const char16_t*>(bytes + 1);
    };
    uint32_t mask = 0;
    TextPackFileRef ref{place(longer)};
    TextPackLanguage language{1, &ref};
    const TextPackManifest manifest{2, 1, &language};
    {
        CLogCapture log;
        EXPECT_FALSE(TextCacheSetup(&manifest, &mask));
    }
    ref.filename = place(id);
    ASSERT_TRUE(TextCacheSetup(&manifest, &mask));
    EXPECT_EQ(mask, 1u);
    TextResults results;
    TextDecodeAsync(TextCoded(Coded(u"{1}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    EXPECT_EQ(results.texts[0], u"one");
}

}  // namespace
