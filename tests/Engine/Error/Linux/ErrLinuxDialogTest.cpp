#include "Engine/Error/Linux/ErrLinuxDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Error/Linux/ErrLinux.h"

namespace {

// A send that the test finishes by hand.
class CFakeSender final : public ICrashSender {
public:
    void Start(const char* notes, bool includeReply) override {
        ++starts;
        this->notes = notes;
        this->includeReply = includeReply;
        state = -1;
    }
    int Poll() override { return state; }
    void Cancel() override {
        ++cancels;
        state = 1;
    }

    int starts = 0;
    int cancels = 0;
    int state = -1;
    std::string notes;
    bool includeReply = false;
};

class ErrLinuxDialogTest : public testing::Test {
protected:
    ErrLinuxDialogTest() {
        for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
            m_texts[i] = CrashGetDialogText(i);
    }
    const CrashDialogItem& Item(const CCrashDialog& dialog, int id) { return *dialog.Find(id); }

    const char* m_texts[CRASH_DIALOG_TEXTS];
    CFakeSender m_sender;
};

}  // namespace

TEST_F(ErrLinuxDialogTest, StartsWithTheTemplateAndOnlyTheCloseBoxLeadsOut) {
    CCrashDialog dialog(m_texts, "Vl2", "the report", &m_sender);
    EXPECT_STREQ(Item(dialog, CRASH_ID_SEND).text.Str(), "&Send report to Tolmerin");
    EXPECT_STREQ(Item(dialog, CRASH_ID_SHOW_DETAILS).text.Str(), "Sho&w details >>");
    EXPECT_FALSE(Item(dialog, CRASH_ID_DONT_SEND).enabled);
    EXPECT_TRUE(Item(dialog, CRASH_ID_REPLY).checked);
    EXPECT_FALSE(Item(dialog, CRASH_ID_DETAILS).visible);
    EXPECT_STREQ(Item(dialog, CRASH_ID_DETAILS).text.Str(), "the report");

    // The disabled button does nothing; the details grow the dialog by the
    // distance between the notes and the details box, half of it upward.
    dialog.Click(CRASH_ID_DONT_SEND, 0);
    EXPECT_FALSE(dialog.HasEnded());
    dialog.Click(CRASH_ID_SHOW_DETAILS, 0);
    EXPECT_TRUE(Item(dialog, CRASH_ID_DETAILS).visible);
    EXPECT_FALSE(Item(dialog, CRASH_ID_SHOW_DETAILS).visible);
    EXPECT_EQ(dialog.GetHeight(), 122 + 130);
    EXPECT_EQ(dialog.GetRise(), 65);

    dialog.Close();
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_EQ(m_sender.starts, 0);
}

TEST_F(ErrLinuxDialogTest, SendCountsDownAndEndsWithThanks) {
    CCrashDialog dialog(m_texts, "Vl2", "r", &m_sender);
    dialog.TypeNotes("crashed on login");
    dialog.Click(CRASH_ID_REPLY, 0);
    dialog.Click(CRASH_ID_SEND, 1000);
    EXPECT_EQ(m_sender.starts, 1);
    EXPECT_EQ(m_sender.notes, "crashed on login");
    EXPECT_FALSE(m_sender.includeReply);
    EXPECT_FALSE(Item(dialog, CRASH_ID_REPLY).visible);
    EXPECT_FALSE(Item(dialog, CRASH_ID_DONT_SEND).visible);
    EXPECT_FALSE(Item(dialog, CRASH_ID_NOTES).enabled);
    EXPECT_STREQ(Item(dialog, CRASH_ID_SEND).text.Str(), "Cancel send:60");

    // The notes no longer change once sending started.
    dialog.TypeNotes("!");
    EXPECT_STREQ(dialog.GetNotes(), "crashed on login");

    dialog.Tick(1000 + 12500);
    EXPECT_STREQ(Item(dialog, CRASH_ID_SEND).text.Str(), "Cancel send:47");
    m_sender.state = 0;
    dialog.Tick(1000 + 13000);
    TString<char> message;
    ASSERT_TRUE(dialog.TakeMessage(&message));
    EXPECT_STREQ(message.Str(), "Your error log has been sent to Tolmerin. Your help is appreciated!");
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_FALSE(Item(dialog, CRASH_ID_SEND).visible);
}

TEST_F(ErrLinuxDialogTest, FailedOrLateSendLeavesTheDialogOpenWithoutItsButtons) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "deadline passed" : "send failed");
        CFakeSender sender;
        CCrashDialog dialog(m_texts, "Vl2", "r", &sender);
        dialog.Click(CRASH_ID_SEND, 0);
        if (late) {
            dialog.Tick(61000);
            EXPECT_EQ(sender.cancels, 1);
        } else {
            sender.state = 1;
            dialog.Tick(500);
        }
        TString<char> message;
        ASSERT_TRUE(dialog.TakeMessage(&message));
        EXPECT_STREQ(message.Str(), "An error prevented your email from being sent to Tolmerin!");
        EXPECT_FALSE(dialog.HasEnded());
        EXPECT_FALSE(Item(dialog, CRASH_ID_SEND).visible);
        EXPECT_FALSE(Item(dialog, CRASH_ID_DONT_SEND).visible);
        // The countdown never wraps below zero, and no second send is made.
        if (late) {
            EXPECT_STREQ(Item(dialog, CRASH_ID_SEND).text.Str(), "Cancel send:0");
        }
        EXPECT_EQ(sender.starts, 1);
        EXPECT_EQ(dialog.GetAttempts(), 1u);
        dialog.Close();
        EXPECT_TRUE(dialog.HasEnded());
    }
}

TEST_F(ErrLinuxDialogTest, ClosingOrCancellingWhileSendingStopsTheSend) {
    CCrashDialog closed(m_texts, "Vl2", "r", &m_sender);
    closed.Click(CRASH_ID_SEND, 0);
    closed.Close();
    EXPECT_EQ(m_sender.cancels, 1);

    CFakeSender sender;
    CCrashDialog cancelled(m_texts, "Vl2", "r", &sender);
    cancelled.Click(CRASH_ID_SEND, 0);
    cancelled.Click(CRASH_ID_SEND, 100);  // now "Cancel send"
    EXPECT_TRUE(cancelled.HasEnded());
    EXPECT_EQ(cancelled.GetResult(), 0);
    EXPECT_EQ(sender.cancels, 1);
}

TEST_F(ErrLinuxDialogTest, NotesKeepWholeCharactersUpToTheirLimit) {
    CCrashDialog dialog(m_texts, "Vl2", "r", &m_sender);
    dialog.TypeNotes("\xC3\xA9t\xC3\xA9");
    dialog.EraseNotesChar();
    EXPECT_STREQ(dialog.GetNotes(), "\xC3\xA9t");
    dialog.EraseNotesChar();
    dialog.EraseNotesChar();
    dialog.EraseNotesChar();
    EXPECT_STREQ(dialog.GetNotes(), "");
    const std::string many(600, 'n');
    dialog.TypeNotes(many.c_str());
    EXPECT_EQ(std::string(dialog.GetNotes()).size(), CRASH_NOTES_CHARS);
}
