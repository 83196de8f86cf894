// The input line's send expansion over any edit text: ordinary characters,
// private-use characters that are the line's link tokens and ones that are
// not, slash commands, and texts past 200 characters. The line never
// passes 200 characters, holds no private-use character (a token becomes
// its "[&...]" code or "." past the limit; a stray one goes), and the
// command test answers only the line's own ids.
//
// Input: a byte of how many tokens (0xE000 up) have codes, a byte of the
// codes' length, then the text as little-endian UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "fuzz/FuzzSeeds.h"

namespace {

class CTokens final : public Ui::IChatLinkTokens {
public:
    CTokens(unsigned count, unsigned length) : m_count(count), m_code(length, u'A') {}
    const char16_t* FindCode(char16_t token) const override {
        return token >= 0xE000 && token < 0xE000 + m_count ? m_code.c_str() : nullptr;
    }

private:
    unsigned m_count;
    std::u16string m_code;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // "/p hi" with no tokens.
        seeds.Add(FuzzBytes{0, 8, '/', 0, 'p', 0, ' ', 0, 'h', 0, 'i', 0});
        // A token with a code, a stray private-use character.
        seeds.Add(FuzzBytes{1, 12, 'a', 0, 0x00, 0xE0, 'b', 0, 0x05, 0xE1, 'c', 0});
        // A long code after a word: past the limit.
        seeds.Add(FuzzBytes{1, 199, 'x', 0, 'y', 0, 0x00, 0xE0, '!', 0});
    });
    ConstChatStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const CTokens tokens(data[0] % 8, data[1]);
    std::u16string text;
    for (size_t i = 2; i + 1 < size && text.size() < 600; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (unit)
            text.push_back(unit);
    }
    TString<char16_t> line;
    Ui::ChatExpandLine(text.c_str(), tokens, &line);
    const char16_t* out = line.Str();
    unsigned length = 0;
    for (const char16_t* p = out; *p; ++p, ++length)
        if (*p >= 0xE000 && *p <= 0xF8FF)
            __builtin_trap();
    if (length > Ui::CHAT_SEND_CHARS_MAX)
        __builtin_trap();
    const uint32_t command = Ui::ChatInputLineCommand(out, length);
    if (command && (command < 37 || command > 51))
        __builtin_trap();
    return 0;
}
