// Stored kit files of the GR2S chunk written at old versions: members that
// referenced arrays of records come to reference variant references, each
// file stored again compressed only when that is smaller, and records whose
// file cannot be read left as they were.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Services/Compress/CmpApi.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Support/TestPlatform.h"

namespace model_stored_file_test {

class ModelStoredFileUpgradeTest : public TestPlatformFixture {};

#pragma pack(push, 1)
// These structs give the in-memory records the writer walks, packed so that no padding sits
// between fields. Field order and sizes must match the member table that describes each struct,
// since a table and a bare object pointer are all that is handed over.
struct Named {
    const char* name;
};
// Packing makes this 12 bytes: the count at offset 0 and the pointer at offset 4. Names reads back
// the same two offsets, so changing this layout means changing that function too.
struct List {
    uint32_t count;
    Named* items;
};
// Extended data of a material, of an emitter bone, of a constrained bone and
// of the art tool.
struct MaterialData {
    List textures;
    List shaderConstants;
};
// Shared by two bones of the sample, one with the type name "Emitter" and one with "Bone". The
// lists are the same in both, so the type name is what separates a bone to convert from one to
// leave alone.
struct EmitterData {
    const char* typeName;
    List opacityKeys;
    List scaleKeys;
};
struct ConstrainedData {
    uint32_t BoneConst;
    List boneLink;
};
struct ToolData {
    List sequences;
    const char* notAList;
};
#pragma pack(pop)

// No count travels with these tables, so the empty last entry is what marks their end. Leaving it
// out would let a reader run on into whatever memory follows.
const KitMemberDef NAMED_TYPE[] = {{KIT_MEMBER_STRING, "Name", nullptr, 0}, {}};
const KitMemberDef MATERIAL_DATA_TYPE[] = {
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "textures", NAMED_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "shaderConstants", NAMED_TYPE, 0},
    {},
};
const KitMemberDef EMITTER_DATA_TYPE[] = {
    {KIT_MEMBER_STRING, "typeName", nullptr, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "opacityKeys", NAMED_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "scaleKeys", NAMED_TYPE, 0},
    {},
};
// The number placed before the list puts boneLink at byte 4 of the object, so its conversion has
// to work on a member that is not the first.
const KitMemberDef CONSTRAINED_DATA_TYPE[] = {
    {KIT_MEMBER_UINT32, "BoneConst", nullptr, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "boneLink", NAMED_TYPE, 0},
    {},
};
const KitMemberDef TOOL_DATA_TYPE[] = {
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "sequences", NAMED_TYPE, 0},
    {KIT_MEMBER_STRING, "notAList", nullptr, 0},
    {},
};

// A file with every member the steps convert, and one like them that they
// must not (an emitter member on a bone that is no emitter).
struct SampleFile {
    // The default initializers below take addresses inside this same object. A copy would
    // therefore still point into the object it was copied from, so the tests build a sample and
    // change it in place.
    Named items[2] = {{"a"}, {"b"}};
    // Both lists share one array but differ in count: textures reads back as a and b,
    // shaderConstants as a alone. A conversion that mixed up the two counts would show.
    MaterialData material = {{2, items}, {1, items}};
    EmitterData emitter = {"Emitter", {2, items}, {1, items}};
    EmitterData plainBone = {"Bone", {2, items}, {1, items}};
    ConstrainedData constrained = {1, {2, items}};
    ToolData tool = {{2, items}, "x"};
    KitFileMaterial fileMaterial = {"stone", {MATERIAL_DATA_TYPE, reinterpret_cast<uint8_t*>(&material)}};
    KitFileMaterial* materials[1] = {&fileMaterial};
    // The order matters to the tests, which reach the bones by index: 0 is the emitter, 1 the bone
    // that must stay unconverted, 2 the constrained one.
    KitFileBone bones[3] = {{"e", {EMITTER_DATA_TYPE, reinterpret_cast<uint8_t*>(&emitter)}},
                            {"p", {EMITTER_DATA_TYPE, reinterpret_cast<uint8_t*>(&plainBone)}},
                            {"c", {CONSTRAINED_DATA_TYPE, reinterpret_cast<uint8_t*>(&constrained)}}};
    KitFileSkeleton skeleton = {"s", 3, bones};
    KitFileSkeleton* skeletons[1] = {&skeleton};
    KitArtToolInfo artTool = {"tool", {TOOL_DATA_TYPE, reinterpret_cast<uint8_t*>(&tool)}};
    KitFileInfo info = {&artTool, 1, materials, 1, skeletons};

    // Writes the pointers as they stand at the time of the call, so changes made to the sample
    // beforehand end up in the image.
    std::vector<uint8_t> Image() const {
        TArray<uint8_t> image;
        ModelKitFileWrite(info, &image);
        return std::vector<uint8_t>(image.begin(), image.end());
    }
};

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& image) {
    // A compressed record is the plain size in four little-endian bytes followed by the stream. An
    // image of 300 bytes that packs into 120 gives a record of 124 bytes whose first four say 300.
    std::vector<uint8_t> out(4 + image.size());
    uint32_t bytes = 0;
    CmpCompress(out.data() + 4, &bytes, image.data(), static_cast<uint32_t>(image.size()), nullptr, 0, 0);
    BytesStoreLe32(out.data(), static_cast<uint32_t>(image.size()));
    // The buffer was sized for the whole image, so the unused tail is cut off. Otherwise the
    // record's length would count bytes that are not part of the stream.
    out.resize(4 + bytes);
    return out;
}

struct Stored {
    const char16_t* filename;
    uint32_t flags;
    std::vector<uint8_t> data;
};

// The records after the chunk, written at the version, is filtered.
std::vector<Stored> Filtered(unsigned version, const std::vector<Stored>& records) {
    // The written records only point at the callers' vectors, so those have to live until the pack
    // has been turned into bytes. The const_cast is there because the record's data field is not
    // const.
    std::vector<ModelGr2DataV4> written(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        written[i] = {records[i].filename, records[i].flags, static_cast<uint32_t>(records[i].data.size()),
                      const_cast<uint8_t*>(records[i].data.data())};
    ModelFileGr2sV4 chunk = {static_cast<uint32_t>(written.size()), written.data()};
    IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
    ModelFileWriteChunkAt(pack, MODEL_CHUNK_GR2S, version, &chunk);
    TArray<uint8_t> bytes;
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    // The pack is opened again from its bytes, so the filter meets the chunk as a reader of a file
    // would, at the version it was written with.
    pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    EXPECT_TRUE(pack && ModelFileFilterStoredFiles(pack));
    std::vector<Stored> out;
    uint32_t size = 0;
    const auto* read = static_cast<const ModelFileGr2sV4*>(pack->LockChunk(MODEL_CHUNK_GR2S, MODEL_VERSION_GR2S, &size));
    for (uint32_t i = 0; read && i < read->gr2DataCount; ++i) {
        const ModelGr2DataV4& record = read->gr2Data[i];
        // Flags and data are copied because the locked chunk is given up below. The file name is
        // left null, so a result passed to Filtered again needs its name supplied anew.
        out.push_back({nullptr, record.flags, std::vector<uint8_t>(record.data, record.data + record.dataCount)});
    }
    if (read)
        pack->UnlockChunk(MODEL_CHUNK_GR2S);
    pack->Release();
    return out;
}

// Undoes Compressed when bit 0 of the flags is set; otherwise the data already is the image. Tests
// can thus compare contents without knowing which form the filter chose.
std::vector<uint8_t> Inflated(const Stored& record) {
    if (!(record.flags & 1))
        return record.data;
    std::vector<uint8_t> image(BytesLoadLe32(record.data.data()));
    EXPECT_TRUE(CmpDecompress(image.data(), static_cast<uint32_t>(image.size()), record.data.data() + 4,
                              static_cast<uint32_t>(record.data.size() - 4), nullptr, 0));
    return image;
}

// The names a member's elements hold, and whether they are variant references.
std::vector<std::string> Names(const KitExtendedData& data, const char* member, bool* variants) {
    // Finds the member by name, takes its kind from the element type it refers to, and then walks
    // the elements with the stride of that kind. If the member is missing, the failure is
    // recorded, the list comes back empty and *variants keeps its earlier value.
    KitMemberDef* def = nullptr;
    uint8_t* bytes = nullptr;
    EXPECT_TRUE(ModelKitFindMember(data, member, &def, &bytes)) << member;
    std::vector<std::string> names;
    if (!def)
        return names;
    *variants = def->type[0].kind == KIT_MEMBER_VARIANT_REFERENCE;
    // The object is packed, so the pointer at offset 4 may be unaligned. Copying the bytes avoids
    // reading it through a misaligned pointer.
    uint32_t count;
    uint8_t* items;
    std::memcpy(&count, bytes, 4);
    std::memcpy(&items, bytes + 4, 8);
    for (uint32_t i = 0; i < count; ++i) {
        // A plain element is one 8-byte name pointer, a variant reference a 16-byte pair of type
        // and object pointers. The second element thus starts at byte 8 or at byte 16.
        const uint8_t* record = items + (*variants ? 16 : 8) * size_t{i};
        if (*variants) {
            KitExtendedData pair;
            std::memcpy(&pair, record, sizeof(pair));
            EXPECT_STREQ(pair.type[0].name, "Name");
            // After this step both forms look alike: record points at an object whose first eight
            // bytes are the name pointer.
            record = pair.object;
        }
        const char* name;
        std::memcpy(&name, record, 8);
        names.push_back(name);
    }
    return names;
}

TEST_F(ModelStoredFileUpgradeTest, EachEntryConvertsItsMembersOnce) {
    struct Case {
        unsigned version;  // written at; the steps after it run
        bool material, emitter, constrained, tool;
    };
    // Neighbouring rows show which step does what. Material and emitter members convert on the way
    // from 1 to 2, the art tool's from 2 to 3 and the constrained bone's from 3 to 4. A file
    // already written at 4 keeps its plain arrays.
    const Case cases[] = {
        {1, true, true, true, true},
        {2, false, false, true, true},
        {3, false, false, true, false},
        {4, false, false, false, false},
    };
    const SampleFile sample;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.version);
        const std::vector<Stored> result = Filtered(test.version, {{u"a.gr2", 0, sample.Image()}});
        ASSERT_EQ(result.size(), 1u);
        const std::vector<uint8_t> image = Inflated(result[0]);
        CTempHeap heap(4096);
        const KitFileInfo* info = ModelKitFileRead(image.data(), static_cast<uint32_t>(image.size()), &heap);
        ASSERT_TRUE(info);
        const std::vector<std::string> ab = {"a", "b"};
        bool variants = false;
        const KitExtendedData& material = KitReferenceAt(info->materials, 0)->extendedData;
        EXPECT_EQ(Names(material, "textures", &variants), ab);
        EXPECT_EQ(variants, test.material);
        EXPECT_EQ(Names(material, "shaderConstants", &variants), std::vector<std::string>{"a"});
        EXPECT_EQ(variants, test.material);
        const KitFileBone* bones = KitReferenceAt(info->skeletons, 0)->bones;
        EXPECT_EQ(Names(bones[0].extendedData, "opacityKeys", &variants), ab);
        EXPECT_EQ(variants, test.emitter);
        // This bone has the emitter's members but the type name "Bone", so the result is false in
        // every case, also at version 1 where the real emitter is converted.
        EXPECT_EQ(Names(bones[1].extendedData, "opacityKeys", &variants), ab);
        EXPECT_FALSE(variants);
        EXPECT_EQ(Names(bones[2].extendedData, "boneLink", &variants), ab);
        EXPECT_EQ(variants, test.constrained);
        EXPECT_EQ(Names(info->artToolInfo->extendedData, "sequences", &variants), ab);
        EXPECT_EQ(variants, test.tool);

        // Through the same steps again, the file stays as it is.
        const std::vector<Stored> again = Filtered(test.version, {{u"a.gr2", result[0].flags, result[0].data}});
        // The second run starts from the old version with members that already are variant
        // references. Equal images show that they are not wrapped a second time.
        EXPECT_EQ(Inflated(again[0]), image);
    }
}

TEST_F(ModelStoredFileUpgradeTest, FilesAreStoredCompressedOnlyWhenThatIsSmaller) {
    // An empty file does not shrink: it is stored plain with flags 0, also
    // when it came compressed.
    TArray<uint8_t> empty;
    ModelKitFileWrite(KitFileInfo{}, &empty);
    const std::vector<uint8_t> smallImage(empty.begin(), empty.end());
    // Many equal records shrink.
    std::vector<Named> many(400, Named{"repeated texture name"});
    // Only the texture list is swapped for the long one, in place, so the pointers inside the
    // sample stay valid.
    SampleFile large;
    large.material.textures = {static_cast<uint32_t>(many.size()), many.data()};
    const std::vector<uint8_t> largeImage = large.Image();

    const std::vector<Stored> result =
        Filtered(3, {{u"small", 1 | 0x10, Compressed(smallImage)}, {u"large", 0x10, largeImage}});
    ASSERT_EQ(result.size(), 2u);
    // The input flags were 0x11. Storing plain clears the whole field, bit 0x10 included, not just
    // the compression bit.
    EXPECT_EQ(result[0].flags, 0u);
    // Compared with what the filter makes of the same file given plain, rather than with
    // smallImage, so the check is that the form on arrival does not change the outcome.
    EXPECT_EQ(result[0].data, Filtered(3, {{u"small", 0, smallImage}})[0].data);
    // The record came in with 0x10 and keeps it; compression adds bit 0, which gives 0x11.
    EXPECT_EQ(result[1].flags, 0x11u);
    EXPECT_LT(result[1].data.size(), largeImage.size());
    EXPECT_GT(Inflated(result[1]).size(), result[1].data.size());
}

TEST_F(ModelStoredFileUpgradeTest, RecordsWhoseFileCannotBeReadAreLeftAsTheyWere) {
    const SampleFile sample;
    std::vector<uint8_t> image = sample.Image();
    // Four bytes are missing from the end, while the start of the image is still intact.
    std::vector<uint8_t> cut(image.begin(), image.end() - 4);
    std::vector<uint8_t> bomb = Compressed(image);
    BytesStoreLe32(bomb.data(), 0xFFFFFFF0u);  // claims nearly 4 GiB
    std::vector<uint8_t> damaged = Compressed(image);
    // Half of the record is dropped but the size in front stays, so the header still promises the
    // full image that the stream can no longer deliver.
    damaged.resize(damaged.size() / 2);
    std::vector<uint8_t> longer = Compressed(image);
    BytesStoreLe32(longer.data(), 8);  // fewer bytes than the stream that claims them
    // The first record holds a readable image, so it is the missing name alone that keeps it from
    // being converted. The others have names and fail on their contents.
    const std::vector<Stored> records = {
        {nullptr, 0, image},            // no file name
        {u"cut", 0, cut},               // not a whole image
        {u"bomb", 1, bomb},             // a stored size past the cap
        {u"damaged", 1, damaged},       // does not decompress
        {u"longer", 1, longer},         // a stream longer than its data
        {u"text", 0, {'a', 'b', 'c'}},  // not an image at all
    };
    // Version 1 is used so that all the conversions would apply. One unreadable record must
    // neither stop the run nor change the number or order of the records.
    const std::vector<Stored> result = Filtered(1, records);
    ASSERT_EQ(result.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result[i].flags, records[i].flags);
        EXPECT_EQ(result[i].data, records[i].data);
    }
}

}  // namespace model_stored_file_test

namespace model_stored_file_test {

// A member of the converted name that holds no array stays as it is; the
// rest of the file is stored again.
TEST_F(ModelStoredFileUpgradeTest, AMemberThatIsNoArrayIsLeftAsItIs) {
    // The member has the name the art tool step looks for, but it is a string. Its object is the
    // pointer variable itself, so the address of text is passed, not the text.
    static const KitMemberDef textType[] = {{KIT_MEMBER_STRING, "sequences", nullptr, 0}, {}};
    const char* text = "walk";
    SampleFile sample;
    sample.artTool.extendedData = {textType, reinterpret_cast<uint8_t*>(&text)};
    // From version 2 both the art tool step and the constrained bone step run. The first finds
    // nothing to convert, and the second must still do its work.
    const std::vector<Stored> result = Filtered(2, {{u"a.gr2", 0, sample.Image()}});
    ASSERT_EQ(result.size(), 1u);
    const std::vector<uint8_t> image = Inflated(result[0]);
    CTempHeap heap(4096);
    const KitFileInfo* info = ModelKitFileRead(image.data(), static_cast<uint32_t>(image.size()), &heap);
    ASSERT_TRUE(info && info->artToolInfo);
    KitMemberDef* member = nullptr;
    uint8_t* bytes = nullptr;
    ASSERT_TRUE(ModelKitFindMember(info->artToolInfo->extendedData, "sequences", &member, &bytes));
    EXPECT_EQ(member->kind, static_cast<uint32_t>(KIT_MEMBER_STRING));
    const char* kept;
    std::memcpy(&kept, bytes, sizeof(kept));
    EXPECT_STREQ(kept, "walk");
    bool variants = false;
    // The converted boneLink proves that the string member did not make the filter give up on the
    // whole file.
    EXPECT_EQ(Names(KitReferenceAt(info->skeletons, 0)->bones[2].extendedData, "boneLink", &variants).size(), 2u);
    EXPECT_TRUE(variants);
}

}  // namespace model_stored_file_test
