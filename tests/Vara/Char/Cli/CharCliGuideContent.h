/*
 * Builds guide content in memory and supplies a scripted world to evaluate it against. Plain
 * descriptor structs form a tree, and the writers walk it, appending blocks to one pack and
 * linking them by offset, with offset 0 meaning that there is no such block. Work goes from the
 * leaves up: filters are written first so that rules can name their offsets, then the guide record
 * with its root set, then the definition that points at the guide. The world class takes no part
 * in the writing; it answers the guide's queries from public fields that a test fills and keeps
 * the target markers the guide places.
 */
#pragma once
// Content guide records written with the content pack builder as the guide
// reads them: object filters, conditions, level requirements, rule sets,
// guides and the definition. The tests, the benchmark and the fuzz target
// share these writers.

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Content/ContentWrite.h"

namespace chartest {

struct GuideFilterDesc {
    uint32_t type;
    uint32_t flags = 0;
    uint32_t kind = 0;
    uint32_t id = 0;
};

// Only the fields that belong to the type are written, as the comments beside them say; the others
// are ignored. PROGRESS also uses eval and value. A type without data of its own needs nothing but
// type and flags.
struct GuideCondDesc {
    uint32_t type;
    uint32_t flags = 0;
    std::vector<GuideCondDesc> nested = {};  // AND, OR
    float minimum = 0, maximum = 0;          // OBJECT_DISTANCE
    uint32_t word = 0;  // CURRENT_MAP_LEVEL flags, IS_SPECIFIC_MAP map id, ACHIEVEMENT_CATEGORY_COMPLETE category id
    uint32_t progress = 0;                   // PROGRESS: offset of the progress record (0: none)
    uint32_t eval = 0;
    int32_t value = 0;
};

struct GuideLevelDesc {
    uint32_t op;
    int32_t minimum = 0, maximum = 0, range = 0;
};

struct GuideSetDesc;
// Describes either a single rule or a nested one. As soon as nested holds a set, the filter,
// condition, level, display and text are ignored and only the first set is written.
struct GuideRuleDesc {
    uint32_t filter = 0;  // offset of a filter block: a single rule
    float weight = 1;
    uint32_t mask = 0;
    std::optional<GuideCondDesc> condition = {};
    std::optional<GuideLevelDesc> level = {};
    // One set: a nested rule. Clang cannot give a member of the incomplete
    // set type a default initializer; g++ wants one for designated lists.
#if defined(__clang__)
    std::vector<GuideSetDesc> nested;
#else
    std::vector<GuideSetDesc> nested = {};
#endif
    // The override changes only the stored type, not the layout of the target, so a record can be
    // written whose type and target disagree.
    uint32_t type = 0xFFFFFFFF;             // overrides the type the fields imply
    uint32_t display = 0, text = 0;         // a single rule's display kind and text
};

struct GuideSetDesc {
    uint32_t eval = Content::CONTENT_GUIDE_EVAL_FIRST;
    uint32_t seconds = 0;
    std::vector<GuideRuleDesc> rules = {};
};

// Returns the offset of the block for use in GuideRuleDesc::filter. Rules store just this offset,
// so several rules of the same pack can share one filter.
inline uint32_t WriteGuideFilter(CContentPackBuilder& pack, const GuideFilterDesc& desc) {
    namespace GS = CharGuideSchema;
    const uint32_t at = pack.AddBytes(GS::FILTER_BYTES);
    pack.SetU32(at + GS::FILTER_TYPE, desc.type);
    pack.SetU32(at + GS::FILTER_FLAGS, desc.flags);
    pack.SetU32(at + GS::FILTER_KIND, desc.kind);
    pack.SetU32(at + GS::FILTER_ID, desc.id);
    return at;
}

// Fills a condition block that the caller has already reserved at this offset. That lets the same
// function serve a rule's single condition and the elements of an AND or OR list.
inline void WriteGuideCondition(CContentPackBuilder& pack, uint32_t at, const GuideCondDesc& desc) {
    namespace GS = CharGuideSchema;
    pack.SetU32(at + GS::COND_FLAGS, desc.flags);
    pack.SetU32(at + GS::COND_TYPE, desc.type);
    // Stays 0 for types without data, and the data slot of the condition is then left unset.
    uint32_t data = 0;
    switch (desc.type) {
    case Content::CONTENT_GUIDE_CONDITION_AND:
    case Content::CONTENT_GUIDE_CONDITION_OR: {
        // The list block is written even when nothing is nested, which gives an AND or OR with a
        // count of 0 and no items.
        data = pack.AddBytes(GS::LIST_BYTES);
        if (!desc.nested.empty()) {
            // All items are reserved in one piece before any is filled, because filling one may
            // append blocks of its own. With three items they lie at items, items + COND_BYTES and
            // items + 2 * COND_BYTES, whatever the recursion adds behind them.
            const uint32_t items = pack.AddBytes(static_cast<uint32_t>(desc.nested.size()) * GS::COND_BYTES);
            for (uint32_t i = 0; i < desc.nested.size(); ++i)
                WriteGuideCondition(pack, items + i * GS::COND_BYTES, desc.nested[i]);
            pack.SetLocalSlot(data + GS::LIST_ITEMS, items);
        }
        pack.SetU32(data + GS::LIST_COUNT, static_cast<uint32_t>(desc.nested.size()));
        break;
    }
    case Content::CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE:
        data = pack.AddBytes(GS::DISTANCE_BYTES);
        // Fields are written as 32-bit words, so a float goes in by its bit pattern; a plain
        // conversion would turn 1.5 into the integer 1.
        pack.SetU32(data + GS::DISTANCE_MIN, std::bit_cast<uint32_t>(desc.minimum));
        pack.SetU32(data + GS::DISTANCE_MAX, std::bit_cast<uint32_t>(desc.maximum));
        break;
    case Content::CONTENT_GUIDE_CONDITION_PROGRESS:
        data = pack.AddBytes(GS::PROGRESS_BYTES);
        if (desc.progress)
            pack.SetLocalSlot(data + GS::PROGRESS_RECORD, desc.progress);
        pack.SetU32(data + GS::PROGRESS_EVAL, desc.eval);
        // A negative value keeps its two's complement bits: -1 is stored as 0xFFFFFFFF.
        pack.SetU32(data + GS::PROGRESS_VALUE, static_cast<uint32_t>(desc.value));
        break;
    case Content::CONTENT_GUIDE_CONDITION_CURRENT_MAP_LEVEL:
    case Content::CONTENT_GUIDE_CONDITION_IS_SPECIFIC_MAP:
    case Content::CONTENT_GUIDE_CONDITION_ACHIEVEMENT_CATEGORY_COMPLETE:
        data = pack.AddBytes(GS::WORD_BYTES);
        // These three types share a block of a single word, so the word is written at its very
        // start.
        pack.SetU32(data, desc.word);
        break;
    default:
        break;
    }
    if (data)
        pack.SetLocalSlot(at + GS::COND_DATA, data);
}

// Writes a set with everything below it and returns the offset of the set. An empty set gets a
// count of 0 and no rules slot.
inline uint32_t WriteGuideSet(CContentPackBuilder& pack, const GuideSetDesc& desc) {
    namespace GS = CharGuideSchema;
    const uint32_t set = pack.AddBytes(GS::SET_BYTES);
    pack.SetU32(set + GS::SET_EVAL, desc.eval);
    pack.SetU32(set + GS::SET_SECONDS, desc.seconds);
    pack.SetU32(set + GS::SET_COUNT, static_cast<uint32_t>(desc.rules.size()));
    if (desc.rules.empty())
        return set;
    // The rules must lie next to each other, so the whole array is reserved before the loop
    // appends targets, conditions and nested sets behind it.
    const uint32_t rules = pack.AddBytes(static_cast<uint32_t>(desc.rules.size()) * GS::RULE_BYTES);
    pack.SetLocalSlot(set + GS::SET_RULES, rules);
    for (uint32_t i = 0; i < desc.rules.size(); ++i) {
        const GuideRuleDesc& rule = desc.rules[i];
        const uint32_t at = rules + i * GS::RULE_BYTES;
        const bool nested = !rule.nested.empty();
        // An explicit type wins; otherwise a rule with a nested set is NESTED and any other is
        // SINGLE. 0xFFFFFFFF marks the type as not given and so cannot itself be written.
        pack.SetU32(at + GS::RULE_TYPE, rule.type != 0xFFFFFFFF ? rule.type
                                        : nested            ? Content::CONTENT_GUIDE_RULE_TYPE_NESTED
                                                            : Content::CONTENT_GUIDE_RULE_TYPE_SINGLE);
        pack.SetU32(at + GS::RULE_WEIGHT, std::bit_cast<uint32_t>(rule.weight));
        pack.SetU32(at + GS::RULE_MASK, rule.mask);
        if (nested) {
            // The inner set is complete before its offset is stored. The recursion ends because
            // descriptors hold their nested sets by value and cannot form a cycle.
            pack.SetLocalSlot(at + GS::RULE_TARGET, WriteGuideSet(pack, rule.nested[0]));
            continue;
        }
        const uint32_t single = pack.AddBytes(GS::SINGLE_BYTES);
        if (rule.filter)
            pack.SetLocalSlot(single + GS::SINGLE_FILTER, rule.filter);
        pack.SetU32(single + GS::SINGLE_DISPLAY, rule.display);
        pack.SetU32(single + GS::SINGLE_TEXT, rule.text);
        if (rule.condition) {
            // The condition block is reserved here and filled by WriteGuideCondition; an absent
            // condition or level leaves its slot in the single rule unset.
            const uint32_t condition = pack.AddBytes(GS::COND_BYTES);
            WriteGuideCondition(pack, condition, *rule.condition);
            pack.SetLocalSlot(single + GS::SINGLE_CONDITION, condition);
        }
        if (rule.level) {
            const uint32_t level = pack.AddBytes(GS::LEVEL_BYTES);
            pack.SetU32(level + GS::LEVEL_OP, rule.level->op);
            pack.SetU32(level + GS::LEVEL_MIN, static_cast<uint32_t>(rule.level->minimum));
            pack.SetU32(level + GS::LEVEL_MAX, static_cast<uint32_t>(rule.level->maximum));
            pack.SetU32(level + GS::LEVEL_RANGE, static_cast<uint32_t>(rule.level->range));
            pack.SetLocalSlot(single + GS::SINGLE_LEVEL, level);
        }
        pack.SetLocalSlot(at + GS::RULE_TARGET, single);
    }
    return set;
}

// Returns the offset of the record's data, which WriteGuideDefinition takes as its guide. Both
// calls must therefore use the same pack, this one first.
inline uint32_t WriteGuideRecord(CContentPackBuilder& pack, uint32_t id, const GuideSetDesc& root, float offMap = 0) {
    namespace GS = CharGuideSchema;
    const uint32_t guide = pack.RecordOffset(
        pack.AddStandardRecord(GS::CONTENT_TYPE_GUIDE, 0, nullptr, 0, id, nullptr, nullptr, GS::GUIDE_BYTES));
    pack.SetU32(guide + GS::GUIDE_OFF_MAP, std::bit_cast<uint32_t>(offMap));
    pack.SetLocalSlot(guide + GS::GUIDE_ROOT, WriteGuideSet(pack, root));
    return guide;
}

// A beacon of the guide's definition.
struct GuideBeaconDesc {
    uint32_t shape;
    float x, y, z, radius, height = 0;
    uint32_t name = 0;
};

// Passing 0 as the guide writes a definition without one. The record has a fixed id, so a pack
// should get one definition.
inline uint32_t WriteGuideDefinition(CContentPackBuilder& pack, uint32_t guide, uint32_t flags = 0,
                                     uint32_t excluded = 0, float offMap = 0,
                                     const std::vector<GuideBeaconDesc>& beacons = {}) {
    namespace GS = CharGuideSchema;
    const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(GS::CONTENT_TYPE_DEFINITION, 0, nullptr, 0,
                                                                  GS::DEFINITION_DATA_ID, nullptr, nullptr, GS::DEF_BYTES));
    if (guide)
        pack.SetLocalSlot(def + GS::DEF_GUIDE, guide);
    pack.SetU32(def + GS::DEF_FLAGS, flags);
    pack.SetU32(def + GS::DEF_EXCLUDED, excluded);
    pack.SetU32(def + GS::DEF_OFF_MAP, std::bit_cast<uint32_t>(offMap));
    if (!beacons.empty()) {
        const uint32_t list = pack.AddBytes(static_cast<uint32_t>(beacons.size()) * GS::BEACON_BYTES);
        for (uint32_t i = 0; i < beacons.size(); ++i) {
            const GuideBeaconDesc& b = beacons[i];
            const uint32_t at = list + i * GS::BEACON_BYTES;
            pack.SetU32(at + GS::BEACON_SHAPE, b.shape);
            // The five floats lie in a row from BEACON_CENTRE, four bytes apart: x at +0, y at +4,
            // z at +8, radius at +12 and height at +16.
            const float values[5] = {b.x, b.y, b.z, b.radius, b.height};
            for (uint32_t k = 0; k < 5; ++k)
                pack.SetU32(at + GS::BEACON_CENTRE + 4 * k, std::bit_cast<uint32_t>(values[k]));
            pack.SetU32(at + GS::BEACON_NAME, b.name);
        }
        pack.SetLocalSlot(def + GS::DEF_BEACONS, list);
        pack.SetU32(def + GS::DEF_BEACON_COUNT, static_cast<uint32_t>(beacons.size()));
    }
    return def;
}

// The world as the guide reads it, answered from plain fields.
class CGuideTestWorld final : public CharClient::IContentGuideWorld {
public:
    uint32_t GetCurrentMap() const override { return currentMap; }
    // The comma expression copies the map first and then yields true. For an unknown id the output
    // is left untouched.
    bool GetMapDef(uint32_t mapId, CharClient::GuideMapDef* out) const override {
        for (const CharClient::GuideMapDef& map : maps)
            if (map.id == mapId)
                return *out = map, true;
        return false;
    }
    bool IsGuideSuppressed() const override { return suppressed; }
    unsigned GetLayoutMapCount() const override { return static_cast<unsigned>(layout.size()); }
    // The index is not checked here or in GetConnection; it must be below the matching count.
    uint32_t GetLayoutMap(unsigned index) const override { return layout[index]; }
    unsigned GetConnectionCount() const override { return static_cast<unsigned>(connections.size()); }
    bool GetConnection(unsigned index, CharClient::GuideConnection* out) const override {
        return *out = connections[index], true;
    }
    // Takes the first listed route to the map whose connection is absent or passes the filter.
    // With two routes to map 5, the first through a connection the filter rejects, the second is
    // returned, so the order of routes is their preference. The position and the unnamed argument
    // play no part.
    bool QueryRoute(uint32_t toMap, uint32_t, const CharClient::GuidePoint&, const CharClient::IGuideTravelFilter& filter,
                    CharClient::GuideRoute* out) const override {
        for (const Route& route : routes)
            if (route.to == toMap && (!route.via || filter.IsUsable(*route.via)))
                return *out = route.route, true;
        return false;
    }
    // Like the other list getters, this hands out the vector's own storage: the pointer holds
    // until the test changes the vector, and an empty list is told by its count, not by the
    // pointer.
    const CharClient::GuidePoi* GetPois(unsigned* count) const override {
        *count = static_cast<unsigned>(pois.size());
        return pois.data();
    }
    const CharClient::GuideTask* GetTasks(unsigned* count) const override {
        *count = static_cast<unsigned>(tasks.size());
        return tasks.data();
    }
    const CharClient::GuideSector* GetSectors(unsigned* count) const override {
        *count = static_cast<unsigned>(sectors.size());
        return sectors.data();
    }
    const CharClient::GuideSkillChallenge* GetSkillChallenges(unsigned* count) const override {
        *count = static_cast<unsigned>(challenges.size());
        return challenges.data();
    }
    const CharClient::GuideMarker* GetMarkers(unsigned* count) const override {
        *count = static_cast<unsigned>(mapMarkers.size());
        return mapMarkers.data();
    }
    bool GetControlledPosition(CharClient::GuidePoint* out) const override {
        // The output is written only when there is a position, since the && stops before the
        // assignment otherwise.
        return hasPosition && (*out = position, true);
    }
    uint32_t AddTargetMarker(uint32_t type, const CharClient::GuidePoint& at) override {
        // Handles count up from 1 and are not reused after a removal, so a stale handle matches no
        // later marker. Only x is kept of the position, which makes it the coordinate a test has
        // to vary.
        markers.push_back({++lastMarker, type, at.x});
        return lastMarker;
    }
    void MoveTargetMarker(uint32_t handle, const CharClient::GuidePoint& at) override {
        for (Marker& marker : markers)
            if (marker.handle == handle)
                marker.x = at.x;
    }
    void RemoveTargetMarker(uint32_t handle) override {
        // An unknown handle removes nothing, just as moving one changes nothing.
        std::erase_if(markers, [&](const Marker& marker) { return marker.handle == handle; });
    }
    // Points of interest are named by text 800 + id (900 + id for the
    // alternative name), except those of id 2, which have none.
    TextCoded GetObjectName(const CharClient::ContentDirection::CTargetObjectInfo& object, bool alternative) const override {
        if (object.GetType() != 5 || object.contentId == 2)
            return TextCoded{};
        return TextEncodeStr((alternative ? 900 : 800) + object.contentId);
    }

    struct Route {
        uint32_t to;
        CharClient::GuideRoute route;
        // Not owned. If it points into connections, that vector must not grow afterwards, or the
        // pointer dangles.
        const CharClient::GuideConnection* via = nullptr;  // a connection the route needs
    };
    struct Marker {
        uint32_t handle, type;
        float x;
    };
    uint32_t currentMap = 1;
    bool suppressed = false;
    std::vector<CharClient::GuideMapDef> maps;
    std::vector<uint32_t> layout;
    std::vector<CharClient::GuideConnection> connections;
    std::vector<Route> routes;
    std::vector<CharClient::GuidePoi> pois;
    std::vector<CharClient::GuideTask> tasks;
    std::vector<CharClient::GuideSector> sectors;
    std::vector<CharClient::GuideSkillChallenge> challenges;
    std::vector<CharClient::GuideMarker> mapMarkers;
    bool hasPosition = true;
    CharClient::GuidePoint position = {0, 0, 0, 0};
    std::vector<Marker> markers;
    uint32_t lastMarker = 0;
};

}  // namespace chartest
