// Arbitrary bytes as a string file: every record the reader accepts decodes
// to terminated text, plain, packed, deciphered under a key or opened by a
// decipherer.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Opens the records of odd ids (any change of the bytes will do) and
// refuses the others, as a store without their keys does.
class COddDecipherer final : public ITextDecipherer {
public:
    bool DecipherText(uint32_t textId, uint8_t* data, uint32_t bytes) override {
        if (!(textId & 1))
            return false;
        for (uint32_t i = 0; i < bytes; ++i)
            data[i] ^= static_cast<uint8_t>(0x5A + i);
        return true;
    }
};

struct Decoder {
    TArray<uint8_t> bytes;
    TextWordArray text;
    uint64_t key = 0;
    COddDecipherer decipherer;
};

void DecodeRecord(void* user, uint32_t textId, const uint8_t* record, uint32_t size) {
    auto* decoder = static_cast<Decoder*>(user);
    if (TextRecordReadHeader(record).size != size)
        __builtin_trap();
    for (const uint64_t key : {uint64_t{0}, decoder->key}) {
        TextDecodeRecord(record, key, &decoder->bytes, &decoder->text);
        if (!decoder->text.Count() || decoder->text.Top() != 0)
            __builtin_trap();
    }
    // Records without a key go to the decipherer, which opens or refuses them.
    TextDecodeRecord(record, 0, &decoder->bytes, &decoder->text, &decoder->decipherer, textId);
    if (!decoder->text.Count() || decoder->text.Top() != 0)
        __builtin_trap();
}

FuzzBytes StringFile(const std::u16string* texts, size_t count, uint64_t key, bool signature) {
    TArray<uint8_t> records;
    for (size_t i = 0; i < count; ++i)
        TextWriteRecord(texts[i].data(), static_cast<unsigned>(texts[i].size()), key, &records);
    TArray<uint8_t> file;
    TextWriteStringFile(signature, records.Data(), records.Count(), &file);
    return FuzzBytes(file.begin(), file.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TextStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::u16string texts[] = {u"", u"You have %num1% apple[s].", u"Hello, World!", u"\u00c9t\u00e9",
                                        u"\ucc45[\uc774\uac00]", u"[le] [f]table", u"a\tb"};
        seeds.Add(StringFile(texts, 7, 0, true));
        seeds.Add(StringFile(texts, 7, 0, false));
        seeds.Add(StringFile(texts, 7, 0x0123456789ABCDEFull, true));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    Decoder decoder;
    decoder.key = 0x0123456789ABCDEFull;
    TextReadStringFile(data, static_cast<uint32_t>(size), 0, 0, 64, &DecodeRecord, &decoder);
    return 0;
}
