// Arbitrary typed lines through the slash-command processor of a started
// chat context, with the first byte choosing the player's rights (never a
// developer's: the file command stays with the server). Afterwards no
// channel holds more than 100 lines and every line is valid coded text.

#include <cstdlib>

#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

// What the access hook answers; each input that gets past the size check rewrites it before its
// command runs, so rights do not carry over.
ChatCommandAccess s_access;

// Builds an input in the layout the target reads back: the rights byte, then each character as two
// bytes, low byte first with a zero high byte. It suits ASCII text only, and needs no terminator
// because the line ends with the data.
FuzzBytes Line(uint8_t rights, const char* text) {
    FuzzBytes out = {rights};
    for (; *text; ++text) {
        out.push_back(static_cast<uint8_t>(*text));
        out.push_back(0);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    MissionCliSetRejoinStore(WldFuzz::ArchiveWithMaps(), 1);
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    ChatCliStartup();
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    ChatClientContext()->Start();
    ChatCommandSetAccessHook([] { return s_access; });
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* text : {"/G text", "/.chatClear all", "/.chatClear Local", "/.chatClear nowhere",
                                 "/.shout hey", "/kick Bob", "/zzz", "/ ", "/w Ann hi"})
            for (uint8_t rights : {0, 1, 2})
                seeds.Add(Line(rights, text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three bytes are the least that hold the rights and one character; 2048 bytes give at most
    // 1023 characters.
    if (size < 3 || size > 2048)
        return 0;
    // Bit 0 sets the first flag and the second stays false. Bit 1 is tested before bit 2, so 6
    // gives AlphaTester and 4 gives OmegaTester.
    s_access = ChatCommandAccess{(data[0] & 1) != 0, false,
                                 (data[0] & 2) ? u"AlphaTester" : (data[0] & 4) ? u"OmegaTester" : nullptr};
    std::u16string line;
    // An odd byte left at the end is dropped: a size of 4 yields one character.
    for (size_t i = 1; i + 1 < size; i += 2)
        line.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    // The processor gets a C string, so cutting at the first NUL makes the empty test below judge
    // the same text.
    const size_t end = line.find(u'\0');
    if (end != std::u16string::npos)
        line.resize(end);
    if (line.empty())
        return 0;
    ChatClient::CContext* chat = ChatClientContext();
    ChatCommandTryProcess(line.c_str());
    // The context is not reset between inputs, so lines can gather over many of them and the cap
    // is checked on the sum.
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
    TextFrameEnd();
    return 0;
}
