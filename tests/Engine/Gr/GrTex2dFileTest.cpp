// Texture files: shared requests, chunked decoding through the asset layer,
// the quality setting, throttled load buffers and every way a file fails.

#include <cstring>

#include "Engine/Gr/Img/ImgFile.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

// Names are matched without regard to case: the second request adds a reference to the handle of
// the first, so the count is 2 and one asset load serves both.
TEST_F(GrTexTest, EqualRequestsShareOneTexture) {
    CTexAssets::s_files[u"art/Stone.dds"] = GrTestDds({16, 16}, 0);
    GrTexture* a = FromFile(u"art/Stone.dds");
    GrTexture* b = FromFile(u"ART/stone.DDS");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(CTexAssets::s_started, 1u);
    // CPU-side requests get a handle each on one data object.
    CTexAssets::s_files[u"art/ui.dds"] = GrTestDds({16, 16}, 0);
    GrTexture* c = FromFile(u"art/ui.dds", GR_TEXTURE_BLIT_SOURCE);
    GrTexture* d = FromFile(u"art/UI.dds", GR_TEXTURE_BLIT_SOURCE);
    EXPECT_NE(c, d);
    EXPECT_TRUE(GrTex2dSameData(c, d));
    char16_t name[32];
    // The name reported is the first request's spelling, art/ui.dds, although d asked for
    // art/UI.dds.
    ASSERT_TRUE(GrTex2dGetFileName(c, name, 32));
    EXPECT_EQ(std::u16string(name), u"art/ui.dds");
}

// Holding the delivery back makes each stage visible. An advance with nothing delivered changes
// nothing; only a delivery followed by an advance makes the texture ready and takes it off the
// pending count, so the order of the two calls matters.
TEST_F(GrTexTest, FilesDecodeWhileTheyStreamInAndArriveWithTheAdvance) {
    CTexAssets::s_files[u"art/wall.dds"] = GrTestDds({32, 16}, 0);
    CTexAssets::s_hold = true;
    CTexAssets::s_chunk = 7;  // the header and every level split across chunks
    GrTexture* texture = FromFile(u"art/wall.dds");
    EXPECT_FALSE(GrTextureIsReady(texture));
    EXPECT_EQ(GrTex2dGetPendingLoadCount(), 1u);
    GrTex2dAdvance();
    EXPECT_FALSE(GrTextureIsReady(texture));
    ASSERT_TRUE(CTexAssets::DeliverOne());
    GrTex2dAdvance();
    ASSERT_TRUE(GrTextureIsReady(texture));
    EXPECT_EQ(GrTex2dGetPendingLoadCount(), 0u);
    EXPECT_FALSE(GrTex2dHasFailed(texture));
    EXPECT_EQ(Dims(texture).x, 32u);
    EXPECT_EQ(Dims(texture).y, 16u);
    // A full chain halves the longer side down to 1: 32, 16, 8, 4, 2, 1 gives six levels.
    EXPECT_EQ(Data(texture)->m_levels, 6u);
    ImgBits expected = GrTestImage({32, 16}, 0);
    std::vector<std::vector<uint32_t>> levels(6);
    std::vector<void*> dest;
    for (unsigned i = 0; i < 6; ++i) {
        // The shorter side shifts down to 0 first: at level 5, 32 >> 5 is 1 but 16 >> 5 is 0.
        // Without the clamp to 1 the last buffer would be empty while the read still writes one
        // texel into it.
        levels[i].resize((32u >> i ? 32u >> i : 1) * (16u >> i ? 16u >> i : 1));
        // The outer vector already has its six entries and each inner one is resized before its
        // address is taken, so these pointers stay valid for the read.
        dest.push_back(levels[i].data());
    }
    ASSERT_TRUE(DdiTextureReadLevels(Data(texture)->m_deviceTexture, 6, dest.data()));
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(std::memcmp(levels[i].data(), expected[i], levels[i].size() * 4), 0) << i;
    ImgMemFree(expected);
}

// Art saved as a plain picture (TGA, PNG) holds one level: streamed in as a
// texture file, it decodes that level and generates the rest of its chain.
TEST_F(GrTexTest, APlainPictureFileStreamsInWithItsChainGenerated) {
    // The message after each check carries the extension, since both formats run through the same
    // lines.
    for (const char* extension : {"tga", "png"}) {
        ImgBits bits = GrTestImage({16, 8}, 1);
        TArray<uint8_t> file;
        const ImgFileWriter* writer = ImgFileFindWriter(extension);
        ASSERT_TRUE(writer) << extension;
        ASSERT_TRUE(writer->write(bits, GR_FORMAT_ARGB_8888, 16, 8, 1, &file, TARGET_PLATFORM_WIN32, 0)) << extension;
        // The writer is looked up by a narrow string while asset names are UTF-16, so the first
        // letter picks the matching wide extension.
        const std::u16string name = std::u16string(u"art/plain.") + (extension[0] == 't' ? u"tga" : u"png");
        CTexAssets::s_files[name] = std::vector<uint8_t>(file.begin(), file.end());
        CTexAssets::s_chunk = 5;
        GrTexture* texture = FromFile(name.c_str(), 0, LOAD_PRIORITY_IMMEDIATE);
        ASSERT_TRUE(GrTextureIsReady(texture)) << extension;
        EXPECT_FALSE(GrTex2dHasFailed(texture)) << extension;
        // The file holds one level of 16 x 8; widths 16, 8, 4, 2, 1 make the five levels expected
        // once the rest are generated.
        EXPECT_EQ(Data(texture)->m_levels, 5u) << extension;
        std::vector<uint32_t> top(16 * 8);
        void* dest[1] = {top.data()};
        ASSERT_TRUE(DdiTextureReadLevels(Data(texture)->m_deviceTexture, 1, dest));
        // One texel of the top row stands for the decoded level. The mask drops the highest byte,
        // the alpha of ARGB 8888, so only the colour is compared.
        EXPECT_EQ(top[3] & 0xFFFFFFu, reinterpret_cast<const uint32_t*>(bits[0])[3] & 0xFFFFFFu) << extension;
        ImgMemFree(bits);
    }
}

TEST_F(GrTexTest, ImmediateRequestsReturnReadyAndAMissingChainIsGenerated) {
    CTexAssets::s_files[u"art/one.dds"] = GrTestDds({16, 16}, 1);
    // Deliveries are held, yet the immediate request below must come back ready without any call
    // to DeliverOne or GrTex2dAdvance.
    CTexAssets::s_hold = true;
    CLogCapture log;
    GrTexture* texture = FromFile(u"art/one.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    EXPECT_TRUE(GrTextureIsReady(texture));
    EXPECT_EQ(Data(texture)->m_levels, 5u);
    EXPECT_TRUE(GrTestLogged(log.Take(), "Texture missing mip chain: art/one.dds"));
    // FORCE_MIP_LEVELS keeps the file's one level.
    GrTexture* kept = FromFile(u"art/one.dds", GR_TEXTURE_FORCE_MIP_LEVELS, LOAD_PRIORITY_IMMEDIATE);
    // The same file with different flags must not share the first texture, because the two need
    // different level counts: five against one.
    EXPECT_NE(kept, texture);
    EXPECT_EQ(Data(kept)->m_levels, 1u);
    // The earlier Take emptied the capture, so this sees only the second request: keeping the
    // single level on purpose gives no missing-chain warning.
    EXPECT_TRUE(log.Take().empty());
}

// Each case logs its own reason and then the common failure line. The texture still ends up ready,
// with the failed mark set and the device's default texture in place, so a caller that waits for
// readiness does not wait forever on a bad file.
TEST_F(GrTexTest, FilesThatCannotBeUsedInstallTheDefaultTexture) {
    const std::vector<uint8_t> ttex = GrTestTtex({16, 16}, 0);
    // Only the tail is cut, so the start of the file can still be recognised and the decode fails
    // for want of data, unlike the garbage file, which is bad from its first byte.
    std::vector<uint8_t> truncated(ttex.begin(), ttex.end() - 100);
    std::vector<uint8_t> garbage(300, 0x33);
    std::vector<uint8_t> tiny = GrTestDds({2, 8}, 1);
    CTexAssets::s_files[u"bad/truncated.dds"] = truncated;
    CTexAssets::s_files[u"bad/garbage.dds"] = garbage;
    CTexAssets::s_files[u"bad/tiny.dds"] = tiny;
    struct Case {
        const char16_t* name;
        const char* message;
    };
    const Case cases[] = {
        {u"bad/missing.dds", "Texture 'bad/missing.dds' could not be found."},
        {u"bad/truncated.dds", "File length too short to decode texture (bad/truncated.dds)."},
        {u"bad/garbage.dds", "Failed to load texture 'bad/garbage.dds':"},
        {u"bad/tiny.dds", "Texture 'bad/tiny.dds' dimensions too small"},
    };
    // The default texture's size is asked of the device layer, so the check below does not depend
    // on a fixed number.
    uint32_t defaultDims[2] = {};
    DdiTextureGetDims(DdiTextureGetDefault(), &defaultDims[0], &defaultDims[1]);
    for (const Case& c : cases) {
        CLogCapture log;
        GrTexture* texture = FromFile(c.name, 0, LOAD_PRIORITY_IMMEDIATE);
        const std::vector<std::string> lines = log.Take();
        // The range constructor narrows each UTF-16 unit to one char, which is enough because the
        // names in the table are plain ASCII.
        const std::string name(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_TRUE(GrTestLogged(lines, c.message)) << name;
        EXPECT_TRUE(GrTestLogged(lines, "Loading '" + name + "' texture failed")) << name;
        EXPECT_TRUE(GrTextureIsReady(texture)) << name;
        EXPECT_TRUE(GrTex2dHasFailed(texture)) << name;
        EXPECT_EQ(Data(texture)->m_deviceTexture, DdiTextureGetDefault()) << name;
        EXPECT_EQ(Dims(texture).x, defaultDims[0]) << name;
    }
    // Failed loads must leave the pending count too, or it would never return to zero.
    EXPECT_EQ(GrTex2dGetPendingLoadCount(), 0u);
}

// The first request fails because the name is not yet among the assets. The reload works on the
// same handle, so its holders get the real image in place of the default texture without asking
// again.
TEST_F(GrTexTest, AReloadOfAFailedTextureLoadsTheFileThatNowExists) {
    GrTexture* texture = FromFile(u"late/arrives.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    ASSERT_TRUE(GrTex2dHasFailed(texture));
    CTexAssets::s_files[u"late/arrives.dds"] = GrTestDds({32, 32}, 0);
    GrTex2dReload(texture, true);
    EXPECT_TRUE(GrTextureIsReady(texture));
    EXPECT_FALSE(GrTex2dHasFailed(texture));
    EXPECT_EQ(Dims(texture).x, 32u);
    EXPECT_NE(Data(texture)->m_deviceTexture, DdiTextureGetDefault());
}

TEST_F(GrTexTest, ACubeFileLoadedAsA2dTextureFails) {
    CTexAssets::s_files[u"bad/cube.dds"] = GrTestDdsKind({4, 4}, true);
    CLogCapture log;
    GrTexture* texture = FromFile(u"bad/cube.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    EXPECT_TRUE(GrTestLogged(log.Take(), "File 'bad/cube.dds' loaded as a 2D texture but is not a 2D texture"));
    EXPECT_TRUE(GrTex2dHasFailed(texture));
}

// Each quality step drops one top level: 64 wide becomes 32 at quality 1 and 16 at quality 2,
// while the full-resolution flag keeps 64 whatever the setting.
TEST_F(GrTexTest, QualityDropsTopLevelsAndAChangeReloads) {
    CTexAssets::s_files[u"art/q.dds"] = GrTestDds({64, 32}, 0);
    struct Case {
        uint32_t quality;
        uint32_t flags;
        uint32_t width;
    };
    const Case cases[] = {
        {0, 0, 64}, {1, 0, 32}, {2, 0, 16}, {2, GR_TEXTURE_FULL_RESOLUTION, 64},
    };
    for (const Case& c : cases) {
        GrTex2dSetQuality(c.quality);
        GrTexture* texture = GrTex2dCreateFromFile(u"art/q.dds", c.flags, MemCategoryGetGrTexture(), 1, 0);
        EXPECT_EQ(Dims(texture).x, c.width) << c.quality << " " << c.flags;
        EXPECT_EQ(Data(texture)->m_levels, GrImageCalcLevels(GR_FORMAT_ARGB_8888, Dims(texture)));
        // Releasing the texture in every round keeps it from being alive when the next round
        // changes the quality, so each round tests a fresh load.
        texture->Release();
    }
    GrTex2dSetQuality(0);
    GrTexture* texture = FromFile(u"art/q.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    // Counted after the texture is loaded, so that any later start is due to a quality change:
    // setting the same value again must start none, and a new value exactly one.
    const unsigned loads = CTexAssets::s_started;
    GrTex2dSetQuality(0);
    EXPECT_EQ(CTexAssets::s_started, loads);
    EXPECT_TRUE(GrTextureIsReady(texture));
    GrTex2dSetQuality(1);
    // The change itself makes the texture unready; the smaller image arrives only once the new
    // load has settled.
    EXPECT_FALSE(GrTextureIsReady(texture));
    Settle();
    EXPECT_TRUE(GrTextureIsReady(texture));
    EXPECT_EQ(Dims(texture).x, 32u);
    EXPECT_EQ(CTexAssets::s_started, loads + 1);
}

// A file of one level loaded without its top level (the low-resolution key)
// holds the level below, made from the file's: a plain colour stays that
// colour at half the size.
TEST_F(GrTexTest, AOneLevelFileLoadedWithoutItsTopHoldsTheLevelMadeBelowIt) {
    // The four bytes all differ (FF, 33, 66, 99), so swapped channels would show up as well as
    // wrong filtering.
    constexpr uint32_t PLAIN = 0xFF336699u;
    ImgBits bits = ImgMemAllocEx(GR_FORMAT_ARGB_8888, {64, 64}, 1, MemCategoryGetGrImg(), 1, true);
    uint32_t* texels = reinterpret_cast<uint32_t*>(bits[0]);
    for (uint32_t i = 0; i < 64 * 64; ++i)
        texels[i] = PLAIN;
    TArray<uint8_t> file;
    ASSERT_TRUE(ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, 64, 64, 1, &file, TARGET_PLATFORM_WIN32, 0));
    ImgMemFree(bits);
    CTexAssets::s_files[u"art/plain.dds"] = std::vector<uint8_t>(file.begin(), file.end());
    // The low-resolution key drops the top level even beside the full-resolution flag, giving 32
    // from 64. The blit-source flag keeps the pixels on the CPU side, where GetBits can reach
    // them.
    constexpr uint32_t FLAGS = GR_TEXTURE_LOW_RES_KEY | GR_TEXTURE_FULL_RESOLUTION | GR_TEXTURE_DISABLE_MIP_MAPPING |
                               GR_TEXTURE_BLIT_SOURCE;
    GrTexture* texture = FromFile(u"art/plain.dds", FLAGS, LOAD_PRIORITY_IMMEDIATE);
    ASSERT_TRUE(GrTextureIsReady(texture));
    ASSERT_EQ(Dims(texture).x, 32u);
    ASSERT_TRUE(Data(texture)->GetBits());
    const uint32_t* top = reinterpret_cast<const uint32_t*>(Data(texture)->GetBits()[0]);
    // Mismatches are counted first, so a wrong image reports one failure and not up to 1024.
    unsigned other = 0;
    for (uint32_t i = 0; i < 32 * 32; ++i)
        other += top[i] != PLAIN;
    EXPECT_EQ(other, 0u);
}

// With two buffers, a and b start and c has to wait. The CPU-side d starts at once, making three.
// An advance alone frees no buffer; only after a's delivery is taken in by the next advance can c
// start as the fourth.
TEST_F(GrTexTest, LoadBuffersThrottleDeviceTexturesOnly) {
    GrTex2dSetLoadBufferLimit(2);
    CTexAssets::s_hold = true;
    for (const char16_t* name : {u"t/a.dds", u"t/b.dds", u"t/c.dds", u"t/d.dds"})
        CTexAssets::s_files[name] = GrTestDds({8, 8}, 0);
    GrTexture* a = FromFile(u"t/a.dds");
    FromFile(u"t/b.dds");
    GrTexture* c = FromFile(u"t/c.dds");
    EXPECT_EQ(CTexAssets::s_started, 2u);
    // A CPU-side texture is not throttled.
    FromFile(u"t/d.dds", GR_TEXTURE_BLIT_SOURCE);
    EXPECT_EQ(CTexAssets::s_started, 3u);
    GrTex2dAdvance();
    EXPECT_EQ(CTexAssets::s_started, 3u);
    EXPECT_FALSE(GrTextureIsReady(c));
    ASSERT_TRUE(CTexAssets::DeliverOne());
    GrTex2dAdvance();
    EXPECT_TRUE(GrTextureIsReady(a));
    EXPECT_EQ(CTexAssets::s_started, 4u);
    Settle();
    EXPECT_TRUE(GrTextureIsReady(c));
}

TEST_F(GrTexTest, ReleasingATextureWhileItLoadsCancelsAndFreesEverything) {
    CTexAssets::s_files[u"art/late.dds"] = GrTestDds({16, 16}, 0);
    CTexAssets::s_hold = true;
    // Created directly and not through the fixture's FromFile, so that the single Release below
    // gives up the last reference while the load is still held.
    GrTexture* texture = GrTex2dCreateFromFile(u"art/late.dds", 0, MemCategoryGetGrTexture(), 1, 2);
    EXPECT_EQ(GrTex2dGetPendingLoadCount(), 1u);
    ASSERT_EQ(CTexAssets::s_held.size(), 1u);
    // Fetched before the release, since the cancelled state has to be checked after the texture is
    // gone.
    CLoadHandle* load = CTexAssets::s_held[0].load;
    texture->Release();
    EXPECT_EQ(GrTex2dGetCount(), 0u);
    EXPECT_EQ(GrTex2dGetPendingLoadCount(), 0u);
    EXPECT_TRUE(load->IsCancelled());
    // Another request starts afresh.
    CTexAssets::s_hold = false;
    GrTexture* again = FromFile(u"art/late.dds");
    Settle();
    EXPECT_TRUE(GrTextureIsReady(again));
}

// The memory is fixed at 16 x 16 with one level. A 16 x 16 file fits; a 32 x 32 one needs four
// times the texels and must fail, yet still end up ready.
TEST_F(GrTexTest, PresizedTexturesRefuseFilesLargerThanTheirMemory) {
    CTexAssets::s_files[u"art/fits.dds"] = GrTestDds({16, 16}, 1);
    CTexAssets::s_files[u"art/big.dds"] = GrTestDds({32, 32}, 1);
    const GrTex2dFileArgs args{MemCategoryGetGrTexture(), GR_FORMAT_ARGB_8888, {16, 16}, 1, 1, 0};
    const uint32_t flags = GR_TEXTURE_PRESIZED | GR_TEXTURE_DISABLE_MIP_MAPPING;
    GrTexture* fits = Keep(GrTex2dCreateFromFileEx(u"art/fits.dds", flags, args));
    EXPECT_TRUE(GrTextureIsReady(fits));
    EXPECT_FALSE(GrTex2dHasFailed(fits));
    EXPECT_EQ(Dims(fits).x, 16u);
    CLogCapture log;
    GrTexture* big = Keep(GrTex2dCreateFromFileEx(u"art/big.dds", flags, args));
    EXPECT_TRUE(GrTextureIsReady(big));
    EXPECT_TRUE(GrTex2dHasFailed(big));
    EXPECT_TRUE(GrTestLogged(log.Take(), "Loading 'art/big.dds' texture failed"));
}

// Makes the memory a pooled request decodes into. arg points to the caller's int, raised by one
// per call, so a test can tell how many textures were made. Only the public flags are passed on,
// with CPU-only added so that the result can be read through GetBits.
GrTexture* PoolCreator(void* arg, uint32_t flags, uint32_t width, uint32_t height, unsigned levels, void*) {
    ++*static_cast<int*>(arg);
    return GrTex2dCreateCpu(GR_FORMAT_ARGB_8888, {width, height}, levels, (flags & GR_TEXTURE_INT_PUBLIC_FLAGS) |
                            GR_TEXTURE_CPU_ONLY, MemCategoryGetGrTexture(), 1);
}

TEST_F(GrTexTest, PooledTexturesDecodeIntoTheirCreatorsMemoryAndDropTheirFiles) {
    CTexAssets::s_files[u"pool/a.dds"] = GrTestDds({16, 16}, 1);
    int made = 0;
    const uint32_t flags = GR_TEXTURE_DISABLE_MIP_MAPPING;
    GrTexture* texture = Keep(GrTex2dCreateFromFilePooled(u"pool/a.dds", flags, MemCategoryGetGrTexture(), &made,
                                                          {16, 16}, 1, &PoolCreator, 1, LOAD_PRIORITY_IMMEDIATE,
                                                          nullptr));
    ASSERT_TRUE(texture);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(GrTextureIsReady(texture));
    // Once decoded, the texture no longer counts as loaded from disk. That is why the second
    // request for the same name below finds nothing to share and calls the creator again, raising
    // made to 2.
    EXPECT_FALSE(Data(texture)->IsLoadedFromDisk());
    ImgBits expected = GrTestImage({16, 16}, 1);
    EXPECT_EQ(std::memcmp(Data(texture)->GetBits()[0], expected[0], 16 * 16 * 4), 0);
    ImgMemFree(expected);
    // Its files are gone once loaded: the next request makes another texture.
    GrTexture* again = Keep(GrTex2dCreateFromFilePooled(u"pool/a.dds", flags, MemCategoryGetGrTexture(), &made,
                                                        {16, 16}, 1, &PoolCreator, 1, LOAD_PRIORITY_IMMEDIATE,
                                                        nullptr));
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(GrTex2dSameData(texture, again));
}

// A path that encodes an archive id is shown as 0x and the id padded to six hex digits, so 0x1234
// reads 0x001234; an ordinary path is copied unchanged.
TEST(GrTex2dNames, ArchiveIdsShowAsHex) {
    char16_t buffer[16];
    GrFileNameInit(GrTestIdPath(0x1234).c_str(), buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"0x001234");
    GrFileNameInit(u"a/b.dds", buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"a/b.dds");
}

}  // namespace
