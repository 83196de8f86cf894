// vl2-cinegen DIR: writes the cinema files of the screens before play into
// DIR/content, each named by its file id in decimal as the content server
// serves a folder's content (ScnCinemaFiles.h): the character-select
// background (one long sequence), the character-create sequences (the base
// sequence and each profession's) and a cinematic of a few seconds with
// letterbox bars and a centred line of text. Prints one line per file
// written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"

namespace {

using namespace Cinema;

// The text the cinematic shows and its resource name.
constexpr uint64_t CINEGEN_TEXT = 0x7E;
// Track types: the text line's trigger, its place (x, y) and size (w, h);
// the framing's letterbox mode.
constexpr uint8_t TRACK_TEXT_LINE = 40;
constexpr uint8_t TRACK_X = 24, TRACK_Y = 25, TRACK_W = 31, TRACK_H = 32;
constexpr uint8_t PROP_LETTERBOX = 20;

// One sequence's groups with the tracks and properties they point into;
// the vectors are sized before any pointer into them is taken.
struct SequenceParts {
    CinTrackGroupData groups[2] = {};
    CinPropertyData framing[1] = {};
    CinTriggerKeyData line[1] = {};
    CinCurveKeyData place[4] = {};
    CinTrackData textTracks[5] = {};
    uint32_t groupCount = 0;
};

void Framing(SequenceParts* parts, uint64_t name, uint64_t letterbox) {
    parts->framing[0].type = PROP_LETTERBOX;
    parts->framing[0].value = letterbox;
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_FRAMING;
    group.propCount = 1;
    group.prop = parts->framing;
}

void CentredText(SequenceParts* parts, uint64_t name, uint64_t text) {
    parts->line[0].token1 = text;
    parts->line[0].flags2 = 1;  // centred
    parts->line[0].flags3 = 1;
    const uint8_t types[4] = {TRACK_X, TRACK_Y, TRACK_W, TRACK_H};
    const float values[4] = {0.5f, 0.5f, 5, 5};
    parts->textTracks[0].type = TRACK_TEXT_LINE;
    parts->textTracks[0].triggerKeyCount = 1;
    parts->textTracks[0].triggerKey = parts->line;
    for (unsigned i = 0; i < 4; ++i) {
        parts->place[i] = {0, values[i], 0, 0};
        parts->textTracks[i + 1].type = types[i];
        parts->textTracks[i + 1].curveKeyCount = 1;
        parts->textTracks[i + 1].curveKey = &parts->place[i];
    }
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_TEXT;
    group.trackCount = 5;
    group.track = parts->textTracks;
}

CinSequenceData Sequence(uint64_t name, float length, SequenceParts* parts) {
    CinSequenceData sequence = {};
    sequence.name = name;
    sequence.length = length;
    sequence.trackGroupCount = parts->groupCount;
    sequence.trackGroup = parts->groups;
    return sequence;
}

bool WriteScene(const std::filesystem::path& content, uint32_t fileId, const char* what,
                std::vector<CinSequenceData> sequences, CinTextResourceData* texts, uint32_t textCount) {
    CinSceneData scene = {};
    scene.sequenceCount = static_cast<uint32_t>(sequences.size());
    scene.sequence = sequences.data();
    scene.resources.textResourceCount = textCount;
    scene.resources.textResource = texts;
    TArray<uint8_t> bytes;
    if (!CinSceneWrite(scene, CIN_SCENE_VERSION, &bytes)) {
        std::fprintf(stderr, "vl2-cinegen: the %s scene could not be written\n", what);
        return false;
    }
    const std::filesystem::path path = content / std::to_string(fileId);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.Data()), static_cast<std::streamsize>(bytes.Count()));
    if (!out.good()) {
        std::fprintf(stderr, "vl2-cinegen: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("vl2-cinegen: %s, %u sequence%s, %u bytes: %s\n", what, scene.sequenceCount,
                scene.sequenceCount == 1 ? "" : "s", bytes.Count(), path.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-cinegen DIR\n");
        return 2;
    }
    const std::filesystem::path content = std::filesystem::path(argv[1]) / "content";
    std::error_code error;
    std::filesystem::create_directories(content, error);
    if (error) {
        std::fprintf(stderr, "vl2-cinegen: cannot make %s\n", content.string().c_str());
        return 1;
    }
    // The backgrounds hold the screen as long as the player stays on it.
    SequenceParts select, base, cinematic;
    SequenceParts professions[SCN_CINEMA_PROFESSION_SLOTS + 1];
    Framing(&select, 0xD1, 0);
    Framing(&base, 0xD2, 0);
    Framing(&cinematic, 0xD4, 1);
    CentredText(&cinematic, 0xD5, CINEGEN_TEXT);
    CinTextEntryData entry = {u"Vorlane", 0};
    CinTextResourceData text = {CINEGEN_TEXT, 0, 0, 1, &entry};
    bool ok = WriteScene(content, SCN_CINEMA_FILE_CHAR_SELECT, "character select",
                         {Sequence(SCN_CINEMA_SEQ_CHAR_SELECT, 3600, &select)}, nullptr, 0) &&
              WriteScene(content, SCN_CINEMA_FILE_CREATE_BASE, "character create base",
                         {Sequence(SCN_CINEMA_SEQ_CREATE_BASE, 3600, &base)}, nullptr, 0);
    // Every profession's file, the festival's second one for profession 8 last.
    uint32_t files[SCN_CINEMA_PROFESSION_SLOTS + 1];
    unsigned count = 0;
    for (uint32_t file : SCN_CINEMA_FILE_CREATE_PROFESSION)
        if (file)
            files[count++] = file;
    files[count++] = SCN_CINEMA_FILE_CREATE_PROFESSION_8_FESTIVAL;
    for (unsigned i = 0; ok && i < count; ++i) {
        Framing(&professions[i], 0xD3, 0);
        ok = WriteScene(content, files[i], "character create profession",
                        {Sequence(SCN_CINEMA_SEQ_CREATE_PROFESSION, 3600, &professions[i])}, nullptr, 0);
    }
    ok = ok && WriteScene(content, SCN_CINEMA_FILE_CINEMATIC, "cinematic",
                          {Sequence(SCN_CINEMA_SEQ_CINEMATIC, 4, &cinematic)}, &text, 1);
    return ok ? 0 : 1;
}
