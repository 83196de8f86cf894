// Streaming of full-detail animation files: records shared by name, their
// states as tables, the load limit, the cache and its ageing, the binding
// into the parent animation and the ways a finish fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// A file that holds one full-detail animation (an ANIM chunk with its blob).
std::vector<uint8_t> LodStreamedFile(unsigned bitness, float duration) {
    // Builds the file in memory: the writer fills a TArray for the given pointer width, and its
    // bytes are then copied into the vector that the test files store. The duration is the mark by
    // which a test tells later which file was bound.
    CModelFileBuilder builder(bitness);
    KitAnimation animation = {};
    animation.name = "full";
    animation.duration = duration;
    animation.timeStep = 1.0f / 30.0f;
    auto* chunk = builder.New<ModelFileAnimationV25>();
    builder.Blob(animation, &chunk->anim);
    ModelFileContent content;
    content.Set(MODEL_CHUNK_ANIM, chunk);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, bitness, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Turns an index into a letter, so 0 gives fulla.tanim and 11 gives fulll.tanim. An index above 25
// would run past the letter z.
std::u16string LodName(int i) {
    std::u16string name = u"full";
    name += static_cast<char16_t>(u'a' + i);
    return name + u".tanim";
}

// Matches any part of a line, so an expected text may leave out the prefix and the file name that
// a message carries.
bool LodHasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Holds one entry in m_held per reference taken, not per record: a record requested twice stands
// there twice and is released twice. The index of a request picks both the file and the parent
// slot, which ties slot i to the duration 1 + i.
class ModelAnimLodTest : public ModelWorldTest {
protected:
    void SetUp() override {
        ModelWorldTest::SetUp();
        AddFile(u"box.tmdl2", ModelTestImage());
        m_owner = Get(u"box.tmdl2");
        ASSERT_TRUE(UpdateUntilReady(m_owner));
        // Twelve files to match the twelve slots of m_parents. Even indexes are written with
        // 32-bit pointers and odd ones with 64-bit pointers, and the durations run from 1 to 12
        // seconds, so no two files can be confused.
        for (int i = 0; i < 12; ++i)
            AddFile(LodName(i).c_str(), LodStreamedFile(i % 2 ? PACK_BITNESS_64 : PACK_BITNESS_32, 1.0f + i));
    }
    void TearDown() override {
        // References go first, then the records and their cache, and the world with the owner file
        // last, because the records were requested on behalf of that file.
        for (AnimLod* lod : m_held)
            AnimLodRelease(lod);
        AnimLodShutdown();
        AnimLodSetStreamingMode(0);
        ModelWorldTest::TearDown();
    }
    AnimLod* Request(int i, bool high = false) {
        AnimLod* lod = AnimLodRequest(LodName(i).c_str(), m_owner, &m_parents[i], high);
        m_held.push_back(lod);
        return lod;
    }
    // Gives back one reference early and takes only one matching entry out, so TearDown does not
    // release it again. The loop must end after the erase, which invalidates the iterator. A
    // pointer that is not held is ignored.
    void Release(AnimLod* lod) {
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (*it == lod) {
                m_held.erase(it);
                AnimLodRelease(lod);
                return;
            }
    }
    // The parent's animation once bound: its duration, 0 when none.
    float BoundDuration(int i) const {
        const auto* animation = reinterpret_cast<const KitAnimation*>(m_parents[i].data.animation);
        return animation ? animation->duration : 0.0f;
    }
    // Relies on the states from queued to failed having consecutive values in the order queued,
    // loading, cached, ready, failed. Freed records lie outside this range and are asked for
    // separately.
    static std::vector<uint32_t> Counts() {
        std::vector<uint32_t> counts;
        for (int state = ANIM_LOD_QUEUED; state <= ANIM_LOD_FAILED; ++state)
            counts.push_back(AnimLodCountInState(static_cast<AnimLodState>(state)));
        return counts;
    }

    CModelFile* m_owner = nullptr;
    ModelAnimationDataV33 m_parents[12] = {};
    std::vector<AnimLod*> m_held;
};

TEST_F(ModelAnimLodTest, EightNormalLoadsRunAtOnceAndAHighPriorityOneAlwaysStarts) {
    std::vector<AnimLod*> lods;
    for (int i = 0; i < 10; ++i)
        lods.push_back(Request(i));
    // queued, loading, cached, ready, failed
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{10, 0, 0, 0, 0}));
    // A normal request only queues; the update starts the loads. Of ten queued records eight start
    // and two wait for a free place.
    AnimLodUpdate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{2, 8, 0, 0, 0}));
    // A high-priority request starts its read inside the call, without an update, and goes past
    // the limit: eight loads are running and this becomes the ninth.
    AnimLod* urgent = Request(10, true);
    EXPECT_EQ(AnimLodGetState(urgent), ANIM_LOD_LOADING);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{2, 9, 0, 0, 0}));

    // Loads start before the polls: the nine complete, the two queued
    // start at the next update.
    CModelTestFiles::FinishReads();
    // When this update looks for loads to start, the finished reads still count as loading, so the
    // limit holds the two queued records back. Only then do the polls turn the nine into ready
    // ones.
    AnimLodUpdate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{2, 0, 0, 9, 0}));
    AnimLodUpdate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{0, 2, 0, 9, 0}));
    CModelTestFiles::FinishReads();
    AnimLodUpdate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{0, 0, 0, 11, 0}));
    // Both pointer widths bind the file's animation into the parent.
    for (int i = 0; i <= 10; ++i)
        EXPECT_FLOAT_EQ(BoundDuration(i), 1.0f + i) << i;
}

TEST_F(ModelAnimLodTest, ACachedFileIsSharedAgainWithoutReadingAndFreedAfterThirtySeconds) {
    AnimLod* lod = Request(0, true);
    CModelTestFiles::FinishReads();
    // Zero seconds lets the poll complete the load without ageing anything, so the times added
    // below start from nothing.
    AnimLodUpdate(0.0f);
    ASSERT_EQ(AnimLodGetState(lod), ANIM_LOD_READY);
    // The count of info calls stands for file accesses: it stays the same when a record is shared
    // and grows by one when a load starts anew.
    const int reads = CModelTestFiles::s_infoCalls;

    struct Step {
        const char* what;
        float seconds;
        AnimLodState state;
    };
    Release(lod);
    EXPECT_EQ(AnimLodGetState(lod), ANIM_LOD_CACHED);
    // Normal priority is enough here: the cached record is found by name and is ready at once,
    // without passing through the queue. Its count had dropped to zero, so it is 1 again.
    AnimLod* again = Request(0);
    EXPECT_EQ(again, lod);
    EXPECT_EQ(AnimLodGetState(lod), ANIM_LOD_READY);
    EXPECT_EQ(AnimLodGetRefCount(lod), 1u);
    EXPECT_EQ(CModelTestFiles::s_infoCalls, reads);
    Release(again);
    // The steps add up: 20 + 9.9 = 29.9 seconds is still under the limit of thirty, and the 0.1
    // that follows reaches it. The second release began a new stay in the cache.
    const Step steps[] = {{"ages", 20.0f, ANIM_LOD_CACHED}, {"just short", 9.9f, ANIM_LOD_CACHED}};
    for (const Step& step : steps) {
        AnimLodUpdate(step.seconds);
        EXPECT_EQ(AnimLodGetState(lod), step.state) << step.what;
    }
    // A cached file stays bound to its parent although nobody holds a reference; only freeing it
    // clears the pointer.
    EXPECT_FLOAT_EQ(BoundDuration(0), 1.0f);
    // Taken before the update because the total only grows, so the difference is what shows that
    // one record went. From the update on, lod must not be read, and the checks use counts
    // instead.
    const uint32_t freed = AnimLodCountInState(ANIM_LOD_FREED);
    AnimLodUpdate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(AnimLodCountInState(ANIM_LOD_FREED), freed + 1);  // counts the records freed so far
    // The record is packed: its fields are copied out before they are compared.
    const uint8_t* animation = m_parents[0].data.animation;
    const uint32_t animationCount = m_parents[0].data.animationCount;
    EXPECT_EQ(animation, nullptr);  // unbound with the file
    EXPECT_EQ(animationCount, 0u);

    AnimLod* reloaded = Request(0, true);
    EXPECT_EQ(AnimLodGetState(reloaded), ANIM_LOD_LOADING);
    EXPECT_EQ(CModelTestFiles::s_infoCalls, reads + 1);
}

TEST_F(ModelAnimLodTest, ReleasesDuringEachStateEndAsTheStateRequires) {
    struct Case {
        const char* what;
        bool high;
        bool finishRead;
        AnimLodState afterRelease;
        AnimLodState afterUpdate;
    };
    const Case cases[] = {
        {"queued: freed at once", false, false, ANIM_LOD_FREED, ANIM_LOD_FREED},
        {"loading: freed by the poll that sees it complete", true, true, ANIM_LOD_LOADING, ANIM_LOD_FREED},
        {"loading, read still out: stays loading", true, false, ANIM_LOD_LOADING, ANIM_LOD_LOADING},
    };
    // A new index per case gives it a file and a parent of its own, so the load left running by
    // one case cannot be shared by another.
    int i = 0;
    for (const Case& c : cases) {
        AnimLod* lod = Request(i, c.high);
        Release(lod);
        // A freed record cannot be asked for its state through the old pointer, so the empty queue
        // is the evidence instead.
        if (c.afterRelease != ANIM_LOD_FREED)
            EXPECT_EQ(AnimLodGetState(lod), c.afterRelease) << c.what;
        else
            EXPECT_EQ(AnimLodCountInState(ANIM_LOD_QUEUED), 0u) << c.what;
        if (c.finishRead)
            CModelTestFiles::FinishReads();
        // The drop is measured against this count: the high-priority case goes from 1 to 0, while
        // the queued case never loaded and expects no change.
        const uint32_t loading = AnimLodCountInState(ANIM_LOD_LOADING);
        AnimLodUpdate(0.0f);
        if (c.afterUpdate == ANIM_LOD_FREED)
            EXPECT_EQ(AnimLodCountInState(ANIM_LOD_LOADING), loading - (c.high ? 1u : 0u)) << c.what;
        else
            EXPECT_EQ(AnimLodGetState(lod), c.afterUpdate) << c.what;
        // With the last reference gone before completion, nothing is bound to the parent in any of
        // the cases. The cast makes a copy of the packed field, as EXPECT_EQ takes its arguments
        // by reference.
        EXPECT_EQ(static_cast<const uint8_t*>(m_parents[i].data.animation), nullptr) << c.what;
        ++i;
    }
}

TEST_F(ModelAnimLodTest, FilesThatCannotBeBoundFailOnceAndAreNotReadAgain) {
    AddFile(u"garbage.tanim", std::vector<uint8_t>(64, 0xAB));
    AddFile(u"noanim.tanim", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& content) {
                content.Set(MODEL_CHUNK_ANIM, nullptr);
            }));
    // The file exists and only its read fails, unlike the absent one, which is not found at all.
    CModelTestFiles::s_failReads[u"unreadable.tanim"] = true;
    AddFile(u"unreadable.tanim", LodStreamedFile(PACK_BITNESS_32, 1.0f));
    // Kept in an array because the cases store bare pointers into these strings.
    const std::u16string names[3] = {LodName(4), LodName(5), LodName(6)};
    ModelAnimationDataV33 alreadySet = {};
    // A count without an animation pointer is enough for the parent to be taken as already set.
    alreadySet.data.animationCount = 4;

    struct Case {
        const char16_t* name;
        ModelAnimationDataV33* parent;
        bool withOwner;
        const char* message;
    };
    const Case cases[] = {
        {u"absent.tanim", &m_parents[0], true, "ModelAnim 'absent.tanim' file not found"},
        {u"garbage.tanim", &m_parents[1], true, "AnimLod 'garbage.tanim': Failed to finish, packfile missing."},
        {u"unreadable.tanim", &m_parents[2], true, "AnimLod 'unreadable.tanim': Failed to finish, packfile missing."},
        {u"noanim.tanim", &m_parents[3], true,
         "AnimLod 'noanim.tanim': Failed to finish, packfile missing animation data."},
        {names[0].c_str(), nullptr, true, "Failed to finish, missing parent info."},
        {names[1].c_str(), &m_parents[5], false, "Failed to finish, missing parent info."},
        {names[2].c_str(), &alreadySet, true, "Failed to finish, parent high-LOD animation data already set."},
    };
    for (const Case& c : cases) {
        // A new capture per case, so that a message from an earlier case cannot satisfy this one.
        CLogCapture capture;
        AnimLod* lod = AnimLodRequest(c.name, c.withOwner ? m_owner : nullptr, c.parent, true);
        m_held.push_back(lod);
        CModelTestFiles::FinishReads();
        AnimLodUpdate(0.0f);
        EXPECT_EQ(AnimLodGetState(lod), ANIM_LOD_FAILED) << c.message;
        EXPECT_TRUE(LodHasLine(capture.Take(), c.message)) << c.message;
        // The failed record answers later requests: no second read.
        const int reads = CModelTestFiles::s_infoCalls;
        // Asks with the owner even where the first request had none: the record is found by name
        // and stays failed. This is a second reference, hence the second entry in m_held.
        EXPECT_EQ(AnimLodRequest(c.name, m_owner, c.parent, false), lod);
        m_held.push_back(lod);
        EXPECT_EQ(CModelTestFiles::s_infoCalls, reads);
    }
    EXPECT_EQ(uint32_t{alreadySet.data.animationCount}, 4u);  // left as it was
}

TEST_F(ModelAnimLodTest, EntriesRequestTheirFilesUnlessTheStreamingModeSaysLowDetailOnly) {
    // Two animations of an entry with a low-detail animation and a file of
    // the full one each; the third slot empty.
    const KitAnimation low = {"low", 0.5f, 1.0f / 30.0f, 0, nullptr};
    ModelAnimationLodV25 lods[2] = {};
    const std::u16string names[2] = {LodName(0), LodName(1)};
    ModelAnimationDataV33 records[2] = {};
    ModelAnimEntry entry;
    for (int i = 0; i < 2; ++i) {
        // Both records share the low animation of 0.5 seconds, which the full files with 1 and 2
        // seconds can be told from.
        lods[i].data.animation = reinterpret_cast<uint8_t*>(const_cast<KitAnimation*>(&low));
        lods[i].fileFull = names[i].c_str();
        records[i].animLod = &lods[i];
        entry.animations[i] = &records[i];
    }

    // In mode 2 the request leaves the entry's slots empty and sends out no read.
    AnimLodSetStreamingMode(2);
    ModelUtilRequestAnimLods(m_owner, &entry, true);
    EXPECT_EQ(entry.lods[0], nullptr);
    EXPECT_EQ(CModelTestFiles::s_pending.size(), 0u);

    AnimLodSetStreamingMode(0);
    ModelUtilRequestAnimLods(m_owner, &entry, true);
    ASSERT_NE(entry.lods[0], nullptr);
    ASSERT_NE(entry.lods[1], nullptr);
    EXPECT_EQ(entry.lods[2], nullptr);
    EXPECT_EQ(ModelUtilGetGrannyAnim(&records[0]), &low);  // until the file is in
    CModelTestFiles::FinishReads();
    AnimLodUpdate(0.0f);
    EXPECT_FLOAT_EQ(ModelUtilGetGrannyAnim(&records[0])->duration, 1.0f);
    // The mode is also looked at on lookup: the full animation stays loaded, yet the low one is
    // returned until the mode is 0 again.
    AnimLodSetStreamingMode(2);
    EXPECT_EQ(ModelUtilGetGrannyAnim(&records[0]), &low);
    AnimLodSetStreamingMode(0);
    ModelUtilReleaseAnimLods(&entry);
    EXPECT_EQ(entry.lods[0], nullptr);
    EXPECT_EQ(AnimLodCountInState(ANIM_LOD_CACHED), 2u);
    // The cache ages out while the records it points into still live (the
    // engine's records belong to the owner file the cache holds).
    AnimLodUpdate(31.0f);
    EXPECT_EQ(AnimLodCountInState(ANIM_LOD_CACHED), 0u);
    EXPECT_EQ(static_cast<const uint8_t*>(records[0].data.animation), nullptr);
}

TEST_F(ModelAnimLodTest, ShutdownCancelsRunningLoadsAndFreesCachedFiles) {
    AnimLod* running = Request(0, true);
    AnimLod* cached = Request(1, true);
    CModelTestFiles::FinishReads();
    // This update makes both records ready, so the releases below put both into the cache. Only
    // the third request, made afterwards, still has its read out.
    AnimLodUpdate(0.0f);
    AnimLod* late = Request(2, true);
    Release(cached);
    Release(running);
    EXPECT_EQ(AnimLodGetState(late), ANIM_LOD_LOADING);
    // Leaves the record loading without references, so shutdown meets one running load and two
    // cached files. Nothing stays in m_held, and TearDown has no reference left to release after
    // the records are gone.
    Release(late);
    AnimLodShutdown();
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(static_cast<const uint8_t*>(m_parents[1].data.animation), nullptr);
}

}  // namespace
