/*
 * Wraps the dictionary coder in a format that falls back to a plain copy. Compression picks a
 * plain or delta stream from the two source sizes, writes the method in the first 4 bits, codes
 * straight into the output buffer and overwrites it with the source if too little was saved.
 * Decompression tells the two forms apart by size alone, so the caller must pass back exactly the
 * sizes that compression produced. Coded input passes a size bound before the method selects a
 * decoder.
 */
#include "Services/Compress/CmpApi.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpDict.h"
#include "Services/Compress/CmpIo.h"

#include <cstring>

namespace {

// Treats both ranges as half-open, so buffers that merely touch are disjoint: 16 bytes at 100 and
// a range starting at 116 pass. The comparison uses integers because ordering pointers into
// different objects is not defined by the language.
inline bool CmpDisjoint(const void* a, uint64_t aBytes, const void* b, uint64_t bBytes) {
    const uintptr_t pa = reinterpret_cast<uintptr_t>(a);
    const uintptr_t pb = reinterpret_cast<uintptr_t>(b);
    return pa + aBytes <= pb || pb + bBytes <= pa;
}

}  // namespace

void CmpCompress(void* outputData, uint32_t* outputBytes, const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags, uint32_t* usedOldSource) {
    ASSERTMSG(CmpDisjoint(outputData, sourceBytes, sourceData, sourceBytes),
              "((unsigned_ptr)outputData + sourceBytes <= (unsigned_ptr)sourceData) || "
              "((unsigned_ptr)sourceData + sourceBytes <= (unsigned_ptr)outputData)");
    ASSERTMSG(!oldSourceData || CmpDisjoint(outputData, sourceBytes, oldSourceData, oldSourceBytes),
              "((unsigned_ptr)outputData + sourceBytes <= (unsigned_ptr)oldSourceData) || "
              "((unsigned_ptr)oldSourceData + oldSourceBytes <= (unsigned_ptr)outputData)");
    ASSERT(!flags);
    ASSERT(sourceData || !sourceBytes);

    // The old source is worth searching when it is within a factor of two of the new size.
    const unsigned method = oldSourceData && 2ull * oldSourceBytes >= sourceBytes &&
                                    2ull * sourceBytes >= oldSourceBytes
                                ? CMP_METHOD_DELTA
                                : CMP_METHOD_PLAIN;
    // This reports the method chosen above, before the stored fallback is decided, so 1 can
    // accompany a stored buffer. For 1000 source bytes, an old source of 500 to 2000 bytes selects
    // delta.
    if (usedOldSource)
        *usedOldSource = method == CMP_METHOD_DELTA ? 1 : 0;

    uint8_t* out = static_cast<uint8_t*>(outputData);
    const uint8_t* src = static_cast<const uint8_t*>(sourceData);
    size_t written = sourceBytes;  // stored unless a coded stream is smaller by 4 bytes or more
    // Shorter sources are always stored. The writer's end is rounded down to a multiple of 4, so
    // 1003 source bytes leave it 1000 to fill.
    if (sourceBytes >= 8) {
        CCmpBitWriter writer(out, out + (sourceBytes & ~3u));
        writer.Write(method, 4);
        switch (method) {
            case CMP_METHOD_PLAIN:
                CmpDictCompress(writer, src, sourceBytes);
                break;
            case CMP_METHOD_DELTA:
                ASSERT(oldSourceData);
                ASSERT(oldSourceBytes);
                CmpDictCompressDelta(writer, src, sourceBytes, static_cast<const uint8_t*>(oldSourceData),
                                     oldSourceBytes);
                break;
            default:
                ASSERT_NO_VALID_CASE(method);
        }
        writer.Flush();
        ASSERT(writer.BytesWritten() <= sourceBytes);
        // An overflowed stream is incomplete and must not be kept. A coded size must also differ
        // from sourceBytes, since equality marks stored data: for 1000 source bytes, 996 is kept
        // and 997 is stored.
        if (!writer.Overflowed() && writer.BytesWritten() + 4 <= sourceBytes)
            written = writer.BytesWritten();
    }
    // The copy replaces whatever the writer left in the buffer, which is why the output must not
    // overlap the source. An empty source may be null, so it skips memcpy and yields size 0.
    if (written == sourceBytes && sourceBytes)
        memcpy(out, src, sourceBytes);
    *outputBytes = static_cast<uint32_t>(written);
}

// One block can hold 65536 * 261 = 17104896 bytes. Nine compressed bytes are 72 bits, room for two
// block heads, so the bound is three blocks, or 51314688 bytes. The arithmetic is 64-bit because
// the product outgrows 32 bits from 252 blocks on.
uint64_t CmpMaxContentBytes(uint32_t compressedBytes) {
    constexpr uint64_t BLOCK_HEAD_BITS = 16 + 16 + 4;
    constexpr uint64_t BLOCK_MAX_BYTES = uint64_t{CMP_BLOCK_MAX_SYMBOLS} * MAX_LENGTH_OLD;
    return (uint64_t{compressedBytes} * 8 / BLOCK_HEAD_BITS + 1) * BLOCK_MAX_BYTES;
}

bool CmpDecompress(void* outputData, uint32_t outputBytes, const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes) {
    ASSERT(compressedBytes <= outputBytes);
    ASSERT(oldSourceData || !oldSourceBytes);
    ASSERTMSG(CmpDisjoint(outputData, outputBytes, compressedData, compressedBytes),
              "((unsigned_ptr)outputData + outputBytes <= (unsigned_ptr)compressedData) || "
              "((unsigned_ptr)compressedData + compressedBytes <= (unsigned_ptr)outputData)");
    ASSERTMSG(!oldSourceData || CmpDisjoint(outputData, outputBytes, oldSourceData, oldSourceBytes),
              "((unsigned_ptr)outputData + outputBytes <= (unsigned_ptr)oldSourceData) || "
              "((unsigned_ptr)oldSourceData + oldSourceBytes <= (unsigned_ptr)outputData)");

    // This test must come before any bits are read: stored data has no method field, and its first
    // bits are content. Two zero sizes also succeed here.
    if (compressedBytes == outputBytes) {
        if (outputBytes)
            memcpy(outputData, compressedData, outputBytes);
        return true;
    }

    if (!DATA_CHECK_OK(outputBytes <= CmpMaxContentBytes(compressedBytes),
                       "compressed data: %u bytes cannot hold %u", compressedBytes, outputBytes))
        return false;
    CCmpBitReader reader(compressedData, compressedBytes);
    const unsigned method = reader.Read(4);
    // Four bits can name 16 methods but only two have a decoder; any other value leaves ok false
    // and ends in the same logged failure as a decoder error.
    bool ok = false;
    uint8_t* out = static_cast<uint8_t*>(outputData);
    if (method == CMP_METHOD_PLAIN)
        ok = CmpDictDecompress(reader, out, outputBytes);
    else if (method == CMP_METHOD_DELTA)
        ok = CmpDictDecompressDelta(reader, out, outputBytes, static_cast<const uint8_t*>(oldSourceData),
                                    oldSourceBytes);
    if (!ok)
        LogPrintfA(LOG_ERROR, "CmpDecompress(): corrupt data, Method = %d ", static_cast<int>(method));
    return ok;
}
