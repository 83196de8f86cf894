// The edit box: filters and limits, keys, clipboard, password, focus,
// impostors and hint.

#include <string>
#include <vector>

#include <SDL2/SDL_keyboard.h>

#include "Services/Clipboard/Clipboard.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"

namespace {

// Both limits count the terminator, so a limit of 6 leaves room for five characters. Input that
// runs over is cut to what fits, not refused whole: pasting ABCDEFGH under that limit stores
// ABCDE.
TEST_F(CtlEditTest, CharacterAndByteLimitsHoldForTypingAndPaste) {
    const uint32_t chars = Box();
    Set(chars, CTL_EDIT_MSG_SET_MAX_CHARS, 6);
    Type(chars, u"abcdef");
    EXPECT_EQ(Text(chars), u"abcde");  // the limit counts the terminator
    ClipboardSetText(u"ABCDEFGH");
    Set(chars, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(u""));
    Key(chars, CTL_KEY_V, CTL_MOD_CTRL);
    EXPECT_EQ(Text(chars), u"ABCDE");
    // A paste that was cut short still ends in an ordinary CHANGED with value 0.
    EXPECT_EQ(g_ctlNotified.back(), (CtlNotified{CTL_EDIT_NOTIFY_CHANGED, 0}));

    const uint32_t bytes = Box();
    Set(bytes, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, 7);
    // Each of these characters takes three bytes in UTF-8. Two of them and the terminator make 7,
    // exactly the limit. A third would make 10, and even the one-byte x typed afterwards would
    // make 8.
    ClipboardSetText(u"\u4E00\u4E01\u4E02");
    Key(bytes, CTL_KEY_V, CTL_MOD_CTRL);
    EXPECT_EQ(Text(bytes), u"\u4E00\u4E01");  // 6 bytes and the terminator
    Type(bytes, u"x");
    EXPECT_EQ(Text(bytes), u"\u4E00\u4E01");

    // A lower limit cuts the text at once.
    Set(chars, CTL_EDIT_MSG_SET_MAX_CHARS, 3);
    // ABCDE shrinks to two characters, which with the terminator fill the new limit of 3.
    EXPECT_EQ(Text(chars), u"AB");
    // A limit of 0 could not even hold the terminator, so it asserts.
    EXPECT_ASSERTION(Set(chars, CTL_EDIT_MSG_SET_MAX_CHARS, 0), "charCount >= 1");
}

// One row of the table below: the style bits for a fresh box, what is typed into it one character
// at a time, and the text and length read back afterwards.
struct FilterCase {
    uint32_t styles;
    const char16_t* typed;
    const char16_t* stored;
    uint32_t length;  // as message 81 reports it
};

TEST_F(CtlEditTest, StyleBitsFilterEveryTypedCharacter) {
    // LOWERCASE and UPPERCASE together do not cancel out: they capitalise the first letter of each
    // word and lower the rest. LOWERCASE alone leaves U+00C0 as it is. ALPHA lets U+4E00 through,
    // while NUMERIC drops the minus sign along with the letters.
    const FilterCase CASES[] = {
        {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, u" a  b ", u"a b", 3},
        {CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, u"hELLO wORLD", u"Hello World", 11},
        {CTL_EDIT_STYLE_UPPERCASE, u"abC", u"ABC", 3},
        {CTL_EDIT_STYLE_LOWERCASE, u"AbC\u00C0", u"abc\u00C0", 4},
        {CTL_EDIT_STYLE_NUMERIC, u"a1b2-3", u"123", 3},
        {CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_SYMBOLS, u"a1!\u4E00", u"a!\u4E00", 3},
        {CTL_EDIT_STYLE_SYMBOLS, u"a!b", u"!", 1},
        {CTL_EDIT_STYLE_NO_WHITESPACE, u"a b\tc", u"abc", 3},
        {0, u"a\tb\x7F", u"a b ", 4},  // control characters become spaces
    };
    for (const FilterCase& c : CASES) {
        // The rows share the same checks, so the trace adds the style bits in hex to tell which
        // row failed.
        SCOPED_TRACE(testing::Message() << std::hex << c.styles);
        const uint32_t box = Box(c.styles);
        Type(box, c.typed);
        EXPECT_EQ(Text(box), c.stored);
        EXPECT_EQ(CtlEditGetTextLength(box), c.length);
    }
    // The MULTIWORD box keeps the trailing space it reports without.
    const uint32_t words = Box(CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA);
    // The leading space and the second of the two middle spaces are refused as they are typed. The
    // last one is left out when the text is read, since no word has followed it yet.
    Type(words, u" a  b ");
    TArray<char16_t> all;
    char16_t display[16];
    CtlEditGetDisplayText(words, 16, display);
    EXPECT_EQ(std::u16string(display), u"a b");
    // MULTIWORD needs ALPHA, NUMERIC or SYMBOLS beside it, and this is checked when the box is
    // created. The expected text quotes the condition, so a change to its wording must be made
    // here too.
    EXPECT_ASSERTION(Box(CTL_EDIT_STYLE_MULTIWORD),
                     "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && !(*msg.styles & (CTL_EDIT_STYLE_ALPHA | "
                     "CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_SYMBOLS)) )");
    EXPECT_ASSERTION(Box(CTL_EDIT_STYLE_ENABLE_IME | CTL_EDIT_STYLE_PASSWORD),
                     "!( (*msg.styles & CTL_EDIT_STYLE_ENABLE_IME) && (*msg.styles & CTL_EDIT_STYLE_PASSWORD) )");
}

// The filter returns the character to store, or 0 to refuse it. The unary plus turns the
// captureless lambda into a function pointer, which the cast to an integer needs.
TEST_F(CtlEditTest, ACallbackFilterSeesItsNeighboursAndRefilteringMovesTheCaret) {
    const uint32_t box = Box();
    CtlEditSetText(box, u"a-b-c");
    // Refuses dashes; the whole text passes the filter again on set text.
    Set(box, CTL_EDIT_MSG_SET_FILTER,
        reinterpret_cast<uintptr_t>(+[](char16_t ch, char16_t, char16_t) { return ch == u'-' ? char16_t{0} : ch; }));
    CtlEditSetText(box, u"a-b-c");
    EXPECT_EQ(Text(box), u"abc");
    // With the caret between a and b, a dash that got past the filter would show up inside the
    // text.
    CtlEditSetSelection(box, 1, 1);
    Type(box, u"-");
    EXPECT_EQ(Text(box), u"abc");
}

TEST_F(CtlEditTest, KeysMoveDeleteAndNotify) {
    const uint32_t box = Box();
    // In a single-line box the caret stands at the end after this call, which is where the first
    // word jump starts from.
    CtlEditSetText(box, u"one two three");
    Key(box, CTL_KEY_LEFT, CTL_MOD_CTRL);  // to the start of "three"
    // From the start of "three" this takes the previous word and the space after it, "two ", so no
    // double space remains.
    Key(box, CTL_KEY_BACKSPACE, CTL_MOD_CTRL);
    EXPECT_EQ(Text(box), u"one three");
    Key(box, CTL_KEY_HOME);
    // The forward deletion also takes the space after the word: "one " goes and the caret stays at
    // 0.
    Key(box, CTL_KEY_DELETE, CTL_MOD_CTRL);
    EXPECT_EQ(Text(box), u"three");
    // Two steps with Shift select "th", which the plain Backspace further down removes to leave
    // "ree".
    Key(box, CTL_KEY_RIGHT, CTL_MOD_SHIFT);
    Key(box, CTL_KEY_RIGHT, CTL_MOD_SHIFT);
    g_ctlNotified.clear();
    // A word deletion over a selection deletes nothing but still notifies.
    Key(box, CTL_KEY_BACKSPACE, CTL_MOD_CTRL);
    Key(box, CTL_KEY_DELETE, CTL_MOD_CTRL);
    EXPECT_EQ(Text(box), u"three");
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_EDIT_NOTIFY_CHANGED, CTL_EDIT_NOTIFY_CHANGED}));
    Key(box, CTL_KEY_BACKSPACE);  // the selection goes
    EXPECT_EQ(Text(box), u"ree");
    Key(box, CTL_KEY_END);
    Key(box, CTL_KEY_BACKSPACE);
    EXPECT_EQ(Text(box), u"re");

    g_ctlNotified.clear();
    // In a single-line box these keys leave the text alone and reach the parent as notifications,
    // in the order pressed. The value is 1 for Tab with Shift held and 0 for the others.
    Key(box, CTL_KEY_ENTER);
    Key(box, CTL_KEY_TAB, CTL_MOD_SHIFT);
    Key(box, CTL_KEY_UP);
    Key(box, CTL_KEY_DOWN);
    Key(box, 9);  // Escape
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_EDIT_NOTIFY_ENTER, 0},
                                                       {CTL_EDIT_NOTIFY_TAB, 1},
                                                       {CTL_EDIT_NOTIFY_UP, 0},
                                                       {CTL_EDIT_NOTIFY_DOWN, 0},
                                                       {CTL_EDIT_NOTIFY_ESCAPE, 0}}));
    // Alt keys are not the box's.
    Key(box, CTL_KEY_BACKSPACE, 1);
    EXPECT_EQ(Text(box), u"re");
}

TEST_F(CtlEditTest, CopyCutAndPasteGoThroughTheClipboardExceptForPasswords) {
    const uint32_t box = Box();
    CtlEditSetText(box, u"hello");
    Key(box, CTL_KEY_A, CTL_MOD_CTRL);
    Key(box, CTL_KEY_X, CTL_MOD_CTRL);
    EXPECT_EQ(Text(box), u"");
    TArray<char16_t> clip;
    // Reading the clipboard back shows that the cut stored the text before deleting it.
    ClipboardGetText(64, &clip);
    EXPECT_EQ(std::u16string(clip.Data()), u"hello");

    const uint32_t password = Box(CTL_EDIT_STYLE_PASSWORD);
    Type(password, u"secret");
    EXPECT_EQ(Display(password), u"******");
    Key(password, CTL_KEY_A, CTL_MOD_CTRL);
    Key(password, CTL_KEY_C, CTL_MOD_CTRL);
    // Emptied first, so that the text from the earlier read cannot satisfy the check below.
    clip.Clear();
    ClipboardGetText(64, &clip);
    EXPECT_EQ(std::u16string(clip.Data()), u"hello");  // nothing copied

    // NO_INSERT refuses pastes but not typing; read-only refuses both.
    const uint32_t noInsert = Box(CTL_EDIT_STYLE_NO_INSERT);
    // The clipboard still holds "hello" from the cut, so there is something to refuse. A final
    // text of just "y" shows that neither the paste nor the inserted x got in.
    Key(noInsert, CTL_KEY_V, CTL_MOD_CTRL);
    CtlEditInsertText(noInsert, u"x");
    Type(noInsert, u"y");
    EXPECT_EQ(Text(noInsert), u"y");
    Set(noInsert, CTL_EDIT_MSG_SET_READ_ONLY, 1);
    Type(noInsert, u"z");
    Key(noInsert, CTL_KEY_BACKSPACE);
    EXPECT_EQ(Text(noInsert), u"y");
}

TEST_F(CtlEditTest, FocusSelectsAllUnlessReadOnlyOrKeepSelection) {
    const uint32_t plain = Box(), keep = Box(CTL_EDIT_STYLE_KEEP_SELECTION), readOnly = Box();
    Set(readOnly, CTL_EDIT_MSG_SET_READ_ONLY, 1);
    for (uint32_t box : {plain, keep, readOnly}) {
        CtlEditSetText(box, u"abc");
        // The caret goes after the a, so the Backspace tells the cases apart: with everything
        // selected on focus the box ends up empty, with the caret kept it loses the a alone, and
        // read-only it loses nothing.
        CtlEditSetSelection(box, 1, 1);
        g_ctlNotified.clear();
        FrameSetFocus(box);
        Key(box, CTL_KEY_BACKSPACE);  // deletes the selection, else one character
        FrameKillFocus(box);
    }
    EXPECT_EQ(Text(plain), u"");
    EXPECT_EQ(Text(keep), u"bc");
    EXPECT_EQ(Text(readOnly), u"abc");
    // The record is cleared on each pass, so this sees the read-only box, the last in the list.
    // Its refused Backspace adds no CHANGED between the two focus notifications.
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_EDIT_NOTIFY_FOCUS, CTL_EDIT_NOTIFY_UNFOCUS}));
}

TEST_F(CtlEditTest, ImpostorsShowTheirDisplayTextAndReportTheirRemoval) {
    const uint32_t box = Box();
    Type(box, u"a");
    const char16_t token = CtlEditInsertImpostor(box, u"");
    EXPECT_EQ(token, CHAR_PRIVATE_USE_MIN);
    Type(box, u"b");
    // In the stored text an impostor is a single private-use character, its token. The length
    // therefore counts 3, although the display text has five characters.
    EXPECT_EQ(Text(box), (std::u16string{u'a', token, u'b'}));
    EXPECT_EQ(Display(box), u"a...b");
    EXPECT_EQ(CtlEditGetTextLength(box), 3u);
    ClipboardSetText(u"");
    Key(box, CTL_KEY_A, CTL_MOD_CTRL);
    Key(box, CTL_KEY_C, CTL_MOD_CTRL);
    TArray<char16_t> clip;
    ClipboardGetText(64, &clip);
    EXPECT_EQ(std::u16string(clip.Data()), u"a...b");  // copied as its display text

    // The caret goes just behind the token, at index 2, so one Backspace removes the whole
    // impostor. Its removal is reported with the token as value, before the CHANGED.
    CtlEditSetSelection(box, 2, 2);
    g_ctlNotified.clear();
    Key(box, CTL_KEY_BACKSPACE);
    EXPECT_EQ(Text(box), u"ab");
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_EDIT_NOTIFY_IMPOSTOR_REMOVED, token},
                                                       {CTL_EDIT_NOTIFY_CHANGED, 0}}));
    const char16_t next = CtlEditInsertImpostor(box, u"");
    EXPECT_EQ(next, token + 1);  // tokens are not reused

    // A character typed over a selected impostor takes it away too.
    EXPECT_EQ(Text(box), (std::u16string{u'a', next, u'b'}));
    // The selection is given backwards, from 2 to 1, and still covers just the impostor at index
    // 1. Replacing it gives one removal and one CHANGED, not a second CHANGED for the deletion.
    CtlEditSetSelection(box, 2, 1);
    g_ctlNotified.clear();
    Type(box, u"c");
    EXPECT_EQ(Text(box), u"acb");
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_EDIT_NOTIFY_IMPOSTOR_REMOVED, next},
                                                       {CTL_EDIT_NOTIFY_CHANGED, 0}}));
}

// Tokens are the box's own: private-use characters that come in from
// outside (typed, pasted, an input method) are dropped, the removed token's
// character among them, and copying never meets a token without its
// impostor.
TEST_F(CtlEditTest, PrivateUseCharactersFromOutsideAreDroppedAndCopyingStaysWhole) {
    const uint32_t box = Box();
    const char16_t token = CtlEditInsertImpostor(box, u"");
    Key(box, CTL_KEY_BACKSPACE);  // the impostor goes
    EXPECT_EQ(Text(box), u"");
    // This mixes the token just removed and the top of the private-use range with plain letters.
    // The letters must survive, so the paste is filtered by character and not refused as a whole.
    const std::u16string outside = {u'x', token, u'y', CHAR_PRIVATE_USE_MAX, u'z'};
    ClipboardSetText(outside.c_str());
    Key(box, CTL_KEY_V, CTL_MOD_CTRL);
    Type(box, std::u16string{static_cast<char16_t>(token + 5)});
    EXPECT_EQ(Text(box), u"xyz");
    Key(box, CTL_KEY_A, CTL_MOD_CTRL);
    Key(box, CTL_KEY_C, CTL_MOD_CTRL);
    TArray<char16_t> clip;
    ClipboardGetText(64, &clip);
    EXPECT_EQ(std::u16string(clip.Data()), u"xyz");
}

TEST_F(CtlEditTest, AnEmptyBoxShowsItsHintButReportsNoLength) {
    const uint32_t box = Box();
    // The notation refers to string 10, which the fixture sets to "Search".
    const std::u16string hint = CtlCoded(u"{10}");
    Set(box, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(hint.c_str()));
    TextAdvance(1);
    EXPECT_EQ(Display(box), u"Search");
    // The hint exists in the display text alone: length and stored text ignore it, and the first
    // typed character replaces it.
    EXPECT_EQ(CtlEditGetTextLength(box), 0u);
    EXPECT_EQ(Text(box), u"");
    Type(box, u"x");
    EXPECT_EQ(Display(box), u"x");
}

}  // namespace

namespace {

// A password box's class above the edit box that names its Caps Lock warning.
std::u16string g_warningText;
// Answers two messages itself and passes the others on. The class query names CtlEditProc as the
// base, which makes this an edit box with one answer changed.
void WarnedPasswordProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        auto* query = static_cast<FrameClassQuery*>(in);
        *query->baseProc = CtlEditProc;
        *query->baseFlags = 0;
        *query->baseParam = nullptr;
        return;
    }
    if (hdr->msgId == CTL_EDIT_MSG_QUERY_CAPS_WARNING) {
        // The box receives a bare pointer into the global string, so the string must be filled
        // before the box takes focus and must not change while the warning may use it.
        static_cast<CtlEditCapsWarning*>(out)->createParam = g_warningText.data();
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

TEST_F(CtlEditTest, CapsLockShowsAWarningOnlyWhenTheBoxNamesOne) {
    // This sets SDL's own modifier state, so no real key is needed. That state belongs to the
    // whole process and would leak into later tests if it were left on.
    SDL_SetModState(KMOD_CAPS);
    g_warningText = CtlCoded(u"{10}");
    const uint32_t plain = Box(CTL_EDIT_STYLE_PASSWORD);
    const uint32_t warned = FrameCreate(m_parent, CTL_EDIT_STYLE_PASSWORD, 2, WarnedPasswordProc, nullptr);
    FrameSetFocus(plain);
    EXPECT_EQ(FrameGetChild(plain, CTL_EDIT_CHILD_CAPS_WARNING), 0u);
    FrameSetFocus(warned);
    EXPECT_NE(FrameGetChild(warned, CTL_EDIT_CHILD_CAPS_WARNING), 0u);
    // The state is cleared before the key goes out, because the key record carries just the code
    // and no Caps Lock state. The loop then runs 20 frames of 0.05 seconds, one second for the
    // fade.
    SDL_SetModState(KMOD_NONE);
    Key(warned, 5);  // Caps Lock: the warning fades out and goes
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    SDL_SetModState(KMOD_NONE);
}

}  // namespace
