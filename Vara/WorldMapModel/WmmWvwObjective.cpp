/*
 * Draws one objective as a type icon tinted with its owner's colour, and two badges that are
 * renderables of their own with their own quads. Adding a renderer creates a record with its
 * rotation, highlight flag and badge pair; calls that look up a renderer without a record fall
 * back or do nothing. A badge enters or leaves its renderer only through Refresh or its
 * destructor, and Refresh asks the game afresh each time. Badges hold no placement: position, turn
 * and scale come from the owner whenever the renderer asks.
 */
#include "Vara/WorldMapModel/WmmWvwObjective.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr float ICON_SIZE = 32.0f;
constexpr float HIGHLIGHT_SCALE = 1.2f;
constexpr float STATE_SIZE = 32.0f;
constexpr float GUILD_SIZE = 16.0f;
constexpr Coord2f STATE_OFFSET{0.0f, -12.0f};
constexpr Coord2f GUILD_OFFSET{10.0f, 10.0f};
constexpr uint32_t FLAG_HIGHLIGHTED = 0x1;

// Exact, case-sensitive match. A shorter name fails at its terminator, which differs from the
// expected letter, so nothing behind its end is read.
bool IsTolmerin(const char16_t* name) {
    static constexpr char16_t TOLMERIN[] = u"Tolmerin";
    if (!name)
        return false;
    unsigned i = 0;
    for (; TOLMERIN[i]; ++i)
        if (name[i] != TOLMERIN[i])
            return false;
    // Rejects longer names: "Tolmerins" gets through the loop and fails here.
    return !name[i];
}

}  // namespace

// ---- Badges ----

WmmWvwBadge::WmmWvwBadge(WmmWvwObjective* owner, IWmmRenderer* renderer, Kind kind)
    : m_owner(owner), m_renderer(renderer), m_kind(kind) {
    uint32_t texture = WMM_TEXTURE_TRANSPARENT;
    // Only the texture is wanted here. The badge starts outside the renderer whatever the answer,
    // and the first Refresh adds it.
    Choose(&texture);
    const float size = kind == STATE ? STATE_SIZE : GUILD_SIZE;
    m_model = CWmmQuad::Create(texture, size, size, texture == WMM_TEXTURE_TRANSPARENT ? 0u : 0xFFFFFFFFu);
}

WmmWvwBadge::~WmmWvwBadge() {
    // The renderer must let go of the badge before its quad is released, so a badge still added
    // needs its renderer alive at this point.
    if (m_added)
        m_renderer->RemoveItem(this);
    m_model->Release();
}

// The texture is written even when the answer is not to show. A claimable with a state above 3
// answers true with the transparent texture: the badge is added but draws nothing.
bool WmmWvwBadge::Choose(uint32_t* texture) const {
    WmmWvwClaimable claimable{};
    const bool exists = m_owner->GetGame()->GetWvwClaimable(m_owner->GetObjective(), &claimable);
    if (m_kind == STATE) {
        *texture = exists && claimable.state <= 3 ? WMM_TEXTURE_WVW_STATE_0 + claimable.state
                                                  : uint32_t{WMM_TEXTURE_TRANSPARENT};
        return exists;
    }
    // The claim counts as held once one of its four parts is nonzero.
    const bool claimed = exists && (claimable.claim[0] | claimable.claim[1] | claimable.claim[2] | claimable.claim[3]);
    // The name is tested first, so it wins over the player's own guild.
    if (exists && IsTolmerin(claimable.guildName))
        *texture = WMM_TEXTURE_WVW_GUILD_TOLMERIN;
    else
        *texture = exists && claimable.playersGuild ? WMM_TEXTURE_WVW_GUILD_OWN : WMM_TEXTURE_WVW_GUILD_OTHER;
    return claimed;
}

void WmmWvwBadge::Refresh() {
    uint32_t texture = WMM_TEXTURE_TRANSPARENT;
    const bool show = Choose(&texture);
    // m_added mirrors the badge's presence in the renderer, which keeps AddItem and RemoveItem
    // paired when Refresh runs again with nothing changed.
    if (show != m_added) {
        m_added = show;
        if (show)
            m_renderer->AddItem(this, m_owner->GetRendererSortKey(m_renderer) + 1);
        else
            m_renderer->RemoveItem(this);
    }
    // Runs after the step above, so a badge that has just been added with its old quad is taken
    // out and added again with the new one. The size is read from the old quad before its release,
    // and the badge is outside the renderer during the swap.
    if (texture != m_model->GetTextureFileId()) {
        // The quad takes the new material: a new quad of the same size.
        CWmmQuad* model = CWmmQuad::Create(texture, m_model->GetWidth(), m_model->GetHeight(),
                                           texture == WMM_TEXTURE_TRANSPARENT ? 0u : 0xFFFFFFFFu);
        if (m_added)
            m_renderer->RemoveItem(this);
        m_model->Release();
        m_model = model;
        if (m_added)
            m_renderer->AddItem(this, m_owner->GetRendererSortKey(m_renderer) + 1);
    }
}

// The offset is scaled, turned with the icon and added to the owner's position. For the guild
// badge at scale 1.2, (10, 10) becomes (12, 12), and a rotation of a quarter turn makes it (-12,
// 12).
Coord2f WmmWvwBadge::GetPosition() const {
    const float s = m_owner->GetIconScale(m_renderer);
    const Coord2f offset = m_kind == STATE ? STATE_OFFSET : GUILD_OFFSET;
    float x = offset.x * s, y = offset.y * s;
    const float r = m_owner->GetRotation(m_renderer);
    if (r != 0.0f) {
        const float c = std::cos(r), sn = std::sin(r);
        const float rx = x * c - y * sn, ry = x * sn + y * c;
        x = rx, y = ry;
    }
    const Coord2f at = m_owner->GetPosition();
    return {at.x + x, at.y + y};
}

float WmmWvwBadge::GetRotation(const IWmmRenderer* renderer) const { return m_owner->GetRotation(renderer); }
float WmmWvwBadge::GetIconScale(const IWmmRenderer* renderer) const { return m_owner->GetIconScale(renderer); }
Coord2f WmmWvwBadge::GetSize(const IWmmRenderer* renderer) const { return m_owner->GetSize(renderer); }

// ---- Objectives ----

WmmWvwObjective::WmmWvwObjective(IWmmGame* game, const WmmWvwObjectiveRef& objective)
    : WmmModel(WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE, WMM_FLAG_ALL_FLOORS), m_game(game), m_objective(objective) {
    ASSERTMSG(m_objective.objectiveDef, "objectiveDef");
}

WmmWvwObjective::~WmmWvwObjective() {
    // Renderers detach before the item goes; any left lose their badges here.
    for (PerRenderer& entry : m_renderers) {
        // Deleting a badge that is still added calls its renderer, so a renderer left in the list
        // must still exist.
        MemDelete(entry.guild);
        MemDelete(entry.state);
    }
}

// The pointer leads into m_renderers and holds only until an entry is added or removed.
WmmWvwObjective::PerRenderer* WmmWvwObjective::Find(const IWmmRenderer* renderer) const {
    for (const PerRenderer& entry : m_renderers)
        if (entry.renderer == renderer)
            return const_cast<PerRenderer*>(&entry);
    return nullptr;
}

const WmmWvwBadge* WmmWvwObjective::GetBadge(const IWmmRenderer* renderer, WmmWvwBadge::Kind kind) const {
    const PerRenderer* entry = Find(renderer);
    return entry ? (kind == WmmWvwBadge::STATE ? entry->state : entry->guild) : nullptr;
}

void WmmWvwObjective::SetHighlighted(IWmmRenderer* renderer, bool highlighted) {
    if (PerRenderer* entry = Find(renderer))
        entry->flags = highlighted ? entry->flags | FLAG_HIGHLIGHTED : entry->flags & ~FLAG_HIGHLIGHTED;
}

void WmmWvwObjective::OnShown(IWmmRenderer* renderer) {
    if (PerRenderer* entry = Find(renderer)) {
        entry->state->Refresh();
        entry->guild->Refresh();
    }
}

void WmmWvwObjective::OnRendererRemoved(IWmmRenderer* renderer) {
    for (unsigned i = 0; i < m_renderers.Count(); ++i)
        if (m_renderers[i].renderer == renderer) {
            MemDelete(m_renderers[i].guild);
            MemDelete(m_renderers[i].state);
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            m_renderers[i] = m_renderers.Top();
            m_renderers.SetCount(m_renderers.Count() - 1);
            return;
        }
}

void WmmWvwObjective::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float) {
    // A renderer added twice keeps its first record and badges.
    if (Find(renderer))
        return;
    m_renderers.Add({renderer, 0.0f, MemNew<WmmWvwBadge>(MemCategoryGetWorldMap(), this, renderer, WmmWvwBadge::GUILD),
                     MemNew<WmmWvwBadge>(MemCategoryGetWorldMap(), this, renderer, WmmWvwBadge::STATE), 0});
}

// Stored negated, so GetRotation and the badges use the value as it is: 0.5 is kept as -0.5.
void WmmWvwObjective::SetRotation(IWmmRenderer* renderer, float rotation) {
    if (PerRenderer* entry = Find(renderer))
        entry->rotation = -rotation;
}

void WmmWvwObjective::OnOwnerChanged() {
    for (unsigned i = 0; i < GetRendererCount(); ++i)
        if (CWmmQuad* model = GetRendererModel(GetRenderer(i)))
            RefreshTeamColor(model);
}

void WmmWvwObjective::OnClaimableChanged() {
    for (PerRenderer& entry : m_renderers)
        entry.state->Refresh();
}

void WmmWvwObjective::OnClaimChanged() {
    for (PerRenderer& entry : m_renderers)
        entry.guild->Refresh();
}

Coord2f WmmWvwObjective::GetPosition() const {
    Coord2f at{0.0f, 0.0f};
    m_game->GetWvwObjectivePosition(m_objective, &at);
    return at;
}

float WmmWvwObjective::GetRotation(const IWmmRenderer* renderer) const {
    const PerRenderer* entry = Find(renderer);
    return entry ? entry->rotation : 0.0f;
}

float WmmWvwObjective::GetIconScale(const IWmmRenderer* renderer) const {
    const PerRenderer* entry = Find(renderer);
    return renderer->GetIconScale() * (entry && (entry->flags & FLAG_HIGHLIGHTED) ? HIGHLIGHT_SCALE : 1.0f);
}

// With a renderer scale of 1.5, a highlighted icon measures 32 * 1.5 * 1.2 = 57.6.
Coord2f WmmWvwObjective::GetSize(const IWmmRenderer* renderer) const {
    const float scale = GetIconScale(renderer);
    return {ICON_SIZE * scale, ICON_SIZE * scale};
}

CWmmQuad* WmmWvwObjective::CreateRendererModel(IWmmRenderer*) {
    // An objective type the content does not describe draws nothing.
    const uint32_t icon = m_game->GetWvwTypeIcon(m_objective);
    if (!icon)
        return nullptr;
    CWmmQuad* model = CWmmQuad::Create(icon, ICON_SIZE, ICON_SIZE);
    RefreshTeamColor(model);
    return model;
}

void WmmWvwObjective::RefreshTeamColor(CWmmQuad* model) {
    ASSERTMSG(model, "model");
    uint32_t rgb = 0;
    // Without an owner colour the quad keeps the one it has. The top byte is replaced by full
    // alpha: 0x00FF8000 becomes 0xFFFF8000.
    if (model && m_game->GetWvwOwnerColor(m_objective, &rgb))
        model->SetColor(0xFF000000u | (rgb & 0xFFFFFFu));
}
