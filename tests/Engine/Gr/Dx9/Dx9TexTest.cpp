// Device textures on the null device: format fall-backs against the null
// adapter's answers, placeholders, levels, uploads, the one-level shrink and
// growth of streaming, surfaces and the restore after a reset.

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9TexInt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Drives device textures against a null Direct3D 9 device whose adapter answers, faults and call
// log the tests control. A typical test adjusts m_settings, calls Create, makes textures, writes a
// known pattern with Fill, runs one operation and compares what Read returns or which device calls
// were logged since the last Mark. Settings must be changed before Create, because the formats are
// probed when the device starts and again at a reset. Textures from Make belong to the fixture's
// list, while those created directly are released by the test itself. Two plain tests check the
// fallback and size tables without a device.
class Dx9TexTest : public GrDeviceTest {
protected:
    // Makes a texture of depth 1 and hands it to the fixture, so a caller must not release it too.
    // The list takes whatever comes back, including a substitute for a texture that could not be
    // made.
    CDxTexture* Make(uint32_t width, uint32_t height, uint32_t levels, uint32_t format, uint32_t flags = 0,
                     uint32_t type = DDI_TEXTURE_2D) {
        CDxTexture* texture = DdiTextureCreate(width, height, 1, levels, format, type, flags, MemCategoryGetGrTexture(), 1);
        m_made.push_back(texture);
        return texture;
    }

    // The textures go first and the base fixture's own state after them. Clearing the list keeps
    // no pointer to a released texture.
    void TearDown() override {
        for (CDxTexture* texture : m_made)
            DdiTextureRelease(texture);
        m_made.clear();
        GrDeviceTest::TearDown();
    }

    // Fills level with 32-bit texels that name the level and the texel.
    static void Fill(CDxTexture* texture, uint32_t level) {
        // Expects a format of four bytes a texel; the format returned by the lock is not checked.
        // If the lock fails, the assertion leaves Fill only, and the calling test runs on.
        int32_t pitch = 0;
        uint32_t format = 0;
        uint8_t* bits = static_cast<uint8_t*>(DdiTextureLock(texture, level, &pitch, &format));
        ASSERT_TRUE(bits);
        // A side that shifts down to zero still has one texel: 32 x 16 at level 5 gives 1 and 0,
        // and the 0 becomes 1.
        const uint32_t width = texture->m_dims[0] >> level ? texture->m_dims[0] >> level : 1;
        const uint32_t height = texture->m_dims[1] >> level ? texture->m_dims[1] >> level : 1;
        for (uint32_t y = 0; y < height; ++y) {
            // Pitch is in bytes and may exceed width * 4, so the row is found on the byte pointer
            // before the cast. A texel then packs its place: level 2, row 3, column 5 is
            // 0x02003005. Sides up to 4096 keep the fields apart.
            uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * static_cast<uint32_t>(pitch));
            for (uint32_t x = 0; x < width; ++x)
                row[x] = level << 24 | y << 12 | x;
        }
        DdiTextureUnlock(texture, level, 0, nullptr);
    }

    // Returns the texels of one level, tightly packed by rows. The device call reads a run of
    // levels from the top, so the levels above are read as well and dropped. It suits 32-bit
    // formats only, since each texel gets one uint32_t.
    static std::vector<uint32_t> Read(CDxTexture* texture, uint32_t level) {
        const uint32_t width = texture->m_dims[0] >> level ? texture->m_dims[0] >> level : 1;
        const uint32_t height = texture->m_dims[1] >> level ? texture->m_dims[1] >> level : 1;
        // Sized up front and zeroed by the resize below. The buffers must outlive the read, as
        // dest holds bare pointers into them.
        std::vector<std::vector<uint32_t>> levels(level + 1);
        std::vector<void*> dest;
        for (uint32_t l = 0; l <= level; ++l) {
            const uint32_t w = texture->m_dims[0] >> l ? texture->m_dims[0] >> l : 1;
            const uint32_t h = texture->m_dims[1] >> l ? texture->m_dims[1] >> l : 1;
            levels[l].resize(w * h);
            dest.push_back(levels[l].data());
        }
        // A function that returns a value cannot use ASSERT_TRUE, so a failed read is recorded and
        // the caller still gets a vector of the right size.
        EXPECT_TRUE(DdiTextureReadLevels(texture, level + 1, dest.data()));
        (void)width;
        (void)height;
        return levels[level];
    }

    // Textures released at tear-down, one release for each entry.
    std::vector<CDxTexture*> m_made;
};

}  // namespace

TEST(Dx9TexFormats, FallBackChainsFollowTheFormatClasses) {
    ImgStartup();
    // Row n is the chain of format n, starting with the format itself, so the rows must stay in
    // numeric order. A format may appear twice, as in row 15, and row 21 has nothing to fall back
    // to.
    const std::vector<std::vector<uint32_t>> chains = {
        {0, 5, 3},
        {1, 5, 3},
        {2, 5, 3},
        {3, 5},
        {4, 8, 9, 5, 7, 3},
        {5, 3},
        {6, 5, 3},
        {7, 3, 8, 9, 5},
        {8, 9, 5, 7, 4, 3},
        {9, 6, 8, 5, 7, 4, 3},
        {10, 8, 9, 5, 7, 4, 3},
        {11, 8, 9, 5, 7, 4, 3},
        {12, 8, 9, 5, 7, 4, 3},
        {13, 8, 9, 5, 7, 4, 3},
        {14, 8, 9, 5, 7, 4, 3},
        {15, 15, 5, 3},
        {16, 15, 5, 3},
        {17, 15, 5, 3},
        {18, 15, 8, 9, 5, 7, 4, 3},
        {19, 5, 3},
        {20, 5, 3},
        {21},
        {22, 24, 5, 3},
        {23, 5, 3},
        {24, 5, 3},
        {25, 5, 3},
        {26, 5, 3},
        {27, 26, 5, 3},
        {28, 8, 9, 5, 7, 4, 3},
        {29, 8, 9, 5, 7, 4, 3},
        {30, 22, 8, 9, 5, 7, 4, 3},
        {31, 8, 9, 5, 7, 4, 3},
        {32, 8, 9, 5, 7, 4, 3},
    };
    // GR_FORMATS doubles as the end mark of a chain: the inner loop collects entries until it
    // appears. A new format needs a row above, or chains[format] reads past the table.
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        std::vector<uint32_t> chain;
        for (uint32_t i = 0; Dx9TexFallbackFormat(format, i) != GR_FORMATS; ++i)
            chain.push_back(Dx9TexFallbackFormat(format, i));
        EXPECT_EQ(chain, chains[format]) << "format " << format;
    }
    // A format outside the table has an empty chain: the end mark comes at index 0.
    EXPECT_EQ(Dx9TexFallbackFormat(GR_FORMATS, 0), GR_FORMATS);
}

TEST(Dx9TexFormats, LevelSizesStopAtOnePixelOrOneBlock) {
    ImgStartup();
    struct Row {
        uint32_t type;
        uint32_t dims[3];
        uint32_t levels;
        uint32_t format;
        uint32_t bytes;
    };
    // DXT1 stores four bits a texel, hence the division by 2: 112 texels take 56 bytes. A cube
    // counts its chain for six faces: 21 texels * 6 * 4 bytes = 504. A volume halves its depth
    // too, so 4x4x4, 2x2x2 and 1x1x1 give 73 bytes at one byte each.
    const Row rows[] = {
        // 8x2: 16 + 4x1 + 2x1 + 1x1 pixels, not 16 + 4 + 0 + 0.
        {DDI_TEXTURE_2D, {8, 2, 1}, 4, GR_FORMAT_ARGB_8888, (16 + 4 + 2 + 1) * 4},
        // DXT1 8x8: 64 + one 4x4 block for each smaller level.
        {DDI_TEXTURE_2D, {8, 8, 1}, 4, GR_FORMAT_DXT1, (64 + 16 + 16 + 16) / 2},
        {DDI_TEXTURE_CUBE, {4, 4, 1}, 3, GR_FORMAT_ARGB_8888, (16 + 4 + 1) * 6 * 4},
        {DDI_TEXTURE_3D, {4, 4, 4}, 3, GR_FORMAT_L_8, 64 + 8 + 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Dx9TexByteSize(row.type, row.dims, row.levels, ImgFmtGetBitCount(row.format), row.format),
                  row.bytes)
            << row.format;
    }
}

TEST_F(Dx9TexTest, PlaceholdersStandInForTexturesWithoutAFormatOrAnObject) {
    // Taken away before Create so that GR_FORMAT_VU_88 finds no Direct3D format further down.
    m_settings.removedFormats[0] = D3DFMT_V8U8;
    ASSERT_TRUE(Create());
    // Each placeholder is a checkerboard of its two colours, first at the top left.
    const uint32_t colours[3][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF00FF00, 0xFF0000FF}, {0xFFFF00FF, 0xFFFFFFFF}};
    for (uint32_t index = 0; index < DX_PLACEHOLDERS; ++index) {
        CDxTexture* placeholder = Dx9TexGetPlaceholder(index);
        ASSERT_TRUE(placeholder);
        EXPECT_TRUE(DdiTextureIsPlaceholder(placeholder));
        const std::vector<uint32_t> texels = Read(placeholder, 0);
        // Row plus column decides the colour: texel 0 (0 + 0) and texel 5 (1 + 1) are even and
        // take the first, texel 1 (0 + 1) is odd and takes the second.
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(texels[i], colours[index][(i / 4 + i % 4) & 1]) << index << " " << i;
    }
    EXPECT_EQ(DdiTextureGetDefault(), Dx9TexGetPlaceholder(DX_PLACEHOLDER_DEFAULT));

    // No Direct3D format for the whole chain: a substitute of placeholder 0,
    // whose release leaves it alone.
    for (uint32_t format : {static_cast<uint32_t>(GR_FORMAT_VU_88), static_cast<uint32_t>(GR_FORMATS)}) {
        // Created without Make, because the test releases it here to see what that does to the
        // shared placeholder.
        CDxTexture* texture = DdiTextureCreate(16, 16, 1, 1, format, DDI_TEXTURE_2D, 0, MemCategoryGetGrTexture(), 1);
        EXPECT_TRUE(DdiTextureIsPlaceholder(texture)) << format;
        EXPECT_TRUE(texture->m_flags & DDI_TEXTURE_SUBSTITUTE);
        // The substitute borrows the placeholder's Direct3D object instead of owning one. That is
        // why its release must leave the object in place for other substitutes.
        EXPECT_EQ(texture->m_buffer, Dx9TexGetPlaceholder(DX_PLACEHOLDER_NO_FORMAT)->m_buffer);
        uint32_t width = 0, height = 0;
        DdiTextureGetDims(texture, &width, &height);
        // A substitute reports the placeholder's side of 4, not the 16 that was asked for.
        EXPECT_EQ(width, 4u);
        DdiTextureRelease(texture);
        EXPECT_TRUE(Dx9TexGetPlaceholder(DX_PLACEHOLDER_NO_FORMAT)->m_buffer);
    }
    // A creation that fails: a substitute of placeholder 1.
    Control()->FaultAdd({D3D9_NULL_CreateTexture, 0, 1, D3DERR_OUTOFVIDEOMEMORY});
    // The format is supported this time and only the object's creation fails, which selects a
    // different placeholder from the missing-format case.
    CDxTexture* failed = DdiTextureCreate(16, 16, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0,
                                          MemCategoryGetGrTexture(), 1);
    EXPECT_EQ(failed->m_buffer, Dx9TexGetPlaceholder(DX_PLACEHOLDER_NO_OBJECT)->m_buffer);
    // A placeholder has no surface to give.
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(Dx9TexObtainSurface(failed, false, &surface), DDI_RESULT_FAILED);
    EXPECT_EQ(surface, nullptr);
    DdiTextureRelease(failed);
    EXPECT_TRUE(Dx9TexGetPlaceholder(DX_PLACEHOLDER_NO_OBJECT)->m_buffer);
}

TEST_F(Dx9TexTest, FormatsFallBackAlongTheirChainsToWhatTheAdapterTakes) {
    struct Row {
        std::vector<D3DFORMAT> removed;
        uint32_t asked;
        uint32_t got;
    };
    // Each row removes formats from the adapter, asks for one and names the first entry of its
    // chain that is left. RGB 888 without R8G8B8 lands on ARGB 8888; with A8R8G8B8 gone as well,
    // it lands on RGB 565.
    const std::vector<Row> rows = {
        {{D3DFMT_X8R8G8B8}, GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_565},
        {{D3DFMT_R8G8B8}, GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888},
        {{D3DFMT_R8G8B8, D3DFMT_A8R8G8B8}, GR_FORMAT_RGB_888, GR_FORMAT_RGB_565},
        // Past its 16-bit formats the chain of RGB 888 takes four bits a
        // channel, never XRGB 8888.
        {{D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, GR_FORMAT_RGB_888, GR_FORMAT_ARGB_4444},
        {{D3DFMT_ATI2}, GR_FORMAT_3DC, GR_FORMAT_DXT1},
    };
    for (const Row& row : rows) {
        // Starts each row from the defaults. Otherwise the four removals of one row would still
        // stand in the next, which overwrites only the first slot.
        D3d9NullGetDefaultSettings(&m_settings);
        for (size_t i = 0; i < row.removed.size(); ++i)
            m_settings.removedFormats[i] = row.removed[i];
        ASSERT_TRUE(Create());
        CDxTexture* texture = DdiTextureCreate(16, 16, 1, 1, row.asked, DDI_TEXTURE_2D, 0, MemCategoryGetGrTexture(), 1);
        EXPECT_EQ(DdiTextureGetFormat(texture), row.got) << row.asked;
        // Released by hand because the device is destroyed at the end of each pass, long before
        // the fixture's list would be emptied.
        DdiTextureRelease(texture);
        Destroy();
    }
}

TEST_F(Dx9TexTest, AnAdapterWithoutThirtyTwoBitColourTakesFourBitsAChannel) {
    ASSERT_TRUE(Create());
    // The flag is set on a running device, so the formats found at its creation still include
    // 32-bit colour until the reset below.
    Context()->desc.compatFlags |= DX_COMPAT_NO_32BIT_COLOR;
    // The formats are probed again with the reset.
    ASSERT_EQ(GrDeviceReset(), DDI_RESULT_OK);
    EXPECT_FALSE(Context()->texSupportedTextures & (1u << GR_FORMAT_ARGB_8888));
    EXPECT_FALSE(Context()->texSupportedTextures & (1u << GR_FORMAT_XRGB_8888));
    CDxTexture* texture = Make(16, 16, 1, GR_FORMAT_ARGB_8888);
    EXPECT_EQ(DdiTextureGetFormat(texture), GR_FORMAT_ARGB_4444);
}

TEST_F(Dx9TexTest, TheShadowMapFormatHasABitOfItsOwn) {
    // Format 0 is missing and the shadow-map format (past bit 31) is there:
    // its bit must not land on format 0's.
    D3d9NullGetDefaultSettings(&m_settings);
    m_settings.removedFormats[0] = D3DFMT_A32B32G32R32F;
    m_settings.addedFormats[0] = D3DFMT_D24X8;
    ASSERT_TRUE(Create());
    // The 1 must be 64 bits wide. Shifting a 32-bit value by 32 or more is undefined in C++, and
    // x86 takes the count modulo 32, so bit 32 would land on bit 0.
    EXPECT_TRUE(Context()->texSupportedTextures & (uint64_t{1} << GR_FORMAT_SHADOWMAP));
    EXPECT_FALSE(Context()->texSupportedTextures & (uint64_t{1} << GR_FORMAT_ARGB_32323232F));
    CDxTexture* texture = Make(16, 16, 1, GR_FORMAT_ARGB_32323232F);
    EXPECT_NE(DdiTextureGetFormat(texture), GR_FORMAT_ARGB_32323232F);
}

TEST_F(Dx9TexTest, LevelCountsFollowTheFormatAndTheAdapter) {
    // Without point filtering between mip levels for cubes, a cube keeps its top level alone,
    // although eight are requested below.
    m_settings.caps.cubeTextureFilterCaps &= ~D3DPTFILTERCAPS_MIPFPOINT;
    ASSERT_TRUE(Create());
    // The two-channel block format keeps the levels of a square of a quarter
    // of its shorter side.
    CDxTexture* block = Make(256, 64, 9, GR_FORMAT_3DC);
    // The shorter side is 64, a quarter of it is 16, so the count is that of a 16 x 16 square and
    // not of 256 x 64.
    EXPECT_EQ(DdiTextureGetLevels(block), ImgCalcFormatLevelCount(GR_FORMAT_3DC, Coord2u{16, 16}));
    CDxTexture* cube = Make(64, 64, 8, GR_FORMAT_ARGB_8888, 0, DDI_TEXTURE_CUBE);
    EXPECT_EQ(DdiTextureGetLevels(cube), 1u);
    // Zero levels asks for the full chain: 64, 32, 16, 8, 4, 2, 1 makes seven.
    CDxTexture* plain = Make(64, 64, 0, GR_FORMAT_ARGB_8888);
    EXPECT_EQ(DdiTextureGetLevels(plain), 7u);
}

TEST_F(Dx9TexTest, UnlockingMarksTheWholeTopLevelDirtyAndNothingElse) {
    ASSERT_TRUE(Create());
    CDxTexture* texture = Make(32, 16, 3, GR_FORMAT_ARGB_8888);
    Mark("unlocks");
    Fill(texture, 0);
    Fill(texture, 2);
    // Two levels are filled but one rectangle is reported, covering all of level 0. Writing level
    // 2 must add none.
    EXPECT_EQ(Count("AddDirtyRect({0, 0, 32, 16})"), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_AddDirtyRect), 1u);
    EXPECT_EQ(Count("LockRect(0, null, 0x8000)"), 1u);
}

TEST_F(Dx9TexTest, UploadsAreClippedToTheSourceAndTheLevel) {
    ASSERT_TRUE(Create());
    CDxTexture* texture = Make(16, 16, 1, GR_FORMAT_ARGB_8888);
    Fill(texture, 0);
    // White cannot be mistaken for the pattern below it, whose top byte is zero at level 0.
    std::vector<uint32_t> source(8 * 8, 0xFFFFFFFF);
    const void* bits[1] = {source.data()};
    DdiUploadDesc desc = {};
    desc.firstLevel = 0;
    desc.endLevel = 1;
    desc.sourceFormat = GR_FORMAT_ARGB_8888;
    desc.sourceBits = bits;
    desc.sourceWidth = 8;
    desc.sourceHeight = 8;
    // A rectangle past the source's edge placed near the level's corner.
    desc.destX = 12;
    desc.destY = 14;
    // The source holds 8 x 8 texels, so 4 to 100 shrinks to 4 to 8 on both axes. Placed at (12,
    // 14), the 4 x 4 block would reach row 18; the level ends at 16, leaving 4 x 2 texels from
    // (12, 14) to (16, 16).
    desc.rect[0] = 4;
    desc.rect[1] = 4;
    desc.rect[2] = 100;
    desc.rect[3] = 100;
    Mark("upload");
    ASSERT_TRUE(DdiTextureUploadBits(texture, desc));
    EXPECT_EQ(Count("AddDirtyRect({12, 14, 16, 16})"), 1u);
    const std::vector<uint32_t> texels = Read(texture, 0);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool covered = x >= 12 && y >= 14;
            EXPECT_EQ(texels[y * 16 + x], covered ? 0xFFFFFFFFu : y << 12 | x) << x << "," << y;
        }
    }
    // A rectangle entirely outside the level writes nothing.
    desc.destX = 40;
    // Clipping everything away counts as success, so the proof is that the texels are the same as
    // before.
    ASSERT_TRUE(DdiTextureUploadBits(texture, desc));
    EXPECT_EQ(Read(texture, 0), texels);
}

TEST_F(Dx9TexTest, DownResolutionDropsTheTopLevel) {
    ASSERT_TRUE(Create());
    CDxTexture* texture = Make(256, 256, 9, GR_FORMAT_ARGB_8888);
    for (uint32_t level = 0; level < 9; ++level)
        Fill(texture, level);
    // Entry n holds old level n + 1, which is what level n must show once the top level is gone.
    std::vector<std::vector<uint32_t>> before;
    for (uint32_t level = 1; level < 9; ++level)
        before.push_back(Read(texture, level));
    CLogCapture log;
    // Not half the size: logged, nothing changes.
    EXPECT_TRUE(DdiTextureDownres(texture, 100, 100));
    EXPECT_EQ(CLogCapture::Take().size(), 3u);
    EXPECT_EQ(texture->m_dims[0], 256u);
    // Exactly half of 256 on both sides, the case that is carried out.
    ASSERT_TRUE(DdiTextureDownres(texture, 128, 128));
    EXPECT_EQ(texture->m_dims[0], 128u);
    ASSERT_EQ(DdiTextureGetLevels(texture), 8u);
    for (uint32_t level = 0; level < 8; ++level)
        EXPECT_EQ(Read(texture, level), before[level]) << level;
    // The recorded size must shrink with the texture: the eight levels from 128 down hold 21,845
    // texels, or 87,380 bytes.
    EXPECT_EQ(texture->m_byteSize, Dx9TexByteSize(DDI_TEXTURE_2D, texture->m_dims, 8, 32, GR_FORMAT_ARGB_8888));
    // A texture of 4 x 4 stays as it is.
    CDxTexture* small = Make(4, 4, 3, GR_FORMAT_ARGB_8888);
    // 2 x 2 is the proper half of 4 x 4, so it is the small size of the texture that stops the
    // shrink here, not wrong dimensions.
    EXPECT_TRUE(DdiTextureDownres(small, 2, 2));
    EXPECT_EQ(small->m_dims[0], 4u);
}

TEST_F(Dx9TexTest, UpResolutionAddsATopLevelAndRefusesDimsThatAreNotDouble) {
    ASSERT_TRUE(Create());
    CDxTexture* texture = Make(64, 64, 7, GR_FORMAT_ARGB_8888);
    for (uint32_t level = 0; level < 7; ++level)
        Fill(texture, level);
    const std::vector<uint32_t> oldTop = Read(texture, 0);
    CLogCapture log;
    // Large enough for each of the calls that must change nothing: 128 x 128 in DXT5 takes 16,384
    // bytes of these 40,000.
    std::vector<uint32_t> high(100 * 100, 0x12345678);
    // The same size: logged and kept. Larger but not double (the sizes come
    // from a file): logged, refused, the low image kept.
    EXPECT_TRUE(DdiTextureUpres(texture, GR_FORMAT_ARGB_8888, high.data(), 64, 64));
    EXPECT_FALSE(DdiTextureUpres(texture, GR_FORMAT_ARGB_8888, high.data(), 100, 100));
    // The dimensions are right this time; the format differs from the texture's, which is refused
    // as well.
    EXPECT_FALSE(DdiTextureUpres(texture, GR_FORMAT_DXT5, high.data(), 128, 128));
    EXPECT_EQ(texture->m_dims[0], 64u);
    EXPECT_EQ(DdiTextureGetLevels(texture), 7u);
    EXPECT_GE(CLogCapture::Take().size(), 3u);

    high.assign(128 * 128, 0x0BADF00D);
    ASSERT_TRUE(DdiTextureUpres(texture, GR_FORMAT_ARGB_8888, high.data(), 128, 128));
    EXPECT_EQ(texture->m_dims[0], 128u);
    ASSERT_EQ(DdiTextureGetLevels(texture), 8u);
    // The new top level is the supplied image and the former top moves down to level 1 unaltered.
    // It is not computed again from the new image, whose single colour would show.
    EXPECT_EQ(Read(texture, 0), high);
    EXPECT_EQ(Read(texture, 1), oldTop);
}

TEST_F(Dx9TexTest, ATexturesBytesCountOnceAFrameWhateverItsSamplers) {
    ASSERT_TRUE(Create());
    CDxTexture* texture = Make(16, 16, 1, GR_FORMAT_ARGB_8888);
    DdiTextureSetOwner(texture, 1);
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    DxContext* context = Context();
    context->boundBytes = 0;
    // A new frame with a zeroed total keeps anything counted by the earlier steps out of the
    // figure checked below.
    context->frame += 1;
    CDxTexture* samplers[3] = {texture, texture, texture};
    Mark("samplers");
    Dx9SetSamplerTextures(context, 3, samplers, 0, nullptr);
    // 1,024 bytes, not 3,072: the second and third samplers hold a texture already counted in this
    // frame. Each of them still needs its own SetTexture call.
    EXPECT_EQ(context->boundBytes, 16u * 16u * 4u);
    EXPECT_EQ(Calls(D3D9_NULL_SetTexture), 3u);
    // The same textures again set nothing; the end of the batch unbinds them.
    Dx9SetSamplerTextures(context, 3, samplers, 0, nullptr);
    EXPECT_EQ(Calls(D3D9_NULL_SetTexture), 3u);
    Dx9TexUnbindAll(context);
    EXPECT_EQ(Count("SetTexture(0, null)"), 1u);
    EXPECT_EQ(Count("SetTexture(2, null)"), 1u);
    // Three calls to bind and three to unbind, counted from the same mark.
    EXPECT_EQ(Calls(D3D9_NULL_SetTexture), 6u);
    EXPECT_EQ(context->samplerCount, 0u);
}

TEST_F(Dx9TexTest, AResetRestoresDepthTexturesFirstThenLargerTargetsAndOneWithoutRoomStandsInAsAPlaceholder) {
    ASSERT_TRUE(Create());
    // The three are created in an order that differs from the expected restore order, and their
    // sizes differ, so each can be told apart in the log by its CreateTexture arguments.
    GrTexture* small = Texture(32, 32, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrTexture* depth = Texture(16, 16, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    GrTexture* large = Texture(128, 128, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrTexture* managed = Texture(64, 64, GR_FORMAT_ARGB_8888);
    CDxTexture* managedObject = GrTextureGetDeviceTexture(managed);
    IDirect3DBaseTexture9* managedBuffer = managedObject->m_buffer;
    Mark("reset");
    ASSERT_EQ(GrDeviceReset(), DDI_RESULT_OK);
    const std::string log = Log();
    // The searches start at the mark, since the first creation of each texture logged the same
    // text earlier.
    const size_t at = log.find("-- reset");
    const size_t first = log.find("CreateTexture(16, 16", at);
    const size_t second = log.find("CreateTexture(128, 128", at);
    const size_t third = log.find("CreateTexture(32, 32", at);
    ASSERT_NE(first, std::string::npos) << log.substr(at);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Managed textures keep their objects through a reset.
    EXPECT_EQ(managedObject->m_buffer, managedBuffer);
    EXPECT_EQ(Count("Reset(") , 1u);

    // A target that finds no room at the next reset (its creation and the
    // retry after the eviction both fail) stands in as placeholder 1; the
    // others come back, the frames go on, and its release is its own.
    CDxTexture* largeObject = GrTextureGetDeviceTexture(large);
    // Lets one creation pass, the depth texture's, and fails the following two. The large target
    // comes next in the restore order, so it uses up both failures and the small one succeeds.
    Control()->FaultAdd({D3D9_NULL_CreateTexture, 1, 2, D3DERR_OUTOFVIDEOMEMORY});
    ASSERT_EQ(GrDeviceReset(), DDI_RESULT_OK);
    EXPECT_TRUE(largeObject->m_flags & DDI_TEXTURE_SUBSTITUTE);
    EXPECT_EQ(largeObject->m_buffer, Dx9TexGetPlaceholder(DX_PLACEHOLDER_NO_OBJECT)->m_buffer);
    EXPECT_TRUE(GrTextureGetDeviceTexture(depth)->m_buffer);
    EXPECT_FALSE(GrTextureGetDeviceTexture(small)->m_flags & DDI_TEXTURE_SUBSTITUTE);
    EXPECT_TRUE(GrTextureGetDeviceTexture(small)->m_buffer);
    // A frame with a clear must still go through while one target is a placeholder, without the
    // device counting as lost.
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    GrDeviceEndFrame();
    EXPECT_FALSE(Context()->devLost);
}

TEST_F(Dx9TexTest, TexturesReleasedAfterTheDeviceClosesTouchOnlyThemselves) {
    ASSERT_TRUE(Create());
    // Both are released by the test after the device has closed, so they stay off the fixture's
    // list, which would release them a second time.
    CDxTexture* plain = DdiTextureCreate(16, 16, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0,
                                         MemCategoryGetGrTexture(), 1);
    CDxTexture* target = DdiTextureCreate(32, 32, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D,
                                          DDI_TEXTURE_RENDER_TARGET, MemCategoryGetGrTexture(), 1);
    ASSERT_TRUE(plain && target);
    // Only this texture gets an owner, so the releases below cover one owned and one unowned
    // texture.
    DdiTextureSetOwner(plain, 7);
    Destroy();
    // The owned texture's objects went with the device; both textures stay
    // with whoever holds them.
    EXPECT_FALSE(plain->m_buffer);
    DdiTextureRelease(target);
    DdiTextureRelease(plain);
    // A new device takes new textures as before.
    ASSERT_TRUE(Create());
    EXPECT_TRUE(Make(8, 8, 1, GR_FORMAT_ARGB_8888)->m_buffer);
}

TEST_F(Dx9TexTest, VolumeAndCubeWritesConvertEachSliceAndFace) {
    ASSERT_TRUE(Create());
    // A volume of two slices; the second has no source and gets one texel.
    CDxTexture* volume = DdiTextureCreate(4, 4, 2, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_3D, 0,
                                          MemCategoryGetGrTexture(), 1);
    // Make fixes the depth at 1, so the volume is created directly and added to the list by hand.
    m_made.push_back(volume);
    std::vector<uint32_t> slice(16, 0xFF112233);
    const void* sliceLevels[1] = {slice.data()};
    // Indexed by slice and then by level. A null entry stands for a slice without a source.
    const void* slices[2] = {sliceLevels, nullptr};
    Mark("volume");
    DdiTextureWrite3d(volume, 1, GR_FORMAT_ARGB_8888, slices);
    // Both slices are written under a single lock of the level, including the one without a
    // source.
    EXPECT_EQ(Count("LockBox(0"), 1u);
    EXPECT_EQ(Count("UnlockBox(0)"), 1u);

    CDxTexture* cube = Make(4, 4, 1, GR_FORMAT_ARGB_8888, 0, DDI_TEXTURE_CUBE);
    std::vector<uint16_t> face(16, 0xF800);
    const void* faceLevels[1] = {face.data()};
    // Indexed by face and then by level; the six faces share one source image of 16-bit red, which
    // has to be widened to 32 bits on the way.
    const void* faces[6] = {faceLevels, faceLevels, faceLevels, faceLevels, faceLevels, faceLevels};
    Mark("cube");
    EXPECT_TRUE(DdiTextureWriteCube(cube, 1, GR_FORMAT_RGB_565, faces));
    // One lock for each face, as the cube has a single level.
    EXPECT_EQ(Calls(D3D9_NULL_LockRect), 6u);
    // A placeholder's cube write answers at once.
    CDxTexture* substitute = DdiTextureCreate(4, 4, 1, 1, GR_FORMATS, DDI_TEXTURE_CUBE, 0, MemCategoryGetGrTexture(), 1);
    Mark("placeholder");
    // Reports success without a lock, so the placeholder's own texels, which other substitutes
    // show too, are not overwritten.
    EXPECT_TRUE(DdiTextureWriteCube(substitute, 1, GR_FORMAT_RGB_565, faces));
    EXPECT_EQ(Calls(D3D9_NULL_LockRect), 0u);
    DdiTextureRelease(substitute);
}
