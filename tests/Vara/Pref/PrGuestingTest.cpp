// A version-0 guesting summary reaches version 1 through the registered upgrade.

#include <gtest/gtest.h>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrGuesting.h"
#include "Vara/Pref/PrInt.h"

namespace {

TEST(PrGuesting, WorldIdsBecomeEntriesInOrder) {
    CTempHeap heap(1, MemCategoryGetCharClient());
    uint32_t count = 99;
    PrefPackGuestingSummaryEntry* entries = nullptr;
    UpgradeGuestingSummaryV0(0, nullptr, &count, &entries, &heap);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(entries, nullptr);

    PrefResetRegistry();
    PrefRegisterClientChunks();
    unsigned registrations = 0;
    const PrefRegistration* list = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &registrations);
    const PrefRegistration* gusu = nullptr;
    for (unsigned i = 0; i < registrations; ++i) {
        if (list[i].code == PREF_CHUNK_GUESTING_SUMMARY)
            gusu = &list[i];
    }
    ASSERT_NE(gusu, nullptr);
    EXPECT_TRUE(PrefCanUpgrade(*gusu, 0));
    uint32_t worlds[] = {1001, 2002};
    const PrefPackGuestingSummaryV0 v0 = {12345, 2, worlds};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
    pack->WriteChunk(PREF_CHUNK_GUESTING_SUMMARY, 0, PREF_PACK_GUESTING_SUMMARY_V0, &v0);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    pack->Filter(1, gusu, nullptr);
    uint32_t size = 0;
    const auto* data = static_cast<const PrefPackGuestingSummary*>(
        pack->LockChunk(PREF_CHUNK_GUESTING_SUMMARY, PREF_GUESTING_SUMMARY_VERSION, &size));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->entryCount, 2u);
    EXPECT_EQ(data->entries[0].unlockTime, 0u);  // the old unlock time is dropped
    EXPECT_EQ(data->entries[0].shardId, 1001u);
    EXPECT_EQ(data->entries[1].shardId, 2002u);
    pack->UnlockChunk(PREF_CHUNK_GUESTING_SUMMARY);
    pack->Release();
    PrefResetRegistry();
}

}  // namespace
