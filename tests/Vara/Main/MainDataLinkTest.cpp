// Link codes in the interface's texts while the chat log runs: a code that
// reads back becomes a link of its kind and colour, one that does not stays
// literal, and the decoder goes with the chat log.

#include <gtest/gtest.h>

#include <string>

#include "Core/Collections/Array.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestPropContext.h"

namespace {

void Start() {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
}

class MainDataLinkTest : public TTestPropContext<&Start> {};

TEST_F(MainDataLinkTest, TheChatLogsDecoderTurnsCodesIntoLinksAndLeavesTheRestLiteral) {
    ASSERT_EQ(CtlDataLinkGetDecoder(), nullptr);
    MainChatStart();
    ICtlDataLinkDecoder* decoder = CtlDataLinkGetDecoder();
    ASSERT_NE(decoder, nullptr);

    DataLinkText coins, skill;
    DataLinkEncodeCoins(&coins, 10203);
    DataLinkEncodeSkill(&skill, 77);  // no such skill in the content
    const std::u16string text =
        u"pay [&" + std::u16string(coins.Data()) + u"] for [&" + std::u16string(skill.Data()) + u"]";
    TArray<CtlDataLinkObject*> links;
    TArray<char16_t> coded;
    CtlTextDataLinkProcess(text.c_str(), 0xFFFFFFFF, decoder, &links, &coded);
    ASSERT_EQ(links.Count(), 1u);
    EXPECT_EQ(links[0]->Kind(), uint32_t(DATA_LINK_COINS));
    EXPECT_EQ(links[0]->LinkColor(), DATA_LINK_COLOR_COINS);
    EXPECT_EQ(links[0]->ObjectId(), 10203u);
    EXPECT_TRUE(TextValidateCoded(coded.Data()));
    // The unknown skill stays as its text.
    EXPECT_NE(std::u16string(coded.Data()).find(skill.Data()), std::u16string::npos);
    for (CtlDataLinkObject* link : links)
        link->Release();

    // Codes cut or not closed give no link.
    for (const char16_t* code : {u"[&]", u"[&AQ", u"&AQEAAAA=]", u"[&AQEAAAA="})
        EXPECT_EQ(decoder->Decode(code, static_cast<uint32_t>(std::u16string(code).size())), nullptr) << int(code[1]);

    MainChatStop();
    EXPECT_EQ(CtlDataLinkGetDecoder(), nullptr);
}

}  // namespace
