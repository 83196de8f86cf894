// Dotted property queries against nested tables and arrays of script
// variables: every path gets a text answer, none crashes or reads outside its
// containers.
//
// Input: the query text (bytes widened one by one).

#include <cstdint>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuThreads.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// A table with a nested table and an array of mixed items.
class CContainer final : public IAuScriptContainer {
public:
    int kind = KIND_TABLE;
    std::vector<Value> items;
    std::vector<std::pair<Token64, Value>> members;
    int GetKind() const override { return kind; }
    bool GetMember(Token64 name, Value* out) const override {
        for (const auto& m : members)
            if (m.first == name) {
                *out = m.second;
                return true;
            }
        return false;
    }
    bool GetItem(int index, Value* out) const override {
        if (index < 0 || static_cast<size_t>(index) >= items.size())
            return false;
        *out = items[static_cast<size_t>(index)];
        return true;
    }
    void GetText(TString<char16_t>* out) const override { *out = u"{...}"; }
};

class CHooks final : public IAuEngineHooks {
public:
    CHooks() {
        array.kind = IAuScriptContainer::KIND_ARRAY;
        IAuScriptContainer::Value number;
        number.number = 1.5f;
        IAuScriptContainer::Value token;
        token.kind = IAuScriptContainer::VALUE_TOKEN;
        token.token = Token64("tok");
        IAuScriptContainer::Value nested;
        nested.kind = IAuScriptContainer::VALUE_CONTAINER;
        nested.container = &inner;
        array.items = {number, token, nested};
        inner.members = {{Token64("leaf"), number}};
        IAuScriptContainer::Value list;
        list.kind = IAuScriptContainer::VALUE_CONTAINER;
        list.container = &array;
        table.members = {{Token64("list"), list}, {Token64("inner"), nested}, {Token64("name"), token}};
    }
    IAuScriptContainer* GetGlobalArray(Token64 name) override { return name == Token64("arr") ? &array : nullptr; }
    IAuScriptContainer* GetGlobalTable(Token64 name) override { return name == Token64("tab") ? &table : nullptr; }
    CContainer table, array, inner;
};

}  // namespace

// Seeds: paths into the target's table and array, found and not.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* query : {"tab.list[2].leaf", "tab.inner.leaf", "arr[1]", "tab.name", "arr[7].x", "tab"})
            seeds.Add(FuzzText(query));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CHooks s_hooks;
    static const bool s_ready = [] {
        AuSetEngineHooks(&s_hooks);
        AuSetAudioThread(ThreadGetCurrentId());
        return true;
    }();
    (void)s_ready;
    std::vector<char16_t> text(size + 1);
    for (size_t i = 0; i < size; ++i)
        text[i] = data[i];
    AuQueryProperty(text.data(), 0);
    Audio::ContextGet().m_audioToGame.Clear();
    return 0;
}
