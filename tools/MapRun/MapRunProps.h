#pragma once
// vl2-map's props: the prop models' slots stand in for the model system
// (every model is a counted token, at its far level of detail from the
// start), and a report line tells how many props the map placed, how many
// are active around the camera, how many are shown or fading, and how many
// models wait in the pool or were freed from it.

#include <cstdio>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Prop/PropContext.h"

class CMapRunProps {
public:
    explicit CMapRunProps(CMap* map) {
        if (map->HasModule(MAP_MODULE_PROP))
            m_props = dynamic_cast<MapPropContext*>(map->GetModule(MAP_MODULE_PROP));
        m_previous = MapHooksGet();
        MapHooks hooks = m_previous;
        hooks.propModelCreate = [](const MapPropModelDesc&) -> void* {
            ++s_made;
            ++s_live;
            return &s_made;
        };
        hooks.propModelRelease = [](void*) { --s_live; };
        hooks.propModelFarDistance = [](void*) { return 6000.0f; };
        MapHooksSet(&hooks);
    }
    ~CMapRunProps() { MapHooksSet(&m_previous); }
    CMapRunProps(const CMapRunProps&) = delete;
    CMapRunProps& operator=(const CMapRunProps&) = delete;

    void Report(unsigned frame) const {
        if (!m_props) {
            std::printf("frame %3u props: none\n", frame);
            return;
        }
        unsigned shown = 0, fading = 0;
        for (const PrProp* prop : m_props->GetVisibleProps()) {
            shown += prop->GetAlpha() >= 1.0f;
            fading += (prop->GetState() & (PROP_STATE_FADING_IN | PROP_STATE_FADING_OUT)) != 0;
        }
        std::printf("frame %3u props: %u placed, %u active, %u shown, %u fading, %u pooled, %u freed, %u models live "
                    "(%u made), %u queries\n",
                    frame, m_props->GetPropCount(), m_props->GetActiveCount(), shown, fading,
                    m_props->GetPooledCount(), m_props->GetModelsFreed(), s_live, s_made, m_props->GetQueryCount());
    }

private:
    static inline unsigned s_made = 0;
    static inline unsigned s_live = 0;
    MapPropContext* m_props = nullptr;
    MapHooks m_previous = {};
};
