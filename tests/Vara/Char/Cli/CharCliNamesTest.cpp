// Character names as coded text and emotes in the chat log: which name a
// character answers with, an override the server got wrong, and when an
// emote prints.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Copies the words into an owned string, so names are compared by content and not by pointer. A
// null pointer becomes the empty string, which lets a test check for no name with a plain
// comparison against u"".
std::u16string Words(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }
// Builds the coded form the tests expect for a monster name or an override: the name as the first
// literal parameter of the name text.
std::u16string Literal(const char16_t* name) {
    return Words(TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                         {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{name})}));
}

// Emote 3 has both texts, emote 4 only the one without a target.
class CEmoteChat final : public IEmoteChat {
public:
    // The text ids follow from the emote id: 3 gives 1003 and 2000, 4 gives 1004 and 0, where 0
    // means there is no text with a target. For other ids neither output is written, so the result
    // must be checked before they are read.
    bool FindEmote(uint32_t id, uint32_t* without, uint32_t* with) override {
        if (id != 3 && id != 4)
            return false;
        *without = 1000 + id;
        *with = id == 3 ? 2000 : 0;
        return true;
    }
    void Print(uint32_t channel, TextCoded text) override { printed.push_back({channel, Words(text)}); }
    std::vector<std::pair<uint32_t, std::u16string>> printed;
};

class CEmoteListener final : public ICharacterNotify {
public:
    void OnEmote(CCharacter*, uint32_t id, uint32_t target, uint32_t flag) override {
        heard.push_back(std::to_string(id) + " " + std::to_string(target) + " " + std::to_string(flag));
    }
    // Unregisters when the character goes first, so that no pointer to the listener stays behind;
    // otherwise the test removes it before the listener leaves scope.
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
    std::vector<std::string> heard;
};

class CharCliNames : public CharCliLocalTest {
protected:
    void SetUp() override {
        // The static initialiser runs TextStartup once per process, however many tests use the
        // fixture; the comma expression only gives it a value to store.
        static const bool started = (TextStartup(), true);
        (void)started;
        CharCliLocalTest::SetUp();
        CharCliSetEmoteChat(&m_chat);
    }
    void TearDown() override {
        // The chat hook holds the address of a fixture member, so it has to be cleared before the
        // fixture is destroyed.
        CharCliSetEmoteChat(nullptr);
        CharCliLocalTest::TearDown();
    }
    // Both name messages share this layout, a packed agent id and then the string: 284 carries a
    // monster's name, 292 an override.
    static std::string Named(uint16_t id, uint32_t agentId, const std::u16string& name) {
        return MsgPeerWriter(id).Packed(agentId).String(name);
    }
    CEmoteChat m_chat;
};

TEST_F(CharCliNames, AnOverrideWinsOverTheMonsterNameAndABadOneCountsAsAbsent) {
    CCharacter* hero = JoinLocalPlayer(1, 40, u"Hero");
    CCharacter* wolf = Monster(41);
    CCharacter* bare = Monster(42);
    // Character 42 gets message 136 but no 284, which leaves it without a name for the empty case
    // below.
    ASSERT_TRUE(Feed(Named(284, 41, u"Wolf") + One(136, 41) + One(136, 42)));
    EXPECT_EQ(Words(CharNameGet(*hero)), Words(hero->GetPlayer()->GetDisplayName()));
    EXPECT_EQ(Words(CharNameGet(*wolf)), Literal(u"Wolf"));
    EXPECT_EQ(Words(CharNameGet(*bare)), u"");
    ASSERT_TRUE(Feed(Named(292, 41, u"Fang")));
    EXPECT_EQ(Words(CharNameGet(*wolf)), Literal(u"Fang"));
    // A control character in the override: dropped, the old one stands; an
    // empty one clears it and the monster name returns.
    EXPECT_EQ(DropsDuring([&] { Feed(Named(292, 41, u"F\x02ng")); }), 1u);
    EXPECT_EQ(Words(CharNameGet(*wolf)), Literal(u"Fang"));
    ASSERT_TRUE(Feed(Named(292, 41, u"")));
    EXPECT_EQ(Words(CharNameGet(*wolf)), Literal(u"Wolf"));
}

TEST_F(CharCliNames, NameFormsWrapAllButThePlainKind) {
    const TextCoded name = TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"Rex"})});
    EXPECT_EQ(Words(CharNameWrap(CHAR_NAME_FORM_PLAIN, name)), Words(name));
    const std::u16string form0 = Words(CharNameWrap(0, name));
    const std::u16string form1 = Words(CharNameWrap(1, name));
    EXPECT_EQ(form0, Words(TextEncodeStrWithParams(CHAR_TEXT_NAME_FORM_0, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)})));
    EXPECT_EQ(form1, Words(TextEncodeStrWithParams(CHAR_TEXT_NAME_FORM_1, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)})));
    // Without this the two checks above would also pass if both texts encoded alike.
    EXPECT_NE(form0, form1);
}

TEST_F(CharCliNames, EmotesAlwaysNotifyButPrintOnlyForPlayersOrAtTheControlledCharacter) {
    CCharacter* hero = JoinLocalPlayer(1, 40, u"Hero");
    CCharacter* wolf = Monster(41);
    Monster(42);
    ASSERT_TRUE(Feed(Named(284, 41, u"Wolf") + Named(284, 42, u"Bear") + One(136, 41) + One(136, 42)));
    CEmoteListener listener;
    wolf->AddNotify(&listener);
    // The expected texts below take c_str() of these strings, so both must live until the case
    // table is built.
    const std::u16string heroName = Words(hero->GetPlayer()->GetDisplayName()), wolfName = Literal(u"Wolf");
    auto text = [](uint32_t id, std::initializer_list<TextParam> params) {
        return Words(TextEncodeStrWithParams(id, params));
    };
    struct Case {
        CCharacter* who;
        uint32_t emote, target;
        std::vector<std::pair<uint32_t, std::u16string>> printed;
    } cases[] = {
        // A monster aimed at another monster: heard, not printed.
        {wolf, 3, 42, {}},
        // A monster aimed at the controlled character: the with-target text.
        {wolf, 3, 40,
         {{13, text(2000, {TextParam::Coded(13, TextCoded{wolfName.c_str()}),
                           TextParam::Coded(14, TextCoded{heroName.c_str()})})}}},
        // A player without a target; with a target but no such text.
        {hero, 3, 0, {{13, text(1003, {TextParam::Coded(13, TextCoded{heroName.c_str()})})}}},
        {hero, 4, 41, {{13, text(1004, {TextParam::Coded(13, TextCoded{heroName.c_str()})})}}},
        // An emote the content does not know: logged, nothing printed.
        {hero, 9, 0, {}},
    };
    // The printed lines are cleared for each case, but the listener's are not: it gathers over the
    // whole table.
    for (const Case& c : cases) {
        m_chat.printed.clear();
        CharPlayEmote(*c.who, c.emote, c.target, 1);
        EXPECT_EQ(m_chat.printed, c.printed) << c.emote << " " << c.target;
    }
    // Only the wolf has the listener, so its two emotes are heard, among them the one that printed
    // nothing; the hero's three leave no entry.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"3 42 1", "3 40 1"}));
    wolf->RemoveNotify(&listener);
}

TEST_F(CharCliNames, State2IsActiveOnlyWithoutTheBlockingFlag) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    EXPECT_FALSE(CharIsState2Active(*hero));
    hero->SetState2(true);
    EXPECT_TRUE(CharIsState2Active(*hero));
    // State 2 stays set here; the other flag alone turns the answer to false.
    hero->SetState10000000(true);
    EXPECT_FALSE(CharIsState2Active(*hero));
}

}  // namespace
