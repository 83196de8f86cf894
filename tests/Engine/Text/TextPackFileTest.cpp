// The text pack files in an archive: written by the data writer, opened,
// their tables installed and their manifest feeding the string cache; files
// that are missing, of another type, without their chunk, newer than the
// program or with a damaged manifest.

#include "Engine/Text/TextPackSchema.h"
#include "Engine/Text/TextWrite.h"
#include "tests/Engine/Text/TextArchiveSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Writes text data into an archive, loads it through TextLoadPackFiles and checks it by decoding
// texts and looking up voices and variants. Pack files that opened well stay open across loads, so
// a test that rewrites them must call TextReleasePackFiles before Load to have the new bytes read.
// WriteDataSet also keeps the three pack images in m_images, which lets a test store the same
// content in another form. A failed load names the file at fault and leaves the language mask
// untouched.
constexpr uint32_t MANIFEST = TEXT_PACK_MANIFEST_FILE_ID;
constexpr uint32_t VOICES = TEXT_PACK_VOICES_FILE_ID;
constexpr uint32_t VARIANTS = TEXT_PACK_VARIANTS_FILE_ID;

class TextPackFiles : public TextArchiveTest {
protected:
    // Starts from no open pack files, since a load would otherwise go on using those an earlier
    // test had opened.
    void SetUp() override {
        TextArchiveTest::SetUp();
        TextReleasePackFiles();
    }
    // Takes things down in the reverse of the order they were set up: the installed tables, then
    // the pack files, then the archive of the base class.
    void TearDown() override {
        TextSetPackTables(nullptr, nullptr);
        TextReleasePackFiles();
        TextArchiveTest::TearDown();
    }

    // A data set of French and Spanish texts with voices and variants.
    void WriteDataSet() {
        CTextDataWriter writer(4, FIRST_FILE_ID, 8);
        ASSERT_TRUE(writer.SetText(2, 1, u"un"));
        ASSERT_TRUE(writer.SetText(2, 6, u"[le] %str1%"));
        ASSERT_TRUE(writer.SetText(2, 9, u"[f]table"));
        ASSERT_TRUE(writer.SetText(4, 1, u"uno"));
        // Voices and variants are added out of id order on purpose; the lookups must find them all
        // the same.
        writer.SetVoice(30, 3000);
        writer.SetVoice(10, 1000);
        writer.SetVoice(20, 2000);
        const uint32_t variant[] = {71, 72, 73};
        writer.SetVariant(7, variant, 3);
        const uint32_t other[] = {51};
        writer.SetVariant(5, other, 1);
        writer.SetVoice(20, 2001);  // replaces
        ASSERT_TRUE(writer.WriteStringFiles(m_archive));
        writer.WritePackFiles(m_archive);
        m_archive->Flush();
        // The order of the images, manifest then voices then variants, is the one the files table
        // of the rewriting test relies on.
        writer.WriteManifestPack(&m_images[0]);
        writer.WriteVoicesPack(&m_images[1]);
        writer.WriteVariantsPack(&m_images[2]);
    }

    // Replaces the whole file and flushes, so that the next load finds the new bytes in the
    // archive.
    void WriteBytes(uint32_t fileId, const TArray<uint8_t>& bytes) {
        m_archive->Write(fileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }

    // A pack file of the type with one chunk of the manifest's layout.
    void WriteManifestAs(uint32_t fileId, uint32_t type, uint32_t chunk, unsigned version,
                         const TextPackManifest& manifest) {
        IPackFile* pack = PackFileCreateEmpty(type);
        // The data keeps the manifest's V0 layout whatever chunk id and version are passed, so a
        // case can mislabel a chunk whose content is well formed.
        pack->WriteChunk(chunk, version, TEXT_PACK_MANIFEST_V0, &manifest);
        TArray<uint8_t> bytes;
        pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
        pack->Release();
        WriteBytes(fileId, bytes);
    }

    // Loads the three pack files and keeps the language mask in m_mask. The mask starts as 0xDEAD,
    // so a test can tell a load that left it alone from one that wrote it.
    bool Load(uint32_t* failed) {
        uint32_t mask = 0xDEAD;
        *failed = 0;
        const bool loaded = TextLoadPackFiles(MANIFEST, VOICES, VARIANTS, &mask, failed);
        m_mask = mask;
        return loaded;
    }

    uint32_t m_mask = 0;
    TArray<uint8_t> m_images[3];  // the manifest, voices and variants as written
};

TEST_F(TextPackFiles, WrittenFilesLoadAndServeTextsVoicesAndVariants) {
    WriteDataSet();
    uint32_t failed = 0;
    ASSERT_TRUE(Load(&failed));
    // One bit for each language that has texts: 1 << 2 for French and 1 << 4 for Spanish make
    // 0x14.
    EXPECT_EQ(m_mask, 0x14u);

    TextSetLanguage(2);
    TextResults results;
    // Text 6 takes text 9 as its first string. The [f] of "[f]table" turns [le] into "la", and the
    // literal space and text 1 follow, which gives "la table un".
    TextDecodeAsync(TextCoded(Coded(u"{6 c1=({9})}\" \"{1}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    EXPECT_EQ(results.texts[0], u"la table un");
    TextSetLanguage(0);

    EXPECT_EQ(TextGetVoiceId(10), 1000u);
    EXPECT_EQ(TextGetVoiceId(20), 2001u);
    EXPECT_EQ(TextGetVoiceId(30), 3000u);
    EXPECT_EQ(TextGetVoiceId(15), 0u);
    // Starting at 9 shows that the zeros expected below were written by the calls.
    uint32_t first = 9;
    uint32_t second = 9;
    TextGetVariant(7, 0, false, &first, &second);
    EXPECT_EQ(first, 71u);
    EXPECT_EQ(second, 0u);
    // The index counts pairs: index 1 begins at the third id, 73, and as there is no fourth the
    // second result is 0.
    TextGetVariant(7, 1, true, &first, &second);
    EXPECT_EQ(first, 73u);
    EXPECT_EQ(second, 0u);
    // Text 5 has no voice, so its variant answers; text 10 below has one, so its voice does.
    TextGetVoiceOrVariant(5, 0, true, &first, &second);
    EXPECT_EQ(first, 51u);
    TextGetVoiceOrVariant(10, 0, true, &first, &second);
    EXPECT_EQ(first, 1000u);
    EXPECT_EQ(second, 0u);

    // An enciphered record decodes once its key is filed for the id (as
    // the game server's key message does), and not before.
    const uint64_t key = 0x0123456789ABCDEFull;
    // This writer replaces only the string files; the pack files of the first data set stay in the
    // archive and are loaded again.
    CTextDataWriter secret(4, FIRST_FILE_ID, 8);
    ASSERT_TRUE(secret.SetText(2, 1, u"un"));
    ASSERT_TRUE(secret.SetText(2, 3, u"le secret \u00e9\u4e2d", key));
    ASSERT_TRUE(secret.WriteStringFiles(m_archive));
    m_archive->Flush();
    TextReleasePackFiles();
    ASSERT_TRUE(Load(&failed));
    TextSetLanguage(2);
    results.texts.clear();
    // With no key filed for id 3 its text decodes as empty, which leaves "un-". The same id gives
    // its text once the key is set.
    TextDecodeAsync(TextCoded(Coded(u"{1}\"-\"{3}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
    TextSetStringKey(3, key);
    TextDecodeAsync(TextCoded(Coded(u"{3}").c_str()), &TextResults::Store, &results);
    ASSERT_TRUE(Pump([&] { return results.texts.size() == 2; }));
    EXPECT_EQ(results.texts, (std::vector<std::u16string>{u"un-", u"le secret \u00e9\u4e2d"}));
    TextSetLanguage(0);

    // Opened files stay open: a later load needs them no more.
    m_archive->DeleteFile(MANIFEST);
    m_archive->Flush();
    EXPECT_TRUE(Load(&failed));
    EXPECT_EQ(m_mask, 0x14u);
}

TEST_F(TextPackFiles, StrippedAndSixtyFourBitFilesLoadAlike) {
    WriteDataSet();
    const struct {
        uint32_t fileId;
        PackFilter filter;
    } files[] = {
        {MANIFEST, {TEXT_PACK_MANIFEST_CHUNK, 1, TEXT_PACK_MANIFEST_VERSIONS}},
        {VOICES, {TEXT_PACK_VOICES_CHUNK, 1, TEXT_PACK_VOICES_VERSIONS}},
        {VARIANTS, {TEXT_PACK_VARIANTS_CHUNK, 1, TEXT_PACK_VARIANTS_VERSIONS}},
    };
    // Each round stores all three files in one other form, first stripped by their chunk filter,
    // then written with 64-bit layout, and expects the same texts and ids from them.
    for (const bool stripped : {true, false}) {
        for (unsigned i = 0; i < 3; ++i) {
            const auto& file = files[i];
            const TArray<uint8_t>& image = m_images[i];
            TArray<uint8_t> rewritten;
            if (stripped) {
                ASSERT_TRUE(PackFileStripImage(u"", image.Count(), image.Data(), &rewritten, 0, nullptr, 1,
                                               &file.filter, PACK_PLATFORM_DEFAULT));
            } else {
                IPackFile* pack = PackFileCreate(0, image.Count(), image.Data());
                ASSERT_NE(pack, nullptr);
                ASSERT_TRUE(pack->WriteToBuffer(&rewritten, PACK_BITNESS_64));
                pack->Release();
            }
            WriteBytes(file.fileId, rewritten);
        }
        // Without this the second round would still be served by the files the first one opened.
        TextReleasePackFiles();
        uint32_t failed = 0;
        ASSERT_TRUE(Load(&failed)) << stripped << " " << failed;
        EXPECT_EQ(m_mask, 0x14u);
        EXPECT_EQ(TextGetVoiceId(20), 2001u);
        uint32_t first = 0;
        uint32_t second = 0;
        TextGetVariant(7, 0, true, &first, &second);
        // Pair 0 of text 7 holds 71 and 72, so both results are covered by the sum of 143.
        EXPECT_EQ(first + second, 71u + 72u);
        TextSetLanguage(4);
        TextResults results;
        TextDecodeAsync(TextCoded(Coded(u"{1}").c_str()), &TextResults::Store, &results);
        ASSERT_TRUE(Pump([&] { return !results.texts.empty(); }));
        EXPECT_EQ(results.texts[0], u"uno");
        TextSetLanguage(0);
    }
}

TEST_F(TextPackFiles, ABadFileFailsTheLoadAndIsNamed) {
    TextPackLanguage languages[1] = {};
    const TextPackManifest empty = {4, 1, languages};
    const TextPackManifest noStrings = {0, 1, languages};
    // Each case spoils one thing: the first three mislabel a usable manifest by type, chunk or
    // version, the last has the right labels but zero strings per file.
    const struct {
        const char* what;
        uint32_t type;
        uint32_t chunk;
        unsigned version;
        TextPackManifest manifest;
    } cases[] = {
        {"another type", TEXT_PACK_VOICES_TYPE, TEXT_PACK_MANIFEST_CHUNK, 0, empty},
        {"another chunk", TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_PASSWORDS_CHUNK, 0, empty},
        {"a newer chunk", TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_MANIFEST_CHUNK, 1, empty},
        {"no strings per file", TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_MANIFEST_CHUNK, 0, noStrings},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        // Restores good voices and variants first, so that the manifest is the only file the load
        // can blame.
        WriteDataSet();
        WriteManifestAs(MANIFEST, c.type, c.chunk, c.version, c.manifest);
        TextReleasePackFiles();
        uint32_t failed = 0;
        EXPECT_FALSE(Load(&failed)) << c.what;
        EXPECT_EQ(failed, MANIFEST) << c.what;
        // Still the starting value set in Load, so a failed load reports no languages.
        EXPECT_EQ(m_mask, 0xDEADu) << c.what;
        EXPECT_FALSE(CLogCapture::Take().empty()) << c.what;
    }

    // The damaged manifest is not kept: once repaired, it loads.
    WriteDataSet();
    uint32_t failed = 0;
    // No release comes before this load, so it succeeds only if the failed one did not hold on to
    // the bad manifest.
    EXPECT_TRUE(Load(&failed));
    EXPECT_EQ(m_mask, 0x14u);

    // A missing file, and one whose bytes are no pack file.
    m_archive->DeleteFile(VARIANTS);
    m_archive->Flush();
    TextReleasePackFiles();
    EXPECT_FALSE(Load(&failed));
    EXPECT_EQ(failed, VARIANTS);
    TArray<uint8_t> junk;
    // The length is given as 16 because the bytes contain zeros, which would end a C string early.
    junk.Assign(reinterpret_cast<const uint8_t*>("PF\x01\x00txtv\x0c\x00\x00\x00txtv"), 16);
    WriteBytes(VOICES, junk);
    TextReleasePackFiles();
    EXPECT_FALSE(Load(&failed));
    // The variants file is still missing at this point, yet the voices file is named, so voices
    // are reported ahead of variants.
    EXPECT_EQ(failed, VOICES);
}

}  // namespace
