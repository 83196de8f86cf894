// Reading HTTP responses: the program's message reader against http-parser
// on the same bytes. Both sides find the status, every header's name and
// value, and the body; the reader also keeps each value (its list of values,
// parameters on demand), http-parser hands out positions in the input.

#include "Services/InetMsg/InetMsg.h"

#include <benchmark/benchmark.h>
#include <http_parser.h>

#include <cstring>
#include <string>

namespace {

// Builds one response text before the clock runs and parses the same bytes whole in each
// iteration, once per side. Content-Length is written from the same number that sizes the body, so
// 4096 gives "Content-Length: 4096" and 4,096 bytes of 'b', and a parser finds the end of the
// message without a connection close. On the http-parser side the callbacks reach their
// PeerHeaders through parser->data, and its pointers lead into the text, which therefore has to
// outlive them.
std::string Response(size_t bodyBytes) {
    std::string text =
        "HTTP/1.1 200 OK\r\n"
        "Date: Mon, 12 Mar 2015 10:22:33 GMT\r\n"
        "Server: content-server/2.4\r\n"
        "Last-Modified: Sun, 11 Mar 2015 08:00:00 GMT\r\n"
        "ETag: \"5a3f-1b2c-4d5e6f\"\r\n"
        "Accept-Ranges: bytes\r\n"
        "Cache-Control: max-age=86400, public\r\n"
        "Content-Type: application/octet-stream\r\n"
        "X-Request-Id: 0f8b1c2d-3e4f-5a6b-7c8d-9e0f1a2b3c4d\r\n"
        "Connection: keep-alive\r\n"
        "Content-Length: " +
        std::to_string(bodyBytes) + "\r\n\r\n";
    text.append(bodyBytes, 'b');
    return text;
}

// Entries below count are complete name and value pairs; body is a running byte total, not a
// position.
struct PeerHeaders {
    const char* names[32];
    size_t nameLengths[32];
    const char* values[32];
    size_t valueLengths[32];
    unsigned count;
    size_t body;
    bool complete;
};

// Leaves count alone, so the value that follows lands at the same index. A nonzero return would
// make http-parser stop with an error.
int OnField(http_parser* parser, const char* at, size_t length) {
    auto* headers = static_cast<PeerHeaders*>(parser->data);
    if (headers->count < 32) {
        headers->names[headers->count] = at;
        headers->nameLengths[headers->count] = length;
    }
    return 0;
}

int OnValue(http_parser* parser, const char* at, size_t length) {
    auto* headers = static_cast<PeerHeaders*>(parser->data);
    // The same bound as for names: with 32 entries stored, count stays at 32 and later pairs are
    // dropped whole.
    if (headers->count < 32) {
        headers->values[headers->count] = at;
        headers->valueLengths[headers->count] = length;
        ++headers->count;
    }
    return 0;
}

int OnBody(http_parser* parser, const char*, size_t length) {
    // Adds rather than assigns, since http-parser may hand out a body in several pieces.
    static_cast<PeerHeaders*>(parser->data)->body += length;
    return 0;
}

int OnComplete(http_parser* parser) {
    static_cast<PeerHeaders*>(parser->data)->complete = true;
    return 0;
}

void ParseOwn(benchmark::State& state) {
    const std::string text = Response(static_cast<size_t>(state.range(0)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    CInetMsg* msg = InetMsgPoolGet();
    for (auto _ : state) {
        // One pooled message serves the whole run, so the reset is part of the timed work.
        msg->Reset();
        bool complete = false;
        uint32_t used = 0;
        msg->ParseStream(&complete, &used, bytes, static_cast<uint32_t>(text.size()));
        unsigned headers = 0;
        // Walking the list makes reaching every header part of the measurement.
        for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next)
            headers += entry->first ? 1 : 0;
        benchmark::DoNotOptimize(headers + msg->GetStatusCode() + msg->GetBodyLength() + complete);
    }
    InetMsgPoolPut(msg);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ParsePeer(benchmark::State& state) {
    const std::string text = Response(static_cast<size_t>(state.range(0)));
    http_parser_settings settings;
    http_parser_settings_init(&settings);
    settings.on_header_field = OnField;
    settings.on_header_value = OnValue;
    settings.on_body = OnBody;
    settings.on_message_complete = OnComplete;
    http_parser parser;
    PeerHeaders headers;
    for (auto _ : state) {
        // Clearing count is enough to discard the last iteration's pointers, as the arrays are
        // only filled from index 0 again.
        headers.count = 0;
        headers.body = 0;
        headers.complete = false;
        http_parser_init(&parser, HTTP_RESPONSE);
        parser.data = &headers;
        http_parser_execute(&parser, &settings, text.data(), text.size());
        benchmark::DoNotOptimize(headers.count + parser.status_code + headers.body + headers.complete);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

}  // namespace

// With 0 the head is measured alone, with 4096 a body is added; both sides need the same arguments
// to be comparable.
BENCHMARK(ParseOwn)->Name("InetMsg/ParseResponse/Vl")->Arg(0)->Arg(4096);
BENCHMARK(ParsePeer)->Name("InetMsg/ParseResponse/Peer")->Arg(0)->Arg(4096);
