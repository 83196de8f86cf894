// Definition announcements from random definitions and parameters: the
// input writes a definition record into the content arena (its messages,
// texts, team lists, background, visuals, seconds, flags and chat fields
// from the input, slots often pointing at the record's own pieces and
// sometimes anywhere), shows it with up to eight parameters a line for a
// random team index, then advances time and clicks. Nothing may read
// outside the arena, reach an assertion or outlive its frame.
//
// Input: a team index byte, then words for the pieces and the record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/World/Alert/AlertContext.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

namespace AS = Ui::AnnouncementSchema;

uint32_t s_team = 0;
uint32_t s_tweenMs = 0;

void Put(uint32_t at, uint32_t value) {
    if (uint8_t* p = ContentArenaRange(at, 4))
        BytesStoreLe32(p, value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two plain lines, background row 1, predefined visual 0, a chat text.
        seeds.Add({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0x10, 0x11, 0x12, 0x13, 0x20, 0x30, 0x40, 1, 0, 0, 0, 3, 2, 'a', 'b', 9, 50});
        // A PvP line for team 2, a team list, a content image, clickable.
        seeds.Add({2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 83, 0, 0, 0, 0, 0, 0, 0,
                   0x11, 0x12, 0x10, 0x14, 0x21, 0x31, 0x41, 3, 0, 0, 0, 1, 7, 'x', 1, 5, 2, 40});
    });
    UiFuzzStartup();
    if (!ContentArenaStartup())
        std::abort();
    Ui::AnnouncementSetTeamIndex([] { return s_team; });
    Ui::AnnouncementSinks sinks;
    sinks.chatLine = [](uint32_t, const char16_t*) {};
    sinks.voice = [](uint32_t) {};
    Ui::AnnouncementSetSinks(sinks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Ui;
    CFuzzReader in(data, size);
    const uint32_t mark = ContentArenaMark();
    s_team = in.Byte() % 12;

    // The pieces: two messages, four texts, a team list of two, a
    // background, a visual and a content visual record.
    const uint32_t texts = ContentArenaAlloc(4 * AS::TEXT_BYTES);
    const uint32_t list = ContentArenaAlloc(2 * AS::TEAM_ENTRY_BYTES);
    const uint32_t teams = ContentArenaAlloc(AS::TEAM_LIST_BYTES + 4 * 4);
    const uint32_t messages = ContentArenaAlloc(2 * AS::MESSAGE_BYTES);
    const uint32_t background = ContentArenaAlloc(AS::BACKGROUND_BYTES);
    const uint32_t visual = ContentArenaAlloc(AS::VISUAL_BYTES);
    const uint32_t contentVisual = ContentArenaAlloc(AS::CONTENT_VISUAL_BYTES);
    const uint32_t record = ContentArenaAlloc(AS::DEF_BYTES);
    if (!record)
        return 0;
    const uint32_t parent = UiFuzzBegin();
    s_tweenMs = 1000;
    FrameSetTweenClock([] { return s_tweenMs; });
    Alert::CContext* alerts = Alert::AlertContextGet();
    alerts->Initialize();
    for (uint32_t i = 0; i < 4; ++i) {
        Put(texts + i * AS::TEXT_BYTES + AS::TEXT_ID, 0x10 + i);
        Put(texts + i * AS::TEXT_BYTES + AS::TEXT_TYPE, in.Byte() % 3 == 2);
        Put(texts + i * AS::TEXT_BYTES + AS::TEXT_VOICE, in.Byte());
    }
    for (uint32_t i = 0; i < 2; ++i) {
        Put(list + i * AS::TEAM_ENTRY_BYTES + AS::TEAM_ENTRY_TEAM, in.Byte() % 6);
        Put(list + i * AS::TEAM_ENTRY_BYTES + AS::TEAM_ENTRY_TEXT, texts + (i + 1) * AS::TEXT_BYTES);
    }
    Put(teams + AS::TEAM_LIST_SLOT, list);
    Put(teams + AS::TEAM_LIST_COUNT, in.Byte() % 4);
    // A PvP message reads four text slots at its data: the team list's
    // block doubles as one.
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t type = in.Byte() % 5;
        Put(messages + i * AS::MESSAGE_BYTES + AS::MESSAGE_TYPE, type);
        Put(messages + i * AS::MESSAGE_BYTES + AS::MESSAGE_DATA, type == 0 ? texts + i * AS::TEXT_BYTES : teams);
    }
    Put(background + AS::BACKGROUND_TYPE, in.Byte() % 3);
    Put(background + AS::BACKGROUND_INDEX, in.Byte() % 7);
    Put(visual + AS::VISUAL_INDEX, in.Byte() % 4);
    Put(contentVisual + ContentSchema::RECORD_TYPE, 82 + in.Byte() % 4);
    Put(contentVisual + AS::CONTENT_VISUAL_FILE, in.Word());
    Put(record + ContentSchema::RECORD_TYPE, AS::CONTENT_TYPE_ANNOUNCEMENT);
    // Each slot: 0x1x the piece, 0x2x a word of the input (anywhere), else none.
    const auto slot = [&](uint32_t piece) {
        const uint8_t pick = in.Byte();
        return pick < 0x20 ? piece : pick < 0x28 ? in.Word() : 0;
    };
    Put(record + AS::DEF_MESSAGE_FIRST, slot(messages));
    Put(record + AS::DEF_MESSAGE_SECOND, slot(messages + AS::MESSAGE_BYTES));
    Put(record + AS::DEF_BACKGROUND, slot(background));
    Put(record + AS::DEF_VISUAL, slot(visual));
    Put(record + AS::DEF_CONTENT_VISUAL, in.Byte() & 1 ? contentVisual : 0);
    const float seconds = static_cast<float>(in.Byte()) / 16 - 2;
    uint32_t bits;
    std::memcpy(&bits, &seconds, 4);
    Put(record + AS::DEF_SECONDS, bits);
    Put(record + AS::DEF_FLAGS, in.Byte());
    Put(record + AS::DEF_CHAT_TEXT, in.Byte() & 1 ? 0x20 : 0);
    Put(record + AS::DEF_CHAT_KIND, in.Byte() % 8);
    const void* def = ContentArenaRange(record, AS::DEF_BYTES);

    std::vector<std::u16string> strings[2];
    std::vector<const char16_t*> params[2];
    for (auto& line : strings)
        for (uint8_t n = in.Byte() % 9; n--;)
            line.emplace_back(in.Byte() % 4, static_cast<char16_t>(u'a' + in.Byte() % 26));
    for (int i = 0; i < 2; ++i)
        for (const auto& s : strings[i])
            params[i].push_back(s.c_str());

    // A banner alert carrying the definition, which it may hold.
    Alert::CAlert alert(33);
    alert.SetRecord(def).SetText(u"b");
    alerts->AddAlert(alert);

    const uint32_t frame = FrameCreate(parent, 0, 1, AnnouncementDefProc, nullptr);
    if (auto* announcement = static_cast<AnnouncementDef*>(FrameGetInstance(frame))) {
        announcement->Show(def, {params[0].data(), static_cast<uint32_t>(params[0].size())},
                           {params[1].data(), static_cast<uint32_t>(params[1].size())});
        if (FrameIsValid(frame))
            FrameSetPosSize(frame, Coord2f{100, 100}, FrameMeasureOrZero(frame, Coord2f{0, 0}));
    }
    for (int commands = 0; in.More() && commands < 64; ++commands) {
        const uint8_t command = in.Byte();
        if (command & 1 && FrameIsValid(frame)) {
            FrameMouseRecord mouse{};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        }
        for (uint8_t n = command >> 1 & 31; n--;) {
            s_tweenMs += 100;
            FrameUpdate(0.1f, 0, 0);
        }
    }
    FrameDestroy(parent);
    FrameUpdate(0, 0, 0);
    alerts->Shutdown();
    FrameSetTweenClock(nullptr);
    UiFuzzEnd();
    ContentArenaRollback(mark);
    return 0;
}
