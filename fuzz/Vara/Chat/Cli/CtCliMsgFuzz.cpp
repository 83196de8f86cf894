// Arbitrary runs of the chat module's server messages (517-520) through the
// world dispatcher into a started chat context. Afterwards the server's
// unfinished text is within its cap, no channel holds more than 100 lines
// and every line is valid coded text.

#include <cstdlib>

#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Text 49787 with the literal "hi": the id's two digits, the parameter,
    // the characters and its end, as UTF-16 with a terminator.
    const FuzzBytes coded = {0x01, 0x81, 0x7B, 0x44, 0x07, 0x01, 'h', 0, 'i', 0, 0x01, 0, 0, 0};
    FuzzBytes line = {34, 15, 'A', 0, 0, 0};
    line.insert(line.end(), 16, 0x11);
    line.insert(line.end(), {3, 0, 0, 0, 0, 0, 0, 0, 1});
    FuzzBytes anonymous = {35, 16, 0, 0};
    anonymous.insert(anonymous.end(), 16, 0);
    anonymous.insert(anonymous.end(), {9, 0, 0, 0, 0, 0, 0, 0, 0});
    seeds.Add(WldFuzz::Concat({Step(f.Selector(518), coded), Step(f.Selector(519), line),
                               Step(f.Selector(518), coded), Step(f.Selector(519), anonymous),
                               Step(f.Selector(517), {0x10, 0x27, 0, 0}), Step(f.Selector(519), line)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    MissionCliSetRejoinStore(WldFuzz::ArchiveWithMaps(), 1);
    MsgStartup();
    WldContextsStartup();
    ChatCliRegisterContext();
    WldMsgsStartup();
    ChatCliMsgStartup();
    for (uint16_t id = 517; id <= 520; ++id)
        s_family.ids[s_family.count++] = id;
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    ChatClientContext()->Start();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChatClient::CContext* chat = ChatClientContext();
    WldFuzz::RunFamily(s_family, data, size);
    if (chat->ServerText().Length() > ChatClient::SERVER_TEXT_CHARS_MAX)
        std::abort();
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        const ChatClient::CChannel* object = chat->GetChannel(channel);
        if (!object)
            continue;
        if (object->GetLineCount() > ChatClient::CHANNEL_LINES)
            std::abort();
        for (unsigned i = 0; i < object->GetLineCount(); ++i) {
            if (!TextValidateCoded(object->GetLine(i).text.Str()))
                std::abort();
        }
    }
    chat->ClearServerText();
    chat->Reset();
    TextFrameEnd();
    return 0;
}
