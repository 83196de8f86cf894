#pragma once
// The animation slots' model side over the model runtime: a play request
// becomes a control on one of the model's layers, and the handle follows the
// control by its id, so that a control the model has dropped reads as
// stopped instead of dangling.

#include "Engine/Model/Model.h"
#include "Vara/Animation/AvCharAnimation.h"

class CAvModelAnimPlayer : public IAvAnimModel {
public:
    explicit CAvModelAnimPlayer(IModel* model = nullptr) { SetModel(model); }
    ~CAvModelAnimPlayer() { SetModel(nullptr); }
    CAvModelAnimPlayer(const CAvModelAnimPlayer&) = delete;
    CAvModelAnimPlayer& operator=(const CAvModelAnimPlayer&) = delete;

    void SetModel(IModel* model);
    IModel* Model() const { return m_model; }

    IAvAnimHandle* Play(uint32_t layer, const ModelAnimPlayDesc& request, float syncTime) override;
    void PlayAdditive(const ModelAnimPlayDesc& request) override;

private:
    IModel* m_model = nullptr;
};

// The layer additive requests (flinches) play on.
constexpr uint32_t AV_MODEL_LAYER_ADDITIVE = 2;
