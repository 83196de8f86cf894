/*
 * Turns the calls of a test into the bytes of an audio script file. Code assembles handler
 * bytecode, finding built-ins by name, and its bytes are handed to ScriptBuilder. The builder's
 * adding methods only collect records and keep their texts, code and markers beside them, matched
 * by position. Write then points the records at that storage, sorts copies of them and passes a
 * single ScriptFileData to WriteScript, so fields reached through the returned references must be
 * set before Write.
 */
#pragma once
// Audio script files for the tests: handlers, metasounds, subscripts and
// properties collected here, sorted as the file requires, and written with
// the project's pack writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Services/Script/ScriptUtil.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Services/Script/ScriptTestCode.h"

namespace AuTest {

// Handler bytecode for the audio context's machine, built-ins called by name.
class Code : public TScriptTestCode<Code> {
public:
    using TScriptTestCode<Code>::Call;
    // A built-in; its arguments were pushed last one first.
    Code& Call(const char16_t* name) {
        const int index = AuScriptFunctionIndex(name);
        // EXPECT and not ASSERT, as this method returns a value: an unknown name fails the test,
        // yet assembly goes on with the index cast to 16 bits.
        EXPECT_GE(index, 0);
        return TScriptTestCode<Code>::Call(static_cast<uint16_t>(index));
    }
    // property name += 1 on the calling script.
    Code& Count(Token64 name) {
        // The sum stays on the stack while the name is pushed over it, because SetScriptProperty
        // takes the name first and the value second.
        return Token(name).Call(u"GetScriptProperty").Float(1.0f).Op(SOP_ADD).Token(name).Call(u"SetScriptProperty");
    }
};

class ScriptBuilder {
public:
    ScriptBuilder& Handler(Token64 name, std::vector<uint8_t> code, uint32_t flags = 0) {
        m_code.push_back(std::move(code));
        HandlerData h{};
        h.name = name;
        h.flags = flags;
        m_handlers.push_back(h);
        // An index into m_code, so the bytecode pointer can wait until Write, when no more code is
        // being added.
        m_handlerCode.push_back(m_code.size() - 1);
        return *this;
    }
    // A metasound of one or more files in the category; the caller fills the rest.
    MetaSoundData& MetaSound(Token64 name, Token64 category, std::vector<std::u16string> files) {
        MetaSoundData m{};
        m.name = name;
        m.category = category;
        m.volume.value = 1.0f;
        m.pitch.value = 1.0f;
        m.loopCount = 1;
        m_fileNames.push_back(std::move(files));
        m_metaSounds.push_back(m);
        // The reference stays good while more metasounds are added, since push_back on a deque
        // does not move its elements.
        return m_metaSounds.back();
    }
    ScriptBuilder& SubScript(Token64 name, std::u16string file) {
        m_subNames.push_back(std::move(file));
        m_subs.push_back(ScriptRefData{name, nullptr});
        return *this;
    }
    // The arguments come as number, then token, but the record holds the token first. A token
    // property passes 0 as its number.
    ScriptBuilder& Property(Token64 name, float number, Token64 token = TOKEN64_INVALID) {
        m_properties.push_back(PropertyData{name, token, number});
        return *this;
    }
    // A trigger key of markers {cue, time, type}.
    ScriptBuilder& TriggerKey(Token64 name, std::vector<TriggerMarkerData> markers) {
        m_markers.push_back(std::move(markers));
        m_keys.push_back(TriggerKeyData{name, {0, nullptr}});
        return *this;
    }
    // Write copies this record and replaces its five arrays, so only the other fields set here
    // reach the file.
    ScriptFileData& Record() { return m_record; }

    std::vector<uint8_t> Write() {
        // Drops the file lists of an earlier Write; every metasound gets a new pointer below.
        m_files.clear();
        for (size_t i = 0; i < m_metaSounds.size(); ++i) {
            std::vector<FileNameData> files;
            for (const std::u16string& f : m_fileNames[i]) {
                FileNameData d{};
                d.fileName = f.c_str();
                d.volume = 1.0f;
                d.weight = 1.0f;
                d.noteMax = 127;
                files.push_back(d);
            }
            m_files.push_back(std::move(files));
            // A later push_back may move the inner vectors, but a moved vector keeps its heap
            // buffer, so this pointer holds.
            m_metaSounds[i].fileName = {static_cast<uint32_t>(m_files.back().size()), m_files.back().data()};
        }
        for (size_t i = 0; i < m_handlers.size(); ++i)
            m_handlers[i].byteCode = {static_cast<uint32_t>(m_code[m_handlerCode[i]].size()),
                                      m_code[m_handlerCode[i]].data()};
        for (size_t i = 0; i < m_subs.size(); ++i)
            m_subs[i].fileName = m_subNames[i].c_str();
        for (size_t i = 0; i < m_keys.size(); ++i)
            m_keys[i].triggerMarker = {static_cast<uint32_t>(m_markers[i].size()), m_markers[i].data()};
        // Copies are sorted, not the members: m_handlerCode, m_fileNames and m_markers are matched
        // to them by position, and sorting in place would break a second Write.
        std::vector<TriggerKeyData> keys(m_keys.begin(), m_keys.end());
        std::vector<HandlerData> handlers(m_handlers.begin(), m_handlers.end());
        std::vector<MetaSoundData> metaSounds(m_metaSounds.begin(), m_metaSounds.end());
        // Orders by the token's bits, not alphabetically, so a record's place in the file tells
        // nothing about the order of the calls.
        auto byName = [](const auto& a, const auto& b) { return Token64(a.name).Bits() < Token64(b.name).Bits(); };
        std::sort(handlers.begin(), handlers.end(), byName);
        std::sort(metaSounds.begin(), metaSounds.end(), byName);
        std::sort(keys.begin(), keys.end(), byName);
        ScriptFileData r = m_record;
        r.handler = {static_cast<uint32_t>(handlers.size()), handlers.empty() ? nullptr : handlers.data()};
        r.metaSound = {static_cast<uint32_t>(metaSounds.size()), metaSounds.empty() ? nullptr : metaSounds.data()};
        r.triggerKey = {static_cast<uint32_t>(keys.size()), keys.empty() ? nullptr : keys.data()};
        // Subscripts and properties keep the order in which they were added.
        r.scriptRef = {static_cast<uint32_t>(m_subs.size()), m_subs.empty() ? nullptr : m_subs.data()};
        r.property = {static_cast<uint32_t>(m_properties.size()), m_properties.empty() ? nullptr : m_properties.data()};
        return WriteScript(r);
    }

private:
    ScriptFileData m_record{TOKEN64_INVALID, TOKEN64_INVALID, TOKEN64_INVALID, nullptr, {}, {}, {}, {}, {}, 0, 0,
                            0.0f, 0.0f, 1.0f, 0, 0, 0};
    std::vector<std::vector<uint8_t>> m_code;
    std::vector<HandlerData> m_handlers;
    std::vector<size_t> m_handlerCode;
    std::deque<MetaSoundData> m_metaSounds;
    std::vector<std::vector<std::u16string>> m_fileNames;
    std::vector<std::vector<FileNameData>> m_files;
    std::vector<ScriptRefData> m_subs;
    std::deque<std::u16string> m_subNames;
    std::vector<PropertyData> m_properties;
    std::vector<TriggerKeyData> m_keys;
    std::vector<std::vector<TriggerMarkerData>> m_markers;
};

}  // namespace AuTest
