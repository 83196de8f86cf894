// Once warm, a frame of encodings and cached decodes takes nothing from the heap.

#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestMallocCount.h"

namespace {

using TextSteady = TextTest;

struct Sink {
    size_t chars = 0;
    static void Take(void* param, const char16_t* text) {
        static_cast<Sink*>(param)->chars += std::char_traits<char16_t>::length(text);
    }
};

TEST_F(TextSteady, AFrameOfEncodingsAndDecodesAllocatesNothingOnceWarm) {
    if (!TestMallocCountAvailable())
        GTEST_SKIP() << "allocation counting is not available under a sanitizer";
    m_strings.Set(0, 100, u"You found %num1% [an] apple[s] in %str1%.");
    m_strings.Set(0, 101, u"the %str2% garden");
    constexpr int DECODES_PER_FRAME = 100000;
    TArray<char16_t> buffer;
    Sink sink;
    uint64_t allocations[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        const uint64_t before = TestMallocCount();
        // As many scratch results as a frame keeps; the decoded strings go
        // into a buffer of the caller's.
        TextCoded places[16];
        for (TextCoded& place : places)
            place = TextEncodeStrWithParams(101, {TextParam::Literal(8, TextLiteral(u"old"))});
        for (int i = 0; i < DECODES_PER_FRAME; ++i) {
            const TextParam params[] = {TextParam::Number(1, static_cast<uint32_t>(i)),
                                        TextParam::Coded(13, places[i % 16])};
            TextDecodeAsync(TextSetBufferStrWithParamArray(&buffer, 100, params, 2), &Sink::Take, &sink);
        }
        TextFrameEnd();
        allocations[frame] = TestMallocCount() - before;
    }
    // The first frame warms the pools up; the count sees the memory API's blocks.
    EXPECT_GT(allocations[0], 0u);
    EXPECT_EQ(allocations[1], 0u);
    EXPECT_GT(sink.chars, 0u);
}

}  // namespace
