// The art catalog: the default catalog, records per variant, normalised
// names, encrypted map files and file information from the asset layer.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Services/ArtCatalog/ArtCatalog.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Plays the asset layer's lookup with made-up facts: a file's size is ten times its id and only id
// 7 is present. Ids 1 to 99 are known; 0 and everything from 100 up return false, although both
// outputs have been written by then.
bool KnownFiles(const char16_t* path, uint64_t* size, bool* present) {
    const uint32_t id = FileConvertPathToId(path, nullptr);
    *size = id * 10;
    *present = id == 7;
    return id && id < 100;
}
void NoLoad(const char16_t*, uint32_t, uint32_t, void*, ILoadNotify*, CLoadHandle**, unsigned, FileDataCallback,
            void*) {}

// Returns an owning string, so the path outlives the local buffer it was built in.
std::u16string CatalogIdPath(uint32_t id) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(id, 0, path);
    return path;
}

class ArtCatalog : public TestPlatformFixture {
protected:
};

}  // namespace

TEST_F(ArtCatalog, TheDefaultCatalogKnowsOnlyEncodedIds) {
    IArtCatalog* catalog = ArtCatalogGet();
    EXPECT_EQ(catalog->NameToFileId(CatalogIdPath(0x1234).c_str()), 0x1234u);
    EXPECT_EQ(catalog->NameToFileId(u"art/a.dds"), 0u);
    EXPECT_EQ(catalog->FileIdToFileId(77), 77u);
    // The 5 is a marker: the failed lookup has to return false and leave the output as it was.
    uint32_t data = 5;
    EXPECT_FALSE(catalog->GetFileDataById(1, &data));
    EXPECT_EQ(data, 5u);
}

TEST_F(ArtCatalog, RecordsEncryptedMapsAndFileInformation) {
    CArtCatalog catalog;
    catalog.AddRecord(u".\\models\\tree.mdl", {1, 10, 20});
    catalog.AddRecord(u"models\\tree.mdl", {1, 10, 20});  // the same record: once
    catalog.AddRecord(u"models\\tree.mdl", {2, 11, 21});
    catalog.AddRecord(u"models\\tree.mdl", {1, 12, 22});
    TArray<ArtRecord> records;
    // Variant 1 answers before SetVariant is called: its two distinct records come back in the
    // order added, so index 1 holds 12, and the variant 2 record is left out.
    EXPECT_EQ(catalog.GetRecords(u"models\\tree.mdl", &records), 2u);
    EXPECT_EQ(records[1].a, 12u);
    records.Clear();
    EXPECT_EQ(catalog.GetRecords(u".\\models\\tree.mdl", &records), 2u);
    catalog.SetVariant(2);
    records.Clear();
    EXPECT_EQ(catalog.GetRecords(u"models\\tree.mdl", &records), 1u);
    EXPECT_TRUE(catalog.HasRecords(u"models\\tree.mdl"));
    EXPECT_FALSE(catalog.HasRecords(u"models\\bush.mdl"));

    catalog.AddEncryptedMapFile(u"C:\\maps\\city.dat", 0x1122334455667788ull);
    uint64_t value = 0;
    // Added with a drive and backslashes, looked up with a leading slash and forward slashes: both
    // spellings reduce to the one key maps\city.dat.
    EXPECT_TRUE(catalog.GetEncryptedMapValue(u"/maps/city.dat", &value));
    EXPECT_EQ(value, 0x1122334455667788ull);
    EXPECT_FALSE(catalog.GetEncryptedMapValue(u"maps/town.dat", &value));
    // A third spelling of the same key. Adding a file twice trips the assertion, even with another
    // value.
    EXPECT_ASSERTION(catalog.AddEncryptedMapFile(u"maps\\city.dat", 1), "!m_encryptedMapFiles.Contains(filenameAnsi)");
    struct Seen {
        std::map<std::string, uint64_t> files;
    } seen;
    catalog.ForEachEncryptedMapFile(
        [](void* context, const char* name, uint64_t v) { static_cast<Seen*>(context)->files[name] = v; }, &seen);
    ASSERT_EQ(seen.files.size(), 1u);
    EXPECT_EQ(seen.files.begin()->first, "maps\\city.dat");

    AssetClearBackend();
    AssetSetBackend(KnownFiles, NoLoad, nullptr, nullptr, nullptr);
    ArtFileInfo info;
    ASSERT_TRUE(catalog.GetFileInfo(CatalogIdPath(7).c_str(), &info));
    EXPECT_EQ(info.fileId, 7u);
    EXPECT_EQ(info.size, 70u);
    EXPECT_TRUE(info.present);
    EXPECT_FALSE(catalog.GetFileInfo(u"plain.txt", &info));
    uint32_t data = 0;
    EXPECT_TRUE(catalog.GetFileData(CatalogIdPath(8).c_str(), &data));
    EXPECT_EQ(data, 80u);
    // Id 500 lies outside the range KnownFiles accepts.
    EXPECT_FALSE(catalog.GetFileDataById(500, &data));
    // Once loading has started, only the content loader answers (none here).
    EXPECT_FALSE(catalog.StartContentLoad(u"defs", u""));
    // The same path succeeded above; a start that returned false still moved the catalog over to
    // the content loader.
    EXPECT_FALSE(catalog.GetFileInfo(CatalogIdPath(7).c_str(), &info));
    EXPECT_TRUE(catalog.IsLoadIdle());
    // The backend is shared by the whole process, so KnownFiles is taken out again before other
    // tests run.
    AssetClearBackend();
    catalog.Clear();
}
