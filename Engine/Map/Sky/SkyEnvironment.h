#pragma once
// The sky objects of the map's environment: the sky box and the star field
// the environment frame advances after the environments rendered, and the
// clouds, particle fields and sky cards each environment shows while their
// channel is live.

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyBox.h"
#include "Engine/Map/Sky/SkyStars.h"

class CSkyEnvironment final : public IEnvSky {
public:
    // Installs itself and the channels' instance makers on the context.
    explicit CSkyEnvironment(EnvContext* context);
    ~CSkyEnvironment() override;
    CSkyEnvironment(const CSkyEnvironment&) = delete;
    CSkyEnvironment& operator=(const CSkyEnvironment&) = delete;

    void UpdateSkybox(const EnvRenderFrame& frame) override;
    void UpdateStars(const EnvRenderFrame& frame) override;

    const EnvSkybox& Box() const { return m_box; }
    const EnvSkyStars& Stars() const { return m_stars; }

private:
    EnvContext* m_context;
    EnvSkybox m_box;
    EnvSkyStars m_stars;
};

// Gives the environment module its sky (owned by the context).
void SkyAttachEnvironment(EnvContext* context);
