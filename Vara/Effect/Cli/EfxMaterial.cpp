/*
 * Applies material effects to an agent model and undoes them on detach. MaterialRead turns a
 * packed record into EffectMaterialData, and each update advances the weight and clock, after
 * which Step puts on either material files or blended colours according to the record's mode.
 * Effects on the same model meet in a shared table of slot owners: a slot has to be claimed there
 * before it is changed, and OnDetach puts back just what the effect still owns. The model
 * reference taken by Hold must last until that clean-up is done, because both the table lookup and
 * the restoring calls go through it.
 */
#include "Vara/Effect/Cli/EfxMaterial.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

// A fade shorter than this counts as instant, which keeps the rate calculations from dividing by
// zero. The times are whole milliseconds, so 1 ms gives 0.001 s and still fades; only 0 ms is
// instant.
constexpr float INSTANT_SECONDS = 1e-6f;

const EffectMaterialData s_emptyMaterial;

// Never yields null: a missing definition, or one without data, gets the shared defaults (mode 0,
// no fades, blend 0 to 1), so callers read fields without a check.
const EffectMaterialData& MaterialDataOf(const EffectDef* def) {
    const EffectMaterialData* data = def ? def->Data<EffectMaterialData>() : nullptr;
    return data ? *data : s_emptyMaterial;
}

// Which effect owns each slot's material file and colour, per model (weak
// references: an owner that went no longer counts).
struct SlotOwners {
    // The two owners are separate, so one effect can hold a slot's material file while another
    // holds its colour.
    CEffectRef file, colour;
};
using SlotTable = TArray<SlotOwners>;

// One dictionary serves all material effects, which is how they see each other's claims. The key
// is the model's bare address and holds no reference to it.
TDictionary<const void*, SlotTable>& SlotTables() {
    static TDictionary<const void*, SlotTable> tables;
    return tables;
}

// Lookup only: it never creates a table, and gives null for no model, no table or a slot past the
// end. The pointer goes into the array, so don't keep it across TakeOwners or PruneOwners.
SlotOwners* OwnersOf(const AgentView::IAvModel* model, uint32_t slot) {
    SlotTable* table = model ? SlotTables().Get(model) : nullptr;
    return table && slot < table->Count() ? &(*table)[slot] : nullptr;
}

// Creates or grows the table as needed, so earlier pointers and references into the same table may
// no longer hold after this call.
SlotOwners& TakeOwners(AgentView::IAvModel* model, uint32_t slot) {
    SlotTable& table = SlotTables()[model];
    if (slot >= table.Count())
        table.SetCount(slot + 1);
    return table[slot];
}

// Drops a model's table once no slot has an owner left.
void PruneOwners(const AgentView::IAvModel* model) {
    SlotTable* table = SlotTables().Get(model);
    if (!table)
        return;
    // One live owner of either kind keeps the whole table; slot numbers index it directly, so
    // single entries are not removed.
    for (unsigned i = 0; i < table->Count(); ++i)
        if ((*table)[i].file || (*table)[i].colour)
            return;
    SlotTables().Remove(model);
}

// Takes the low byte first, whatever the machine's byte order: 0x80FF4020 gives red 0x20, green
// 0x40, blue 0xFF, alpha 0x80.
void ReadColour(uint32_t word, uint8_t out[4]) {
    for (uint32_t i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(word >> (8 * i));
}

// A list of count entries of size bytes at the slot; null when empty, longer
// than most or running past the content.
const void* ReadList(const void* bytes, uint32_t countAt, uint32_t slotAt, uint32_t size, uint32_t most,
                     uint32_t* count) {
    *count = EffectRecordU32(bytes, countAt);
    // The limit is tested before the multiplication, so the byte size stays small, for example 4
    // operations x 48 = 192. It also keeps the callers' loops inside their fixed arrays. A count
    // over the limit drops the whole list and does not shorten it.
    const void* list = *count && *count <= most ? EffectRecordSlot(bytes, slotAt, *count * size) : nullptr;
    if (!list)
        *count = 0;
    return list;
}

// Keys are stored in the order found, without sorting; Evaluate walks them expecting rising times.
void ReadTrack(const void* bytes, uint32_t countAt, uint32_t slotAt, EffectMaterialTrack* track) {
    const void* keys = ReadList(bytes, countAt, slotAt, EFFECT_MATERIAL_KEY_BYTES, EFFECT_MATERIAL_KEYS, &track->count);
    for (uint32_t i = 0; i < track->count; ++i) {
        // A key is its time followed by four floats, 4 + 4 x 4 = 20 bytes. Key 2 therefore starts
        // at 40, with its first float at 44.
        const uint32_t at = i * EFFECT_MATERIAL_KEY_BYTES;
        track->keys[i].ms = EffectRecordU32(keys, at);
        for (uint32_t c = 0; c < 4; ++c)
            track->keys[i].value[c] = EffectRecordFloat(keys, at + 4 + 4 * c);
    }
}

// include count, slot, flags, exclude count, slot
void ReadFilter(const void* bytes, uint32_t at, EffectMaterialSlotFilter* filter) {
    // The filter takes 20 bytes from at. In an operation that is 20 to 39, with the parameter
    // count next at 40; in a blender it is 0 to 19, with the key count next at 20.
    const void* include = ReadList(bytes, at, at + 4, 8, EFFECT_MATERIAL_FILTER_TOKENS, &filter->includeCount);
    for (uint32_t i = 0; i < filter->includeCount; ++i)
        filter->include[i] = EffectRecordToken(include, 8 * i);
    // Presence comes from the flag and not from the count, so that a list that is there but empty
    // differs from no list.
    filter->hasInclude = (EffectRecordU32(bytes, at + 8) & 1) != 0;
    const void* exclude = ReadList(bytes, at + 12, at + 16, 8, EFFECT_MATERIAL_FILTER_TOKENS, &filter->excludeCount);
    for (uint32_t i = 0; i < filter->excludeCount; ++i)
        filter->exclude[i] = EffectRecordToken(exclude, 8 * i);
}

void ReadOperation(const void* bytes, EffectMaterialOperation* op) {
    op->source = EffectRecordText(bytes, 0);
    op->sourceToken = EffectRecordToken(bytes, 4);
    const void* textures =
        ReadList(bytes, 12, 16, EFFECT_MATERIAL_TEXTURE_BYTES, EFFECT_MATERIAL_TEXTURES, &op->textureCount);
    for (uint32_t i = 0; i < op->textureCount; ++i) {
        op->textureSlots[i] = EffectRecordToken(textures, i * EFFECT_MATERIAL_TEXTURE_BYTES);
        op->textureFiles[i] = EffectRecordText(textures, i * EFFECT_MATERIAL_TEXTURE_BYTES + 8);
    }
    ReadFilter(bytes, 20, &op->filter);
    const void* params = ReadList(bytes, 40, 44, EFFECT_MATERIAL_PARAM_BYTES, EFFECT_MATERIAL_PARAMS, &op->paramCount);
    for (uint32_t i = 0; i < op->paramCount; ++i) {
        const uint32_t at = i * EFFECT_MATERIAL_PARAM_BYTES;
        // Each parameter gets its own base pointer, so the offsets below count from the start of
        // that parameter.
        const uint8_t* param = static_cast<const uint8_t*>(params) + at;
        op->params[i].constant = EffectRecordU32(param, 0);
        ReadColour(EffectRecordU32(param, 4), op->params[i].colour);
        ReadTrack(param, 8, 12, &op->params[i].track);
    }
}

CEffect* MaterialMake(const EffectCreate& create) {
    return MemNew<CEffectMaterial>(MemCategoryGetEffects(), create);
}

// Fills a block made by the definition table. Text fields keep the pointers that EffectRecordText
// returns, so that text has to stay valid for as long as the data is used.
const void* MaterialRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectMaterialData* data = table.Make<EffectMaterialData>();
    data->fadeInMs = EffectRecordU32(bytes, 0);
    data->fadeOutMs = EffectRecordU32(bytes, 4);
    data->startDelayMs = EffectRecordU32(bytes, 8);
    data->holdMs = EffectRecordU32(bytes, 12);
    data->flags = EffectRecordU32(bytes, 16);
    data->mode = EffectRecordU32(bytes, 20);
    ReadColour(EffectRecordU32(bytes, 24), data->colour);
    data->priority = static_cast<int32_t>(EffectRecordU32(bytes, 28));
    data->blendMin = EffectRecordFloat(bytes, 32);
    data->blendMax = EffectRecordFloat(bytes, 36);
    data->materialFile = EffectRecordText(bytes, 40);
    // At most 16 entries; a list that runs past the content reads as none.
    const uint32_t count = std::min(EffectRecordU32(bytes, 44), EFFECT_MATERIAL_REPLACEMENTS);
    // Unlike ReadList, this list is cut to the limit and not dropped: 20 replacements give the
    // first 16, while a count of 20 operations gives none.
    const void* list = count ? EffectRecordSlot(bytes, 48, count * EFFECT_MATERIAL_REPLACEMENT_BYTES) : nullptr;
    if (list) {
        EffectMaterialReplacement* replacements = data->replacements;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = i * EFFECT_MATERIAL_REPLACEMENT_BYTES;
            replacements[i].slot = EffectRecordToken(list, at);
            replacements[i].decal = EffectRecordText(list, at + 8);
            replacements[i].decalNormal = EffectRecordText(list, at + 12);
            ReadColour(EffectRecordU32(list, at + 16), replacements[i].colour);
            replacements[i].material = EffectRecordText(list, at + 20);
        }
        // Set only once the entries are filled; without a list it stays 0 and Refresh falls back
        // to the record's own file.
        data->replacementCount = count;
    }
    const uint8_t* operations = static_cast<const uint8_t*>(
        ReadList(bytes, 52, 56, EFFECT_MATERIAL_OPERATION_BYTES, EFFECT_MATERIAL_OPERATIONS, &data->operationCount));
    for (uint32_t i = 0; i < data->operationCount; ++i)
        ReadOperation(operations + i * EFFECT_MATERIAL_OPERATION_BYTES, &data->operations[i]);
    const uint8_t* blenders = static_cast<const uint8_t*>(
        ReadList(bytes, 60, 64, EFFECT_MATERIAL_BLENDER_BYTES, EFFECT_MATERIAL_BLENDERS, &data->blenderCount));
    for (uint32_t i = 0; i < data->blenderCount; ++i) {
        const uint8_t* entry = blenders + i * EFFECT_MATERIAL_BLENDER_BYTES;
        ReadFilter(entry, 0, &data->blenders[i].filter);
        ReadTrack(entry, 20, 24, &data->blenders[i].track);
        data->blenders[i].mode = EffectRecordU32(entry, 28);
    }
    return data;
}

}  // namespace

bool EffectMaterialTrack::Evaluate(uint32_t ms, float out[4]) const {
    if (!count) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return false;
    }
    // Up to the first key its value holds. A single key has nothing to move towards, so it counts
    // as running only before its time: with one key at 500, 499 returns true and 500 returns
    // false.
    if (ms <= keys[0].ms || count == 1) {
        std::copy(keys[0].value, keys[0].value + 4, out);
        return count > 1 || ms < keys[0].ms;
    }
    for (uint32_t i = 1; i < count; ++i)
        if (ms < keys[i].ms) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            // The loop stops at the first later key, so a.ms <= ms < b.ms holds here and the
            // divisor is positive. With keys at 0 and 1000 and ms at 250, t is 0.25.
            const float t = b.ms > a.ms ? static_cast<float>(ms - a.ms) / static_cast<float>(b.ms - a.ms) : 1.0f;
            for (int c = 0; c < 4; ++c)
                out[c] = a.value[c] + (b.value[c] - a.value[c]) * t;
            return true;
        }
    // The last value is still written when the track has ended, so a caller can set it one final
    // time before it stops animating.
    std::copy(keys[count - 1].value, keys[count - 1].value + 4, out);
    return false;
}

bool EffectMaterialSlotFilter::Passes(uint64_t slot, uint64_t sourceToken) const {
    // Comes before the zero test on purpose of order: with no lists and no source token even a
    // slot of token 0 passes, which lets an unfiltered entry reach models whose slots have no
    // tokens.
    if (!hasInclude && !excludeCount && !sourceToken)
        return true;
    if (!slot)
        return false;
    for (uint32_t i = 0; i < excludeCount; ++i)
        if (exclude[i] == slot)
            return false;
    // A source token switches off this shortcut and the first one. Then only slots in the include
    // list, or the slot carrying the source token itself, can pass.
    if (hasInclude && !includeCount && !sourceToken)
        return true;
    for (uint32_t i = 0; i < includeCount; ++i)
        if (include[i] == slot)
            return true;
    return slot == sourceToken;
}

// Here c is the colour, s the context's scale and m the blend amount. Modes 5 and 6 leave s out.
// Modes 2 and 4 reach the default and return false with out untouched, so callers must check the
// result.
bool EffectMaterialBlend(uint32_t mode, const float c[4], float s, float m, float out[4]) {
    switch (mode) {
    case 0:
        for (int i = 0; i < 4; ++i)
            out[i] = c[i] * s * (1 - m);
        return true;
    case 1:
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        out[3] = c[3] * s * (1 - m);
        return true;
    case 3:
        for (int i = 0; i < 4; ++i) {
            // Scales the distance from mid-grey, then pulls the result back to it. With c 0.75, s
            // 2 and m 0.5, scaled is 1.0 and the output 0.75; at m 1 every channel is 0.5.
            const float scaled = (c[i] - 0.5f) * s + 0.5f;
            out[i] = scaled + (0.5f - scaled) * m;
        }
        return true;
    case 5:
        // Maps 0..1 onto -2..2, so 0.5 becomes 0. For an alpha of 1, the output falls from 2 at m
        // 0 to -2 at m 1.
        out[0] = 4 * c[0] - 2, out[1] = 4 * c[1] - 2, out[2] = 4 * c[2] - 2;
        out[3] = 4 * c[3] * (1 - m) - 2;
        return true;
    case 6:
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        out[3] = c[3] + (1 - c[3]) * m;
        return true;
    default:
        return false;
    }
}

// The weight starts at 0 and the rate is in weight per second: a 500 ms fade-in gives 2. An
// instant fade starts at full weight with rate 0, so StepWeight leaves it alone.
CEffectMaterial::CEffectMaterial(const EffectCreate& create) : CEffect(create), m_timeScale(create.scale) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    const float fadeIn = static_cast<float>(data.fadeInMs) / 1000.0f;
    m_weight = fadeIn < INSTANT_SECONDS ? 1.0f : 0.0f;
    m_rate = fadeIn < INSTANT_SECONDS ? 0.0f : (1.0f - m_weight) / fadeIn;
}

// Drops a model reference that is still held, but restores no slots; that is the work of OnDetach,
// which must come earlier.
CEffectMaterial::~CEffectMaterial() {
    if (m_model)
        m_model->Release();
}

int32_t CEffectMaterial::GetPriority() const { return MaterialDataOf(m_def).priority; }

bool CEffectMaterial::OwnsColour(uint32_t slot) const {
    const SlotOwners* owners = OwnersOf(m_model, slot);
    return owners && owners->colour.Get() == this;
}

bool CEffectMaterial::OwnsMaterial(uint32_t slot) const {
    const SlotOwners* owners = OwnersOf(m_model, slot);
    return owners && owners->file.Get() == this;
}

// Takes the new reference before dropping the old one, so passing the model already held cannot
// free it in between. Null just lets go.
void CEffectMaterial::Hold(AgentView::IAvModel* model) {
    if (model)
        model->AddRef();
    if (m_model)
        m_model->Release();
    m_model = model;
}

bool CEffectMaterial::OnAttach(const EffectAttach& attach, uint32_t) {
    // The base gives every attach a host.
    if (!m_host)
        return false;
    // An explicit target wins over the host's own model. Either way this effect holds its own
    // reference from here on.
    Hold(attach.target ? attach.target : m_host->GetHostModel());
    // A zero-length update applies a record without start delay during the attach itself and
    // leaves the clock at 0.
    OnUpdate(0, Coord3f{0, 0, 0});
    return true;
}

void CEffectMaterial::OnHostModelEvent(AgentView::IAvModel* model) {
    // Must run while m_model is still the old model, so that its slots are restored before the
    // switch.
    OnDetach();
    // OnDetach clears the applied state but does not set pending. Without this line the new model
    // would never get its material files.
    m_state = STATE_PENDING;
    Hold(model);
    OnUpdate(0, Coord3f{0, 0, 0});
}

void CEffectMaterial::StepWeight(float seconds) {
    m_weight += m_rate * seconds;
    // The sign of the rate tells which side of the target is too far. At rate 2, two steps of 0.3
    // s give 0.6 and then 1.2, which is cut to 1.
    if ((m_rate > 0 && m_weight > m_target) || (m_rate < 0 && m_weight < m_target))
        m_weight = m_target;
}

float CEffectMaterial::Amount() const {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    // With a minimum of 0.2, a maximum of 0.8 and weight 0.5 this gives 0.5. The minimum may
    // exceed the maximum, in which case the amount falls as the weight rises.
    return data.blendMin + (data.blendMax - data.blendMin) * m_weight;
}

// A slot may be taken when it is not locked (or the record forces it) and
// its owner of that kind is gone, is this effect, or has no higher
// priority. Only material effects own slots; the file owners are all of the
// material-file form and the colour owners all of the colour forms.
bool CEffectMaterial::ClaimSlot(uint32_t slot, bool file) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    if (m_model->GetMaterialSlotLock(slot) && !(data.flags & EFFECT_MATERIAL_FLAG_FORCE))
        return false;
    SlotOwners& owners = TakeOwners(m_model, slot);
    CEffectRef& owner = file ? owners.file : owners.colour;
    CEffect* current = owner.Get();
    if (current && current != this) {
        ASSERT(current->GetEffectDef()->type == EFFECT_DEF_TYPE_MATERIAL);
        // Equal priority is enough to take over: 5 against 5 succeeds, 4 against 5 fails. The cast
        // relies on only material effects being stored as owners.
        if (static_cast<CEffectMaterial*>(current)->GetPriority() > data.priority)
            return false;
    }
    if (current != this)
        owner = CEffectRef(this);
    return true;
}

// The material-file form: while pending, each listed slot (every slot with
// the record's file when none is listed) takes its replacement; the slots
// this effect owns then carry the entry's colour and the blend weight.
void CEffectMaterial::Refresh() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    // Returning before the state changes keeps the effect pending, so a model that is still
    // loading gets its materials on a later step.
    if (data.mode != EFFECT_MATERIAL_MODE_FILE || !m_model || !m_model->IsLoaded())
        return;
    const uint32_t slots = m_model->GetMaterialSlotCount();
    const float amount = Amount();
    const float blend[4] = {1 - amount, 1 - amount, 1 - amount, 1 - amount};
    auto apply = [&](uint32_t slot, const char16_t* material, const char16_t* decal, const char16_t* decalNormal,
                     const uint8_t colour[4]) {
        const SlotOwners* before = OwnersOf(m_model, slot);
        // Copied by value because ClaimSlot may grow the table, which can leave the before pointer
        // dangling, and because the claim overwrites the owner.
        const CEffectRef previous = before ? before->file : CEffectRef();
        // Files are claimed only while pending. A slot later lost to another effect is not taken
        // back, and the ownership test below then stops the constants too.
        if ((m_state & STATE_PENDING) && ClaimSlot(slot, true)) {
            // A model that cannot take the file keeps its owner.
            const bool textures = decal && decalNormal;
            if (!m_model->ReplaceSlotMaterial(slot, material, textures ? decal : nullptr,
                                              textures ? decalNormal : nullptr))
                TakeOwners(m_model, slot).file = previous;
        }
        if (!OwnsMaterial(slot))
            return;
        const float value[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f};
        m_model->SetSlotShaderConstant(slot, EFFECT_MATERIAL_TOKEN_COLOUR, value);
        m_model->SetSlotShaderConstant(slot, EFFECT_MATERIAL_TOKEN_BLEND, blend);
    };
    if (data.operationCount) {
        if (!(m_state & STATE_PENDING))
            return;
        bool all = true;
        // The call stands left of the &&, so every operation runs even after an earlier one has
        // returned false.
        for (uint32_t i = 0; i < data.operationCount; ++i)
            all = ApplyOperation(data.operations[i]) && all;
        if (all) {
            // Marks each operation as animating without looking at its tracks; AnimateOperations
            // runs next in the same step and clears the flag where nothing moves.
            m_state = STATE_APPLIED;
            for (uint32_t i = 0; i < data.operationCount; ++i)
                m_animating[i] = true;
        }
        return;
    }
    if (data.replacementCount) {
        for (uint32_t i = 0; i < data.replacementCount; ++i) {
            const EffectMaterialReplacement& entry = data.replacements[i];
            // Only the first slot with the entry's token is changed, hence the break. An entry
            // with token 0 matches nothing, so it cannot hit unnamed slots.
            for (uint32_t slot = 0; slot < slots; ++slot)
                if (entry.slot && m_model->GetMaterialSlotToken(slot) == entry.slot) {
                    apply(slot, entry.material, entry.decal, entry.decalNormal, entry.colour);
                    break;
                }
        }
    } else {
        for (uint32_t slot = 0; slot < slots; ++slot)
            apply(slot, data.materialFile, nullptr, nullptr, data.colour);
    }
    // From here on only the constants are refreshed with the weight; slots that were locked or
    // refused in this pass are not tried again.
    if (m_state & STATE_PENDING)
        m_state = STATE_APPLIED;
}

// One operation: the source's material (the model's file for the source
// token when the operation names none) with the textures, over every slot
// the lists let through and this effect may take; then its parameters once.
bool CEffectMaterial::ApplyOperation(const EffectMaterialOperation& operation) {
    if (!m_model)
        return false;
    const EffectMaterialData& data = MaterialDataOf(m_def);
    // An empty name counts as none, which lets the source token choose the file. With textures but
    // neither name nor token, the call below gets a null file.
    const char16_t* file = operation.source && *operation.source ? operation.source : nullptr;
    if (!file && operation.sourceToken)
        file = m_model->GetMaterialFileForToken(operation.sourceToken);
    if (!file && !operation.textureCount)
        return true;  // nothing to put on
    const uint32_t slots = m_model->GetMaterialSlotCount();
    for (uint32_t slot = 0; slot < slots; ++slot) {
        if (m_model->GetMaterialSlotLock(slot) && !(data.flags & EFFECT_MATERIAL_FLAG_FORCE))
            continue;
        if (!operation.filter.Passes(m_model->GetMaterialSlotToken(slot), operation.sourceToken))
            continue;
        const SlotOwners* before = OwnersOf(m_model, slot);
        // Kept by value for the same reason as in Refresh: the claim may move the table, and a
        // failed replacement has to give the slot back to its earlier owner.
        const CEffectRef previous = before ? before->file : CEffectRef();
        if (!ClaimSlot(slot, true))
            continue;
        if (!m_model->ReplaceSlotMaterialTextures(slot, file, operation.textureCount, operation.textureSlots,
                                                  operation.textureFiles))
            TakeOwners(m_model, slot).file = previous;
    }
    // The result is dropped here, since Refresh sets the animating flags itself once all
    // operations are on.
    bool animating = false;
    SetParams(operation, &animating);
    return true;
}

// The parameters at the effect's time on the slots this effect owns.
void CEffectMaterial::SetParams(const EffectMaterialOperation& operation, bool* animating) {
    const uint32_t slots = m_model->GetMaterialSlotCount();
    for (uint32_t p = 0; p < operation.paramCount; ++p) {
        const EffectMaterialParam& param = operation.params[p];
        float value[4];
        // A track takes the place of the fixed colour. Evaluate stands left of the ||, so it runs
        // and fills value even when an earlier parameter has already set the flag.
        if (param.track.count) {
            *animating = param.track.Evaluate(m_elapsed, value) || *animating;
        } else {
            for (int c = 0; c < 4; ++c)
                value[c] = param.colour[c] / 255.0f;
        }
        for (uint32_t slot = 0; slot < slots; ++slot)
            if (OwnsMaterial(slot))
                m_model->SetSlotShaderConstant(slot, param.constant, value);
    }
}

void CEffectMaterial::AnimateOperations() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    if (!m_model || !m_model->IsLoaded() || !(m_state & STATE_APPLIED))
        return;
    for (uint32_t i = 0; i < data.operationCount; ++i)
        if (m_animating[i]) {
            bool animating = false;
            SetParams(data.operations[i], &animating);
            // The flag clears only after the call above has written the end values, so the
            // constants rest on the last keys.
            m_animating[i] = animating;
        }
}

// The colour goes to every slot of a loaded model that this effect may take
// (and, for a blender entry, that its lists let through).
void CEffectMaterial::BlendInto(uint32_t mode, const float colour[4], const EffectMaterialSlotFilter* filter) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    float value[4];
    // Computed once, before any claim: a mode without a constant leaves without owning slots it
    // would never write.
    if (!EffectMaterialBlend(mode, colour, m_context->GetMaterialBlendScale(), Amount(), value))
        return;
    const uint32_t slots = m_model->GetMaterialSlotCount();
    for (uint32_t slot = 0; slot < slots; ++slot) {
        if (filter && !filter->Passes(m_model->GetMaterialSlotToken(slot), 0))
            continue;
        if (m_model->GetMaterialSlotLock(slot) && !(data.flags & EFFECT_MATERIAL_FLAG_FORCE))
            continue;
        // Colours are claimed anew on each step, unlike files, so a slot becomes available as soon
        // as its higher-priority owner has let go.
        if (ClaimSlot(slot, false))
            m_model->SetSlotShaderConstant(slot, EFFECT_MATERIAL_TOKEN_FIRST + mode, value);
    }
}

void CEffectMaterial::ApplyColour() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    if (!m_model || !m_model->IsLoaded() || data.mode == EFFECT_MATERIAL_MODE_FILE || m_broken)
        return;
    if (!data.blenderCount) {
        const float colour[4] = {data.colour[0] / 255.0f, data.colour[1] / 255.0f, data.colour[2] / 255.0f,
                                 data.colour[3] / 255.0f};
        BlendInto(data.mode, colour, nullptr);
        return;
    }
    // All entries are checked before the first is blended, so a bad list changes no slot in this
    // pass. The flag keeps later steps, including those of the fade-out, from logging again.
    for (uint32_t i = 0; i < data.blenderCount; ++i)
        if (!data.blenders[i].track.count) {
            // Content without the colour to blend: the effect ends, not the client.
            LogPrintf(LOG_ERROR, u"Effect '%s': a colour blender without a track", m_def->name ? m_def->name : u"");
            m_broken = true;
            Stop();
            return;
        }
    for (uint32_t i = 0; i < data.blenderCount; ++i) {
        const EffectMaterialBlender& blender = data.blenders[i];
        float colour[4];
        // The result is ignored because an ended track still supplies its last colour, which goes
        // on following the blend amount.
        blender.track.Evaluate(m_elapsed, colour);
        BlendInto(blender.mode, colour, &blender.filter);
    }
}

// The order matters: the weight moves first so that Amount is current, and Refresh must precede
// AnimateOperations, which waits for the applied state. Refresh and ApplyColour test the mode in
// opposite ways, so only one of them acts for a given record.
void CEffectMaterial::Step(float seconds) {
    StepWeight(seconds);
    Refresh();
    AnimateOperations();
    ApplyColour();
}

void CEffectMaterial::OnUpdate(float seconds, const Coord3f&) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    m_elapsed += MathRoundToUnsigned(m_timeScale * seconds * 1000.0f);
    // The weight stands still during the delay as well, because it moves only in Step.
    if (m_elapsed < data.startDelayMs)
        return;
    Step(seconds);
    // Added in 64 bits so that two large 32-bit times cannot wrap to a small limit. A fade-in of
    // 500 and a hold of 1500 stop the effect once 2000 ms have elapsed.
    if (!(m_flags & EFFECT_FLAG_NO_TIME_LIMIT) && uint64_t{m_elapsed} >= uint64_t{data.fadeInMs} + data.holdMs)
        Stop();
}

void CEffectMaterial::OnStop() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    const float fadeOut = static_cast<float>(data.fadeOutMs) / 1000.0f;
    // The fade-out runs from full weight to 0 whatever the weight was before; 250 ms gives a rate
    // of -4 per second. An instant one goes straight to 0 with no rate.
    m_weight = fadeOut < INSTANT_SECONDS ? 0.0f : 1.0f;
    m_target = 0.0f;
    m_rate = fadeOut < INSTANT_SECONDS ? 0.0f : -1.0f / fadeOut;
    // A blender's tracks go on through the fade-out.
    if (!data.blenderCount)
        m_elapsed = 0;
    // Parameters stay at their last values while fading. With the clock set back to 0, tracks left
    // running would play again from their start.
    for (bool& animating : m_animating)
        animating = false;
}

bool CEffectMaterial::OnUpdateStopping(float seconds, const Coord3f&) {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    Step(seconds);
    m_elapsed += MathRoundToUnsigned(m_timeScale * seconds * 1000.0f);
    // With a fade-out of 0 this is true on the first call, after Step has applied the final weight
    // once.
    return m_elapsed >= data.fadeOutMs;
}

void CEffectMaterial::OnDetach() {
    const EffectMaterialData& data = MaterialDataOf(m_def);
    // An effect that never claimed a slot may find no table, and a second call finds no model;
    // both skip straight to the state reset.
    if (SlotTable* table = m_model ? SlotTables().Get(m_model) : nullptr) {
        const float zero[4] = {0, 0, 0, 0};
        for (uint32_t slot = 0; slot < table->Count(); ++slot) {
            SlotOwners& owners = (*table)[slot];
            if (owners.file.Get() == this) {
                // Only slots still owned are touched, so a slot taken over by another effect keeps
                // that effect's material.
                owners.file = CEffectRef();
                m_model->RestoreSlotMaterial(slot);
            }
            if (owners.colour.Get() == this) {
                owners.colour = CEffectRef();
                // Modes 2 and 4 never wrote a blend constant, so there is none to zero. With a
                // blender list the record's own mode was not used, and the loop below clears the
                // entries' modes instead.
                if (!data.blenderCount && data.mode != EFFECT_MATERIAL_MODE_FILE && data.mode != 4)
                    m_model->SetSlotShaderConstant(slot, EFFECT_MATERIAL_TOKEN_FIRST + data.mode, zero);
                for (uint32_t i = 0; i < data.blenderCount; ++i)
                    if (data.blenders[i].mode != EFFECT_MATERIAL_MODE_FILE && data.blenders[i].mode != 4)
                        m_model->SetSlotShaderConstant(slot, EFFECT_MATERIAL_TOKEN_FIRST + data.blenders[i].mode,
                                                       zero);
            }
        }
        // May remove the table, so neither table nor owners can be used after this.
        PruneOwners(m_model);
    }
    m_state &= static_cast<uint8_t>(~STATE_APPLIED);
    // Comes last because the calls above still use the model and its address.
    Hold(nullptr);
}

void CEffectMaterial::OnDestroy() {
    // Without a host the clean-up is called directly, so that owned slots and the model reference
    // are let go in that case too.
    if (m_host)
        Detach();
    else
        OnDetach();
}

void EfxMaterialRegister() {
    EffectKind kind;
    kind.name = "material";
    kind.make = MaterialMake;
    kind.read = MaterialRead;
    // The size of the record's fixed part: the last field is the blender slot at 64, 4 bytes long,
    // which makes 68. The lists lie outside it and are checked when read.
    kind.dataBytes = EFFECT_MATERIAL_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_MATERIAL, kind);
}

}  // namespace EffectClient
