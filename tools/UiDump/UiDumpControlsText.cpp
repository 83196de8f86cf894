// The text controls' form and script of vl2-ui-dump.

#include "tools/UiDump/UiDumpControlsText.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Services/Clipboard/Clipboard.h"

namespace {

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(ch));
            out += buffer;
        }
    }
    return out;
}

std::vector<std::string> s_notes;
std::vector<uint32_t> s_imeRequests;

// The form: records what its children tell it.
void FormProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        s_notes.push_back(std::to_string(record->frameId) + ":" + std::to_string(record->notifyId) + "/" +
                          std::to_string(record->value));
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

struct Form {
    uint32_t frame, name, money, password, chat, text, search, notes;
};

void PrintTree(uint32_t frameId, unsigned depth) {
    const Rect2f r = FrameGetScreenRect(frameId);
    unsigned models = 0;
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
        GrModel* const* list = nullptr;
        models += FrameGetContentModels(frameId, layer, &list);
    }
    std::printf("%*s%u code=%u (%g,%g)-(%g,%g) models=%u\n", depth * 2 + 2, "", frameId, FrameGetChildCode(frameId),
                r.x0, r.y0, r.x1, r.y1, models);
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTree(child, depth + 1);
}

void Step(const Form& form, const char* what) {
    FrameUpdate(0.05f, 0, 0);
    FrameUpdate(0.05f, 0, 0);
    std::printf("== %s\n", what);
    std::printf("notifications:");
    for (const std::string& note : s_notes)
        std::printf(" %s", note.c_str());
    std::printf("%s\n", s_notes.empty() ? " none" : "");
    s_notes.clear();
    if (!s_imeRequests.empty()) {
        std::printf("input-method requests:");
        for (uint32_t r : s_imeRequests)
            std::printf(" %u", r);
        std::printf("\n");
        s_imeRequests.clear();
    }
    for (uint32_t box : {form.name, form.money, form.password, form.chat, form.search, form.notes}) {
        char16_t text[256], display[256];
        CtlEditGetText(box, 256, text);
        CtlEditGetDisplayText(box, 256, display);
        std::printf("  box %u: text \"%s\" shown \"%s\" length %u\n", box, Utf8(text).c_str(), Utf8(display).c_str(),
                    CtlEditGetTextLength(box));
    }
    PrintTree(form.frame, 0);
}

void Send(uint32_t frameId, uint32_t msgId, void* in) { FrameMsgSend(FrameFromId(frameId), msgId, in, nullptr); }

void Type(uint32_t box, const std::u16string& text) {
    for (char16_t ch : text) {
        FrameKeyRecord key{ch, 0, 0, 0};
        Send(box, FRAME_MSG_CHAR, &key);
    }
}

void Key(uint32_t box, uint32_t code, uint32_t modifiers) {
    FrameKeyRecord key{code, 0, 0, modifiers};
    Send(box, FRAME_MSG_KEYCODE_DOWN, &key);
}

uint32_t Box(uint32_t form, uint32_t styles, uint32_t code, float y) {
    const uint32_t box = FrameCreate(form, styles, code, CtlEditProc, nullptr);
    FrameSetPosSize(box, Coord2f{10, y}, Coord2f{300, 24});
    return box;
}

}  // namespace

int UiDumpControlsText() {
    CtlImeSetRequestHook([](uint32_t request, uint32_t, uintptr_t) { s_imeRequests.push_back(request); });
    Form form{};
    form.frame = FrameCreate(FrameGetRootId(), 0, 0, FormProc, nullptr);
    FrameSetPosSize(form.frame, Coord2f{100, 100}, Coord2f{400, 400});
    form.name = Box(form.frame, CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, 1, 360);
    CtlEditSendValue(form.name, CTL_EDIT_MSG_SET_MAX_CHARS, 6);
    form.money = Box(form.frame, CTL_EDIT_STYLE_NUMERIC, 2, 320);
    CtlEditSendValue(form.money, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, 5);
    form.password = Box(form.frame, CTL_EDIT_STYLE_PASSWORD, 3, 280);
    form.chat = Box(form.frame, CTL_EDIT_STYLE_ENABLE_IME | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, 4, 240);
    CtlEditSendValue(form.chat, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, 7);
    form.text = FrameCreate(form.frame, 0, 5, CtlTextProc, nullptr);
    FrameSetPosSize(form.text, Coord2f{10, 100}, Coord2f{160, 120});
    CtlTextSetRawText(form.text, u"Take <c=#FF0000>the key</c> to <a=5 color=#102030>the old gate</a><br>and wait.");
    form.search = FrameCreate(form.frame, 0, 6, CtlEditAutoCompleteProc, nullptr);
    FrameSetPosSize(form.search, Coord2f{10, 60}, Coord2f{300, 24});
    TArray<char16_t> candidates;
    for (const char16_t* name : {u"apricot", u"banana", u"apple"}) {
        for (const char16_t* p = name; *p; ++p)
            candidates.Add(*p);
        candidates.Add(0);
    }
    CtlEditAutoCompleteSetCandidates(form.search, candidates);
    form.notes = FrameCreate(form.frame, CTL_EDIT_STYLE_MULTILINE, 7, CtlEditProc, nullptr);
    FrameSetPosSize(form.notes, Coord2f{200, 100}, Coord2f{180, 60});
    Step(form, "the form");

    FrameSetFocus(form.name);
    Type(form.name, u"hELLO wORLD");
    Step(form, "\"hELLO wORLD\" typed into the six-character name box");

    ClipboardSetText(u"12a345678");
    FrameSetFocus(form.money);
    Key(form.money, 86, 2);
    Step(form, "\"12a345678\" pasted into the five-byte number box");

    FrameSetFocus(form.password);
    Type(form.password, u"secret");
    Key(form.password, 65, 2);
    Key(form.password, 67, 2);
    Step(form, "a password typed, selected and copied");

    FrameSetFocus(form.chat);
    uint32_t status[2] = {1, 1};
    Send(form.chat, FRAME_MSG_IME_STATUS, status);
    const std::u16string composed = u"\u304B\u306A";
    FrameImeCompositionRecord record{};
    record.words[0] = record.words[1] = 2;
    record.words[3] = 1;
    record.text = composed.c_str();
    record.length = 2;
    Send(form.chat, FRAME_MSG_IME_COMPOSITION, &record);
    Step(form, "a composition into the chat box");
    record.words[3] = 0;
    Send(form.chat, FRAME_MSG_IME_COMPOSITION, &record);
    Type(form.chat, u" x");
    Step(form, "the composition ended and \" x\" typed past the seven-byte limit");

    for (uint32_t child = FrameGetRelated(form.text, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(form.text, FRAME_REL_NEXT_CHILD, child)) {
        if (FrameGetChildCode(child) == CTL_TEXT_CHILD_LINK) {
            FrameSendMsg(child, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
            break;
        }
    }
    FrameKillFocus(form.chat);
    Step(form, "the link clicked and the chat box left");

    FrameSetFocus(form.search);
    Type(form.search, u"ap");
    Step(form, "\"ap\" typed into the search box completes to the first candidate");
    Key(form.search, 28, 0);
    Key(form.search, 28, 0);
    Step(form, "Down twice walks the shown candidates");

    FrameSetFocus(form.notes);
    Type(form.notes, u"first line");
    Key(form.notes, 20, 0);
    Type(form.notes, u"second");
    Step(form, "two lines typed into the notes box");

    FrameDestroy(form.frame);
    FrameUpdate(0.05f, 0, 0);
    CtlImeSetRequestHook(nullptr);
    return 0;
}
