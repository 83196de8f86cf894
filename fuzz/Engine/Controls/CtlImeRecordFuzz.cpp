// Input-method candidate and reading records with arbitrary counts, page
// sizes, selections and string bytes, opened, updated and closed on an edit
// box that arranges and draws its windows: nothing reads past a record and
// nothing asserts, whatever the input method reports.
//
// Input: records of one kind byte, eight head words (32 bytes), a string
// byte count and that many string bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes Record(uint8_t kind, std::vector<uint32_t> head, const std::u16string& strings) {
    FuzzBytes bytes{kind};
    head.resize(8);
    for (uint32_t w : head)
        for (unsigned i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    const FuzzBytes body = FuzzWide(strings);
    bytes.push_back(static_cast<uint8_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes a = Record(0, {0, 25, 1, 3, 0, 9, 9}, std::u16string(u"a\0b\0c\0d\0e\0f\0g\0h\0i\0", 18));
        const FuzzBytes b = Record(1, {1, 30, 1, 12, 10, 0, 11}, std::u16string(u"x\0y\0", 4));
        const FuzzBytes c = Record(2, {0, 25, 0, 0}, std::u16string(u"ka\0ki\0ku\0", 9));
        const FuzzBytes d = Record(3, {}, u"");
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        a.insert(a.end(), d.begin(), d.end());
        seeds.Add(a);
    });
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t box = FrameCreate(FrameGetRootId(), CTL_EDIT_STYLE_ENABLE_IME, 0, CtlEditProc, nullptr);
    FrameSetPosSize(box, Coord2f{900, 10}, Coord2f{100, 24});
    FrameSetFocus(box);
    size_t at = 0;
    while (at + 34 <= size) {
        const uint8_t kind = data[at];
        const uint8_t* head = data + at + 1;
        const size_t stringBytes = data[at + 33];
        const size_t available = size - at - 34;
        const size_t bytes = stringBytes < available ? stringBytes : available;
        // The strings in a block of their own, so that a read past them is seen.
        std::vector<uint8_t> rest(data + at + 34, data + at + 34 + bytes);
        switch (kind % 5) {
        case 0:
        case 1: {
            FrameImeBlockRecord record{};
            std::memcpy(record.head, head, sizeof record.head);
            record.rest = rest.empty() ? nullptr : rest.data();
            record.restBytes = static_cast<uint32_t>(rest.size());
            FrameMsgSend(FrameFromId(box), kind % 5 ? FRAME_MSG_IME_CANDIDATES_UPDATE : FRAME_MSG_IME_CANDIDATES_OPEN,
                         &record, nullptr);
            break;
        }
        case 2: {
            FrameImeReadingRecord record{};
            std::memcpy(record.words, head, sizeof record.words);
            record.rest = rest.empty() ? nullptr : rest.data();
            record.restBytes = static_cast<uint32_t>(rest.size());
            FrameMsgSend(FrameFromId(box), FRAME_MSG_IME_READING_UPDATE, &record, nullptr);
            break;
        }
        case 3:
            FrameMsgSend(FrameFromId(box), head[0] & 1 ? FRAME_MSG_IME_READING_CLOSE : FRAME_MSG_IME_CANDIDATES_CLOSE,
                         nullptr, nullptr);
            break;
        default: {
            uint32_t status[2] = {head[0] & 1u, head[1] & 1u};
            FrameMsgSend(FrameFromId(box), FRAME_MSG_IME_STATUS, status, nullptr);
            break;
        }
        }
        FrameUpdate(0.016f, 0, 0);
        at += 34 + bytes;
    }
    FrameShutdown();
    return 0;
}
