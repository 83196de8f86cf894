// The ground cover's cull: which of a batch's cards a frame from the fade's
// origin sends, at the edges of each card's reach and of the margin, for
// a batch wholly past its cards' reach or wholly within it, and as the
// origin moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Vara/Main/MainWorldCover.h"

namespace {

constexpr float END = 3200.0f, SPREAD = 2600.0f, MARGIN = MAIN_COVER_CULL_MARGIN;
// A card 32 wide and 32 tall, standing up (-z) from its placement.
constexpr float CARD_LO[3] = {-16, -16, -32}, CARD_HI[3] = {16, 16, 0};

struct Cards {
    std::vector<float> rows;
    std::vector<uint32_t> colours;
    // A card at (x, y, z) with its colour's alpha byte.
    void Add(float x, float y, float z, uint32_t alpha) {
        const float m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
        rows.insert(rows.end(), m, m + 12);
        colours.push_back(alpha << 24 | 0x406020u);
    }
    unsigned Count() const { return static_cast<unsigned>(colours.size()); }
};

// The x of each picked card (the cards of these tests differ in x or in their colour).
std::vector<float> PickedXs(const CMainCoverCull& cull) {
    std::vector<float> xs;
    for (unsigned i = 0; i < cull.Picked(); ++i)
        xs.push_back(cull.PickedTransforms()[12 * i + 3]);
    return xs;
}

// A card's reach is where the shader's fade has shrunk it to nothing: the
// fade's end for an alpha of 1, the end less the spread for an alpha of 0.
TEST(MainWorldCoverTest, ACardsReachFollowsItsAlpha) {
    EXPECT_FLOAT_EQ(CMainCoverCull::Reach(0xFF000000u, END, SPREAD), END);
    EXPECT_FLOAT_EQ(CMainCoverCull::Reach(0x00FFFFFFu, END, SPREAD), END - SPREAD);
    EXPECT_NEAR(CMainCoverCull::Reach(0x80000000u, END, SPREAD), END - SPREAD * 127.0f / 255.0f, 1e-3f);
}

// The union of the cards' world boxes (lo x, y, z, hi x, y, z).
std::vector<float> Bounds(const float* rows, unsigned count) {
    std::vector<float> box = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (unsigned i = 0; i < count; ++i) {
        const float* m = rows + 12 * i;
        for (unsigned axis = 0; axis < 3; ++axis) {
            float centre = m[4 * axis + 3], half = 0;
            for (unsigned k = 0; k < 3; ++k) {
                centre += m[4 * axis + k] * 0.5f * (CARD_LO[k] + CARD_HI[k]);
                half += std::fabs(m[4 * axis + k]) * 0.5f * (CARD_HI[k] - CARD_LO[k]);
            }
            box[axis] = std::min(box[axis], centre - half);
            box[3 + axis] = std::max(box[3 + axis], centre + half);
        }
    }
    return box;
}

// One card a row, seen from the origin: kept within its reach and the
// margin, not past them.
TEST(MainWorldCoverTest, ACardIsSentWithinItsReachAndTheMarginOnly) {
    const struct {
        const char* what;
        uint32_t alpha;
        float distance;
        bool sent;
    } rows[] = {
        {"whole, near the eye", 0xFF, 100.0f, true},
        {"at the fade's end: shrunk to nothing, within the margin", 0xFF, END, true},
        {"just inside the margin past the end", 0xFF, END + MARGIN - 1.0f, true},
        {"just outside the margin past the end", 0xFF, END + MARGIN + 1.0f, false},
        {"far past the end", 0xFF, 50000.0f, false},
        {"alpha 0: just inside its own reach and the margin", 0x00, END - SPREAD + MARGIN - 1.0f, true},
        {"alpha 0: just outside them, where a whole card is still sent", 0x00, END - SPREAD + MARGIN + 1.0f, false},
    };
    for (const auto& row : rows) {
        // Along a diagonal, so that every axis counts.
        const float d = row.distance / std::sqrt(3.0f);
        Cards cards;
        cards.Add(1000 + d, -500 + d, 200 + d, row.alpha);
        CMainCoverCull cull;
        cull.Set(cards.Count(), cards.rows.data(), cards.colours.data(), END, SPREAD, CARD_LO, CARD_HI);
        EXPECT_EQ(cull.Picked(), 0u) << row.what << ": nothing before the first origin";
        const float origin[3] = {1000, -500, 200};
        EXPECT_TRUE(cull.Update(origin)) << row.what;
        EXPECT_EQ(cull.Picked(), row.sent ? 1u : 0u) << row.what;
    }
}

// Batches: wholly past their cards' reach (none sent), wholly within it
// (all, in order), across it (the near ones, in order, with their own
// colours, and the outermost ones, with which the batch's bounds stay
// whole), and empty.
TEST(MainWorldCoverTest, ABatchSendsNoneAllOrItsNearCardsInOrder) {
    const float origin[3] = {0, 0, 0};
    Cards out, in, across;
    for (unsigned i = 0; i < 50; ++i) {
        out.Add(END + MARGIN + 10.0f + 20.0f * static_cast<float>(i), 300, -40, 0xFF);
        in.Add(-600.0f + 20.0f * static_cast<float>(i), 100, -40, i % 2 ? 0x00 : 0xFF);
    }
    // Every other card of the row has alpha 0: gone 600 units off. The
    // last one, far past its reach, is the row's end; the one at 2500, past
    // its reach too, is turned and stretched across the row (its box the
    // lowest and the highest in y).
    for (unsigned i = 0; i < 8; ++i)
        across.Add(500.0f * static_cast<float>(i), 0, 0, i % 2 ? 0x00 : 0xFF);
    const float turned[12] = {0, -3, 0, 2500, 3, 0, 0, 0, 0, 0, 1, 0};
    std::copy(turned, turned + 12, across.rows.begin() + 12 * 5);
    CMainCoverCull cull;
    cull.Set(out.Count(), out.rows.data(), out.colours.data(), END, SPREAD, CARD_LO, CARD_HI);
    cull.Update(origin);
    EXPECT_EQ(cull.Picked(), 0u) << "wholly past its reach";
    cull.Set(in.Count(), in.rows.data(), in.colours.data(), END, SPREAD, CARD_LO, CARD_HI);
    cull.Update(origin);
    ASSERT_EQ(cull.Picked(), in.Count()) << "wholly within it";
    EXPECT_EQ(std::vector<float>(cull.PickedTransforms(), cull.PickedTransforms() + 12 * in.Count()), in.rows);
    EXPECT_EQ(std::vector<uint32_t>(cull.PickedColours(), cull.PickedColours() + in.Count()), in.colours);
    cull.Set(across.Count(), across.rows.data(), across.colours.data(), END, SPREAD, CARD_LO, CARD_HI);
    cull.Update(origin);
    EXPECT_EQ(PickedXs(cull), (std::vector<float>{0, 500, 1000, 2000, 2500, 3000, 3500}));
    ASSERT_EQ(cull.Picked(), 7u);
    EXPECT_EQ(Bounds(cull.PickedTransforms(), cull.Picked()), Bounds(across.rows.data(), across.Count()));
    EXPECT_EQ(cull.PickedColours()[1] >> 24, 0x00u) << "the card at 500 keeps its own colour";
    cull.Set(0, nullptr, nullptr, END, SPREAD, CARD_LO, CARD_HI);
    EXPECT_TRUE(cull.Update(origin));
    EXPECT_EQ(cull.Picked(), 0u);
}

// As the origin moves: nearer than the margin to where the cards were
// picked, nothing is picked again, and every card the shader draws from
// there (nearer than its reach) is among the picked ones; at the margin
// they are picked again, and a forgotten pick is made again at once.
TEST(MainWorldCoverTest, AnOriginThatMovesLessThanTheMarginKeepsEveryCardTheShaderDraws) {
    Cards cards;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (unsigned i = 0; i < 4000; ++i)
        cards.Add(static_cast<float>(next() % 9000) - 4500.0f, static_cast<float>(next() % 9000) - 4500.0f,
                  static_cast<float>(next() % 200) - 100.0f, next() & 0xFF);
    CMainCoverCull cull;
    cull.Set(cards.Count(), cards.rows.data(), cards.colours.data(), END, SPREAD, CARD_LO, CARD_HI);
    const float start[3] = {0, 0, -150};
    ASSERT_TRUE(cull.Update(start));
    const unsigned first = cull.Picked();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, cards.Count() / 2) << "most of the cards are past their reach";
    for (unsigned step = 0; step < 24; ++step) {
        const float angle = static_cast<float>(step) * 0.2617994f, r = MARGIN * 0.99f * static_cast<float>(step % 4) / 3;
        const float origin[3] = {start[0] + r * std::cos(angle), start[1] + r * std::sin(angle), start[2]};
        EXPECT_FALSE(cull.Update(origin)) << step;
        EXPECT_EQ(cull.Picked(), first) << step;
        unsigned drawn = 0, missing = 0;
        for (unsigned i = 0; i < cards.Count(); ++i) {
            const float* m = cards.rows.data() + 12 * i;
            const float d = std::sqrt((m[3] - origin[0]) * (m[3] - origin[0]) +
                                      (m[7] - origin[1]) * (m[7] - origin[1]) + (m[11] - origin[2]) * (m[11] - origin[2]));
            if (d >= CMainCoverCull::Reach(cards.colours[i], END, SPREAD))
                continue;
            ++drawn;
            bool found = false;
            for (unsigned k = 0; k < cull.Picked() && !found; ++k)
                found = cull.PickedTransforms()[12 * k + 3] == m[3] && cull.PickedTransforms()[12 * k + 7] == m[7] &&
                        cull.PickedColours()[k] == cards.colours[i];
            missing += !found;
        }
        EXPECT_GT(drawn, 0u) << step;
        EXPECT_EQ(missing, 0u) << step;
        EXPECT_EQ(Bounds(cull.PickedTransforms(), cull.Picked()), Bounds(cards.rows.data(), cards.Count())) << step;
    }
    const float moved[3] = {start[0] + 1500, start[1], start[2]};
    EXPECT_TRUE(cull.Update(moved)) << "the cards are picked again at the new origin";
    EXPECT_NE(cull.Picked(), first);
    EXPECT_FALSE(cull.Update(moved));
    cull.Forget();
    EXPECT_TRUE(cull.Update(moved)) << "a forgotten pick is made again";
}

}  // namespace
