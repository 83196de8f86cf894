/*
 * Connects the environment context to the concrete sky objects. One maker function, registered for
 * each render channel, wraps a cloud, particle or card object in an instance that owns it and
 * turns each Render call into that object's own update. The sky box and star field are instead
 * members of the sky object and are advanced through its two update calls. The context must
 * outlive the sky object, whose destructor unregisters the maker.
 */
#include "Engine/Map/Sky/SkyEnvironment.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Sky/SkyCards.h"
#include "Engine/Map/Sky/SkyClouds.h"
#include "Engine/Map/Sky/SkyParticles.h"

namespace {

// The box sits inside the star sphere, both inside the view distance.
constexpr float SKY_BOX_DISTANCE_SHARE = 0.4f;
// With a view distance of 10000 the box lies at 4000 and the stars at 5000.
constexpr float SKY_STAR_DISTANCE_SHARE = 0.5f;

// Owns the layers from construction and destroys them with itself, so the pointer must not be
// shared with another owner.
class CCloudInstance final : public IEnvRenderInstance {
public:
    explicit CCloudInstance(EnvCloudLayers* layers) : m_layers(layers) {}
    ~CCloudInstance() override { EnvCloudLayersDestroy(m_layers); }
    void Render(const EnvRenderFrame& frame, float intensity) override {
        const float sun[3] = {frame.sunDirection.x, frame.sunDirection.y, frame.sunDirection.z};
        m_layers->Update(frame.dt, frame.sky, intensity, sun, frame.sunColour, frame.camera);
    }

private:
    EnvCloudLayers* m_layers;
};

// Passes on the view direction and camera but no sky record or sun, as the field's update takes
// neither.
class CParticleInstance final : public IEnvRenderInstance {
public:
    explicit CParticleInstance(EnvParticleField* field) : m_field(field) {}
    ~CParticleInstance() override { EnvParticleFieldDestroy(m_field); }
    void Render(const EnvRenderFrame& frame, float intensity) override {
        m_field->Update(frame.dt, intensity, frame.camera, frame.direction);
    }

private:
    EnvParticleField* m_field;
};

// The one wrapper here that overrides SetEnabled, handing the switch to its cards.
class CCardInstance final : public IEnvRenderInstance {
public:
    explicit CCardInstance(EnvSkyCards* cards) : m_cards(cards) {}
    ~CCardInstance() override { EnvSkyCardsDestroy(m_cards); }
    void Render(const EnvRenderFrame& frame, float intensity) override {
        const float sun[3] = {frame.sunDirection.x, frame.sunDirection.y, frame.sunDirection.z};
        m_cards->Render(frame.dt, frame.sky, intensity, sun, frame.sunColour, frame.camera);
    }
    void SetEnabled(bool enabled) override { m_cards->SetEnabled(enabled); }

private:
    EnvSkyCards* m_cards;
};

// Makes the object first and wraps it only if that worked. Null means the environment has no
// context, the object could not be made, or the channel has no case here.
IEnvRenderInstance* MakeInstance(EnvEnvironment* env, EnvChannel channel) {
    EnvContext* context = env->Context();
    if (!context)
        return nullptr;
    switch (channel) {
    case ENV_CHANNEL_CLOUDS:
        if (EnvCloudLayers* layers = EnvCloudLayersCreate(context, env))
            return MemNew<CCloudInstance>(MemCategoryGetMapAssets(), layers);
        break;
    case ENV_CHANNEL_PARTICLE_FIELDS:
        if (EnvParticleField* field = EnvParticleFieldCreate(context, env))
            return MemNew<CParticleInstance>(MemCategoryGetMapAssets(), field);
        break;
    case ENV_CHANNEL_SKY_CARDS:
        if (EnvSkyCards* cards = EnvSkyCardsCreate(context, env))
            return MemNew<CCardInstance>(MemCategoryGetMapAssets(), cards);
        break;
    default:
        break;
    }
    return nullptr;
}

}  // namespace

// The context must be non-null and its view distance already known, since both distances are
// worked out here.
CSkyEnvironment::CSkyEnvironment(EnvContext* context) : m_context(context), m_box(context), m_stars(context) {
    m_box.SetDistance(SKY_BOX_DISTANCE_SHARE * context->ViewDistance());
    m_stars.SetDistance(SKY_STAR_DISTANCE_SHARE * context->ViewDistance());
    // The same function serves each channel, since it is told the channel when called.
    for (unsigned channel = 0; channel < ENV_RENDER_CHANNELS; ++channel)
        context->SetInstanceFactory(static_cast<EnvChannel>(channel), &MakeInstance);
}

// Calls into the context, so it has to run while the context can still take the calls.
CSkyEnvironment::~CSkyEnvironment() {
    for (unsigned channel = 0; channel < ENV_RENDER_CHANNELS; ++channel)
        m_context->SetInstanceFactory(static_cast<EnvChannel>(channel), nullptr);
}

void CSkyEnvironment::UpdateSkybox(const EnvRenderFrame& frame) {
    const float sun[3] = {frame.sunDirection.x, frame.sunDirection.y, frame.sunDirection.z};
    // The context's sky scale takes the place of the per-environment intensity the other objects
    // receive.
    m_box.Update(frame.dt, frame.sky, m_context->SkyScale(), sun, frame.sunColour, frame.camera);
}

// Stars follow the frame's focus point rather than its camera, and take no time step.
void CSkyEnvironment::UpdateStars(const EnvRenderFrame& frame) { m_stars.Update(frame.sky, frame.focus); }

// The context takes ownership, so the caller keeps no pointer to delete.
void SkyAttachEnvironment(EnvContext* context) {
    context->AdoptSky(MemNew<CSkyEnvironment>(MemCategoryGetMapAssets(), context));
}
