#pragma once
// What vl2-ui-dump's forms share: the null device with the interface font,
// the record of what frames got, the printing of messages, frame tree and
// draw list after each step of a script, and input as the client context
// hands it over.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextSource.h"

class GrMaterial;
class CMsgLocalConn;
struct PropContext;

namespace uidump {

struct Got {
    uint32_t frameId;
    uint32_t msgId;
    std::string detail;  // the key, character or button of an input message
};
extern std::vector<Got> g_got;
// A material for plain coloured quads (model colour over white).
extern GrMaterial* g_material;
extern uint32_t g_tweenNow;
extern Coord2u g_client;

// Messages that every update or rebuild sends, left out of the listing.
bool Quiet(uint32_t msgId);
const char* MsgName(uint32_t msgId);
std::string Detail(uint32_t msgId, const void* in);
std::string Narrow(const char16_t* text);
std::string Rect(const Rect2f& r);

// One update and render, then the messages, the tree and the draw list.
void Step(const char* what);
// The pieces of art the frame and its children drew (the controls' record).
void PrintArt(uint32_t frameId);

// modifiers: the frame system's modifier word (2 Ctrl, 4 Shift).
void Mouse(unsigned eventId, uint32_t button, Coord2f ui, uint32_t modifiers = 0);
void MoveTo(Coord2f ui);
void Key(unsigned eventId, uint32_t code);
void Type(char16_t c);
void Press(uint32_t code);

// The string records of language 0 a form shows, by text id, published as
// the text engine's source.
struct TextEntry {
    uint32_t id;
    const char16_t* text;
};
class CTextTable {
public:
    void Publish(const TextEntry* entries, size_t count);

private:
    std::vector<TArray<uint8_t>> m_records;
    std::vector<const uint8_t*> m_table;
    CTextMemorySource m_source;
};

// Opens the null device, loads the font and starts the frame system; false
// (with the reason on stderr) when it cannot.
bool Start();
void Stop();

// The character client on a property context of its own, its game channel
// a local connection that takes the server's bytes (the game peer's
// messages, as the forms that show what the server tells feed them); with
// items, the item context and its messages too.
class CLocalCharClient {
public:
    CLocalCharClient();
    ~CLocalCharClient();
    bool Start(bool items = false);
    // The contexts and the game channel's messages without the local
    // connection: for a form whose server bytes come over a socket.
    void StartContexts(bool items = false);
    void Stop();
    bool Feed(const std::string& messages);

private:
    PropContext* m_previous = nullptr;
    PropContext* m_prop = nullptr;
    std::unique_ptr<CMsgLocalConn> m_conn;
};

}  // namespace uidump
