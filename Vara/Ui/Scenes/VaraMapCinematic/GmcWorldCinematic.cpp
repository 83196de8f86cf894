// The world's map cinematics handed to the tour scene.

#include "Vara/Ui/Scenes/VaraMapCinematic/GmcWorldCinematic.h"

namespace GmcWorld {
namespace {

// Adapts the world's cinematic context to the tour scene's interface. One static bridge listens to
// the context, wraps each started cinematic in its single tour object and passes that to the
// registered scene. The scene later hands the same pointer back, and the release reports the
// cinematic's id to the context as finished.
MapCinematic::CContext* s_context = nullptr;

MapCinematic::CContext* Context() { return s_context ? s_context : MapCinematicContext(); }

// One scene listens at a time: the tour scene of the current view.
class CBridge final : public MapCinematic::ICinematicNotify {
public:
    IGmcSceneNotify* scene = nullptr;
    MapCinematic::CContext* context = nullptr;
    CGmcWorldCinematic tour;

    void OnCinematicStarted(const MapCinematic::CCinematic* cinematic, uint32_t value) override {
        if (!scene || !cinematic)
            return;
        tour = CGmcWorldCinematic(cinematic);
        scene->OnMapCinematic(&tour, value);
    }
};
CBridge s_bridge;

}  // namespace
}  // namespace GmcWorld

unsigned CGmcWorldCinematic::GetObjectCount(unsigned group) const {
    const MapCinematic::CGroup* g = m_cinematic ? m_cinematic->GetGroup(group) : nullptr;
    return g ? g->objects.Count() : 0;
}

GmcObject CGmcWorldCinematic::GetObject(unsigned group, unsigned index) const {
    const MapCinematic::CGroup* g = m_cinematic ? m_cinematic->GetGroup(group) : nullptr;
    // A bad index or an empty slot yields an object at 0, 0 with null text, for which the scene
    // creates no text frame.
    if (!g || index >= g->objects.Count() || !g->objects[index])
        return GmcObject{0, 0, 0, nullptr};
    const MapCinematic::CObject& object = *g->objects[index];
    return GmcObject{0, object.continent[0], object.continent[1], object.name.Str()};
}

const char16_t* CGmcWorldCinematic::GetGroupText(unsigned group) const {
    const MapCinematic::CGroup* g = m_cinematic ? m_cinematic->GetGroup(group) : nullptr;
    return g ? g->name.Str() : nullptr;
}

void GmcWorldSetContext(MapCinematic::CContext* context) { GmcWorld::s_context = context; }

void GmcWorldSceneRegister(IGmcSceneNotify* notify, bool add) {
    GmcWorld::CBridge& bridge = GmcWorld::s_bridge;
    // The listener leaves the context it was added to, which Context() may no longer return, so
    // registering twice does not add it twice.
    if (bridge.context) {
        bridge.context->RemoveListener(&bridge);
        bridge.context = nullptr;
    }
    bridge.scene = add ? notify : nullptr;
    if (!add)
        return;
    bridge.context = GmcWorld::Context();
    if (bridge.context)
        bridge.context->AddListener(&bridge);
}

void GmcWorldReleaseCinematic(const IGmcCinematic* cinematic) {
    GmcWorld::CBridge& bridge = GmcWorld::s_bridge;
    // Only the bridge's own tour is accepted, and a second release finds it empty and does
    // nothing.
    if (cinematic != &bridge.tour || !bridge.tour.GetWorldCinematic())
        return;
    // The id is read before the tour is cleared, and the tour is cleared before the context hears
    // of it, so that a cinematic started from within that call would not be wiped.
    const uint32_t id = bridge.tour.GetWorldCinematic()->GetId();
    bridge.tour = CGmcWorldCinematic();
    if (MapCinematic::CContext* context = GmcWorld::Context())
        context->OnCinematicFinished(id);
}

void GmcWorldHandOver(const MapCinematic::CCinematic* cinematic, uint32_t value) {
    GmcWorld::s_bridge.OnCinematicStarted(cinematic, value);
}
