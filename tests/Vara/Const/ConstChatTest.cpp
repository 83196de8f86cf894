// Chat commands by typed name and the chat filter's masks.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Const/ConstChat.h"

namespace {

class ConstChat : public testing::Test {
protected:
    static void SetUpTestSuite() { ConstChatStartup(); }

    static std::u16string Filter(std::u16string text, unsigned level) {
        ConstChatFilterApply(text.data(), level);
        return text;
    }
};

TEST_F(ConstChat, CommandsAreFoundByAnyNameIgnoringCase) {
    const ConstChatCommand* say = ConstChatCommandFind(u"SAY");
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(say, ConstChatCommandFind(u"say"));
    EXPECT_EQ(say->commandId, 43u);
    for (const char16_t* alias : {u"s", u"l", u"Local"})
        EXPECT_EQ(ConstChatCommandFind(alias)->commandId, 43u);
    EXPECT_EQ(ConstChatCommandFind(u"dance")->kind, 13u);
    EXPECT_EQ(ConstChatCommandFind(u".teleporttofriend")->accessFlags, 0x208400u);
    EXPECT_EQ(ConstChatCommandFind(u"nosuchcommand"), nullptr);
    // Every command id has an entry that its first name finds.
    unsigned ids[CONST_CHAT_COMMAND_IDS] = {};
    for (const char16_t* name : {u"age", u"w", u"yes", u"violin", u"dancenew", u".av", u".watchallscriptsdump"})
        ++ids[ConstChatCommandFind(name)->commandId];
    EXPECT_EQ(ids[0] + ids[51] + ids[111] + ids[108] + ids[69] + ids[112] + ids[169], 7u);
}

TEST_F(ConstChat, TheFilterMasksTheWordsOfTheLevel) {
    const struct {
        const char16_t* text;
        unsigned level;
        const char16_t* masked;
    } cases[] = {
        {u"blorg you", 0, u"blorg you"},                 // level 0 filters nothing
        {u"blorg you", 4, u"blorg you"},                 // nor does a level past the last
        {u"nothing here", 3, u"nothing here"},
        {u"a BLORG!", 1, u"a -----!"},                   // folded: upper case and punctuation
        {u"xblorgx", 1, u"x-----x"},                     // action 2 anywhere
        {u"b lo rg", 1, u"- -- --"},                     // spaces inside stay spaces
        {u"a snark!", 1, u"a snark!"},                   // not a word of level 1
        {u"a snark!", 2, u"a -----!"},                   // a whole word
        {u"snarky", 2, u"snarky"},                       // inside a longer word
        {u"the grub", 3, u"the ----"},                   // word start
        {u"scrub grubs", 3, u"scrub ----s"},             // no word end needed
        {u"ungrub", 3, u"ungrub"},                       // not at a word start
        {u"zonk", 1, u"----"},                           // reaches the end of the text
        {u"zo nk", 1, u"zo nk"},                         // action 1 holds no space
        {u"darnit all", 2, u"------ all"},               // the longest word wins
        {u"\u30d0\u30ab", 1, u"--"},                     // katakana folds to hiragana
    };
    for (const auto& c : cases)
        EXPECT_EQ(Filter(c.text, c.level), std::u16string(c.masked)) << static_cast<int>(c.level);
}

TEST_F(ConstChat, FilterSettings) {
    for (uint32_t id = 0; id < 40; ++id)
        EXPECT_EQ(ConstFilterChatIsSetting(id), id == 3 || id == 17 || id == 31 || id == 35 || id == 36) << id;
}

}  // namespace
