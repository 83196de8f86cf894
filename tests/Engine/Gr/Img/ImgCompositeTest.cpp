/*
 * Exercises the DXT5 block compositor and the job wrappers for compositing and blitting on small
 * images made from a test card. Dxt5Image owns the encoded blocks, Args wraps a destination and a
 * source into one argument struct, and ImgCompositeBlocks then changes the destination in place.
 * Results are compared as raw block bytes where blocks should pass through unchanged, and as
 * decoded texels or alphas where passes blend. ImgCompositeJobsTest adds a running job manager and
 * checks that work done through jobs matches the direct calls byte for byte.
 */
#include "Engine/Gr/Img/ImgComposite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgTestCard.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgCompositeTest = ImgTest;

// A DXT5 image of w x h (multiples of 4) from the test card, with guard
// bytes after it.
struct Dxt5Image {
    uint32_t width, height;
    std::vector<uint8_t> bytes;
    // DXT5 stores 4 x 4 texels in 16 bytes, so the image takes exactly w * h bytes and the last 64
    // stay 0xee unless something writes past the end. The seed is taken by value: equal sizes and
    // seeds give identical images, which the jobs test relies on.
    Dxt5Image(uint32_t w, uint32_t h, uint32_t seed) : width(w), height(h), bytes(w * h + 64, 0xee) {
        std::vector<uint32_t> card(size_t{w} * h);
        ImgMakeTestCard(card.data(), w, h);
        // Only the low four bits of red, green and blue are disturbed; the mask leaves the top
        // byte, alpha, as the card made it.
        for (uint32_t& p : card)
            p ^= ImgTestRandom(&seed) & 0x0f0f0f;
        uint8_t* d[1] = {bytes.data()};
        const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(card.data())};
        ImgBltImage(d, GR_FORMAT_DXT5, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {w, h}, 1, 0, nullptr);
    }
    // Blocks lie row by row, 16 bytes each. In an image 8 wide, block (1, 1) starts at (1 * 2 + 1)
    // * 16 = 48.
    uint8_t* Block(uint32_t bx, uint32_t by) { return bytes.data() + (size_t{by} * (width / 4) + bx) * 16; }
};

// Repeats one encoded block. The masks here are 8-byte alpha blocks, one for each 4 x 4 block of
// the image, so a 16 x 16 image needs 16 of them.
std::vector<uint8_t> Uniform(size_t blocks, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < blocks; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Builds a one-pass call with no masks; tests then set the op and whatever else differs. The
// struct keeps raw pointers into both images, so they must outlive every use of it. With the
// default params a base pass reproduces the source's colours exactly.
ImgCompositeArgs Args(Dxt5Image* dest, uint32_t x, uint32_t y, const Dxt5Image& source, ImgRect rect) {
    ImgCompositeArgs a{};
    a.destBits = dest->bytes.data();
    a.destX = x;
    a.destY = y;
    a.destWidth = dest->width;
    a.destHeight = dest->height;
    a.sourceBits = source.bytes.data();
    a.sourceRect = rect;
    a.sourceWidth = source.width;
    a.sourceHeight = source.height;
    a.passCount = 1;
    for (ImgCompositeParams& p : a.params)
        p = {0, 1, 0, 1, 1};
    return a;
}

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

TEST_F(ImgCompositeTest, BasePassCopiesTheSource) {
    Dxt5Image dest(16, 16, 1), source(16, 16, 2);
    ImgCompositeArgs a = Args(&dest, 0, 0, source, {0, 0, 16, 16});
    a.ops[0] = IMG_COMPOSITE_OP_BASE;
    ImgCompositeBlocks(a);
    EXPECT_EQ(Bytes(dest.bytes.data(), 256), Bytes(source.bytes.data(), 256));

    // Recoloured to one grey: both endpoints equal, every index 0; the
    // alpha halves are the source's.
    a.params[0] = {0, 0, 0, 1, 1};
    ImgCompositeBlocks(a);
    // Within a DXT5 block, bytes 0 to 7 hold alpha, 8 to 11 the two 565 colour endpoints, and 12
    // to 15 the 2-bit colour indices.
    for (uint32_t b = 0; b < 16; ++b) {
        const uint8_t* block = dest.bytes.data() + 16 * b;
        EXPECT_EQ(Bytes(block, 8), Bytes(source.bytes.data() + 16 * b, 8));
        EXPECT_EQ(BytesLoadLe16(block + 8), BytesLoadLe16(block + 10));
        EXPECT_EQ(BytesLoadLe32(block + 12), 0u);
    }
}

TEST_F(ImgCompositeTest, MasksDecideFromTheirEncoding) {
    // The first two bytes of an alpha block are its endpoints and the rest are 3-bit indices.
    // Index 0 picks the first endpoint, so these decode to 255 everywhere and 0 everywhere.
    const std::vector<uint8_t> full = {255, 0, 0, 0, 0, 0, 0, 0}, empty = {0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> fullMask = Uniform(16, full), emptyMask = Uniform(16, empty);
    Dxt5Image dest(16, 16, 3), source(16, 16, 4);
    // The copy includes the guard bytes, so comparing whole vectors also catches a write past the
    // image.
    const std::vector<uint8_t> before = dest.bytes;

    // An empty mask drops its pass: nothing changes.
    ImgCompositeArgs a = Args(&dest, 0, 0, source, {0, 0, 16, 16});
    a.ops[0] = 1;
    a.masks[0] = emptyMask.data();
    ImgCompositeBlocks(a);
    EXPECT_EQ(dest.bytes, before);

    // A full mask on pass 1 makes it the base over the modulate pass 0:
    // the source's colour halves, the destination's alpha halves.
    a.passCount = 2;
    a.ops[0] = IMG_COMPOSITE_OP_MODULATE;
    a.ops[1] = 1;
    a.masks[0] = nullptr;
    a.masks[1] = fullMask.data();
    ImgCompositeBlocks(a);
    for (uint32_t b = 0; b < 16; ++b) {
        EXPECT_EQ(Bytes(dest.bytes.data() + 16 * b, 8), Bytes(before.data() + 16 * b, 8));
        EXPECT_EQ(Bytes(dest.bytes.data() + 16 * b + 8, 8), Bytes(source.bytes.data() + 16 * b + 8, 8));
    }
}

TEST_F(ImgCompositeTest, ModulateOverPlainWhiteKeepsTheColours) {
    Dxt5Image dest(8, 8, 5), source(8, 8, 6);
    for (uint32_t b = 0; b < 4; ++b) {
        uint8_t* colour = source.bytes.data() + 16 * b + 8;
        // Setting one endpoint is enough: with every index 0 each texel takes the first, pure
        // white, and the second can keep what the encoder left there.
        BytesStoreLe16(colour, 0xffff);
        BytesStoreLe32(colour + 4, 0);
    }
    const std::vector<uint8_t> before = dest.bytes;
    ImgCompositeArgs a = Args(&dest, 0, 0, source, {0, 0, 8, 8});
    a.ops[0] = IMG_COMPOSITE_OP_MODULATE;
    ImgCompositeBlocks(a);
    // Equality is on bytes, not just decoded colours, so the destination's blocks must come
    // through without any change from re-encoding.
    EXPECT_EQ(dest.bytes, before);
}

// A half mask of red over blue gives purple, as the float blend says.
TEST_F(ImgCompositeTest, PartialMaskBlends) {
    // Endpoints are little-endian 565: 00 f8 is 0xf800, full red, and 1f 00 below is 0x001f, full
    // blue. Both blocks are opaque and solid.
    std::vector<uint8_t> red = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
    std::vector<uint8_t> blue = {255, 255, 0, 0, 0, 0, 0, 0, 0x1f, 0x00, 0x1f, 0x00, 0, 0, 0, 0};
    const std::vector<uint8_t> half = Uniform(1, {128, 128, 0, 0, 0, 0, 0, 0});
    Dxt5Image dest(4, 4, 0), source(4, 4, 0);
    std::memcpy(dest.bytes.data(), blue.data(), 16);
    std::memcpy(source.bytes.data(), red.data(), 16);
    ImgCompositeArgs a = Args(&dest, 0, 0, source, {0, 0, 4, 4});
    a.ops[0] = 1;
    a.masks[0] = half.data();
    ImgCompositeBlocks(a);
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, dest.bytes.data(), IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    for (uint32_t t : texels) {
        // A mask of 128 out of 255 gives red 128 and blue 127, but five-bit channels can only hold
        // 123 or 132 near there. A tolerance of 6 accepts either neighbour and rejects the next
        // steps, 115 and 140.
        EXPECT_NEAR(static_cast<int>((t >> 16) & 0xff), 128, 6);
        EXPECT_NEAR(static_cast<int>(t & 0xff), 127, 6);
        EXPECT_EQ((t >> 8) & 0xff, 0u);
    }
}

TEST_F(ImgCompositeTest, AlphaMerge) {
    struct Case {
        uint8_t source, dest, want;
    };
    // No expected alpha falls below either input, even under a half mask. Only the equal pair
    // rises above both: 100 over 100 gives 160, short of the sum 200.
    const Case cases[] = {{200, 10, 200}, {100, 100, 160}, {100, 200, 200}, {0, 90, 90}};
    const std::vector<uint8_t> halfMask = Uniform(1, {128, 128, 0, 0, 0, 0, 0, 0});
    for (const Case& c : cases) {
        Dxt5Image dest(4, 4, 7), source(4, 4, 8);
        // Only the alpha halves are replaced, so each block decodes to one known alpha while its
        // colours still come from the card.
        ImgDxtSetSolidAlphaBlock(dest.bytes.data(), c.dest);
        ImgDxtSetSolidAlphaBlock(source.bytes.data(), c.source);
        ImgCompositeArgs a = Args(&dest, 0, 0, source, {0, 0, 4, 4});
        a.ops[0] = IMG_COMPOSITE_OP_MERGE_ALPHA;
        a.masks[0] = halfMask.data();
        ImgCompositeBlocks(a);
        uint8_t alphas[16];
        ImgDxtDecodeAlphaValues(alphas, dest.bytes.data());
        for (uint8_t v : alphas)
            EXPECT_EQ(v, c.want) << int(c.source) << " over " << int(c.dest);
    }
}

// A rectangle running past the destination's or the source's far edges is
// cut to both: nothing outside either image is read or written.
TEST_F(ImgCompositeTest, FarEdgesAreCut) {
    Dxt5Image dest(8, 8, 9), source(8, 8, 10);
    const std::vector<uint8_t> before = dest.bytes;
    // From x = 4 the source has 4 columns left, and from (4, 4) the destination has 4 rows and 4
    // columns left, so one 4 x 4 block survives the cut.
    ImgCompositeArgs a = Args(&dest, 4, 4, source, {4, 0, 12, 8});
    a.ops[0] = IMG_COMPOSITE_OP_BASE;
    a.params[0] = {0, 1, 0, 1, 1};
    ImgCompositeBlocks(a);
    // Only block (1, 1) changes, to source block (1, 0).
    for (uint32_t by = 0; by < 2; ++by) {
        for (uint32_t bx = 0; bx < 2; ++bx) {
            const std::vector<uint8_t> got = Bytes(dest.Block(bx, by), 16);
            if (bx == 1 && by == 1)
                EXPECT_EQ(got, Bytes(source.Block(1, 0), 16));
            else
                EXPECT_EQ(got, Bytes(before.data() + (by * 2 + bx) * 16, 16));
        }
    }
    // The 8 x 8 image fills the first 64 bytes; the guard starts right after.
    EXPECT_EQ(Bytes(dest.bytes.data() + 64, 64), std::vector<uint8_t>(64, 0xee));
}

TEST_F(ImgCompositeTest, BlitsWantJobsAbove4096Pixels) {
    // 64 x 64 is exactly 4096 and stays synchronous, while 65 x 64 is 4160 and wants a job. A
    // first argument of 1 turns the job down for that same rectangle.
    EXPECT_FALSE(ImgBltWantsJob(0, {0, 0, 64, 64}));
    EXPECT_TRUE(ImgBltWantsJob(0, {0, 0, 65, 64}));
    EXPECT_FALSE(ImgBltWantsJob(1, {0, 0, 65, 64}));
}

// Brings up the job manager with two job threads after the base fixture, and shuts it down before
// the base fixture is torn down.
class ImgCompositeJobsTest : public ImgCompositeTest {
protected:
    void SetUp() override {
        ImgCompositeTest::SetUp();
        JobManagerStartup();
        JmSetupData setup;
        // The defaults must be filled in first, or they would overwrite the thread count set next.
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
    }
    void TearDown() override {
        JmShutdown();
        ImgCompositeTest::TearDown();
    }
};

// Both job wrappers do what the synchronous calls do.
TEST_F(ImgCompositeJobsTest, JobsMatchSynchronousCalls) {
    // The reference and the destination share seed 11 and so start out identical; any difference
    // at the end comes from the job path.
    Dxt5Image reference(32, 32, 11), dest(32, 32, 11), source(32, 32, 12);
    ImgCompositeArgs a = Args(&reference, 8, 4, source, {0, 0, 16, 16});
    a.ops[0] = IMG_COMPOSITE_OP_BASE;
    a.params[0] = {0.1f, 1.2f, 0.3f, 0.9f, 1.0f};
    ImgCompositeBlocks(a);
    // The same arguments are aimed at the second image, so both runs differ only in where they
    // write.
    a.destBits = dest.bytes.data();
    JmJob* job = JmJobAlloc();
    JmGroup* group = JmGroupCreate();
    ImgCompositeJobStart(group, job, a);
    // Waiting also frees the group, but the job stays with the test, which can still ask whether
    // it is done and must free it afterwards.
    JmGroupWaitAndFree(group);
    EXPECT_TRUE(ImgCompositeJobIsDone(job));
    JmJobFree(job);
    EXPECT_EQ(dest.bytes, reference.bytes);

    // Both targets start at zero, so the final comparison of whole images also covers the texels
    // outside the copied rectangle.
    std::vector<uint32_t> card(128 * 128), copy(128 * 128, 0), direct(128 * 128, 0);
    ImgMakeTestCard(card.data(), 128, 128);
    uint8_t* to[1] = {reinterpret_cast<uint8_t*>(copy.data())};
    uint8_t* toDirect[1] = {reinterpret_cast<uint8_t*>(direct.data())};
    const uint8_t* from[1] = {reinterpret_cast<const uint8_t*>(card.data())};
    ImgBltRect(toDirect, GR_FORMAT_ARGB_8888, {8, 8}, {128, 128}, nullptr, from, GR_FORMAT_ARGB_8888,
               {0, 0, 100, 90}, {128, 128}, nullptr, 1, 0, nullptr);
    // The job writes its pass count through this pointer, so the variable must live until the wait
    // returns and is read only after it.
    unsigned passes = 0;
    const ImgBltRectArgs args = {to, GR_FORMAT_ARGB_8888, {8, 8}, {128, 128}, nullptr, from, GR_FORMAT_ARGB_8888,
                                 {0, 0, 100, 90}, {128, 128}, nullptr, 1, 0, &passes};
    ASSERT_TRUE(ImgBltWantsJob(0, args.sourceRect));
    JmGroup* blitGroup = nullptr;
    JmJob* blitJob = nullptr;
    // Unlike the composite wrapper, which is given a group and a job, this one hands both back
    // through its pointers. The test still waits on the group and frees the job itself.
    ImgBltJobStart(args, &blitGroup, &blitJob);
    JmGroupWaitAndFree(blitGroup);
    EXPECT_TRUE(ImgBltJobIsDone(blitJob));
    JmJobFree(blitJob);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(copy, direct);
}

}  // namespace
