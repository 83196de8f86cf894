// The movement history overlay: the file, its segments and their markers.

#include "Vara/World/Debug/MoveHist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Xml/Xml.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace {

// Loads recorded movement from an XML file and shows it as coloured paths with cylinders
// travelling along them. MovementHistoryLoad picks the rows of one character on the current map,
// ParseRow turns their text into server and client points, and these are sorted by time and cut
// into segments, each with a marker. Positions are converted while parsing, so a section
// conversion must be installed before loading. Markers point into their history's segments, and
// s_histories keeps both until MovementHistoryClearAll.
constexpr uint32_t CHAT_FLAGS = 6;
constexpr uint32_t FIRST_CONVERTED_SECTION = 0xC0000000u;
constexpr float PATH_WIDTH = 10.0f, MARKER_HEIGHT = 20.0f, MARKER_RADIUS = 15.0f;
// Recorded time units played per second: a segment spanning 250 units takes 10 seconds.
constexpr double MARKER_UNITS_PER_SECOND = 25.0;

MoveHistSectionProc s_sectionProc = nullptr;

// The row number survives the sort by time, so that the places where one row follows another can
// still be found.
struct HistPoint {
    uint32_t row;
    uint32_t time;
    Coord3f position;
    bool flagged;
};

// The two arrays run in parallel: times[i] belongs to positions[i].
struct Segment {
    TArray<uint32_t> times;
    TArray<Coord3f> positions;
    bool flagged = false;
};

struct History;

struct Marker {
    History* history;
    const Segment* segment;
    FileTime start;
};

// Index 0 is the server's list and 1 the client's. Segments are allocated one by one, so a
// marker's pointer stays valid while the lists grow.
struct History {
    uint32_t id;
    TArray<Segment*> segments[2];
    TArray<Marker*> markers;
};

TArray<History*> s_histories;
uint32_t s_nextId = 1;

// The section was read as a signed number, so -1 arrives as 0xFFFFFFFF and falls in the converted
// range. Without a conversion the coordinates are used as they are.
Coord3f ToWorld(const int32_t xyz[3], uint32_t section) {
    if (section >= FIRST_CONVERTED_SECTION && s_sectionProc)
        return s_sectionProc(xyz, section);
    return {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
}

// A number in decimal or with a radix prefix ("0x").
bool ParseUnsigned(const char16_t* text, uint32_t* out) {
    if (!text)
        return false;
    char narrow[32];
    unsigned i = 0;
    for (; text[i] && i + 1 < sizeof narrow; ++i) {
        if (text[i] > 0x7F)
            return false;
        narrow[i] = static_cast<char>(text[i]);
    }
    narrow[i] = 0;
    char* end = nullptr;
    // Base 0 lets the prefix decide: "0x1F" is 31, and a leading zero means octal, so "010" is 8.
    const unsigned long value = std::strtoul(narrow, &end, 0);
    // Refuses text without digits, anything left after the number, and values above 32 bits where
    // unsigned long is wider.
    if (end == narrow || *end || value > 0xFFFFFFFFul)
        return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

// Reads the row's lines into the two sections; malformed lines are skipped.
void ParseRow(uint32_t row, const char16_t* data, TArray<HistPoint> (&sections)[2]) {
    // No section is open until a line starting with S or C, so number lines before one are
    // skipped.
    int current = -1;
    bool first = true;
    int32_t last[3] = {};
    while (data && *data) {
        const char16_t* end = data;
        while (*end && *end != u'\n')
            ++end;
        char line[128];
        unsigned length = 0;
        for (const char16_t* c = data; c < end && length + 1 < sizeof line; ++c)
            line[length++] = *c < 0x80 ? static_cast<char>(*c) : '?';
        line[length] = 0;
        // Moves to the next line before any test, so that each skip below still advances.
        data = *end ? end + 1 : end;
        if (line[0] == 'S' || line[0] == 'C') {
            current = line[0] == 'S' ? 0 : 1;
            first = true;
            continue;
        }
        unsigned long time = 0;
        long flag = 0, x = 0, y = 0, z = 0, section = 0;
        if (current < 0 || std::sscanf(line, "%lu %ld %ld %ld %ld %ld", &time, &flag, &x, &y, &z, &section) != 6)
            continue;
        const int32_t step[3] = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
        // The first line after a section heading is absolute and later ones are steps: 100, 5, -2
        // give 100, 105, 103. Adding as unsigned makes an overflow wrap instead of being
        // undefined. The sum stays in recorded coordinates; only the stored point is converted.
        for (unsigned k = 0; k < 3; ++k)
            last[k] = first ? step[k] : static_cast<int32_t>(static_cast<uint32_t>(last[k]) + static_cast<uint32_t>(step[k]));
        first = false;
        sections[current].Add({row, static_cast<uint32_t>(time), ToWorld(last, static_cast<uint32_t>(section)),
                               flag != 0 || section != 0});
    }
}

bool MarkerPosition(void* owner, Coord3f* position) {
    const auto* marker = static_cast<const Marker*>(owner);
    const double seconds = static_cast<double>(TimeGetFileTimeUtc() - marker->start) / TIME_TICKS_PER_SECOND;
    *position = MoveHistMarkerPosition(marker->segment->times.Data(), marker->segment->positions.Data(),
                                       marker->segment->times.Count(), seconds);
    return true;
}

// The moving shapes go first, because they hold the marker pointers that are freed next.
void Destroy(History* history) {
    if (DebugInfoClient::CContext* debug = DebugInfoClientContext())
        debug->RemoveMovingShapes(history->id);
    for (Marker* marker : history->markers)
        MemDelete(marker);
    for (auto& list : history->segments)
        for (Segment* segment : list)
            MemDelete(segment);
    MemDelete(history);
}

}  // namespace

void MovementHistorySetSectionConversion(MoveHistSectionProc proc) { s_sectionProc = proc; }

// Plays the segment in a loop and interpolates between the points around the current time; times
// must ascend. For times 100, 140 and 200, 6 seconds make 150 units, 50 after the wrap, so time
// 150 lies a sixth of the way from the second point to the third.
Coord3f MoveHistMarkerPosition(const uint32_t* times, const Coord3f* positions, unsigned count, double seconds) {
    if (!count)
        return {0, 0, 0};
    if (count == 1)
        return positions[0];
    const uint32_t first = times[0], span = times[count - 1] - times[0];
    // All points at one time leave no span to loop over, and the remainder below would divide by
    // zero.
    if (!span)
        return positions[0];
    const uint32_t offset = static_cast<uint32_t>(seconds * MARKER_UNITS_PER_SECOND) % span;
    if (!offset)
        return positions[0];
    const uint32_t at = first + offset;
    for (unsigned i = 1; i < count; ++i) {
        if (times[i] < at)
            continue;
        const uint32_t t0 = times[i - 1], t1 = times[i];
        const float f = t1 > t0 ? static_cast<float>(at - t0) / static_cast<float>(t1 - t0) : 0.0f;
        const Coord3f& a = positions[i - 1];
        const Coord3f& b = positions[i];
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    }
    return positions[count - 1];
}

// Fails only when the file cannot be loaded. A file without matching rows still adds an empty
// history and reports zero counts.
bool MovementHistoryLoad(const char16_t* fileName, const char16_t* charName, MoveHistCounts* counts) {
    CXmlNode* doc = XmlLoadFile(fileName);
    if (!doc) {
        WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, CHAT_FLAGS, u"Failed to load file!");
        return false;
    }
    const uint32_t mapId = MissionClientContext() ? MissionClientContext()->GetMapId() : 0;
    TArray<HistPoint> sections[2];
    // The rows are the root's children (or the root itself when it is one).
    const bool rootIsRow = doc->Name() && !StrCmp(doc->Name(), u"Row");
    const unsigned rows = rootIsRow ? 1 : doc->ChildCount();
    for (uint32_t row = 0; row < rows; ++row) {
        const CXmlNode* node = rootIsRow ? doc : doc->GetChild(row);
        if (!node || !node->Name() || StrCmp(node->Name(), u"Row"))
            continue;
        const CXmlNode* name = node->FindChild(u"CharName");
        const CXmlNode* map = node->FindChild(u"MapID");
        const CXmlNode* data = node->FindChild(u"HistoryData");
        uint32_t rowMap = 0;
        if (!name || !map || !data || !name->Text() || StrCmp(name->Text(), charName ? charName : u"") ||
            !ParseUnsigned(map->Text(), &rowMap) || rowMap != mapId)
            continue;
        ParseRow(row, data->Text(), sections);
    }
    // The names and data point into the document, so it is freed only after the last row is
    // parsed; the points are copies.
    XmlDocFree(doc);

    auto* history = MemNew<History>(WldMemCategory());
    // The top bit keeps the id from being zero even if the counter wraps.
    history->id = s_nextId++ | 0x80000000u;
    MoveHistCounts found{};
    DebugInfoClient::CContext* debug = DebugInfoClientContext();
    for (unsigned s = 0; s < 2; ++s) {
        TArray<HistPoint>& points = sections[s];
        // Stable, so points with equal times keep their file order.
        std::stable_sort(points.begin(), points.end(),
                         [](const HistPoint& a, const HistPoint& b) { return a.time < b.time; });
        found.points[s] = points.Count();
        Segment* segment = nullptr;
        // Closes the open segment, if there is one. A single point draws no path but is still
        // stored, counted and given a marker.
        const auto finish = [&] {
            if (!segment)
                return;
            if (segment->positions.Count() > 1 && debug)
                debug->AddPath(segment->positions.Data(), segment->positions.Count(),
                               s == 0 ? (segment->flagged ? MOVE_HIST_COLOR_SERVER_FLAGGED : MOVE_HIST_COLOR_SERVER)
                                      : (segment->flagged ? MOVE_HIST_COLOR_CLIENT_FLAGGED : MOVE_HIST_COLOR_CLIENT),
                               PATH_WIDTH);
            history->segments[s].Add(segment);
            segment = nullptr;
        };
        for (unsigned i = 0; i < points.Count(); ++i) {
            if (segment && points[i].row != points[i - 1].row) {
                // A new row continues the segment only when it starts exactly one unit later:
                // after 500, 501 merges, while 500 or 502 starts a new segment. Gaps within a row
                // do not split it.
                if (points[i].time == points[i - 1].time + 1)
                    ++found.merges[s];
                else
                    finish();
            }
            if (!segment)
                segment = MemNew<Segment>(WldMemCategory());
            segment->times.Add(points[i].time);
            segment->positions.Add(points[i].position);
            segment->flagged = segment->flagged || points[i].flagged;
        }
        // No later point closes the last segment, so it is closed here.
        finish();
        found.segments[s] = history->segments[s].Count();
        for (const Segment* stored : history->segments[s]) {
            auto* marker = MemNew<Marker>(WldMemCategory(), Marker{history, stored, TimeGetFileTimeUtc()});
            history->markers.Add(marker);
            if (debug)
                debug->AddMovingShape(history->id, marker, MARKER_HEIGHT, MARKER_RADIUS,
                                      s == 0 ? MOVE_HIST_COLOR_SERVER : MOVE_HIST_COLOR_CLIENT, &MarkerPosition);
        }
    }
    s_histories.Add(history);
    if (debug)
        debug->SetMovingShapesShown(true);
    char16_t summary[200];
    StrPrintf(summary, 200,
              u"Server: %u points in %u segments (%u merges)\nClient: %u points in %u segments (%u merges)\n",
              found.points[0], found.segments[0], found.merges[0], found.points[1], found.segments[1],
              found.merges[1]);
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, CHAT_FLAGS, summary);
    if (counts)
        *counts = found;
    return true;
}

void MovementHistoryClearAll() {
    // The paths were added without a history id, so Destroy, which removes moving shapes by id,
    // does not reach them.
    if (DebugInfoClient::CContext* debug = DebugInfoClientContext())
        debug->ExpireTimedShapes();
    for (History* history : s_histories)
        Destroy(history);
    s_histories.Clear();
}

unsigned MovementHistoryCount() { return s_histories.Count(); }
