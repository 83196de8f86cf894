#pragma once
// The compressed-data format of the client's archives, downloads and delta
// patches: an LZ77 dictionary coder with per-block canonical Huffman tables.
// A compressed buffer has no header: the caller keeps both sizes. When the
// compressed size equals the uncompressed size the buffer holds the data
// unchanged (stored); otherwise it is a coded stream.
//
// Both entry points are pure functions of their arguments: any number of
// threads may compress and decompress at once.

#include <cstdint>

// Compresses sourceBytes bytes into outputData, which must hold sourceBytes
// bytes and overlap neither source. With an old version of the data whose size
// is within a factor of two of the new one, the output is a delta stream that
// may copy from it (*usedOldSource = 1), else a plain stream. Output that would
// not be at least 4 bytes smaller than the source is replaced by a stored copy.
// flags must be 0.
void CmpCompress(void* outputData, uint32_t* outputBytes, const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags,
                 uint32_t* usedOldSource = nullptr);

// The most content a compressed buffer of compressedBytes bytes can hold:
// every block sends its two table counts and its size (36 bits) before at
// most CMP_BLOCK_MAX_SYMBOLS matches of at most 261 bytes, and one block more
// may be read from the zero bits past the end. A size that a container claims
// beyond it comes from damaged or hostile bytes, and is refused before the
// content is allocated. A stored buffer (the same size) holds itself.
uint64_t CmpMaxContentBytes(uint32_t compressedBytes);

// Decodes compressedBytes bytes into exactly outputBytes bytes; a delta stream
// reads the old source it was made against. Damaged or hostile input fails
// (logged, false) without reading outside the input or the old source; the
// output's contents are then undefined. An outputBytes above
// CmpMaxContentBytes(compressedBytes) fails at once.
bool CmpDecompress(void* outputData, uint32_t outputBytes, const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes);
