// Arbitrary group-finding input: runs of steps, each a selector byte, a
// length byte and that many bytes. Selectors below 5 hand the bytes to the
// app-data record as the value text of key 100 + selector; 5 resets a key;
// the others are the game server's messages 732-734 through the world
// dispatcher. The record's fields stay within their bounds (the
// description cut to a listing's size on a character boundary, the
// leader's name terminated) and the server's offers only open the dialog.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Vara/Lfg/Cli/LfgCliAppData.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace LfgClient;

WldFuzz::CFamily s_family;
unsigned s_opened = 0;

void MakeSeeds(CFuzzSeeds& seeds) {
    const auto text = [](uint8_t selector, const std::string& value) {
        FuzzBytes step = {selector, static_cast<uint8_t>(value.size())};
        step.insert(step.end(), value.begin(), value.end());
        return step;
    };
    seeds.Add(WldFuzz::Concat({text(0, "12"), text(1, "0x32"), text(3, "2"),
                               text(4, "0123ABCD-4567-89AB-CDEF-0123456789AB,7,Ren\xC3\xA9"), text(5, "\x04")}));
    seeds.Add(text(2, "0123ABCD-4567-89AB-CDEF-0123456789AB;Dungeon run \xE2\x82\xAC"));
    seeds.Add(WldFuzz::Concat({WldFuzz::Step(6, {0x81, 0x02}), WldFuzz::Step(7, {3, 0}),
                               WldFuzz::Step(8, {1, 2, 3, 4, 5, 6, 7, 8, 9})}));
}

void Check(const LfgAppData& data) {
    const size_t length = strnlen(data.description, LFG_APP_DESCRIPTION_CHARS);
    if (length >= LFG_APP_DESCRIPTION_CHARS)
        std::abort();
    if (data.leaderName[LFG_APP_LEADER_NAME_CHARS] != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    (void)WldFuzz::ArchiveWithMaps();
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    LfgCliStartup();
    for (uint16_t id : {732, 733, 734})
        s_family.ids[s_family.count++] = id;
    FuzzSeedsIfAsked(MakeSeeds);
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
    CContext::SetOpenDialogHook([](const LfgReasonRecord*) { ++s_opened; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LfgAppData record;
    std::string messages;
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t selector = data[at] % 9;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::string bytes(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        if (selector < 5) {
            record.SetKey(LFG_APP_KEY_MEMBER_COUNT + selector, std::string(bytes.c_str()).c_str());
        } else if (selector == 5) {
            record.ResetKey(LFG_APP_KEY_MEMBER_COUNT + (length ? static_cast<uint8_t>(bytes[0]) % 5 : 0));
        } else {
            const uint8_t step[2] = {static_cast<uint8_t>(selector - 6), static_cast<uint8_t>(length)};
            messages.append(reinterpret_cast<const char*>(step), 2).append(bytes);
        }
        Check(record);
    }
    WldFuzz::RunFamily(s_family, reinterpret_cast<const uint8_t*>(messages.data()), messages.size());
    return 0;
}
