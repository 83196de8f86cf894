// Preloads: reference counts by name and token, imported animation files,
// readiness once every material has loaded, and the leak report.

#include <gtest/gtest.h>

#include "tests/Engine/Model/ModelTestWorld.h"
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Core/Platform/Common/Log.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/File.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Packfile/Packfile.h"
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

TEST_F(ModelPreloadTest, RedirectedPreloadsAreFoundByTheArchiveName) {
    // A file-name table that sends archive id 10 to a loose file under the art root.
    const std::string art = m_root + "/art";
    std::filesystem::create_directories(art + "/models");
    std::ofstream(art + "/models/hero.tmdl2") << "x";
    std::u16string built = u"D:\\build\\art\\";
    built.resize(FILE_NAME_TABLE_ROOT_CHARS, u' ');
    built += u"models/hero.tmdl2";
    const FileNameTableSource entry = {10, built.c_str()};
    IPackFile* table = FileNameTableBuild(1, &entry);
    TArray<uint8_t> bytes;
    table->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    table->Release();
    std::ofstream(m_root + "/FileDb57_data.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    setenv("FILE_NAME_TABLE_PATH", m_root.c_str(), 1);
    setenv("ToolsRoot", (m_root + "/no-tools").c_str(), 1);
    setenv("ArtRoot", art.c_str(), 1);
    ArtRootReset();
    FileNameTableEnable(57);
    ASSERT_TRUE(FileNameTableIsActive());

    char16_t idPath[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(10, 0, idPath);
    const std::u16string loose = FileNameTableRedirectPath(idPath);
    ASSERT_NE(loose, std::u16string(idPath));
    AddFile(idPath, ModelTestImage());
    AddFile(loose.c_str(), ModelTestImage());
    const ModelMemCategorySet categories = ModelMemCategoriesDefault();
    const uint64_t token = ModelTestToken("green");

    // Switch on: the preload is made under the loose name and found by the archive name.
    m_manager->SetRedirect(true);
    ModelFilePreload* redirected = ModelFilePreloadAdd(idPath, categories, token, 1, 0);
    EXPECT_EQ(std::u16string(redirected->modelFile->GetPackData()->Name()), loose);
    EXPECT_EQ(m_manager->FindPackData(idPath), nullptr);
    CModelTestFiles::s_immediate = true;
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    m_port.LoadMaterials();
    EXPECT_TRUE(ModelFileIsPreloadReady(idPath, token));
    ModelFilePreloadRelease(idPath, token);
    EXPECT_EQ(m_manager->FindModelFile(loose.c_str(), token, 0)->RefCount(), 0u);

    // Switch off: the archive name is used as it stands.
    m_manager->SetRedirect(false);
    ModelFilePreload* direct = ModelFilePreloadAdd(idPath, categories, token, 1, 0);
    EXPECT_EQ(std::u16string(direct->modelFile->GetPackData()->Name()), std::u16string(idPath));
    ModelFilePreloadRelease(idPath, token);

    FileNameTableUnload();
    unsetenv("FILE_NAME_TABLE_PATH");
    unsetenv("ArtRoot");
    unsetenv("ToolsRoot");
    ArtRootReset();
}
