// The preload set over fake manifest streams: which streams it keeps for
// the download mode, the kick of the streams that have not begun, the hold
// of a completed stream, and completions reported from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Vara/View/ViewPreload.h"

namespace {

using namespace View;

class CStream final : public IViewPreloadStream {
public:
    explicit CStream(bool complete) : complete(complete) {}
    bool IsActive() const override { return active; }
    bool HasBegun() const override { return begins > 0; }
    bool IsComplete() const override { return complete; }
    void Begin() override { ++begins; }
    void Hold(uint32_t level) override { holds += level == 5 ? 1 : 100; }
    void Unhold(uint32_t level) override { holds -= level == 5 ? 1 : 100; }
    void SetListener(IViewPreloadListener* l) override { listener = l; }
    void Release() override { released = true; }

    bool complete;
    bool active = false;
    int begins = 0;
    std::atomic<int> holds{0};
    IViewPreloadListener* listener = nullptr;
    bool released = false;
};

class CSource final : public IViewPreloadSource {
public:
    uint32_t GetDownloadMode() override { return mode; }
    unsigned GetManifestIds(uint32_t* out, unsigned max) override {
        unsigned n = 0;
        for (uint32_t id : ids)
            if (n < max)
                out[n++] = id;
        return n;
    }
    IViewPreloadStream* CreateStream(uint32_t id) override {
        streams.push_back(std::make_unique<CStream>(id == completeId));
        byId[id] = streams.back().get();
        return streams.back().get();
    }
    void SetRateProfile(bool full) override { fullRate = full; }

    uint32_t mode = 1;
    std::vector<uint32_t> ids;
    uint32_t completeId = 0;
    std::vector<std::unique_ptr<CStream>> streams;
    std::map<uint32_t, CStream*> byId;
    bool fullRate = false;
};

TEST(ViewPreloadTest, TheDownloadModeKeepsTheRegionsStreamsAndAModeWithoutThemReleasesThem) {
    CSource source;
    source.ids = {7, 3, 9, 3};
    source.completeId = 9;
    CViewPreloadSet set;
    set.SetSource(&source);
    set.Refresh();  // not enabled yet: nothing
    EXPECT_EQ(set.GetStreamCount(), 0u);
    set.SetEnabled(true);
    set.Refresh();
    ASSERT_EQ(source.streams.size(), 3u);
    EXPECT_EQ(set.GetStreamCount(), 3u);
    EXPECT_EQ(source.byId[3]->listener, &set);
    EXPECT_EQ(source.byId[9]->holds, 1);  // complete when made: held at once
    EXPECT_EQ(source.byId[7]->holds, 0);
    EXPECT_FALSE(source.fullRate);

    // Kicks begin what has not begun, until every stream has.
    set.Kick();
    set.Kick();
    set.Kick();
    EXPECT_EQ(source.byId[3]->begins, 1);
    EXPECT_EQ(source.byId[7]->begins, 1);
    EXPECT_FALSE(set.IsActive());
    source.byId[7]->active = true;
    EXPECT_TRUE(set.IsActive());

    // Mode 2 with a changed list: a gone id is released, a new one made.
    source.mode = 2;
    source.ids = {3, 9, 11};
    set.Refresh();
    EXPECT_TRUE(source.fullRate);
    EXPECT_TRUE(source.byId[7]->released);
    EXPECT_EQ(source.byId[7]->listener, nullptr);
    EXPECT_EQ(set.GetStreamCount(), 3u);
    set.Kick();
    EXPECT_EQ(source.byId[11]->begins, 1);
    EXPECT_EQ(source.byId[3]->begins, 1);

    // Any other mode lets every stream go; the held one is let go first.
    source.mode = 0;
    set.Refresh();
    EXPECT_EQ(set.GetStreamCount(), 0u);
    EXPECT_TRUE(source.byId[9]->released);
    EXPECT_EQ(source.byId[9]->holds, 0);
    EXPECT_FALSE(source.fullRate);
}

TEST(ViewPreloadTest, ACompletedStreamIsHeldOnceWhateverThreadTellsIt) {
    CSource source;
    source.ids = {1, 2, 3, 4};
    std::unique_ptr<CViewPreloadSet> set = std::make_unique<CViewPreloadSet>();
    set->SetSource(&source);
    set->SetEnabled(true);
    set->Refresh();
    CStream unknown(false);
    std::thread reporter([&] {
        for (int round = 0; round < 200; ++round)
            for (auto& stream : source.streams)
                stream->listener->OnStreamComplete(stream.get());
        set->OnStreamComplete(&unknown);
    });
    for (int i = 0; i < 200; ++i) {
        set->Kick();
        set->IsActive();
    }
    reporter.join();
    for (auto& stream : source.streams)
        EXPECT_EQ(stream->holds, 1);
    EXPECT_EQ(unknown.holds, 0);
    // The set's end lets every stream go, held ones first.
    set.reset();
    for (auto& stream : source.streams) {
        EXPECT_TRUE(stream->released);
        EXPECT_EQ(stream->holds, 0);
        EXPECT_EQ(stream->listener, nullptr);
    }
}

}  // namespace
