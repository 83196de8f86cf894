// The reward-progress cards over content records of any shape: a handful
// of records in the content arena whose words are zero, input values, the
// offsets of other records or of texts (some without their end), raised as
// the records of unlock, achievement, progress and award alerts into the
// reward-progress tray, with dismissals, purges, presses and frame
// advances. A kind reads its icon, name, rarity, the record it refers to, a
// reward track's last tier and an achievement's category from whatever the
// record holds: nothing may read outside the arena, assert or keep a freed
// alert.
//
// Input: a byte of record count (1-6) and one of text count (0-4); each
// text a length byte and its characters (bit 7 of the length: no end);
// then for each record a count byte of writes, each an offset byte (its low
// five bits times four), a kind byte (0 zero, 1 a record's offset, 2 a
// text's, 3 a 32-bit value) and its argument. Then commands of a byte (low
// three bits): 0 an alert (a type from the kinds' list, a record index or
// none, a text character), 1 dismiss (an id back), 2 purge, 3 advance
// (tenths of a second), 4 press a card (an id back).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t RECORD_BYTES = 128;
constexpr unsigned RECORDS_MAX = 6, TEXTS_MAX = 4;
// The alert types whose cards read a record.
constexpr uint32_t TYPES[] = {
    Ui::AL_TYPE_ACHIEVEMENT,         Ui::AL_TYPE_ACHIEVEMENT_UNLOCK, Ui::AL_TYPE_DYE_UNLOCK,
    Ui::AL_TYPE_FINISHER_UNLOCK,     Ui::AL_TYPE_GLIDER_SKIN_UNLOCK, Ui::AL_TYPE_MAIL_CARRIER_UNLOCK,
    Ui::AL_TYPE_MINIPET_UNLOCK,      Ui::AL_TYPE_OUTFIT_UNLOCK,      Ui::AL_TYPE_POINT_OF_INTEREST,
    Ui::AL_TYPE_REWARD_TRACK_UNLOCK, Ui::AL_TYPE_SKIN_UNLOCK,        Ui::AL_TYPE_TASK,
    Ui::AL_TYPE_EVENT,
};

uint32_t s_tweenMs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A minipet (record 0) whose item (record 1) names itself, its
        // first word the name text, its rarity past the table; its card,
        // then time.
        seeds.Add({1, 1, 3, 'C', 'r', 'b', 0, 2, 13, 1, 1, 12, 2, 0, 3, 7, 1, 1, 0, 2, 0, 21, 3, 9, 0, 0, 0,
                   0, 6, 0, 'm', 3, 30});
        // A record with an unended text and one that runs to the arena's
        // end, as a reward track and an outfit; a card pressed.
        seeds.Add({0, 1, 0x83, 'a', 'b', 'c', 1, 3, 9, 1, 0, 10, 3, 1, 0, 0, 0, 4, 3, 24, 0, 0, 0,
                   0, 9, 0, 't', 0, 7, 0, 'o', 4, 0, 3, 20});
        // An achievement whose category slot names itself; dismissed and
        // purged.
        seeds.Add({0, 0, 1, 21, 1, 0, 0, 1, 0, 'a', 1, 0, 2, 3, 5});
    });
    UiFuzzStartup();
    ContentArenaStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Ui;
    CFuzzReader in(data, size);
    ContentArenaReset();
    // No record at offset 0: a zero slot stays null.
    ContentArenaAlloc(8);
    const unsigned recordCount = 1 + in.Byte() % RECORDS_MAX;
    const unsigned textCount = in.Byte() % (TEXTS_MAX + 1);
    std::vector<uint32_t> texts;
    for (unsigned t = 0; t < textCount; ++t) {
        const uint8_t length = in.Byte();
        const uint32_t chars = length & 0x1F;
        const bool ended = !(length & 0x80);
        const uint32_t at = ContentArenaAlloc(2 * (chars + (ended ? 1 : 0)) + 2);
        for (uint32_t i = 0; i < chars; ++i)
            BytesStoreLe16(ContentArenaRange(at + 2 * i, 2), in.Byte());
        texts.push_back(at);
    }
    std::vector<uint32_t> records;
    for (unsigned r = 0; r < recordCount; ++r)
        records.push_back(ContentArenaAlloc(RECORD_BYTES));
    // A text that runs to the arena's end: the last allocation, filled.
    if (textCount && (in.Byte() & 1)) {
        const uint32_t at = ContentArenaAlloc(16);
        for (uint32_t i = 0; i < 16; i += 2)
            BytesStoreLe16(ContentArenaRange(at + i, 2), 'z');
        texts.push_back(at);
    }
    for (uint32_t record : records)
        for (uint8_t writes = in.Byte() % 16; writes--;) {
            const uint32_t offset = (in.Byte() & 0x1F) * 4;
            const uint8_t kind = in.Byte() & 3;
            uint32_t value = 0;
            switch (kind) {
                case 1: value = records[in.Byte() % records.size()]; break;
                case 2: value = texts.empty() ? in.Byte() : texts[in.Byte() % texts.size()]; break;
                case 3: value = in.Word(); break;
                default: break;
            }
            BytesStoreLe32(ContentArenaRange(record + offset, 4), value);
        }

    const uint32_t parent = UiFuzzBegin();
    s_tweenMs = 1000;
    FrameSetTweenClock([] { return s_tweenMs; });
    Alert::CContext* alerts = Alert::AlertContextGet();
    alerts->Initialize();
    const uint32_t tray = FrameCreate(parent, 0, 1, AlRewardProgressTrayProc, nullptr);
    FrameSetPosSize(tray, Coord2f{100, 100}, Coord2f{AL_CARD_WIDTH, 3 * AL_CARD_HEIGHT});
    std::vector<uint32_t> ids;
    const auto back = [&](uint8_t n) { return ids.empty() ? n : ids[ids.size() - 1 - n % ids.size()]; };
    for (int commands = 0; in.More() && commands < 128; ++commands) {
        switch (in.Byte() & 7) {
            case 0: {
                Alert::CAlert alert(TYPES[in.Byte() % std::size(TYPES)]);
                const uint8_t which = in.Byte();
                const uint32_t record = which < records.size() ? records[which] : 0;
                const char16_t text[] = {static_cast<char16_t>(in.Byte()), 0};
                alert.SetText(text).SetRecord(record ? ContentArenaRange(record, RECORD_BYTES) : nullptr);
                alert.SetValues(which, which >> 2, which >> 4);
                ids.push_back(alert.GetId());
                alerts->AddAlert(alert);
                break;
            }
            case 1:
                // Id 0 names no alert.
                if (const uint32_t id = back(in.Byte()))
                    alerts->DismissAlertById(id);
                break;
            case 2:
                alerts->Purge();
                break;
            case 3:
                for (uint8_t n = in.Byte() % 64; n--;) {
                    s_tweenMs += 100;
                    FrameUpdate(0.1f, 0, 0);
                }
                break;
            case 4:
                if (FrameQueue* queue = static_cast<AlRewardProgressTray*>(FrameGetInstance(tray))->Queue())
                    if (const uint32_t card = queue->GetFrame(back(in.Byte())))
                        static_cast<IAlCardNotify*>(
                            static_cast<AlAlertRewardBase*>(FrameGetInstance(card))->m_notifyTarget)
                            ->OnCardClicked(FrameGetChildCode(card));
                break;
            default:
                FrameUpdate(0.05f, 0, 0);
                break;
        }
    }
    for (int n = 0; n < 3; ++n)
        FrameUpdate(0.1f, 0, 0);
    FrameDestroy(parent);
    FrameUpdate(0, 0, 0);
    alerts->Shutdown();
    FrameSetTweenClock(nullptr);
    UiFuzzEnd();
    return 0;
}
