#pragma once
// The compass's settings and shared state: rotation, automatic size,
// placement, size, zoom and opacity (kept in the account's "umap" chunk),
// the largest sizes the gameplay layout allows at the top and at the bottom,
// whether the pointer is over it, and the play area a PvP game fixes it to.
// The interface starts it with the game and stops it with the game; widgets
// read the values and hear their changes. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Services/TagList/TagList.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace Ui {

class ICompassMgrNotify {
public:
    virtual void OnCompassMouseOver(bool over) { (void)over; }
    virtual void OnCompassOpacity(float opacity) { (void)opacity; }
    // The flags' values as their setters were given them.
    virtual void OnCompassAutoSize(uint32_t autoSize) { (void)autoSize; }
    virtual void OnCompassAtBottom(uint32_t atBottom) { (void)atBottom; }
    virtual void OnCompassRotate(uint32_t rotate) { (void)rotate; }
    virtual void OnCompassSize(Coord2f size) { (void)size; }
    virtual void OnCompassZoom(uint32_t zoom) { (void)zoom; }

protected:
    ~ICompassMgrNotify() = default;
};

// The play-area rectangle a fixed compass shows.
struct CompassRect {
    float x0, y0, x1, y1;
};

class CCompassManager final : private PvpVaraClient::IContextNotify, private IPrefNotify {
public:
    static constexpr uint32_t COMPASS_FLAG_ROTATE = 1u << 0;
    static constexpr uint32_t COMPASS_FLAG_AUTO_SIZE = 1u << 1;
    static constexpr uint32_t COMPASS_FLAG_AT_BOTTOM = 1u << 2;
    static constexpr uint32_t COMPASS_FLAG_MOUSE_OVER = 1u << 3;
    static constexpr uint32_t COMPASS_FLAGS_STORED = 7;
    // Zoom levels 0 to 3; a stored level past 3 is read as 3.
    static constexpr uint32_t COMPASS_ZOOM_MAX = 3;

    CCompassManager() = default;
    CCompassManager(const CCompassManager&) = delete;
    CCompassManager& operator=(const CCompassManager&) = delete;

    // With the game: listens to the preferences and the PvP game, and
    // places the fixed view.
    void Initialize();
    void Shutdown();

    void SetMouseOver(bool over);
    bool IsCompassFixed() const;
    bool IsMouseOver() const { return (m_flags & COMPASS_FLAG_MOUSE_OVER) != 0; }
    CompassRect GetFixedPosition() const { return m_fixed; }
    void SetMaxSizeTop(Coord2f size) { m_maxTop = size; }
    void SetMaxSizeBottom(Coord2f size) { m_maxBottom = size; }
    void SetOpacity(float opacity);
    // The flag setters take any value: non-zero sets the flag; the
    // listeners hear the value as given.
    void SetAtBottom(uint32_t atBottom);
    void SetAutoSize(uint32_t autoSize);
    void SetRotate(uint32_t rotate);
    void SetSize(Coord2f size);
    void SetZoom(uint32_t zoom);
    Coord2f GetMaxSizeTop() const { return m_maxTop; }
    Coord2f GetMaxSizeBottom() const { return m_maxBottom; }
    float GetOpacity() const { return m_opacity; }
    bool IsAutoSize() const { return (m_flags & COMPASS_FLAG_AUTO_SIZE) != 0; }
    bool IsAtBottom() const { return (m_flags & COMPASS_FLAG_AT_BOTTOM) != 0; }
    bool IsCompassRotating() const { return !IsCompassFixed() && (m_flags & COMPASS_FLAG_ROTATE); }
    Coord2f GetSize() const { return m_size; }
    uint32_t GetZoom() const { return m_zoom; }
    void AddNotify(ICompassMgrNotify* notify);
    void RemoveNotify(ICompassMgrNotify* notify) { m_notify.Remove(notify); }

    // The account chunk, as the preferences context asks for it.
    void ImportPrefs(EPrefLocation location, IPackFile* pack);
    void ExportPrefs(EPrefLocation location, IPackFile* writer);

private:
    void OnVaraChanged() override { UpdateFixedPosition(); }
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override { ImportPrefs(location, pack); }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) override { ExportPrefs(location, writer); }
    void OnPrefCharacterData(const void*, uint32_t) override {}

    void UpdateFixedPosition();
    // Sets or clears the flag; false when it already was so.
    bool SetFlag(uint32_t flag, uint32_t value);
    void ApplyDefaults();
    static void MarkDirty(unsigned delay);

    Coord2f m_maxTop = {100000.0f, 100000.0f};
    Coord2f m_maxBottom = {100000.0f, 100000.0f};
    uint32_t m_flags = 0;
    float m_opacity = 1.0f;
    CompassRect m_fixed = {};
    Coord2f m_size = {128.0f, 128.0f};
    uint32_t m_zoom = 1;
    TTagList<ICompassMgrNotify> m_notify;
};

CCompassManager* CompassManager();

}  // namespace Ui
