// Deferred texture operations: blits at once or queued behind loading
// sources, their order on one target, composites and their masks.

#include <cstring>

#include "Engine/Gr/Img/ImgComposite.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestPlatform.h"

namespace {

// The fixture gives each test a pair of builders whose pixels live in CPU memory, so a result can
// be read through GetBits() as soon as the operation on the target has run. Tests issue an
// operation, drive the queue when it was deferred, and then compare single texels or whole blocks.
class GrTexOpsTest : public GrTexTest {
protected:
    // The creation flags leave out GR_TEXTURE_TRANSFER_OWNERSHIP, so the texture takes a copy and
    // the block made here has to be freed here.
    GrTexture* Source(Coord2u dims) {
        ImgBits bits = GrTestImage(dims, 1);
        GrTexture* texture = Keep(GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, dims, 1,
                                                        GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_CPU_ONLY,
                                                        MemCategoryGetGrTexture(), 1));
        ImgMemFree(bits);
        return texture;
    }
    // The single level is cleared, so a texel that no operation has written reads as 0. Several
    // tests use that 0 as proof that a blit has not run or did not reach a place.
    GrTexture* Dest(Coord2u dims, uint32_t format = GR_FORMAT_ARGB_8888) {
        GrTexture* texture = Keep(GrTex2dCreateCpu(format, dims, 1, GR_TEXTURE_CPU_ONLY |
                                                   GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGrTexture(), 1));
        const uint64_t bytes = ImgCalcFormatLevelSize(format, dims, 0);
        std::memset(Data(texture)->GetBits()[0], 0, bytes);
        return texture;
    }
    // Reads level 0 as 32-bit texels with rows m_dataDims.x apart. It fits only formats of four
    // bytes per pixel and checks no bounds; block-compressed textures have to be compared as
    // bytes.
    static uint32_t Texel(GrTexture* texture, uint32_t x, uint32_t y) {
        const CIGrTexture2dData* data = Data(texture);
        return reinterpret_cast<const uint32_t*>(data->GetBits()[0])[y * data->m_dataDims.x + x];
    }
    // The rectangle is left, top, right, bottom with the far edges excluded: {8, 8, 16, 16} takes
    // 8 x 8 texels starting at (8, 8) and puts the first of them at the given position.
    static void Blt(GrTexture* dest, Coord2u at, GrTexture* source, ImgRect rect, bool wait) {
        GrTex2dBlt(dest, at, {source, rect, 0, wait, MemCategoryGetGrTexture()});
    }
};

TEST_F(GrTexOpsTest, BlitsRunAtOnceOrOnAJobThatTheQueueHolds) {
    GrTexture* source = Source({100, 100});
    GrTexture* dest = Dest({128, 128});
    Blt(dest, {8, 4}, source, {0, 0, 100, 100}, true);
    EXPECT_EQ(GrTex2dGetOpTargetCount(), 0u);
    EXPECT_EQ(Texel(dest, 8, 4), Texel(source, 0, 0));
    // The last source texel, 99, lands at 8 + 99 = 107 across and 4 + 99 = 103 down. Column 7,
    // checked next, lies just left of the rectangle and must keep its cleared value.
    EXPECT_EQ(Texel(dest, 107, 103), Texel(source, 99, 99));
    EXPECT_EQ(Texel(dest, 7, 4), 0u);

    // With workers, a large blit that need not wait runs on a job.
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    // The checks from here to JmShutdown are EXPECT, not ASSERT, so a failed one still reaches the
    // shutdown and the job system does not stay up for later tests.
    JmStartup(&setup);
    GrTexture* later = Dest({128, 128});
    Blt(later, {0, 0}, source, {0, 0, 100, 100}, false);
    EXPECT_EQ(GrTex2dGetOpTargetCount(), 1u);
    EXPECT_FALSE(GrTextureIsReady(later));
    // Each poll advances the queue before it reads the count. The pixels are compared only after
    // the count has dropped to 0, since a job may still be writing them before that.
    EXPECT_TRUE(TestWaitUntil([] {
        GrTex2dAdvance();
        return GrTex2dGetOpTargetCount() == 0;
    }));
    EXPECT_TRUE(GrTextureIsReady(later));
    EXPECT_EQ(Texel(later, 99, 99), Texel(source, 99, 99));
    JmShutdown();
}

TEST_F(GrTexOpsTest, QueuedBlitsWaitForTheirSourceAndOverlapsKeepTheirOrder) {
    CTexAssets::s_files[u"art/slow.dds"] = GrTestDds({16, 16}, 1);
    // The hold has to be set before FromFile, so that the load is still pending when the blits are
    // queued.
    CTexAssets::s_hold = true;
    GrTexture* slow = FromFile(u"art/slow.dds", GR_TEXTURE_BLIT_SOURCE);
    GrTexture* ready = Source({16, 16});
    GrTexture* dest = Dest({32, 32});
    Blt(dest, {0, 0}, slow, {0, 0, 8, 8}, false);        // waits for its source
    Blt(dest, {16, 16}, ready, {0, 0, 8, 8}, false);     // disjoint
    // This covers (4, 4) to (11, 11) and the first blit (0, 0) to (7, 7), so they share texels 4
    // to 7 each way. Its own source is ready, yet it must not pass the first blit, which would
    // then overwrite the shared part.
    Blt(dest, {4, 4}, ready, {8, 8, 16, 16}, false);     // overlaps the first
    // One pass over the target's queue while the file is still held: only the disjoint blit may
    // land.
    GrTexOpsProcess(Data(dest));
    EXPECT_EQ(Texel(dest, 16, 16), Texel(ready, 0, 0));
    EXPECT_EQ(Texel(dest, 4, 4), 0u);
    EXPECT_FALSE(GrTextureIsReady(dest));
    Settle();
    EXPECT_TRUE(GrTextureIsReady(dest));
    EXPECT_EQ(Texel(dest, 0, 0), 0xFF000000u);  // level 0, texel 0 of the file
    // The overlapping blit ran after the first.
    EXPECT_EQ(Texel(dest, 4, 4), Texel(ready, 8, 8));
    // Texel (3, 3) lies outside the overlap and so still shows the first blit. The file's level 0
    // texels carry their index, here 3 * 16 + 3 = 51, giving 0xFF000033.
    EXPECT_EQ(Texel(dest, 3, 3), 0xFF000000u | (3 * 16 + 3));
}

TEST_F(GrTexOpsTest, ABlitFromAFailedSourceLeavesTheTargetAlone) {
    CTexAssets::s_hold = true;
    GrTexture* missing = FromFile(u"art/none.dds", GR_TEXTURE_BLIT_SOURCE);
    GrTexture* dest = Dest({16, 16});
    // A fill other than zero lets the test tell an untouched target from one that was cleared for
    // want of a source.
    std::memset(Data(dest)->GetBits()[0], 0x77, 16 * 16 * 4);
    Blt(dest, {0, 0}, missing, {0, 0, 16, 16}, false);
    Settle();
    // The failed blit must still leave the queue, or the target would stay not ready for good.
    EXPECT_TRUE(GrTextureIsReady(dest));
    EXPECT_TRUE(GrTex2dHasFailed(missing));
    EXPECT_EQ(Texel(dest, 5, 5), 0x77777777u);
    // Waiting on a failed source ends the call as well.
    Blt(dest, {0, 0}, missing, {0, 0, 16, 16}, true);
    EXPECT_EQ(Texel(dest, 0, 0), 0x77777777u);
}

TEST_F(GrTexOpsTest, ACompositeMaskSmallerThanItsSourceIsRefusedWithoutEndingTheProcess) {
    // Fills level 0 with one byte value. Source and target get different fills, so a composite
    // that runs can be seen as changed bytes.
    auto cpu = [this](uint32_t format, Coord2u dims, uint8_t fill) {
        GrTexture* t = Keep(GrTex2dCreateCpu(format, dims, 1, GR_TEXTURE_CPU_ONLY | GR_TEXTURE_BLIT_SOURCE |
                                             GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGrTexture(), 1));
        std::memset(Data(t)->GetBits()[0], fill, ImgCalcFormatLevelSize(format, dims, 0));
        return t;
    };
    GrTexture* source = cpu(GR_FORMAT_DXT5, {16, 16}, 0x11);
    GrTexture* dest = cpu(GR_FORMAT_DXT5, {16, 16}, 0x22);
    GrTexture* smallMask = cpu(GR_FORMAT_DXTA, {8, 8}, 0xFF);
    GrTexture* mask = cpu(GR_FORMAT_DXTA, {16, 16}, 0xFF);
    // A 16 x 16 DXT5 level is 4 x 4 blocks of 16 bytes, which makes the 256 bytes kept here and
    // compared below.
    const std::vector<uint8_t> before(Data(dest)->GetBits()[0], Data(dest)->GetBits()[0] + 256);
    CLogCapture log;
    // The first pass is acceptable by itself; only the second has an 8 x 8 mask for a 16 x 16
    // source. The target must stay unchanged as a whole, so the first pass may not be applied
    // before the second is refused.
    const GrTex2dCompositePass bad[] = {{nullptr, nullptr, GR_COMPOSITE_PASS_ACTIVE_MASKLESS},
                                        {smallMask, nullptr, 0}};
    GrTex2dComposite(dest, {0, 0}, source, {0, 0, 16, 16}, 2, bad, MemCategoryGetGrTexture());
    Settle();
    EXPECT_TRUE(GrTextureIsReady(dest));
    EXPECT_EQ(std::memcmp(before.data(), Data(dest)->GetBits()[0], 256), 0);
    const std::vector<std::string> lines = log.Take();
    // This is an ASSERT because the lines are indexed next, which would run past the vector if
    // fewer had been logged.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Source:  16x16"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Mask:  8x8"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Composite mask smaller than source RGB texture"), std::string::npos);

    // A mask of the source's size composites.
    const GrTex2dCompositePass good[] = {{nullptr, nullptr, 0}, {mask, nullptr, 0}};
    GrTex2dComposite(dest, {0, 0}, source, {0, 0, 16, 16}, 2, good, MemCategoryGetGrTexture());
    Settle();
    EXPECT_NE(std::memcmp(before.data(), Data(dest)->GetBits()[0], 256), 0);

    // The same kinds of pass in the other order: an active pass without a mask is accepted only at
    // index 0, and here it stands at index 1.
    const GrTex2dCompositePass second[] = {{mask, nullptr, 0},
                                           {nullptr, nullptr, GR_COMPOSITE_PASS_ACTIVE_MASKLESS}};
    EXPECT_ASSERTION(GrTex2dComposite(dest, {0, 0}, source, {0, 0, 16, 16}, 2, second, MemCategoryGetGrTexture()),
                     "!passIsActiveButMaskless || (pass == 0u)");
}

TEST_F(GrTexOpsTest, ReadbackAndDeviceCopiesWorkOnlyWhereAllowed) {
    ImgBits bits = GrTestImage({16, 16}, 1);
    GrTexture* device = Keep(GrTex2dCreateFromBits(bits, GR_FORMAT_ARGB_8888, {16, 16}, 1, 0,
                                                   MemCategoryGetGrTexture(), 1));
    GrTexture* cpu = Dest({16, 16});
    // Readback depends on the device access state. Under render access it must return false and
    // leave the target at its cleared value; the same call succeeds once access is back to
    // prepare.
    GrDeviceSetAccess(GR_ACCESS_RENDER);
    EXPECT_FALSE(GrTex2dReadback(cpu, device));
    EXPECT_EQ(Texel(cpu, 3, 0), 0u);
    GrDeviceSetAccess(GR_ACCESS_PREPARE);
    EXPECT_TRUE(GrTex2dReadback(cpu, device));
    EXPECT_EQ(std::memcmp(Data(cpu)->GetBits()[0], bits[0], 16 * 16 * 4), 0);

    // CPU pixels into a device texture, and one device texture into another.
    GrTexture* target = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {16, 16}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                           MemCategoryGetGrTexture(), 1));
    // The pixels now go from the CPU texture to one device texture and on to a second. As the CPU
    // texture was filled by the readback, the last comparison with the original bits covers the
    // whole chain.
    GrTex2dBltCpuToDevice(target, cpu);
    GrTexture* copy = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {16, 16}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                         MemCategoryGetGrTexture(), 1));
    GrTex2dBlitDevice(copy, target, {{0, 0}, {0, 0, 16, 16}, 0, 0});
    std::vector<uint32_t> read(256);
    void* dest[1] = {read.data()};
    // Reads the device texture directly, without GrTex2dReadback, into one pointer per level.
    ASSERT_TRUE(DdiTextureReadLevels(Data(copy)->m_deviceTexture, 1, dest));
    EXPECT_EQ(std::memcmp(read.data(), bits[0], 16 * 16 * 4), 0);
    ImgMemFree(bits);
}

TEST_F(GrTexOpsTest, CopyTakesMemoryOrDevicePixelsIntoTheCornerOfADeviceTexture) {
    // 16 x 16 in memory into a 32 x 32 device texture: the corner changes.
    GrTexture* cpu = Dest({16, 16});
    uint32_t* texels = reinterpret_cast<uint32_t*>(Data(cpu)->GetBits()[0]);
    for (uint32_t i = 0; i < 16 * 16; ++i)
        texels[i] = 0xFF000000u | i;
    GrTexture* target = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {32, 32}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                           MemCategoryGetGrTexture(), 1));
    ASSERT_TRUE(GrTex2dCopy(target, cpu));
    std::vector<uint32_t> read(32 * 32);
    void* dest[1] = {read.data()};
    ASSERT_TRUE(DdiTextureReadLevels(Data(target)->m_deviceTexture, 1, dest));
    EXPECT_EQ(read[0], 0xFF000000u);
    EXPECT_EQ(read[15], 0xFF00000Fu);
    // Rows of the target are 32 texels apart, so index 32 * 15 + 15 is its texel (15, 15). The
    // source holds 15 * 16 + 15 = 255 there, hence 0xFF. A copy that ignored the differing row
    // lengths would fail here.
    EXPECT_EQ(read[32 * 15 + 15], 0xFF0000FFu);
    // From one device texture into another: the whole of it.
    GrTexture* copy = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {32, 32}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING,
                                         MemCategoryGetGrTexture(), 1));
    ASSERT_TRUE(GrTex2dCopy(copy, target));
    std::vector<uint32_t> again(32 * 32);
    void* dest2[1] = {again.data()};
    ASSERT_TRUE(DdiTextureReadLevels(Data(copy)->m_deviceTexture, 1, dest2));
    // Comparing the two readbacks also covers the area outside the corner without assuming what it
    // holds.
    EXPECT_EQ(again, read);
}

TEST_F(GrTexOpsTest, ACopyFillsEveryLevelAndMakesATextureMadeNotReadyReady) {
    // A painted texture with its smaller levels, each level its own value.
    GrTexture* cpu = Keep(GrTex2dCreateCpu(GR_FORMAT_ARGB_8888, {16, 16}, 0, GR_TEXTURE_CPU_ONLY,
                                           MemCategoryGetGrTexture(), 1));
    ImgBits bits = Data(cpu)->GetBits();
    // A level count of 0 asks for the full chain, here sides of 16, 8, 4, 2 and 1. The value level
    // + 1 differs for each, so a level copied to the wrong place or left out shows up.
    for (unsigned level = 0; level < 5; ++level) {
        const uint32_t side = 16u >> level;
        uint32_t* texels = reinterpret_cast<uint32_t*>(bits[level]);
        for (uint32_t i = 0; i < side * side; ++i)
            texels[i] = 0xFF000000u | (level + 1);
    }
    GrTexture* target = Keep(GrTex2dCreate(GR_FORMAT_ARGB_8888, {16, 16}, 0, GR_TEXTURE_NOT_READY_ON_CREATE,
                                           MemCategoryGetGrTexture(), 1));
    EXPECT_FALSE(GrTextureIsReady(target));
    ASSERT_TRUE(GrTex2dCopy(target, cpu));
    EXPECT_TRUE(GrTextureIsReady(target));
    std::vector<uint32_t> levels[5];
    void* dest[5];
    for (unsigned level = 0; level < 5; ++level) {
        levels[level].resize((16u >> level) * (16u >> level));
        dest[level] = levels[level].data();
    }
    ASSERT_TRUE(DdiTextureReadLevels(Data(target)->m_deviceTexture, 5, dest));
    // The last texel of a level is checked, so a copy that stops short of the level's end is
    // noticed.
    for (unsigned level = 0; level < 5; ++level)
        EXPECT_EQ(levels[level].back(), 0xFF000000u | (level + 1)) << "level " << level;
}

TEST_F(GrTexOpsTest, MipGenerationRunsInTheQueueAndFlipsAndAdjustmentsWorkInPlace) {
    auto make = [this] {
        GrTexture* t = Keep(GrTex2dCreateCpu(GR_FORMAT_ARGB_8888, {64, 64}, 0, GR_TEXTURE_CPU_ONLY,
                                             MemCategoryGetGrTexture(), 1));
        ImgBits bits = Data(t)->GetBits();
        uint32_t* texels = reinterpret_cast<uint32_t*>(bits[0]);
        // The left half is opaque black and the right half opaque white. The smaller levels are
        // zeroed below, and as even black has its alpha set, a level that was never generated
        // cannot pass for a generated one.
        for (uint32_t i = 0; i < 64 * 64; ++i)
            texels[i] = (i % 64) < 32 ? 0xFF000000u : 0xFFFFFFFFu;
        for (unsigned level = 1; level < 7; ++level)
            std::memset(bits[level], 0, ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {64, 64}, level));
        return t;
    };
    // Without workers the levels are made at once.
    GrTexture* now = make();
    GrTex2dGenerateMipsAsync(now);
    EXPECT_EQ(GrTex2dGetOpTargetCount(), 0u);
    const uint32_t* level1 = reinterpret_cast<const uint32_t*>(Data(now)->GetBits()[1]);
    // The edge between columns 31 and 32 falls between columns 15 and 16 of level 1. Its outermost
    // columns 0 and 31 therefore come from a single color and keep it exactly.
    EXPECT_EQ(level1[0], 0xFF000000u);
    EXPECT_EQ(level1[31], 0xFFFFFFFFu);
    // With workers they are made on jobs that the queue waits for.
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    GrTexture* later = make();
    GrTex2dGenerateMipsAsync(later);
    EXPECT_TRUE(TestWaitUntil([] {
        GrTex2dAdvance();
        return GrTex2dGetOpTargetCount() == 0;
    }));
    EXPECT_TRUE(GrTextureIsReady(later));
    // The chain made at once serves as the reference for the one made on jobs. This has to come
    // before the flip and the color change, which alter that reference in place.
    for (unsigned level = 1; level < 7; ++level)
        EXPECT_EQ(std::memcmp(Data(later)->GetBits()[level], Data(now)->GetBits()[level],
                              ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {64, 64}, level)),
                  0)
            << level;
    JmShutdown();

    // The argument 1 mirrors left to right: white moves to column 0 and black to column 63. The
    // brightness check then starts from a white texel, so black there can only come from the
    // adjustment; its mask leaves alpha out.
    GrTex2dFlip(now, 1);
    EXPECT_EQ(Texel(now, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(now, 63, 0), 0xFF000000u);
    GrTextureAdjustColors(now, -1.0f, 1, 0, 1, 1);  // brightness -1: black
    EXPECT_EQ(Texel(now, 0, 0) & 0xFFFFFF, 0u);
}

}  // namespace
