// Validation of chunk data against a schema: every field inside the data,
// every pointer null or inside the data with room for its target, strings
// terminated inside the data, counts within their blocks; and the check of a
// stored image against its version tables.

#include <algorithm>
#include <optional>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Packfile/PfPackFile.h"

// What a struct of a schema asks of the walk: its size, its fields (each
// a visit of the budget) and the fields that hold more than plain values,
// at their offsets. Built once a schema, so that a struct of plain values
// costs one step however many fields it has; kept across the chunks of one
// pack file, whose schemas are its filter table's.
class CPfSchemaPlans {
public:
    explicit CPfSchemaPlans(unsigned pointerSize) : m_pointer(pointerSize) {}

    // A step's child: the plan of its field's child schema, NO_PLAN for a
    // field without one or with alternatives.
    static constexpr uint32_t NO_PLAN = UINT32_MAX;
    struct Step {
        uint32_t offset;
        uint32_t child;
        const PackFieldDef* def;
        // A counted array of structs of plain values (countWidth bytes of
        // count, then the pointer): checked without the field's general
        // walk. 0 for every other field.
        uint32_t plainSize;
        uint32_t countWidth;
    };
    struct Plan {
        uint32_t size;
        uint32_t fieldCount;
        uint32_t firstStep;
        uint32_t stepCount;
    };

    unsigned PointerSize() const { return m_pointer; }
    const Step& StepAt(uint32_t i) const { return m_steps[i]; }
    const Plan& PlanAt(uint32_t i) const { return m_plans[i]; }

    // The schema's plan number.
    uint32_t PlanIdOf(const PackFieldDef* schema) {
        bool known = false;
        const unsigned slot = m_planIds.FindOrAdd(schema, &known);
        if (known)
            return m_planIds.At(slot).value;
        // Numbered before its children are planned: a child that leads back
        // to the schema finds it.
        const uint32_t id = m_plans.Count();
        m_planIds.At(slot).value = id;
        m_plans.Add(Plan{});
        {
            Plan plan{StructSize(schema), 0, m_steps.Count(), 0};
            uint32_t at = 0;
            for (const PackFieldDef* f = schema; PACK_DEF_TYPE(f->type) != PACK_FIELD_END; ++f) {
                ++plan.fieldCount;
                const uint32_t code = PACK_DEF_TYPE(f->type);
                const bool plainField =
                    (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code]) ||
                    ((code == PACK_FIELD_FIXED_ARRAY || code == PACK_FIELD_INLINE || code == PACK_FIELD_CUSTOM) &&
                     f->referenceType && IsPlain(f->referenceType));
                if (!plainField)
                    m_steps.Add(Step{at, NO_PLAN, f, 0, 0});
                at += FieldSize(*f);
            }
            plan.stepCount = m_steps.Count() - plan.firstStep;
            m_plans[id] = plan;
        }
        // The children once the schema's own steps stand together.
        const Plan plan = m_plans[id];
        for (uint32_t i = plan.firstStep; i < plan.firstStep + plan.stepCount; ++i) {
            const PackFieldDef* child = m_steps[i].def->referenceType;
            const uint32_t code = PACK_DEF_TYPE(m_steps[i].def->type);
            if (child && code != PACK_FIELD_REFERENCE) {
                const uint32_t childPlan = PlanIdOf(child);
                m_steps[i].child = childPlan;
                // A plan's steps are final once its number is handed out.
                if (PackIsArray(code) && !m_plans[childPlan].stepCount) {
                    m_steps[i].plainSize = m_plans[childPlan].size;
                    m_steps[i].countWidth = PackCountBytes(code);
                }
            }
        }
        return id;
    }

private:
    bool IsPlain(const PackFieldDef* schema) {
        bool known = false;
        const unsigned slot = m_plain.FindOrAdd(schema, &known);
        if (!known) {
            uint8_t plain = 1;
            for (const PackFieldDef* f = schema; PACK_DEF_TYPE(f->type) != PACK_FIELD_END; ++f) {
                const uint32_t code = PACK_DEF_TYPE(f->type);
                if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
                    continue;
                if ((code == PACK_FIELD_FIXED_ARRAY || code == PACK_FIELD_INLINE || code == PACK_FIELD_CUSTOM) &&
                    f->referenceType && IsPlain(f->referenceType))
                    continue;
                plain = 0;
                break;
            }
            m_plain.At(m_plain.Find(schema)).value = plain;
            return plain;
        }
        return m_plain.At(slot).value;
    }

    // Struct sizes, summed once a schema: every struct of the data steps
    // over its fields by them.
    uint32_t StructSize(const PackFieldDef* schema) {
        bool known = false;
        const unsigned slot = m_sizes.FindOrAdd(schema, &known);
        if (!known)
            m_sizes.At(slot).value = PackStructSize(schema, m_pointer);
        return m_sizes.At(slot).value;
    }
    uint32_t FieldSize(const PackFieldDef& f) {
        const uint32_t code = PACK_DEF_TYPE(f.type);
        if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
            return PACK_TYPE_SIZE[code];
        if (code == PACK_FIELD_FIXED_ARRAY)
            return f.referenceType ? StructSize(f.referenceType) * f.arrayCount : 0;
        if (code == PACK_FIELD_INLINE || code == PACK_FIELD_CUSTOM)
            return f.referenceType ? StructSize(f.referenceType) : 0;
        return PackFieldSize(f, m_pointer);
    }

    const unsigned m_pointer;
    TDictionary<const PackFieldDef*, uint8_t, THashKeyFast<const PackFieldDef*>> m_plain;
    TDictionary<const PackFieldDef*, uint32_t, THashKeyFast<const PackFieldDef*>> m_sizes;
    TDictionary<const PackFieldDef*, uint32_t, THashKeyFast<const PackFieldDef*>> m_planIds;
    TArray<Plan> m_plans;
    TArray<Step> m_steps;
};

CPfSchemaPlans* PfSchemaPlansCreate(unsigned pointerSize) {
    return MemNew<CPfSchemaPlans>(MemCategoryGetPackfile(), pointerSize);
}
void PfSchemaPlansDestroy(CPfSchemaPlans* plans) { MemDelete(plans); }

namespace {

constexpr int64_t NO_TARGET = -1;

class CValidator {
public:
    CValidator(const uint8_t* data, uint32_t bytes, unsigned pointerSize, bool raw, TArray<uint32_t>* positions,
               const uint8_t* fields, uint32_t fieldCount, CPfSchemaPlans* plans, bool matchListed = false)
        : m_data(data), m_bytes(bytes), m_pointer(pointerSize), m_raw(raw), m_positions(positions),
          m_budget(uint64_t{bytes} * 8 + 65536), m_fieldCount(fieldCount), m_matchListed(matchListed) {
        if (plans) {
            ASSERT(plans->PointerSize() == pointerSize);
            m_plansIn = plans;
        } else {
            m_plansIn = &m_ownPlans.emplace(pointerSize);
        }
        // Counts, indices and strings are each looked up against the listed
        // fields: one bit a byte of the data marks where a listed field starts.
        if (!fieldCount)
            return;
        m_listed.SetCount(bytes / 64 + 1);
        for (uint32_t i = 0; i < fieldCount; ++i) {
            const uint32_t p = BytesLoadLe32(fields + 4 * i);
            if (p < bytes)  // a field starting past the data overlaps nothing inside it
                m_listed[p / 64] |= uint64_t{1} << (p % 64);
        }
        if (matchListed)
            m_found.SetCount(m_listed.Count());
    }

    // After a successful Run with matchListed: whether the walk met every
    // listed field (it met no other, or the run failed).
    bool FoundEveryListed() const { return m_foundCount == m_fieldCount; }

    bool Run(const PackFieldDef* schema) {
        if (!Enqueue(0, PlanIdOf(schema), 1))
            return false;
        while (m_work.Count()) {
            const Item item = m_work.Pop();
            // A copy: the plans may grow while the structs are walked.
            const Plan plan = m_plansIn->PlanAt(item.plan);
            if (uint64_t{item.offset} + uint64_t{plan.size} * item.count > m_bytes)
                return false;
            if (!plan.stepCount)
                continue;  // plain values: nothing to look at
            for (uint32_t i = 0; i < item.count; ++i)
                if (!Struct(item.offset + i * plan.size, plan))
                    return false;
        }
        return true;
    }

private:
    struct Item {
        uint32_t offset;
        uint32_t count;
        uint32_t plan;
    };

    using Plan = CPfSchemaPlans::Plan;
    using Step = CPfSchemaPlans::Step;

    uint32_t PlanIdOf(const PackFieldDef* schema) {
        if (schema != m_lastSchema) {
            m_lastPlan = m_plansIn->PlanIdOf(schema);
            m_lastSchema = schema;
        }
        return m_lastPlan;
    }

    bool Spend(uint64_t visits) {
        if (m_budget < visits) {
            m_budget = 0;
            return false;
        }
        m_budget -= visits;
        return true;
    }

    // Queues count structs at offset, once per (offset, schema) and count.
    // Structs of plain values are only measured against the data, here:
    // the walk would find nothing in them to look at.
    bool Enqueue(uint32_t offset, uint32_t planId, uint32_t count) {
        // The schema's plan number names it in the key.
        const Plan& plan = m_plansIn->PlanAt(planId);
        if (!plan.stepCount)
            return uint64_t{offset} + uint64_t{plan.size} * count <= m_bytes;
        const uint64_t key = uint64_t{offset} | uint64_t{planId} << 32;
        uint32_t& seen = m_seen[key];
        if (seen >= count)
            return true;
        seen = count;
        m_work.Add(Item{offset, count, planId});
        return true;
    }

    // Notes a pointer field the walk meets. Matching the listed fields, one
    // that is not listed fails the walk.
    bool Record(uint32_t position) {
        if (m_positions)
            m_positions->Add(position);
        if (!m_matchListed)
            return true;
        if (position >= m_bytes || !m_fieldCount)
            return false;
        const uint64_t bit = uint64_t{1} << (position % 64);
        if (!(m_listed[position / 64] & bit))
            return false;
        uint64_t& word = m_found[position / 64];
        m_foundCount += (word & bit) == 0;
        word |= bit;
        return true;
    }

    // The field's target as an offset, or NO_TARGET for null; false when it
    // lies outside the data.
    bool Target(uint32_t field, int64_t* target) {
        *target = NO_TARGET;
        if (!Record(field))
            return false;
        if (m_raw) {
            const uint64_t address = BytesLoadLe64(m_data + field);
            if (!address)
                return true;
            const uint64_t offset = address - reinterpret_cast<uintptr_t>(m_data);
            if (offset >= m_bytes)
                return false;
            *target = static_cast<int64_t>(offset);
            return true;
        }
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(m_data + field));
        if (!v)
            return true;
        const int64_t at = int64_t{field} + v;
        if (at < 0 || at >= int64_t{m_bytes})
            return false;
        *target = at;
        return true;
    }

    // Whether no listed pointer field overlaps the bytes: counts, indices
    // and strings must keep their values when the pointers are fixed up. A
    // field overlaps them when it starts less than a pointer's width before
    // them or inside them.
    bool Clear(uint64_t start, uint64_t length) const {
        if (!m_fieldCount)
            return true;
        const uint64_t from = start + 1 > m_pointer ? start + 1 - m_pointer : 0;
        const uint64_t to = std::min<uint64_t>(start + length, m_bytes);  // exclusive
        if (from >= to)
            return true;
        const uint64_t first = from / 64, last = (to - 1) / 64;
        const uint64_t low = ~uint64_t{0} << (from % 64);
        const uint64_t high = ~uint64_t{0} >> (63 - (to - 1) % 64);
        if (first == last)
            return !(m_listed[first] & low & high);
        if (m_listed[first] & low)
            return false;
        for (uint64_t w = first + 1; w < last; ++w)
            if (m_listed[w])
                return false;
        return !(m_listed[last] & high);
    }

    bool NarrowString(int64_t at) {
        for (uint64_t i = static_cast<uint64_t>(at); i < m_bytes; ++i)
            if (!m_data[i])
                return Clear(static_cast<uint64_t>(at), i + 1 - static_cast<uint64_t>(at));
        return false;
    }
    bool WideString(int64_t at) {
        for (uint64_t i = static_cast<uint64_t>(at); i + 1 < m_bytes; i += 2)
            if (!m_data[i] && !m_data[i + 1])
                return Clear(static_cast<uint64_t>(at), i + 2 - static_cast<uint64_t>(at));
        return false;
    }

    bool Struct(uint32_t at, const Plan& plan) {
        if (!Spend(plan.fieldCount))
            return false;
        for (uint32_t i = 0; i < plan.stepCount; ++i) {
            const Step step = m_plansIn->StepAt(plan.firstStep + i);
            if (!(step.countWidth ? PlainArray(at + step.offset, step) : Field(at + step.offset, step)))
                return false;
        }
        return true;
    }

    // Field's checks of a counted array whose structs hold plain values
    // (the count within the writer's limit and clear of listed fields, the
    // pointer inside the data, the structs within it), written out for the
    // arrays of many-element chunks.
    bool PlainArray(uint32_t at, const Step& step) {
        const uint32_t width = step.countWidth;
        const uint32_t count = width == 4 ? BytesLoadLe32(m_data + at) : width == 2 ? BytesLoadLe16(m_data + at)
                                                                                    : m_data[at];
        if (count >= (width == 4 ? PACK_MAX_COUNT_DWORD : width == 2 ? PACK_MAX_COUNT_WORD : PACK_MAX_COUNT_BYTE) ||
            !Clear(at, width))
            return false;
        int64_t target;
        if (!Target(at + width, &target))
            return false;
        if (!count)
            return true;
        return target != NO_TARGET && uint64_t(target) + uint64_t{step.plainSize} * count <= m_bytes;
    }

    bool Field(uint32_t at, const Step& step) {
        const PackFieldDef& f = *step.def;
        const uint32_t code = PACK_DEF_TYPE(f.type);
        if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
            return true;
        int64_t target;
        switch (code) {
        case PACK_FIELD_FIXED_ARRAY: {
            if (!f.referenceType)
                return false;
            const Plan plan = m_plansIn->PlanAt(step.child);
            if (!plan.stepCount)
                return true;
            for (uint32_t i = 0; i < f.arrayCount; ++i)
                if (!Struct(at + i * plan.size, plan))
                    return false;
            return true;
        }
        case PACK_FIELD_INLINE:
        case PACK_FIELD_CUSTOM: {
            if (!f.referenceType)
                return false;
            const Plan plan = m_plansIn->PlanAt(step.child);
            return !plan.stepCount || Struct(at, plan);
        }
        case PACK_FIELD_PTR:
            if (!f.referenceType || !Target(at, &target))
                return false;
            return target == NO_TARGET || Enqueue(static_cast<uint32_t>(target), step.child, 1);
        case PACK_FIELD_WSTRING:
        case PACK_FIELD_FILENAME:
        case PACK_FIELD_FILEREF:
            return Target(at, &target) && (target == NO_TARGET || WideString(target));
        case PACK_FIELD_STRING:
            return Target(at, &target) && (target == NO_TARGET || NarrowString(target));
        case PACK_FIELD_REFERENCE: {
            const uint32_t index = BytesLoadLe32(m_data + at);
            if (!Clear(at, 4) || !Target(at + 4, &target))
                return false;
            if (target == NO_TARGET)
                return true;
            return f.alternatives && index < f.arrayCount && f.alternatives[index] &&
                   Enqueue(static_cast<uint32_t>(target), PlanIdOf(f.alternatives[index]), 1);
        }
        default:
            break;
        }
        const uint32_t width = PackCountBytes(code);
        if (!width)
            return false;
        const uint32_t count = width == 4 ? BytesLoadLe32(m_data + at) : width == 2 ? BytesLoadLe16(m_data + at)
                                                                                    : m_data[at];
        // The writer's limits: a count reaches none of them.
        if (count >= (width == 4 ? PACK_MAX_COUNT_DWORD : width == 2 ? PACK_MAX_COUNT_WORD : PACK_MAX_COUNT_BYTE) ||
            !Clear(at, width))
            return false;
        if (PackIsVariantArray(code))
            return VariantArray(at + width, count);
        if (!f.referenceType || !Target(at + width, &target))
            return false;
        if (!count)
            return true;
        if (target == NO_TARGET)
            return false;
        if (PackIsArray(code))
            return Enqueue(static_cast<uint32_t>(target), step.child, count);
        // A block of count pointers, each a pointer field of its own.
        if (uint64_t(target) + uint64_t{count} * m_pointer > m_bytes)
            return false;
        bool known = false;
        m_seen.FindOrAdd(uint64_t(target) | uint64_t{1} << 63, &known);
        for (uint32_t i = 0; i < count; ++i) {
            if (!m_budget--)
                return false;
            int64_t element;
            const uint32_t field = static_cast<uint32_t>(target) + i * m_pointer;
            if (known) {
                if (!Record(field))  // checked before: only its positions are wanted
                    return false;
                continue;
            }
            if (!Target(field, &element))
                return false;
            if (element != NO_TARGET && !Enqueue(static_cast<uint32_t>(element), step.child, 1))
                return false;
        }
        return true;
    }

    // The layout list {u32 code, pointer name} up to code 0, and count records.
    bool VariantArray(uint32_t fields, uint32_t count) {
        int64_t layout, records;
        if (!Target(fields, &layout) || !Target(fields + m_pointer, &records))
            return false;
        if (!count)
            return true;
        if (layout == NO_TARGET || records == NO_TARGET)
            return false;
        uint64_t recordSize = 0;
        for (uint64_t entry = static_cast<uint64_t>(layout);; entry += 4 + m_pointer) {
            if (!m_budget-- || entry + 4 + m_pointer > m_bytes)
                return false;
            const uint32_t type = PACK_DEF_TYPE(BytesLoadLe32(m_data + entry));
            if (!Clear(entry, 4))
                return false;
            int64_t name;
            if (!Target(static_cast<uint32_t>(entry + 4), &name) || (name != NO_TARGET && !NarrowString(name)))
                return false;
            if (type == PACK_FIELD_END)
                break;
            if (type >= PACK_FIELD_TYPES || !PACK_TYPE_SIZE[type])
                return false;
            recordSize += PACK_TYPE_SIZE[type];
        }
        return uint64_t(records) + recordSize * count <= m_bytes;
    }

    const uint8_t* m_data;
    uint32_t m_bytes;
    unsigned m_pointer;
    bool m_raw;
    TArray<uint32_t>* m_positions;
    uint64_t m_budget;  // field visits left: overlapping blocks cannot make the walk quadratic
    TArray<Item> m_work;
    // Looked up for every object and field of a chunk: the one-multiply hash.
    TDictionary<uint64_t, uint32_t, THashKeyFast<uint64_t>> m_seen;
    std::optional<CPfSchemaPlans> m_ownPlans;  // without plans given
    CPfSchemaPlans* m_plansIn;
    const PackFieldDef* m_lastSchema = nullptr;
    uint32_t m_lastPlan = 0;
    uint32_t m_fieldCount;  // the listed pointer fields
    TArray<uint64_t> m_listed;  // a bit where each starts
    // Matching the listed fields: a bit where each one met starts, and how
    // many were met.
    bool m_matchListed;
    TArray<uint64_t> m_found;
    uint32_t m_foundCount = 0;
};

const PackFilter* FindFilter(uint32_t code, const PackFilter* filters, unsigned filterCount) {
    for (unsigned i = 0; i < filterCount; ++i)
        if (filters[i].code == code)
            return &filters[i];
    return nullptr;
}

// Whether the descriptor lists exactly the collected pointer positions.
bool DescriptorMatches(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned pointerSize,
                       TArray<uint32_t>* positions) {
    std::sort(positions->begin(), positions->end());
    positions->SetCount(static_cast<unsigned>(std::unique(positions->begin(), positions->end()) - positions->begin()));
    if (!descriptorOffset)
        return positions->Count() == 0;
    uint32_t count;
    const uint8_t* listed;
    if (!PfReadDescriptor(data, bytes, descriptorOffset, pointerSize, false, &count, &listed) ||
        count != positions->Count())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (BytesLoadLe32(listed + 4 * i) != (*positions)[i])
            return false;
    return true;
}

}  // namespace

bool PfValidateGraph(const uint8_t* data, uint32_t bytes, const PackFieldDef* schema, unsigned pointerSize, bool raw,
                     TArray<uint32_t>* positions, const uint8_t* fields, uint32_t fieldCount, CPfSchemaPlans* plans) {
    CValidator validator(data, bytes, pointerSize, raw, positions, fields, fieldCount, plans);
    return validator.Run(schema);
}

bool PfValidateListedGraph(const uint8_t* data, uint32_t bytes, const PackFieldDef* schema, unsigned pointerSize,
                           const uint8_t* fields, uint32_t fieldCount, CPfSchemaPlans* plans) {
    CValidator validator(data, bytes, pointerSize, false, nullptr, fields, fieldCount, plans, true);
    return validator.Run(schema) && validator.FoundEveryListed();
}

PackValidateStatus PackFileValidateImage(uint32_t bytes, const void* image, const PackFilter* filters,
                                         unsigned filterCount) {
    if (!PackFileGetType(bytes, image))
        return PACK_VALIDATE_BAD_HEADER;
    const auto* data = static_cast<const uint8_t*>(image);
    const unsigned pointerSize = BytesLoadLe16(data + 2) & PACKFILE_HEADER_64BIT ? 8 : 4;
    unsigned status = PACK_VALIDATE_OK;
    auto raise = [&status](unsigned to) { status = std::max(status, to); };
    uint32_t at = BytesLoadLe16(data + 6);
    while (bytes - at >= 8) {
        const uint8_t* header = data + at;
        const uint32_t size = BytesLoadLe32(header + 4);
        if (size > bytes - at - 8 || size < 4)
            break;
        const uint32_t chunkHeader = BytesLoadLe16(header + 10);
        if (chunkHeader < PACK_CHUNK_HEADER_MIN || chunkHeader > size + 8 ||
            (chunkHeader > PACK_CHUNK_HEADER_MIN && size + 8 < PACK_CHUNK_HEADER_BYTES))
            break;
        at += 8 + size;
        const uint32_t dataBytes = size + 8 - chunkHeader;
        const uint32_t descriptor = chunkHeader > PACK_CHUNK_HEADER_MIN ? BytesLoadLe32(header + 12) : 0;
        const uint16_t version = BytesLoadLe16(header + 8);
        const PackFilter* filter = FindFilter(BytesLoadLe32(header), filters, filterCount);
        if (!filter) {
            raise(PACK_VALIDATE_UNKNOWN_CHUNK);
            continue;
        }
        if (version >= filter->versionCount) {
            if (status == PACK_VALIDATE_OK)
                status = PACK_VALIDATE_NEWER_VERSION;
            continue;
        }
        const PackFieldDef* schema = filter->versions[version].rootType;
        TArray<uint32_t> positions;
        if (!dataBytes)
            continue;
        uint32_t fieldCount;
        const uint8_t* fields;
        if (!PfReadDescriptor(header + chunkHeader, dataBytes, descriptor, pointerSize, false, &fieldCount, &fields)) {
            raise(PACK_VALIDATE_BAD_DESCRIPTOR);
            continue;
        }
        // The graph alone first: a descriptor that lists the wrong fields is
        // that, before it is a count overlapped by a listed field.
        if (!schema ||
            !PfValidateGraph(header + chunkHeader, dataBytes, schema, pointerSize, false, &positions, nullptr, 0)) {
            raise(PACK_VALIDATE_BAD_DATA);
            continue;
        }
        if (!DescriptorMatches(header + chunkHeader, dataBytes, descriptor, pointerSize, &positions)) {
            raise(PACK_VALIDATE_BAD_DESCRIPTOR);
            continue;
        }
        if (!PfValidateGraph(header + chunkHeader, dataBytes, schema, pointerSize, false, nullptr, fields, fieldCount))
            raise(PACK_VALIDATE_BAD_DATA);
    }
    if (at != bytes)
        raise(PACK_VALIDATE_BAD_DATA);
    return static_cast<PackValidateStatus>(status);
}
