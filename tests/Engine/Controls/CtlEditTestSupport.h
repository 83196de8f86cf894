/*
 * Drives edit boxes by sending them frame messages directly and reads the results back as strings.
 * Whatever a box notifies goes to its parent, where a hook appends it to a global list that the
 * tests compare for order and values. The list is shared by the boxes of a test and does not say
 * which one sent an entry. It is emptied during set-up and again whenever Box creates a box, so
 * create the boxes first and then act on them.
 */
#pragma once
// Edit boxes under test, on the null device: a box inside a parent that records the box's
// notifications, typed characters and keys sent as the keyboard code sends
// them, and the input method's requests as the device would get them.

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextNotation.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"

// The meaning of value depends on the id: the token for a removed impostor, 1 for Tab with Shift.
// The defaulted comparison lets whole lists be compared at once.
struct CtlNotified {
    uint32_t id;
    uint32_t value;
    bool operator==(const CtlNotified&) const = default;
};
inline std::vector<CtlNotified> g_ctlNotified;
inline std::vector<uint32_t> g_ctlImeRequests;

// The coded words of a notation (TextNotation.h), with their terminator.
inline std::u16string CtlCoded(const char16_t* notation) {
    TArray<char16_t> words;
    char error[128] = "";
    // A notation that fails to parse marks the test as failed with the parser's message, but the
    // function still returns what it has.
    EXPECT_TRUE(TextNotationParse(notation, &words, error, sizeof error)) << error;
    return std::u16string(words.Data(), words.Count());
}

class CtlEditTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 10, u"Search");
        m_strings.Set(0, 11, u"Sword");
        FrameRegisterTextStyle(0, 0, 0, FRAME_TEST_FONT_MONO, static_cast<uint32_t>(FRAME_TEST_MONO_LINE),
                               0xFFFFFFFF);
        // These globals outlive a single test, so entries from the one before must go.
        g_ctlNotified.clear();
        g_ctlImeRequests.clear();
        CtlImeSetRequestHook([](uint32_t request, uint32_t, uintptr_t) { g_ctlImeRequests.push_back(request); });
        Hook([](const FrameMsgHeader* hdr, void* in, void*, int) {
            if (hdr->msgId == FRAME_MSG_NOTIFY) {
                const auto* record = static_cast<const FrameNotifyRecord*>(in);
                g_ctlNotified.push_back({record->notifyId, record->value});
                return true;
            }
            return false;
        });
        m_parent = Make(FrameGetRootId());
        FrameSetPosSize(m_parent, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    // The text source belongs to m_strings, a member of the fixture, so it must be unset before
    // the fixture is destroyed.
    void TearDown() override {
        CtlImeSetRequestHook(nullptr);
        FrameInputTest::TearDown();
        TextSetSource(nullptr);
    }

    uint32_t Box(uint32_t styles = 0) {
        const uint32_t box = FrameCreate(m_parent, styles, 1, CtlEditProc, nullptr);
        FrameSetPosSize(box, Coord2f{10, 10}, Coord2f{300, 30});
        g_ctlNotified.clear();
        return box;
    }
    // Sends one message per UTF-16 unit, so a character outside the basic plane would arrive as
    // two.
    static void Type(uint32_t box, const std::u16string& text) {
        for (char16_t ch : text) {
            FrameKeyRecord key{ch, 0, 0, 0};
            FrameMsgSend(FrameFromId(box), FRAME_MSG_CHAR, &key, nullptr);
        }
    }
    // Sends the key press alone, with no character message: the A key with Ctrl selects, but
    // without it types nothing.
    static void Key(uint32_t box, uint32_t code, uint32_t modifiers = 0) {
        FrameKeyRecord key{code, 0, 0, modifiers};
        FrameMsgSend(FrameFromId(box), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
    }
    static std::u16string Text(uint32_t box) {
        char16_t buffer[512];
        CtlEditGetText(box, 512, buffer);
        return buffer;
    }
    // Unlike Text, this gives what the user sees: asterisks for a password, an impostor's display
    // text, or the hint of an empty box.
    static std::u16string Display(uint32_t box) {
        char16_t buffer[512];
        CtlEditGetDisplayText(box, 512, buffer);
        return buffer;
    }
    // A frame message (below the controls' own) as the frame system sends it.
    static void Send(uint32_t frameId, uint32_t msgId, void* in, void* out = nullptr) {
        FrameMsgSend(FrameFromId(frameId), msgId, in, out);
    }
    // Messages that take a string or a function need the pointer cast to an integer first.
    static void Set(uint32_t box, uint32_t msgId, uintptr_t value) { CtlEditSendValue(box, msgId, value); }
    static std::vector<uint32_t> NotifiedIds() {
        std::vector<uint32_t> ids;
        for (const CtlNotified& n : g_ctlNotified)
            ids.push_back(n.id);
        return ids;
    }

    uint32_t m_parent = 0;
    CTestStrings m_strings;
};

// Key codes of the input layer.
constexpr uint32_t CTL_KEY_BACKSPACE = 18, CTL_KEY_DELETE = 19, CTL_KEY_ENTER = 20, CTL_KEY_TAB = 22,
                   CTL_KEY_END = 23, CTL_KEY_HOME = 24, CTL_KEY_DOWN = 28, CTL_KEY_LEFT = 29, CTL_KEY_RIGHT = 30,
                   CTL_KEY_UP = 31, CTL_KEY_A = 65, CTL_KEY_C = 67, CTL_KEY_V = 86, CTL_KEY_X = 88;
// Separate bits, so they can be combined in one key record.
constexpr uint32_t CTL_MOD_CTRL = 2, CTL_MOD_SHIFT = 4;
