/*
 * Checks starting and stopping the core library, its allocators, fatal errors, block pools, small
 * memory routines and error texts. Allocation is observed from outside through the byte count of
 * the uncategorized memory category, which moves when the platform allocator is used and stays put
 * with the private heap. Checks that depend on which allocator libuv received first run in a fresh
 * process and report by exit code, 0 for success or a number naming the failed step. Each CoreInit
 * needs its own CoreShutdown, since starts are counted.
 */
#include "Core/include/CoreInit.h"

#include <uv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/include/CoreError.h"
#include "Core/include/CoreMem.h"
#include "Core/src/debug/CoreInt.h"

namespace {

uint64_t UncategorizedBytes() {
    return MemCategoryRegistryGet()->GetStats(MemCategoryGetUncategorized())->Bytes();
}

// Keeps the last texts instead of ending the process. Because Fatal returns here, CoreFatal
// returns too, and a test can make several calls in a row.
class CRecordingFatalHandler final : public ICoreFatalHandler {
public:
    void Report(const char*, int, const char* text) override { reported = text; }
    void Fatal(const char* sourcePath, int line, const char* text) override {
        fatal = std::string(sourcePath) + "(" + std::to_string(line) + "): " + text;
    }
    void Exception(unsigned) override {}
    std::string reported;
    std::string fatal;
};

// The checks of a fresh process: libuv takes the first allocator it is given.
int CheckPlatformAllocator() {
    const uint64_t before = UncategorizedBytes();
    CoreInit(CorePlatformAllocatorGet());
    if (CoreAllocatorGet() != CorePlatformAllocatorGet() || UncategorizedBytes() <= before)
        return 2;
    const uint64_t started = UncategorizedBytes();
    uv_loop_t* loop = uv_loop_new();
    // The loop object itself must be charged, so the count has to grow by at least its size; this
    // shows that libuv allocates through the library.
    if (!loop || UncategorizedBytes() < started + sizeof(uv_loop_t))
        return 3;
    uv_loop_delete(loop);
    if (UncategorizedBytes() != started)
        return 4;
    CoreShutdown();
    if (UncategorizedBytes() != before || CoreAllocatorGet())
        return 5;
    return 0;
}

// In a fresh process: products that would wrap around are refused, a small
// one is a zeroed block of the library's allocator.
int CheckLibuvCalloc() {
    CoreInit(nullptr);
    // Both products are exactly 2 to the power 64, which wraps to 0 in a 64-bit size; unchecked,
    // they would pass for tiny requests.
    if (CoreEventCalloc(SIZE_MAX / 2 + 1, 2) || CoreEventCalloc(size_t{1} << 33, size_t{1} << 31))
        return 2;
    uint8_t* block = static_cast<uint8_t*>(CoreEventCalloc(3, 5));
    if (!block)
        return 3;
    for (int i = 0; i < 15; ++i) {
        if (block[i])
            return 4;
    }
    // Given back through the allocator it came from, and before CoreShutdown, after which there
    // may be no allocator to ask.
    CoreAllocatorGet()->Free(block, __FILE__, __LINE__);
    CoreShutdown();
    return 0;
}

}  // namespace

TEST(CoreInitDeathTest, ProgramAllocatorChargesUncategorizedForTheLibraryAndLibuv) {
    // This style starts the test program anew for the child instead of continuing from a fork, so
    // libuv has not yet been given an allocator there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(CheckPlatformAllocator()), testing::ExitedWithCode(0), "");
}

// Two starts need two stops: the first CoreShutdown leaves the heap in place, the second removes
// the allocator, both registries and the crash guard.
TEST(CoreInit, WithoutAllocatorTheLibraryUsesItsPrivateHeap) {
    const uint64_t before = UncategorizedBytes();
    CoreInit(nullptr);
    CoreInit(nullptr);  // nested: counted, nothing redone
    EXPECT_EQ(CoreGetInitCount(), 2u);
    EXPECT_EQ(CoreAllocatorGet(), CoreHeapAllocatorGet());
    EXPECT_EQ(UncategorizedBytes(), before);
    EXPECT_TRUE(CoreLogRegistryExists());
    EXPECT_TRUE(CoreIdentifierRegistryExists());
    EXPECT_TRUE(CoreCrashGuardIsHeld());

    ICoreAllocator* heap = CoreAllocatorGet();
    // With the flag true, Realloc may only resize in place. There is no block to resize here, so
    // it answers null.
    EXPECT_EQ(heap->Realloc(nullptr, 16, true, __FILE__, __LINE__), nullptr);
    uint8_t* block = static_cast<uint8_t*>(heap->Alloc(8, true, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[7], 0);
    EXPECT_EQ(heap->Realloc(block, 4, true, __FILE__, __LINE__), block);
    // Growing 4 bytes to 1 MB in place is refused, yet the old block stays valid; the next call
    // may move it and so succeeds.
    EXPECT_EQ(heap->Realloc(block, 1 << 20, true, __FILE__, __LINE__), nullptr);
    block = static_cast<uint8_t*>(heap->Realloc(block, 1 << 20, false, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    heap->Free(block, __FILE__, __LINE__);
    heap->Free(nullptr, __FILE__, __LINE__);

    CoreShutdown();
    EXPECT_EQ(CoreAllocatorGet(), CoreHeapAllocatorGet());
    CoreShutdown();
    EXPECT_EQ(CoreGetInitCount(), 0u);
    EXPECT_EQ(CoreAllocatorGet(), nullptr);
    EXPECT_FALSE(CoreLogRegistryExists());
    EXPECT_FALSE(CoreIdentifierRegistryExists());
    EXPECT_FALSE(CoreCrashGuardIsHeld());
}

TEST(CoreInit, CrashGuardIsNamedAfterTheProcess) {
    char name[CORE_CRASH_GUARD_NAME_CHARS];
    CoreCrashGuardGetName(4660, name, sizeof(name));
    EXPECT_STREQ(name, "{50398ca6-fc7a-42aa-8704-47d7af355415}");
}

TEST(CoreInit, FatalTextGoesToTheHandler) {
    CRecordingFatalHandler handler;
    CoreFatalHandlerSet(&handler);
    CoreFatal("a.cpp", 3, nullptr);
    EXPECT_EQ(handler.fatal, "a.cpp(3): FATAL");
    CoreFatal("b.cpp", 4, "boom %d %s", 7, "now");
    EXPECT_EQ(handler.fatal, "b.cpp(4): FATAL : boom 7 now");
    const std::string longText(600, 'y');
    CoreFatal("c.cpp", 5, "%s", longText.c_str());
    // The text is cut to 511 characters. "FATAL : " takes 8 of them, which leaves 503 of the 600
    // letters.
    EXPECT_EQ(handler.fatal, "c.cpp(5): FATAL : " + std::string(511 - 8, 'y'));
    // The handler is a local object, so it must be unregistered before the test returns.
    CoreFatalHandlerSet(nullptr);
}

TEST(CoreInitDeathTest, DefaultFatalHandlerWritesAndAborts) {
    EXPECT_EXIT(CoreFatal("x.cpp", 3, "boom"), testing::KilledBySignal(SIGABRT), "x\\.cpp\\(3\\): FATAL : boom");
}

// libuv keeps the first allocator of the process, which an earlier test may
// have given: the block is freed where it was made only in a fresh process,
// where that allocator is the private heap this check starts with.
TEST(CoreInitDeathTest, LibuvCallocRefusesAnOverflowingProduct) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(CheckLibuvCalloc()), testing::ExitedWithCode(0), "");
}

// Sizes are rounded up to classes that double from 16 bytes: 10 falls in class 0, and 600 and 1000
// both in class 6 of 1024 bytes. With 16 small blocks to a chunk, the 17th opens a second. A freed
// block is the next one handed out in its class, even for another size.
TEST(CoreInit, BlockPoolsCarveChunks) {
    CoreInit(CorePlatformAllocatorGet());
    const uint64_t before = UncategorizedBytes();
    void* blocks[17];
    for (void*& block : blocks)
        block = CoreBlockAlloc(10);
    EXPECT_EQ(CoreBlockGetChunkCount(0), 2u);  // 16 blocks of 16 bytes a chunk
    EXPECT_GT(UncategorizedBytes(), before);
    EXPECT_EQ(CoreBlockAlloc(CORE_BLOCK_MAX_BYTES + 1), nullptr);
    void* big = CoreBlockAlloc(1000);
    EXPECT_EQ(CoreBlockGetChunkCount(6), 1u);  // 4 blocks of 1024 bytes a chunk
    CoreBlockFree(big, 1000);
    EXPECT_EQ(CoreBlockAlloc(600), big);
    CoreBlockFree(blocks[3], 10);
    EXPECT_EQ(CoreBlockAlloc(16), blocks[3]);
    CoreShutdown();
    EXPECT_EQ(CoreBlockGetChunkCount(0), 0u);
    // The first count was taken after CoreInit, so releasing the chunks and the library's own
    // memory must end below it.
    EXPECT_LT(UncategorizedBytes(), before);
}

TEST(CoreInit, SmallRoutines) {
    // Zero has no set bit and answers 0, the same as 1; 0x12345 lies between 0x10000 and 0x20000,
    // hence 16.
    const struct {
        uint32_t value;
        unsigned bit;
    } bits[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {0x80000000u, 31}, {0x12345, 16}};
    for (const auto& b : bits)
        EXPECT_EQ(MathHighBitPos(b.value), b.bit) << b.value;
    char text[] = "abcdef";
    // Source and target overlap by three bytes; copying forward byte by byte would smear the first
    // letter and give "aaaaaf".
    MemMove(text + 1, text, 4);
    EXPECT_STREQ(text, "aabcdf");
    MemSet(text, 'z', 2);
    MemZero(text + 5, 1);
    EXPECT_STREQ(text, "zzbcd");
}

// A code has meaning only within its category, so an unknown code and an unknown category both end
// in the same fallback text. CORE_FILE_NOT_FOUND is 0, and therefore the check for success cannot
// look at the code alone.
TEST(CoreError, TextsAndCategories) {
    const struct {
        uint32_t category;
        int32_t code;
        const char* text;
    } cases[] = {
        {CORE_ERROR_GENERIC, CORE_ERROR_OK, "OK: no error"},
        {CORE_ERROR_GENERIC, CORE_ERROR_END_OF_STREAM, "end of file/stream"},
        {CORE_ERROR_FILE, CORE_FILE_NOT_FOUND, "file: not found"},
        {CORE_ERROR_FILE, CORE_FILE_RMDIR_FAILED, "file: failed to remove directory"},
        {CORE_ERROR_IO_BUFFER, CORE_IO_BUFFER_UNREAD_FAILED, "io buffer: unread failed"},
        {CORE_ERROR_FILE, 99, "unknown error -- please update code"},
        {CoreErrorCategory('n', 'o', 'p', 'e'), 1, "unknown error -- please update code"},
    };
    for (const auto& c : cases) {
        CoreError error;
        CoreErrorSet(&error, c.category, c.code);
        EXPECT_STREQ(CoreErrorGetText(error), c.text);
    }
    EXPECT_EQ(CORE_ERROR_FILE, 0x656C6966u);  // "file" in byte order
    EXPECT_STREQ(CoreErrorGetCategoryName(CORE_ERROR_GENERIC), "generic");
    EXPECT_STREQ(CoreErrorGetCategoryName(CORE_ERROR_FILE), "unknown error");
    CoreError error;
    EXPECT_TRUE(CoreErrorIsOk(error));
    CoreErrorSet(&error, CORE_ERROR_FILE, CORE_FILE_NOT_FOUND);  // code 0 of a category is an error
    EXPECT_FALSE(CoreErrorIsOk(error));
    CoreErrorClear(&error);
    EXPECT_TRUE(CoreErrorIsOk(error));
}
