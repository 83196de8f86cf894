/*
 * Turns a label description into either a point-of-interest icon with arrows or a stack of text
 * lines. For text, the first OnShown queues the renderer in m_pending and requests the text;
 * OnTextDecoded then passes it to BuildLines, which creates the lines, places them, attaches them
 * to the label's renderers and shows them on the waiting ones. Waiting renderers and finished
 * lines never exist together for long: m_pending is emptied as soon as the lines are built. The
 * label owns its lines, and they ask it for scale, floor alpha and colour, so they must not
 * outlive it.
 */
#include "Vara/WorldMapModel/WmmLabel.h"

#include <cfloat>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr float POI_ICON_SIZE = 32.0f;
constexpr float DEFAULT_WIDTH = 250.0f;
constexpr float DEFAULT_HEIGHT = 50.0f;
constexpr uint32_t MAP_FLAG_NO_LEVELS = 0x8;
constexpr uint32_t MAP_FLAG_HEADINGS = 0x80;
constexpr uint32_t POSITION_NONE = 0xFFFFFFFFu;

// Capitals are folded first, so "<BR>" counts as a break too, while "<br/>" fails at its fourth
// character.
bool IsBreak(const char16_t* at) {
    static constexpr char16_t TAG[] = u"<br>";
    for (unsigned i = 0; i < 4; ++i) {
        char16_t c = at[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != TAG[i])
            return false;  // also stops at the terminator
    }
    return true;
}

}  // namespace

// ---- Lines ----

WmmLabelLine::WmmLabelLine(WmmLabel* parent, const char16_t* text, unsigned count, Coord2f size)
    : WmmModel(WORLD_MAP_MODEL_TYPE_LABEL, 0), m_parent(parent), m_size(size) {
    ASSERTMSG(m_parent, "m_parent");
    // The incoming characters carry no terminator, so one more slot is taken for it; GetLength
    // relies on this when it subtracts one.
    m_text.SetCount(count + 1);
    for (unsigned i = 0; i < count; ++i)
        m_text[i] = text[i];
    m_text[count] = 0;
}

// Using the label's capped scale keeps the lines' sizes in step with the total that the label's
// GetSize adds up.
float WmmLabelLine::GetIconScale(const IWmmRenderer* renderer) const { return m_parent->GetIconScale(renderer); }

Coord2f WmmLabelLine::GetSize(const IWmmRenderer* renderer) const {
    const float scale = GetIconScale(renderer);
    return {m_size.x * scale, m_size.y * scale};
}

float WmmLabelLine::GetFloorAlpha(const IWmmRenderer* renderer) const { return m_parent->GetFloorAlpha(renderer); }

uint32_t WmmLabelLine::GetLabelColor() const {
    const WmmLabelDesc& desc = m_parent->GetDesc();
    // Other lines of the same map label keep the common colour; the level line is recognised by
    // its pointer alone.
    if (desc.type == WORLD_MAP_LABEL_TYPE_MAP && m_parent->GetLevelLine() == this)
        return m_parent->GetLevelColor();
    ASSERTMSG(desc.type != WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, "type != WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST");
    return desc.type == WORLD_MAP_LABEL_TYPE_SECTOR ? uint32_t{WMM_LABEL_SECTOR_COLOR} : uint32_t{WMM_LABEL_COLOR};
}

CWmmQuad* WmmLabelLine::CreateRendererModel(IWmmRenderer*) {
    // The line's text model: its measured rectangle in its colour; the text
    // is the line's.
    return CWmmQuad::Create(0, m_size.x, m_size.y, GetLabelColor());
}

// ---- Labels ----

WmmLabel::WmmLabel(IWmmGame* game, const WmmLabelDesc& desc)
    : WmmModel(WORLD_MAP_MODEL_TYPE_LABEL, 0), m_game(game), m_position{FLT_MAX, FLT_MAX}, m_desc(desc) {
    ASSERTMSG(m_desc.type >= 0 && m_desc.type < WORLD_MAP_LABEL_TYPES, "m_type < WORLD_MAP_LABEL_TYPES");
    // The type later indexes ICON_SCALE_CAPS, so a value out of range is replaced here, before
    // anything uses it.
    if (m_desc.type < 0 || m_desc.type >= WORLD_MAP_LABEL_TYPES)
        m_desc.type = WORLD_MAP_LABEL_TYPE_CONTINENT_FLOOR;
    AddFloor(m_desc.floor);
    // Points of interest and sectors wait for SetPosition. For the other types only both
    // coordinates being all ones means unplaced; the position then stays at FLT_MAX.
    const bool placed = m_desc.type != WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST &&
                        m_desc.type != WORLD_MAP_LABEL_TYPE_SECTOR &&
                        !(m_desc.x == POSITION_NONE && m_desc.y == POSITION_NONE);
    if (placed)
        m_position = {static_cast<float>(m_desc.x), static_cast<float>(m_desc.y)};
    // Stored from zoom level 3 down.
    for (unsigned i = 0; i < 4; ++i)
        m_zoomAlpha[i] = m_desc.storedZoomAlpha[3 - i];
    // The order is reversed, so storedZoomAlpha[3] becomes the value for zoom level 0. The copy in
    // m_zoomAlpha is kept because lines built later are given the same four values.
    SetZoomAlpha(m_zoomAlpha[0], m_zoomAlpha[1], m_zoomAlpha[2], m_zoomAlpha[3]);
}

WmmLabel::~WmmLabel() {
    // Lines mean the request has been answered. Otherwise a waiting renderer means it is still
    // open, and it must be cancelled or the callback would get a pointer to a destroyed label.
    if (m_objects.Count())
        DestroyLines();
    else if (m_pending.Count())
        m_game->CancelLabelText(&WmmLabel::OnTextDecoded, this);
    for (Arrow& arrow : m_arrows)
        MemDelete(arrow.arrow);
}

// One coordinate that differs from FLT_MAX is enough to count as placed.
bool WmmLabel::IsPositionSet() const { return m_position.x != FLT_MAX || m_position.y != FLT_MAX; }

// Stacking needs a renderer's icon scale, so this only stores the position and leaves a flag for
// the next OnRendererAdded. It is meant to be called once, while no position is set.
void WmmLabel::SetPosition(Coord2f position) {
    ASSERTMSG(!IsPositionSet(), "!IsPositionSet()");
    m_position = position;
    m_labelFlags |= FLAG_LAYOUT_PENDING;
}

// A level of zero at either end means no range, as do the listed map types and the no-levels flag.
// GetLabelText and BuildLines both ask here, so the requested text and the choice of a level line
// agree.
bool WmmLabel::HasLevelRange() const {
    if (m_desc.type != WORLD_MAP_LABEL_TYPE_MAP)
        return false;
    const WmmLabelMapInfo& map = m_desc.map;
    switch (map.mapType) {
    case 2:
    case 4:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
        return false;
    default:
        return !(map.flags & MAP_FLAG_NO_LEVELS) && map.minLevel && map.maxLevel;
    }
}

// Without a range textId and both levels stay 0 and only the name is passed. With levels 15 and 25
// on a discovered map the range text 49646 is chosen; with 80 and 80 the single-level text 18936.
WmmLabelTextRequest WmmLabel::GetLabelText() const {
    WmmLabelTextRequest request{0, m_desc.nameTextId, 0, 0};
    if (HasLevelRange()) {
        const bool single = m_desc.map.minLevel == m_desc.map.maxLevel;
        request.textId = single ? (m_desc.discovered ? WMM_TEXT_LEVEL_SINGLE_DISCOVERED : WMM_TEXT_LEVEL_SINGLE)
                                : (m_desc.discovered ? WMM_TEXT_LEVEL_RANGE_DISCOVERED : WMM_TEXT_LEVEL_RANGE);
        request.minLevel = m_desc.map.minLevel;
        request.maxLevel = m_desc.map.maxLevel;
    }
    return request;
}

bool WmmLabel::IsHeadingStyle() const {
    return (m_desc.type == WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST || m_desc.type == WORLD_MAP_LABEL_TYPE_SECTOR) &&
           (m_desc.map.flags & MAP_FLAG_HEADINGS);
}

uint32_t WmmLabel::GetLevelColor() const { return m_game->GetLevelLineColor(m_desc.map.minLevel, m_desc.map.maxLevel); }

void WmmLabel::RefreshLevelColor() {
    ASSERTMSG(m_desc.type == WORLD_MAP_LABEL_TYPE_MAP, "GetLabelType() == WORLD_MAP_LABEL_TYPE_MAP");
    // There is no level line before the text has arrived, or when the map has no range.
    if (!m_levelLine)
        return;
    const uint32_t color = GetLevelColor();
    // A quad gets its colour when it is created, so a later change has to be written to each
    // renderer's existing quad.
    for (unsigned i = 0; i < m_levelLine->GetRendererCount(); ++i)
        if (CWmmQuad* model = m_levelLine->GetRendererModel(m_levelLine->GetRenderer(i)))
            model->SetColor(color);
}

WmmLabel::Arrow* WmmLabel::FindArrow(const IWmmRenderer* renderer) const {
    for (const Arrow& arrow : m_arrows)
        if (arrow.renderer == renderer)
            return const_cast<Arrow*>(&arrow);
    return nullptr;
}

const WmmArrow* WmmLabel::GetArrow(const IWmmRenderer* renderer) const {
    const Arrow* arrow = FindArrow(renderer);
    return arrow ? arrow->arrow : nullptr;
}

// Text "a<br>b\nc" gives the lines a, b and c. Empty pieces before a break are dropped, so
// "a\n\nb" gives only a and b. The caller's array is added to, not cleared.
void WmmLabel::SplitLines(const char16_t* text, TArray<TArray<char16_t>>* out) {
    const auto add = [out](const char16_t* from, const char16_t* to) {
        TArray<char16_t>& line = out->New();
        for (const char16_t* c = from; c < to; ++c)
            line.Add(*c);
    };
    const char16_t* start = text;
    const char16_t* at = text;
    while (*at) {
        if (*at == u'\n') {
            if (at > start)
                add(start, at);
            // The next line starts behind the break character, which belongs to neither line.
            start = ++at;
        } else if (*at == u'<' && IsBreak(at)) {
            if (at > start)
                add(start, at);
            start = at += 4;
        } else if (*at == u'<') {
            // Another tag stays in the line; without its end the rest is one line.
            const char16_t* end = at + 1;
            while (*end && *end != u'>')
                ++end;
            if (!*end) {
                while (*at)
                    ++at;
                break;
            }
            // The whole tag is skipped at once, so a newline between its angle brackets doesn't
            // end the line.
            at = end + 1;
        } else {
            ++at;
        }
    }
    // The last piece is added even when empty, so there is at least one line: empty text gives one
    // empty line and "a\n" gives a and an empty one. BuildLines needs this when it takes the last
    // line as the level line.
    add(start, at);
}

// The param is the label that OnShown passed with the request; the same function and param pair is
// what cancels it.
void WmmLabel::OnTextDecoded(void* param, const char16_t* text) {
    WmmLabel* label = static_cast<WmmLabel*>(param);
    ASSERTMSG(label, "label");
    ASSERTMSG(text, "text");
    if (!label || !text)
        return;
    ASSERTMSG(!label->m_objects.Count(), "m_objects.Count() == 0");
    // Text that comes while lines exist is dropped, so the label never holds two sets of lines.
    if (label->m_objects.Count())
        return;
    label->BuildLines(text);
}

// The order matters: create the lines, mark the level line, place them, attach them to renderers,
// and only then show them.
void WmmLabel::BuildLines(const char16_t* text) {
    TArray<TArray<char16_t>> lines;
    SplitLines(text, &lines);
    const bool heading = IsHeadingStyle();
    for (const TArray<char16_t>& line : lines) {
        const Coord2f size = m_game->MeasureLabelLine(heading, line.Data(), line.Count());
        WmmLabelLine* child = MemNew<WmmLabelLine>(MemCategoryGetWorldMap(), this, line.Data(), line.Count(), size);
        child->SetZoomAlpha(m_zoomAlpha[0], m_zoomAlpha[1], m_zoomAlpha[2], m_zoomAlpha[3]);
        m_objects.Add(child);
    }
    // Set before the lines reach a renderer, because GetLabelColor compares against this pointer
    // when a line's quad is created.
    if (HasLevelRange())
        m_levelLine = m_objects.Top();
    if (IsPositionSet()) {
        // Any attached renderer can supply the scale, so the first is used. With none, the flag
        // leaves the placing to OnRendererAdded.
        if (GetRendererCount())
            LayoutObjects(GetRenderer(0));
        else
            m_labelFlags |= FLAG_LAYOUT_PENDING;
    }
    // These renderers were attached while m_objects was still empty, so the attachment is run
    // again to pass them on to the new lines.
    for (unsigned i = 0; i < GetRendererCount(); ++i) {
        IWmmRenderer* renderer = GetRenderer(i);
        OnRendererAdded(renderer, GetRendererSortKey(renderer), 0.0f);
    }
    // The waiting list is copied and cleared before anything is shown, so the label already counts
    // as decoded while ShowOnRenderer runs.
    TArray<IWmmRenderer*> pending;
    for (IWmmRenderer* renderer : m_pending)
        pending.Add(renderer);
    m_pending.Clear();
    for (IWmmRenderer* renderer : pending)
        for (WmmLabelLine* child : m_objects)
            child->ShowOnRenderer(renderer);
    if (m_desc.type == WORLD_MAP_LABEL_TYPE_MAP)
        RefreshLevelColor();
}

// Stacks the lines downwards, centred as a block on the label's position. With y 100 and heights
// 20 and 10 at scale 1, the block starts at 85 and the line centres land at 95 and 110. Points of
// interest have no lines and return at once.
void WmmLabel::LayoutObjects(const IWmmRenderer* renderer) {
    if (IsPoi())
        return;
    ASSERTMSG(IsPositionSet(), "IsPositionSet()");
    if (!IsPositionSet())
        return;
    const Coord2f size = GetSize(renderer);
    float y = m_position.y - size.y * 0.5f;
    for (WmmLabelLine* child : m_objects) {
        const float s = child->GetIconScale(renderer);
        const float h = child->GetUnscaledSize().y * s;
        child->SetLinePosition({m_position.x, y + h * 0.5f});
        y += h;
    }
    m_labelFlags &= ~FLAG_LAYOUT_PENDING;
}

// Fills the gap with the last entry. When the last waiting renderer leaves, nobody needs the text
// any more and the request is cancelled. The immediate return is enough because OnShown lets a
// renderer in only once.
void WmmLabel::RemovePending(IWmmRenderer* renderer) {
    for (unsigned i = 0; i < m_pending.Count(); ++i)
        if (m_pending[i] == renderer) {
            m_pending[i] = m_pending.Top();
            m_pending.SetCount(m_pending.Count() - 1);
            if (!m_pending.Count())
                m_game->CancelLabelText(&WmmLabel::OnTextDecoded, this);
            return;
        }
}

// The level line is one of the deleted objects, so its pointer is cleared too. With m_objects
// empty, the next OnShown requests the text again.
void WmmLabel::DestroyLines() {
    for (WmmLabelLine* child : m_objects)
        MemDelete(child);
    m_objects.Clear();
    m_levelLine = nullptr;
}

void WmmLabel::OnShown(IWmmRenderer* renderer) {
    if (IsPoi()) {
        if (Arrow* arrow = FindArrow(renderer))
            arrow->arrow->SetShown(true);
        return;
    }
    if (m_objects.Count()) {
        for (WmmLabelLine* child : m_objects)
            child->ShowOnRenderer(renderer);
        return;
    }
    for (IWmmRenderer* pending : m_pending)
        if (pending == renderer) {
            ASSERTMSG(false, "*iter != renderer");
            return;
        }
    // The renderer is queued before the request goes out, so even a callback that came at once
    // would find it. Only the first one starts a request; later renderers share its answer.
    m_pending.Add(renderer);
    if (m_pending.Count() == 1)
        m_game->DecodeLabelText(GetLabelText(), &WmmLabel::OnTextDecoded, this);
}

void WmmLabel::OnRendererRemoved(IWmmRenderer* renderer) {
    if (IsPoi()) {
        Arrow* arrow = FindArrow(renderer);
        ASSERTMSG(arrow, "m_arrows.Contains(renderer)");
        if (arrow) {
            MemDelete(arrow->arrow);
            *arrow = m_arrows.Top();
            m_arrows.SetCount(m_arrows.Count() - 1);
        }
    }
    // Leaving the queue may also cancel the request, so no text arrives for a label that nobody
    // waits for.
    RemovePending(renderer);
    // The lines carry the label's renderers.
    for (WmmLabelLine* child : m_objects)
        child->RemoveRenderer(renderer);
    // All lines are attached to the same renderers, so the first one can speak for the rest.
    if (m_objects.Count() && !m_objects[0]->GetRendererCount())
        DestroyLines();
}

// Runs when a renderer is attached, and again from BuildLines for those attached before the lines
// existed. Placing comes first, so the lines have their positions when the renderer receives them.
void WmmLabel::OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) {
    if ((m_labelFlags & FLAG_LAYOUT_PENDING) && IsPositionSet())
        LayoutObjects(renderer);
    if (IsPoi() && !FindArrow(renderer)) {
        WmmArrow* arrow = MemNew<WmmArrow>(MemCategoryGetWorldMap(), static_cast<IWmmArrowOwner*>(this), renderer);
        arrow->SetFloorDelta(renderer->GetFloorState().current, m_game->GetCurrentFloor());
        m_arrows.Add({renderer, arrow});
    }
    for (WmmLabelLine* child : m_objects)
        child->AddRenderer(renderer, sortKey, rotation);
}

void WmmLabel::OnHidden(IWmmRenderer* renderer) {
    if (IsPoi())
        if (Arrow* arrow = FindArrow(renderer))
            arrow->arrow->SetShown(false);
    for (IWmmRenderer* pending : m_pending)
        if (pending == renderer) {
            // A waiting renderer has no lines to hide yet. The return must follow directly,
            // because the call changes the array being walked.
            RemovePending(renderer);
            return;
        }
    for (WmmLabelLine* child : m_objects)
        child->HideOnRenderer(renderer);
}

void WmmLabel::SetRendererSortKey(IWmmRenderer* renderer, uint32_t key) {
    WmmModel::SetRendererSortKey(renderer, key);
    if (Arrow* arrow = FindArrow(renderer))
        arrow->arrow->Resort();
}

void WmmLabel::RefreshRendererAlpha(IWmmRenderer* renderer) {
    WmmModel::RefreshRendererAlpha(renderer);
    // The renderer's scale may have changed, which changes the stack's spacing. A single line is
    // centred on the position at any scale and needs no new placing.
    if (m_objects.Count() > 1 && IsPositionSet())
        LayoutObjects(renderer);
    for (WmmLabelLine* child : m_objects)
        child->RefreshRendererAlpha(renderer);
    if (Arrow* arrow = FindArrow(renderer))
        arrow->arrow->SetFloorDelta(renderer->GetFloorState().current, m_game->GetCurrentFloor());
}

uint32_t WmmLabel::GetFilterCategory() const { return IsPoi() ? 6 : 8; }

float WmmLabel::GetFloorAlpha(const IWmmRenderer* renderer) const {
    if (IsPoi())
        return 1.0f;
    // Full on the renderer's floor, nothing elsewhere, blended during a change.
    const WmmFloorState state = renderer->GetFloorState();
    if (!IsOnFloor(state.current))
        return 0.0f;
    // The other floor of the change. Going from floor 1 to floor 2 with current 2 and progress
    // 0.25, a label on floor 2 alone gets 0.25, one on both floors stays at 1, and one on floor 1
    // alone is already at 0.
    const int32_t other = state.current == state.b ? state.a : state.b;
    if (state.progress >= 1.0f || IsOnFloor(other))
        return 1.0f;
    return state.progress > 0.0f ? state.progress : 0.0f;
}

void WmmLabel::Advance(float) {
    for (Arrow& arrow : m_arrows)
        arrow.arrow->Update();
}

// Takes the smaller of the renderer's scale and the type's cap: at renderer scale 6 a map label
// stops at 4, while a region label still gets 6.
float WmmLabel::GetIconScale(const IWmmRenderer* renderer) const {
    const float cap = ICON_SCALE_CAPS[m_desc.type];
    const float scale = renderer->GetIconScale();
    return scale < cap ? scale : cap;
}

Coord2f WmmLabel::GetSize(const IWmmRenderer* renderer) const {
    if (IsPoi())
        return {POI_ICON_SIZE, POI_ICON_SIZE};
    // Before the lines exist a box of 250 × 50, scaled, serves as the size. Afterwards it is the
    // widest line by the sum of the heights: 120 × 20 over 80 × 10 gives 120 × 30.
    if (!m_objects.Count()) {
        const float scale = GetIconScale(renderer);
        return {DEFAULT_WIDTH * scale, DEFAULT_HEIGHT * scale};
    }
    Coord2f size{0.0f, 0.0f};
    for (const WmmLabelLine* child : m_objects) {
        const Coord2f line = child->GetSize(renderer);
        size.x = line.x > size.x ? line.x : size.x;
        size.y += line.y;
    }
    return size;
}

CWmmQuad* WmmLabel::CreateRendererModel(IWmmRenderer* renderer) {
    // A text label draws nothing itself; its lines create their own quads.
    if (!IsPoi())
        return nullptr;
    const Coord2f size = GetSize(renderer);
    return CWmmQuad::Create(WMM_TEXTURE_POINT_OF_INTEREST, size.x, size.y);
}
