// The legends' interface models over a started model file manager: a legend
// mechanic's preloads reach the manager under the interface-model memory
// categories for the files the hooks name, each goes with its release, and
// the agent-view context's disconnect lets go of what a mechanic still holds.

#include <gtest/gtest.h>

#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvLegendModels.h"
#include "tests/Engine/Model/ModelTestWorld.h"

namespace {

using namespace AgentView;

// Legends 11 and 13 name model files; the others none.
class CLegendHooks final : public IAvHooks {
public:
    const char16_t* GetLegendModelFile(uint32_t legend) override {
        return legend == 11 ? u"legend11.tmdl2" : legend == 13 ? u"legend13.tmdl2" : nullptr;
    }
};

class AvLegendModelPreloads : public ModelWorldTest {
protected:
    void SetUp() override {
        ModelWorldTest::SetUp();
        AddFile(u"legend11.tmdl2", ModelTestImage());
        AddFile(u"legend13.tmdl2", ModelTestImage());
        AvSetHooks(&m_hooks);
    }
    void TearDown() override {
        AvSetHooks(nullptr);
        ModelWorldTest::TearDown();
    }
    // The preload the manager keeps for the name and token (made for the
    // question when there is none) and the references the service holds.
    unsigned HeldBy(const char16_t* name, uint64_t token, ModelMemCategorySet* categories = nullptr,
                    uint32_t* textureArgument = nullptr) {
        ModelFilePreload* preload = ModelFilePreloadAdd(name, ModelMemCategoriesDefault(), token, 1, 0);
        const unsigned held = preload->refCount - 1;
        if (categories)
            *categories = preload->categories;
        if (textureArgument)
            *textureArgument = preload->textureArgument;
        ModelFilePreloadRelease(name, token);
        return held;
    }
    CLegendHooks m_hooks;
};

TEST_F(AvLegendModelPreloads, ALegendsModelIsPreloadedUnderTheInterfaceCategoriesUntilReleased) {
    CAvLegendModelPreloads preloads;
    EXPECT_TRUE(preloads.PreloadLegendModel(11, 7));
    EXPECT_TRUE(preloads.PreloadLegendModel(13, 7));
    EXPECT_FALSE(preloads.PreloadLegendModel(12, 7));  // no file of its own
    ModelMemCategorySet categories = {};
    EXPECT_EQ(HeldBy(u"legend11.tmdl2", 7, &categories), 1u);
    EXPECT_EQ(categories.ids[0], MemCategoryGetUIModels());
    EXPECT_EQ(categories.ids[1], MemCategoryGetUIModelTex());
    EXPECT_EQ(categories.ids[2], MemCategoryGetUIModelGeo());
    EXPECT_EQ(categories.ids[3], MemCategoryGetUIModelPackfile());
    preloads.ReleaseLegendModel(11, 8);  // another mechanic's token: not this one
    EXPECT_EQ(HeldBy(u"legend11.tmdl2", 7), 1u);
    preloads.ReleaseLegendModel(11, 7);
    EXPECT_EQ(HeldBy(u"legend11.tmdl2", 7), 0u);
    EXPECT_EQ(preloads.GetHeldCount(), 1u);
    preloads.ReleaseAll();
    EXPECT_EQ(HeldBy(u"legend13.tmdl2", 7), 0u);
}

TEST_F(AvLegendModelPreloads, TheDisconnectReleasesWhatAMechanicStillHolds) {
    AvLegendModelsConnect();
    ASSERT_TRUE(AvLegendModels().PreloadLegendModel(13, 3));
    uint32_t textureArgument = 0;
    EXPECT_EQ(HeldBy(u"legend13.tmdl2", 3, nullptr, &textureArgument), 1u);
    EXPECT_EQ(textureArgument, 2u);
    AvLegendModelsDisconnect();
    EXPECT_EQ(HeldBy(u"legend13.tmdl2", 3), 0u);
    EXPECT_EQ(AvLegendModels().GetHeldCount(), 0u);
}

}  // namespace
