// Materials from memory on the null device: shared equal requests, the sort
// order from the file or the caller, the flags the file gives, the texture
// count check, shaders kept 60 s for a new request, the driver's view, and a
// material drawn through its shader object.

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Asset/Asset.h"
#include <map>
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"

namespace {

// Fields not named here are zero. The array range is 1 because the header check refuses some
// values, such as the 9 used further down.
TmatGr Header(uint8_t texCount = 1, uint8_t sortOrder = 0, uint32_t flags = 0) {
    TmatGr header = {};
    header.texArrayRange = 1;
    header.texCount = texCount;
    header.sortOrder = sortOrder;
    header.flags = flags;
    return header;
}

// A material file: the header and one technique drawing with the default token.
std::vector<uint8_t> File(const TmatGr& header) {
    GrTestMaterial material;
    GrTestTechnique technique;
    technique.passes = {{GrTestEffect{}}};
    material.techniques = {technique};
    TArray<uint8_t> image;
    // Schema 6 describes TmatGr as it is now; the test of an older header passes its own struct
    // with schema 5.
    GrTestWriteMaterial(material, &image, &header, GrMaterialGrmtSchema(6));
    return std::vector<uint8_t>(image.begin(), image.end());
}

// Each material made through the fixture is released at the end of the test, so a test that
// releases one itself has to take it off the list first.
class GrMatTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        // The shader and material systems start before the device is created.
        Dx9ShaderStartup();
        GrMaterialStartup();
        ASSERT_TRUE(Create());
    }
    void TearDown() override {
        for (GrMaterial* material : m_materials)
            material->Release();
        // A released material leaves its shader waiting for a new request. Passing true drops
        // those shaders at once, while the device still exists.
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    // The list gets one entry for each request, not for each material. When two requests share a
    // material it is listed twice and released twice, which matches its two references.
    GrMaterial* Make(const std::vector<uint8_t>& file, std::vector<GrTexture*> textures, uint32_t flags = 0,
                     uint32_t sortOrder = 0) {
        GrMaterial* material = GrMaterialCreate(static_cast<uint32_t>(file.size()), file.data(),
                                                static_cast<uint32_t>(textures.size()), textures.data(), flags,
                                                sortOrder);
        m_materials.push_back(material);
        return material;
    }
    std::vector<GrMaterial*> m_materials;
};

TEST_F(GrMatTest, EqualRequestsShareOneMaterial) {
    GrTexture* texture = Texture(4, 4);
    const auto file = File(Header());
    GrMaterial* a = Make(file, {texture});
    const std::vector<uint8_t> copy = file;  // other bytes, same content
    GrMaterial* b = Make(copy, {texture});
    EXPECT_EQ(a, b);
    // Each request that finds the material adds a reference.
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_NE(Make(file, {texture}, 0x1), a);  // other flags
    EXPECT_NE(Make(file, {Texture(4, 4)}), a);  // other textures
    EXPECT_TRUE(GrMaterialIsReady(a));
    // The material's texture set is the one every holder of these textures gets.
    CGrTextureSet* held = nullptr;
    // Asking for the set of the same one texture has to find the material's set, not build an
    // equal one.
    GrMaterialTextureSetAssign(&held, 1, &texture);
    EXPECT_EQ(held, a->m_textureSet);
    // Assigning no textures moves the pointer on to another set, and that one is released through
    // held below.
    GrMaterialTextureSetAssign(&held, 0, nullptr);
    EXPECT_NE(held, a->m_textureSet);
    GrTextureSetRelease(held);
}

TEST_F(GrMatTest, TheSortOrderComesFromTheFileUnlessTheCallerGivesOne) {
    GrTexture* texture = Texture(4, 4);
    // Indexed by the value in the file: 3 gives 6 and 16 gives 2. Different values may share an
    // order, as 5 and 6 do with 8, so the mapping cannot be turned back.
    const uint32_t mapped[17] = {1, 2, 3, 6, 9, 8, 8, 5, 12, 13, 14, 9, 4, 10, 7, 2, 2};
    for (uint8_t value = 0; value < 17; ++value) {
        // The caller's sort order is left at 0 here, which means that the file decides.
        GrMaterial* material = Make(File(Header(1, value)), {texture});
        GrMaterialDdiInfo info;
        GrMaterialGetDdiInfo(material, &info);
        EXPECT_EQ(info.sortOrder, mapped[value]) << int{value};
    }
    GrMaterialDdiInfo info;
    // The caller's 11 is used as it stands. The file's 3 would give 6, and 11 looked up in the
    // table would give 9.
    GrMaterialGetDdiInfo(Make(File(Header(1, 3)), {texture}, 0, 11), &info);
    EXPECT_EQ(info.sortOrder, 11u);
}

TEST_F(GrMatTest, TheFileGivesFlagsToTheMaterialAndItsShader) {
    TmatGr header = Header(1, 0, 0x80 | 0x8 | 0x200 | 0x8000 | 0x40000 | GR_MATERIAL_FILE_TAKES_LIGHTS);
    header.sortTri = 2;
    header.procAnim = 5;
    header.debugFlags = 0x3F;
    // The caller sets all of bits 23 to 25, the field that takes the file's sortTri. 2 << 23 is
    // 0x1000000, so only bit 24 may be left in the result; merging without clearing first would
    // leave all three.
    GrMaterial* material = Make(File(header), {Texture(4, 4)}, 0x03800000 | 0x1);
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(material, &info);
    // Bits 23-25 of the caller's flags go; the file's sortTri and procAnim,
    // 0x200, 0x40000 and the lights arrive.
    EXPECT_EQ(info.flags, 0x1u | 0x1000000 | 0x80000000u | 0x10000 | 0x400000 | GR_MATERIAL_TAKES_LIGHTS);
    EXPECT_EQ(info.shaderFlags, 0x4000u | 0x1800 | 0x2);
    // Only the low four bits get through: 0x3F becomes 0xF.
    EXPECT_EQ(info.debugFlags, 0xFu);
    EXPECT_EQ(GrMaterialGetAuxFlags(material), 1u);
}

// A mismatch is logged in both directions, but only a lack of textures makes the material invalid.
// Creation still returns an object, which has to be asked whether it is valid.
TEST_F(GrMatTest, TooFewTexturesMakeAMaterialThatIsNeverReadyAndMoreAreLogged) {
    CLogCapture log;
    GrMaterial* few = Make(File(Header(2)), {Texture(4, 4)});
    EXPECT_FALSE(GrMaterialIsValid(few));
    EXPECT_FALSE(GrMaterialIsReady(few));
    GrMaterial* many = Make(File(Header(2)), {Texture(4, 4), Texture(4, 4), Texture(4, 4)});
    EXPECT_TRUE(GrMaterialIsValid(many));
    EXPECT_TRUE(GrMaterialIsReady(many));
    unsigned mismatches = 0;
    for (const std::string& line : log.Take())
        mismatches += line.find("Material expected 2 textures but got ") != std::string::npos;
    // One line for the material with one texture and one for that with three.
    EXPECT_EQ(mismatches, 2u);
    // A header that fails its check.
    TmatGr bad = Header();
    bad.texArrayRange = 9;
    GrMaterial* broken = Make(File(bad), {Texture(4, 4)});
    EXPECT_FALSE(GrMaterialIsValid(broken));
    bool told = false;
    for (const std::string& line : log.Take())
        told = told || line == "Error:Failed to load material from data";
    EXPECT_TRUE(told);
}

// The shader outlives its material for a while and is found again by an equal request. The clock
// is faked, so the limit can be tested to the millisecond.
TEST_F(GrMatTest, AShaderReleasedIsTheSameObjectWithinSixtySeconds) {
    CFakeClock clock(1000);
    GrTexture* texture = Texture(4, 4);
    const auto file = File(Header());
    GrMaterial* material = Make(file, {texture});
    GrMaterialDdiInfo first;
    GrMaterialGetDdiInfo(material, &first);
    // Cleared first, or TearDown would release the material a second time.
    m_materials.clear();
    material->Release();
    EXPECT_EQ(GrMaterialPendingShaderCount(), 1u);
    // One millisecond short of the limit, so the purge that follows has to leave the shader alone.
    clock.AdvanceMs(59999);
    GrMaterialPurgeShaders(false);
    GrMaterialDdiInfo again;
    GrMaterialGetDdiInfo(Make(file, {texture}), &again);
    EXPECT_EQ(again.shaderId, first.shaderId);
    // The shader is in use again and no longer waits, so the purge finds nothing to drop and the
    // pending count is 0.
    GrMaterialPurgeShaders(false);
    EXPECT_EQ(GrMaterialPendingShaderCount(), 0u);
    // Released again and left for a minute: a new shader object.
    m_materials.back()->Release();
    m_materials.clear();
    // Exactly 60000 ms is already long enough.
    clock.AdvanceMs(60000);
    GrMaterialPurgeShaders(false);
    EXPECT_EQ(GrMaterialPendingShaderCount(), 0u);
}

TEST_F(GrMatTest, AnOlderHeaderIsCarriedOverFieldByField) {
    // Version 5 keeps the fields version 6 dropped; the rest arrive.
    struct __attribute__((packed)) V5 {
        // Packed, as the schema expects the 32-bit fields to follow the six bytes without padding.
        uint8_t texArrayRange, texCount, texTransformRange, sortOrder, sortTri, procAnim;
        uint32_t debugFlags, flags, texType, textureMasks[4];
        uint32_t texTokenCount;
        uint64_t* texTokens;
    };
    uint64_t tokens[2] = {0x1122334455667788ull, 42};
    // The values are chosen to be seen again below: the sort order 7 is mapped to 5, and the flag
    // 0x200 arrives as 0x10000. The two tokens are reached through the pointer.
    V5 old = {1, 1, 3, 7, 0, 0, 0, 0x200, 9, {1, 2, 3, 4}, 2, tokens};
    GrTestMaterial effects;
    GrTestTechnique technique;
    technique.passes = {{GrTestEffect{}}};
    effects.techniques = {technique};
    TArray<uint8_t> image;
    // The last argument is the version under which the chunk is written. It has to agree with the
    // schema, as it decides which upgrade is run on reading.
    GrTestWriteMaterial(effects, &image, &old, GrMaterialGrmtSchema(5), 5);
    GrMaterial* material = Make(std::vector<uint8_t>(image.begin(), image.end()), {Texture(4, 4)});
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(material, &info);
    EXPECT_EQ(info.sortOrder, 5u);
    EXPECT_EQ(info.flags, 0x10000u);
    TArray<uint64_t> names;
    GrMaterialGetTextureTokens(material, &names);
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_EQ(names[0], tokens[0]);
}

TEST_F(GrMatTest, TheShaderObjectDrawsWithTheMaterialsChunk) {
    GrTexture* texture = Texture(4, 4);
    GrMaterial* material = Make(File(Header()), {texture});
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(material, &info);
    uint32_t count = 0;
    CDxTexture* const* textures = nullptr;
    EXPECT_EQ(GrMaterialDdiGetTextures(info.textureSetId, &count, &textures), 0u);
    ASSERT_EQ(count, 1u);
    // The driver's view lists device textures, so it is compared with the device texture behind
    // the one given to the material.
    EXPECT_EQ(textures[0], texture->GetData()->GetDeviceTexture());
    IDx9Shader* shader = Dx9ShaderGet(Context(), info.shaderId);
    ASSERT_TRUE(shader);
    Dx9PassResult out = {};
    EXPECT_TRUE(Dx9ShaderApplyPass(Context(), info.shaderId, 0, DX9_EFFECT_DEFAULT, 0, &out));
    // Drawing leaves the id marked. The mark is what has the driver release its object once the id
    // is unregistered.
    EXPECT_TRUE(IGrIdIsDdiObjectMarked(DDI_ID_MATERIAL, info.shaderId));
}

}  // namespace

namespace {

TEST(GrMatTool, TexGenWordsFollowTheSourceRenumbering) {
    // Each step on its own: version 1 moves the space code (bits 4-6) up
    // one place; version 2 turns sources 15 and up into 46 - x.
    struct Case {
        uint32_t word, v1, v2;
    };
    // In 0x13 the space code is 1 and the low four bits are 3, so version 1 gives 1 << 5 | 3 =
    // 0x23. Version 2 reads the low five bits as the source: 0x13 is 19, and 46 - 19 = 27 = 0x1B.
    // In 0x7F that source is 31 and becomes 15, while the 0x60 above it stays. The last word shows
    // that the upper bits are left alone, and 14 is just below the range that changes.
    const Case cases[] = {
        {0x13, 0x23, 0x1B},
        {0x0E, 0x0E, 0x0E},
        {0x7F, 0xEF, 0x6F},
        {0x12345615, 0x12345625, 0x12345619},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TmatToolTexGenV1(c.word), c.v1) << std::hex << c.word;
        EXPECT_EQ(TmatToolTexGenV2(c.word), c.v2) << std::hex << c.word;
    }
}

// A version 0 chunk read as version 3: words renumbered, text compressed.
TEST(GrMatTool, AVersionZeroChunkIsBroughtToTheCurrentVersion) {
    // The second round has no text at all, which must stay empty and not go through the
    // compressor.
    for (const char* text : {"float4 main() : COLOR { return 1; } // ....................................", ""}) {
        // The steps build on each other. 0x1F first becomes 0x2F as the space code moves up; then
        // source 15 turns into 31, which gives 0x3F. Source 14 in space 0 passes both steps
        // unchanged.
        uint32_t texGen[2] = {0x1F, 0x0E};  // source 15 in space 1, and source 14
        TmatToolTextureV2 texture = {nullptr, nullptr, 0, 2, texGen, 0, nullptr};
        // An empty text is written as a null pointer, not as a pointer to an empty string.
        TmatToolParamsV2 old = {nullptr, 5, *text ? const_cast<char*>(text) : nullptr, 2, 1, 0, nullptr, 1, &texture};
        IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
        pack->WriteChunk(TMAT_CHUNK_TOOL, 0, GrMaterialToolSchema(0), &old);
        TArray<uint8_t> image;
        pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
        pack->Release();
        pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, image.Count(), image.Data());
        ASSERT_TRUE(pack);
        // The chunk is brought up to date by this call, so the version is checked only after it.
        pack->Filter(1, &GrMaterialToolFilter(), nullptr);
        ASSERT_EQ(pack->GetChunkVersion(TMAT_CHUNK_TOOL), 3);
        uint32_t size = 0;
        TmatToolParams now;
        // Copying the struct out makes no demand on the alignment of the chunk's bytes.
        std::memcpy(&now, pack->LockChunk(TMAT_CHUNK_TOOL, 3, &size), sizeof(now));
        EXPECT_EQ(uint32_t{now.flags}, 5u);
        EXPECT_EQ(now.texCoordCount, 2);
        ASSERT_EQ(uint32_t{now.textureCount}, 1u);
        TmatToolTexture upgraded;
        std::memcpy(&upgraded, now.textures, sizeof(upgraded));
        ASSERT_EQ(uint32_t{upgraded.texGenCount}, 2u);
        EXPECT_EQ(TmatWord(upgraded.texGen, 0), 0x3Fu);
        EXPECT_EQ(TmatWord(upgraded.texGen, 1), 0x0Eu);
        // The count is the length of the text without a terminator, and the buffer below is sized
        // by it.
        EXPECT_EQ(uint32_t{now.decompressedTextCount}, std::strlen(text));
        std::string back(now.decompressedTextCount, '\0');
        // With nothing stored there is nothing to decompress, and the compressed size has to be 0
        // as well.
        if (now.decompressedTextCount) {
            ASSERT_TRUE(CmpDecompress(back.data(), now.decompressedTextCount, now.compressedText,
                                      now.compressedTextCount, nullptr, 0));
        } else {
            EXPECT_EQ(uint32_t{now.compressedTextCount}, 0u);
        }
        EXPECT_EQ(back, text);
        pack->UnlockChunk(TMAT_CHUNK_TOOL);
        pack->Release();
    }
}

}  // namespace

namespace {

#pragma pack(push, 1)
// The structs from here to the end of the packing are written through the chunk schemas, so the
// order, the widths and the missing padding of their fields are all part of the format. Here the
// pointer follows the count directly.
struct TestArray {
    uint32_t count;
    uint32_t* words;
};
// In this layout a pass carries its states and shaders itself and knows no separate effects.
struct TestPassV0 {
    TestArray renderState, samplerIndex;
    uint32_t pixelShader, vertexShader;
    TestArray texGen, texTransform;
    uint32_t vsGenFlags, passFlags;
};
using TestEffectV2 = TestPassV0;  // the same fields, the first named renderStates
// A later pass holds a list of pointers to effects, not the effects themselves, so the list has
// one more level to follow.
struct TestPassV8 {
    uint32_t effectCount;
    TestEffectV2** effects;
};
// The sortTri field sits between the name and the pass count here. The newer struct lacks it,
// because the value now belongs to the header chunk.
struct TestTechniqueOld {
    const char* name;
    uint32_t sortTri;
    uint32_t passCount;
    void* passes;
    uint16_t maxPsVersion, maxVsVersion;
};
struct TestTechniqueNew {
    const char* name;
    uint32_t passCount;
    void* passes;
    uint16_t maxPsVersion, maxVsVersion;
};
struct TestMaterialOld {
    uint32_t samplerCount;
    void* samplers;
    uint32_t shaderCount;
    void* shaders;
    uint32_t techniqueCount;
    void* techniques;
};
#pragma pack(pop)

// A TMAT file of a GRMT header and a DX9S chunk in an old version, read
// with the material chunk types: the chunk as the shader back end sees it.
class CUpgraded {
public:
    // Writes both chunks to memory, opens the result as a new pack and runs the material filters
    // on it. The given sortTri is the header's value before the upgrade, so a test can tell
    // whether the upgrade replaced it.
    CUpgraded(const void* dx9s, uint32_t version, uint8_t sortTri = 0) {
        TmatGr header = {};
        header.sortTri = sortTri;
        IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
        pack->WriteChunk(TMAT_CHUNK_GRMT, 6, GrMaterialGrmtSchema(6), &header);
        pack->WriteChunk(TMAT_CHUNK_DX9S, version, GrMaterialDx9Schema(version), dx9s);
        TArray<uint8_t> image;
        pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
        pack->Release();
        m_pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, image.Count(), image.Data());
        unsigned count = 0;
        const PackFilter* filters = GrMaterialChunkFilters(&count);
        // The pack itself also goes along as the filters' argument. The tests of sortTri depend on
        // the upgrade of the DX9S chunk changing the GRMT chunk as well.
        m_pack->Filter(count, filters, m_pack);
        uint32_t size = 0;
        // The chunk is asked for as version 11, whatever version was written. The pointers from
        // both locks are used until the destructor unlocks the chunks, and tests check this one
        // for null before they follow it.
        m_material = static_cast<const TmatDx9Material*>(m_pack->LockChunk(TMAT_CHUNK_DX9S, 11, &size));
        m_header = static_cast<const TmatGr*>(m_pack->LockChunk(TMAT_CHUNK_GRMT, 6, &size));
    }
    ~CUpgraded() {
        m_pack->UnlockChunk(TMAT_CHUNK_DX9S);
        m_pack->UnlockChunk(TMAT_CHUNK_GRMT);
        m_pack->Release();
    }
    // The effects are a packed list of pointers, so the entry is copied out byte by byte and not
    // read through a pointer that may be misaligned. Neither index is checked.
    const TmatDx9Effect* Effect(uint32_t pass, uint32_t e) const {
        const TmatDx9Pass& p = m_material->techniques[0].passes[pass];
        const TmatDx9Effect* effect;
        std::memcpy(&effect, reinterpret_cast<const uint8_t*>(p.effects) + e * sizeof(void*), sizeof(void*));
        return effect;
    }
    IPackFile* m_pack;
    const TmatDx9Material* m_material;
    const TmatGr* m_header;
};

TEST(GrMatDx9Upgrade, AFirstVersionPassBecomesEightNamedEffects) {
    uint32_t states[2] = {1, 2};
    uint32_t texGen[1] = {0x100};
    // The fields in order: two render states, no samplers, pixel shader 7, vertex shader 9, one
    // texGen word, no transforms, vsGenFlags 0x40 and passFlags 3. Each value is distinct, so a
    // swapped field would show in the checks below.
    TestPassV0 pass = {{2, states}, {0, nullptr}, 7, 9, {1, texGen}, {0, nullptr}, 0x40, 3};
    TestTechniqueOld technique = {"h", 2, 1, &pass, 0x200, 0x200};
    TestMaterialOld material = {0, nullptr, 0, nullptr, 1, &technique};
    // The header starts with a sortTri of 0, so the 2 found afterwards can only have come from the
    // technique.
    CUpgraded upgraded(&material, 0, 0);
    ASSERT_TRUE(upgraded.m_material);
    EXPECT_EQ(upgraded.m_material->useLegacyBindTextures, 1u);
    EXPECT_EQ(upgraded.m_header->sortTri, 2);  // moved over from the technique
    const TmatDx9Pass& p = upgraded.m_material->techniques[0].passes[0];
    ASSERT_EQ(p.effectCount, 8u);
    for (uint32_t e = 0; e < 8; ++e) {
        const TmatDx9Effect* effect = upgraded.Effect(0, e);
        uint64_t token;
        // The token is copied out, as the packed chunk may not align its eight bytes.
        std::memcpy(&token, &effect->token, 8);
        EXPECT_EQ(token, GR_MAT_LEGACY_EFFECT_TOKENS[e]) << e;
        // The upgrade adds 0x2 to the flags of the pass: 0x40 | 0x2 is 0x42. The added effect has
        // no flags from the pass and shows the 0x2 alone.
        EXPECT_EQ(effect->vsGenFlags, e < 7 ? 0x42u : 0x2u) << e;
        // Slots 0 to 6 came from the pass; the eighth was added empty.
        EXPECT_EQ(effect->renderStateCount, e < 7 ? 2u : 0u) << e;
        if (e < 7) {
            EXPECT_EQ(TmatWord(effect->renderStates, 1), 2u);
            EXPECT_EQ(effect->pixelShader, 7u);
            EXPECT_EQ(effect->vertexShader, 9u);
            EXPECT_EQ(effect->passFlags, 3u);
            ASSERT_EQ(effect->texGenCount, 1u);
            EXPECT_EQ(TmatWord(effect->texGen, 0), 0x100u);
        }
    }
}

TEST(GrMatDx9Upgrade, AFifthVersionMaterialWithoutTechniquesClearsTheSortTri) {
    TestMaterialOld material = {0, nullptr, 0, nullptr, 0, nullptr};
    // The header starts with 3. The old version keeps the value in its techniques, so with none of
    // them the header's value is replaced by 0 and not kept.
    CUpgraded upgraded(&material, 5, 3);
    ASSERT_TRUE(upgraded.m_material);
    EXPECT_EQ(upgraded.m_header->sortTri, 0);
}

TEST(GrMatDx9Upgrade, AnEighthVersionFileOfOurOwnGetsTheTokensInSlotOrder) {
    uint32_t states[5] = {1u << 27, 0, 1};
    TestEffectV2 effects[10] = {};
    TestEffectV2* pointers[10];
    for (uint32_t e = 0; e < 10; ++e) {
        // The slot number goes into passFlags, so that each effect can be recognised after the
        // upgrade.
        effects[e] = {{3, states}, {0, nullptr}, 0, 0xFFFFFFFF, {0, nullptr}, {0, nullptr}, 0, e};
        pointers[e] = &effects[e];
    }
    TestPassV8 pass = {10, pointers};
    TestTechniqueNew technique = {"h", 1, &pass, 0x200, 0x200};
    TestMaterialOld material = {0, nullptr, 0, nullptr, 1, &technique};
    CUpgraded upgraded(&material, 8);
    ASSERT_TRUE(upgraded.m_material);
    // All ten are distinct objects within the range of the tokens, so none is dropped and their
    // order stays.
    ASSERT_EQ(upgraded.m_material->techniques[0].passes[0].effectCount, 10u);
    for (uint32_t e = 0; e < 10; ++e) {
        uint64_t token;
        std::memcpy(&token, &upgraded.Effect(0, e)->token, 8);
        EXPECT_EQ(token, GR_MAT_LEGACY_EFFECT_TOKENS[e]);
        EXPECT_EQ(upgraded.Effect(0, e)->passFlags, e);
    }
}

TEST(GrMatDx9Upgrade, RepeatedAndSurplusSlotsAreDroppedAndTheLastFillsTheHoles) {
    // The token has to come first, because the function gets untyped pointers and writes it at the
    // start of each effect.
    struct Named {
        uint64_t token;
        uint8_t rest[48];
    };
    Named effects[14] = {};
    void* slots[14];
    for (uint32_t e = 0; e < 14; ++e)
        slots[e] = &effects[e];
    // Slot 5 now names the same effect as slot 2. One object cannot carry two tokens, so the
    // second mention is dropped and leaves a hole.
    slots[5] = slots[2];
    // The function takes the slots as they were next to the list it rewrites, so it gets a
    // separate copy.
    void* old[14];
    std::memcpy(old, slots, sizeof(old));
    uint32_t count = 14;
    GrMatNameLegacyEffects(old, slots, &count);
    // Of the 14 slots the repeated one goes, and so do the last two, for which there is no token:
    // 14 - 1 - 2 = 11.
    ASSERT_EQ(count, 11u);
    // The last named effect moves into the hole, so the list stays without gaps. It keeps the
    // token of slot 11, where it came from, which means that a token cannot be told from the
    // position afterwards.
    EXPECT_EQ(slots[5], &effects[11]);
    EXPECT_EQ(effects[11].token, GR_MAT_LEGACY_EFFECT_TOKENS[11]);
    EXPECT_EQ(effects[2].token, GR_MAT_LEGACY_EFFECT_TOKENS[2]);
    for (uint32_t e = 0; e < count; ++e)
        EXPECT_NE(slots[e], nullptr);
}

}  // namespace

namespace {

// The built-in files are stored in old versions, so this also runs the upgrades on real content up
// to a draw.
TEST_F(GrMatTest, BuiltInMaterialsComeThroughTheUpgradesAndDraw) {
    GrTexture* texture = Texture(4, 4);
    GrMaterial* builtin = GrMaterialCreateBuiltin(texture, 0, 0);
    m_materials.push_back(builtin);
    EXPECT_TRUE(GrMaterialIsReady(builtin));
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(builtin, &info);
    EXPECT_EQ(info.sortOrder, 2u);         // the file's sort order 1
    EXPECT_EQ(info.shaderFlags, 0x800u);   // file flag 0x40
    // The five variants are distinct files; equal variants share a material.
    std::vector<uint32_t> shaders;
    // The positions in shaders are not the variant numbers: entries 3, 4 and 5 belong to variants
    // 4, 6 and 7.
    for (uint32_t variant : {0u, 1u, 2u, 4u, 6u, 7u}) {
        GrMaterial* material = GrMaterialCreateFromTexture(texture, variant, 0, 0);
        m_materials.push_back(material);
        GrMaterialGetDdiInfo(material, &info);
        EXPECT_EQ(info.sortOrder, 12u) << variant;  // the file's 8, mapped
        EXPECT_EQ(info.flags & 0xC0000, 0xC0000u) << variant;
        // The texture is the same for all of them, so the shader id tells whether two variants
        // came from the same file.
        shaders.push_back(info.shaderId);
    }
    // Each variant has a file of its own: the image variant (bit 0) too.
    EXPECT_NE(shaders[0], shaders[1]);
    EXPECT_NE(shaders[1], shaders[2]);
    EXPECT_NE(shaders[0], shaders[2]);
    EXPECT_NE(shaders[2], shaders[3]);
    EXPECT_NE(shaders[3], shaders[4]);
    EXPECT_EQ(shaders[4], shaders[5]);  // bits 1 and 2 with or without bit 0
    // Without a texture the builder's white texture stands in.
    GrSceneHooks scene = {};
    // The hook is a plain function pointer, so the lambda may not capture; a static can be named
    // in it without that.
    static GrTexture* s_white = nullptr;
    s_white = Texture(4, 4);
    scene.buildColorTexture = [](uint32_t color) {
        EXPECT_EQ(color, 0xFFFFFFFFu);
        // The hook hands out a reference of its own, while the test keeps the one it has.
        s_white->AddRef();
        return s_white;
    };
    GrDeviceSetSceneHooks(scene);
    GrMaterial* white = GrMaterialCreateFromTexture(nullptr, 0, 0, 0);
    m_materials.push_back(white);
    EXPECT_EQ(white->m_textureSet->m_textures[0], s_white);
    // The upgraded effect draws: texture 0 at set 0, the colour to oD0.
    Dx9PassResult out = {};
    ASSERT_TRUE(Dx9ShaderApplyPass(Context(), shaders[0], 0, DX9_EFFECT_TOKEN_3, 0, &out));
    // Set by the upgrade from an old version, just as for the first version pass above.
    EXPECT_EQ(out.useLegacyBindTextures, 1u);
    ASSERT_EQ(out.bindingCount, 1u);
    Dx9VertexBind bind = {};
    bind.vertexFormat = 0x2 | 0x40 | 0x100;
    uint32_t regs[62];
    EXPECT_TRUE(Dx9ShaderBindVertexShader(Context(), shaders[0], DX9_EFFECT_TOKEN_3, 0, 0, bind, regs));
}

}  // namespace

namespace {

// Material files by name, served from memory at once.
std::map<std::u16string, std::vector<uint8_t>> s_assetFiles;

// A name that is not in the map returns false and leaves the outputs untouched. The caller may
// pass null for present, but not for size.
bool AssetInfo(const char16_t* path, uint64_t* size, bool* present) {
    const auto found = s_assetFiles.find(path);
    if (found == s_assetFiles.end())
        return false;
    *size = found->second.size();
    if (present)
        *present = true;
    return true;
}

// Serves the read completely before it returns, so a caller's load is finished by the time it gets
// the handle.
void AssetRead(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
               CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrMaterial(), destination, offset, length, notify);
    // One reference keeps the load alive for the length of this function. A caller that asks for
    // the handle gets a second one, to be released by the caller.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    const auto found = s_assetFiles.find(path);
    if (found != s_assetFiles.end() && offset + length <= found->second.size())
        std::memcpy(destination, found->second.data() + offset, length);
    // The load completes even when the file is unknown or the range lies outside it and nothing
    // was copied. A load left open would keep its waiter waiting.
    load->Complete();
    load->Release();
}

class GrMatFileTest : public GrMatTest {
protected:
    void SetUp() override {
        GrMatTest::SetUp();
        s_assetFiles.clear();
        // The backend already in place is removed before the test's own is set.
        AssetClearBackend();
        AssetSetBackend(&AssetInfo, &AssetRead, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The materials go first, while the backend and the files behind them are still there.
        GrMatTest::TearDown();
        AssetClearBackend();
        s_assetFiles.clear();
    }
    GrMaterial* FromFile(const char16_t* name, std::vector<GrTexture*> textures) {
        GrMaterial* material = GrMaterialCreateFromFile(name, static_cast<uint32_t>(textures.size()),
                                                        textures.data(), 0, 0, LOAD_PRIORITY_NORMAL);
        m_materials.push_back(material);
        return material;
    }
};

TEST_F(GrMatFileTest, AFileLoadedByNameResolvesWhenFirstNeeded) {
    s_assetFiles[u"mat/grass.tmat"] = File(Header(1, 3));
    GrTexture* texture = Texture(4, 4);
    GrMaterial* material = FromFile(u"mat/grass.tmat", {texture});
    // The bytes have arrived already, as the backend answers at once, but the material looks at
    // them only when something is asked of it. The next line does that.
    EXPECT_FALSE(material->m_resolved);
    EXPECT_TRUE(GrMaterialIsReady(material));
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(material, &info);
    // The file's 3 is mapped to 6, the same as for a material made from memory.
    EXPECT_EQ(info.sortOrder, 6u);
    // The same name shares the file, and so the shader.
    GrMaterialDdiInfo again;
    // The other texture makes this a different material, so the equal shader id shows that the
    // file alone is shared.
    GrMaterialGetDdiInfo(FromFile(u"mat/grass.tmat", {Texture(4, 4)}), &again);
    EXPECT_EQ(again.shaderId, info.shaderId);
    GrMaterialAdvanceLoads();
}

// A material file whose read is under way when its last user lets go (the
// device closing at shutdown): the loader's buffer outlives the read, which
// lands whole before the release returns.
TEST_F(GrMatFileTest, AReadUnderWayWhenTheMaterialGoesEndsBeforeItsBufferDoes) {
    std::atomic<bool> releasing{false}, written{false};
    // The backend functions are lambdas without captures, so what they leave for the test goes
    // through statics. Both are set anew here, as statics outlast a run of the test.
    static CLoadHandle* s_held;
    static void* s_destination;
    s_held = nullptr;
    AssetClearBackend();
    // This backend claims 600 bytes for each name and starts the read without completing it. The
    // load's first reference is kept in s_held and not dropped here; the reader thread releases it
    // when it is done.
    AssetSetBackend(
        [](const char16_t*, uint64_t* size, bool* present) {
            *size = 600;
            if (present)
                *present = true;
            return true;
        },
        [](const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
           CLoadHandle** handle, unsigned, FileDataCallback, void*) {
            CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrMaterial(), destination, offset, length, notify);
            load->AddRef();
            if (handle) {
                load->AddRef();
                *handle = load;
            }
            load->Begin();
            s_held = load;
            s_destination = destination;
        },
        nullptr, nullptr, nullptr);
    // The material is not put on the fixture's list, because the test releases it itself. The
    // temporary vector is gone after this statement, so the texture list can be used only during
    // the call.
    GrMaterial* material = GrMaterialCreateFromFile(u"mat/slow.tmat", 1, std::vector<GrTexture*>{Texture(4, 4)}.data(),
                                                    0, 0, LOAD_PRIORITY_NORMAL);
    // The reader thread uses the load without checking it, so creation must have started the read
    // by now.
    ASSERT_TRUE(s_held);
    // The read goes on on a worker of its own once the release has begun.
    std::thread reader([&] {
        while (!releasing.load())
            std::this_thread::yield();
        // The order matters: first the bytes, then the flag, then the completion. Whoever waits
        // for the load to complete therefore finds written set and the buffer filled.
        std::memset(s_destination, 0, 600);
        written = true;
        s_held->Complete();
        s_held->Release();
    });
    releasing = true;
    material->Release();
    // Releasing the material may only set its shader aside, so the forced purge makes sure that
    // its file and buffer go now and not after the check.
    GrMaterialPurgeShaders(true);
    // Checked before the join. After it the flag would be set in any case and the test would prove
    // nothing.
    EXPECT_TRUE(written.load()) << "the release returned while the read still wrote into the loader's buffer";
    reader.join();
}

TEST_F(GrMatFileTest, MissingFilesAndTexturesLeaveInvalidMaterials) {
    CLogCapture log;
    GrMaterial* missing = FromFile(u"mat/none.tmat", {Texture(4, 4)});
    EXPECT_FALSE(GrMaterialIsReady(missing));
    EXPECT_FALSE(GrMaterialIsValid(missing));
    // An archive file id that the archive does not have: no message at
    // creation, the file named at resolution.
    const char16_t byId[] = {0x101, 0x102, 0};
    GrMaterial* archived = FromFile(byId, {Texture(4, 4)});
    EXPECT_FALSE(GrMaterialIsReady(archived));
    // The file asks for two textures, but one request brings a single texture and the other none.
    s_assetFiles[u"mat/two.tmat"] = File(Header(2));
    GrMaterial* few = FromFile(u"mat/two.tmat", {Texture(4, 4)});
    EXPECT_FALSE(GrMaterialIsReady(few));
    GrMaterial* untextured = GrMaterialCreateFromFileUntextured(u"mat/two.tmat", 0, 0, LOAD_PRIORITY_NORMAL);
    m_materials.push_back(untextured);
    EXPECT_FALSE(GrMaterialIsReady(untextured));
    // Only lines marked as errors are collected, so other messages do not upset the count or the
    // order below.
    std::vector<std::string> errors;
    for (const std::string& line : log.Take()) {
        if (line.rfind("Error:", 0) == 0)
            errors.push_back(line);
    }
    const std::vector<std::string> want = {
        "Error:Material 'mat/none.tmat' file not found",
        "Error:Failed to load material from data",
        "Error:Failed to load material from file '\\?\\?'",
        "Error:Material 'mat/two.tmat' is missing textures.",
    };
    // Stops the test when the counts differ, as the loop uses the same index in both lists.
    ASSERT_EQ(errors.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The entry for the archive id is compared only up to the opening quote, since the id's
        // characters are not plain text.
        if (want[i].find("\\?") == std::string::npos) {
            EXPECT_EQ(errors[i], want[i]);
        } else {
            EXPECT_EQ(errors[i].rfind("Error:Failed to load material from file '", 0), 0u) << errors[i];
        }
    }
}

}  // namespace
