// Arbitrary text with link codes through the data-link text processing: the
// first 16 bytes are a tape the decoder reads its answers from (no object,
// any kind, a missing PvP game, skin or outfit, display text that is not
// coded text, the local user), the rest is the decoded text in 16-bit
// units. What comes out is valid coded text and every object the decoder
// made is either in the link table or released.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr size_t TAPE = 16;
int s_live = 0;
const char16_t* s_validText = nullptr;

class FuzzLink final : public CtlDataLinkObject {
public:
    FuzzLink(uint8_t answer, const char16_t* text) : m_answer(answer), m_text(text) { ++s_live; }
    uint32_t Kind() const override { return m_answer % 14; }
    const char16_t* DisplayText() const override { return m_text; }
    uint32_t LinkColor() const override { return m_answer * 0x01030507u; }
    bool GetUserId(uint8_t id[16]) const override {
        for (int i = 0; i < 16; ++i)
            id[i] = (m_answer & 0x80) && i == 0 ? 1 : 0;
        return true;
    }
    bool HasObject() const override { return !(m_answer & 0x20); }
    void Release() override {
        --s_live;
        delete this;
    }

private:
    uint8_t m_answer;
    const char16_t* m_text;
};

class FuzzDecoder final : public ICtlDataLinkDecoder {
public:
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        if (!code || count < 4 || code[0] != u'[' || code[1] != u'&' || code[count - 1] != u']')
            __builtin_trap();
        const uint8_t answer = tape[next++ % TAPE];
        if (answer & 0x10)
            return nullptr;
        static const char16_t invalid[] = {CONCAT_CODED, 0x0004, 0};
        return new FuzzLink(answer, (answer & 0x40) ? invalid : (answer & 0x08) ? nullptr : s_validText);
    }
    uint8_t tape[TAPE] = {};
    unsigned next = 0;
};

FuzzBytes Seed(const std::u16string& text, uint8_t fill) {
    FuzzBytes bytes(TAPE);
    for (size_t i = 0; i < TAPE; ++i)
        bytes[i] = static_cast<uint8_t>(fill + i * 37);
    const FuzzBytes wide = FuzzWide(text);
    bytes.insert(bytes.end(), wide.begin(), wide.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TextStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(u"plain text, no codes", 0));
        seeds.Add(Seed(u"see [&AgH2AQA=] and [&BDgAAAA=]", 2));
        seeds.Add(Seed(u"[&] [&ab*] [&abc [&\u00e9] [&=]", 5));
        seeds.Add(Seed(u"Ann: <quote>hi [&AgH2AQA=]<quote>x<quote>", 0x21));
        seeds.Add(Seed(u"[&AAAA][&BBBB][&CCCC][&DDDD]\x0001\x0005", 0x48));
    });
    static TArray<char16_t> valid;
    TextSetBufferStr(&valid, 12);
    s_validText = valid.begin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < TAPE || size > 0x10000)
        return 0;
    FuzzDecoder decoder;
    for (size_t i = 0; i < TAPE; ++i)
        decoder.tape[i] = data[i];
    std::u16string text;
    for (size_t i = TAPE; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c)
            text.push_back(c);
    }
    CtlUiSetLocalAccountHook([](uint8_t id[16]) {
        for (int i = 0; i < 16; ++i)
            id[i] = i == 0 ? 1 : 0;
        return true;
    });
    TArray<CtlDataLinkObject*> links;
    TArray<char16_t> coded;
    CtlTextDataLinkProcess(text.c_str(), 0xFF808080, &decoder, &links, &coded);
    if (!coded.Count() || !TextValidateCoded(coded.begin()))
        __builtin_trap();
    if (s_live != static_cast<int>(links.Count()))
        __builtin_trap();
    for (CtlDataLinkObject* link : links) {
        const char16_t* shown = link->DisplayText();
        if (shown && shown != s_validText)
            __builtin_trap();
        link->Release();
    }
    TextFrameEnd();
    return 0;
}
