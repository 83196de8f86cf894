// Texture animation: flipbook cells, blends, transform mode and rotation,
// and the fixed texture transforms that win over an animation.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"

namespace {

ModelMaterialTexTransformV65 Flipbook(uint8_t columns, uint8_t rows, uint16_t count, float fps, uint32_t flags = 0) {
    ModelMaterialTexTransformV65 record{};
    record.flags = flags;
    record.columns = columns;
    record.rows = rows;
    record.count = count;
    record.fps = fps;
    return record;
}

TEST(ModelTextureAnimTest, FlipbookCellsFollowTimeRateAndStartFrame) {
    struct Case {
        const char* name;
        ModelMaterialTexTransformV65 record;
        uint32_t start;
        double t;
        float cellU, cellV;
    };
    const Case cases[] = {
        {"4x2 of 8, start 3", Flipbook(4, 2, 8, 10), 3, 0.25, 0.25f, 0.5f},
        {"wraps past the count", Flipbook(4, 2, 8, 10), 3, 0.95, 0.0f, 0.5f},
        {"no rate: first cell", Flipbook(4, 2, 8, 0), 3, 0.25, 0.0f, 0.0f},
        {"no frames: stopped", Flipbook(4, 2, 0, 10), 3, 0.25, 0.0f, 0.0f},
        {"no columns: stopped", Flipbook(0, 2, 8, 10), 3, 0.25, 0.0f, 0.0f},
        {"no rows: stopped", Flipbook(4, 0, 8, 10), 3, 0.25, 0.0f, 0.0f},
        {"negative rate runs backwards", Flipbook(4, 2, 8, -10), 0, 0.25, 0.25f, 0.5f},
        // After a year at 30 frames a second the step count passes what a
        // float holds exactly; taken modulo the count in double it is exact:
        // 946080000 steps + 1 = 946080001, which is 1 modulo 8.
        {"after a year", Flipbook(4, 2, 8, 30), 1, 31536000.0, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float rows[3][4], blend[4];
        EXPECT_FALSE(ModelUvAnimEvaluate(c.record, c.start, c.t, rows, blend));
        EXPECT_FLOAT_EQ(rows[0][3], c.cellU);
        EXPECT_FLOAT_EQ(rows[1][3], c.cellV);
        EXPECT_EQ(rows[0][0], 1.0f);
        EXPECT_EQ(rows[2][2], 1.0f);
    }
}

TEST(ModelTextureAnimTest, ABlendedFlipbookPointsToTheNextFrame) {
    float rows[3][4], blend[4];
    ASSERT_TRUE(ModelUvAnimEvaluate(Flipbook(4, 2, 8, 10, 0x2), 3, 0.25, rows, blend));
    // Frame 5 at (0.25, 0.5), frame 6 at (0.5, 0.5), halfway through.
    EXPECT_FLOAT_EQ(blend[0], 0.25f);
    EXPECT_FLOAT_EQ(blend[1], 0.0f);
    EXPECT_FLOAT_EQ(blend[2], 0.5f);
    EXPECT_EQ(blend[3], -1.0f);
    // Without a rate there is nothing to blend.
    EXPECT_FALSE(ModelUvAnimEvaluate(Flipbook(4, 2, 8, 0, 0x2), 3, 0.25, rows, blend));
}

TEST(ModelTextureAnimTest, TransformModeAndRotationAboutTheCentre) {
    float rows[3][4], blend[4];
    ModelMaterialTexTransformV65 still{};
    still.flags = 0x4;
    EXPECT_FALSE(ModelUvAnimEvaluate(still, 0, 7.0, rows, blend));
    const float expected[3][4] = {{1, 0, 0, -0.5f}, {0, 1, 0, -0.5f}, {0, 0, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(rows[r][c], expected[r][c]) << r << "," << c;
    // A quarter turn a second, after one second: the centre stays, (1, 0.5)
    // goes to (0.5, 1).
    ModelMaterialTexTransformV65 turning = Flipbook(1, 1, 1, 0);
    turning.rotate = static_cast<float>(M_PI / 2);
    ModelUvAnimEvaluate(turning, 0, 1.0, rows, blend);
    auto apply = [&](float u, float v, int row) { return rows[row][0] * u + rows[row][1] * v + rows[row][3]; };
    EXPECT_NEAR(apply(0.5f, 0.5f, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(apply(0.5f, 0.5f, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(apply(1.0f, 0.5f, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(apply(1.0f, 0.5f, 1), 1.0f, 1e-5f);
}

using ModelTextureTransformTest = ModelSceneTest;

TEST_F(ModelTextureTransformTest, AFixedTransformReplacesItselfAndWinsOverTheAnimation) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        DropAnimations(content);
    });
    ASSERT_EQ(model->m_uvAnims.Count(), 2u);  // both levels of the mesh
    EXPECT_TRUE(ModelIsOnAnimateList(model));  // texture animation alone animates a model
    Matrix43 first{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}}};
    Matrix43 second{{{3, 0, 0, 0.25f}, {0, 3, 0, 0}, {0, 0, 1, 0}}};
    model->SetTextureTransform(0, 0, first);
    model->SetTextureTransform(0, 0, second);
    ASSERT_EQ(model->m_looks.textureTransforms.Count(), 1u);
    m_scene.log.clear();
    ModelUpdate(0, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(model->GetTime(), 0.5f);
    const std::vector<std::string> lines = m_scene.Lines("texture transform 0/0");
    ASSERT_EQ(lines.size(), 2u);  // the animation, then the fixed transform
    EXPECT_EQ(lines[1], "texture transform 0/0 3 0 0 0.25 / 0 3 0 0");
    // By the submodel's material token; token 0 selects nothing.
    m_scene.log.clear();
    model->SetTextureTransformBySubmodel(0, 1, first);
    EXPECT_TRUE(m_scene.Lines("texture transform").empty());
    model->SetTextureTransformBySubmodel(model->m_submodelData[0].material->token, 1, first);
    EXPECT_EQ(m_scene.Lines("texture transform 0/1").size(), 1u);
    model->Release();
}

}  // namespace
