/*
 * Keeps one static snapshot of render, camera, map and player values and exchanges it as the
 * attributes of a single XML element, also by way of the clipboard. A setter stores a value and
 * marks it in setMask; the export writes the fields that are both marked and asked for. Parsing
 * goes the other way, into a struct the caller gives. Both directions walk ENTRIES, which keeps
 * names, types and bits in step. Exports share one static text buffer.
 */
#include "Services/WorldState/WorldState.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Services/Clipboard/Clipboard.h"
#include "Services/Xml/Xml.h"

#include <cstddef>
#include <cstring>

namespace {

enum EntryType : uint8_t {
    TYPE_INT = 0,
    TYPE_FLOAT = 1,
    TYPE_STRING = 2,
    TYPE_VECTOR = 3,
};

struct Entry {
    const char16_t* name;
    uint8_t type;
    uint32_t bit;
    size_t offset;
    unsigned chars;  // strings: the buffer's capacity
};

#define WS_FIELD(field) offsetof(WorldState, field)
// The order of rows is the order of attributes in the text. A new field needs a row here to be
// written or read.
constexpr Entry ENTRIES[] = {
    {u"BufferCapacity", TYPE_INT, WORLDSTATE_BUFFER_CAPACITY, WS_FIELD(bufferCapacity), 0},
    {u"BufferUsed", TYPE_INT, WORLDSTATE_BUFFER_USED, WS_FIELD(bufferUsed), 0},
    {u"DrawCalls", TYPE_INT, WORLDSTATE_DRAW_CALLS, WS_FIELD(drawCalls), 0},
    {u"Fps", TYPE_INT, WORLDSTATE_FPS, WS_FIELD(fps), 0},
    {u"EffectLights", TYPE_INT, WORLDSTATE_EFFECT_LIGHTS, WS_FIELD(effectLights), 0},
    {u"Lights", TYPE_INT, WORLDSTATE_LIGHTS, WS_FIELD(lights), 0},
    {u"Materials", TYPE_INT, WORLDSTATE_MATERIALS, WS_FIELD(materials), 0},
    {u"OcclusionDynamicObjects", TYPE_INT, WORLDSTATE_OCCLUSION_DYNAMIC_OBJECTS, WS_FIELD(occlusionDynamicObjects), 0},
    {u"Particles", TYPE_INT, WORLDSTATE_PARTICLES, WS_FIELD(particles), 0},
    {u"Submodels", TYPE_INT, WORLDSTATE_SUBMODELS, WS_FIELD(submodels), 0},
    {u"TextureLoadsPending", TYPE_INT, WORLDSTATE_TEXTURE_LOADS_PENDING, WS_FIELD(textureLoadsPending), 0},
    {u"TextureMemory", TYPE_INT, WORLDSTATE_TEXTURE_MEMORY, WS_FIELD(textureMemory), 0},
    {u"Triangles", TYPE_INT, WORLDSTATE_TRIANGLES, WS_FIELD(triangles), 0},
    {u"VerticesSoftwareTransformed", TYPE_INT, WORLDSTATE_VERTICES_SOFTWARE_TRANSFORMED,
     WS_FIELD(verticesSoftwareTransformed), 0},
    {u"VideoMemoryTotal", TYPE_INT, WORLDSTATE_VIDEO_MEMORY_TOTAL, WS_FIELD(videoMemoryTotal), 0},
    {u"CameraPos", TYPE_VECTOR, WORLDSTATE_CAMERA_POS, WS_FIELD(cameraPos), 0},
    {u"CameraFwd", TYPE_VECTOR, WORLDSTATE_CAMERA_FWD, WS_FIELD(cameraFwd), 0},
    {u"Map", TYPE_STRING, WORLDSTATE_MAP, WS_FIELD(map), WORLDSTATE_MAP_CHARS},
    {u"MapName", TYPE_STRING, WORLDSTATE_MAP_NAME, WS_FIELD(mapName), WORLDSTATE_NAME_CHARS},
    {u"MapNamespace", TYPE_STRING, WORLDSTATE_MAP_NAMESPACE, WS_FIELD(mapNamespace), WORLDSTATE_NAME_CHARS},
    {u"MapSector", TYPE_STRING, WORLDSTATE_MAP_SECTOR, WS_FIELD(mapSector), WORLDSTATE_NAME_CHARS},
    {u"MapType", TYPE_STRING, WORLDSTATE_MAP_TYPE, WS_FIELD(mapType), WORLDSTATE_NAME_CHARS},
    {u"MapFloor", TYPE_INT, WORLDSTATE_MAP_FLOOR, WS_FIELD(mapFloor), 0},
    {u"MapId", TYPE_INT, WORLDSTATE_MAP_ID, WS_FIELD(mapId), 0},
    {u"MapGuid", TYPE_STRING, WORLDSTATE_MAP_GUID, WS_FIELD(mapGuid), WORLDSTATE_GUID_CHARS},
    {u"MapTimeOfDay", TYPE_FLOAT, WORLDSTATE_MAP_TIME_OF_DAY, WS_FIELD(mapTimeOfDay), 0},
    {u"PlayerFacing", TYPE_VECTOR, WORLDSTATE_PLAYER_FACING, WS_FIELD(playerFacing), 0},
    {u"PlayerPos", TYPE_VECTOR, WORLDSTATE_PLAYER_POS, WS_FIELD(playerPos), 0},
    {u"PlayerVelocity", TYPE_VECTOR, WORLDSTATE_PLAYER_VELOCITY, WS_FIELD(playerVelocity), 0},
};
#undef WS_FIELD
// Fails the build when a row is added or lost without this count being changed; each row also
// needs a bit of its own in the 32-bit mask.
static_assert(sizeof(ENTRIES) / sizeof(ENTRIES[0]) == 29);

// constinit gives it its zero value before any dynamic initialization, so setters may be called
// from other static initializers.
constinit WorldState s_state = {};
constinit char16_t s_text[WORLDSTATE_TEXT_CHARS] = {};

template <class T>
T* Field(WorldState* state, const Entry& entry) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(state) + entry.offset);
}

// A null or empty text takes the attribute out of the mask instead of exporting it empty. The
// field must hold WORLDSTATE_NAME_CHARS characters, and text must not be the field itself, since
// its first character is cleared before text is read.
void SetName(char16_t* field, uint32_t bit, const char16_t* text) {
    field[0] = 0;
    if (!text || !text[0]) {
        s_state.setMask &= ~bit;
        return;
    }
    StrCopy(field, text, WORLDSTATE_NAME_CHARS);
    s_state.setMask |= bit;
}

// Appends to the text buffer, cut at what is left of it.
class CTextOut {
public:
    // Every CTextOut writes to the same s_text and starts by emptying it, so two must not be in
    // use at once.
    CTextOut() { s_text[0] = 0; }
    template <class... A>
    void Printf(const char16_t* format, const A&... args) {
        // Adding the result relies on StrPrintf returning the characters it stored. A count of the
        // characters wanted could take m_length past the capacity, and the unsigned remainder
        // would wrap.
        m_length += static_cast<unsigned>(StrPrintf(s_text + m_length, WORLDSTATE_TEXT_CHARS - m_length, format, args...));
    }
    // Attribute text: the characters a reader would take for markup are written as references.
    void Escaped(const char16_t* text) {
        for (; *text; ++text) {
            switch (*text) {
                case '&': Printf(u"&amp;"); break;
                case '<': Printf(u"&lt;"); break;
                case '>': Printf(u"&gt;"); break;
                case '"': Printf(u"&quot;"); break;
                case '\'': Printf(u"&apos;"); break;
                // XML parsers turn a literal line break in an attribute into a space; as a
                // reference it survives the round trip.
                case '\r': Printf(u"&#xD;"); break;
                case '\n': Printf(u"&#xA;"); break;
                default: {
                    // Passed as an argument and not as the format, so a '%' in a name stays a
                    // plain character.
                    const char16_t ch[2] = {*text, 0};
                    Printf(u"%s", ch);
                    break;
                }
            }
        }
    }

private:
    unsigned m_length = 0;
};

}  // namespace

// Hands out the live state: whoever writes a field through it must also set its bit in setMask, or
// WorldStateToXml leaves the field out.
WorldState* WorldStateGet() { return &s_state; }

// Clears setMask with the values, so nothing is exported until set again. WorldState must stay
// plain data for this.
void WorldStateClear() { std::memset(&s_state, 0, sizeof(s_state)); }

// The bit, not the value, says that a field is known: after WorldStateSetFps(0) the export still
// holds Fps="0".
#define WS_SET(Name, field, bit, Type)                 \
    void WorldStateSet##Name(Type value) {             \
        s_state.field = value;                         \
        s_state.setMask |= (bit);                      \
    }
WS_SET(CameraFwd, cameraFwd, WORLDSTATE_CAMERA_FWD, const WorldStateVector&)
WS_SET(CameraPos, cameraPos, WORLDSTATE_CAMERA_POS, const WorldStateVector&)
WS_SET(BufferCapacity, bufferCapacity, WORLDSTATE_BUFFER_CAPACITY, int32_t)
WS_SET(BufferUsed, bufferUsed, WORLDSTATE_BUFFER_USED, int32_t)
WS_SET(DrawCalls, drawCalls, WORLDSTATE_DRAW_CALLS, int32_t)
WS_SET(Fps, fps, WORLDSTATE_FPS, int32_t)
WS_SET(EffectLights, effectLights, WORLDSTATE_EFFECT_LIGHTS, int32_t)
WS_SET(Lights, lights, WORLDSTATE_LIGHTS, int32_t)
WS_SET(Materials, materials, WORLDSTATE_MATERIALS, int32_t)
WS_SET(Particles, particles, WORLDSTATE_PARTICLES, int32_t)
WS_SET(Submodels, submodels, WORLDSTATE_SUBMODELS, int32_t)
WS_SET(TextureLoadsPending, textureLoadsPending, WORLDSTATE_TEXTURE_LOADS_PENDING, int32_t)
WS_SET(TextureMemory, textureMemory, WORLDSTATE_TEXTURE_MEMORY, int32_t)
WS_SET(Triangles, triangles, WORLDSTATE_TRIANGLES, int32_t)
WS_SET(VerticesSoftwareTransformed, verticesSoftwareTransformed, WORLDSTATE_VERTICES_SOFTWARE_TRANSFORMED, int32_t)
WS_SET(VideoMemoryTotal, videoMemoryTotal, WORLDSTATE_VIDEO_MEMORY_TOTAL, int32_t)
WS_SET(MapFloor, mapFloor, WORLDSTATE_MAP_FLOOR, int32_t)
WS_SET(MapId, mapId, WORLDSTATE_MAP_ID, int32_t)
WS_SET(MapTimeOfDay, mapTimeOfDay, WORLDSTATE_MAP_TIME_OF_DAY, float)
WS_SET(PlayerFacing, playerFacing, WORLDSTATE_PLAYER_FACING, const WorldStateVector&)
WS_SET(PlayerPos, playerPos, WORLDSTATE_PLAYER_POS, const WorldStateVector&)
WS_SET(PlayerVelocity, playerVelocity, WORLDSTATE_PLAYER_VELOCITY, const WorldStateVector&)
#undef WS_SET

void WorldStateSetMapGuid(const Guid& value) {
    GuidToStr(value, s_state.mapGuid, WORLDSTATE_GUID_CHARS);
    s_state.setMask |= WORLDSTATE_MAP_GUID;
}

void WorldStateSetMapName(const char16_t* text) { SetName(s_state.mapName, WORLDSTATE_MAP_NAME, text); }
void WorldStateSetMapNamespace(const char16_t* text) {
    SetName(s_state.mapNamespace, WORLDSTATE_MAP_NAMESPACE, text);
}
void WorldStateSetMapSector(const char16_t* text) { SetName(s_state.mapSector, WORLDSTATE_MAP_SECTOR, text); }
void WorldStateSetMapType(const char16_t* text) { SetName(s_state.mapType, WORLDSTATE_MAP_TYPE, text); }

const char16_t* WorldStateToXml(uint32_t mask) {
    // Fields not marked as set are dropped even if asked for; with nothing left the result is an
    // element without attributes.
    mask &= s_state.setMask;
    CTextOut out;
    out.Printf(u"<WorldState ");
    for (const Entry& entry : ENTRIES) {
        if (!(mask & entry.bit))
            continue;
        switch (entry.type) {
            case TYPE_INT: out.Printf(u"%s=\"%d\" ", entry.name, *Field<int32_t>(&s_state, entry)); break;
            case TYPE_FLOAT:
                out.Printf(u"%s=\"%f\" ", entry.name, static_cast<double>(*Field<float>(&s_state, entry)));
                break;
            case TYPE_STRING:
                out.Printf(u"%s=\"", entry.name);
                out.Escaped(Field<char16_t>(&s_state, entry));
                out.Printf(u"\" ");
                break;
            case TYPE_VECTOR: {
                const WorldStateVector& v = *Field<WorldStateVector>(&s_state, entry);
                char16_t text[128];
                // The comma and space are what WorldStateFromText splits at: 1.5, 0 and -2 become
                // "1.5, 0, -2".
                StrPrintf(text, 128, u"%g, %g, %g", static_cast<double>(v.x), static_cast<double>(v.y),
                          static_cast<double>(v.z));
                out.Printf(u"%s=\"%s\" ", entry.name, text);
                break;
            }
            default: ASSERT_NO_VALID_CASE(entry.type);
        }
    }
    out.Printf(u"/>");
    // Points to the static buffer: the text lasts until the next export, WorldStateCopyToClipboard
    // included.
    return s_text;
}

bool WorldStateCopyToClipboard(uint32_t mask) { return ClipboardSetText(WorldStateToXml(mask)); }

void WorldStateFromText(WorldState* data, const char16_t* text) {
    // Zeroing first makes each early return leave an empty result with setMask 0, and gives
    // missing attributes the value 0.
    std::memset(data, 0, sizeof(*data));
    if (!text)
        return;
    const unsigned length = StrLen(text);
    TArray<uint8_t> narrow;
    narrow.SetCount(length + 1);
    StrConvertWideToAscii(reinterpret_cast<char*>(narrow.Data()), text, length + 1);
    CXmlNode* root = XmlLoadMemory(length, narrow.Data());
    if (!root)
        return;
    for (const Entry& entry : ENTRIES) {
        // The root's own name is not compared and unknown attributes are ignored; only the names
        // in ENTRIES count.
        const char16_t* value = root->GetAttribute(entry.name, nullptr);
        if (!value)
            continue;
        switch (entry.type) {
            case TYPE_INT: *Field<int32_t>(data, entry) = StrToLong(value, nullptr, 0); break;
            case TYPE_FLOAT: *Field<float>(data, entry) = StrToFloat(value); break;
            case TYPE_STRING: StrCopy(Field<char16_t>(data, entry), value, entry.chars); break;
            case TYPE_VECTOR: {
                // Writes through x as an array of three, so x, y and z must be adjacent floats in
                // that order.
                float* parts = &Field<WorldStateVector>(data, entry)->x;
                const char16_t* cursor = value;
                for (unsigned i = 0; i < 3; ++i) {
                    char16_t piece[64];
                    // Missing parts keep the 0 from the memset and the bit is still set: "5, 6"
                    // gives 5, 6, 0.
                    if (!StrTokenize(&cursor, piece, 64, u", "))
                        break;
                    parts[i] = StrToFloat(piece);
                }
                break;
            }
            default: ASSERT_NO_VALID_CASE(entry.type);
        }
        data->setMask |= entry.bit;
    }
    // Freed only after the loop, which reads attributes from the document.
    XmlDocFree(root);
}

void WorldStateFromClipboard(WorldState* data) {
    ASSERTMSG(data != nullptr, "data != NULL");
    TArray<char16_t> text;
    ClipboardGetText(WORLDSTATE_TEXT_CHARS, &text);
    WorldStateFromText(data, text.Data());
}
