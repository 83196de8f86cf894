// The text controls of vl2-ui-dump's controls form and their steps.

#include "tools/UiDump/UiDumpControlsText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/Clipboard/Clipboard.h"
#include "tools/UiDump/UiDumpShared.h"

namespace {

std::string Escaped(const std::u16string& text) {
    std::string out;
    for (char16_t ch : text) {
        if (ch >= 0x20 && ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(ch));
            out += buffer;
        }
    }
    return out;
}

// Filled by the hook and emptied by Step, so each step lists only the requests made since the one
// before.
std::vector<uint32_t> s_imeRequests;

// The shared step, then what the boxes hold and what the input method was asked.
void Step(const UiDumpTextForm& form, const char* what) {
    uidump::Step(what);
    if (!s_imeRequests.empty()) {
        std::printf("input-method requests:");
        for (uint32_t r : s_imeRequests)
            std::printf(" %u", r);
        std::printf("\n");
        s_imeRequests.clear();
    }
    // The number printed for a box is its frame id, not its child code. The text label is left out
    // because it is not an edit box.
    for (uint32_t box : {form.name, form.money, form.password, form.chat, form.search, form.notes}) {
        char16_t text[256], display[256];
        // Stored and displayed text are read separately because they can differ, as in a password
        // box.
        CtlEditGetText(box, 256, text);
        CtlEditGetDisplayText(box, 256, display);
        std::printf("  box %u: text \"%s\" shown \"%s\" length %u\n", box, Escaped(text).c_str(),
                    Escaped(display).c_str(), CtlEditGetTextLength(box));
    }
}

void Send(uint32_t frameId, uint32_t msgId, void* in) { FrameMsgSend(FrameFromId(frameId), msgId, in, nullptr); }

// Sends one message for each UTF-16 unit and no key-down, so keys that act rather than write have
// to go through Key.
void Type(uint32_t box, const std::u16string& text) {
    for (char16_t ch : text) {
        FrameKeyRecord key{ch, 0, 0, 0};
        Send(box, FRAME_MSG_CHAR, &key);
    }
}

// Only the press is sent; no release follows.
void Key(uint32_t box, uint32_t code, uint32_t modifiers) {
    FrameKeyRecord key{code, 0, 0, modifiers};
    Send(box, FRAME_MSG_KEYCODE_DOWN, &key);
}

// Position across and size are fixed, so callers choose only the height. Make stacks these boxes
// 30 apart, which leaves 6 between them.
uint32_t Box(uint32_t form, uint32_t styles, uint32_t code, float y) {
    const uint32_t box = FrameCreate(form, styles, code, CtlEditProc, nullptr);
    FrameSetPosSize(box, Coord2f{570, y}, Coord2f{300, 24});
    return box;
}

}  // namespace

UiDumpTextForm UiDumpTextControlsMake(uint32_t form) {
    // Set before any box exists, so requests from the first focus on are caught. Only the request
    // number is kept.
    CtlImeSetRequestHook([](uint32_t request, uint32_t, uintptr_t) { s_imeRequests.push_back(request); });
    UiDumpTextForm c{};
    c.name = Box(form, CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, 21, 460);
    CtlEditSendValue(c.name, CTL_EDIT_MSG_SET_MAX_CHARS, 6);
    c.money = Box(form, CTL_EDIT_STYLE_NUMERIC, 22, 430);
    CtlEditSendValue(c.money, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, 5);
    c.password = Box(form, CTL_EDIT_STYLE_PASSWORD, 23, 400);
    c.chat = Box(form, CTL_EDIT_STYLE_ENABLE_IME | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, 24, 370);
    CtlEditSendValue(c.chat, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, 7);
    c.text = FrameCreate(form, 0, 25, CtlTextProc, nullptr);
    FrameSetPosSize(c.text, Coord2f{250, 240}, Coord2f{170, 130});
    CtlTextSetRawText(c.text, u"Take <c=#FF0000>the key</c> to <a=5 color=#102030>the old gate</a><br>and wait.");
    c.search = FrameCreate(form, 0, 26, CtlEditAutoCompleteProc, nullptr);
    FrameSetPosSize(c.search, Coord2f{570, 340}, Coord2f{300, 24});
    TArray<char16_t> candidates;
    // The names go into one array, each ended by a zero: apricot, banana, apple. Their order
    // matters, since the search step expects the first match to be completed.
    for (const char16_t* name : {u"apricot", u"banana", u"apple"}) {
        for (const char16_t* p = name; *p; ++p)
            candidates.Add(*p);
        candidates.Add(0);
    }
    CtlEditAutoCompleteSetCandidates(c.search, candidates);
    c.notes = FrameCreate(form, CTL_EDIT_STYLE_MULTILINE, 27, CtlEditProc, nullptr);
    FrameSetPosSize(c.notes, Coord2f{430, 240}, Coord2f{130, 60});
    return c;
}

void UiDumpTextControlsPlay(const UiDumpTextForm& c) {
    FrameSetFocus(c.name);
    Type(c.name, u"hELLO wORLD");
    Step(c, "\"hELLO wORLD\" typed into the six-character name box");

    ClipboardSetText(u"12a345678");
    FrameSetFocus(c.money);
    // The clipboard is filled beforehand. The pasted text has a letter among its digits and more
    // characters than the five bytes allowed, so it meets both limits of this box.
    Key(c.money, 86, 2);
    Step(c, "\"12a345678\" pasted into the five-byte number box");

    FrameSetFocus(c.password);
    Type(c.password, u"secret");
    Key(c.password, 65, 2);
    Key(c.password, 67, 2);
    Step(c, "a password typed, selected and copied");

    FrameSetFocus(c.chat);
    uint32_t status[2] = {1, 1};
    Send(c.chat, FRAME_MSG_IME_STATUS, status);
    const std::u16string composed = u"\u304B\u306A";
    FrameImeCompositionRecord record{};
    record.words[0] = record.words[1] = 2;
    record.words[3] = 1;
    // Only a pointer is stored, so the composed string must outlive both sends of this record.
    record.text = composed.c_str();
    record.length = 2;
    Send(c.chat, FRAME_MSG_IME_COMPOSITION, &record);
    // A vertical candidate page of three with the second chosen: its scroll
    // bar spans the twelve candidates a page of three at a time.
    const CtlImeCandidateHead head{1, 12, 1, 4, 3, 3, 3, 0};
    const std::u16string strings = u"\u304B\0\u304C\0\u82B1\0";
    FrameImeBlockRecord candidates{};
    std::memcpy(candidates.head, &head, sizeof head);
    candidates.rest = strings.data();
    candidates.restBytes = static_cast<uint32_t>(strings.size() * 2);
    Send(c.chat, FRAME_MSG_IME_CANDIDATES_OPEN, &candidates);
    Step(c, "a composition into the chat box with a vertical candidate page");
    Send(c.chat, FRAME_MSG_IME_CANDIDATES_CLOSE, nullptr);
    // This word is the only change: the same record is sent with 1 while composing and with 0 to
    // end the composition.
    record.words[3] = 0;
    Send(c.chat, FRAME_MSG_IME_COMPOSITION, &record);
    // The two kana take three UTF-8 bytes each, six in all. The space makes seven, the limit, and
    // the x would be the eighth.
    Type(c.chat, u" x");
    Step(c, "the composition ended and \" x\" typed past the seven-byte limit");

    for (uint32_t child = FrameGetRelated(c.text, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(c.text, FRAME_REL_NEXT_CHILD, child)) {
        if (FrameGetChildCode(child) == CTL_TEXT_CHILD_LINK) {
            // The link is clicked by message, so its place in the wrapped text need not be known.
            // The label has one link, and the loop stops there.
            FrameSendMsg(child, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
            break;
        }
    }
    FrameKillFocus(c.chat);
    Step(c, "the link clicked and the chat box left");

    FrameSetFocus(c.search);
    Type(c.search, u"ap");
    Step(c, "\"ap\" typed into the search box completes to the first candidate");
    // "ap" begins two of the three candidates, apricot and apple, so two presses are enough to
    // pass through them.
    Key(c.search, 28, 0);
    Key(c.search, 28, 0);
    Step(c, "Down twice walks the shown candidates");

    FrameSetFocus(c.notes);
    Type(c.notes, u"first line");
    // The line break is sent as a key between the two runs of characters.
    Key(c.notes, 20, 0);
    Type(c.notes, u"second");
    Step(c, "two lines typed into the notes box");
    FrameKillFocus(c.notes);
}

// The hook outlives the form, so it has to be cleared explicitly.
void UiDumpTextControlsEnd() { CtlImeSetRequestHook(nullptr); }
