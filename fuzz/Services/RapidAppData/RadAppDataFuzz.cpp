// Arbitrary bytes as the body of a portal reply that carries app data: the
// XML is parsed and its "AppData" entries applied to a store with a key
// table, twice (the second time over entries the first made, after marking
// them all removed), so that updates, sub keys, scopes, removals and the
// listener's calls all run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Services/RapidAppData/RapidAppData.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr RadKeyDef RAD_FUZZ_KEYS[] = {{1, "Name"}, {2, "Vote"}, {7, "Map"}, {9, "Team"}};

// Reads every entry it is told about, as an owner would.
class CRadFuzzListener final : public IRadListener {
public:
    void OnRemoved(const CRadEntry& entry) override { Touch(entry); }
    void OnChanged(const CRadEntry& entry) override { Touch(entry); }
    size_t bytes = 0;

private:
    void Touch(const CRadEntry& entry) {
        bytes += entry.subKey.Length() + entry.scope.Length() + entry.value.Length() + entry.keyId;
    }
};

struct RadFuzzEntry {
    const char* name;
    const char* scope;  // null: no attribute
    std::string value;
};

// A reply written with the project's XML writer: the entries inside
// "AppData" (or none of it), optionally as the root itself.
FuzzBytes RadFuzzDocument(const std::vector<RadFuzzEntry>& entries, bool appDataIsRoot = false,
                          bool withAppData = true) {
    TArray<uint8_t> out;
    CXBuilderArray xml(&out);
    if (!appDataIsRoot)
        xml.BeginElement("Reply");
    if (withAppData)
        xml.BeginElement("AppData");
    for (const RadFuzzEntry& entry : entries) {
        xml.BeginElement(entry.name);
        if (entry.scope)
            xml.Attribute("scope", entry.scope);
        if (!entry.value.empty())
            xml.Text(entry.value.c_str());
        xml.EndElement();
    }
    if (withAppData)
        xml.EndElement();
    if (!appDataIsRoot)
        xml.EndElement();
    xml.Finish();
    // Without the terminating zero: the target adds its own.
    return FuzzBytes(out.Data(), out.Data() + (out.Count() ? out.Count() - 1 : 0));
}

void RadFuzzSeeds(CFuzzSeeds& seeds) {
    seeds.Add(RadFuzzDocument({{"Vote", "vl2cn", "3"},
                               {"Name", "vl2cn.Team2", "Blue"},
                               {"Vote_abc", "vl2cn", "4"},
                               {"Vote_", "vl2cn", "5"},
                               {"Map", "vl2cnx", "6"},
                               {"Team", "vl2cn.", ""},
                               {"Unknown", "vl2cn", "7"}}));
    // Removals (no value) and entries without a scope.
    seeds.Add(RadFuzzDocument({{"Vote", "vl2cn", ""}, {"Name", nullptr, "x"}, {"Map_1", "vl2cn.a.b", "m"}}));
    // Values at and over the length limit.
    seeds.Add(RadFuzzDocument({{"Name", "vl2cn", std::string(MAX_APPDATA_VALUE_LENGTH - 1, 'a')},
                               {"Map", "vl2cn", std::string(MAX_APPDATA_VALUE_LENGTH, 'b')}}));
    // Text that needs escaping, and UTF-8.
    seeds.Add(RadFuzzDocument({{"Name", "vl2cn", "<a&b> \"q\" \xE5\x90\x8D"}, {"Team_\xC3\xA9", "vl2cn", "1"}}));
    // The element itself, and a reply without it.
    seeds.Add(RadFuzzDocument({{"Vote", "vl2cn", "9"}}, true));
    seeds.Add(RadFuzzDocument({{"Vote", "vl2cn", "9"}}, false, false));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(RadFuzzSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    if (!root)
        return 0;
    CRadKeyDefs keys;
    keys.Build(RAD_FUZZ_KEYS, sizeof RAD_FUZZ_KEYS / sizeof RAD_FUZZ_KEYS[0]);
    CRadData store(&keys);
    CRadFuzzListener listener;
    store.SetListener(&listener);
    store.ApplyAppData(root);
    store.MarkAllRemoved();
    store.ApplyAppData(root);
    for (unsigned i = 0; i < store.Count(); ++i)
        store.Find(store.At(i).keyId, store.At(i).subKey.Str(), nullptr);
    return 0;
}
