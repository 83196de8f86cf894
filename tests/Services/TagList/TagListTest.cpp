#include "Services/TagList/TagList.h"

#include "Core/Platform/Common/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ui {

struct INotify {
    virtual ~INotify() = default;
    virtual void OnEvent(int value, std::string& trace) = 0;
};

}  // namespace Ui

namespace {

using Ui::INotify;

struct Listener : INotify {
    char name = '?';
    TTagList<INotify>* list = nullptr;
    // What this listener does to the list when called.
    INotify* removeOnCall = nullptr;
    INotify* addOnCall = nullptr;
    bool notifyAgain = false;

    void OnEvent(int value, std::string& trace) override {
        trace += name;
        trace += static_cast<char>('0' + value);
        if (removeOnCall) {
            list->Remove(removeOnCall);
            removeOnCall = nullptr;
        }
        if (addOnCall) {
            list->Add(addOnCall);
            addOnCall = nullptr;
        }
        if (notifyAgain) {
            notifyAgain = false;
            trace += '(';
            list->Notify(&INotify::OnEvent, value + 1, trace);
            trace += ')';
        }
    }
};

struct Fixture {
    TTagList<INotify> list;
    Listener l[5];
    Fixture() {
        for (int i = 0; i < 5; ++i) {
            l[i].name = static_cast<char>('a' + i);
            l[i].list = &list;
        }
    }
    ~Fixture() {
        for (Listener& x : l)
            list.Remove(&x);
    }
    std::string Notify(int value = 1) {
        std::string trace;
        list.Notify(&INotify::OnEvent, value, trace);
        return trace;
    }
};

}  // namespace

TEST(TagList, NotifiesInRegistrationOrder) {
    Fixture f;
    f.list.Add(&f.l[1]);
    f.list.Add(&f.l[2]);
    f.list.Insert(&f.l[0], nullptr);     // the front
    f.list.Insert(&f.l[3], &f.l[2]);     // before c
    EXPECT_EQ(f.Notify(), "a1b1d1c1");
    EXPECT_TRUE(f.list.IsRegistered(&f.l[3]));
    EXPECT_TRUE(f.list.Remove(&f.l[3]));
    EXPECT_FALSE(f.list.Remove(&f.l[3]));
    EXPECT_FALSE(f.list.IsRegistered(&f.l[3]));
    EXPECT_EQ(f.Notify(2), "a2b2c2");
}

TEST(TagList, ListenersChangeTheListWhileBeingNotified) {
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.list.Add(&f.l[i]);
    f.l[1].removeOnCall = &f.l[1];  // b unregisters itself: called once
    f.l[0].removeOnCall = &f.l[2];  // a removes c, which is not reached
    f.l[0].addOnCall = &f.l[3];     // a adds d at the tail: reached in this pass
    EXPECT_EQ(f.Notify(), "a1b1d1");
    EXPECT_EQ(f.Notify(), "a1d1");
}

TEST(TagList, ANestedNotificationPassesOverTheOuterMarker) {
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.list.Add(&f.l[i]);
    f.l[1].notifyAgain = true;
    EXPECT_EQ(f.Notify(), "a1b1(a2b2c2)c1");
}

TEST(TagList, ANestedNotificationMayStartAtTheOuterMarker) {
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.list.Add(&f.l[i]);
    // a leaves, so the outer marker heads the list when a notifies again.
    f.l[0].removeOnCall = &f.l[0];
    f.l[0].notifyAgain = true;
    EXPECT_EQ(f.Notify(), "a1(b2c2)b1c1");
    EXPECT_EQ(f.Notify(), "b1c1");
    EXPECT_EQ(f.list.BlockCount(), 1u);
}

TEST(TagList, EveryWalkGivesItsMarkerBack) {
    // Twenty listeners and one walk's marker fill the first block exactly: a
    // marker a walk kept would make the next walk allocate a second block.
    TTagList<INotify> list;
    std::vector<Listener> many(20);
    for (Listener& x : many) {
        x.list = &list;
        list.Add(&x);
    }
    std::string trace;
    for (int i = 0; i < 100; ++i)
        list.Notify(&INotify::OnEvent, 1, trace);
    EXPECT_EQ(list.BlockCount(), 1u);
    EXPECT_EQ(trace.size(), 100u * 20 * 2);
    for (Listener& x : many)
        list.Remove(&x);
}

TEST(TagList, NodeBlocksDoubleUpToTheirLimit) {
    TTagList<INotify> list;
    std::vector<Listener> many(8200);
    for (Listener& x : many)
        list.Add(&x);
    std::vector<unsigned> blocks;
    for (unsigned i = 0; i < list.BlockCount(); ++i)
        blocks.push_back(list.BlockNodes(i));
    EXPECT_EQ(blocks, (std::vector<unsigned>{21, 42, 84, 168, 336, 672, 1344, 2688, 2730, 2730}));
    for (Listener& x : many)
        list.Remove(&x);
}

namespace {

std::u16string s_logged;
int s_loggedSeverity = -1;

void Capture(int severity, const char16_t* text) {
    s_loggedSeverity = severity;
    s_logged += text;
}

}  // namespace

TEST(TagList, DestroyingItWithAListenerLeftReportsALeak) {
    s_logged.clear();
    LogRegisterCallback(Capture);
    Listener stays;
    {
        TTagList<INotify> list;
        list.Add(&stays);
    }
    {
        TTagList<INotify> tidy;  // emptied before destruction: nothing to report
        tidy.Add(&stays);
        tidy.Remove(&stays);
    }
    LogUnregisterCallback(Capture);
    EXPECT_EQ(s_logged, u"TagList Leak: TTagList<struct Ui::INotify>::~TTagList");
    EXPECT_EQ(s_loggedSeverity, LOG_ERROR);
}
