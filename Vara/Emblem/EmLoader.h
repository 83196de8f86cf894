#pragma once
// A loader waits for a model's geometry and then puts the guild's emblem on
// it; the emblem context frees it in the frame after.

#include "Core/Basics/StrGuid.h"
#include "Engine/Model/Model.h"

class CEmblemLoader final : private IModelNotifier {
public:
    CEmblemLoader(const Guid& guild, IModel* model);
    ~CEmblemLoader();
    CEmblemLoader(const CEmblemLoader&) = delete;
    CEmblemLoader& operator=(const CEmblemLoader&) = delete;

    IModel* GetModel() const { return m_model; }

private:
    void OnModelLoaded(IModel* model) override;

    Guid m_guild;
    IModel* m_model;
    bool m_applied = false;
};
