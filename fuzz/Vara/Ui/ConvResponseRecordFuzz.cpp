// The conversation's answer list under random answer records (13 words:
// icons, cost types, kinds, categories and ids out of range, karma above or
// below what is available) and the window's messages between them: the
// report of an answer's place, the lock of all, wipes, the server's
// selection, votes and hovers, presses and choices of its answers. Nothing
// stops the program; an answer whose icon, kind or cost type lies outside
// the known ranges never takes a press or a choice; every notification the
// list gives names a live answer frame.
//
// Input: records of 14 words (56 bytes): the step kind in the first word,
// then the 13 words of a record (the text word picks one of the texts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"
#include "tests/Support/TestRandom.h"

namespace {

constexpr size_t WORDS = 14, STEP = WORDS * 4;
const char16_t* const TEXTS[] = {nullptr, u"", u"Plain words", u"\x0101\x0102 bad coded", u"\x0001 below"};

// The list's own children report to it; the list tells its parent, which
// checks what it hears.
void ParentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && in) {
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        const auto* info = static_cast<const Ui::ConvResponseInfo*>(notice->data);
        if (notice->notifyId == Ui::CONV_NOTIFY_CHOSEN || notice->notifyId == Ui::CONV_NOTIFY_PLACE) {
            if (!info || !info->frameId || !FrameIsValid(info->frameId))
                __builtin_trap();
            const auto* answer = static_cast<const Ui::ConvResponse*>(FrameGetInstance(info->frameId));
            if (notice->notifyId == Ui::CONV_NOTIFY_CHOSEN && (!answer || !answer->IsValid()))
                __builtin_trap();
        }
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t Word(const uint8_t* s, size_t i) {
    uint32_t w;
    std::memcpy(&w, s + i * 4, 4);
    return w;
}

FuzzBytes Record(uint32_t kind, std::initializer_list<uint32_t> words) {
    FuzzBytes out(STEP, 0);
    std::memcpy(out.data(), &kind, 4);
    size_t i = 1;
    for (uint32_t w : words)
        std::memcpy(out.data() + 4 * i++, &w, 4);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes seed;
        for (const FuzzBytes& r : {Record(0, {2, 1, 0, 0, 3, 10, 0, 9, 10, 0, 2, 0, 0}),
                                   Record(0, {2, 2, 0, 0, 30, 10, 30, 12, 4, 5, 7, 1, 2}),
                                   Record(0, {2, 0xFFFFFFFF, 0, 0, 27, 0, 0, 4, 0, 250, 0, 1, 1}),
                                   Record(3, {0, 2}), Record(4, {}), Record(5, {1}), Record(6, {2, 3}),
                                   Record(7, {1}), Record(8, {2})})
            seed.insert(seed.end(), r.begin(), r.end());
        seeds.Add(seed);
    });
    UiFuzzStartup();
    TestRandomStartup();  // the attention animation of a selected answer
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t root = UiFuzzBegin();
    const uint32_t parent = FrameCreate(root, 0, 1, ParentProc, nullptr);
    FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
    const uint32_t list = FrameCreate(parent, 48, 4, Ui::ConvResponseListProc, nullptr);
    FrameSetPosSize(list, Coord2f{50, 50}, Coord2f{600, 600});
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        Ui::ConvResponseInfo info{TEXTS[Word(s, 1) % 5], Word(s, 2), nullptr, Word(s, 4), Word(s, 5), Word(s, 6),
                                  Word(s, 7), Word(s, 8), Word(s, 9), Word(s, 10), Word(s, 11), Word(s, 12),
                                  Word(s, 13)};
        uint32_t frames[64];
        const unsigned count = static_cast<Ui::ConvResponseList*>(FrameGetInstance(list))->Answers(frames, 64);
        const uint32_t pick = count ? frames[Word(s, 1) % count] : 0;
        switch (Word(s, 0) % 10) {
        case 0:
            FrameSendMsg(list, Ui::CONV_LIST_MSG_ADD, &info, nullptr);
            break;
        case 1:
            FrameSendMsg(list, Ui::CONV_LIST_MSG_REPORT, &info, nullptr);
            break;
        case 2:
            FrameSendMsg(list, Ui::CONV_LIST_MSG_LOCK_ALL, nullptr, nullptr);
            break;
        case 3: {
            float wipe[2] = {static_cast<float>(Word(s, 1) % 300) / 100 - 1, static_cast<float>(Word(s, 2) % 300) / 100 - 1};
            FrameSendMsg(list, Ui::CONV_LIST_MSG_WIPE, wipe, nullptr);
            break;
        }
        case 4: {
            uint32_t id = info.id;
            FrameSendMsg(list, Ui::CONV_LIST_MSG_SELECTED, &id, nullptr);
            break;
        }
        case 5: {
            uint32_t votes[2] = {info.id, Word(s, 3)};
            FrameSendMsg(list, Ui::CONV_LIST_MSG_VOTES, votes, nullptr);
            break;
        }
        case 6:
            if (pick)
                FrameSendMsg(pick, Ui::CONV_RESPONSE_MSG_HOVER, Ui::ConvValue(Word(s, 2) & 1), nullptr);
            break;
        case 7:
            if (pick) {
                const auto* answer = static_cast<Ui::ConvResponse*>(FrameGetInstance(pick));
                const bool could = answer->CanPress();
                FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
                FrameMsgSend(FrameFromId(pick), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
                if (!could && answer->IsPressed())
                    __builtin_trap();
                FrameMsgSend(FrameFromId(pick), FRAME_MSG_MOUSE_UP, &mouse, nullptr);
            }
            break;
        case 8:
            if (pick)
                FrameSendMsg(pick, Ui::CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
            break;
        default:
            FrameUpdate(static_cast<float>(Word(s, 1) % 50) / 100, 0, 0);
            break;
        }
        if (!FrameIsValid(list))
            __builtin_trap();
    }
    UiFuzzEnd();
    return 0;
}
