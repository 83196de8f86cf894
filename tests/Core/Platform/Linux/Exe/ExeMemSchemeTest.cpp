/*
 * Runs one sequence of allocate, inspect, shrink in place, move to a larger block and free through
 * the function table of both memory schemes, so that the two are held to the same block layout.
 * Each size starts from a fresh block, and the block is freed under the address that the moving
 * resize returned.
 */
#include "Core/Platform/Linux/Exe/ExeMemScheme.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ExeMemScheme, BothSchemesKeepTheBlockLayout) {
    for (ExeMemSchemeKind kind : {EXE_MEM_SCHEME_HEAP, EXE_MEM_SCHEME_TCMALLOC}) {
        const ExeMemScheme* scheme = ExeMemSchemeGet(kind);
        SCOPED_TRACE(scheme->name);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (kind == EXE_MEM_SCHEME_TCMALLOC)
            continue;  // not available under a sanitizer
#endif
        ASSERT_TRUE(scheme->Init());
        for (size_t bytes : {0, 1, 3, 16, 17, 255, 4096, 70000}) {
            auto* block = static_cast<uint8_t*>(scheme->Alloc(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << bytes;
            EXPECT_EQ(scheme->Size(block), bytes);
            // The header is the three bytes right before the user pointer, so with a 16-aligned
            // block it starts at an address that is 13 modulo 16.
            EXPECT_EQ(scheme->Header(block), block - 3);
            EXPECT_EQ(scheme->End(block), block + bytes);

            // The scheme's own words lie below the common header, which the
            // scheme never touches.
            block[-3] = 0xA5;
            block[-2] = 0x34;
            block[-1] = 0x12;
            memset(block, 0xCD, bytes);
            size_t extent = 0;
            void* raw = scheme->Raw(block, &extent);
            EXPECT_EQ(scheme->UserFromRaw(raw), block);
            EXPECT_EQ(extent, static_cast<size_t>(block + bytes - static_cast<uint8_t*>(raw)));
            EXPECT_EQ(scheme->Size(block), bytes);

            // In place: shrinking always works; the count follows.
            if (bytes) {
                EXPECT_EQ(scheme->Realloc(block, bytes - 1, true), block);
                EXPECT_EQ(scheme->Size(block), bytes - 1);
            }
            // Growing by 16 MiB in place must fail and leave the block usable, since the steps
            // below still read its size and contents.
            EXPECT_EQ(scheme->Realloc(block, bytes + (16 << 20), true), nullptr);

            // Moving keeps the header and the bytes.
            const size_t kept = scheme->Size(block);
            auto* moved = static_cast<uint8_t*>(scheme->Realloc(block, bytes + (16 << 20), false));
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(scheme->Size(moved), bytes + (16 << 20));
            EXPECT_EQ(moved[-3], 0xA5);
            EXPECT_EQ(moved[-2], 0x34);
            EXPECT_EQ(moved[-1], 0x12);
            // After the shrink kept is bytes - 1, or 0 when bytes was 0, so the byte that was cut
            // off is not compared.
            for (size_t i = 0; i < kept; ++i)
                ASSERT_EQ(moved[i], 0xCD);
            scheme->Free(moved);
        }
        EXPECT_EQ(scheme->Overhead(), kind == EXE_MEM_SCHEME_HEAP ? 24u : 16u);
    }
}
