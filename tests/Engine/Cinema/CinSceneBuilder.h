#pragma once
// A cinema scene built in memory for the tests: sequences of groups of
// tracks, properties and text resources, written with the project's scene
// writer at any version.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "tests/Support/FakeClock.h"

namespace CinTest {

// A scene built in memory: sequences of groups of tracks.
struct SceneBuilder {
    std::vector<std::vector<CinCurveKeyData>> curves;
    std::vector<std::vector<CinTriggerKeyData>> triggers;
    std::vector<std::vector<CinTrackData>> tracks;
    std::vector<std::vector<CinTrackGroupData>> groups;
    std::vector<CinSequenceData> sequences;
    std::vector<CinScriptData> scripts;
    std::vector<std::vector<uint8_t>> code;

    std::vector<std::vector<CinFlagKeyData>> flagKeys;
    std::vector<std::vector<CinPropertyData>> props;
    std::vector<CinTextEntryData> textEntries;
    std::vector<CinTextResourceData> texts;

    SceneBuilder() {
        curves.reserve(64), triggers.reserve(64), tracks.reserve(64), groups.reserve(16), code.reserve(16);
        flagKeys.reserve(16), textEntries.reserve(16);
    }
    unsigned Sequence(uint64_t name, float length, const char16_t* clientMap = nullptr) {
        CinSequenceData sequence = {};
        sequence.name = name;
        sequence.length = length;
        sequence.clientMap = clientMap;
        sequences.push_back(sequence);
        groups.emplace_back();
        return static_cast<unsigned>(sequences.size() - 1);
    }
    // A group in a sequence; its tracks follow with Curve and Trigger.
    void Group(unsigned sequence, uint64_t name, uint8_t kind, uint32_t flags = 0) {
        CinTrackGroupData group = {};
        group.name = name;
        group.type = kind;
        group.flags = flags;
        groups[sequence].push_back(group);
        tracks.emplace_back();
        groupTracks.push_back({sequence, static_cast<unsigned>(groups[sequence].size() - 1)});
    }
    void Curve(uint8_t type, std::vector<CinCurveKeyData> keys) {
        curves.push_back(std::move(keys));
        CinTrackData track = {};
        track.type = type;
        track.curveKeyCount = static_cast<uint32_t>(curves.back().size());
        track.curveKey = curves.back().data();
        tracks.back().push_back(track);
    }
    void Trigger(uint8_t type, std::vector<CinTriggerKeyData> keys) {
        triggers.push_back(std::move(keys));
        CinTrackData track = {};
        track.type = type;
        track.triggerKeyCount = static_cast<uint32_t>(triggers.back().size());
        track.triggerKey = triggers.back().data();
        tracks.back().push_back(track);
    }
    void Flags(uint8_t type, std::vector<CinFlagKeyData> keys) {
        flagKeys.push_back(std::move(keys));
        CinTrackData track = {};
        track.type = type;
        track.flagKeyCount = static_cast<uint32_t>(flagKeys.back().size());
        track.flagKey = flagKeys.back().data();
        tracks.back().push_back(track);
    }
    // A property of the last group.
    void Property(uint8_t type, uint64_t value, const char16_t* path = nullptr) {
        props.resize(groupTracks.size());
        props.back().push_back({value, path, type});
    }
    void Text(uint64_t name, const char16_t* text) {
        textEntries.push_back({text, 0});
        texts.push_back({name, 0, 0, 1, &textEntries.back()});
    }
    void Script(uint64_t name, std::vector<uint8_t> bytes) {
        code.push_back(std::move(bytes));
        scripts.push_back({name, static_cast<uint32_t>(code.back().size()), code.back().data()});
    }
    std::vector<uint8_t> Write(uint64_t starting = 0, unsigned version = CIN_SCENE_VERSION) {
        for (size_t g = 0; g < groupTracks.size(); ++g) {
            CinTrackGroupData& group = groups[groupTracks[g].first][groupTracks[g].second];
            group.trackCount = static_cast<uint32_t>(tracks[g].size());
            group.track = tracks[g].empty() ? nullptr : tracks[g].data();
            if (g < props.size() && !props[g].empty()) {
                group.propCount = static_cast<uint32_t>(props[g].size());
                group.prop = props[g].data();
            }
        }
        for (size_t s = 0; s < sequences.size(); ++s) {
            sequences[s].trackGroupCount = static_cast<uint32_t>(groups[s].size());
            sequences[s].trackGroup = groups[s].empty() ? nullptr : groups[s].data();
        }
        CinSceneData scene = {};
        scene.startingSequence = starting;
        scene.sequenceCount = static_cast<uint32_t>(sequences.size());
        scene.sequence = sequences.data();
        scene.resources.scriptCount = static_cast<uint32_t>(scripts.size());
        scene.resources.script = scripts.empty() ? nullptr : scripts.data();
        scene.resources.textResourceCount = static_cast<uint32_t>(texts.size());
        scene.resources.textResource = texts.empty() ? nullptr : texts.data();
        TArray<uint8_t> bytes;
        EXPECT_TRUE(CinSceneWrite(scene, version, &bytes));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::vector<std::pair<unsigned, unsigned>> groupTracks;
};

inline CinTriggerKeyData Key(float time, uint64_t token1 = 0, uint8_t flags1 = 0) {
    CinTriggerKeyData key = {};
    key.time = time;
    key.token1 = token1;
    key.flags1 = flags1;
    return key;
}

// Frames of the cinema context on a fake clock: each moves the clock's file
// time by its milliseconds and updates the context by as much.
class CFrames {
public:
    void Frame(uint32_t ms) {
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        Cinema::CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
    }

private:
    CFakeClock m_clock;
    FileTime m_now = TIME_FILETIME_2001;
};

// Writes a built scene's bytes to a file.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The path of a folder's file for a file id, named by the id in decimal as
// the content server names its files (at most chars characters with the
// terminator).
inline void FileIdPathIn(const std::string& folder, uint32_t fileId, char16_t* path, unsigned chars) {
    const std::string name = folder + std::to_string(fileId);
    unsigned i = 0;
    for (; i + 1 < chars && i < name.size(); ++i)
        path[i] = static_cast<char16_t>(name[i]);
    path[i] = 0;
}

}  // namespace CinTest
