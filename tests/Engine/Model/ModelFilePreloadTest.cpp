// Preloads: reference counts by name and token, imported animation files,
// readiness once every material has loaded, and the leak report.

#include <gtest/gtest.h>

#include "tests/Engine/Model/ModelTestWorld.h"
#include <cstdio>

#include "Core/Platform/Common/Log.h"
#include "tests/Support/TestAssertion.h"

namespace {

class ModelPreloadTest : public ModelWorldTest {};

std::vector<uint8_t> Importing() {
    return ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& c) {
        ModelFileAnimationBankV25* bank = static_cast<const ModelFileAnimationV25*>(c.Get(MODEL_CHUNK_ANIM))->bank;
        bank->importsCount = 2;
        bank->imports = b.New<ModelAnimationImportDataV33>(2);
        bank->imports[0].filename = b.Wide(u"walk.tmdl2");
        bank->imports[1].filename = b.Wide(u"missing.tmdl2");
    });
}

}  // namespace

TEST_F(ModelPreloadTest, ReferenceCountsImportsAndReadiness) {
    AddFile(u"hero.tmdl2", Importing());
    AddFile(u"walk.tmdl2", ModelTestImage());
    const ModelMemCategorySet categories = ModelMemCategoriesDefault();
    ModelFilePreload* preload = ModelFilePreloadAdd(u"hero.tmdl2", categories, ModelTestToken("green"), 1, 0);
    EXPECT_EQ(ModelFilePreloadAdd(u"hero.tmdl2", categories, ModelTestToken("green"), 1, 0), preload);
    EXPECT_EQ(preload->refCount, 2u);
    EXPECT_FALSE(ModelFileIsPreloadReady(u"hero.tmdl2", ModelTestToken("green")));

    CModelTestFiles::s_immediate = true;
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    // Imports requested with token 0; the missing one still finishes (failed).
    ASSERT_EQ(preload->imports.Count(), 2u);
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    EXPECT_EQ(preload->imports[1]->Stage(), MODEL_STAGE_FAILED);
    // The first permutation's material, for a token that matches none.
    ASSERT_EQ(preload->materials.Count(), 1u);
    EXPECT_FALSE(ModelFileIsPreloadReady(u"hero.tmdl2", ModelTestToken("green")));
    m_port.LoadMaterials();
    EXPECT_TRUE(ModelFileIsPreloadReady(u"hero.tmdl2", ModelTestToken("green")));
    preload->materials[0]->loaded = false;  // not checked again
    EXPECT_TRUE(ModelFileIsPreloadReady(u"hero.tmdl2", ModelTestToken("green")));

    CModelFile* walk = m_manager->FindModelFile(u"walk.tmdl2", 0, 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->RefCount(), 1u);
    ModelFilePreloadRelease(u"hero.tmdl2", ModelTestToken("green"));
    EXPECT_EQ(walk->RefCount(), 1u);  // one release keeps it
    ModelFilePreloadRelease(u"hero.tmdl2", ModelTestToken("green"));
    EXPECT_EQ(walk->RefCount(), 0u);  // the second destroys it and lets the imports go
}

TEST_F(ModelPreloadTest, APreloadHeldAtShutdownIsReportedWithItsTrace) {
    // The child writes its log lines to stderr, where the death test reads them.
    EXPECT_EXIT(
        {
            LogRegisterCallback([](int, const char16_t* text) { std::fprintf(stderr, "%s\n", ModelTestNarrow(text).c_str()); });
            ModelFilePreloadAdd(u"hero.tmdl2", ModelMemCategoriesDefault(), 0, 1, 0);
            m_manager->Update(MODEL_UPDATE_BLOCKING);
            CModelTestRuntime::s_shuttingDown = true;
            ModelFileManagerDestroy();
        },
        testing::ExitedWithCode(1), "Model preload hero.tmdl2 leaked. Trace: \"ModelTest.cpp\"\\(42\\)");
    EXPECT_NE(ReadReportLog().find("Model preload leaks detected."), std::string::npos);
}
