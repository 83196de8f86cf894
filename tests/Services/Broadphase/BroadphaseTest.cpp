/*
 * Checks the broadphase, which tells queries which boxes their rectangle overlaps, against a
 * linear scan and hand-worked cases. Boxes go in through batches; queries then report each change
 * as an enter or leave to a recorder, whose set must equal the expected overlaps. The tests run
 * the dynamic and static kinds, often both in one loop, and cover live changes, the serialized
 * block, damaged blocks, byte order and misuse. Queries are destroyed before the broadphase they
 * belong to, since its Destroy asserts that none remain.
 */
#include "Services/Broadphase/Broadphase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Keeps the set the reports describe; a report that contradicts it (an
// enter for an id inside, a leave for one outside) is a failure.
class CRecorder : public IBpQueryNotify {
public:
    // The set decides whether the report is legal and the log keeps the order. An enter is logged
    // as the positive id, a leave as the negative one, so entering 8 and leaving it again reads
    // {8, -8}.
    void BpEnter(uint32_t id) override {
        EXPECT_TRUE(inside.insert(id).second) << "second enter of " << id;
        log.push_back(static_cast<int>(id));
    }
    void BpLeave(uint32_t id) override {
        EXPECT_EQ(inside.erase(id), 1u) << "leave of " << id << " that never entered";
        log.push_back(-static_cast<int>(id));
    }
    // Swapping empties the log but leaves the inside set alone, so a test can look at one step's
    // reports while the check for contradictory reports continues over the query's whole life.
    std::vector<int> Take() {
        std::vector<int> out;
        out.swap(log);
        return out;
    }

    std::set<uint32_t> inside;
    std::vector<int> log;
};

BpRect R(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y1}; }

// A map holds each id once, so one batch can't name a box twice. The boxes reach the broadphase at
// Commit, and the batch pointer is not used after that.
void AddBoxes(IBroadphase* bp, const std::map<uint32_t, BpRect>& boxes) {
    CBpBatch* batch = bp->CreateBatch();
    for (const auto& [id, rect] : boxes)
        batch->AddBox(id, rect);
    batch->Commit();
}

// The reference answer is a plain scan with MathRectOverlaps, so that function alone decides
// whether touching edges count. Both sides of every comparison depend on its rule.
std::set<uint32_t> BruteForce(const std::map<uint32_t, BpRect>& boxes, const BpRect& query) {
    std::set<uint32_t> out;
    for (const auto& [id, rect] : boxes) {
        if (MathRectOverlaps(rect, query))
            out.insert(id);
    }
    return out;
}

// A rect on a coarse grid, so that edges often coincide.
BpRect RandomRect(std::mt19937& rng, int span) {
    // Corners fall on whole numbers from 0 to 39 and sides are 1 to span long, so the rectangle is
    // not empty. Small whole numbers are exact as floats, which makes coinciding edges truly
    // equal.
    const int x = static_cast<int>(rng() % 40), y = static_cast<int>(rng() % 40);
    const int w = 1 + static_cast<int>(rng() % span), h = 1 + static_cast<int>(rng() % span);
    return R(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h));
}

using BroadphaseDeathTest = TestDataHome;

}  // namespace

TEST(Broadphase, DynamicAgreesWithBruteForceUnderRandomChanges) {
    // The fixed seed makes a failing step number repeatable.
    std::mt19937 rng(1234);
    IBroadphase* bp = BpCreateDynamic();
    std::map<uint32_t, BpRect> boxes;
    CRecorder recorders[3];
    IBpTrackingQuery* queries[3];
    BpRect rects[3];
    // The three queries are placed before any box exists, so their first enters have to come from
    // batches and box moves, not from SetRect.
    for (int q = 0; q < 3; ++q) {
        queries[q] = bp->CreateTrackingQuery(&recorders[q]);
        rects[q] = RandomRect(rng, 12);
        queries[q]->SetRect(rects[q]);
    }
    for (int step = 0; step < 4000; ++step) {
        // Two actions in ten change boxes by batch, three move one box and five move or replace a
        // query. A box move drawn while there are no boxes falls through to the query branch.
        const unsigned action = rng() % 10;
        if (action < 2) {
            // Removals apply before additions, so an id removed here may come back.
            CBpBatch* batch = bp->CreateBatch();
            std::set<uint32_t> removing;
            // Up to three picks are made. The test for an empty map comes before the modulo below,
            // which would otherwise divide by zero.
            for (unsigned k = rng() % 4; k-- > 0 && !boxes.empty();) {
                auto it = boxes.begin();
                std::advance(it, rng() % boxes.size());
                // Boxes stay in the map until all picks are done, so the same one can be drawn
                // twice; the set lets only the first draw into the batch.
                if (removing.insert(it->first).second)
                    batch->RemoveBox(it->first);
            }
            // The model forgets the removed ids before additions are drawn, which is what allows
            // one batch to remove an id and add it again.
            for (uint32_t id : removing)
                boxes.erase(id);
            for (unsigned k = rng() % 5; k-- > 0;) {
                // Ids run from 1 to 200. Zero is left out because AddBox asserts on it.
                const uint32_t id = 1 + rng() % 200;
                // The model is updated with each addition below, so this check also skips an id
                // already added by this same batch.
                if (boxes.count(id))
                    continue;
                // Seven times in eight the sides are at most 6; otherwise they reach 30, which
                // mixes in boxes that can enclose a whole query.
                const BpRect rect = RandomRect(rng, rng() % 8 ? 6 : 30);
                batch->AddBox(id, rect);
                boxes[id] = rect;
            }
            batch->Commit();
        } else if (action < 5 && !boxes.empty()) {
            auto it = boxes.begin();
            std::advance(it, rng() % boxes.size());
            it->second = RandomRect(rng, rng() % 8 ? 6 : 30);
            bp->MoveBox(it->first, it->second);
        } else {
            const int q = static_cast<int>(rng() % 3);
            if (rng() % 4) {
                // A small step, as a moving owner makes.
                const float dx = static_cast<float>(static_cast<int>(rng() % 5) - 2);
                const float dy = static_cast<float>(static_cast<int>(rng() % 5) - 2);
                const float grow = static_cast<float>(static_cast<int>(rng() % 3) - 1);
                // Both edges shift together and only the right one also grows or shrinks by one. A
                // query from x 3 to 4 that shrinks by one would become 3 to 3, hence the test for
                // empty below.
                BpRect next = R(rects[q].x0 + dx, rects[q].y0 + dy, rects[q].x1 + dx + grow, rects[q].y1 + dy);
                // SetRect asserts on an empty rectangle, so one is replaced by a new random
                // rectangle.
                if (MathRectIsEmpty(next))
                    next = RandomRect(rng, 12);
                rects[q] = next;
            } else {
                rects[q] = RandomRect(rng, 12);
            }
            if (rng() % 10 == 0) {
                // A fresh query begins among the boxes already there.
                queries[q]->Destroy();
                // The new query starts with nothing reported and will announce every overlapping
                // box again. Ids left over from the old query would make those look like second
                // enters.
                recorders[q].inside.clear();
                queries[q] = bp->CreateTrackingQuery(&recorders[q]);
            }
            queries[q]->SetRect(rects[q]);
        }
        // All three queries are checked after every step, so a change meant for one that disturbs
        // another is caught at once.
        for (int q = 0; q < 3; ++q) {
            const std::set<uint32_t> expected = BruteForce(boxes, rects[q]);
            ASSERT_EQ(recorders[q].inside, expected) << "step " << step << " query " << q;
            TArray<uint32_t> ids;
            // The ids are compared as a set because their order is not part of what is tested.
            queries[q]->CopyIds(&ids);
            ASSERT_EQ(std::set<uint32_t>(ids.begin(), ids.end()), expected);
        }
    }
    TBitArray bits;
    // The one-off query needs no recorder: it sets a bit for each overlapping id. Id 0 is tested
    // too and must stay clear, as no box has it.
    bp->QueryRect(rects[0], &bits);
    for (uint32_t id = 0; id <= 200; ++id)
        EXPECT_EQ(bits.Test(id), BruteForce(boxes, rects[0]).count(id) == 1) << id;
    for (IBpTrackingQuery* query : queries)
        query->Destroy();
    bp->Clear();
    for (uint32_t id = 1; id <= 200; ++id)
        EXPECT_FALSE(bp->IsBox(id));
    bp->Destroy();
}

TEST(Broadphase, EdgesAndContainment) {
    // Both kinds must give the same reports for the same rectangles.
    for (const bool dynamic : {false, true}) {
        IBroadphase* bp = dynamic ? BpCreateDynamic() : BpCreateStatic();
        AddBoxes(bp, {{1, R(0, 0, 10, 10)}, {2, R(10, 0, 20, 10)}, {3, R(-100, -100, 100, 100)}});
        CRecorder recorder;
        IBpQuery* query = bp->CreateQuery(&recorder);
        // Inside box 3 with no endpoint of it in range; shares an edge with box 2.
        query->SetRect(R(4, 4, 10, 6));
        // The query ends at x 10, exactly where box 2 begins, and box 2 must not be reported:
        // touching edges are no overlap.
        EXPECT_EQ(recorder.inside, (std::set<uint32_t>{1, 3}));
        recorder.Take();
        // Back and forth across box 2's left edge: one report each way.
        for (int round = 0; round < 3; ++round) {
            // The right edge passes x 10 by one, so box 2 enters. The left edge at 5 is still
            // within box 1 and box 3 surrounds everything, so nothing else is logged.
            query->SetRect(R(5, 4, 11, 6));
            EXPECT_EQ(recorder.Take(), std::vector<int>{2});
            query->SetRect(R(4, 4, 10, 6));
            EXPECT_EQ(recorder.Take(), std::vector<int>{-2});
        }
        // Jumping clear across both small boxes.
        query->SetRect(R(30, 30, 31, 31));
        // Box 3 spans -100 to 100 and stays inside throughout, while box 1 must have been reported
        // as left.
        EXPECT_EQ(recorder.inside, (std::set<uint32_t>{3}));
        query->Destroy();
        bp->Destroy();
    }
}

TEST(Broadphase, BatchesAndBoxMovesReportToLiveQueries) {
    IBroadphase* bp = BpCreateDynamic();
    CRecorder recorder;
    IBpTrackingQuery* query = bp->CreateTrackingQuery(&recorder);
    query->SetRect(R(0, 0, 10, 10));
    EXPECT_TRUE(recorder.Take().empty());
    AddBoxes(bp, {{7, R(2, 2, 3, 3)}, {8, R(20, 20, 30, 30)}});
    // Box 7 lies within the query and enters at Commit, without another SetRect; box 8 starts at
    // 20, beyond the query's edge at 10.
    EXPECT_EQ(recorder.Take(), std::vector<int>{7});
    bp->MoveBox(8, R(5, 5, 25, 25));
    bp->MoveBox(8, R(50, 50, 60, 60));
    // The first move brings box 8 to 5..25, over the query, and the second takes it away. Each
    // must report when it happens, even though the net effect is none.
    EXPECT_EQ(recorder.Take(), (std::vector<int>{8, -8}));
    // An empty batch changes nothing; a removal reports leave.
    bp->CreateBatch()->Commit();
    CBpBatch* batch = bp->CreateBatch();
    batch->RemoveBox(7);
    batch->Commit();
    EXPECT_EQ(recorder.Take(), std::vector<int>{-7});
    // The cursor starts at 0 and the result 0 means no id is left. That can't be confused with a
    // box, since 0 is not a valid id.
    unsigned position = 0;
    EXPECT_EQ(query->NextId(&position), 0u);
    // The query finds its place again after the changes.
    query->SetRect(R(45, 45, 55, 55));
    // Box 8 was last moved to 50..60, so a query over 45..55 overlaps it from 50 to 55.
    EXPECT_EQ(recorder.Take(), std::vector<int>{8});
    EXPECT_EQ(bp->GetBox(8).rect.x0, 50.0f);
    query->Destroy();
    bp->Destroy();
}

TEST(Broadphase, StaticBlockRoundTrips) {
    std::mt19937 rng(5);
    std::map<uint32_t, BpRect> boxes;
    // Ids advance by 1 to 3, leaving gaps, so the lookups below also meet absent ids between
    // present ones.
    for (uint32_t id = 1; id <= 60; id += 1 + rng() % 3)
        boxes[id] = RandomRect(rng, 15);
    IBroadphase* original = BpCreateStatic();
    AddBoxes(original, boxes);
    TArray<uint8_t> block;
    original->Serialize(&block);
    // The block is a 4-byte count and two axes of 8-byte endpoints. Each axis has two sentinels,
    // giving 4 + 2 * 2 * 8 = 36 bytes; each box adds a minimum and a maximum per axis, 2 * 2 * 8 =
    // 32.
    ASSERT_EQ(block.Count(), 32 * boxes.size() + 36);

    for (const bool dynamic : {false, true}) {
        // The failure count is taken before loading, so a good block that trips any data check
        // shows up as a difference.
        const unsigned failures = DataCheckGetFailures();
        IBroadphase* loaded = dynamic ? BpCreateDynamic(block.Count(), block.Data())
                                      : BpCreateStatic(block.Count(), block.Data());
        EXPECT_EQ(DataCheckGetFailures(), failures);
        for (uint32_t id = 0; id <= 64; ++id) {
            ASSERT_EQ(loaded->IsBox(id), boxes.count(id) == 1) << id;
            if (boxes.count(id)) {
                // Comparing bytes is stricter than comparing floats: the coordinates must come
                // back bit for bit.
                EXPECT_EQ(std::memcmp(&loaded->GetBox(id).rect, &boxes[id], sizeof(BpRect)), 0);
            }
        }
        TArray<uint8_t> again;
        loaded->Serialize(&again);
        // Writing the loaded boxes out again must reproduce the block, including the order of
        // endpoints that share a value.
        EXPECT_EQ(std::memcmp(again.Data(), block.Data(), block.Count()), 0);
        for (int round = 0; round < 50; ++round) {
            // Each round starts a new query, so every result is built up from nothing rather than
            // from a nearby earlier position.
            CRecorder recorder;
            IBpQuery* query = loaded->CreateQuery(&recorder);
            const BpRect rect = RandomRect(rng, 20);
            query->SetRect(rect);
            EXPECT_EQ(recorder.inside, BruteForce(boxes, rect));
            query->Destroy();
        }
        loaded->Destroy();
    }
    original->Destroy();
}

TEST(Broadphase, DamagedBlocksLeaveItEmpty) {
    IBroadphase* source = BpCreateStatic();
    AddBoxes(source, {{1, R(0, 0, 1, 1)}, {2, R(2, 2, 3, 3)}});
    TArray<uint8_t> good;
    source->Serialize(&good);
    source->Destroy();

    // The block is taken by value, so each call damages its own copy and the good block stays
    // usable for the next case.
    auto setWord = [](TArray<uint8_t> block, unsigned offset, uint32_t value) {
        std::memcpy(block.Data() + offset, &value, 4);
        return block;
    };
    // An endpoint is an id word, whose top bit marks a maximum, followed by a float. Box 1's
    // minimum therefore has its id at byte 12 and value at 16, its maximum starts at 20 and box
    // 2's minimum at 28. Six endpoints take 48 bytes, so axis 1 starts at 4 + 48 and its first box
    // id is 8 further on.
    const uint32_t nan = 0x7FC00000u;
    // Axis 0 endpoints start at byte 4: sentinel, 1 min, 1 max, 2 min, 2 max, sentinel.
    const std::vector<TArray<uint8_t>> damaged = {
        setWord(good, 0, 3),                                    // count that does not match the size
        setWord(good, 0, 0x10000000),                           // huge count
        setWord(good, 4, 1),                                    // first sentinel replaced
        setWord(good, 12, 0),                                   // id 0
        setWord(good, 12, 0x00FFFFFF),                          // id past the limit
        setWord(good, 20, 2 | 0x80000000u),                     // box 2's maximum before its minimum
        setWord(good, 28, 1),                                   // box 1 named twice, box 2 lacks its minimum
        setWord(good, 16, nan),                                 // a value that is not a number
        setWord(good, 16, std::bit_cast<uint32_t>(5.0f)),       // out of order
        setWord(good, 4 + 48 + 8, 9),                           // axis 1 names a box axis 0 does not
    };
    for (size_t k = 0; k < damaged.size(); ++k) {
        const unsigned failures = DataCheckGetFailures();
        for (const bool dynamic : {false, true}) {
            IBroadphase* bp = dynamic ? BpCreateDynamic(damaged[k].Count(), damaged[k].Data())
                                      : BpCreateStatic(damaged[k].Count(), damaged[k].Data());
            for (uint32_t id = 0; id < 12; ++id)
                EXPECT_FALSE(bp->IsBox(id)) << "case " << k;
            TArray<uint8_t> out;
            bp->Serialize(&out);
            // 36 bytes is the size for zero boxes, so a refused block must leave a broadphase that
            // can still be written out as an empty one.
            EXPECT_EQ(out.Count(), 36u);
            bp->Destroy();
        }
        // A refusal has to be reported as well as leave no boxes; the count is compared once for
        // both kinds together.
        EXPECT_GT(DataCheckGetFailures(), failures) << "case " << k;
    }
    // Cut short.
    IBroadphase* bp = BpCreateStatic(good.Count() - 1, good.Data());
    EXPECT_FALSE(bp->IsBox(1));
    bp->Destroy();
}

TEST(Broadphase, PackFieldTurnsByteOrder) {
    IBroadphase* bp = BpCreateStatic();
    AddBoxes(bp, {{1, R(0, 0, 1, 1)}});
    TArray<uint8_t> block;
    bp->Serialize(&block);
    bp->Destroy();
    // Platform 1 must leave the bytes alone, while 5 and 6 must reverse them within each 4-byte
    // word.
    for (const unsigned platform : {1u, 5u, 6u}) {
        TArray<uint8_t> copy = block;
        PackBroadphaseType field{copy.Count(), copy.Data()};
        BpPackTypeCallback(platform, &field);
        // Big-endian platforms get every word turned; others nothing.
        for (unsigned at = 0; at < block.Count(); ++at) {
            // The index is mirrored inside its word: for byte 6 the word starts at 4, so 4 + 3 - 2
            // = 5, and byte 6 must hold what byte 5 held.
            const unsigned from = platform == 1 ? at : (at & ~3u) + 3 - (at & 3u);
            ASSERT_EQ(copy[at], block[from]) << "platform " << platform << " byte " << at;
        }
    }
    // A byte count that does not fit the count is left alone.
    TArray<uint8_t> copy = block;
    // The stated size is one word short of what one box needs. The copy itself is still whole, so
    // the comparison below covers every byte.
    PackBroadphaseType wrong{copy.Count() - 4, copy.Data()};
    BpPackTypeCallback(5, &wrong);
    EXPECT_EQ(std::memcmp(copy.Data(), block.Data(), block.Count()), 0);
}

// Each case names a piece of text that the expected assertion must contain.
TEST_F(BroadphaseDeathTest, Misuse) {
    EXPECT_ASSERTION(BpCreateStatic()->MoveBox(1, R(0, 0, 1, 1)), "Function unavailable in static broadphase");
    EXPECT_ASSERTION(BpCreateDynamic()->CreateBatch()->AddBox(0, R(0, 0, 1, 1)), "id");
    // The query is still alive when its broadphase is destroyed.
    EXPECT_ASSERTION(
        {
            IBroadphase* bp = BpCreateDynamic();
            CRecorder recorder;
            bp->CreateQuery(&recorder);
            bp->Destroy();
        },
        "!m_queryArray.Count()");
    // The rectangle runs from x 1 to 1, so it has height but no width and counts as empty.
    EXPECT_ASSERTION(
        {
            IBroadphase* bp = BpCreateDynamic();
            CRecorder recorder;
            bp->CreateQuery(&recorder)->SetRect(R(1, 1, 1, 2));
        },
        "!MathRectIsEmpty");
    // A static broadphase takes its boxes in one filled batch; the second finds the box count no
    // longer zero.
    EXPECT_ASSERTION(
        {
            IBroadphase* bp = BpCreateStatic();
            AddBoxes(bp, {{1, R(0, 0, 1, 1)}});
            AddBoxes(bp, {{2, R(0, 0, 1, 1)}});
        },
        "!m_boxCount");
}
