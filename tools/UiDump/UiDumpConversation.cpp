// The conversation form of vl2-ui-dump: the conversation window over a
// conversation record fed as the server's messages feed it. After each
// step it prints the frame tree, the draw list and the pieces of art each
// frame drew: the first line once its fades have settled (the line panel
// and its portrait, the name plate and close button, two answers, the
// second short of karma, and the timer); the next line, which the party
// answers by vote, with the answer given beside the responder's portrait;
// the player's vote; the end, once the window has faded and gone.

#include "tools/UiDump/UiDumpConversation.h"

#include <cstdio>

#include "Core/Common/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"
#include "Vara/Ui/Widgets/Conversation/Conversation.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using ConvClient::CConversation;

namespace {

constexpr TextEntry TEXTS[] = {{49633, u"%str1%"}, {49780, u"%num1%"}, {49789, u"-"}};

void Line(CConversation* c, uint32_t page, uint32_t timer, uint32_t role, uint32_t shared, const char16_t* text) {
    ConvClient::ConvPage p;
    p.page = page;
    p.timer = timer;
    p.value1 = role;
    p.value2 = shared;
    p.value3 = 10;  // karma available
    p.text = text;
    p.text2 = u"Bram the Miller";
    static const CtlArtName portrait = CtlArtFileName(197434);
    p.text3 = portrait.chars;
    c->SetPage(p);
}

void Answer(CConversation* c, uint32_t id, uint32_t icon, uint32_t karma, uint32_t kind, const char16_t* text) {
    ConvClient::ConvOptionValues v;
    v.optionId = id;
    v.value9 = icon;
    v.value7 = karma;
    v.value5 = kind;
    v.value8 = 10;
    v.text = text;
    c->AddOption(v);
}

void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f)
        FrameUpdate(0.05f, 0, 0);
}

void Choose(uint32_t window, uint32_t answerId) {
    const uint32_t list = FrameGetChild(window, Ui::CONVERSATION_CHILD_LIST);
    FrameSendMsg(FrameGetChild(list, Ui::ConvResponseChildCode(answerId)), Ui::CONV_RESPONSE_MSG_CHOOSE, nullptr,
                 nullptr);
}

}  // namespace

void UiDumpConversationRun() {
    TextStartup();
    // The conversation context lives in the world's property slots (as the
    // text engine's source does).
    ConvCliContextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    ConvClient::CContext* context = ConvCliContextGet();
    if (!context) {
        std::printf("no conversation context\n");
        PropContextSet(nullptr);
        PropContextDestroy(props);
        return;
    }
    CConversation* c = context->StartConversation(41, 1, 7, 0, u"The mill road");
    const uint32_t window = FrameCreate(FrameGetRootId(), 16, 12, Ui::ConversationProc, nullptr);
    FrameSetPosSize(window, Coord2f{112, 0}, Coord2f{800, 640});
    FrameSendMsg(window, Ui::CONVERSATION_MSG_SET, c, nullptr);

    Line(c, 1, 6250, 0, 0, u"The mill road is dangerous after dark.");
    Answer(c, 1, 3, 0, 9, u"I will walk it with a lantern.");
    Answer(c, 2, 5, 30, 4, u"I will make them fear me.");
    c->FinishPage(1);
    Run(2.0f);
    Step("the first line: the panel, the portrait, the name plate, two answers (the second locked) and the timer");
    PrintArt(window);

    Choose(window, 1);
    c->SetSpeech(50, 1, 4, 3, u"I will walk it with a lantern.");
    Line(c, 2, 0, 2, 1, u"The wolves are coming. What does your party do?");
    Answer(c, 6, 12, 0, 9, u"Ring the bell.");
    Answer(c, 7, 13, 0, 9, u"Light the beacon.");
    c->FinishPage(2);
    Run(1.0f);
    Step("the answer given beside the responder's portrait; the party's line, no close button, vote counters");
    PrintArt(window);

    Choose(window, 6);
    Run(1.0f);
    Step("the player's vote counted on the first answer");

    // The server ends it: the window fades and goes.
    context->EndConversation(7);
    c->Release();
    Run(3.0f);
    std::printf("after the end: the window %s\n", FrameIsValid(window) ? "stays" : "has gone");
    if (FrameIsValid(window))
        FrameDestroy(window);
    context->EndAll();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
