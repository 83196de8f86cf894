#pragma once
// The map cinematics of the world's map-layout context as the tour scene
// takes them: each cinematic the context starts reaches the registered
// scene as a tour whose groups are the cinematic's groups (named by their
// text) and whose objects stand at their continent points; the scene's
// release tells the context the cinematic finished, which answers the
// server for one it started.
//
// GmcWorldSceneRegister and GmcWorldReleaseCinematic fit GmcHost's
// sceneRegister and releaseCinematic. The world's cinematics carry no voice
// lines, flags or instant mode: their tours are spoken by no one, may be
// skipped and move the map.

#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "Vara/World/Cinematic/MapCinematic.h"

class CGmcWorldCinematic final : public IGmcCinematic {
public:
    explicit CGmcWorldCinematic(const MapCinematic::CCinematic* cinematic = nullptr) : m_cinematic(cinematic) {}
    const MapCinematic::CCinematic* GetWorldCinematic() const { return m_cinematic; }

    unsigned GetGroupCount() const override { return m_cinematic ? m_cinematic->GetGroupCount() : 0; }
    unsigned GetObjectCount(unsigned group) const override;
    GmcObject GetObject(unsigned group, unsigned index) const override;
    const char16_t* GetGroupText(unsigned group) const override;
    uint32_t GetGroupVoice(unsigned) const override { return 0; }
    uint32_t GetFlags() const override { return 0; }
    bool IsInstant() const override { return false; }
    unsigned GetMapCount() const override { return 0; }
    uint32_t GetMapId(unsigned) const override { return 0; }

private:
    const MapCinematic::CCinematic* m_cinematic;
};

// The context whose cinematics the scene hears; the calling thread's
// map-layout context's (MapCinematicContext) unless set.
void GmcWorldSetContext(MapCinematic::CContext* context);
void GmcWorldSceneRegister(IGmcSceneNotify* notify, bool add);
void GmcWorldReleaseCinematic(const IGmcCinematic* cinematic);
// A cinematic the context started before the scene listened (the view
// enters the scene on hearing of it): the registered scene is handed it as
// the context's start would have handed it. Nothing without a scene.
void GmcWorldHandOver(const MapCinematic::CCinematic* cinematic, uint32_t value);
