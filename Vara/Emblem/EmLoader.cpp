// Loaders: the emblem of a model still loading, applied once its geometry is in.

#include "Vara/Emblem/EmLoader.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Emblem/EmContext.h"

CEmblemLoader::CEmblemLoader(const Guid& guild, IModel* model) : m_guild(guild), m_model(model) {
    ASSERTMSG(m_model, "m_model");
    m_model->AddRef();
    m_model->RegisterNotifier(this);
}

CEmblemLoader::~CEmblemLoader() {
    m_model->UnregisterNotifier(this);
    m_model->Release();
}

void CEmblemLoader::OnModelLoaded(IModel* model) {
    // Told again as later load stages land: the emblem goes on once.
    if (m_applied || model != m_model)
        return;
    m_applied = true;
    EmblemApplyToModel(m_guild, m_model, nullptr);
    EmblemContextGet()->FinishLoader(this);
}

CEmblemLoader* EmblemLoaderCreate(const Guid& guild, IModel* model) {
    ASSERTMSG(model, "model");
    if (!model)
        return nullptr;
    if (model->IsLoaded()) {
        EmblemApplyToModel(guild, model, nullptr);
        return nullptr;
    }
    CEmblemLoader* loader = MemNew<CEmblemLoader>(MemCategoryGetCompositeTex(), guild, model);
    EmblemContextGet()->AddLoader(loader);
    return loader;
}
