// The quantity input under arbitrary typed text, ranges, values, clicks on
// its buttons, held buttons, drags and enter keys: the typed number is the
// text's leading digits (saturated), and after every step the committed
// value lies within the range, as does every value the owner hears.
//
// Input: steps of six bytes: the step kind and five bytes of argument.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Vara/Ui/Controls/CtlQuantityInput.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t STEP = 6;
constexpr char16_t TYPED[] = {u'0', u'1', u'9', u'5', u' ', u'-', u'a', 0x0661, u'7', u'0', u'+', u'3'};

// Every value the owner hears lies within the range.
struct Owner final : ICtlQuantityInputNotify {
    void OnValueChanged(uint32_t, uint32_t value) override {
        if (input && (value < input->GetMinimum() || value > std::max(input->GetMinimum(), input->GetMaximum())))
            __builtin_trap();
        ++changes;
    }
    void OnTypingEnded(uint32_t) override {}
    const CtlQuantityInput* input = nullptr;
    unsigned changes = 0;
};

// The leading decimal digits after spaces, saturated at 2^32 - 1.
uint32_t Expected(const std::u16string& text) {
    uint64_t v = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<uint64_t>(v * 10 + (text[i] - u'0'), 0xFFFFFFFFull);
    return static_cast<uint32_t>(v);
}

FuzzBytes Step(uint8_t kind, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0, uint8_t e = 0) {
    return FuzzBytes{kind, a, b, c, d, e};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes typing;
        for (const FuzzBytes& s : {Step(0, 2, 0, 0, 20, 0), Step(2, 0, 0), Step(3, 0, 5), Step(4), Step(1, 7),
                                   Step(5, 1, 3), Step(6, 2), Step(7, 1, 40)})
            typing.insert(typing.end(), s.begin(), s.end());
        seeds.Add(typing);
        FuzzBytes holds;
        for (const FuzzBytes& s : {Step(0, 0, 0, 0, 0, 0), Step(5, 0, 1), Step(6, 3), Step(0, 5, 0, 0, 9, 0),
                                   Step(2), Step(3, 4, 11), Step(4), Step(7, 0, 250)})
            holds.insert(holds.end(), s.begin(), s.end());
        seeds.Add(holds);
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    Owner owner;
    const uint32_t frame = CtlQuantityInputCreate(parent, 0, 3, &owner);
    FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{120, 32});
    CtlQuantityInput* input = CtlQuantityInputGet(frame);
    owner.input = input;
    FrameUpdate(0, 0, 0);
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        switch (s[0] % 8) {
        case 0: {  // a range, the maximum possibly below the minimum
            const uint32_t lo = s[1] | s[2] << 8, hi = s[4] | s[5] << 8 | (s[3] & 1u) << 31;
            input->SetRange(lo, hi);
            break;
        }
        case 1:
            input->SetValue(s[1] | s[2] << 8 | s[3] << 16 | static_cast<uint32_t>(s[4]) << 24);
            break;
        case 2: input->BeginTyping(); break;
        case 3:
            if (const uint32_t edit = FrameGetChild(frame, CTL_QUANTITY_CHILD_EDIT)) {
                std::u16string text;
                for (uint32_t i = 0; i < s[2] % 14u; ++i)
                    text += TYPED[(s[1] + i * (s[3] | 1u)) % (sizeof(TYPED) / sizeof(TYPED[0]))];
                CtlEditSetText(edit, text.c_str());
                TArray<char16_t> shown;
                CtlEditGetTextArray(edit, &shown);
                const std::u16string kept(shown.begin());
                if (input->GetValue() != Expected(kept))
                    __builtin_trap();
            }
            break;
        case 4:
            if (const uint32_t edit = FrameGetChild(frame, CTL_QUANTITY_CHILD_EDIT)) {
                FrameKeyRecord key{20, 0, 0, 0};  // enter
                FrameMsgSend(FrameFromId(edit), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
            }
            break;
        case 5: {  // a click on a button, or a press held over updates
            const uint32_t button = FrameGetChild(frame, s[1] & 1);
            FrameNotifyRecord click{button, s[1] & 1u, 3, 0, nullptr, 0};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_NOTIFY, &click, nullptr);
            break;
        }
        case 6: FrameUpdate(static_cast<float>(s[1]) / 100, 0, 0); break;
        default: {  // a drag by raw movement
            FrameMouseRecord down{0, 0, 10, 10, 1, 1, 0};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
            FrameMouseRecord move{0, 0, 10, 10 + static_cast<float>(s[1] % 40), 1, 1, 0};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_MOVE, &move, nullptr);
            FrameMouseRecord raw{0, 0, 0, static_cast<float>(static_cast<int8_t>(s[2])), 1, 1, 0};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_RAW_MOVE, &raw, nullptr);
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_UP, &move, nullptr);
            break;
        }
        }
        if (!FrameIsValid(frame))
            __builtin_trap();
        if (!input->IsTyping()) {
            const uint32_t v = input->GetValue();
            const uint32_t lo = input->GetMinimum(), hi = std::max(lo, input->GetMaximum());
            if (v < lo || v > hi)
                __builtin_trap();
        }
    }
    UiFuzzEnd();
    return 0;
}
