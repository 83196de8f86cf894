// The model inspector: the pick under the pointer, the description and the
// clipboard copy.

#include "Vara/Ui/Scenes/Gameplay/GpDebugProp.h"

#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Services/Clipboard/Clipboard.h"
#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"

namespace {

// Finds the nearest model under the pointer and copies a text about it to the clipboard. A press
// notice sets m_showModelInfo and turns updates on; Notify and Update then run Inspect, which
// calls Pick and, on a new model, holds it, has Describe build the text and posts a chat line.
// m_hovered remembers the last model, and Release clears it and ends the hold.
constexpr uint32_t PICK_MASK = 0x1000;
constexpr uint32_t TEXT_LITERAL = 49787;
constexpr unsigned CLIPBOARD_CHARS = 0x10000;

void AppendAscii(TArray<char16_t>* text, const char* ascii) {
    for (; *ascii; ++ascii)
        text->Add(char16_t(*ascii));
}

void AppendWide(TArray<char16_t>* text, const char16_t* wide) {
    for (; wide && *wide; ++wide)
        text->Add(*wide);
}

}  // namespace

void CGpDebugProp::Create(const GpFrameRanges& ranges) {
    ASSERT(!m_sceneFrameId);
    ASSERT(ranges.sceneFrameId);
    m_sceneFrameId = ranges.sceneFrameId;
}

void CGpDebugProp::Release() {
    if (m_hovered)
        m_env->HoldModel(m_hovered, false);
    m_hovered = 0;
    m_propId = 0;
}

void CGpDebugProp::Update(float) {
    // Idle until the inspect binding is pressed.
    if (m_showModelInfo)
        Inspect();
    else
        SetUpdates(false);
}

void CGpDebugProp::Notify(const GpPartNotice& notice) {
    switch (notice.kind) {
    case GP_DEBUG_PROP_NOTICE_PRESSED:
        if (notice.a != GP_DEBUG_PROP_ACTION)
            return;
        m_showModelInfo = true;
        SetUpdates(true);
        // Read once per press for the prop filter. Inspect reads the same keys again to decide on
        // appending, so a later key change affects just the latter.
        m_includeAll = m_env->KeyDown(GP_DEBUG_PROP_KEY_A) || m_env->KeyDown(GP_DEBUG_PROP_KEY_B);
        Inspect();
        return;
    case GP_DEBUG_PROP_NOTICE_RELEASED:
        if (notice.a != GP_DEBUG_PROP_ACTION)
            return;
        m_showModelInfo = false;
        // Clearing m_hovered here makes the next press describe the model again, even if it is the
        // same one.
        Release();
        m_includeAll = false;
        return;
    case GP_DEBUG_PROP_NOTICE_MOUSE_MOVE:
        if (notice.record)
            m_cursor = *static_cast<const Coord2f*>(notice.record);
        return;
    default:
        return;
    }
}

// Each step narrows the ray for the next. With a collision at 300 and a prop at 250, map models
// and agents are sought within 250. The strict comparisons let the earlier kind win a tie: prop,
// then map model, then agent.
GpPickHit CGpDebugProp::Pick(float u, float v) {
    GpPickHit best;
    Coord3f origin, direction;
    if (!m_env->CameraRay(u, v, &origin, &direction))
        return best;
    float limit = GP_DEBUG_PROP_RANGE;
    float first = 0;
    if (m_env->CollideFirst(origin, direction, GP_DEBUG_PROP_RANGE, PICK_MASK, &first) && first < limit)
        limit = first;
    GpPickHit hit;
    if (m_env->PickProp(origin, direction, limit, m_includeAll, &hit) && hit.model)
        best = hit;
    const float nearest = best.model ? best.distance : limit;
    if (m_env->PickMapModel(origin, direction, nearest, &hit) && hit.model &&
        (!best.model || hit.distance < best.distance))
        best = hit;
    if (m_env->PickAgent(origin, direction, best.model ? best.distance : limit, &hit) && hit.model &&
        (!best.model || hit.distance < best.distance))
        best = hit;
    return best;
}

void CGpDebugProp::Inspect() {
    ASSERT(m_showModelInfo);
    const Coord2f size = FrameGetSize(m_sceneFrameId);
    // An empty scene frame would mean a division by zero below.
    if (size.x <= 0 || size.y <= 0)
        return;
    // Maps the pointer to the range -1 to 1: 600 on a width of 800 gives 0.5.
    const float u = m_cursor.x / size.x * 2 - 1;
    const float v = m_cursor.y / size.y * 2 - 1;
    const GpPickHit hit = Pick(u, v);
    // Update comes here repeatedly, so an unchanged model must not rewrite the clipboard or post
    // again.
    if (hit.model == m_hovered)
        return;
    Release();
    if (!hit.model)
        return;
    m_hovered = hit.model;
    m_propId = hit.propId;
    m_env->HoldModel(m_hovered, true);

    TArray<char16_t> description;
    Describe(m_hovered, m_propId, &description);
    TArray<char16_t> clip;
    if (m_env->KeyDown(GP_DEBUG_PROP_KEY_A) || m_env->KeyDown(GP_DEBUG_PROP_KEY_B)) {
        ClipboardGetText(CLIPBOARD_CHARS, &clip);
        // The last element is the terminator; left in, it would end the clipboard text before the
        // part appended here.
        if (clip.Count())
            clip.SetCount(clip.Count() - 1);
        AppendAscii(&clip, "\r\n");
    }
    AppendWide(&clip, description.begin());
    clip.Add(0);
    ClipboardSetText(clip.begin());

    TArray<char16_t> line, coded;
    AppendAscii(&line, "Sent to clipboard: \"");
    AppendWide(&line, description.begin());
    AppendAscii(&line, "\"");
    line.Add(0);
    TextSetBufferStrWithParams(&coded, TEXT_LITERAL, {TextParam{TEXT_PARAM_LITERAL_FIRST, 0, line.begin()}});
    m_env->PostChat(GP_DEBUG_PROP_CHAT_CHANNEL, coded.begin());
}

void CGpDebugProp::Describe(uint64_t model, uint64_t propId, TArray<char16_t>* text) {
    text->Clear();
    TArray<char16_t> name;
    m_env->ModelFileName(model, &name);
    name.Add(0);
    TArray<char16_t> raw;
    // Without a file id the model's own name is the text. With one, the table's name is preferred,
    // and the hex id stands in when the lookup finds none.
    if (const uint32_t fileId = FileConvertPathToId(name.begin(), nullptr)) {
        if (!FileNameTableIsActive())
            FileNameTableEnable(m_env->ProgramId());
        if (const char16_t* tableName = FileNameTableLookup(fileId)) {
            AppendWide(&raw, tableName);
        } else {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "File ID 0x%x", fileId);
            AppendAscii(&raw, buffer);
        }
    } else {
        AppendWide(&raw, name.begin());
    }
    if (propId) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "\nPropId %llu", static_cast<unsigned long long>(propId));
        AppendAscii(&raw, buffer);
    }
    // Line feeds become CR LF for the desktop's editors.
    for (unsigned i = 0; i < raw.Count(); ++i) {
        if (raw[i] == u'\n')
            text->Add(u'\r');
        text->Add(raw[i]);
    }
    // The terminator is an element too, so Count is one more than the text's length.
    text->Add(0);
}
