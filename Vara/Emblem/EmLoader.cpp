// Loaders: the emblem of a model still loading, applied once its geometry is in.

#include "Vara/Emblem/EmLoader.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Emblem/EmContext.h"

CEmblemLoader::CEmblemLoader(const Guid& guild, IModel* model) : m_guild(guild), m_model(model) {
    ASSERTMSG(m_model, "m_model");
    m_model->RegisterNotifier(this);
}

CEmblemLoader::~CEmblemLoader() {
    if (m_model)
        m_model->UnregisterNotifier(this);
}

void CEmblemLoader::Finish() {
    m_model->UnregisterNotifier(this);
    m_model = nullptr;
    EmblemContextGet()->FinishLoader(this);
}

void CEmblemLoader::OnModelLoaded(IModel* model) {
    if (!m_model || model != m_model)
        return;
    EmblemApplyToModel(m_guild, m_model, nullptr);
    Finish();
}

void CEmblemLoader::OnModelDestroyed(IModel* model) {
    if (m_model && model == m_model)
        Finish();
}

CEmblemLoader* EmblemLoaderCreate(const Guid& guild, IModel* model) {
    ASSERTMSG(model, "model");
    if (!model)
        return nullptr;
    // Programs without the emblem step free the finished ones here.
    EmblemContextGet()->FreeFinishedLoaders();
    if (model->IsLoaded()) {
        EmblemApplyToModel(guild, model, nullptr);
        return nullptr;
    }
    // A model already waited for keeps its one loader, which takes the newer
    // guild: a second loader would be told first and be overwritten by the
    // older guild's emblem.
    if (CEmblemLoader* waiting = EmblemContextGet()->FindLoader(model)) {
        waiting->SetGuild(guild);
        return waiting;
    }
    CEmblemLoader* loader = MemNew<CEmblemLoader>(MemCategoryGetCompositeTex(), guild, model);
    EmblemContextGet()->AddLoader(loader);
    return loader;
}
