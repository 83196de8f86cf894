#pragma once
// The dictionary coders behind CmpCompress and CmpDecompress. Each works on the
// stream after its 4-bit method.

#include <cstddef>
#include <cstdint>

class CCmpBitReader;
class CCmpBitWriter;

void CmpDictCompress(CCmpBitWriter& writer, const uint8_t* source, size_t sourceBytes);
void CmpDictCompressDelta(CCmpBitWriter& writer, const uint8_t* source, size_t sourceBytes,
                          const uint8_t* oldSource, size_t oldSourceBytes);

bool CmpDictDecompress(CCmpBitReader& reader, uint8_t* output, size_t outputBytes);
bool CmpDictDecompressDelta(CCmpBitReader& reader, uint8_t* output, size_t outputBytes,
                            const uint8_t* oldSource, size_t oldSourceBytes);
