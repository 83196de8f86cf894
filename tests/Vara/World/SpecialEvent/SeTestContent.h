#pragma once
// Content records of special events for the tests and vl2-charplay: flag
// progress definitions of one lifetime, and directive sets whose directives
// are chains of steps, each step a record naming the progress that
// completes it.

#include <cstdint>
#include <vector>

#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/SpecialEvent/SeCliDirectives.h"

namespace setest {

// The content type of the step records (any type the pack declares).
constexpr uint32_t STEP_TYPE = 147;

// Declares the set and step types (with the pack's other types).
inline void DeclareTypes(CContentPackBuilder& pack) {
    pack.SetStandardTypeInfo(SeDirectiveSchema::CONTENT_TYPE_DIRECTIVE_SET);
    pack.SetStandardTypeInfo(STEP_TYPE);
}

// A progress flag (data type bit) of lifetime 0: complete once its bit is set.
inline uint32_t WriteProgressFlag(CContentPackBuilder& pack, uint32_t id) {
    namespace PS = CharProgressSchema;
    const uint32_t def = pack.RecordOffset(
        pack.AddStandardRecord(PS::CONTENT_TYPE_PROGRESS, 0, nullptr, 0, id, nullptr, nullptr, PS::RECORD_BYTES));
    pack.SetU32(def + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_BIT);
    pack.SetU32(def + PS::LIFETIMES, 0x1);
    return def;
}

// A directive set: one directive per entry, each the progress ids of its
// steps in order (0: a step without its record). Step records take data
// ids from *stepIds on.
inline uint32_t WriteDirectiveSet(CContentPackBuilder& pack, uint32_t id,
                                  const std::vector<std::vector<uint32_t>>& directives, uint32_t* stepIds) {
    namespace DS = SeDirectiveSchema;
    const uint32_t set = pack.RecordOffset(
        pack.AddStandardRecord(DS::CONTENT_TYPE_DIRECTIVE_SET, 0, nullptr, 0, id, nullptr, nullptr, DS::SET_BYTES));
    const uint32_t defs = pack.AddBytes(static_cast<uint32_t>(directives.size()) * DS::DEF_BYTES);
    pack.SetLocalSlot(set + DS::SET_DIRECTIVES, defs);
    pack.SetU32(set + DS::SET_DIRECTIVE_COUNT, static_cast<uint32_t>(directives.size()));
    for (uint32_t d = 0; d < directives.size(); ++d) {
        const uint32_t def = defs + d * DS::DEF_BYTES;
        const uint32_t steps = pack.AddBytes(static_cast<uint32_t>(directives[d].size()) * DS::STEP_BYTES);
        pack.SetLocalSlot(def + DS::DEF_STEPS, steps);
        pack.SetU32(def + DS::DEF_STEP_COUNT, static_cast<uint32_t>(directives[d].size()));
        for (uint32_t s = 0; s < directives[d].size(); ++s) {
            if (!directives[d][s])
                continue;
            const uint32_t step = pack.RecordOffset(pack.AddStandardRecord(STEP_TYPE, 0, nullptr, 0, ++*stepIds,
                                                                           nullptr, nullptr, DS::STEP_RECORD_BYTES));
            pack.SetU32(step + DS::STEP_PROGRESS_ID, directives[d][s]);
            pack.SetLocalSlot(steps + s * DS::STEP_BYTES + DS::STEP_RECORD, step);
        }
    }
    return set;
}

}  // namespace setest
