// 2D texture data objects and their creation from bits on the null device:
// the flag rules, CPU and device paths, deferred uploads, cursors, locks.

#include <cstring>

#include <unistd.h>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

TEST(GrTex2dFlags, CreationFlagsBecomeTheStoredWord) {
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0x30, 0x30},
        {GR_TEXTURE_CURSOR, GR_TEXTURE_CURSOR | GR_TEXTURE_DISABLE_MIP_MAPPING | GR_TEXTURE_FULL_RESOLUTION},
        {GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_CPU_ONLY, GR_TEXTURE_CPU_ONLY},
        {DDI_TEXTURE_RENDER_TARGET, DDI_TEXTURE_RENDER_TARGET | 0x30},
        {DDI_TEXTURE_DEPTH | 0x1, DDI_TEXTURE_DEPTH | 0x31},
        {GR_TEXTURE_DISABLE_MIP_MAPPING, 0x30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIGrTexture2dData::ConvertTo2dDataFlags(c.in), c.out) << std::hex << c.in;
}

TEST_F(GrTexTest, CpuTexturesCopyOrAdoptBitsAndCompleteTheirChain) {
    // 2 x 2 with one level: mip mapping off, full resolution.
    ImgBits small = GrTestImage({2, 2}, 1);
    GrTexture* tiny = Keep(GrTex2dCreateFromBits(small, GR_FORMAT_ARGB_8888, {2, 2}, 1, GR_TEXTURE_CPU_ONLY,
                                                 MemCategoryGetGrTexture(), 1));
    EXPECT_EQ(Data(tiny)->GetFlags() & GR_TEXTURE_INT_PUBLIC_FLAGS,
              GR_TEXTURE_CPU_ONLY | GR_TEXTURE_DISABLE_MIP_MAPPING | GR_TEXTURE_FULL_RESOLUTION);
    EXPECT_NE(Data(tiny)->GetBits(), small);  // copied: the caller keeps its block
    EXPECT_EQ(std::memcmp(Data(tiny)->GetBits()[0], small[0], 16), 0);
    ImgMemFree(small);

    // Three given levels without FORCE_MIP_LEVELS: a full chain, the rest generated.
    ImgBits three = GrTestImage({256, 128}, 3);
    GrTexture* full = Keep(IGrTextureCreate(three, GR_FORMAT_ARGB_8888,
                                            {{256, 128}, 3, GR_TEXTURE_CPU_ONLY, MemCategoryGetGrTexture(), 1}));
    full->AddRef();
    EXPECT_EQ(Data(full)->m_levels, 9u);
    EXPECT_EQ(ImgMemCountLevels(Data(full)->GetBits()), 9u);
    GrTexture* forced = Keep(IGrTextureCreate(
        three, GR_FORMAT_ARGB_8888,
        {{256, 128}, 3, GR_TEXTURE_CPU_ONLY | GR_TEXTURE_FORCE_MIP_LEVELS, MemCategoryGetGrTexture(), 1}));
    forced->AddRef();
    EXPECT_EQ(Data(forced)->m_levels, 3u);
    ImgMemFree(three);

    // A transfer of a block of the exact layout is adopted; a refused one is
    // copied and freed, quietly.
    ImgBits exact = GrTestImage({8, 8}, 0);
    GrTexture* adopted = Keep(GrTex2dCreateFromBits(exact, GR_FORMAT_ARGB_8888, {8, 8}, 0,
                                                    GR_TEXTURE_CPU_ONLY | GR_TEXTURE_TRANSFER_OWNERSHIP,
                                                    MemCategoryGetGrTexture(), 1));
    EXPECT_EQ(Data(adopted)->GetBits(), exact);
    CLogCapture log;
    ImgBits partial = GrTestImage({8, 8}, 2);
    GrTexture* copied = Keep(GrTex2dCreateFromBits(partial, GR_FORMAT_ARGB_8888, {8, 8}, 2,
                                                   GR_TEXTURE_CPU_ONLY | GR_TEXTURE_TRANSFER_OWNERSHIP,
                                                   MemCategoryGetGrTexture(), 1));
    EXPECT_NE(Data(copied)->GetBits(), nullptr);
    EXPECT_EQ(Data(copied)->m_levels, 4u);
    EXPECT_TRUE(log.Take().empty());
    char16_t name[8];
    EXPECT_FALSE(Data(copied)->GetFileName(name, 8));
}

TEST_F(GrTexTest, DeviceTexturesUploadAtOnceOnlyWhilePreparing) {
    ImgBits bits = GrTestImage({16, 16}, 1);
    GrTexture* now = Keep(GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, {16, 16}, 1, 0, MemCategoryGetGrTexture(), 1));
    EXPECT_TRUE(GrTextureIsReady(now));
    std::vector<uint32_t> read(256);
    void* dest[1] = {read.data()};
    ASSERT_TRUE(DdiTextureReadLevels(Data(now)->m_deviceTexture, 1, dest));
    EXPECT_EQ(std::memcmp(read.data(), bits[0], read.size() * 4), 0);

    // Bits of a whole chain given as level count 0.
    ImgBits chain = GrTestImage({16, 16}, 0);
    GrTexture* full = Keep(GrTex2dCreateFromBits(chain, GR_FORMAT_ARGB_8888, {16, 16}, 0, 0, MemCategoryGetGrTexture(), 1));
    ImgMemFree(chain);
    EXPECT_TRUE(GrTextureIsReady(full));
    EXPECT_EQ(Data(full)->m_levels, 5u);

    // While rendering, the pixels wait in an upload operation (a copy: the
    // caller's block may go at once).
    GrDeviceSetAccess(GR_ACCESS_RENDER);
    GrTexture* later = Keep(GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, {16, 16}, 1, 0, MemCategoryGetGrTexture(), 1));
    ImgMemFree(bits);
    EXPECT_FALSE(GrTextureIsReady(later));
    EXPECT_EQ(GrTex2dGetOpTargetCount(), 1u);
    GrDeviceSetAccess(GR_ACCESS_PREPARE);
    GrTex2dAdvance();
    EXPECT_TRUE(GrTextureIsReady(later));
    EXPECT_EQ(GrTex2dGetOpTargetCount(), 0u);
    std::vector<uint32_t> again(256);
    void* dest2[1] = {again.data()};
    ASSERT_TRUE(DdiTextureReadLevels(Data(later)->m_deviceTexture, 1, dest2));
    EXPECT_EQ(again, read);
}

TEST_F(GrTexTest, EmptyTargetsAndCpuTexturesFollowTheirReadyRules) {
    GrTexture* rt = Keep(GrTex2dCreateRenderTarget({64, 32}, true));
    EXPECT_TRUE(GrTextureIsReady(rt));
    EXPECT_EQ(Data(rt)->m_format, static_cast<uint32_t>(GR_FORMAT_ARGB_8888));
    EXPECT_EQ(Data(rt)->m_levels, 1u);
    GrTex2dResizeRenderTarget(rt, {32, 16}, GR_FORMAT_XRGB_8888, MemCategoryGetGrTexture());
    uint32_t dims[2];
    ASSERT_TRUE(GrTextureGetDims(rt, dims));
    EXPECT_EQ(dims[0], 32u);
    EXPECT_EQ(dims[1], 16u);

    GrTexture* waiting = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {16, 16}, 0, GR_TEXTURE_NOT_READY_ON_CREATE,
                                            MemCategoryGetGrTexture(), 1));
    EXPECT_FALSE(GrTextureIsReady(waiting));
    GrTexture* cpu = Keep(GrTex2dCreateCpu(GR_FORMAT_ARGB_8888, {16, 8}, 0, GR_TEXTURE_BLIT_SOURCE,
                                           MemCategoryGetGrTexture(), 1));
    EXPECT_TRUE(GrTextureIsReady(cpu));
    EXPECT_TRUE(Data(cpu)->GetFlags() & GR_TEXTURE_CPU_ONLY);
    EXPECT_EQ(Data(cpu)->m_levels, 5u);
    // CPU textures get a handle each; device textures share their read-only one.
    EXPECT_EQ(Data(cpu)->m_readOnlyTexture, nullptr);
    EXPECT_EQ(Data(rt)->m_readOnlyTexture, rt);
}

struct LockWatch {
    int calls = 0;
    CIGrTexture2dData* unlock = nullptr;
};
// The locker unlocks when asked, as a real one does.
void OnUnlockRequest(GrTexture*, void* context) {
    LockWatch* watch = static_cast<LockWatch*>(context);
    ++watch->calls;
    if (watch->unlock)
        watch->unlock->Unlock(0, 0);
}

TEST_F(GrTexTest, LocksHandOutLevelZeroAndTheirCallbackFiresOnce) {
    GrTexture* cpu = Keep(GrTex2dCreateCpu(GR_FORMAT_ARGB_8888, {8, 8}, 1, GR_TEXTURE_CPU_ONLY |
                                           GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGrTexture(), 1));
    LockWatch watch;
    int32_t pitch = 0;
    EXPECT_EQ(GrTextureLock(cpu, &pitch, &OnUnlockRequest, &watch), Data(cpu)->GetBits()[0]);
    EXPECT_EQ(pitch, 32);
    EXPECT_TRUE(Data(cpu)->IsLocked());
    GrTextureRequestUnlockById(GrTextureGetId(cpu));
    GrTextureRequestUnlockById(GrTextureGetId(cpu));
    EXPECT_EQ(watch.calls, 1);
    GrTextureUnlock(cpu, 0, 0);
    EXPECT_FALSE(Data(cpu)->IsLocked());

    GrTexture* device = GrTex2dCreate(GR_FORMAT_ARGB_8888, {8, 8}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                      MemCategoryGetGrTexture(), 1);
    watch.unlock = Data(device);
    EXPECT_NE(GrTextureLock(device, &pitch, &OnUnlockRequest, &watch), nullptr);
    // A texture destroyed while locked asks its locker first.
    device->Release();
    EXPECT_EQ(watch.calls, 2);
}

TEST_F(GrTexTest, CursorsOfTheWrongSizeAreReadyWithoutPixelsAndPendingOnesWaitForTheirPixels) {
    CLogCapture log;
    ImgBits small = GrTestImage({16, 16}, 1);
    GrTexture* wrong = Keep(GrTex2dCreateFromBits(small, GR_FORMAT_ARGB_8888, {16, 16}, 1, GR_TEXTURE_CURSOR,
                                                  MemCategoryGetGrTexture(), 1));
    ImgMemFree(small);
    EXPECT_TRUE(GrTextureIsReady(wrong));
    EXPECT_EQ(Data(wrong)->GetBits(), nullptr);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("Cursor dimensions must be 32x32") != std::string::npos;
    EXPECT_TRUE(logged);

    // Set while not ready: applied when the pixels arrive.
    auto notReady = [] {
        GrTexture* cursor = GrTex2dCreate(GR_FORMAT_ARGB_8888, {32, 32}, 0, GR_TEXTURE_CURSOR,
                                          MemCategoryGetGrTexture(), 1);
        Data(cursor)->Reset(GR_FORMAT_ARGB_8888, 32, 32, 1);
        EXPECT_FALSE(GrTextureIsReady(cursor));
        return cursor;
    };
    auto fill = [](GrTexture* cursor) {
        ImgBits pixels = GrTestImage({32, 32}, 1);
        Data(cursor)->SetData(pixels, GR_FORMAT_ARGB_8888, 32, 32, 1, 1, true, false, nullptr,
                              MemCategoryGetGrTexture(), 1);
    };
    GrTexture* pending = Keep(notReady());
    GrTex2dSetCursor(pending, {3, 4});
    EXPECT_EQ(Context()->hotspotX, 0);
    // A ready texture set meanwhile leaves the pending one in place.
    GrTex2dSetCursor(wrong, {1, 1});
    fill(pending);
    EXPECT_TRUE(GrTextureIsReady(pending));
    EXPECT_EQ(Context()->hotspotX, 3);
    EXPECT_EQ(Context()->hotspotY, 4);

    // A pending cursor that goes leaves none behind.
    GrTexture* gone = notReady();
    GrTex2dSetCursor(gone, {7, 7});
    gone->Release();
    GrTexture* other = Keep(notReady());
    fill(other);
    EXPECT_EQ(Context()->hotspotX, 3);
}

TEST_F(GrTexTest, MisusedCreationRulesAreAssertions) {
    EXPECT_ASSERTION(
        {
            ImgBits bits = GrTestImage({2, 2}, 2);
            GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, {2, 2}, 2, 0, MemCategoryGetGrTexture(), 1);
        },
        "!CIGrTexture2dData::CheckDimsError(dims) || levels == 1");
    EXPECT_ASSERTION(GrTex2dCreateRenderTargetEx({16, 16}, MemCategoryGetGrTexture(), GR_FORMAT_ARGB_8888, 0x2, false),
                     "!(flags & ~validFlags)");
}

// --- Images in memory -----------------------------------------------------------------

TEST_F(GrTexTest, ImagesEncodeByExtensionAndDecodeBack) {
    ImgBits bits = GrTestImage({8, 4}, 1);
    TArray<uint8_t> out;
    struct Case {
        const char16_t* name;
        bool ok;
    };
    const Case cases[] = {
        {u"a/b.png", true}, {u"a.b/C.PNG", true}, {u"x.dds", true}, {u"x.tga", true},
        {u"x.ttex", true},  {u"x.jpg", false},    {u"x.zzz", false}, {u"png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrImageEncode(&out, c.name, bits, GR_FORMAT_ARGB_8888, {8, 4}, 1, 0, 0), c.ok)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));

    ASSERT_TRUE(GrImageEncode(&out, u"x.dds", bits, GR_FORMAT_ARGB_8888, {8, 4}, 1, 0, 0));
    ImgBits decoded = nullptr;
    GrImageDecodeArgs args{&decoded, 0, {0, 0}, 0, MemCategoryGetGrImg(), 0, 0};
    ASSERT_TRUE(GrImageDecode(out.Count(), out.Data(), &args));
    EXPECT_EQ(args.format, static_cast<uint32_t>(GR_FORMAT_ARGB_8888));
    EXPECT_EQ(args.dims.x, 8u);
    EXPECT_EQ(args.levels, 1u);
    EXPECT_EQ(std::memcmp(decoded[0], bits[0], 8 * 4 * 4), 0);
    GrImageFree(decoded);

    // Completing the chain, then dropping the top level.
    decoded = nullptr;
    args = {&decoded, 0, {0, 0}, 0, MemCategoryGetGrImg(), 0, GR_IMAGE_DECODE_COMPLETE_MIPS | GR_IMAGE_DECODE_DROP_TOP};
    ASSERT_TRUE(GrImageDecode(out.Count(), out.Data(), &args));
    EXPECT_EQ(args.dims.x, 4u);
    EXPECT_EQ(args.dims.y, 2u);
    EXPECT_EQ(args.levels, 3u);
    GrImageFree(decoded);

    const std::string path = m_root + "/saved.png";
    std::u16string wide(path.begin(), path.end());
    EXPECT_TRUE(GrImageSave(wide.c_str(), bits, GR_FORMAT_ARGB_8888, {8, 4}, 1, 0, 0));
    EXPECT_FALSE(GrImageSave(u"/nonexistent-dir/x.png", bits, GR_FORMAT_ARGB_8888, {8, 4}, 1, 0, 0));
    // A full disk: the write fails, and so does the save.
    const std::string full = m_root + "/full.png";
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const std::u16string fullWide(full.begin(), full.end());
    EXPECT_FALSE(GrImageSave(fullWide.c_str(), bits, GR_FORMAT_ARGB_8888, {8, 4}, 1, 0, 0));
    ImgMemFree(bits);
}

// Decoded without its top level, an image's chain moves up by one: every
// level holds the file's level below it, whether the chain is limited to one
// level or kept whole, and also where the chain of the halved image is two
// levels shorter (a side of three: 3, 1, 1 halves to a chain of one). Only
// the levels the file held count (6x3 holds three, so two remain). A single
// texel has nothing below it and stays.
TEST_F(GrTexTest, ImagesDecodedWithoutTheirTopHoldTheLevelsBelowIt) {
    struct Case {
        Coord2u dims;
        uint32_t options;
        Coord2u half;
        unsigned levels;
        unsigned from;  // the file's level the new top holds
    };
    constexpr uint32_t DROP = GR_IMAGE_DECODE_DROP_TOP, LIMIT = GR_IMAGE_DECODE_LIMIT_LEVELS;
    const Case cases[] = {
        {{16, 8}, DROP | LIMIT, {8, 4}, 1, 1}, {{16, 8}, DROP, {8, 4}, 4, 1}, {{3, 3}, DROP, {1, 1}, 1, 1},
        {{3, 3}, DROP | LIMIT, {1, 1}, 1, 1},  {{6, 3}, DROP, {3, 1}, 2, 1},  {{1, 1}, DROP, {1, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << "x" << c.dims.y << " options " << c.options);
        const std::vector<uint8_t> file = GrTestDds(c.dims, 0);
        ImgBits decoded = nullptr;
        GrImageDecodeArgs args{&decoded, 0, {0, 0}, 0, MemCategoryGetGrImg(), 0, c.options};
        ASSERT_TRUE(GrImageDecode(static_cast<uint32_t>(file.size()), file.data(), &args));
        EXPECT_EQ(args.dims.x, c.half.x);
        EXPECT_EQ(args.dims.y, c.half.y);
        ASSERT_EQ(args.levels, c.levels);
        for (unsigned level = 0; level < args.levels; ++level) {
            const uint32_t w = args.dims.x >> level ? args.dims.x >> level : 1;
            const uint32_t h = args.dims.y >> level ? args.dims.y >> level : 1;
            const uint32_t* texels = reinterpret_cast<const uint32_t*>(decoded[level]);
            unsigned wrong = 0;
            for (uint32_t i = 0; i < w * h; ++i)
                wrong += texels[i] != (0xFF000000u | (level + c.from) << 16 | i);
            EXPECT_EQ(wrong, 0u) << "level " << level << " holds " << std::hex << texels[0];
        }
        GrImageFree(decoded);
    }
}

TEST_F(GrTexTest, DamagedImageFilesFailWithTheirMessageAndNothingAllocated) {
    std::vector<uint8_t> file = GrTestDds({16, 16}, 1);
    CLogCapture log;
    ImgBits decoded = reinterpret_cast<ImgBits>(1);
    GrImageDecodeArgs args{&decoded, 0, {0, 0}, 0, -1, 0, 0};
    EXPECT_FALSE(GrImageDecode(static_cast<uint32_t>(file.size() - 40), file.data(), &args));
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(args.format, static_cast<uint32_t>(GR_FORMATS));
    std::vector<uint8_t> garbage(200, 0x5A);
    EXPECT_FALSE(GrImageDecode(static_cast<uint32_t>(garbage.size()), garbage.data(), &args));
    EXPECT_FALSE(GrImageDecode(0, nullptr, &args));
    unsigned corrupt = 0;
    for (const std::string& line : log.Take())
        corrupt += line.rfind("Error:Image is corrupt: ", 0) == 0;
    EXPECT_EQ(corrupt, 2u);
}

TEST(GrImageCopy, RectanglesAreClippedToBothImages) {
    ImgStartup();
    ImgBits dest = ImgMemAllocEx(GR_FORMAT_A_8, {6, 4}, 1, 0, 1, true);
    ImgBits source = ImgMemAllocEx(GR_FORMAT_A_8, {4, 4}, 1, 0, 1, true);
    for (uint32_t i = 0; i < 16; ++i)
        source[0][i] = static_cast<uint8_t>(i + 1);
    // The destination rectangle runs past the image: 2 columns, 2 rows land.
    GrImageCopyBytes(dest, {6, 4}, {4, 2, 9, 9}, source, {4, 4}, {1, 1, 4, 3});
    EXPECT_EQ(dest[0][2 * 6 + 4], 6);
    EXPECT_EQ(dest[0][2 * 6 + 5], 7);
    EXPECT_EQ(dest[0][3 * 6 + 4], 10);
    EXPECT_EQ(dest[0][3 * 6 + 3], 0);
    EXPECT_EQ(dest[0][1 * 6 + 4], 0);
    ImgMemFree(dest);
    ImgMemFree(source);
}

// A file may name any format the texture reader knows and leave its chain
// short: every such format gets its missing levels, those that neither
// filter themselves nor convert through ARGB 8888 (ARGB 2101010 and the
// float formats) by taking each 2 x 2's top-left pixel, never an assertion.
TEST(GrImageMips, EveryFormatAFileCanNameGetsItsMissingLevels) {
    ImgStartup();
    unsigned sampled = 0;
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        if (!TtexCodeFromFormat(format) || format == GR_FORMAT_P_8)  // palettes are refused on reading
            continue;
        const Coord2u dims{8, 8};
        ImgBits bits = GrImageAlloc(format, dims, 4, MemCategoryGetGrImg(), 1);
        ASSERT_TRUE(bits) << format;
        const uint32_t pitch = ImgCalcPitch(format, dims.x, 0);
        const unsigned rows = ImgFmtClassify(format) & IMG_FMT_COMPRESSED ? 2 : 8;
        for (uint32_t i = 0; i < pitch * rows; ++i)
            bits[0][i] = static_cast<uint8_t>(i * 7 + 3);
        GrImageGenerateMips(bits, format, dims, 1, 4);
        if (!ImgMipHasShrinker(format) && !ImgBltFind(format, GR_FORMAT_ARGB_8888, 0)) {
            ++sampled;
            const unsigned bytes = ImgFmtGetBitCount(format) / 8;
            // Level 1's pixel (1, 2) is level 0's pixel (2, 4); level 3's only pixel is level 0's first.
            EXPECT_EQ(std::memcmp(bits[1] + ImgCalcPitch(format, dims.x, 1) * 2 + bytes, bits[0] + pitch * 4 + 2 * bytes,
                                  bytes), 0) << format;
            EXPECT_EQ(std::memcmp(bits[3], bits[0], bytes), 0) << format;
        }
        GrImageFree(bits);
    }
    EXPECT_GE(sampled, 2u);
}

}  // namespace

