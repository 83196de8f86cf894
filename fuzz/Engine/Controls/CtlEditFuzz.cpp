// An edit box (single- or multi-line) under arbitrary keys, typed characters, pastes, insertions,
// impostors and input-method records, with arbitrary styles and limits:
// after every step the text stays within its character limit (outside a
// composition, which may hold its selection beyond it) and its UTF-8 limit,
// and the box keeps answering.
//
// Input: a style byte, the character limit and the UTF-8 limit (two 16-bit
// words, 0 for none), then steps of five bytes: the step kind and four bytes
// of argument.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Services/Clipboard/Clipboard.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The first input byte picks an entry modulo the ten here, so adding or moving one changes what
// stored inputs exercise. Some entries set styles that pull against each other, such as lowercase
// with uppercase.
constexpr uint32_t STYLES[] = {
    0,
    CTL_EDIT_STYLE_ENABLE_IME,
    CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA,
    CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE | CTL_EDIT_STYLE_ENABLE_IME,
    CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_NUMERIC,
    CTL_EDIT_STYLE_NO_INSERT | CTL_EDIT_STYLE_SYMBOLS | CTL_EDIT_STYLE_KEEP_SELECTION,
    CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_UPPERCASE,
    CTL_EDIT_STYLE_NO_WHITESPACE | CTL_EDIT_STYLE_ENABLE_IME | CTL_EDIT_STYLE_LOWERCASE,
    CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_ENABLE_IME,
    CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA,
};
constexpr size_t STEP = 5;
// Mixes character widths, control characters and a surrogate pair. A sample that starts or ends
// between 0xD83D and 0xDE00 carries half a pair, so the box also meets broken UTF-16.
constexpr char16_t SAMPLE[] = {u'a', u'Z', u' ', u'9', 0x4E00, 0x00E9, u'!', u'\n', u'\t', 0xE000, 0xD83D, 0xDE00, u'b', 0};

void Send(uint32_t box, uint32_t msgId, void* in, void* out = nullptr) {
    FrameMsgSend(FrameFromId(box), msgId, in, out);
}

// count characters of the sample from start, wrapped.
std::u16string Sample(uint32_t start, uint32_t count) {
    // The closing zero is left out of the 13 units, so no sample holds an early terminator: start
    // 12 with count 3 gives b, a, Z.
    constexpr uint32_t n = sizeof(SAMPLE) / sizeof(SAMPLE[0]) - 1;
    std::u16string out;
    for (uint32_t i = 0; i < count; ++i)
        out += SAMPLE[(start + i) % n];
    return out;
}

// Arguments follow the input's byte order, and a step ignores those its kind does not read: a key
// step takes its code from a and its modifiers from c.
FuzzBytes Step(uint8_t kind, uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return FuzzBytes{kind, a, b, c, d}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Style 0, a character limit of 6 and no UTF-8 limit: the nine typed characters run past
        // the five that fit beside the terminator.
        FuzzBytes typing{0, 6, 0, 0, 0};
        for (char ch : std::string("hello wor"))
            for (uint8_t b : Step(0, static_cast<uint8_t>(ch), 0, 0, 0))
                typing.push_back(b);
        for (const FuzzBytes& s : {Step(1, 29, 0, 2, 0), Step(1, 18, 0, 2, 0), Step(2, 0, 9, 0, 0)})
            typing.insert(typing.end(), s.begin(), s.end());
        seeds.Add(typing);
        // Style entry 3, no character limit and 7 UTF-8 bytes. The first paste, units 4 to 6 of
        // the sample, needs 3 + 2 + 1 = 6 bytes, so the two letters inserted next would cross the
        // limit.
        FuzzBytes bytes{3, 0, 0, 7, 0};
        for (const FuzzBytes& s : {Step(2, 4, 3, 0, 0), Step(3, 0, 2, 0, 0), Step(4, 0, 0, 0, 0), Step(6, 1, 1, 0, 0),
                                   Step(7, 4, 3, 1, 0), Step(7, 0, 5, 1, 1), Step(8, 1, 0, 0, 0), Step(1, 65, 0, 2, 0),
                                   Step(1, 88, 0, 2, 0), Step(2, 0, 20, 0, 0)})
            bytes.insert(bytes.end(), s.begin(), s.end());
        seeds.Add(bytes);
    });
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t styles = STYLES[data[0] % (sizeof(STYLES) / sizeof(STYLES[0]))];
    const uint32_t box = FrameCreate(FrameGetRootId(), styles, 0, CtlEditProc, nullptr);
    FrameSetPosSize(box, Coord2f{10, 10}, Coord2f{200, 24});
    const uint32_t maxChars = data[1] | data[2] << 8;
    const uint32_t maxBytes = data[3] | data[4] << 8;
    if (maxChars)
        CtlEditSendValue(box, CTL_EDIT_MSG_SET_MAX_CHARS, maxChars);
    if (maxBytes)
        CtlEditSendValue(box, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, maxBytes);
    FrameSetFocus(box);
    // A trailing partial step is dropped.
    for (size_t at = 5; at + STEP <= size && FrameIsValid(box); at += STEP) {
        const uint8_t* s = data + at;
        const uint32_t word = s[1] | s[2] << 8;
        switch (s[0] % 10) {
        case 0: {  // a typed character
            FrameKeyRecord key{word, 0, 0, 0};
            Send(box, FRAME_MSG_CHAR, &key);
            break;
        }
        case 1: {  // a key with modifiers
            FrameKeyRecord key{s[1] % FRAME_KEYS, 0, 0, s[3] & 7u};
            Send(box, FRAME_MSG_KEYCODE_DOWN, &key);
            break;
        }
        case 2: {  // a paste of sample text
            // The clipboard has to be filled before the key goes out, because the key record
            // carries no text.
            ClipboardSetText(Sample(s[1], s[2] % 40).c_str());
            FrameKeyRecord key{86, 0, 0, 2};
            Send(box, FRAME_MSG_KEYCODE_DOWN, &key);
            break;
        }
        case 3:
            CtlEditInsertText(box, Sample(s[1], s[2] % 40).c_str());
            break;
        case 4:
            if (s[1] & 1)
                CtlEditInsertImpostor(box, u"");
            else
                CtlEditSetText(box, Sample(s[2], s[3] % 60).c_str());
            break;
        case 5: {
            // One more than the length, because the end of the text is a position too; it also
            // keeps the modulo from dividing by zero on an empty box. With 4 characters, a byte of
            // 9 gives position 4.
            const uint32_t length = CtlEditGetTextLength(box) + 1;
            CtlEditSetSelection(box, s[1] % length, s[2] % length);
            break;
        }
        case 6: {
            uint32_t status[2] = {s[1] & 1u, s[2] & 1u};
            Send(box, FRAME_MSG_IME_STATUS, status);
            break;
        }
        case 7: {  // a composition with runs of its own choosing
            const std::u16string text = Sample(s[1], s[2] % 30);
            // The first run takes raw bytes up to 255 while the text has at most 29 units, so its
            // numbers need not fit the text. The record only points to the text and the runs, so
            // both must live until the send returns.
            CtlEditImeRun runs[2] = {{s[3], s[4], s[3] % 6u}, {0, static_cast<uint32_t>(text.size()), 1}};
            FrameImeCompositionRecord record{};
            record.words[0] = s[3];
            record.words[1] = s[4];
            record.words[3] = s[1] & 1;
            record.words[4] = s[2] & 1;
            record.text = text.c_str();
            record.length = static_cast<uint32_t>(text.size());
            record.attributes = runs;
            record.attributeFlag = s[3] & 2 ? 2 : 0;
            Send(box, FRAME_MSG_IME_COMPOSITION, &record);
            break;
        }
        case 8: {
            FrameImeSelectionRecord record{{s[1], s[2], s[3]}};
            Send(box, FRAME_MSG_IME_SELECTION, &record);
            break;
        }
        default:
            if (s[1] & 1)
                FrameKillFocus(box);
            else
                FrameSetFocus(box);
            // Within the loop, frame time advances only in this step.
            FrameUpdate(0.3f, 0, 0);
            break;
        }
        if (!FrameIsValid(box))
            break;
        // Holds the longest text a 16-bit limit allows, with its terminator.
        char16_t text[0x10000 + 1];
        CtlEditGetText(box, sizeof(text) / sizeof(text[0]), text);
        uint32_t composing = 0;
        FrameSendMsg(box, CTL_EDIT_MSG_IS_COMPOSING, nullptr, &composing);
        const uint32_t limit = maxChars ? maxChars : 0xFFFF;
        // The character limit counts the terminator: 6 allows 5 characters, and with no limit
        // given the bound is 65534.
        if (!composing && StrLen(text) > limit - 1)
            __builtin_trap();
        // Unlike the character limit, this one holds during a composition too, and nothing is
        // taken off for a terminator.
        if (maxBytes && StrCalcUtf8Bytes(text) > maxBytes)
            __builtin_trap();
    }
    FrameUpdate(0.016f, 0, 0);
    FrameShutdown();
    return 0;
}
