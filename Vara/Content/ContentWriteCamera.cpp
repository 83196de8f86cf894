// Writing dynamic camera definitions (type 148) into a content pack.

#include <cstring>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"

namespace {

using namespace ContentSchema;
using Builder = CContentPackBuilder;

// Blueprints at consecutive offsets; returns where they start (0 for none).
uint32_t WriteBlueprints(Builder* pack, const std::vector<Builder::CameraBlueprint>& list);

// Fills the blueprint header already reserved at "at" and appends what it points to at the end of
// the content. It recurses through children, so a whole condition tree is written from its root.
// Positions are held as offsets, not pointers, and so stay valid while AddBytes grows the content.
void WriteBlueprint(Builder* pack, uint32_t at, const Builder::CameraBlueprint& blueprint) {
    pack->SetU32(at + DYNCAM_BLUEPRINT_TYPE, blueprint.type);
    const bool hasCurves = !blueprint.curves.empty();
    const uint32_t words = static_cast<uint32_t>(blueprint.words.size());
    // Curves need one slot and a count (8 bytes), children one 4-byte slot each. Both start right
    // after the words, so a blueprint carries one or the other. Three words with curves take 12 +
    // 8 = 20 bytes, with the slot at data + 12 and the count at data + 16; two words with two
    // children take 16, with slots at 8 and 12.
    const uint32_t extra = hasCurves ? 8 : static_cast<uint32_t>(blueprint.children.size()) * 4;
    // With nothing to store, the data slot keeps the zero it was appended with and gets no fixup.
    if (!words && !extra)
        return;
    const uint32_t data = pack->AddBytes(words * 4 + extra);
    pack->SetLocalSlot(at + DYNCAM_BLUEPRINT_DATA, data);
    for (uint32_t i = 0; i < words; ++i)
        pack->SetU32(data + i * 4, blueprint.words[i]);
    if (hasCurves) {
        const uint32_t count = static_cast<uint32_t>(blueprint.curves.size());
        const uint32_t curves = pack->AddBytes(count * DYNCAM_CURVE_BYTES);
        for (uint32_t i = 0; i < count; ++i) {
            const Builder::CameraCurve& c = blueprint.curves[i];
            const uint32_t base = curves + i * DYNCAM_CURVE_BYTES;
            pack->SetU32(base + DYNCAM_CURVE_APPLICATION, c.applicationType);
            pack->SetU32(base + DYNCAM_CURVE_TYPE, c.curveType);
            // The array order is the stored order, and the loop bound below must match its length.
            const float floats[] = {c.amplitude, c.shape, c.shift, c.base, c.rangeStart, c.rangeEnd, c.weight};
            for (uint32_t k = 0; k < 7; ++k)
                pack->SetU32(base + DYNCAM_CURVE_FLOATS + k * 4, Builder::FloatWord(floats[k]));
        }
        pack->SetLocalSlot(data + words * 4, curves);
        pack->SetU32(data + words * 4 + 4, count);
    }
    // Each child is reached through its own slot because children are not adjacent: the data of
    // one is appended before the header of the next.
    for (uint32_t i = 0; i < blueprint.children.size(); ++i) {
        const uint32_t child = pack->AddBytes(DYNCAM_BLUEPRINT_BYTES);
        WriteBlueprint(pack, child, blueprint.children[i]);
        pack->SetLocalSlot(data + words * 4 + i * 4, child);
    }
}

uint32_t WriteBlueprints(Builder* pack, const std::vector<Builder::CameraBlueprint>& list) {
    if (list.empty())
        return 0;
    // The whole table is reserved before any entry is filled, since filling appends data that
    // would otherwise land between entries and break the fixed stride.
    const uint32_t table = pack->AddBytes(static_cast<uint32_t>(list.size()) * DYNCAM_BLUEPRINT_BYTES);
    for (uint32_t i = 0; i < list.size(); ++i)
        WriteBlueprint(pack, table + i * DYNCAM_BLUEPRINT_BYTES, list[i]);
    return table;
}

// A list is a slot with its count in the next four bytes. Table 0 means empty and registers no
// fixup, so the slot stays zero.
void WriteList(Builder* pack, uint32_t slot, uint32_t table, size_t count) {
    if (table)
        pack->SetLocalSlot(slot, table);
    pack->SetU32(slot + 4, static_cast<uint32_t>(count));
}

// A finalizer is a blueprint header with only its type set. The result 0 can mean none because the
// camera record is already in the content, so no later block starts at offset 0.
uint32_t WriteFinalizer(Builder* pack, bool has, uint32_t type) {
    if (!has)
        return 0;
    const uint32_t at = pack->AddBytes(DYNCAM_BLUEPRINT_BYTES);
    pack->SetU32(at + DYNCAM_BLUEPRINT_TYPE, type);
    return at;
}

}  // namespace

// Copies the bits without converting the value: 1.0f gives 0x3F800000, not 1.
uint32_t CContentPackBuilder::FloatWord(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The record comes first, then the states, then the modifiers, whose references need the state
// offsets.
uint32_t CContentPackBuilder::AddDynamicCamera(uint32_t namespaceIndex, uint32_t uid, const CameraDef& def) {
    const uint32_t entry = AddStandardRecord(Content::CONTENT_TYPE_DYNAMIC_CAMERA, namespaceIndex, nullptr, uid, 0,
                                             nullptr, nullptr, DYNCAM_RECORD_BYTES);
    const uint32_t record = RecordOffset(entry);
    SetTextSlot(record + DYNCAM_NAME, def.name);
    const uint32_t stateCount = static_cast<uint32_t>(def.states.size());
    const uint32_t states = stateCount ? AddBytes(stateCount * DYNCAM_STATE_BYTES) : 0;
    for (uint32_t i = 0; i < stateCount; ++i) {
        const CameraStateDef& s = def.states[i];
        const uint32_t at = states + i * DYNCAM_STATE_BYTES;
        SetU32(at + DYNCAM_STATE_DELAY, s.deactivationDelay);
        SetU32(at + DYNCAM_STATE_ACTIVATION, s.activationTime);
        WriteList(this, at + DYNCAM_STATE_CONDITIONS, WriteBlueprints(this, s.conditions), s.conditions.size());
        WriteList(this, at + DYNCAM_STATE_BEHAVIORS, WriteBlueprints(this, s.behaviors), s.behaviors.size());
        if (const uint32_t finalizer = WriteFinalizer(this, s.hasFinalizer, s.finalizerType))
            SetLocalSlot(at + DYNCAM_STATE_FINALIZER, finalizer);
        SetU32(at + DYNCAM_STATE_ORIENTATION, s.orientation);
    }
    WriteList(this, record + DYNCAM_STATES, states, stateCount);
    const uint32_t modifierCount = static_cast<uint32_t>(def.modifiers.size());
    const uint32_t modifiers = modifierCount ? AddBytes(modifierCount * DYNCAM_MODIFIER_BYTES) : 0;
    for (uint32_t i = 0; i < modifierCount; ++i) {
        const CameraModifierDef& m = def.modifiers[i];
        const uint32_t at = modifiers + i * DYNCAM_MODIFIER_BYTES;
        SetU32(at + DYNCAM_MODIFIER_TYPE, m.type);
        // Every modifier gets its own 12-byte spring block, even with default values.
        const uint32_t spring = AddBytes(12);
        SetU32(spring, FloatWord(m.dampingRatio));
        SetU32(spring + 4, FloatWord(m.stiffness));
        SetU32(spring + 8, FloatWord(m.mass));
        SetLocalSlot(at + DYNCAM_MODIFIER_SPRING, spring);
        const uint32_t refs = m.states.empty() ? 0 : AddBytes(static_cast<uint32_t>(m.states.size()) * 4);
        // References point at the state itself, not its index: index 2 becomes states + 2 *
        // DYNCAM_STATE_BYTES.
        for (uint32_t k = 0; k < m.states.size(); ++k)
            SetLocalSlot(refs + k * 4, m.states[k] < stateCount ? states + m.states[k] * DYNCAM_STATE_BYTES : record);
        WriteList(this, at + DYNCAM_MODIFIER_STATES, refs, m.states.size());
        SetU32(at + DYNCAM_MODIFIER_FLAGS, m.flags);
    }
    WriteList(this, record + DYNCAM_MODIFIERS, modifiers, modifierCount);
    WriteList(this, record + DYNCAM_BEHAVIORS, WriteBlueprints(this, def.behaviors), def.behaviors.size());
    if (const uint32_t finalizer = WriteFinalizer(this, def.hasFinalizer, def.finalizerType))
        SetLocalSlot(record + DYNCAM_FINALIZER, finalizer);
    SetU32(record + DYNCAM_ORIENTATION, def.orientation);
    // This is the index entry, not a content offset; RecordOffset converts it.
    return entry;
}
