#pragma once
// A loader waits for a model's geometry and then puts the guild's emblem on
// it; the emblem context frees it afterwards. It holds no reference to the
// model: a model let go before it has loaded ends its loader with it.

#include "Core/Basics/StrGuid.h"
#include "Engine/Model/Model.h"

class CEmblemLoader final : private IModelNotifier {
public:
    CEmblemLoader(const Guid& guild, IModel* model);
    ~CEmblemLoader();
    CEmblemLoader(const CEmblemLoader&) = delete;
    CEmblemLoader& operator=(const CEmblemLoader&) = delete;

    // The model waited for; null once the loader has finished.
    IModel* GetModel() const { return m_model; }
    // The guild whose emblem the model gets; a newer request replaces it.
    const Guid& GetGuild() const { return m_guild; }
    void SetGuild(const Guid& guild) { m_guild = guild; }

private:
    void OnModelLoaded(IModel* model) override;
    void OnModelDestroyed(IModel* model) override;
    // Leaves the model (inside its notification: the model tells its
    // listeners from the last one down, so the one telling may go).
    void Finish();

    Guid m_guild;
    IModel* m_model;
};
