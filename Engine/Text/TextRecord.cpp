/*
 * Reads and writes the records that hold one text each, either as plain UTF-16 or as a stream of
 * narrow indices. Writing finds the lowest character outside the shared table, derives the index
 * width from the largest index, packs the bits and enciphers the data last. Decoding goes the
 * other way: it checks the header, deciphers into a working buffer if needed, then copies or
 * unpacks. Both directions must agree on the table, the bit order and the meaning of the base.
 */
#include "Engine/Text/TextRecord.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextDecode.h"
#include "Services/Crypt/CptRc4.h"

// The most frequent characters of the game's texts, their fix-up brackets
// and placeholders included; the string-file writer and the decoder share it.
constexpr char16_t TEXT_PACK_CHARS[32] = {
    0,    u' ', u'e', u't', u'a', u'o', u'i', u'n', u's', u'r', u'h', u'l', u'd', u'c', u'u', u'm',
    u'f', u'p', u'g', u'w', u'y', u'b', u'v', u'k', u'.', u',', u'%', u'[', u']', u'1', u'0', u'\n',
};

namespace {

// Must equal the size of TEXT_PACK_CHARS. Indices from here up are offsets from the base, so a
// change would alter how existing records read.
constexpr unsigned PACK_TABLE_INDICES = 32;

// Deciphers or enciphers bytes in place under the id's key.
void ApplyKey(uint64_t key, uint8_t* bytes, unsigned count) {
    // The key is laid out in a fixed byte order before derivation, so it does not depend on the
    // machine. RC4 combines the data with a key stream by XOR, so the same call enciphers and
    // deciphers; a new cipher each time starts that stream from its beginning.
    uint8_t value[8];
    BytesStoreLe64(value, key);
    TArray<uint8_t> derived;
    CryptDeriveRc4Key(sizeof value, value, &derived);
    CKeyRc4 cipher;
    cipher.SetKey(derived.Count(), derived.Data());
    cipher.Process(bytes, bytes, count);
}

// Starts at 1 because index 0 ends a packed text; that leaves 0 free to mean "not in the table".
unsigned TableIndex(char16_t ch) {
    for (unsigned i = 1; i < PACK_TABLE_INDICES; ++i) {
        if (TEXT_PACK_CHARS[i] == ch)
            return i;
    }
    return 0;
}

// The smallest width that can hold the index: 31 needs 5 bits, 32 needs 6.
unsigned BitsFor(uint32_t largestIndex) {
    unsigned bits = 1;
    while ((1u << bits) <= largestIndex)
        ++bits;
    return bits;
}

void Unpack(const uint8_t* data, unsigned bytes, unsigned base, unsigned bits, TextWordArray* text) {
    // One index more than fits completely, for the leftover bits: 2 bytes at 5 bits give 3 whole
    // indices and a fourth from the last bit filled up with zeros. The further element is for the
    // terminator.
    const unsigned chars = bytes * 8 / bits + 1;
    text->SetCount(chars + 1);
    char16_t* out = text->Data();
    const uint32_t mask = (1u << bits) - 1;
    uint32_t accumulator = 0;
    unsigned held = 0;
    unsigned next = 0;
    unsigned written = 0;
    for (unsigned i = 0; i < chars; ++i) {
        // Missing bytes past the data count as zero.
        while (held <= 24) {
            accumulator |= uint32_t{next < bytes ? data[next] : uint8_t{0}} << held;
            ++next;
            held += 8;
        }
        const uint32_t index = accumulator & mask;
        accumulator >>= bits;
        held -= bits;
        if (!index)
            break;
        out[written++] = index < PACK_TABLE_INDICES ? TEXT_PACK_CHARS[index]
                                                    : static_cast<char16_t>(base + index - PACK_TABLE_INDICES);
    }
    out[written] = 0;
    text->SetCount(written + 1);
}

}  // namespace

TextRecordHeader TextRecordReadHeader(const uint8_t* record) {
    return TextRecordHeader{BytesLoadLe16(record), BytesLoadLe16(record + 2), record[4], record[5]};
}

void TextDecodeRecord(const uint8_t* record, uint64_t key, TArray<uint8_t>* bytes, TextWordArray* text,
                      ITextDecipherer* decipherer, uint32_t textId) {
    text->SetCount(0);
    const TextRecordHeader header = record ? TextRecordReadHeader(record) : TextRecordHeader{};
    // The decipherer serves only records with a base and no key; a given key takes precedence. The
    // caller must make sure that the size in the header is readable, since no length is passed in.
    const bool opened = key || (header.base && decipherer);
    if (!record || header.size < TEXT_RECORD_HEADER_BYTES || (header.base && !opened) || !header.bits ||
        header.bits > TEXT_RECORD_MAX_BITS) {
        text->Add(0);
        return;
    }
    const unsigned count = header.size - TEXT_RECORD_HEADER_BYTES;
    const uint8_t* data = record + TEXT_RECORD_HEADER_BYTES;
    if (opened) {
        // Deciphering works in place, so it is done on a copy and the record stays as it was.
        // Records that need none are read directly.
        bytes->SetCount(count);
        for (unsigned i = 0; i < count; ++i)
            (*bytes)[i] = data[i];
        if (key) {
            ApplyKey(key, bytes->Data(), count);
        } else if (!decipherer->DecipherText(textId, bytes->Data(), count)) {
            text->Add(0);
            return;
        }
        data = bytes->Data();
    }
    if (!header.base && header.bits == 16 && !(count & 1)) {
        text->SetCount(count / 2 + 1);
        char16_t* out = text->Data();
        for (unsigned i = 0; i < count / 2; ++i)
            out[i] = static_cast<char16_t>(BytesLoadLe16(data + 2 * i));
        out[count / 2] = 0;
        return;
    }
    Unpack(data, count, header.base, header.bits, text);
}

bool TextWriteRecord(const char16_t* text, unsigned length, uint64_t key, TArray<uint8_t>* out) {
    // Characters outside the table become base + index - 32; without a key
    // the base must be 0 (a record with a base decodes only under its key).
    // A keyed record always has a base and is always packed, so that without
    // its key it decodes to the empty text rather than to deciphered noise.
    uint32_t base = 0xFFFF;
    for (unsigned i = 0; i < length; ++i) {
        if (!text[i])
            return false;
        if (!TableIndex(text[i]) && text[i] < base)
            base = text[i];
    }
    if (base == 0xFFFF)
        base = key ? 1 : 0;
    else if (!key)
        base = 0;
    // Starting at 1 keeps the width at 1 bit or more, for an empty text too.
    uint32_t largest = 1;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned index = TableIndex(text[i]);
        // "AZ" with a key has base 65 and values 32 and 57, so 6 bits; without a key the base is
        // 0, the values are 97 and 122, and 7 bits are needed.
        const uint32_t value = index ? index : text[i] - base + PACK_TABLE_INDICES;
        if (value > largest)
            largest = value;
    }
    const unsigned bits = BitsFor(largest);
    const uint64_t packedBytes = (uint64_t{length} * bits + 7) / 8;
    const uint64_t plainBytes = uint64_t{length} * 2;
    // Base 0 with 16 bits and an even count reads as plain text: such a
    // packing is never smaller than plain anyway.
    const bool packed = key || (bits < 16 && packedBytes < plainBytes);
    if (packed && bits > 16)
        return false;
    const uint64_t dataBytes = packed ? packedBytes : plainBytes;
    if (dataBytes + TEXT_RECORD_HEADER_BYTES > TEXT_RECORD_MAX_BYTES)
        return false;
    // The checks that can fail come before this, so out is unchanged when the result is false.
    const unsigned at = out->Count();
    out->SetCount(at + TEXT_RECORD_HEADER_BYTES + static_cast<unsigned>(dataBytes));
    uint8_t* record = out->Data() + at;
    BytesStoreLe16(record, static_cast<uint16_t>(TEXT_RECORD_HEADER_BYTES + dataBytes));
    BytesStoreLe16(record + 2, static_cast<uint16_t>(packed ? base : 0));
    record[4] = static_cast<uint8_t>(packed ? bits : 16);
    record[5] = 0;
    uint8_t* data = record + TEXT_RECORD_HEADER_BYTES;
    if (packed) {
        uint64_t bit = 0;
        for (unsigned i = 0; i < length; ++i, bit += bits) {
            const unsigned index = TableIndex(text[i]);
            const uint32_t value = index ? index : text[i] - base + PACK_TABLE_INDICES;
            // Lowest bit first, as Unpack reads. At 5 bits the second character takes bits 5 to 7
            // of the first byte and bits 0 and 1 of the next.
            for (unsigned b = 0; b < bits; ++b) {
                if (value & (1u << b))
                    data[(bit + b) / 8] |= static_cast<uint8_t>(1u << ((bit + b) % 8));
            }
        }
    } else {
        for (unsigned i = 0; i < length; ++i)
            BytesStoreLe16(data + 2 * i, text[i]);
    }
    // Comes last because it works on the finished data. The header stays readable, as decoding
    // needs it before deciphering.
    if (key)
        ApplyKey(key, data, static_cast<unsigned>(dataBytes));
    return true;
}
