// The edit box: filters, limits, caret and selection keys, clipboard,
// impostors, hint, drawing and the input-method and on-screen keyboard
// sides of the box.

#include "Engine/Controls/CtlEdit.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/include/CoreMem.h"
#include "Engine/Controls/CtlImeDataObject.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputOsk.h"
#include "Services/Clipboard/Clipboard.h"

namespace {

// These bits live in m_flags. READ_ONLY comes from a message, BLINK_ON from the blink timer and
// focus, COMPOSING and IME_REVERSED from each composition record, IME_OPEN from the input method's
// status, and IME_ACTIVE marks the span between ActivateIme() and EndIme().
constexpr uint32_t FLAG_READ_ONLY = 0x1;
constexpr uint32_t FLAG_BLINK_ON = 0x2;
constexpr uint32_t FLAG_COMPOSING = 0x4;
constexpr uint32_t FLAG_IME_ACTIVE = 0x8;
constexpr uint32_t FLAG_IME_REVERSED = 0x10;
constexpr uint32_t FLAG_IME_OPEN = 0x20;

constexpr uint32_t TIMER_BLINK = 0;
constexpr uint32_t TIMER_OSK = 1;
constexpr float BLINK_SECONDS = 0.5f;
constexpr float OSK_POLL_SECONDS = 0.3f;
constexpr float CAPS_FADE_SECONDS = 0.15f;
// Single-line text is measured in a rectangle this wide so that the box's own width has no part in
// the result; scrolling then works from the full text width.
constexpr float SINGLE_LINE_WIDTH = 100000.0f;
constexpr uint32_t PAD_KEYBOARD = 2;
constexpr uint32_t PAD_TAB_BACK = 16;
constexpr uint32_t PAD_TAB_FORWARD = 17;

constexpr uint32_t KEY_END = 23;
constexpr uint32_t KEY_HOME = 24;
constexpr uint32_t KEY_A = 65;
constexpr uint32_t KEY_C = 67;
constexpr uint32_t KEY_V = 86;
constexpr uint32_t KEY_X = 88;
constexpr uint32_t MOD_ALT = 1;
constexpr uint32_t MOD_CTRL = 2;
constexpr uint32_t MOD_SHIFT = 4;

// The frame id of the box that holds the input method, or 0. Focus() sets it and clears it, and
// Destroy() clears it too, so the id does not outlive its box. It is one value for all boxes,
// which is why each box compares it with its own id before it talks to the input method.
uint32_t s_imeTarget;
CtlImeRequestHook s_imeHook;

// Covers tab, line feed, vertical tab, form feed, carriage return and space. Zero is not white, so
// the terminator after the last character does not count as whitespace when it is passed as the
// next character.
bool IsWhite(char16_t ch) { return (ch >= 9 && ch <= 13) || ch == 32; }

// Decides what the ALPHA style lets in. It looks at single UTF-16 units, and surrogate halves lie
// between the ranges ending at 55203 and starting at 63744, so a character that needs two units is
// refused by that style.
bool IsLetter(char16_t ch) {
    struct Range {
        char16_t first, last;
    };
    // Both ends of a range are included.
    static constexpr Range LETTERS[] = {{65, 90},       {97, 122},      {192, 383},     {913, 1119},
                                        {12353, 12436}, {12449, 12542}, {12549, 12585}, {12593, 12686},
                                        {19968, 40869}, {44032, 55203}, {63744, 64106}, {65313, 65338},
                                        {65345, 65370}};
    for (const Range& r : LETTERS)
        if (ch >= r.first && ch <= r.last)
            return true;
    return false;
}

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
// The four runs of printable ASCII that are neither letters, digits nor the space.
bool IsSymbol(char16_t ch) {
    return (ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126);
}

// Used for the title-case rule, where both case styles are set. Upper and lower case lie 32 apart
// in ASCII and in the Latin-1 letters, so 233 (é) becomes 201 (É); the pair 338 and 339 is
// adjacent and needs its own line. Anything else comes back unchanged.
char16_t ToUpper(char16_t ch) {
    if ((ch >= u'a' && ch <= u'z') || (ch >= 224 && ch <= 246) || (ch >= 249 && ch <= 253))
        return static_cast<char16_t>(ch - 32);
    return ch == 339 ? char16_t{338} : ch;
}
char16_t ToLower(char16_t ch) {
    if ((ch >= u'A' && ch <= u'Z') || (ch >= 192 && ch <= 214) || (ch >= 217 && ch <= 221))
        return static_cast<char16_t>(ch + 32);
    return ch == 338 ? char16_t{339} : ch;
}

// The size without a terminator, so callers that compare with m_maxByteCountUtf8, which does count
// it, add 1 themselves.
unsigned Utf8Bytes(const char16_t* text, unsigned count) {
    // StrCalcUtf8Bytes counts one terminator.
    return count ? StrCalcUtf8Bytes(text, count) - 1 : 0;
}

// One private-use character in m_text that shows as a longer text. The caret steps over it and
// deletion removes it as one character, while drawing, measuring and copying use the display text.
// The coded source is kept because it is decoded again when the language changes.
struct Impostor {
    char16_t token;
    TArray<char16_t> source{128};   // coded text, zero-terminated
    TArray<char16_t> display{128};  // zero-terminated
};

// The single-line box and the base of the multi-line one. An edit changes m_text and m_selection,
// runs Limit() to bring both back within the rules, then calls Redraw() and, for the user's edits,
// Notify(). The owner may destroy the box while it handles a notice, so code that goes on after
// one asks FrameIsValid() before it touches a member.
class CtlEdit {
public:
    explicit CtlEdit(uint32_t frameId, uint32_t styles) : m_frameId(frameId), m_styles(styles) {
        // m_text holds its terminating zero from the start. Length() is Count() - 1, so an array
        // without the zero would make an empty box look about four billion characters long.
        m_text.Add(0);
        m_osk = InputOskGet();
    }
    // Virtual because ClassMsg() deletes either kind of box through a CtlEdit pointer.
    virtual ~CtlEdit() = default;

    // ---- messages ----
    [[gnu::noinline]] void OnMsg(const FrameMsgHeader* hdr, void* in, void* out);
    // Takes the low 16 bits of the key code as one UTF-16 unit. CtlEditProc calls this directly
    // for character messages and so skips the switch in OnMsg().
    void OnChar(const FrameKeyRecord* key) { Type(static_cast<char16_t>(key->code & 0xFFFF)); }

    uint32_t m_flags = FLAG_BLINK_ON;
    uint32_t m_frameId;
    // cursorIndex is the caret and selectionIndex the fixed end of the selection; either may be
    // the larger one, and equal values mean that nothing is selected. Both are indices into m_text
    // from 0 to Length().
    CtlEditSelection m_selection{0, 0};
    // The x at which the text starts inside the box. It equals the indent when the text fits and
    // goes down, below zero if need be, as a long text scrolls left. BuildContent() updates it and
    // HitTest() relies on the value of the last drawing.
    float m_scrollX = 0;
    // Counts the terminating zero: a limit of 5 allows four characters.
    uint32_t m_maxCharCount = 0xFFFF;
    // Counts the terminator's byte as well. The initial value means no byte limit, which is why
    // the message that sets a limit refuses that value.
    uint32_t m_maxByteCountUtf8 = UNINITALIZED_UTF8_MAX_BYTE_COUNT;
    TArray<char16_t> m_text{128};
    // Two strings in one array: the coded hint with its zero, then the decoded hint with its zero.
    // Reading from the start therefore gives the coded text, and reading from m_hintDecodedStart
    // the text to show.
    TArray<char16_t> m_hint{128};
    // All bits set means no decoded hint yet, and HintShows() is false until Decoded() fills it
    // in.
    uint32_t m_hintDecodedStart = 0xFFFFFFFFu;
    // Where the left button went down; MouseMove() measures the drag distance from here.
    Coord2f m_pressPoint{0, 0};
    // One code per character of m_text, 0 for none. The array may be shorter or longer than the
    // text, so drawing stops at the smaller of the two.
    TArray<uint32_t> m_highlights{64};
    int32_t m_font = -1;
    // Gets the character with its neighbours and returns the character to use, or 0 to refuse it.
    CtlEditFilter m_filter = nullptr;
    // The box owns these. DropImpostors() frees those whose token has left the text and Destroy()
    // frees the rest.
    TArray<Impostor*> m_impostors{8};
    // Tokens are handed out in rising order and not reused, so a token the owner still remembers
    // cannot come to mean a later impostor in the same box. The private-use range is thus also the
    // limit on how many one box can take in its life.
    char16_t m_nextToken = CHAR_PRIVATE_USE_MIN;
    // The clauses of the latest composition, as index ranges into m_text with an attribute. Each
    // composition record replaces them.
    TArray<CtlEditImeRun> m_imeAttributes{21};
    // The caret's place in box coordinates as of the last drawing; PlaceImeWindows() puts the
    // reading and candidate windows there.
    Coord2f m_imeWindowPos{0, 0};
    // Nonzero makes the box reserve room at its left for the indicator, 1.5 line heights, and lets
    // ImeComposition() accept records. ImeStatus() sets it and EndIme() clears it.
    uint32_t m_imeIndicator = 0;
    // The value InputOsk::Open() returned. Nonzero means that a keyboard session runs, which keeps
    // Pad() from opening a second one and lets Timer() poll for the end.
    uintptr_t m_oskOpen = 0;
    InputOsk* m_osk = nullptr;
    uint32_t m_styles;

    void Destroy();

protected:
    // ---- the class slots a multi-line box replaces ----
    virtual uint32_t HitTest(Coord2f point) const;
    virtual void SetResetOnSetText(bool reset) { (void)reset; }
    virtual void SetText(const char16_t* text);
    virtual void BuildContent(const FrameContentRecord* record);
    virtual void Created() { FrameSetScrollPos(m_frameId, Coord2f{0, 0}); }
    virtual void Key(const FrameKeyRecord& key);
    virtual void Wheel(const FrameMouseRecord* wheel) { (void)wheel; }
    virtual void ChildNotify(const FrameNotifyRecord* record) { (void)record; }
    virtual void Arrange();

    // True when at least one of the given bits is set, not only when all are. Filter() and
    // TypingRule() pass several styles at once and count on this.
    bool Style(uint32_t bits) const { return (m_styles & bits) != 0; }
    bool ReadOnly() const { return (m_flags & FLAG_READ_ONLY) != 0; }
    bool Composing() const { return (m_flags & FLAG_COMPOSING) != 0; }
    uint32_t Length() const { return m_text.Count() - 1; }
    uint32_t SelLo() const { return std::min(m_selection.cursorIndex, m_selection.selectionIndex); }
    uint32_t SelHi() const { return std::max(m_selection.cursorIndex, m_selection.selectionIndex); }
    // The hint gives way as soon as there is text or a composition. While it shows, every index
    // into the text maps to display position 0, because the hint is not text the caret can enter.
    bool HintShows() const {
        return Length() == 0 && !Composing() && m_hintDecodedStart != 0xFFFFFFFFu;
    }
    bool IsImeTarget() const { return s_imeTarget == m_frameId; }
    // The styles that change or refuse a character on its way in.
    static constexpr uint32_t FILTER_STYLES = CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE |
                                              CTL_EDIT_STYLE_NO_NEWLINE | CTL_EDIT_STYLE_NO_WHITESPACE |
                                              CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA |
                                              CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_SYMBOLS;
    // With these styles a character's result can depend on its neighbours, or a case has to hold
    // throughout, so Limit() filters the whole text again after every edit. With both case styles,
    // a space put after the b of "Abcd" gives "Ab Cd": the c now follows whitespace and becomes a
    // capital.
    bool TypingRule() const {
        return Style(CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE);
    }
    // Returns null for an ordinary character and for a private-use one that has no live impostor.
    Impostor* FindImpostor(char16_t token) {
        for (Impostor* imp : m_impostors)
            if (imp->token == token)
                return imp;
        return nullptr;
    }

    // Asks for a new measure along with the new drawing, because the native size that Measure()
    // reports comes from the displayed text.
    void Redraw() {
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
    void Notify(uint32_t id, uint32_t value = 0) { FrameNotify(m_frameId, id, value, nullptr); }

    // ---- filtering and limits ----
    char16_t Filter(char16_t ch, char16_t prev, char16_t next) const;
    uint32_t Room() const;
    void Limit(bool refilter, bool tellIme);
    void Refilter();
    void TellIme();
    void TellImeSelection();
    void DropImpostors();

    // ---- editing ----
    void Type(char16_t ch);
    bool Insert(const char16_t* text, uint32_t length);
    void DeleteRange(uint32_t lo, uint32_t hi);
    // Closes the gap by moving the tail down, terminating zero included. For "abcd" with lo 1 and
    // hi 3, the two units "d" and zero move to index 1, and the count goes from 5 to 3. The
    // selection is left alone, so the caller has to set it afterwards.
    void RemoveRange(uint32_t lo, uint32_t hi) {
        if (hi > lo)
            m_text.Move(lo, hi, m_text.Count() - hi), m_text.SetCount(m_text.Count() - (hi - lo));
    }
    void Copy();
    void Paste();
    uint32_t NextWordStart(uint32_t i) const;
    uint32_t PrevWordStart(int64_t i) const;

    // ---- display ----
    void BuildDisplay(TArray<char16_t>* display, TArray<uint32_t>* offsets) const;
    float MeasureWidth(const char16_t* text, uint32_t count) const;
    void Fill(const FrameContentFillRecord* record);
    void Measure(FrameMeasureRecord* record) const;

    // ---- focus, mouse, timers ----
    void Focus(bool gained);
    void MouseDown(const FrameMouseRecord* mouse);
    void MouseMove(const FrameMouseRecord* mouse);
    void Timer(const FrameTimerRecord* timer);
    void Pad(const FramePadRecord* pad);
    void RefreshCapsWarning();
    void FadeCapsWarning();

    // ---- input method ----
    void EndComposition();
    void ActivateIme();
    void EndIme();
    void ImeStatus(const uint32_t* record);
    void ImeComposition(const FrameImeCompositionRecord* record);
    void ImeSelection(const FrameImeSelectionRecord* record);
    void PlaceImeWindows();
    // Starts with the standard procedures and lets the class above replace them by answering the
    // query; what it does not touch stays standard.
    CtlEditChildProcs ChildProcs() {
        CtlEditChildProcs procs{CtlImeCandProc, CtlImeReadingProc, CtlScrollLookProc};
        FrameSendMsg(m_frameId, CTL_EDIT_MSG_QUERY_CHILD_PROCS, nullptr, &procs);
        return procs;
    }

    // ---- hint and decoding ----
    void SetHint(const char16_t* coded);
    void Decoded(const FrameTextDecodedRecord* record);
    void LanguageChanged();
};

// Passes one character through the rules and returns what to store, or 0 to drop it. prev is the
// character before it as already filtered, 0 at the start of the text, and next is the one after
// it, not yet filtered. Refilter() and Type() both go through here, so typing and pasting meet the
// same rules.
char16_t CtlEdit::Filter(char16_t ch, char16_t prev, char16_t next) const {
    // Private-use characters are the box's impostor tokens: one that comes
    // in from outside (typed, pasted, an input method, or a removed
    // impostor's left over) would pass for a token, so it goes.
    if (ch >= CHAR_PRIVATE_USE_MIN && ch <= CHAR_PRIVATE_USE_MAX)
        return 0;
    // A control character turns into a space instead of vanishing, so a tab or a pasted line break
    // still separates two words in a single-line box. The rules below may yet refuse that space.
    if (ch < 32 || ch == 127) {
        if (!(ch == u'\n' && Style(CTL_EDIT_STYLE_MULTILINE)))
            ch = u' ';
    }
    // A box with no rules of its own takes the character as it is.
    if (!m_filter && !(m_styles & FILTER_STYLES))
        return ch;
    // The owner's filter runs before the styles, so whatever character it returns must still pass
    // the case and class rules.
    if (m_filter) {
        ch = m_filter(ch, prev, next);
        if (!ch)
            return 0;
    }
    // One case bit alone forces that case on ASCII letters. Both together mean title case: a
    // capital at the start of the text and after whitespace, small letters elsewhere, by way of
    // ToUpper() and ToLower().
    const uint32_t caseBits = m_styles & (CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE);
    if (caseBits == CTL_EDIT_STYLE_LOWERCASE) {
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch + 32);
    } else if (caseBits == CTL_EDIT_STYLE_UPPERCASE) {
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - 32);
    } else if (caseBits) {
        ch = (prev == 0 || IsWhite(prev)) ? ToUpper(ch) : ToLower(ch);
    }
    if (ch == u'\n' && Style(CTL_EDIT_STYLE_NO_NEWLINE))
        return 0;
    if (IsWhite(ch)) {
        if (Style(CTL_EDIT_STYLE_NO_WHITESPACE))
            return 0;
        // Allows one space between words. Whitespace is refused at the start and next to other
        // whitespace, and a line break that passes becomes a space. A space at the end is
        // accepted, since next is then the zero; without that no second word could be typed. The
        // text getters leave such a last space out.
        if (Style(CTL_EDIT_STYLE_MULTIWORD)) {
            if (prev == 0 || IsWhite(prev) || IsWhite(next))
                return 0;
            // Returns at once because a space is no letter, digit or symbol and the class test
            // below would refuse it.
            return u' ';
        }
    }
    // The class styles add up: with ALPHA and NUMERIC both letters and digits pass. Once one of
    // them is set, plain whitespace fails here unless MULTIWORD has let it through above.
    if (Style(CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_SYMBOLS)) {
        const bool ok = (Style(CTL_EDIT_STYLE_ALPHA) && IsLetter(ch)) ||
                        (Style(CTL_EDIT_STYLE_NUMERIC) && IsDigit(ch)) ||
                        (Style(CTL_EDIT_STYLE_SYMBOLS) && IsSymbol(ch));
        if (!ok)
            return 0;
    }
    return ch;
}

// How many characters fit in place of the selection. With a limit of 10, "hello" in the box (6
// with its zero) and two characters selected, it is 2 + 10 - 6 = 6: three stay, six come, and the
// zero makes ten. The sum is signed because text over its limit would otherwise wrap to a huge
// room.
uint32_t CtlEdit::Room() const {
    const uint32_t s = SelHi() - SelLo();
    const int64_t chars = int64_t{s} + m_maxCharCount - m_text.Count();
    int64_t room = chars;
    if (m_maxByteCountUtf8 != UNINITALIZED_UTF8_MAX_BYTE_COUNT) {
        // The bytes the selection would free plus those still unused. The result is taken as a
        // number of characters, as if each needed one byte, so it is an upper bound; Insert() and
        // Limit() then trim by the real byte count.
        const int64_t bytes = int64_t{Utf8Bytes(m_text.Data() + SelLo(), s)} + m_maxByteCountUtf8 -
                              StrCalcUtf8Bytes(m_text.Data(), m_text.Count());
        room = std::min(room, bytes);
    }
    return room > 0 ? static_cast<uint32_t>(room) : 0;
}

// Runs Filter() over the whole text in place. kept does not pass i, so writing does not overwrite
// a character that is still to be read. In a MULTIWORD box "a  b" loses its first space, whose
// next is white, and keeps the second, whose prev is "a" and next is "b".
void CtlEdit::Refilter() {
    const uint32_t length = Length();
    uint32_t cursor = m_selection.cursorIndex, anchor = m_selection.selectionIndex;
    uint32_t kept = 0;
    char16_t prev = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char16_t ch = m_text[i];
        const char16_t next = m_text[i + 1];
        // A live impostor token stands for text the caller chose: it is kept as it is.
        const char16_t out = FindImpostor(ch) ? ch : Filter(ch, prev, next);
        if (!out) {
            // Each end of the selection moves back once for every character dropped before it. The
            // comparison uses the old indices in m_selection, which stay unchanged until the loop
            // is over; comparing with the moving copies would miscount.
            if (i < m_selection.cursorIndex)
                --cursor;
            if (i < m_selection.selectionIndex)
                --anchor;
            continue;
        }
        // prev is the stored character and not the one read, so the next rule sees the text as it
        // will be.
        m_text[kept++] = out;
        prev = out;
    }
    m_text[kept] = 0;
    m_text.SetCount(kept + 1);
    m_selection = CtlEditSelection{cursor, anchor};
}

// Brings m_text back within all the rules and must run after every change to it. refilter forces a
// filter pass even without a typing rule, and tellIme passes the text on even if nothing was cut
// here. A composition is not filtered, because its text still belongs to the input method.
void CtlEdit::Limit(bool refilter, bool tellIme) {
    const uint32_t before = m_text.Count();
    bool refiltered = false;
    if (!Composing() && (refilter || TypingRule())) {
        Refilter();
        refiltered = true;
    }
    uint32_t count = m_text.Count();
    // During a composition the selected characters are not counted against the character limit.
    if (Composing())
        count -= std::min(count, SelHi() - SelLo());
    if (count > m_maxCharCount) {
        // Keeps the limit minus one characters and puts the zero back. With a limit of 5, "abcdef"
        // becomes "abcd". The limit must be at least 1 or the subtraction would wrap; the message
        // that sets it asserts this.
        m_text.SetCount(m_maxCharCount - 1);
        m_text.Add(0);
    }
    if (m_maxByteCountUtf8 != UNINITALIZED_UTF8_MAX_BYTE_COUNT) {
        for (;;) {
            const uint32_t bytes = StrCalcUtf8Bytes(m_text.Data(), m_text.Count());
            if (bytes <= m_maxByteCountUtf8 || Length() == 0)
                break;
            // One UTF-16 unit takes at most three UTF-8 bytes, so a third of the excess, rounded
            // up, is the fewest characters that could be enough and the cut does not go too far.
            // With 16 bytes against a limit of 10 and plain ASCII at the end, the rounds drop 2,
            // 2, 1 and 1 characters.
            const uint32_t drop = std::min(std::max<uint32_t>(1, (bytes - m_maxByteCountUtf8 + 2) / 3), Length());
            m_text.SetCount(m_text.Count() - 1 - drop);
            m_text.Add(0);
        }
    }
    // Compares lengths only; a pass that changed characters without changing their number is
    // covered by refiltered.
    const bool changed = m_text.Count() != before;
    if (changed) {
        m_selection.cursorIndex = std::min(m_selection.cursorIndex, Length());
        m_selection.selectionIndex = std::min(m_selection.selectionIndex, Length());
    }
    if (changed || refiltered || tellIme)
        TellIme();
    // Comes last because the cuts above may have removed tokens, and because its notice gives
    // control to the owner.
    DropImpostors();
}

// Hands over the text with its terminating zero, then the selection, whose indices refer to that
// text. It stays silent while composing: the text then came from the input method in the first
// place.
void CtlEdit::TellIme() {
    if (!IsImeTarget() || !Style(CTL_EDIT_STYLE_ENABLE_IME) || Composing())
        return;
    ImeSetText(m_text.Data(), m_text.Count());
    TellImeSelection();
}

// Enough when only the caret or the selection moved; the input method must already have the
// current text, since the indices refer to it.
void CtlEdit::TellImeSelection() {
    if (!IsImeTarget() || !Style(CTL_EDIT_STYLE_ENABLE_IME) || Composing())
        return;
    ImeSetSelection(static_cast<int32_t>(m_selection.cursorIndex), m_selection.cursorIndex,
                    m_selection.selectionIndex);
}

// Frees each impostor whose token is no longer in the text and tells the owner. It walks backwards
// so that RemoveAt() does not shift entries still to be visited.
void CtlEdit::DropImpostors() {
    for (unsigned i = m_impostors.Count(); i-- > 0;) {
        Impostor* imp = m_impostors[i];
        if (std::find(m_text.begin(), m_text.end() - 1, imp->token) != m_text.end() - 1)
            continue;
        // Copied because the notice needs the token after the impostor has been freed.
        const char16_t token = imp->token;
        m_impostors.RemoveAt(i);
        MemDelete(imp);
        Notify(CTL_EDIT_NOTIFY_IMPOSTOR_REMOVED, token);
        // If the owner destroyed the box in reply, m_impostors is gone with it and the loop must
        // not go on.
        if (!FrameIsValid(m_frameId))
            return;
    }
}

// Asks the input method to finish with the text as composed. It does not clear FLAG_COMPOSING
// itself: that happens when a composition record arrives with its composing word at 0, or in
// EndIme().
void CtlEdit::EndComposition() {
    if (IsImeTarget() && (m_flags & FLAG_IME_ACTIVE) && Composing())
        CtlImeRequest(CTL_IME_REQ_COMPLETE, 0, 0);
}

// Replaces the selection by one typed character. Everything that can refuse it comes before the
// first change, so a refused key leaves the text and the selection as they were.
void CtlEdit::Type(char16_t ch) {
    if (ReadOnly())
        return;
    if (Style(CTL_EDIT_STYLE_PASSWORD))
        FadeCapsWarning();
    if (!Room())
        return;
    const uint32_t lo = SelLo(), hi = SelHi();
    // The neighbours are those the character will have once the selection is gone: the one before
    // its low end, or 0 at the start, and the one at its high end, which is the zero at the end of
    // the text.
    const char16_t prev = lo ? m_text[lo - 1] : char16_t{0};
    const char16_t next = m_text[hi];
    const char16_t out = Filter(ch, prev, next);
    if (!out)
        return;
    // Must come before the text is touched, since finishing a composition concerns the text the
    // input method holds.
    EndComposition();
    RemoveRange(lo, hi);
    m_text.InsertAt(lo) = out;
    m_selection = CtlEditSelection{lo + 1, lo + 1};
    // Room() left space for one character: with no rule to apply again,
    // no byte limit and no impostor to look for, the limits hold as they are.
    if (Composing() || TypingRule() || m_maxByteCountUtf8 != UNINITALIZED_UTF8_MAX_BYTE_COUNT ||
        m_impostors.Count() || m_text.Count() > m_maxCharCount)
        Limit(false, true);
    else
        TellIme();
    Redraw();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

// Replaces the selection by as much of the text as fits. False means that nothing was changed;
// true does not promise that a character went in, because the filter may drop them all. No change
// notice is sent from here: Paste() sends one itself and the insert message sends none.
bool CtlEdit::Insert(const char16_t* text, uint32_t length) {
    const uint32_t room = Room();
    if (ReadOnly() || Style(CTL_EDIT_STYLE_NO_INSERT) || !room)
        return false;
    EndComposition();
    const uint32_t lo = SelLo();
    RemoveRange(lo, SelHi());
    m_selection = CtlEditSelection{lo, lo};
    uint32_t part = std::min(length, room);
    if (m_maxByteCountUtf8 != UNINITALIZED_UTF8_MAX_BYTE_COUNT) {
        const uint32_t have = Utf8Bytes(m_text.Data(), Length());
        for (;;) {
            // The selection has already been removed, so have counts just the text that stays; the
            // 1 is for the terminator.
            const uint32_t bytes = have + Utf8Bytes(text, part) + 1;
            if (bytes <= m_maxByteCountUtf8 || !part)
                break;
            // The drop cannot exceed part: the text that stays was within the limit, so the excess
            // is at most the bytes of the new part, and no unit has more than three. The minimum
            // of 1 keeps the loop going when the excess is only one or two bytes.
            const uint32_t drop = std::max<uint32_t>(1, (bytes - m_maxByteCountUtf8) / 3);
            ASSERTMSG(drop <= part, "minToDelete <= pasteLen");
            part -= drop;
        }
    }
    // The tail includes the terminating zero. For "ad" with lo 1 and two new characters the count
    // grows from 3 to 5, "d" and the zero move to index 3, and the new characters fill 1 and 2.
    const uint32_t tail = m_text.Count() - lo;
    m_text.SetCount(m_text.Count() + part);
    m_text.Move(lo + part, lo, tail);
    MemCopy(m_text.Data() + lo, text, part * sizeof(char16_t));
    m_selection = CtlEditSelection{lo + part, lo + part};
    // The inserted characters are still raw here. Filtering the whole text takes care of them and
    // of their effect on what follows, and moves the caret back for each one dropped before it.
    Limit(true, true);
    Redraw();
    return true;
}

// Removes a range for the deletion keys and leaves the caret at its start. Limit() is needed even
// though the text only got shorter: taking "b" out of "a b c" in a MULTIWORD box leaves two
// spaces, and the filter pass removes one.
void CtlEdit::DeleteRange(uint32_t lo, uint32_t hi) {
    RemoveRange(lo, hi);
    m_selection = CtlEditSelection{lo, lo};
    Limit(false, true);
    Redraw();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

// Replaces everything, in a read-only box too, and puts the caret at the end. The caret is set
// before Limit() so that filtering and cutting move it along with the text. The owner gets no
// change notice for a text it set itself.
void CtlEdit::SetText(const char16_t* text) {
    ASSERTMSG(text, "text");
    EndComposition();
    m_text.Assign(text, StrLen(text));
    m_text.Add(0);
    m_selection = CtlEditSelection{Length(), Length()};
    Limit(true, true);
    Redraw();
}

// Skips the rest of the current word and then the whitespace after it: from 0 in "ab  cd" the
// result is 4. At or past the end it gives Length().
uint32_t CtlEdit::NextWordStart(uint32_t i) const {
    const uint32_t length = Length();
    i = std::min(i, length);
    while (i < length && !IsWhite(m_text[i]))
        ++i;
    while (i < length && IsWhite(m_text[i]))
        ++i;
    return i;
}

// Steps back over whitespace and then to the start of the word found there. Callers pass the caret
// minus one so that a caret at a word's start reaches the word before: in "ab cd" a caret at 3
// passes 2, steps onto "b" and ends at 0. The wide signed type lets that subtraction go below
// zero.
uint32_t CtlEdit::PrevWordStart(int64_t from) const {
    if (from <= 0)
        return 0;
    uint32_t i = static_cast<uint32_t>(std::min<int64_t>(from, Length()));
    // An index at the end of the text has no character, so it first moves back onto the last one.
    while (i > 0 && (i >= Length() || IsWhite(m_text[i])))
        --i;
    while (i > 0 && !IsWhite(m_text[i - 1]))
        --i;
    return i;
}

// Puts the selection on the clipboard with each impostor written out as its display text, since
// its token means nothing outside this box. A password box copies nothing, and an empty selection
// leaves the clipboard as it is.
void CtlEdit::Copy() {
    if (Style(CTL_EDIT_STYLE_PASSWORD) || SelLo() == SelHi())
        return;
    TArray<char16_t> out(128);
    for (uint32_t i = SelLo(); i < SelHi(); ++i) {
        const char16_t ch = m_text[i];
        const Impostor* imp = ch >= CHAR_PRIVATE_USE_MIN && ch <= CHAR_PRIVATE_USE_MAX ? FindImpostor(ch) : nullptr;
        if (imp) {
            for (unsigned k = 0; k + 1 < imp->display.Count(); ++k)
                out.Add(imp->display[k]);
        } else {
            out.Add(ch);
        }
    }
    out.Add(0);
    ClipboardSetText(out.Data());
}

void CtlEdit::Paste() {
    TArray<char16_t> clip(128);
    ClipboardGetText(Room() + 1, &clip);
    const uint32_t before = m_text.Count();
    // The old text is kept so that the owner is told only about a real change. Pasting a word over
    // an equal word, or characters that the filter all drops at an empty selection, gives the same
    // text and no notice. The lengths are compared first, so std::equal runs over arrays of one
    // length.
    const TArray<char16_t> old = m_text;
    if (Insert(clip.Data(), StrLen(clip.Data())) &&
        (m_text.Count() != before || !std::equal(old.begin(), old.end(), m_text.begin())))
        Notify(CTL_EDIT_NOTIFY_CHANGED);
}

// Handles the keys that edit, move or are passed on to the owner; characters arrive separately
// through Type(). Keys held with Alt are left alone.
void CtlEdit::Key(const FrameKeyRecord& key) {
    if (key.modifiers & MOD_ALT)
        return;
    const bool ctrl = (key.modifiers & MOD_CTRL) != 0;
    const bool shift = (key.modifiers & MOD_SHIFT) != 0;
    const uint32_t length = Length();
    // A reference into m_selection: assigning to caret moves the real caret, while length and
    // hasSelection keep their values from before the key.
    uint32_t& caret = m_selection.cursorIndex;
    const bool hasSelection = SelLo() != SelHi();
    bool moved = false;
    switch (key.code) {
    case INPUT_KEY_BACKSPACE:
    case INPUT_KEY_DELETE: {
        const bool back = key.code == INPUT_KEY_BACKSPACE;
        if (ReadOnly())
            return;
        if (ctrl && hasSelection) {
            // A word deletion over a selection deletes nothing, but still
            // re-limits the text and tells the owner.
            Limit(false, true);
            Redraw();
            Notify(CTL_EDIT_NOTIFY_CHANGED);
            return;
        }
        if (hasSelection) {
            DeleteRange(SelLo(), SelHi());
            return;
        }
        // Nothing lies before or after the caret in that direction, so nothing is deleted and no
        // notice goes out.
        if (back ? caret == 0 : caret == length)
            return;
        // Ctrl deletes by words. In "ab cd" with the caret at 3, Ctrl+Backspace looks from 2,
        // finds the word start at 0 and deletes 0 to 3, leaving "cd".
        if (ctrl)
            back ? DeleteRange(PrevWordStart(int64_t{caret} - 1), caret) : DeleteRange(caret, NextWordStart(caret + 1));
        else
            back ? DeleteRange(caret - 1, caret) : DeleteRange(caret, caret + 1);
        return;
    }
    case INPUT_KEY_LEFT:
    case INPUT_KEY_RIGHT: {
        const bool left = key.code == INPUT_KEY_LEFT;
        if (ctrl) {
            if (left ? caret == 0 : caret == length)
                return;
            caret = left ? PrevWordStart(int64_t{caret} - 1) : NextWordStart(caret + 1);
        } else if (!shift && hasSelection) {
            // Without Shift an arrow first drops the selection: the caret goes to that side of it
            // and not one character further.
            caret = left ? SelLo() : SelHi();
        } else {
            if (left ? caret == 0 : caret == length)
                return;
            caret = left ? caret - 1 : caret + 1;
        }
        moved = true;
        break;
    }
    case KEY_HOME:
    case KEY_END:
        caret = (key.code == KEY_HOME || HintShows()) ? 0 : length;
        moved = true;
        break;
    case INPUT_KEY_ENTER:
    case INPUT_KEY_KEYPAD_ENTER:
        Notify(CTL_EDIT_NOTIFY_ENTER);
        return;
    case INPUT_KEY_ESCAPE:
        Notify(CTL_EDIT_NOTIFY_ESCAPE);
        return;
    case INPUT_KEY_TAB:
        Notify(CTL_EDIT_NOTIFY_TAB, shift ? 1 : 0);
        return;
    case INPUT_KEY_UP:
        Notify(CTL_EDIT_NOTIFY_UP);
        return;
    case INPUT_KEY_DOWN:
        Notify(CTL_EDIT_NOTIFY_DOWN);
        return;
    case INPUT_KEY_CAPS_LOCK:
        RefreshCapsWarning();
        Redraw();
        return;
    // Puts the caret at the end and the fixed end at 0, so that Shift with an arrow then shrinks
    // the selection from its right side.
    case KEY_A:
        if (!ctrl)
            return;
        m_selection = CtlEditSelection{length, 0};
        Redraw();
        TellImeSelection();
        return;
    case KEY_C:
        if (ctrl)
            Copy();
        return;
    case KEY_V:
        if (ctrl)
            Paste();
        return;
    // In a password box Copy() does nothing, so there the key only deletes the selection.
    case KEY_X:
        if (!ctrl || ReadOnly())
            return;
        Copy();
        if (hasSelection)
            DeleteRange(SelLo(), SelHi());
        return;
    default:
        return;
    }
    if (moved) {
        // With Shift the fixed end stays behind and the selection grows or shrinks; without it
        // both ends meet at the caret.
        if (!shift)
            m_selection.selectionIndex = caret;
        Redraw();
        TellImeSelection();
    }
}

// ---- display ----

void CtlEdit::BuildDisplay(TArray<char16_t>* display, TArray<uint32_t>* offsets) const {
    display->Clear();
    if (offsets)
        offsets->Clear();
    if (HintShows()) {
        const char16_t* hint = m_hint.Data() + m_hintDecodedStart;
        display->Assign(hint, StrLen(hint));
        if (offsets)
            offsets->Add(0);
        display->Add(0);
        return;
    }
    const uint32_t length = Length();
    for (uint32_t i = 0; i < length; ++i) {
        if (offsets)
            offsets->Add(display->Count());
        const char16_t ch = m_text[i];
        // One star per character of m_text, impostors included, so display and text indices are
        // equal in a password box.
        if (Style(CTL_EDIT_STYLE_PASSWORD)) {
            display->Add(u'*');
            continue;
        }
        const Impostor* imp = (ch >= CHAR_PRIVATE_USE_MIN && ch <= CHAR_PRIVATE_USE_MAX)
                                  ? const_cast<CtlEdit*>(this)->FindImpostor(ch)
                                  : nullptr;
        if (imp) {
            for (unsigned k = 0; k + 1 < imp->display.Count(); ++k)
                display->Add(imp->display[k]);
        } else {
            display->Add(ch);
        }
    }
    if (offsets)
        offsets->Add(display->Count());
    display->Add(0);
}

// The width of the first count units on one line. The rectangle gets a height of at least 1 in
// case the font reports none.
float CtlEdit::MeasureWidth(const char16_t* text, uint32_t count) const {
    if (!count)
        return 0;
    const float h = FrameGetFontHeight(m_font);
    return FrameMeasureText(m_frameId, text, count, Rect2f{0, 0, SINGLE_LINE_WIDTH, h > 0 ? h : 1},
                            FRAME_TEXT_SINGLE_LINE, m_font, 0, nullptr)
        .x;
}

// Returns the character boundary nearest to the point. It lays the text out the way BuildContent()
// draws it, with the same display string and the scroll offset last drawn.
uint32_t CtlEdit::HitTest(Coord2f point) const {
    float x = point.x;
    if (HintShows())
        return 0;
    TArray<char16_t> display(128);
    TArray<uint32_t> offsets(64);
    BuildDisplay(&display, &offsets);
    x -= m_scrollX;
    const uint32_t length = Length();
    if (x <= 0)
        return 0;
    if (x > FrameGetSize(m_frameId).x)
        return length;
    for (uint32_t i = 0; i < length; ++i) {
        // Measures the text up to each side of the character. If it spans 10 to 20, an x of 14
        // gives the index before it and 16 the one after it; the exact middle goes to the one
        // before.
        const float left = MeasureWidth(display.Data(), offsets[i]);
        const float right = MeasureWidth(display.Data(), offsets[i + 1]);
        if (x < right)
            return (x - left > right - x) ? i + 1 : i;
    }
    return length;
}

// Redraws the box: it settles the scroll offset so that the caret is in view, sends the text, then
// asks for the fills of selection, caret, indicator, highlights and composition clauses. The
// scroll offset has to come first because every x below includes it.
void CtlEdit::BuildContent(const FrameContentRecord* record) {
    const float width = record->size.x, height = record->size.y;
    TArray<char16_t> display(128);
    TArray<uint32_t> offsets(64);
    BuildDisplay(&display, &offsets);
    const bool hint = HintShows();
    const uint32_t displayLength = display.Count() - 1;
    auto toDisplay = [&](uint32_t logical) {
        return hint ? 0 : offsets[std::min(logical, static_cast<uint32_t>(offsets.Count() - 1))];
    };

    uint32_t caret = m_selection.cursorIndex, anchor = m_selection.selectionIndex;
    // primary and secondary are the two places the scrolling keeps in view. Normally both are the
    // caret; in a composition that has runs with attribute 1 or 3 they are the start of the first
    // such run and the end of the last.
    uint32_t primary = caret, secondary = caret;
    bool targetClause = false;
    const bool reversed = Composing() && (m_flags & FLAG_IME_REVERSED);
    if (Composing()) {
        bool first = true;
        for (const CtlEditImeRun& run : m_imeAttributes) {
            if (run.attribute != 1 && run.attribute != 3)
                continue;
            if (first)
                primary = run.start;
            secondary = run.end;
            first = false;
            targetClause = true;
        }
        // For a reversed composition the ends change roles, so the caret is drawn at the
        // selection's other side. The copies are swapped and m_selection is not.
        if (reversed)
            std::swap(caret, anchor);
    }

    const float lineHeight = FrameGetFontHeight(m_font);
    const float indent = m_imeIndicator ? 1.5f * lineHeight : 0;
    const float textWidth = MeasureWidth(display.Data(), displayLength);
    if (width - indent > textWidth) {
        m_scrollX = indent;
    } else {
        // Scrolls in jumps of up to 80 and not by the exact distance, so typing at the edge does
        // not move the text on every character. In a box 200 wide, a caret at 230 needs ceil(30 /
        // 80) = 1 jump and ends at 150. The second point is tested with the offset the first one
        // left.
        const float step = std::min(80.0f, width);
        for (uint32_t point : {primary, secondary}) {
            const float x = MeasureWidth(display.Data(), toDisplay(point)) + m_scrollX;
            if (step > 0 && x > width)
                m_scrollX -= step * std::ceil((x - width) / step);
            else if (step > 0 && x < indent)
                m_scrollX += step * std::ceil((indent - x) / step);
        }
        // Keeps the end of the text from leaving a gap at the right and the start from moving past
        // the indent. For a box 200 wide and a text of 300, the offset stays between -100 and the
        // indent.
        m_scrollX = std::min(std::max(m_scrollX, width - textWidth), indent);
    }
    // The text is drawn by a message to the box itself, whose own handler adds it as content, so a
    // class above can take the message and draw it in another way. Since foreign code may run, the
    // frame is checked afterwards.
    FrameSendTextMsg(m_frameId, CTL_EDIT_MSG_DRAW_TEXT, display.Data(), displayLength,
                     Rect2f{m_scrollX, 0, width, height}, FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_CENTER_V, 0,
                     hint ? 1 : 0, 0);
    if (!FrameIsValid(m_frameId))
        return;
    auto xOf = [&](uint32_t logical) { return MeasureWidth(display.Data(), toDisplay(logical)) + m_scrollX; };
    const float pixel = FrameGetPixelSize();
    if (FrameHasKeyFocus(m_frameId)) {
        const bool blinkOff = !(m_flags & FLAG_BLINK_ON);
        // In a reversed composition the selection fill blinks along with the caret phase;
        // otherwise it stays on as long as the box has focus.
        if (caret != anchor && !(reversed && blinkOff)) {
            const float a = std::clamp(xOf(std::min(caret, anchor)), 0.0f, width);
            const float b = std::clamp(xOf(std::max(caret, anchor)), 0.0f, width);
            FrameFillContent(m_frameId, 13, 0, Rect2f{a, 0, b, height}, 7);
        }
        // The caret is left out while a target clause exists, since the clause's own fill marks
        // the place, and also while the application's window is inactive.
        if (!ReadOnly() && FrameIsWindowActive() && !(Composing() && targetClause) && !blinkOff) {
            // The caret is two pixels wide, so its middle stays one pixel away from either edge.
            // The inner maximum keeps the upper bound from falling below the lower one in a very
            // narrow box, which std::clamp requires.
            const float x = std::clamp(xOf(caret), pixel, std::max(pixel, width - pixel));
            FrameFillContent(m_frameId, 1, 0, Rect2f{x - pixel, 0, x + pixel, height}, 7);
        }
    }
    if (m_imeIndicator) {
        const float side = std::max(lineHeight, 16 * pixel);
        const float y0 = (height - side) / 2;
        FrameFillContent(m_frameId, 12, 0, Rect2f{1, y0, 1 + side, y0 + side}, 9);
        // Drawing is where the caret's x is known, so the input method's windows are moved from
        // here.
        m_imeWindowPos = Coord2f{xOf(m_selection.cursorIndex), 0};
        PlaceImeWindows();
    }
    auto fillRun = [&](uint32_t start, uint32_t end, uint32_t kind) {
        const float a = std::clamp(xOf(start), 0.0f, width), b = std::clamp(xOf(end), 0.0f, width);
        FrameFillContent(m_frameId, kind, 0, Rect2f{a, 0, b, height}, 4);
    };
    const uint32_t length = Length();
    // Neighbouring characters with the same code share one fill, so codes 1, 1, 0, 2 give a run
    // over 0 to 2 and another over 3 to 4. Translucent fills would otherwise overlap or leave
    // seams between characters.
    for (uint32_t i = 0; i < std::min(m_highlights.Count(), length);) {
        const uint32_t code = m_highlights[i];
        uint32_t j = i + 1;
        while (j < std::min(m_highlights.Count(), length) && m_highlights[j] == code)
            ++j;
        if (code)
            fillRun(i, j, code + 2);
        i = j;
    }
    // The runs are clamped to the text because Limit() may have cut it after they arrived. A run's
    // attribute plus 5 is its fill kind and a highlight's code plus 2 is its own, so attribute 4
    // asks for kind 9.
    for (const CtlEditImeRun& run : m_imeAttributes)
        fillRun(std::min(run.start, length), std::min(run.end, length), run.attribute + 5);
}

// Gives each fill kind from BuildContent() its plain colour. A kind that is not listed draws
// nothing, and that includes 12, the indicator, which is left to a class above.
void CtlEdit::Fill(const FrameContentFillRecord* record) {
    uint32_t color = 0;
    Rect2f rect = record->rect;
    switch (record->kind) {
    case 0:
        color = (FrameHasKeyFocus(m_frameId) && !ReadOnly()) ? 0xFF555555u : 0xFF464646u;
        rect = Rect2f{rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1};
        break;
    case 1: color = 0xFFF0F0F0u; break;
    case 2: ASSERTMSG(false, "kind != 2"); return;
    case 3: color = 0x80FA3232u; break;
    case 5: color = 0x80C8C832u; break;
    case 6: color = 0xFF64C864u; break;
    case 7: color = 0x8064C864u; break;
    case 8: color = 0xFF32C8C8u; break;
    case 9: color = 0x80FA3232u; break;
    case 10: color = 0x4032C8C8u; break;
    case 11: color = 0x40C8C832u; break;
    case 13: color = 0x60A096DCu; break;
    default: return;
    }
    FrameAddContentSolid(m_frameId, rect, color, record->layer);
}

// Measures what is displayed, so a hint, the stars or an impostor's text set the size. An empty
// box asks for a square of one font height so that it does not collapse.
void CtlEdit::Measure(FrameMeasureRecord* record) const {
    TArray<char16_t> display(128);
    BuildDisplay(&display, nullptr);
    const float h = FrameGetFontHeight(m_font);
    if (display.Count() <= 1) {
        *record->nativeSize = Coord2f{h, h};
        return;
    }
    *record->nativeSize = FrameMeasureText(m_frameId, display.Data(), display.Count() - 1,
                                           Rect2f{0, 0, SINGLE_LINE_WIDTH, h > 0 ? h : 1}, FRAME_TEXT_SINGLE_LINE,
                                           m_font, 0, nullptr);
}

// The caps warning lies outside the box, to its left with a gap of 16. The input method's windows
// are placed here too, because opening one asks for a new arrange.
void CtlEdit::Arrange() {
    if (const uint32_t warning = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING)) {
        const Coord2f size = FrameMeasure(warning, Coord2f{200, SIZE_LIMIT});
        FrameSetPosSize(warning, Coord2f{-size.x - 16, -size.y}, size);
    }
    PlaceImeWindows();
}

// ---- focus, mouse, timers ----

void CtlEdit::Focus(bool gained) {
    if (gained) {
        // Has to be set before ActivateIme(), because TellIme() stays silent for a box that is not
        // the target.
        s_imeTarget = m_frameId;
        RefreshCapsWarning();
        // Selects everything, so that typing replaces the old text. A mouse press calls this first
        // and then sets its own selection.
        if (!ReadOnly() && !Style(CTL_EDIT_STYLE_KEEP_SELECTION))
            m_selection = CtlEditSelection{Length(), 0};
        m_flags |= FLAG_BLINK_ON;
        // Restarting the timer shows the caret for a full half second after focus arrives.
        FrameKillTimer(m_frameId, TIMER_BLINK);
        FrameSetTimer(m_frameId, TIMER_BLINK, BLINK_SECONDS);
        Notify(CTL_EDIT_NOTIFY_FOCUS);
        if (!FrameIsValid(m_frameId))
            return;
        if (Style(CTL_EDIT_STYLE_ENABLE_IME))
            ActivateIme();
        for (uint32_t button : {PAD_TAB_FORWARD, PAD_TAB_BACK, PAD_KEYBOARD})
            FrameRegisterPadButton(m_frameId, button);
    } else {
        for (uint32_t button : {PAD_TAB_FORWARD, PAD_TAB_BACK, PAD_KEYBOARD})
            FrameUnregisterPadButton(m_frameId, button);
        // Compares first, since another box may already have made itself the target.
        if (s_imeTarget == m_frameId)
            s_imeTarget = 0;
        if (Style(CTL_EDIT_STYLE_PASSWORD))
            FadeCapsWarning();
        EndIme();
        if (!Style(CTL_EDIT_STYLE_KEEP_SELECTION))
            m_selection.selectionIndex = m_selection.cursorIndex;
        FrameKillTimer(m_frameId, TIMER_BLINK);
        Notify(CTL_EDIT_NOTIFY_UNFOCUS);
        // Returns without a redraw because the owner may have destroyed the box in reply to the
        // notice.
        return;
    }
    Redraw();
}

// Takes the focus before anything else, which runs Focus() and with it the owner's handler; hence
// the check that the box still exists. A press during a composition only completes it and does not
// move the caret.
void CtlEdit::MouseDown(const FrameMouseRecord* mouse) {
    FrameSetFocus(m_frameId);
    if (!FrameIsValid(m_frameId))
        return;
    if (Composing()) {
        EndComposition();
        return;
    }
    if (mouse->button != 0)
        return;
    m_pressPoint = Coord2f{mouse->x, mouse->y};
    const uint32_t hit = HitTest(Coord2f{mouse->x, mouse->y});
    // A double click takes the word and the whitespace after it: in "ab cd" a hit at 1 puts the
    // caret at 3 and the fixed end at 0.
    if (mouse->doubleClick) {
        m_selection = CtlEditSelection{NextWordStart(hit), PrevWordStart(hit)};
    } else {
        m_selection.cursorIndex = hit;
        // With Shift held the fixed end stays, and the click extends the selection.
        if (!FrameIsKeyDown(INPUT_KEY_SHIFT))
            m_selection.selectionIndex = hit;
    }
    Redraw();
    TellImeSelection();
}

void CtlEdit::MouseMove(const FrameMouseRecord* mouse) {
    if (!(mouse->buttonState & 1))
        return;
    // The pointer has to be more than two pixels from where it was pressed before the selection
    // follows, so a small movement during a click selects nothing. Distances are compared squared,
    // which saves the root.
    const float limit = 2 * FrameGetPixelSize();
    const float dx = mouse->x - m_pressPoint.x, dy = mouse->y - m_pressPoint.y;
    if (dx * dx + dy * dy <= limit * limit)
        return;
    const uint32_t hit = HitTest(Coord2f{mouse->x, mouse->y});
    if (hit == m_selection.cursorIndex)
        return;
    m_selection.cursorIndex = hit;
    Redraw();
    TellImeSelection();
}

void CtlEdit::Timer(const FrameTimerRecord* timer) {
    if (timer->id == TIMER_BLINK) {
        // Each tick flips the caret's phase and sets the timer anew. The size does not change, so
        // only the drawing is invalidated.
        m_flags ^= FLAG_BLINK_ON;
        FrameInvalidate(m_frameId);
        FrameSetTimer(m_frameId, TIMER_BLINK, BLINK_SECONDS);
        return;
    }
    // A tick without an open session has nothing to collect.
    if (timer->id != TIMER_OSK || !m_oskOpen)
        return;
    // The on-screen keyboard is unavailable while its session runs, so becoming available again is
    // the sign that it is done. Until then the box asks again every 0.3 seconds.
    if (!m_osk->IsAvailable()) {
        FrameSetTimer(m_frameId, TIMER_OSK, OSK_POLL_SECONDS);
        return;
    }
    // The session is over: the keyboard's text replaces the box's, within
    // the box's limits.
    const uint32_t n = m_osk->GetTextLength();
    // The array is made large enough for the keyboard's text and its zero, filled in place, and
    // then cut at the first zero, so that Count() again matches the string.
    m_text.SetCount(n + 1);
    m_osk->GetText(m_text.Data(), n + 1);
    m_text[n] = 0;
    m_text.SetCount(StrLen(m_text.Data()) + 1);
    m_selection = CtlEditSelection{Length(), Length()};
    // Cleared before the owner is told, so that its handler meets a box without a session.
    m_oskOpen = 0;
    Limit(true, true);
    Redraw();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

// The pad's keyboard button opens the on-screen keyboard with the current text and starts the
// polling in Timer(). The tab buttons send the notice the Tab key sends, with 1 for backwards.
void CtlEdit::Pad(const FramePadRecord* pad) {
    if (pad->code == PAD_KEYBOARD) {
        if (!m_oskOpen && m_osk->IsAvailable()) {
            const char16_t* hint = m_hint.Count() ? m_hint.Data() : u"";
            m_oskOpen = m_osk->Open(m_text.Data(), hint, 0, Style(CTL_EDIT_STYLE_PASSWORD));
            FrameSetTimer(m_frameId, TIMER_OSK, OSK_POLL_SECONDS);
        }
    } else if (pad->code == PAD_TAB_BACK || pad->code == PAD_TAB_FORWARD) {
        Notify(CTL_EDIT_NOTIFY_TAB, pad->code == PAD_TAB_BACK ? 1 : 0);
        if (!FrameIsValid(m_frameId))
            return;
    }
    Redraw();
}

// Shows or fades the warning to match the caps lock state; it runs on focus and on the caps lock
// key, and for password boxes only. The child is made the first time it is needed, and only if the
// class above answers the query with something to create it from.
void CtlEdit::RefreshCapsWarning() {
    if (!Style(CTL_EDIT_STYLE_PASSWORD))
        return;
    uint32_t warning = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING);
    if (!InputIsCapsLockOn(INPUT_KEY_CAPS_LOCK)) {
        FadeCapsWarning();
        return;
    }
    if (!warning) {
        CtlEditCapsWarning query{nullptr, CtlTextProc};
        FrameSendMsg(m_frameId, CTL_EDIT_MSG_QUERY_CAPS_WARNING, nullptr, &query);
        if (!query.createParam || !query.proc)
            return;
        warning = FrameCreate(m_frameId, FRAME_STYLE_POPUP | FRAME_STYLE_PARENT_ARRANGES,
                              CTL_EDIT_CHILD_CAPS_WARNING, query.proc, query.createParam);
        // A new warning starts invisible so that the tween below fades it in.
        FrameSetOpacity(warning, 0);
    }
    FrameTweenOpacity(warning, 0, 1, CAPS_FADE_SECONDS, 0);
}

void CtlEdit::FadeCapsWarning() {
    if (const uint32_t warning = FrameGetChild(m_frameId, CTL_EDIT_CHILD_CAPS_WARNING))
        FrameTweenOpacity(warning, 0, 0, CAPS_FADE_SECONDS, 1);
}

// ---- input method ----

void CtlEdit::ActivateIme() {
    if (!(m_flags & FLAG_IME_ACTIVE)) {
        m_flags |= FLAG_IME_ACTIVE;
        CtlImeRequest(CTL_IME_REQ_ACTIVATE, 0, 0);
    }
    TellIme();
}

// Undoes ActivateIme(), first cancelling a composition that is still open and removing the reading
// and candidate windows. It does nothing for a box that was not active, so both Focus() and
// Destroy() can call it.
void CtlEdit::EndIme() {
    if (!(m_flags & FLAG_IME_ACTIVE))
        return;
    if (Composing()) {
        m_flags &= ~FLAG_COMPOSING;
        m_imeAttributes.Clear();
        CtlImeRequest(CTL_IME_REQ_CANCEL, 0, 0);
    }
    FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_EDIT_CHILD_IME_CANDIDATES));
    CtlImeRequest(CTL_IME_REQ_CLOSE_CANDIDATES, 0, 0);
    FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_EDIT_CHILD_IME_READING));
    m_flags &= ~FLAG_IME_ACTIVE;
    CtlImeRequest(CTL_IME_REQ_DEACTIVATE, 0, 0);
    m_imeIndicator = 0;
    // Destroy() comes through here as well, and a frame on its way out must not ask for a redraw.
    if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId))
        Redraw();
}

void CtlEdit::ImeStatus(const uint32_t* record) {
    if (HintShows()) {
        m_text.Clear();
        m_text.Add(0);
        m_selection = CtlEditSelection{0, 0};
        TellIme();
    }
    const bool open = record[0] != 0;
    // record[0] tells whether the input method is open and record[1] is the indicator. A redraw is
    // needed only on a change, because the indicator alters the indent of the text.
    if (open != ((m_flags & FLAG_IME_OPEN) != 0) || record[1] != m_imeIndicator) {
        m_flags = open ? (m_flags | FLAG_IME_OPEN) : (m_flags & ~FLAG_IME_OPEN);
        m_imeIndicator = record[1];
        Redraw();
    }
    TellIme();
}

// Takes a composition record, whose text replaces the whole of m_text and not just a part:
// TellIme() has given the input method all of it. Without an indicator from ImeStatus() the record
// is ignored.
void CtlEdit::ImeComposition(const FrameImeCompositionRecord* record) {
    if (ReadOnly() || !m_imeIndicator)
        return;
    const uint32_t length = record->text ? record->length : 0;
    m_text.Assign(record->text, length);
    m_text.Add(0);
    // Cuts at the first zero in case the text holds one, so that Length() agrees with the string.
    m_text.SetCount(StrLen(m_text.Data()) + 1);
    const uint32_t count = Length();
    // words[0] is the caret and words[1] the other end, both clamped to the text that arrived.
    // words[3] says whether the composition goes on and words[4] whether it is reversed.
    m_selection = CtlEditSelection{std::min(record->words[0], count), std::min(record->words[1], count)};
    m_flags = record->words[3] ? (m_flags | FLAG_COMPOSING) : (m_flags & ~FLAG_COMPOSING);
    m_flags = record->words[4] ? (m_flags | FLAG_IME_REVERSED) : (m_flags & ~FLAG_IME_REVERSED);
    m_imeAttributes.Clear();
    if (record->attributes) {
        const auto* runs = static_cast<const CtlEditImeRun*>(record->attributes);
        // attributeFlag serves as the number of runs here and is capped at the most clauses the
        // input method may have.
        const uint32_t runCount = std::min<uint32_t>(record->attributeFlag, IME_MAX_CLAUSES);
        for (uint32_t i = 0; i < runCount; ++i) {
            CtlEditImeRun run = runs[i];
            if (run.attribute > 4 || run.start > run.end)
                continue;  // the input method's runs are outside data
            m_imeAttributes.Add(run);
        }
    }
    // The text came from the input method, so it is not sent back as a matter of course; Limit()
    // still does so if it had to change the text and the composition is over.
    Limit(false, false);
    Redraw();
    Notify(CTL_EDIT_NOTIFY_CHANGED);
}

void CtlEdit::ImeSelection(const FrameImeSelectionRecord* record) {
    const uint32_t length = Length();
    const uint32_t a = record->words[0], b = record->words[1], c = record->words[2];
    // The words hold the caret and both ends of the range, so the fixed end is whichever end is
    // not the caret: 5, 2, 5 gives caret 5 and end 2, while 2, 2, 5 gives caret 2 and end 5.
    m_selection = CtlEditSelection{std::min(a, length), std::min(c == a ? b : c, length)};
    Redraw();
}

// Lines up the reading window and then the candidate window from the caret's x, side by side, and
// tells the input method where the text is. Both arranging and drawing call it, since either a new
// window or a moved caret changes the places.
void CtlEdit::PlaceImeWindows() {
    const Coord2f boxSize = FrameGetSize(m_frameId);
    float x = m_imeWindowPos.x;
    for (uint32_t code : {CTL_EDIT_CHILD_IME_READING, CTL_EDIT_CHILD_IME_CANDIDATES}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            continue;
        const Coord2f size = FrameGetNativeSize(child);
        // The lower bound is applied last, so a window wider than the box starts at its left edge.
        // Near the right edge windows are pushed back and may overlap.
        x = std::max(std::min(x, boxSize.x - size.x), 0.0f);
        FrameSetPosSize(child, Coord2f{x, m_imeWindowPos.y - size.y}, size);
        x += size.x;
    }
    if (!IsImeTarget() || !Style(CTL_EDIT_STYLE_ENABLE_IME))
        return;
    // Gives the rectangle in device pixels counted from the top of the screen, whereas frames
    // count y upwards: with a screen height of 600 and a pixel size of 1, a y of 100 becomes 500.
    const Coord2f a = FrameLocalToScreen(m_frameId, Coord2f{m_imeWindowPos.x, boxSize.y});
    const Coord2f b = FrameLocalToScreen(m_frameId, Coord2f{boxSize.x, m_imeWindowPos.y});
    const float pixel = FrameGetPixelSize();
    const float screenHeight = FrameGetScreenSize().y;
    ImeSetTextRect(static_cast<int32_t>(a.x / pixel), static_cast<int32_t>((screenHeight - a.y) / pixel),
                   static_cast<int32_t>(b.x / pixel), static_cast<int32_t>((screenHeight - b.y) / pixel + 0.5f));
}

// ---- hint and decoding ----

void CtlEdit::SetHint(const char16_t* coded) {
    m_hintDecodedStart = 0xFFFFFFFFu;
    m_hint.Clear();
    if (coded && *coded) {
        m_hint.Assign(coded, StrLen(coded));
        m_hint.Add(0);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_LANGUAGE_CHANGED);
        FrameDecodeText(m_frameId, TextCoded(m_hint.Data()), 0);
    }
    Redraw();
}

// Receives every decoded text the box asked for and tells them apart by the user value: 0 is the
// hint, and other values are a token minus 0xDFFF, so 1 stands for the token 0xE000.
void CtlEdit::Decoded(const FrameTextDecodedRecord* record) {
    const uint32_t v = record->userValue;
    if (v == 0) {
        // The answer may come after the hint was removed, and is then of no use.
        if (!m_hint.Count())
            return;
        // Cuts back to the coded hint and its zero before adding the new text, so that decodings
        // do not pile up. For a coded hint of three units the decoded one starts at index 4.
        m_hint.SetCount(StrLen(m_hint.Data()) + 1);
        m_hintDecodedStart = m_hint.Count();
        const uint32_t n = StrLen(record->text);
        for (uint32_t i = 0; i < n; ++i)
            m_hint.Add(record->text[i]);
        m_hint.Add(0);
        if (!Length())
            Redraw();
        return;
    }
    if (v < 1 || v > 6399)
        return;
    Impostor* imp = FindImpostor(static_cast<char16_t>(v + 0xDFFF));
    // The impostor may have been deleted between the request and the answer.
    if (!imp)
        return;
    imp->display.Assign(record->text, StrLen(record->text));
    imp->display.Add(0);
    Redraw();
}

// Asks for the hint and all impostors again from their coded texts. The hint disappears until its
// answer arrives, while an impostor goes on showing its old text.
void CtlEdit::LanguageChanged() {
    if (m_hint.Count()) {
        m_hint.SetCount(StrLen(m_hint.Data()) + 1);
        m_hintDecodedStart = 0xFFFFFFFFu;
        FrameDecodeText(m_frameId, TextCoded(m_hint.Data()), 0);
    }
    for (Impostor* imp : m_impostors)
        FrameDecodeText(m_frameId, TextCoded(imp->source.Data()), imp->token - 0xDFFFu);
}

// Runs before the object is deleted, while the frame and its children can still be used. It ends
// the input method, gives up the target and frees the impostors.
void CtlEdit::Destroy() {
    EndIme();
    if (s_imeTarget == m_frameId)
        s_imeTarget = 0;
    // Zeroes the whole allocation and not just the current text, since characters of an earlier,
    // longer password may still lie behind the terminator.
    if (Style(CTL_EDIT_STYLE_PASSWORD) && m_text.Alloc())
        MemZero(m_text.Data(), m_text.Alloc() * sizeof(char16_t));
    for (Impostor* imp : m_impostors)
        MemDelete(imp);
    m_impostors.Clear();
}

// Answers the messages that OWN_MESSAGES marks: the frame's in the first switch, the box's own in
// the second. CtlEditProc returns after this call, so nothing handled here goes on to
// FrameDefaultProc().
void CtlEdit::OnMsg(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_FILL:
        Fill(static_cast<const FrameContentFillRecord*>(in));
        return;
    case FRAME_MSG_CHAR:
        OnChar(static_cast<const FrameKeyRecord*>(in));
        return;
    case FRAME_MSG_CONTENT:
        BuildContent(static_cast<const FrameContentRecord*>(in));
        return;
    case FRAME_MSG_CREATED:
        Created();
        return;
    case FRAME_MSG_MOUSE_WHEEL:
        Wheel(static_cast<const FrameMouseRecord*>(in));
        return;
    case FRAME_MSG_NOTIFY:
        ChildNotify(static_cast<const FrameNotifyRecord*>(in));
        return;
    case FRAME_MSG_PAD_BUTTON_DOWN:
        Pad(static_cast<const FramePadRecord*>(in));
        return;
    case FRAME_MSG_IME_CANDIDATES_UPDATE:
        if (const uint32_t child = FrameGetChild(m_frameId, CTL_EDIT_CHILD_IME_CANDIDATES))
            FrameSendMsg(child, CTL_IME_CAND_MSG_SET, in, nullptr);
        return;
    case FRAME_MSG_IME_CANDIDATES_CLOSE:
        FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_EDIT_CHILD_IME_CANDIDATES));
        return;
    // Both windows are made when the input method first has something to show and reused until
    // they are closed. The contents go to the child by message, and the new arrange then places it
    // with PlaceImeWindows().
    case FRAME_MSG_IME_CANDIDATES_OPEN:
    case FRAME_MSG_IME_READING_UPDATE: {
        const bool candidates = hdr->msgId == FRAME_MSG_IME_CANDIDATES_OPEN;
        const uint32_t code = candidates ? CTL_EDIT_CHILD_IME_CANDIDATES : CTL_EDIT_CHILD_IME_READING;
        uint32_t child = FrameGetChild(m_frameId, code);
        if (!child) {
            const CtlEditChildProcs procs = ChildProcs();
            child = FrameCreate(m_frameId, FRAME_STYLE_POPUP | FRAME_STYLE_PARENT_ARRANGES, code,
                                candidates ? procs.candidates : procs.reading, nullptr);
        }
        FrameSendMsg(child, candidates ? CTL_IME_CAND_MSG_SET : CTL_IME_READING_MSG_SET, in, nullptr);
        FrameInvalidateArrange(m_frameId);
        return;
    }
    case FRAME_MSG_IME_STATUS:
        ImeStatus(static_cast<const uint32_t*>(in));
        return;
    case FRAME_MSG_IME_READING_CLOSE:
        FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_EDIT_CHILD_IME_READING));
        return;
    case FRAME_MSG_IME_SELECTION:
        ImeSelection(static_cast<const FrameImeSelectionRecord*>(in));
        return;
    case FRAME_MSG_IME_COMPOSITION:
        ImeComposition(static_cast<const FrameImeCompositionRecord*>(in));
        return;
    case FRAME_MSG_KEYCODE_DOWN:
        Key(*static_cast<const FrameKeyRecord*>(in));
        return;
    case FRAME_MSG_FOCUS:
        // A non-null argument means that focus was gained.
        Focus(in != nullptr);
        return;
    case FRAME_MSG_MOUSE_DOWN:
        MouseDown(static_cast<const FrameMouseRecord*>(in));
        return;
    case FRAME_MSG_MOUSE_MOVE:
        MouseMove(static_cast<const FrameMouseRecord*>(in));
        return;
    case FRAME_MSG_ARRANGE:
        Arrange();
        return;
    case FRAME_MSG_MEASURE:
        Measure(static_cast<FrameMeasureRecord*>(in));
        return;
    case FRAME_MSG_TEXT_DECODED:
        Decoded(static_cast<const FrameTextDecodedRecord*>(in));
        return;
    case FRAME_MSG_TIMER:
        Timer(static_cast<const FrameTimerRecord*>(in));
        return;
    case FRAME_MSG_LANGUAGE_CHANGED:
        LanguageChanged();
        return;
    default:
        break;
    }
    switch (hdr->msgId) {
    case CTL_EDIT_MSG_GET_DISPLAY_TEXT:
    case CTL_EDIT_MSG_GET_TEXT: {
        // The size of the destination travels in the pointer argument and counts the terminating
        // zero. A size of 0 writes nothing at all, not even the zero.
        const uint32_t size = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        auto* dest = static_cast<char16_t*>(out);
        ASSERTMSG(dest, "dest");
        if (!size)
            return;
        TArray<char16_t> display(128);
        const char16_t* source = m_text.Data();
        uint32_t count = Length();
        if (hdr->msgId == CTL_EDIT_MSG_GET_DISPLAY_TEXT) {
            BuildDisplay(&display, nullptr);
            source = display.Data();
            count = display.Count() - 1;
        }
        // A MULTIWORD box may hold one space at its end while a next word is awaited; readers do
        // not get to see it. GET_TEXT_LENGTH takes off the same character, so the two agree.
        if (Style(CTL_EDIT_STYLE_MULTIWORD) && count && IsWhite(source[count - 1]))
            --count;
        count = std::min(count, size - 1);
        MemCopy(dest, source, count * sizeof(char16_t));
        dest[count] = 0;
        return;
    }
    case CTL_EDIT_MSG_IS_READ_ONLY:
        ASSERTMSG(out, "readOnly");
        *static_cast<uint32_t*>(out) = ReadOnly() ? 1 : 0;
        return;
    case CTL_EDIT_MSG_GET_FONT:
        *static_cast<int32_t*>(out) = m_font;
        return;
    case CTL_EDIT_MSG_GET_TEXT_LENGTH: {
        ASSERTMSG(out, "textLen");
        uint32_t length = Length();
        if (Style(CTL_EDIT_STYLE_MULTIWORD) && length && IsWhite(m_text[length - 1]))
            --length;
        *static_cast<uint32_t*>(out) = length;
        return;
    }
    // Puts a new impostor at the caret and returns its token. Its coded text is sent for decoding
    // under a user value made from the token, and Decoded() finds the impostor by it.
    case CTL_EDIT_MSG_INSERT_IMPOSTOR: {
        ASSERTMSG(m_nextToken <= CHAR_PRIVATE_USE_MAX, "token <= CHAR_PRIVATE_USE_MAX");
        const char16_t token = m_nextToken++;
        const auto* source = static_cast<const char16_t*>(in);
        ASSERTMSG(source, "text");
        if (SelLo() != SelHi()) {
            RemoveRange(SelLo(), SelHi());
            m_selection = CtlEditSelection{SelLo(), SelLo()};
        }
        Impostor* imp = MemNew<Impostor>(MemCategoryGetUI());
        imp->token = token;
        imp->source.Assign(source, StrLen(source));
        imp->source.Add(0);
        // Three dots and their zero, shown until the decoded text arrives.
        imp->display.Assign(u"...", 4);
        // The impostor has to be in the list before its token enters the text: Insert() filters
        // everything again, and a private-use character without a known impostor is dropped there.
        m_impostors.Add(imp);
        // If the token was refused it is not in the text, so this frees the impostor again and
        // tells the owner that it was removed.
        if (!Insert(&token, 1))
            DropImpostors();
        if (out)
            *static_cast<uint16_t*>(out) = token;
        // Insert() may have removed this impostor again through the limits, and a notice may have
        // ended the box. The lookup by token therefore has to succeed before imp is read.
        if (FrameIsValid(m_frameId) && FindImpostor(token) && imp->source.Count() > 1)
            FrameDecodeText(m_frameId, TextCoded(imp->source.Data()), token - 0xDFFFu);
        return;
    }
    case CTL_EDIT_MSG_INSERT_TEXT: {
        const auto* text = static_cast<const char16_t*>(in);
        ASSERTMSG(text, "text");
        Insert(text, StrLen(text));
        return;
    }
    case CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT:
        SetResetOnSetText(in != nullptr);
        return;
    case CTL_EDIT_MSG_SET_HIGHLIGHTS: {
        const auto* h = static_cast<const CtlEditHighlights*>(in);
        const uint32_t count = h ? h->count : 0;
        // The same highlights again cause no redraw, so an owner can send them freely. A null
        // argument counts as none and clears them.
        if (count == m_highlights.Count() &&
            (!count || std::equal(h->codes, h->codes + count, m_highlights.begin())))
            return;
        m_highlights.Assign(count ? h->codes : nullptr, count);
        FrameInvalidate(m_frameId);
        return;
    }
    case CTL_EDIT_MSG_SET_FILTER:
        m_filter = reinterpret_cast<CtlEditFilter>(in);
        // The text already in the box goes through the new filter here only if a typing rule is
        // set; otherwise that happens with the next insertion or SetText().
        Limit(false, true);
        return;
    case CTL_EDIT_MSG_SET_MAX_CHARS: {
        const uint32_t count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(count >= 1, "charCount >= 1");
        m_maxCharCount = count;
        Limit(false, true);
        return;
    }
    case CTL_EDIT_MSG_SET_MAX_UTF8_BYTES: {
        const uint32_t count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(count >= 1, "byteCount >= 1");
        ASSERTMSG(count != UNINITALIZED_UTF8_MAX_BYTE_COUNT, "byteCount != UNINITALIZED_UTF8_MAX_BYTE_COUNT");
        m_maxByteCountUtf8 = count;
        Limit(false, true);
        return;
    }
    case CTL_EDIT_MSG_SET_READ_ONLY:
        // Completes the composition before the flag is set, because ImeComposition() ignores
        // records in a read-only box.
        EndComposition();
        m_flags = in ? (m_flags | FLAG_READ_ONLY) : (m_flags & ~FLAG_READ_ONLY);
        Redraw();
        return;
    case CTL_EDIT_MSG_SET_HINT:
        SetHint(static_cast<const char16_t*>(in));
        return;
    case CTL_EDIT_MSG_SET_SELECTION: {
        const auto* s = static_cast<const CtlEditSelection*>(in);
        // An index may equal Length(), the place after the last character, but must not go beyond
        // it.
        ASSERTMSG(s->cursorIndex < m_text.Count(), "selection.cursorIndex < m_text.Count()");
        ASSERTMSG(s->selectionIndex < m_text.Count(), "selection.selectionIndex < m_text.Count()");
        m_selection = *s;
        Redraw();
        TellImeSelection();
        return;
    }
    case CTL_EDIT_MSG_SET_FONT:
        m_font = static_cast<int32_t>(reinterpret_cast<intptr_t>(in));
        Redraw();
        return;
    case CTL_EDIT_MSG_SET_TEXT:
        SetText(static_cast<const char16_t*>(in));
        return;
    case CTL_EDIT_MSG_IS_COMPOSING:
        *static_cast<uint32_t*>(out) = Composing() ? 1 : 0;
        return;
    case CTL_EDIT_MSG_DRAW_TEXT: {
        // The default drawing of the text that BuildContent() sends to its own frame, in the box's
        // font.
        const auto* run = static_cast<const FrameTextMsgRecord*>(in);
        FrameAddContentText(m_frameId, run->text, run->length, run->rect, run->values[0], m_font, run->values[1], 0,
                            nullptr, 6);
        return;
    }
    default:
        return;
    }
}

// ---- the multi-line box ----

struct CharRange {
    // Both ends belong to the range, so a caret right after the last shown character counts as
    // visible. Neighbouring ranges therefore share an index.
    uint32_t min = 0, max = 0;
    bool operator==(const CharRange&) const = default;
    bool Holds(uint32_t i) const { return i >= min && i <= max; }
};

constexpr uint32_t KEY_PAGE_DOWN = 26;
constexpr uint32_t KEY_PAGE_UP = 27;

// Wrapped lines over a view of whole lines, with line and page navigation
// and a caret column kept through Up and Down. Ranges are display indices.
class CtlEditMulti final : public CtlEdit {
public:
    using CtlEdit::CtlEdit;

    // The characters on view and those that each way of scrolling would bring on view. Layout()
    // works them all out for the current text, so scrolling just copies one of them into
    // m_displayedChars.
    CharRange m_displayedChars, m_lineUp, m_lineDown, m_pageUp, m_pageDown, m_caretVisible, m_caretLine, m_prevLine,
        m_nextLine;
    // A line the scroll bar asked for, taken up by the next Layout(), or -1 for none.
    int32_t m_pendingFirstLine = -1;
    // The x that Up and Down aim for. It is kept when the caret passes through a shorter line, so
    // the caret returns to its column on the next long one.
    float m_caretColumnX = 0;
    // Tells the next Layout() to take the caret's x as the new column. It is mutable because
    // HitTest(), a const method, sets it.
    mutable uint32_t m_caretMoved = 0;
    Rect2f m_textRect{0, 0, 0, 0};
    // While set, SetText() goes back to the top; cleared, it keeps the caret and the view as far
    // as the new text allows, which suits a text that is replaced while it is read.
    uint32_t m_resetOnSetText = 1;

protected:
    void SetResetOnSetText(bool reset) override { m_resetOnSetText = reset ? 1 : 0; }
    void SetText(const char16_t* text) override;
    void Created() override;
    void BuildContent(const FrameContentRecord* record) override;
    void Key(const FrameKeyRecord& key) override;
    void Wheel(const FrameMouseRecord* wheel) override {
        // The wheel's movement arrives in the button field as a signed number, and a negative one
        // scrolls down.
        ScrollTo(static_cast<int32_t>(wheel->button) < 0 ? m_lineDown : m_lineUp);
    }
    void ChildNotify(const FrameNotifyRecord* record) override;
    void Arrange() override;
    uint32_t HitTest(Coord2f point) const override;

private:
    struct Line {
        // start is a display index and drawn the units that are shown. consumed is how far the
        // next line's start lies ahead, so it also covers what ends the line without being drawn.
        uint32_t start, drawn, consumed;
    };
    // The last layout: display text, logical-to-display offsets and lines.
    mutable TArray<char16_t> m_display{128};
    // These are valid for the text of the last Layout(). Whoever uses them after a change has to
    // call Layout() again first.
    mutable TArray<uint32_t> m_offsets{64};
    mutable TArray<Line> m_lines{16};
    mutable uint32_t m_firstLine = 0;
    mutable uint32_t m_visible = 1;
    mutable uint32_t m_caretLineIndex = 0;
    mutable float m_caretX = 0;
    mutable float m_lineHeight = 1;

    void Layout() const;
    uint32_t CaretDisplay() const {
        // The index is clamped because the offsets may stem from a layout older than the present
        // selection.
        return HintShows() ? 0 : m_offsets[std::min<uint32_t>(m_selection.cursorIndex, m_offsets.Count() - 1)];
    }
    // The first character that starts at or after the display index, so a place inside an
    // impostor's text leads to the position after it. With offsets 0, 1, 4, 5 the display index 2
    // gives 2.
    uint32_t Logical(uint32_t display) const {
        if (HintShows())
            return 0;
        for (uint32_t i = 0; i < m_offsets.Count(); ++i)
            if (m_offsets[i] >= display)
                return i;
        return Length();
    }
    uint32_t LineEnd(uint32_t i) const { return m_lines[i].start + m_lines[i].consumed; }
    CharRange RangeFrom(uint32_t first) const {
        const uint32_t n = m_lines.Count();
        first = std::min(first, n - 1);
        const uint32_t last = std::min(first + m_visible, n) - 1;
        return CharRange{m_lines[first].start, LineEnd(last)};
    }
    // The end of the text lies in no line's half-open span and falls to the last line.
    uint32_t LineOf(uint32_t display) const {
        for (uint32_t i = 0; i < m_lines.Count(); ++i)
            if (display >= m_lines[i].start && display < LineEnd(i))
                return i;
        return m_lines.Count() - 1;
    }
    // Stores the wanted characters; the next Layout() turns the start of that range back into a
    // first line.
    void ScrollTo(const CharRange& range) {
        if (range == m_displayedChars)
            return;
        m_displayedChars = range;
        Redraw();
    }
    void Moved(bool shift) {
        if (!shift)
            m_selection.selectionIndex = m_selection.cursorIndex;
        Redraw();
        TellImeSelection();
    }
};

// Wraps the text and derives from it the view, the scroll bar's state, the navigation ranges and
// the caret's line. It is const so that HitTest() can call it, hence the mutable members and the
// casts. The sizes and lines come first, then the view, then the caret, as each step uses the one
// before.
void CtlEditMulti::Layout() const {
    BuildDisplay(&m_display, &m_offsets);
    if (!m_offsets.Count())
        m_offsets.Add(0);
    const Coord2f size = FrameGetSize(m_frameId);
    const float h = std::max(FrameGetFontHeight(m_font), 1.0f);
    m_lineHeight = h;
    const float indent = m_imeIndicator ? 1.5f * h : 0;
    const float left = std::min(indent, size.x);
    float right = size.x;
    const uint32_t bar = FrameGetChild(m_frameId, CTL_EDIT_CHILD_SCROLL_BAR);
    // A shown scroll bar takes its width and a gap of a quarter line from the text: 200 wide with
    // a bar of 12 and a line height of 16 leaves 184. A hidden one takes nothing.
    if (bar && FrameIsShown(bar)) {
        right = std::max(left, size.x - FrameGetNativeSize(bar).x);
        right = std::max(left, right - h / 4);
    }
    const_cast<CtlEditMulti*>(this)->m_textRect = Rect2f{left, 0, right, size.y};

    TArray<FrameTextLine> lines;
    FrameTextParams params;
    params.flags = FrameTextParams::WANT_LINES;
    params.lineData = &lines;
    const uint32_t length = m_display.Count() - 1;
    // The rectangle reaches far below the box so that lines outside the view are laid out too. All
    // of them are needed for counting and scrolling.
    if (length)
        FrameTextLayout(m_display.Data(), length, Rect2f{left, size.y - 1e7f, right, size.y}, 0, m_font, 0, 0,
                        &params, nullptr);
    m_lines.Clear();
    // The lines arrive as pointers into m_display and are stored as indices, which stay meaningful
    // apart from the array's address.
    for (const FrameTextLine& line : lines)
        m_lines.Add(Line{static_cast<uint32_t>(line.start - m_display.Data()), line.drawn, line.consumed});
    // A text that ends a line (or is empty) has an empty line after it.
    if (!m_lines.Count() || (length && m_display[length - 1] == u'\n'))
        m_lines.Add(Line{length, 0, 0});

    const uint32_t n = m_lines.Count();
    m_visible = std::max<uint32_t>(1, static_cast<uint32_t>(size.y / h));
    auto* self = const_cast<CtlEditMulti*>(this);
    // The bar counts lines: one page of every line when all fit, else one
    // line a page over the first lines of the pages there are.
    const uint32_t scrollBar = bar && FrameHasClass(bar, CtlScrollProc) ? bar : 0;
    // Everything fits, so each range is the whole text and scrolling finds nothing to change.
    if (n <= m_visible) {
        m_firstLine = 0;
        const CharRange all{0, length};
        self->m_displayedChars = self->m_lineUp = self->m_lineDown = self->m_pageUp = self->m_pageDown =
            self->m_caretVisible = all;
        if (scrollBar) {
            CtlScrollSetPage(scrollBar, n);
            CtlScrollSetRange(scrollBar, CtlScrollRange{0, static_cast<int32_t>(n - 1)});
        }
    } else {
        // The highest first line that still fills the view: 6 for 10 lines with 4 visible.
        const uint32_t lastPageFirst = n - m_visible;
        // The view is remembered by its first character and not by a line number, so the same text
        // stays at the top when a new width wraps the lines differently.
        uint32_t first = LineOf(m_displayedChars.min);
        if (m_pendingFirstLine >= 0) {
            first = std::min<uint32_t>(static_cast<uint32_t>(m_pendingFirstLine), n - 1);
            self->m_pendingFirstLine = -1;
        }
        first = std::min(first, lastPageFirst);
        m_firstLine = first;
        if (scrollBar) {
            CtlScrollSetPage(scrollBar, 1);
            CtlScrollSetRange(scrollBar, CtlScrollRange{0, static_cast<int32_t>(std::min(n - 1, lastPageFirst + 1))});
            CtlScrollSetPosition(scrollBar, static_cast<int32_t>(first), false);
        }
        self->m_displayedChars = RangeFrom(first);
        self->m_lineUp = RangeFrom(first ? first - 1 : 0);
        self->m_lineDown = RangeFrom(std::min(first + 1, lastPageFirst));
        self->m_pageUp = RangeFrom(first > m_visible ? first - m_visible : 0);
        self->m_pageDown = RangeFrom(std::min(first + m_visible, n - 1));
    }
    const uint32_t caret = CaretDisplay();
    m_caretLineIndex = LineOf(caret);
    const uint32_t c = m_caretLineIndex;
    const Line& line = m_lines[c];
    // Ends after the last drawn unit and before what breaks the line, which is where the End key
    // goes.
    self->m_caretLine = CharRange{line.start, line.start + line.drawn};
    self->m_prevLine = c ? CharRange{m_lines[c - 1].start, m_lines[c - 1].start + m_lines[c - 1].drawn} : m_caretLine;
    self->m_nextLine =
        c + 1 < n ? CharRange{m_lines[c + 1].start, m_lines[c + 1].start + m_lines[c + 1].drawn} : m_caretLine;
    if (n > m_visible)
        self->m_caretVisible = RangeFrom(c + 1 > m_visible ? c + 1 - m_visible : 0);
    // A caret behind units that are not drawn stays at the end of the visible text.
    m_caretX = MeasureWidth(m_display.Data() + line.start, std::min(caret - line.start, line.drawn));
    // Moves by Up and Down do not set the flag, so the column survives them.
    if (m_caretMoved) {
        self->m_caretColumnX = m_caretX;
        m_caretMoved = 0;
    }
}

// Unlike the single-line version this leaves the caret at the start, or where it was if resetting
// is turned off, so a long text shows its beginning.
void CtlEditMulti::SetText(const char16_t* text) {
    ASSERTMSG(text, "text");
    if (m_resetOnSetText) {
        m_selection = CtlEditSelection{0, 0};
        m_displayedChars = m_lineUp = m_lineDown = m_pageUp = m_pageDown = m_caretVisible = m_caretLine =
            m_prevLine = m_nextLine = CharRange{};
        m_caretColumnX = 0;
        m_pendingFirstLine = -1;
    }
    EndComposition();
    m_text.Assign(text, StrLen(text));
    m_text.Add(0);
    Limit(true, true);
    // A kept caret may lie beyond a shorter new text, and Limit() clamps it only if it changed the
    // length itself.
    m_selection.cursorIndex = std::min(m_selection.cursorIndex, Length());
    m_selection.selectionIndex = std::min(m_selection.selectionIndex, Length());
    Redraw();
}

// Creates the scroll bar unless the class above set its procedure to null. With the NO_SCROLLBAR
// style the bar exists but is hidden, so Layout() gives it no room. Wheel input has to be switched
// on for Wheel() to be called.
void CtlEditMulti::Created() {
    const CtlEditChildProcs procs = ChildProcs();
    if (procs.scrollBar) {
        const uint32_t bar = FrameCreate(m_frameId, 0, CTL_EDIT_CHILD_SCROLL_BAR, procs.scrollBar, nullptr);
        if (Style(CTL_EDIT_STYLE_NO_SCROLLBAR))
            FrameShow(bar, false);
    }
    FrameSetMouseInput(m_frameId, FrameGetMouseInput(m_frameId) | FRAME_MOUSE_WHEEL);
    FrameSetScrollPos(m_frameId, Coord2f{0, 0});
}

void CtlEditMulti::Arrange() {
    if (const uint32_t bar = FrameGetChild(m_frameId, CTL_EDIT_CHILD_SCROLL_BAR)) {
        const Coord2f size = FrameGetSize(m_frameId);
        const float w = FrameGetNativeSize(bar).x;
        FrameSetPosSize(bar, Coord2f{std::max(0.0f, size.x - w), 0}, Coord2f{w, size.y});
    }
    PlaceImeWindows();
}

// The ranges were worked out by the last Layout(), so one step of the bar is a copy and a redraw.
// Notices from other children are ignored.
void CtlEditMulti::ChildNotify(const FrameNotifyRecord* record) {
    if (record->childCode != CTL_EDIT_CHILD_SCROLL_BAR)
        return;
    switch (record->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_NEXT: ScrollTo(m_lineDown); break;
    case CTL_SCROLL_NOTIFY_LINE_PREV: ScrollTo(m_lineUp); break;
    case CTL_SCROLL_NOTIFY_PAGE_NEXT: ScrollTo(m_pageDown); break;
    case CTL_SCROLL_NOTIFY_PAGE_PREV: ScrollTo(m_pageUp); break;
    case CTL_SCROLL_NOTIFY_POSITION:
        // The scroll bar's position: taken at the next layout.
        m_pendingFirstLine = static_cast<int32_t>(std::min<uint32_t>(record->value, 0x7FFFFFFF));
        Redraw();
        break;
    default: break;
    }
}

// Handles the keys that depend on lines and pages; all others, and Home and End with Ctrl, go to
// the base class. Layout() runs before the line ranges are read because the text may have changed
// since the last drawing.
void CtlEditMulti::Key(const FrameKeyRecord& key) {
    if (key.modifiers & MOD_ALT)
        return;
    const bool ctrl = (key.modifiers & MOD_CTRL) != 0;
    const bool shift = (key.modifiers & MOD_SHIFT) != 0;
    uint32_t& caret = m_selection.cursorIndex;
    switch (key.code) {
    case INPUT_KEY_ENTER:
    case INPUT_KEY_KEYPAD_ENTER:
        Type(u'\n');
        // Typing the line break may have led the owner to destroy the box, so that is checked
        // before the second notice.
        if (FrameIsValid(m_frameId))
            Notify(CTL_EDIT_NOTIFY_ENTER);
        return;
    case KEY_HOME:
    case KEY_END:
        if (ctrl)
            break;
        Layout();
        caret = HintShows() ? 0 : Logical(key.code == KEY_HOME ? m_caretLine.min : m_caretLine.max);
        // End sets the column to the full width of the text, so that Up and Down then go to the
        // end of each line. Home sets it to 0 for the line starts.
        m_caretColumnX = key.code == KEY_HOME ? 0 : m_textRect.x1 - m_textRect.x0;
        Moved(shift);
        return;
    case KEY_PAGE_DOWN:
    case KEY_PAGE_UP: {
        const bool down = key.code == KEY_PAGE_DOWN;
        if (down ? caret == Length() : caret == 0)
            return;
        Layout();
        const CharRange& range = down ? m_pageDown : m_pageUp;
        // The caret goes to the first character of the new page, and the flag makes its x the new
        // column.
        caret = Logical(range.min);
        m_displayedChars = range;
        m_caretMoved = 1;
        Moved(shift);
        return;
    }
    case INPUT_KEY_DOWN:
    case INPUT_KEY_UP: {
        const bool down = key.code == INPUT_KEY_DOWN;
        Layout();
        const uint32_t n = m_lines.Count();
        const uint32_t line = m_caretLineIndex;
        const CtlEditSelection before = m_selection;
        const CharRange shown = m_displayedChars;
        const bool stays = down ? (line == n - 1 && caret == Length()) : (line == 0 && caret == 0);
        if (!stays) {
            const uint32_t target = down ? std::min(line + 1, n - 1) : (line ? line - 1 : 0);
            const Line& to = m_lines[target];
            uint32_t fit = 0;
            // Finds the longest start of the target line that fits within the kept column. The
            // small allowance keeps rounding from putting the caret one character short in a line
            // of equal width.
            while (fit < to.drawn && MeasureWidth(m_display.Data() + to.start, fit + 1) <= m_caretColumnX + 0.01f)
                ++fit;
            caret = Logical(to.start + fit);
            if (!shift)
                m_selection.selectionIndex = caret;
            const uint32_t display = to.start + fit;
            // Scrolls by one line if that brings the caret on view. Otherwise, for instance after
            // the view was scrolled away from the caret, a fresh layout gives the view that has
            // the caret at its bottom.
            if (!m_displayedChars.Holds(display)) {
                const CharRange& next = down ? m_lineDown : m_lineUp;
                if (next.Holds(display)) {
                    m_displayedChars = next;
                } else {
                    Layout();
                    m_displayedChars = m_caretVisible;
                }
            }
            // Nothing is redrawn if neither the selection nor the view changed.
            if (!(m_selection.cursorIndex == before.cursorIndex &&
                  m_selection.selectionIndex == before.selectionIndex) ||
                !(shown == m_displayedChars)) {
                Redraw();
                TellImeSelection();
            }
        }
        // The owner is told even if the caret had nowhere to go, so it can react to the key at
        // either end of the text.
        Notify(down ? CTL_EDIT_NOTIFY_DOWN : CTL_EDIT_NOTIFY_UP);
        return;
    }
    default:
        break;
    }
    CtlEdit::Key(key);
    if (!FrameIsValid(m_frameId))
        return;
    // The base class moves the caret without knowing of lines, so the view is brought after it
    // here.
    Layout();
    const uint32_t display = CaretDisplay();
    if (!m_displayedChars.Holds(display))
        m_displayedChars = m_lineDown.Holds(display) ? m_lineDown : m_caretVisible;
    else
        m_caretMoved = 1;
}

// Draws the lines on view. Only their characters are sent as text, and the selection, caret and
// indicator are placed from the same layout.
void CtlEditMulti::BuildContent(const FrameContentRecord* record) {
    Layout();
    const float h = m_lineHeight;
    const Rect2f area = m_textRect;
    const bool hint = HintShows();
    const uint32_t begin = m_displayedChars.min;
    const uint32_t end = std::min<uint32_t>(m_displayedChars.max, m_display.Count() - 1);
    if (end > begin)
        FrameSendTextMsg(m_frameId, CTL_EDIT_MSG_DRAW_TEXT, m_display.Data() + begin, end - begin,
                         Rect2f{area.x0, area.y0, area.x1, area.y1}, 0, 0, hint ? 1 : 0, 0);
    if (!FrameIsValid(m_frameId))
        return;
    const uint32_t firstLine = LineOf(begin);
    // y grows upwards, so lines go down from the top edge: with the top at 100 and a line height
    // of 16, the second shown line has its top at 84.
    auto lineTop = [&](uint32_t i) { return area.y1 - static_cast<float>(i - firstLine) * h; };
    const uint32_t caret = CaretDisplay();
    const bool caretShown = m_displayedChars.Holds(caret);
    if (FrameHasKeyFocus(m_frameId)) {
        const uint32_t lo = std::min(caret, m_offsets[std::min<uint32_t>(m_selection.selectionIndex,
                                                                          m_offsets.Count() - 1)]);
        const uint32_t hi = std::max(caret, m_offsets[std::min<uint32_t>(m_selection.selectionIndex,
                                                                          m_offsets.Count() - 1)]);
        for (uint32_t i = firstLine; lo != hi && i < m_lines.Count() && m_lines[i].start < end; ++i) {
            const Line& line = m_lines[i];
            // The part of the selection within this line. What ends the line is not drawn and so
            // not marked either; an empty line gets no fill.
            const uint32_t a = std::max(lo, line.start), b = std::min(hi, line.start + line.drawn);
            if (a >= b)
                continue;
            const float x0 = area.x0 + MeasureWidth(m_display.Data() + line.start, a - line.start);
            const float x1 = area.x0 + MeasureWidth(m_display.Data() + line.start, b - line.start);
            FrameFillContent(m_frameId, 13, 0, Rect2f{x0, lineTop(i) - h, x1, lineTop(i)}, 7);
        }
        if (caretShown && !ReadOnly() && (m_flags & FLAG_BLINK_ON) && m_caretLineIndex >= firstLine) {
            const float x = area.x0 + m_caretX;
            const float top = lineTop(m_caretLineIndex);
            // Cut off at the lower edge of the box, for a last line that is only partly in view.
            FrameFillContent(m_frameId, 1, 0, Rect2f{x - 1, std::max(0.0f, top - h), x + 1, top}, 7);
        }
    }
    if (m_imeIndicator) {
        const float side = std::max(h, 16 * FrameGetPixelSize());
        FrameFillContent(m_frameId, 12, 0, Rect2f{0, record->size.y - side, side, record->size.y}, 9);
        // With the caret out of view the input method's windows go to the bottom of the text area.
        const float y = caretShown && m_caretLineIndex >= firstLine ? lineTop(m_caretLineIndex) - h : area.y0;
        m_imeWindowPos = Coord2f{area.x0 + m_caretX, y};
        PlaceImeWindows();
    }
}

// Finds the line by height and then the nearest boundary in it. A point above the view gives its
// first line and one below gives the last line shown.
uint32_t CtlEditMulti::HitTest(Coord2f point) const {
    if (HintShows())
        return 0;
    Layout();
    const uint32_t firstLine = LineOf(m_displayedChars.min);
    uint32_t lineIndex = firstLine;
    for (uint32_t i = firstLine; i < m_lines.Count() && m_lines[i].start <= m_displayedChars.max; ++i) {
        lineIndex = i;
        // The bottom edge of this line; the first line whose bottom lies under the point is the
        // one hit.
        const float bottom = m_textRect.y1 - static_cast<float>(i - firstLine + 1) * m_lineHeight;
        if (bottom < point.y)
            break;
    }
    const Line& line = m_lines[lineIndex];
    const float x = point.x - m_textRect.x0;
    uint32_t fit = 0;
    while (fit < line.drawn && MeasureWidth(m_display.Data() + line.start, fit + 1) <= x)
        ++fit;
    // fit is the number of units wholly left of the point. The next one counts as well if the
    // point lies in its right half.
    if (fit < line.drawn) {
        const float left = MeasureWidth(m_display.Data() + line.start, fit);
        const float right = MeasureWidth(m_display.Data() + line.start, fit + 1);
        if (x - left > right - x)
            ++fit;
    }
    // A click sets a new column for Up and Down.
    m_caretMoved = 1;
    return Logical(line.start + fit);
}

// The frame keeps the object in its parameter from creation to destruction. Outside that time it
// is null, so check before using it.
CtlEdit* Object(const FrameMsgHeader* hdr) { return static_cast<CtlEdit*>(*hdr->param); }

// The messages the edit object answers, one bit per message id below 128.
constexpr uint64_t OwnBits(uint32_t half) {
    // A message OnMsg() is to receive must be listed here or lie in one of the two ranges below;
    // otherwise CtlEditProc passes it to the default.
    constexpr uint32_t OWN[] = {FRAME_MSG_CONTENT_FILL, FRAME_MSG_CHAR, FRAME_MSG_CONTENT, FRAME_MSG_CREATED,
                                FRAME_MSG_PAD_BUTTON_DOWN, FRAME_MSG_FOCUS, FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_MOVE,
                                FRAME_MSG_MOUSE_WHEEL, FRAME_MSG_NOTIFY, FRAME_MSG_ARRANGE, FRAME_MSG_MEASURE,
                                FRAME_MSG_TEXT_DECODED, FRAME_MSG_TIMER, FRAME_MSG_LANGUAGE_CHANGED};
    uint64_t bits = 0;
    for (uint32_t id : OWN)
        if (id >> 6 == half)
            bits |= uint64_t{1} << (id & 63);
    // Takes in every id between the two, so each must have its case in OnMsg(); one without a case
    // would stop there and miss the default handling. Id 70, as an example of the layout, is bit 6
    // in the second word.
    for (uint32_t id = FRAME_MSG_IME_CANDIDATES_UPDATE; id <= FRAME_MSG_KEYCODE_DOWN; ++id)
        if (id >> 6 == half)
            bits |= uint64_t{1} << (id & 63);
    for (uint32_t id = CTL_EDIT_MSG_GET_DISPLAY_TEXT; id <= CTL_EDIT_MSG_DRAW_TEXT; ++id)
        if (id >> 6 == half)
            bits |= uint64_t{1} << (id & 63);
    return bits;
}
constexpr uint64_t OWN_MESSAGES[2] = {OwnBits(0), OwnBits(1)};

// The frame class's own messages: its checks, its object's life.
constexpr bool IsClassMsg(uint32_t msgId) {
    return msgId == FRAME_MSG_CLASS_QUERY || msgId == FRAME_MSG_CLASS_REGISTER || msgId == FRAME_MSG_CLASS_RELEASE ||
           msgId == FRAME_MSG_GET_INSTANCE || msgId == FRAME_MSG_CREATE || msgId == FRAME_MSG_DESTROY;
}

// CtlEditProc looks at OWN_MESSAGES before IsClassMsg(), so an id in both would go to an existing
// object and skip ClassMsg(), which for the destroy message would mean that the object is not
// freed.
constexpr bool ClassMsgsAreNotTheObjects() {
    for (uint32_t id = 0; id < 128; ++id)
        if (IsClassMsg(id) && (OWN_MESSAGES[id >> 6] >> (id & 63) & 1))
            return false;
    return true;
}
static_assert(ClassMsgsAreNotTheObjects(), "a class message would reach the object first");

[[gnu::noinline]] void ClassMsg(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    // Refuses style combinations that contradict each other. MULTIWORD needs one of the character
    // classes, and it cannot go with NO_WHITESPACE, which Filter() tests first and which would
    // refuse the space between the words.
    case FRAME_MSG_CLASS_QUERY: {
        const auto* query = static_cast<const FrameClassQuery*>(in);
        const uint32_t styles = *query->styles;
        ASSERTMSG(!((styles & CTL_EDIT_STYLE_ENABLE_IME) && (styles & CTL_EDIT_STYLE_PASSWORD)),
                  "!( (*msg.styles & CTL_EDIT_STYLE_ENABLE_IME) && (*msg.styles & CTL_EDIT_STYLE_PASSWORD) )");
        ASSERTMSG(!((styles & CTL_EDIT_STYLE_MULTIWORD) &&
                    !(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_SYMBOLS))),
                  "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && !(*msg.styles & (CTL_EDIT_STYLE_ALPHA | "
                  "CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_SYMBOLS)) )");
        ASSERTMSG(!((styles & CTL_EDIT_STYLE_MULTIWORD) && (styles & CTL_EDIT_STYLE_NO_WHITESPACE)),
                  "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && (*msg.styles & CTL_EDIT_STYLE_NO_WHITESPACE) )");
        return;
    }
    case FRAME_MSG_CLASS_REGISTER:
    case FRAME_MSG_CLASS_RELEASE:
        return;
    case FRAME_MSG_GET_INSTANCE:
        *static_cast<void**>(out) = *hdr->param;
        return;
    case FRAME_MSG_CREATE:
        ASSERTMSG(!*hdr->param, "!obj");
        // The style decides on the class once, at creation; both are used through the same base
        // from then on.
        if (hdr->styles & CTL_EDIT_STYLE_MULTILINE)
            *hdr->param = MemNew<CtlEditMulti>(MemCategoryGetUI(), hdr->frameId, hdr->styles);
        else
            *hdr->param = MemNew<CtlEdit>(MemCategoryGetUI(), hdr->frameId, hdr->styles);
        return;
    case FRAME_MSG_DESTROY: {
        CtlEdit* edit = Object(hdr);
        ASSERTMSG(edit, "obj");
        // Destroy() ends the input method and wipes a password while the object is whole; deletion
        // follows. The parameter is then cleared, so later messages to the frame pass the object
        // by, and the default gets its turn last.
        edit->Destroy();
        MemDelete(edit);
        *hdr->param = nullptr;
        FrameDefaultProc(hdr, in, out);
        return;
    }
    default:
        break;
    }
}

}  // namespace

// Typing sends a box two messages a character, and most of what a box is
// sent it leaves to the default: both ways through here stay short.
void CtlEditProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t msgId = hdr->msgId;
    // One bit test decides whether the message is the object's. The object must exist as well:
    // before creation and after destruction these messages go to the default.
    if (msgId < 128 && (OWN_MESSAGES[msgId >> 6] >> (msgId & 63) & 1) && *hdr->param) {
        if (msgId == FRAME_MSG_CHAR)
            Object(hdr)->OnChar(static_cast<const FrameKeyRecord*>(in));
        else
            Object(hdr)->OnMsg(hdr, in, out);
        return;
    }
    if (IsClassMsg(msgId)) {
        ClassMsg(hdr, in, out);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void CtlEditGetDisplayText(uint32_t frameId, uint32_t size, char16_t* dest) {
    ASSERTMSG(dest, "dest");
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_DISPLAY_TEXT, reinterpret_cast<void*>(uintptr_t{size}), dest);
}

int32_t CtlEditGetFont(uint32_t frameId) {
    // Stays -1 if the frame does not answer.
    int32_t font = -1;
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_FONT, nullptr, &font);
    return font;
}

void CtlEditGetText(uint32_t frameId, uint32_t size, char16_t* dest) {
    ASSERTMSG(dest, "dest");
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_TEXT, reinterpret_cast<void*>(uintptr_t{size}), dest);
}

uint32_t CtlEditGetTextLength(uint32_t frameId) {
    uint32_t length = 0;
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &length);
    return length;
}

// Asks for the length first and for the text second, with room for the zero. Both answers leave
// out the same trailing space, so the count fits the text exactly.
void CtlEditGetTextArray(uint32_t frameId, TArray<char16_t>* text) {
    const uint32_t length = CtlEditGetTextLength(frameId);
    text->SetCount(length + 1);
    CtlEditGetText(frameId, length + 1, text->Data());
}

// The coded text is copied by the box. The token comes back even if the box had no room; in that
// case the owner has already been told of its removal during the call. 0 means that the frame did
// not answer.
char16_t CtlEditInsertImpostor(uint32_t frameId, const char16_t* sourceText) {
    uint16_t token = 0;
    FrameSendMsg(frameId, CTL_EDIT_MSG_INSERT_IMPOSTOR, const_cast<char16_t*>(sourceText), &token);
    return static_cast<char16_t>(token);
}

void CtlEditInsertText(uint32_t frameId, const char16_t* text) {
    FrameSendMsg(frameId, CTL_EDIT_MSG_INSERT_TEXT, const_cast<char16_t*>(text), nullptr);
}

void CtlEditSetResetOnSetText(uint32_t frameId, bool reset) {
    CtlEditSendValue(frameId, CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT, reset ? 1 : 0);
}

void CtlEditSetSelection(uint32_t frameId, uint32_t cursor, uint32_t selection) {
    CtlEditSelection s{cursor, selection};
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_SELECTION, &s, nullptr);
}

void CtlEditSetFont(uint32_t frameId, int32_t font) {
    CtlEditSendValue(frameId, CTL_EDIT_MSG_SET_FONT, static_cast<uintptr_t>(static_cast<intptr_t>(font)));
}

void CtlEditSetText(uint32_t frameId, const char16_t* text) {
    ASSERTMSG(text, "text");
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_TEXT, const_cast<char16_t*>(text), nullptr);
}

// Carries a plain number in the pointer argument. A value of 0 arrives as null, which the on and
// off messages read as off.
void CtlEditSendValue(uint32_t frameId, uint32_t msgId, uintptr_t value) {
    FrameSendMsg(frameId, msgId, reinterpret_cast<void*>(value), nullptr);
}

void CtlImeSetRequestHook(CtlImeRequestHook hook) { s_imeHook = hook; }

// Requests go to the hook, if there is one, and to the graphics device as well, if it exists; the
// hook does not replace the device. The device takes data before value, the reverse of the order
// here.
void CtlImeRequest(uint32_t request, uint32_t value, uintptr_t data) {
    if (s_imeHook)
        s_imeHook(request, value, data);
    if (GrDeviceIsAvailable())
        GrDeviceImeCommand(request, data, value);
}

uint32_t CtlEditGetImeTarget() { return s_imeTarget; }

ImeResult CtlEditGetFormattedText(uint32_t frameId, uint32_t start, uint32_t end, IImeDataObject** out) {
    // The frame must be an edit box, since its instance is used as one without a check.
    const auto* edit = static_cast<const CtlEdit*>(FrameGetInstance(frameId));
    const uint32_t length = edit->m_text.Count() - 1;
    start = std::min(start, length);
    // Both ends are brought into the text and the end is not allowed before the start: 5 to 2
    // becomes the empty range 5 to 5, so the length passed on cannot wrap.
    end = std::min(std::max(start, end), length);
    // A password box's text never leaves it.
    if (edit->m_styles & CTL_EDIT_STYLE_PASSWORD)
        end = start;
    return ImeTextDataObjectCreate(edit->m_text.Data() + start, end - start, out);
}
