// The recurring notifications' viewed versions: the due rule, and the
// account chunk through the real preferences context, as the login server's
// account data is read and written (entries the player viewed in an earlier
// session come back in every write).

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"

namespace {

using Ui::CRecurringNotificationManager;
using Ui::RecurringNotificationManagerGet;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

std::vector<uint8_t> g_accountIn, g_accountOut;

// An account pack with the given "noti" entries (none: no chunk at all).
std::vector<uint8_t> AccountWith(const Entries* entries) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    std::vector<PrefPackNotificationAccountV0> array;
    if (entries) {
        for (const auto& [id, version] : *entries)
            array.push_back({static_cast<uint8_t>(id), static_cast<uint8_t>(version)});
        PrefPackNotificationsV0 record{static_cast<uint32_t>(array.size()), array.empty() ? nullptr : array.data()};
        writer->WriteChunk(PREF_CHUNK_NOTIFICATIONS, PREF_NOTIFICATIONS_VERSION, PREF_PACK_NOTIFICATIONS_V0, &record);
    }
    TArray<uint8_t> out;
    EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
    writer->Release();
    return {out.begin(), out.end()};
}

// The entries of the "noti" chunk of an account pack.
Entries EntriesOf(const std::vector<uint8_t>& bytes, bool* found) {
    *found = false;
    Entries entries;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    if (!pack)
        return entries;
    uint32_t size = 0;
    if (const void* chunk = pack->LockChunk(PREF_CHUNK_NOTIFICATIONS, PREF_NOTIFICATIONS_VERSION, &size)) {
        *found = true;
        PrefPackNotificationsV0 record;
        std::memcpy(&record, chunk, sizeof record);
        for (uint32_t i = 0; i < record.notificationCount; ++i)
            entries.emplace_back(record.notificationArray[i].alertId, record.notificationArray[i].lastViewed);
        pack->UnlockChunk(PREF_CHUNK_NOTIFICATIONS);
    }
    pack->Release();
    return entries;
}

class RecurringNotificationManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The preferences time their exports on the thread's event context.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        m_events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        PropContextSet(EvtContextGetPropContext(m_events));
        EvtRunFrame(m_events, 0, TIME_FILETIME_2001 + 1);
        PropContextSet(EvtContextGetPropContext(m_events));
        PrefReset();
        g_accountIn.clear();
        g_accountOut.clear();
        PrefServices services{};
        services.buildId = 1;
        services.getAccountData = [](TArray<uint8_t>* data) {
            for (uint8_t b : g_accountIn)
                data->Add(b);
        };
        services.setAccountData = [](uint32_t bytes, const void* data) {
            const auto* p = static_cast<const uint8_t*>(data);
            g_accountOut.assign(p, p + bytes);
            return true;
        };
        PrefSetServices(services);
        PrefStartup();
        manager()->Clear();
        manager()->StartUp();
    }
    void TearDown() override {
        manager()->ShutDown();
        manager()->Clear();
        PrefSetServices(PrefServices{});
        PrefReset();
        PropContextSet(nullptr);
        PropContextDestroy(EvtContextGetPropContext(m_events));
    }
    EvtContext* m_events = nullptr;
    static CRecurringNotificationManager* manager() { return RecurringNotificationManagerGet(); }
};

TEST_F(RecurringNotificationManagerTest, ANotificationIsDueWhenItsVersionPassesTheViewedOne) {
    struct Case {
        bool viewed;
        uint32_t viewedVersion, current;
        bool due;
    };
    for (const Case& c : {Case{false, 0, 0, false}, Case{false, 0, 1, true}, Case{true, 3, 3, false},
                          Case{true, 3, 2, false}, Case{true, 3, 4, true}, Case{true, 0, 0, false}}) {
        manager()->Clear();
        if (c.viewed)
            manager()->Activate(9, c.viewedVersion);
        EXPECT_EQ(manager()->IsDue(9, c.current), c.due) << c.viewed << " " << c.viewedVersion << " " << c.current;
    }
}

// Ids and versions are stored as bytes. An id that does not fit is not
// recorded; a server version past 255 is taken as 255 on both sides of the
// due test, so that a notification acted on at it stays seen (logged once).
TEST_F(RecurringNotificationManagerTest, AVersionPastItsByteCountsAs255) {
    const unsigned failures = DataCheckGetFailures();
    manager()->Activate(256, 1);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(manager()->Count(), 0u);

    manager()->Activate(4, 300);
    uint32_t version = 0;
    ASSERT_TRUE(manager()->GetLastViewed(4, &version));
    EXPECT_EQ(version, 255u);
    EXPECT_FALSE(manager()->IsDue(4, 300));
    EXPECT_FALSE(manager()->IsDue(4, 255));
    EXPECT_FALSE(manager()->IsDue(4, 1000));
    manager()->Activate(5, 254);
    EXPECT_TRUE(manager()->IsDue(5, 256));
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
}

TEST_F(RecurringNotificationManagerTest, TheAccountKeepsEveryViewedVersionAcrossAWrite) {
    const Entries stored{{1, 4}, {200, 255}};
    g_accountIn = AccountWith(&stored);
    PrefContextGet()->ImportAccount();
    uint32_t version = 0;
    ASSERT_TRUE(manager()->GetLastViewed(200, &version));
    EXPECT_EQ(version, 255u);
    EXPECT_FALSE(manager()->IsDue(1, 4));

    manager()->Activate(3, 7);
    manager()->Activate(1, 5);
    EXPECT_TRUE(PrefContextGet()->IsDirty(PREF_LOCATION_ACCOUNT));
    PrefContextGet()->ExportDirty();
    bool found = false;
    EXPECT_EQ(EntriesOf(g_accountOut, &found), (Entries{{1, 5}, {3, 7}, {200, 255}}));
    EXPECT_TRUE(found);
}

TEST_F(RecurringNotificationManagerTest, AnAccountWithoutTheChunkStartsWithNothingViewed) {
    manager()->Activate(5, 1);  // before the account is read
    g_accountIn = AccountWith(nullptr);
    PrefContextGet()->ImportAccount();
    EXPECT_EQ(manager()->Count(), 0u);
    EXPECT_TRUE(manager()->IsDue(5, 1));

}

}  // namespace
