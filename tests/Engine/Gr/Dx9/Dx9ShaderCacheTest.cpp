// The shader data registry and the generated vertex-shader cache on the null
// device: sharing by content and id reuse, keys that shrink until the device
// takes them, lookups that never generate twice, and the precache image
// written, read back, upgraded from its first version, and refused when
// damaged, over its bounds or stamped for another device or generator.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// The position bit that each vertex format here starts from. The tests OR further bits onto it,
// such as 0x10 for a normal and 0x40 for a colour.
constexpr uint32_t FVF_XYZ = 0x2;

// Packs one texGen word: the source in the low five bits, the space from bit 5, flag bits above.
// TexGenWord(11, 3) is 11 | 96 = 0x6B, so a source of 32 or more would spill into the space.
uint32_t TexGenWord(uint32_t source, uint32_t space, uint32_t bits = 0) { return source | space << 5 | bits; }

// A compiled shader as a material file carries it; the arrays live in the holder.
struct ShaderHolder {
    // The shader's pointers aim into these vectors. A copied holder would still point at the
    // arrays of the one it was copied from, so keep the original in scope and pass its shader
    // member.
    std::vector<uint32_t> words, registers, tokens;
    TmatDx9Shader shader = {};

    // The arrays are filled by the initialisers before the body takes their addresses, so the
    // pointers are final once the body has run. Without registers or tokens the counts are 0 and
    // the pointers must not be read.
    ShaderHolder(const uint32_t* bytecode, uint32_t count, std::vector<uint32_t> regs = {},
                 std::vector<uint32_t> toks = {})
        : words(bytecode, bytecode + count), registers(std::move(regs)), tokens(std::move(toks)) {
        shader.shaderCount = count;
        shader.shader = words.data();
        shader.constRegisterCount = static_cast<uint32_t>(registers.size());
        shader.constRegisters = registers.data();
        shader.constTokenCount = static_cast<uint32_t>(tokens.size());
        shader.constTokens = tokens.data();
    }
};

class Dx9ShaderCacheTest : public GrDeviceTest {
protected:
    // The shader startup runs before the device is created. A failed ASSERT here makes GoogleTest
    // skip the test body, so the tests can use Device() without checking it.
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        ASSERT_TRUE(Create());
    }
    // Reads the device from the current context at each call, since a test may destroy the device
    // and create another one.
    static IDirect3DDevice9* Device() { return Context()->device; }

    // Looks a key up with a bone count of 20, the same count that the tests pass to Load. The
    // texGen count comes from the vector's size, so a test that needs words beyond the count has
    // to call the cache directly.
    IDirect3DVertexShader9* Find(CDx9VertexShaderCache* cache, uint32_t params, uint32_t format,
                                 std::vector<uint32_t> texGen = {}, uint32_t version = 0x300,
                                 const TArray<uint32_t>** map = nullptr) {
        // Takes the constant map when the caller did not ask for it, so that the lookup has
        // somewhere to write it in either case.
        const TArray<uint32_t>* ignored = nullptr;
        return Dx9VertexShaderCacheFind(cache, Device(), map ? map : &ignored, params, format,
                                        static_cast<uint32_t>(texGen.size()), texGen.data(), 20, 0, version);
    }
};

// Follows the references on one id: a and b register as the same record, which then needs two
// releases before its id can go to another shader.
TEST_F(Dx9ShaderCacheTest, EqualShadersShareARecordAndFreedIdsAreReused) {
    CDx9ShaderDataRegistry* registry = Dx9ShaderDataRegistryCreate();
    const D3d9BuiltinEntry& ps = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_ONLY_PS];
    const D3d9BuiltinEntry& other = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_LINE_PS];
    // Holders a and b copy the same words into separate arrays, so equal ids can only come from
    // comparing content, not pointers.
    ShaderHolder a(ps.words, ps.count), b(ps.words, ps.count), c(other.words, other.count);
    const uint32_t first = Dx9ShaderDataRegister(registry, a.shader);
    EXPECT_EQ(Dx9ShaderDataRegister(registry, b.shader), first);
    const uint32_t second = Dx9ShaderDataRegister(registry, c.shader);
    EXPECT_NE(second, first);
    EXPECT_TRUE(Dx9ShaderDataIsPixelShader(registry, first));
    const TArray<uint32_t>* map = nullptr;
    // The mark comes after registration, and the count below still finds one creation. The device
    // shader is therefore made by the first Get and not by Register, and the second Get reuses it.
    Mark("first use");
    EXPECT_TRUE(Dx9ShaderDataGetPixelShader(registry, Device(), first, &map));
    EXPECT_TRUE(Dx9ShaderDataGetPixelShader(registry, Device(), first, &map));
    EXPECT_EQ(Calls(D3D9_NULL_CreatePixelShader), 1u);
    // One release keeps the shader for the other material; both free the id.
    Dx9ShaderDataRelease(registry, first);
    // The reference that b took still holds the record, so the id keeps working after the first
    // release.
    EXPECT_TRUE(Dx9ShaderDataGetPixelShader(registry, Device(), first, &map));
    Dx9ShaderDataRelease(registry, first);
    // The record left is c's. The count is of distinct records, not of the materials that use
    // them.
    EXPECT_EQ(Dx9ShaderDataCount(registry), 1u);
    const D3d9BuiltinEntry& third = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_COPY_PS];
    ShaderHolder d(third.words, third.count);
    // A different shader now gets the freed id, so an id kept past its last release could name
    // someone else's shader.
    EXPECT_EQ(Dx9ShaderDataRegister(registry, d.shader), first);
    Dx9ShaderDataRegistryDestroy(registry);
}

// The map is a flat list of pairs: an id or token, then a word with the register count in the high
// half and the first register in the low half. The holder lists the c4 constant first, so the
// order expected below can only come from sorting.
TEST_F(Dx9ShaderCacheTest, ConstantMapsAreSortedAndNameBuiltInConstantsById) {
    CDx9ShaderDataRegistry* registry = Dx9ShaderDataRegistryCreate();
    const D3d9BuiltinEntry& vs = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
    // A token constant at c4, the world-view-projection (token of id 5) at c0.
    ShaderHolder shader(vs.words, vs.count, {1u << 16 | 4, 4u << 16 | 0}, {0x614698B9, 0x303EBB81});
    const uint32_t id = Dx9ShaderDataRegister(registry, shader.shader);
    const TArray<uint32_t>* map = nullptr;
    ASSERT_TRUE(Dx9ShaderDataGetVertexShader(registry, Device(), id, &map));
    // Two constants at two words each. The ASSERT guards the indexing that follows.
    ASSERT_EQ(map->Count(), 4u);
    // The second token has been replaced by its id 5, which sorts ahead of the large token value
    // of the other constant.
    EXPECT_EQ((*map)[0], 5u);
    // The register word travels with its id when the pairs are sorted: 4 << 16 | 0 means four
    // registers from c0.
    EXPECT_EQ((*map)[1], 4u << 16 | 0);
    EXPECT_EQ((*map)[2], 0x614698B9u);
    // The precompiled entry is made once and goes with its record.
    Mark("again");
    Dx9ShaderDataGetVertexShader(registry, Device(), id, &map);
    // Nothing is created after the mark because the Get before it had already made the shader.
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 0u);
    Dx9ShaderDataRelease(registry, id);
    Dx9ShaderDataRegistryDestroy(registry);
}

// Calls the cache directly, because Find would pass the array's full length as the count. Here the
// count is 1 while three words lie in memory.
TEST_F(Dx9ShaderCacheTest, ALookupGeneratesOnceAndUnusedTexGenWordsDoNotCount) {
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    const uint32_t texGen[3] = {TexGenWord(11, 3), 0x12345, 0x6789};
    const TArray<uint32_t>* map = nullptr;
    IDirect3DVertexShader9* shader = Dx9VertexShaderCacheFind(cache, Device(), &map, 0, FVF_XYZ | 0x10, 1, texGen, 20, 0, 0x300);
    ASSERT_TRUE(shader);
    // Same first word, different second and third. If the key took in words past the count, this
    // lookup would miss and generate a second, identical shader.
    const uint32_t other[3] = {TexGenWord(11, 3), 0, 0};
    EXPECT_EQ(Dx9VertexShaderCacheFind(cache, Device(), &map, 0, FVF_XYZ | 0x10, 1, other, 20, 0, 0x300), shader);
    // One generation and one entry for two lookups, so the second was answered from the cache and
    // added nothing.
    EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), 1u);
    EXPECT_EQ(Dx9VertexShaderCacheCount(cache), 1u);
    Dx9VertexShaderCacheDestroy(cache);
}

// Instruction slots of the shader the generator writes for a word.
uint32_t Slots(uint32_t params, uint32_t format, const std::vector<uint32_t>& texGen) {
    // The bone count and version must stay equal to Find's defaults. The result is used as the
    // device's slot limit, and other values would measure a different shader from the one that the
    // lookup generates.
    TArray<uint32_t> words, map;
    Dx9VsGenerate(&words, &map, params, format, static_cast<uint32_t>(texGen.size()), texGen.data(), 20, 0, 0x300);
    D3d9TokInfo info;
    D3d9TokError error;
    EXPECT_TRUE(D3d9TokValidate(words.Data(), words.Count(), 0, &info, &error)) << error.text;
    return info.slots;
}

// Steps by two so that a register word is never mistaken for an id. A null map, as after a failed
// lookup, holds nothing.
bool MapHas(const TArray<uint32_t>* map, uint32_t id) {
    for (uint32_t i = 0; map && i + 1 < map->Count(); i += 2) {
        if ((*map)[i] == id)
            return true;
    }
    return false;
}

// Each case sets the device's limit to the exact size of one step on the way down, asks for the
// full key, and reads from the constant map which features the shader still has.
TEST_F(Dx9ShaderCacheTest, ARefusedKeyShrinksWindsThenSpotsThenPointsThenHaze) {
    const uint32_t format = FVF_XYZ | 0x10 | 0x40;
    const std::vector<uint32_t> texGen = {TexGenWord(27, 0), TexGenWord(26, 0)};
    const uint32_t grass = VS_GEN_GROUND_COVER;
    // Two winds in the low bits, one point light from bit 3, one spot light from bit 8 and haze
    // mode 1 from bit 15, on top of the ground-cover flag. That gives the lookup something to drop
    // at each step.
    const uint32_t full = grass | 2 | 1u << 3 | 1u << 8 | 1u << 15;
    struct Case {
        uint32_t limitWord;  // the largest word the device takes
        bool winds, spots, points, haze;
    };
    // Every row drops one more feature than the row above, apart from the last: there the haze
    // goes, and only the ground cover flag is left. Winds go first and haze last.
    const Case cases[] = {
        {full, true, true, true, true},
        {grass | 1u << 3 | 1u << 8 | 1u << 15, false, true, true, true},
        {grass | 1u << 3 | 1u << 15, false, false, true, true},
        {grass | 1u << 15, false, false, false, true},
        {grass, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The limit is the slot count of the word expected to survive, so that shader just fits
        // and the fuller ones before it have to be refused.
        Control()->SetShaderSlotLimit(Slots(c.limitWord, format, texGen));
        CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
        const TArray<uint32_t>* map = nullptr;
        EXPECT_TRUE(Find(cache, full, format, texGen, 0x300, &map)) << std::hex << c.limitWord;
        EXPECT_EQ(MapHas(map, DX_CONST_POINT_WIND), c.winds) << std::hex << c.limitWord;
        // A point light takes two constants and a spot light three. With one point light the spot
        // starts at DX_CONST_LIGHT + 2, and its direction is the constant after that.
        EXPECT_EQ(MapHas(map, DX_CONST_LIGHT + 2 + 1), c.spots) << std::hex << c.limitWord;  // spot direction
        // Lights are numbered without gaps, points first, so the first light constant is in use as
        // soon as there is a light of either kind.
        EXPECT_EQ(MapHas(map, DX_CONST_LIGHT), c.points || c.spots) << std::hex << c.limitWord;
        EXPECT_EQ(MapHas(map, DX_CONST_HAZE), c.haze) << std::hex << c.limitWord;
        // A second lookup finds the smaller shader without generating.
        const uint32_t generations = Dx9VertexShaderCacheGenerations(cache);
        // Asks for the full key again and not the reduced one. The cache has to remember which
        // smaller shader answers it, or each draw would repeat the refused attempts.
        Find(cache, full, format, texGen);
        EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), generations);
        Dx9VertexShaderCacheDestroy(cache);
    }
    // Nothing left to take away: no shader, and still no second generation.
    Control()->SetShaderSlotLimit(3);
    // Even the position alone takes four dot products, one more than the three slots now allowed,
    // so shrinking the key cannot help.
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    EXPECT_FALSE(Find(cache, full, format, texGen));
    const uint32_t generations = Dx9VertexShaderCacheGenerations(cache);
    // The failure is remembered like a success: the second lookup returns null without running the
    // generator.
    EXPECT_FALSE(Find(cache, full, format, texGen));
    EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), generations);
    Dx9VertexShaderCacheDestroy(cache);
    Control()->SetShaderSlotLimit(0);
}

// The keys of a precache image, as words, sorted.
std::vector<std::vector<uint32_t>> ImageKeys(const TArray<uint8_t>& image) {
    std::vector<std::vector<uint32_t>> keys;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, image.Count(), image.Data());
    EXPECT_TRUE(pack);
    // The function returns a value, so a fatal ASSERT cannot be used here. The failure is recorded
    // above and the caller gets an empty list.
    if (!pack)
        return keys;
    uint32_t size = 0;
    // Asks for version 1 of the chunk. A null root skips both the loop and the unlock, so an image
    // without the chunk gives no keys.
    const auto* root = static_cast<const PackShaderCache*>(pack->LockChunk(DX9_SHADER_CACHE_CDHS, 1, &size));
    for (uint32_t i = 0; root && i < root->dataCount; ++i) {
        PackVertexShaderKey key;
        // Copied to a local so that the fields are read from an aligned object, wherever the
        // record lies in the chunk.
        std::memcpy(&key, &root->data[i], sizeof(key));
        std::vector<uint32_t> words = {VsGenParamsToWord(key.vsGenParams), key.vertexFormat, key.texGenCount,
                                       key.vsVersion};
        // The whole texGen array is taken, not just the counted words, so all keys have the same
        // length and a stray value after the count would show up as a difference.
        words.insert(words.end(), key.texGen, key.texGen + VS_TEXGEN_MAX);
        keys.push_back(words);
    }
    if (root)
        pack->UnlockChunk(DX9_SHADER_CACHE_CDHS);
    pack->Release();
    // Sorting removes the order in which the cache wrote its keys, so two images compare equal
    // when they hold the same set.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Goes from cache to image to a second cache to a second image, and compares the keys at both
// ends.
TEST_F(Dx9ShaderCacheTest, ThePrecacheSavesAndLoadsTheSameKeysAndLeavesProblemsOut) {
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    TArray<uint8_t> empty;
    // A cache with no keys still writes a readable pack file: ImageKeys reports a failure if the
    // image does not open.
    Dx9VertexShaderCacheSave(cache, &empty);
    EXPECT_TRUE(ImageKeys(empty).empty());

    Find(cache, 0, FVF_XYZ);
    Find(cache, 2u << 3 | 1u << 15, FVF_XYZ | 0x10, {TexGenWord(27, 0), TexGenWord(26, 0)});
    // A 2.0 shader among 3.0 ones, so the round trip also shows that the version is kept for each
    // key.
    Find(cache, VS_GEN_BILLBOARD, FVF_XYZ | 0x200, {0}, 0x200);
    Find(cache, 0, FVF_XYZ, {TexGenWord(10, 2)});  // a generator problem: not saved
    TArray<uint8_t> image;
    Dx9VertexShaderCacheSave(cache, &image);
    const auto keys = ImageKeys(image);
    EXPECT_EQ(keys.size(), 3u);

    CDx9VertexShaderCache* loaded = Dx9VertexShaderCacheCreate();
    CLogCapture log;
    Dx9VertexShaderCacheLoad(loaded, Device(), image.Data(), image.Count(), 20);
    // The load is complete when the call returns.
    EXPECT_FALSE(Dx9VertexShaderCacheIsLoading(loaded));
    EXPECT_EQ(Dx9VertexShaderCacheCount(loaded), 3u);
    bool told = false;
    // rfind with position 0 tests for a prefix, which leaves the text after "in " free to vary.
    for (const std::string& line : log.Take())
        told = told || line.rfind("Debug:Loaded 3 precached vertex shaders in ", 0) == 0;
    EXPECT_TRUE(told);
    TArray<uint8_t> again;
    Dx9VertexShaderCacheSave(loaded, &again);
    EXPECT_EQ(ImageKeys(again), keys);
    // What the image listed is made: drawing it generates nothing more.
    const uint32_t generations = Dx9VertexShaderCacheGenerations(loaded);
    // Loading may itself generate shaders, so the count is taken after it. Only growth caused by
    // this lookup would fail.
    Find(loaded, 0, FVF_XYZ);
    EXPECT_EQ(Dx9VertexShaderCacheGenerations(loaded), generations);
    // A null image empties the cache.
    Dx9VertexShaderCacheLoad(loaded, Device(), nullptr, 0, 20);
    EXPECT_EQ(Dx9VertexShaderCacheCount(loaded), 0u);
    Dx9VertexShaderCacheDestroy(loaded);
    Dx9VertexShaderCacheDestroy(cache);
}

TEST_F(Dx9ShaderCacheTest, AFirstVersionImageIsUpgradedAndBadRecordsAreSkipped) {
    PackVertexShaderKeyV0 old[1] = {};
    // In the first version 0xC109 is 1 | 1 << 3 | 1 << 8 | 3 << 14: winds, point lights,
    // transforms and flags. That form has no spot count, and the room for one is what pushes the
    // transforms from bit 8 to bit 11.
    old[0].params = 0x0000C109;
    old[0].vertexFormat = FVF_XYZ | 0x10 | 0x100;
    old[0].texGenCount = 2;
    old[0].texGen[0] = 0;
    old[0].texGen[1] = TexGenWord(27, 0);
    old[0].vsVersion = 0x300;
    const PackShaderCacheV0 root = {1, old};
    IPackFile* pack = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
    // The chunk is written with version 0 and that version's schema, so the loader can only read
    // it by upgrading it.
    pack->WriteChunk(DX9_SHADER_CACHE_CDHS, 0, Dx9ShaderCacheSchema(0), &root);
    TArray<uint8_t> image;
    pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
    pack->Release();
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    Dx9VertexShaderCacheLoad(cache, Device(), image.Data(), image.Count(), 20);
    // Saving writes the current version, which is the one ImageKeys asks for. The upgraded record
    // is checked through that second image.
    TArray<uint8_t> saved;
    Dx9VertexShaderCacheSave(cache, &saved);
    const auto keys = ImageKeys(saved);
    ASSERT_EQ(keys.size(), 1u);
    // One wind, one point light, no spots, one transform, no haze; the flag
    // bits move up by three places.
    EXPECT_EQ(keys[0][0], 1u | 1u << 3 | 1u << 11 | 3u << 17);
    Dx9VertexShaderCacheDestroy(cache);

    // Records the loader cannot trust are skipped with a line each.
    PackVertexShaderKey records[3] = {};
    records[0].vertexFormat = FVF_XYZ;
    records[0].texGenCount = 15;
    records[1].vertexFormat = FVF_XYZ | 0x10;
    // Counts of 8 and 5 fit their five-bit and three-bit fields in the parameter word, so packing
    // the key would not reveal them. The loader has to check the counts themselves.
    records[1].vsGenParams.lightPointCount = 8;
    records[1].vsGenParams.lightSpotCount = 5;
    records[2].vertexFormat = FVF_XYZ;
    const PackShaderCache current = {3, records};
    pack = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
    pack->WriteChunk(DX9_SHADER_CACHE_CDHS, 1, Dx9ShaderCacheSchema(1), &current);
    image.Clear();
    pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
    pack->Release();
    CLogCapture log;
    cache = Dx9VertexShaderCacheCreate();
    Dx9VertexShaderCacheLoad(cache, Device(), image.Data(), image.Count(), 20);
    EXPECT_EQ(Dx9VertexShaderCacheCount(cache), 1u);
    unsigned skipped = 0;
    for (const std::string& line : log.Take())
        skipped += line.find("precache record") != std::string::npos;
    EXPECT_EQ(skipped, 2u);
    Dx9VertexShaderCacheDestroy(cache);
}

// All cases run against one cache that already holds a key. Its count must stay at 1 throughout,
// unlike a load of a null image, which empties the cache.
TEST_F(Dx9ShaderCacheTest, ADamagedImageIsLoggedAndLeavesTheCacheUsable) {
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    Find(cache, 0, FVF_XYZ);
    TArray<uint8_t> image;
    Dx9VertexShaderCacheSave(cache, &image);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"not a pack file", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"cut short", std::vector<uint8_t>(image.Data(), image.Data() + image.Count() - 9)},
    };
    // A pack file without the chunk.
    IPackFile* other = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
    TArray<uint8_t> bare;
    other->WriteToBuffer(&bare, PACK_BITNESS_DEFAULT);
    other->Release();
    cases.push_back({"no chunk", std::vector<uint8_t>(bare.begin(), bare.end())});
    // More keys than a cache holds: refused whole, none of them made.
    {
        std::vector<PackVertexShaderKey> records(DX9_SHADER_CACHE_MAX_KEYS + 1);
        std::memset(records.data(), 0, records.size() * sizeof(PackVertexShaderKey));
        // The eight bits give at most 256 different formats, so keys repeat in a longer list. The
        // bound is on the number of records, not of distinct keys.
        for (uint32_t i = 0; i < records.size(); ++i)
            records[i].vertexFormat = FVF_XYZ | (i & 0xFF) << 16;
        const PackShaderCache root = {static_cast<uint32_t>(records.size()), records.data()};
        IPackFile* many = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
        many->WriteChunk(DX9_SHADER_CACHE_CDHS, 1, Dx9ShaderCacheSchema(1), &root);
        TArray<uint8_t> bytes;
        many->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
        many->Release();
        cases.push_back({"too many keys", std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    // Larger than a cache may be: refused before it is looked at.
    std::vector<uint8_t> huge(image.Data(), image.Data() + image.Count());
    huge.resize(DX9_SHADER_CACHE_MAX_BYTES + 1);
    cases.push_back({"too large", huge});
    for (const Case& c : cases) {
        CLogCapture log;
        EXPECT_EQ(Dx9VertexShaderCacheLoad(cache, Device(), c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 20),
                  DX9_SHADER_CACHE_REFUSED)
            << c.what;
        EXPECT_FALSE(Dx9VertexShaderCacheIsLoading(cache)) << c.what;
        EXPECT_EQ(Dx9VertexShaderCacheCount(cache), 1u) << c.what;
        bool told = false;
        for (const std::string& line : log.Take())
            told = told || line.find("precache of") != std::string::npos;
        EXPECT_TRUE(told) << c.what;
    }
    // A key that the cache does not hold yet, so this lookup has to generate, which shows that the
    // refusals left the cache working.
    EXPECT_TRUE(Find(cache, 0, FVF_XYZ | 0x10, {TexGenWord(11, 3)}));
    Dx9VertexShaderCacheDestroy(cache);
}

TEST_F(Dx9ShaderCacheTest, AnImageStampedForAnotherDeviceOrGeneratorIsRefused) {
    // Stand-alone words describing a device. The fourth is the driver's, and it is the one that
    // changes from 9 to 10 below.
    const uint32_t device[] = {0x10DE, 0x1234, 7, 9, 0x300};
    const Dx9ShaderCacheStamp stamp = Dx9ShaderCacheMakeStamp(device, 5, 20);
    // Same words, same stamp; a changed driver word or bone palette changes it.
    const Dx9ShaderCacheStamp same = Dx9ShaderCacheMakeStamp(device, 5, 20);
    EXPECT_EQ(same.device, stamp.device);
    EXPECT_EQ(same.generator, stamp.generator);
    const uint32_t newerDriver[] = {0x10DE, 0x1234, 7, 10, 0x300};
    EXPECT_NE(Dx9ShaderCacheMakeStamp(newerDriver, 5, 20).device, stamp.device);
    // Fewer bones: the generator writes other skinning code.
    const Dx9ShaderCacheStamp fewerBones = Dx9ShaderCacheMakeStamp(device, 5, 12);
    // The bone count goes into the device half of the stamp, so a changed palette reads as another
    // device and not as another generator.
    EXPECT_NE(fewerBones.device, stamp.device);

    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    Find(cache, 0, FVF_XYZ);
    Find(cache, 0, FVF_XYZ | 0x10, {TexGenWord(11, 3)});
    TArray<uint8_t> stamped, bare;
    Dx9VertexShaderCacheSave(cache, &stamped, &stamp);
    Dx9VertexShaderCacheSave(cache, &bare);
    Dx9VertexShaderCacheDestroy(cache);
    // The stamp is stored apart from the keys, so adding one leaves them as they were.
    EXPECT_EQ(ImageKeys(stamped), ImageKeys(bare));

    // The fields are ordered generator, then device. Flipping one bit of one field makes a stamp
    // that differs in that half alone, so each half is tested by itself.
    const Dx9ShaderCacheStamp otherGenerator = {stamp.generator ^ 1, stamp.device};
    const Dx9ShaderCacheStamp otherDevice = {stamp.generator, stamp.device ^ 1};
    // The stamps are compared only when the image carries one and the caller passes one. If either
    // is absent, the image is taken.
    const struct {
        const char* what;
        const TArray<uint8_t>* image;
        const Dx9ShaderCacheStamp* stamp;
        uint32_t keys;
    } cases[] = {
        {"its own device", &stamped, &stamp, 2},
        {"no stamp asked for", &stamped, nullptr, 2},
        {"an image without a stamp", &bare, &stamp, 2},
        {"another generator", &stamped, &otherGenerator, DX9_SHADER_CACHE_REFUSED},
        {"another device", &stamped, &otherDevice, DX9_SHADER_CACHE_REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDx9VertexShaderCache* loaded = Dx9VertexShaderCacheCreate();
        CLogCapture log;
        EXPECT_EQ(Dx9VertexShaderCacheLoad(loaded, Device(), c.image->Data(), c.image->Count(), 20, c.stamp), c.keys);
        const bool refused = c.keys == DX9_SHADER_CACHE_REFUSED;
        // A refusal returns its own constant, not 0, but leaves a fresh cache with no entries.
        EXPECT_EQ(Dx9VertexShaderCacheCount(loaded), refused ? 0u : c.keys);
        bool told = false;
        for (const std::string& line : log.Take())
            told = told || line.find("made for another device or vertex shader generator") != std::string::npos;
        EXPECT_EQ(told, refused);
        // A refused cache still makes its shaders when asked.
        EXPECT_TRUE(Find(loaded, 0, FVF_XYZ));
        Dx9VertexShaderCacheDestroy(loaded);
    }
}

// The program binaries of a device that links its own travel in the image
// beside the keys: read back as written when the image is taken, none from
// a refused image, and only as many written as keep the image within what
// a load takes (the keys then still load).
TEST_F(Dx9ShaderCacheTest, ProgramBinariesTravelWithTheKeysWithinTheLoadsBound) {
    const uint32_t device[] = {1, 2, 3, 4, 0x300};
    const Dx9ShaderCacheStamp stamp = Dx9ShaderCacheMakeStamp(device, 5, 20);
    const Dx9ShaderCacheStamp other = {stamp.generator, stamp.device ^ 1};
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    Find(cache, 0, FVF_XYZ);
    Find(cache, 0, FVF_XYZ | 0x10, {TexGenWord(11, 3)});
    // Builds binaries that can be told apart. For sizes {300, 20, 4000} the second has key bytes
    // of 2, format 0x8742 and a first byte of 20.
    const auto programs = [](std::vector<uint32_t> sizes) {
        D3d9ProgramBinaries set;
        set.renderer = "a renderer";
        set.version = "4.5 a version";
        for (uint32_t size : sizes) {
            // New comes before Count is read, so the first binary is number 1 and no key is all
            // zeros.
            D3d9ProgramBinary& program = set.programs.New();
            std::memset(program.key, static_cast<int>(set.programs.Count()), sizeof(program.key));
            program.format = 0x8740 + set.programs.Count();
            for (uint32_t i = 0; i < size; ++i)
                program.bytes.Add(static_cast<uint8_t>(i * 7 + size));
        }
        return set;
    };
    const struct {
        const char* what;
        D3d9ProgramBinaries written;
        const Dx9ShaderCacheStamp* loadedWith;
        uint32_t keys;
        uint32_t read;  // binaries read back: the first ones written
    } cases[] = {
        {"three binaries", programs({300, 20, 4000}), &stamp, 2, 3},
        {"an empty binary is not written", programs({0, 20}), &stamp, 2, 1},
        {"none", programs({}), &stamp, 2, 0},
        {"more than a load takes", programs({1u << 20, 1u << 20, 1u << 20, 1u << 20, 1u << 20}), &stamp, 2, 3},
        {"the image refused", programs({300}), &other, DX9_SHADER_CACHE_REFUSED, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TArray<uint8_t> image;
        Dx9VertexShaderCacheSave(cache, &image, &stamp, &c.written);
        // The save has to respect the load's bound itself. Of five binaries of 1 MiB it writes the
        // first three and leaves the rest out, so that the keys are not lost with an image too
        // large to load.
        EXPECT_LE(image.Count(), DX9_SHADER_CACHE_MAX_BYTES);
        CDx9VertexShaderCache* loaded = Dx9VertexShaderCacheCreate();
        D3d9ProgramBinaries read;
        CLogCapture log;
        EXPECT_EQ(Dx9VertexShaderCacheLoad(loaded, Device(), image.Data(), image.Count(), 20, c.loadedWith, &read),
                  c.keys);
        // The cache goes before the binaries are looked at, so what was read must not depend on
        // it.
        Dx9VertexShaderCacheDestroy(loaded);
        ASSERT_EQ(read.programs.Count(), c.read);
        if (!c.read)
            continue;
        EXPECT_STREQ(read.renderer.Str(), "a renderer");
        EXPECT_STREQ(read.version.Str(), "4.5 a version");
        // Walks the written list alongside the one read back. Empty binaries were never written,
        // so for sizes {0, 20} the index moves to 1 before the first comparison.
        unsigned from = 0;
        for (const D3d9ProgramBinary& got : read.programs) {
            while (!c.written.programs[from].bytes.Count())
                ++from;
            const D3d9ProgramBinary& sent = c.written.programs[from++];
            EXPECT_EQ(got.format, sent.format);
            EXPECT_EQ(std::memcmp(got.key, sent.key, sizeof(got.key)), 0);
            ASSERT_EQ(got.bytes.Count(), sent.bytes.Count());
            EXPECT_EQ(std::memcmp(got.bytes.Data(), sent.bytes.Data(), got.bytes.Count()), 0);
        }
    }
    // An image of a device without binaries has none to read.
    TArray<uint8_t> bare;
    Dx9VertexShaderCacheSave(cache, &bare, &stamp);
    CDx9VertexShaderCache* loaded = Dx9VertexShaderCacheCreate();
    D3d9ProgramBinaries read;
    EXPECT_EQ(Dx9VertexShaderCacheLoad(loaded, Device(), bare.Data(), bare.Count(), 20, &stamp, &read), 2u);
    EXPECT_EQ(read.programs.Count(), 0u);
    Dx9VertexShaderCacheDestroy(loaded);
    Dx9VertexShaderCacheDestroy(cache);
}

// Goes through the calls that work on the context's own cache. The first image comes from a
// separate cache and has no stamp, while the one that the device saves carries its own.
TEST_F(Dx9ShaderCacheTest, TheDeviceCommandsLoadAndSaveThroughTheContextsCache) {
    TArray<uint8_t> image;
    {
        CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
        Find(cache, 0, FVF_XYZ);
        Find(cache, 0, FVF_XYZ | 0x10, {TexGenWord(11, 3)});
        Dx9VertexShaderCacheSave(cache, &image);
        Dx9VertexShaderCacheDestroy(cache);
    }
    Mark("load");
    EXPECT_EQ(GrDeviceShaderCacheLoad(image.Data(), image.Count()), 2u);
    // One device shader per key is created during the load itself, before anything is drawn.
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 2u);
    TArray<uint8_t> saved;
    GrDeviceShaderCacheSave(&saved);
    EXPECT_EQ(ImageKeys(saved), ImageKeys(image));

    // The next start of the same device takes its own image; after a driver
    // update the image is refused and the shaders are made as drawn.
    Destroy();
    ASSERT_TRUE(Create());
    Mark("same driver");
    EXPECT_EQ(GrDeviceShaderCacheLoad(saved.Data(), saved.Count()), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 2u);
    Destroy();
    // Changed while no device exists, so that the next Create starts with the newer driver
    // version.
    m_settings.driverVersion += 1;
    ASSERT_TRUE(Create());
    Mark("newer driver");
    CLogCapture log;
    EXPECT_EQ(GrDeviceShaderCacheLoad(saved.Data(), saved.Count()), DX9_SHADER_CACHE_REFUSED);
    // The refusal comes before the keys are used, so no shader is created for them.
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 0u);
}

}  // namespace
