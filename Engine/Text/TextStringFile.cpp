/*
 * Walks or builds the back-to-back records of a string file. Reading checks each record against
 * the bytes left, then hands the callback a pointer into the caller's data, so nothing is copied.
 * Writing puts finished records behind an optional signature.
 */
#include "Engine/Text/TextStringFile.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextRecord.h"

namespace {

bool RecordFits(const uint8_t* data, uint32_t bytes, uint32_t at, uint32_t* size) {
    // The caller keeps at <= bytes, so this subtraction cannot wrap, whereas at + size could.
    if (bytes - at < TEXT_RECORD_HEADER_BYTES)
        return false;
    const TextRecordHeader header = TextRecordReadHeader(data + at);
    *size = header.size;
    // The lower bound on size keeps the reader moving forward; the upper one keeps at within the
    // data.
    return header.size >= TEXT_RECORD_HEADER_BYTES && header.size <= bytes - at && header.bits >= 1 &&
           header.bits <= TEXT_RECORD_MAX_BITS;
}

}  // namespace

bool TextReadStringFile(const uint8_t* data, uint32_t bytes, unsigned language, uint32_t firstId, uint64_t endId,
                        TextStringFileRecordProc recordProc, void* user) {
    uint32_t at = 0;
    if (bytes >= 4 && BytesLoadLe32(data) == TEXT_STRING_FILE_SIGNATURE)
        at = 4;
    // The 64-bit counter lets endId be 2^32, so the last 32-bit id can be read.
    for (uint64_t id = firstId; id < endId; ++id) {
        uint32_t size = 0;
        if (!RecordFits(data, bytes, at, &size)) {
            LogPrintfA(LOG_ERROR, "Invalid text string file data at language %u string %u", language,
                       static_cast<uint32_t>(id));
            return false;
        }
        recordProc(user, static_cast<uint32_t>(id), data + at, size);
        at += size;
    }
    return true;
}

void TextWriteStringFile(bool signature, const uint8_t* records, uint32_t recordBytes, TArray<uint8_t>* out) {
    out->Clear();
    if (signature) {
        out->SetCount(4);
        BytesStoreLe32(out->Data(), TEXT_STRING_FILE_SIGNATURE);
    }
    const unsigned at = out->Count();
    out->SetCount(at + recordBytes);
    for (uint32_t i = 0; i < recordBytes; ++i)
        (*out)[at + i] = records[i];
}
