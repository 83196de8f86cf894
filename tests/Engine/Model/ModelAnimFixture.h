#pragma once
// Model instances of the sample model over the test files, with the job
// manager on two workers and the model module started; every model made
// through Create is released at the end of the test.

#include <vector>

#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelTestWorld.h"

class ModelAnimFixture : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        CModelTestFiles::Install();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        ModelFileSetRenderPort(&m_filePort);
        m_filePort.materialsLoadAtOnce = true;
        ModelStartup();
        CModelTestFiles::s_files[u"box.tmdl2"] = ModelTestImage();
    }
    void TearDown() override {
        for (IModel* model : m_models)
            model->Release();
        ModelShutdown();
        AnimFallbackClear();
        CModelTestFiles::DropReads();
        ModelFileSetRenderPort(nullptr);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    CModel* Create(const char16_t* name = u"box.tmdl2", uint32_t flags = MODEL_LOAD_SYNCHRONOUS) {
        auto* model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{name, flags}));
        m_models.push_back(model);
        return model;
    }

    CModelTestPort m_filePort;
    std::vector<IModel*> m_models;
};
