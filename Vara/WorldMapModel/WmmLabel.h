#pragma once
// A name written on the world map: a continent floor's, a region's, a map's
// or a sector's, or the icon of a point of interest. A text label decodes
// its text only when a renderer first shows it, splits the decoded text into
// lines (a newline or "<br>" ends one; other tags stay in the line) and
// stacks one child item per line under its position; the lines go again
// when the last renderer is removed. A map label with a level range ends
// with its level line, coloured for the controlled character.
//
// A point-of-interest label draws its 32 × 32 icon on every floor and keeps
// one floor arrow per renderer (WmmArrow.h). Client context thread only.

#include "Vara/WorldMapModel/WmmArrow.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmModel.h"

enum WmmLabelType : int32_t {
    WORLD_MAP_LABEL_TYPE_CONTINENT_FLOOR,
    WORLD_MAP_LABEL_TYPE_MAP,
    WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST,
    WORLD_MAP_LABEL_TYPE_REGION,
    WORLD_MAP_LABEL_TYPE_SECTOR,
    WORLD_MAP_LABEL_TYPES,
};

enum : uint32_t {
    WMM_TEXT_LEVEL_SINGLE = 18935,             // "<name> (level)", not discovered
    WMM_TEXT_LEVEL_SINGLE_DISCOVERED = 18936,  // discovered
    WMM_TEXT_LEVEL_RANGE_DISCOVERED = 49646,   // "<name> (min - max)", discovered
    WMM_TEXT_LEVEL_RANGE = 49647,              // not discovered
    WMM_TEXTURE_POINT_OF_INTEREST = 16907445,
    WMM_LABEL_COLOR = 0xFFE0C170u,
    WMM_LABEL_SECTOR_COLOR = 0xFFFFFFFFu,
};

class WmmLabel;

// One line of a label's text, placed by the label.
class WmmLabelLine final : public WmmModel {
public:
    WmmLabelLine(WmmLabel* parent, const char16_t* text, unsigned count, Coord2f size);
    const char16_t* GetText() const { return m_text.Data(); }
    unsigned GetLength() const { return m_text.Count() - 1; }
    Coord2f GetUnscaledSize() const { return m_size; }
    void SetLinePosition(Coord2f position) { m_position = position; }
    uint32_t GetLabelColor() const;

    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    Coord2f GetPosition() const override { return m_position; }
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;
    float GetFloorAlpha(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    WmmLabel* m_parent;
    TArray<char16_t> m_text;  // with its terminator
    Coord2f m_position{0.0f, 0.0f};
    Coord2f m_size;
};

class WmmLabel final : public WmmModel, public IWmmIcon, private IWmmArrowOwner {
public:
    // Icon-scale caps by label type.
    static constexpr float ICON_SCALE_CAPS[WORLD_MAP_LABEL_TYPES] = {20.0f, 4.0f, 1.0f, 20.0f, 1.4f};

    WmmLabel(IWmmGame* game, const WmmLabelDesc& desc);
    ~WmmLabel() override;

    int32_t GetLabelType() const { return m_desc.type; }
    uint32_t GetNameTextId() const { return m_desc.nameTextId; }
    const WmmLabelDesc& GetDesc() const { return m_desc; }
    // The label stands for something of the current map.
    bool IsOfCurrentMap() const { return m_game->IsCurrentMap(m_desc.map.mapId); }
    bool IsPositionSet() const;
    // Once, for labels placed by the map's panels (points of interest, sectors).
    void SetPosition(Coord2f position);
    bool HasLevelRange() const;
    // What the label decodes.
    WmmLabelTextRequest GetLabelText() const;
    bool IsHeadingStyle() const;
    // The lines (none before the first show's text arrives).
    unsigned GetLineCount() const { return m_objects.Count(); }
    WmmLabelLine* GetLine(unsigned index) const { return m_objects[index]; }
    const WmmLabelLine* GetLevelLine() const { return m_levelLine; }
    bool IsDecodePending() const { return m_pending.Count() != 0; }
    const WmmArrow* GetArrow(const IWmmRenderer* renderer) const;
    uint32_t GetLevelColor() const;
    // The controlled character changed: the level line takes its colour.
    void RefreshLevelColor();
    // Splits decoded text the way labels do; each line's characters without
    // terminator.
    static void SplitLines(const char16_t* text, TArray<TArray<char16_t>>* out);

    IWmmIcon* AsIcon() override { return this; }
    void OnShown(IWmmRenderer* renderer) override;
    void OnRendererRemoved(IWmmRenderer* renderer) override;
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    void OnHidden(IWmmRenderer* renderer) override;
    void SetRendererSortKey(IWmmRenderer* renderer, uint32_t key) override;
    void RefreshRendererAlpha(IWmmRenderer* renderer) override;
    uint32_t GetFilterCategory() const override;
    float GetFloorAlpha(const IWmmRenderer* renderer) const override;
    void Advance(float seconds) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    Coord2f GetPosition() const override { return m_position; }
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    enum : uint32_t { FLAG_LAYOUT_PENDING = 0x2 };
    struct Arrow {
        IWmmRenderer* renderer;
        WmmArrow* arrow;
    };
    static void OnTextDecoded(void* param, const char16_t* text);
    void BuildLines(const char16_t* text);
    void LayoutObjects(const IWmmRenderer* renderer);
    void RemovePending(IWmmRenderer* renderer);
    void DestroyLines();
    bool IsPoi() const { return m_desc.type == WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST; }
    Arrow* FindArrow(const IWmmRenderer* renderer) const;

    // IWmmArrowOwner
    WmmCoordMode GetArrowCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    uint32_t GetArrowSortKey(const IWmmRenderer* renderer) const override { return GetRendererSortKey(renderer); }
    int32_t GetArrowFloor() const override { return m_desc.floor; }
    Coord2f GetArrowOwnerSize(const IWmmRenderer* renderer) const override { return GetSize(renderer); }
    Coord2f GetArrowOwnerPosition(const IWmmRenderer*) const override { return m_position; }
    float GetArrowOwnerRotation(const IWmmRenderer*) const override { return 0.0f; }
    float GetArrowOwnerIconScale(const IWmmRenderer* renderer) const override { return GetIconScale(renderer); }
    bool IsOnCurrentMap() const override { return m_game->IsCurrentMap(m_desc.map.mapId); }
    uint32_t GetHeightRelation() const override { return m_game->GetHeightRelation(m_desc.worldPosition); }

    IWmmGame* m_game;
    uint32_t m_labelFlags = 0;
    TArray<Arrow> m_arrows{8};
    TArray<WmmLabelLine*> m_objects{64};
    Coord2f m_position;
    TArray<IWmmRenderer*> m_pending{64};
    WmmLabelDesc m_desc;
    WmmLabelLine* m_levelLine = nullptr;
    float m_zoomAlpha[4];
};
