// The compressed-data codec against the coders a user would otherwise pick, on
// one generated corpus: decoding against zlib's inflate (level 6 data), and
// against LZ4 as a format of another kind, encoding against zlib levels 6 and
// 9 and against zlib tuned to the search this format's encoder must make, and
// the resumable decoder that
// archive reads use against the one-shot decoder on the same stream, and
// against its floor (the one-shot decoder plus the copies that decoding in
// windows forces). Each
// Vl/Peer pair gets its ratio
// of CPU time printed after the run (below 1: ours is faster); every run also
// reports its compression ratio `cratio` (uncompressed / compressed) and its
// speed over uncompressed bytes. The argument picks the corpus: 0 text-like,
// 1 repetitive, 2 mixed (text, repetitive runs and incompressible bytes).

#include "Services/Compress/CmpApi.h"
#include "Services/Compress/CmpDict2.h"
#include "tests/Support/CmpCorpus.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes& CmpBenchCorpus(int kind) {
    static std::map<int, Bytes> cache;
    Bytes& b = cache[kind];
    if (b.empty()) {
        switch (kind) {
            case 0:
                b = CmpTestText(4 << 20, 31);
                break;
            case 1:
                b = CmpTestRepetitive(4 << 20, 32);
                break;
            default: {
                b = CmpTestText(2 << 20, 33);
                const Bytes r = CmpTestRepetitive(1 << 20, 34);
                const Bytes x = CmpTestRandom(1 << 20, 35);
                b.insert(b.end(), r.begin(), r.end());
                b.insert(b.end(), x.begin(), x.end());
                break;
            }
        }
    }
    return b;
}

Bytes ZlibCompress(const Bytes& src, int level) {
    uLongf n = compressBound(src.size());
    Bytes out(n);
    if (compress2(out.data(), &n, src.data(), src.size(), level) != Z_OK)
        abort();
    out.resize(n);
    return out;
}

Bytes Lz4Compress(const Bytes& src) {
    Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(src.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(src.data()), reinterpret_cast<char*>(out.data()),
                                       static_cast<int>(src.size()), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

void CmpBenchFinish(benchmark::State& state, size_t plain, size_t packed) {
    state.SetBytesProcessed(static_cast<int64_t>(plain) * state.iterations());
    state.counters["cratio"] = static_cast<double>(plain) / static_cast<double>(packed);
}

void DecodeOwn(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    const Bytes packed = CmpTestCompress(src);
    Bytes out(src.size());
    for (auto _ : state) {
        if (!CmpDecompress(out.data(), static_cast<uint32_t>(out.size()), packed.data(),
                           static_cast<uint32_t>(packed.size()), nullptr, 0))
            abort();
    }
    CmpBenchFinish(state, src.size(), packed.size());
}

void DecodeInflate(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    const Bytes packed = ZlibCompress(src, 6);
    Bytes out(src.size());
    for (auto _ : state) {
        uLongf n = out.size();
        if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK || n != src.size())
            abort();
    }
    CmpBenchFinish(state, src.size(), packed.size());
}

void DecodeLz4(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    const Bytes packed = Lz4Compress(src);
    Bytes out(src.size());
    for (auto _ : state) {
        if (LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(packed.size()),
                                static_cast<int>(out.size())) != static_cast<int>(src.size()))
            abort();
    }
    CmpBenchFinish(state, src.size(), packed.size());
}

// The resumable decoder as an archive read drives it: 64 KiB pieces of input,
// 64 KiB output windows, each window copied out to the whole content.
void DecodeStreamed(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    const Bytes packed = CmpTestCompress(src);
    constexpr uint32_t PIECE = 65536;
    Bytes out(src.size());
    Bytes window(PIECE);
    auto decoder = std::make_unique<CmpDict2State>();
    for (auto _ : state) {
        decoder->totalUncompressedSize = static_cast<uint32_t>(src.size());
        CmpDict2Reset(decoder.get());
        size_t in = 0;
        size_t produced = 0;
        while (!CmpDict2IsDone(decoder.get())) {
            const size_t n = std::min<size_t>(PIECE, packed.size() - in);
            const bool final = in + n == packed.size();
            decoder->input = packed.data() + in;
            decoder->inputBytes = static_cast<uint32_t>(n);
            in += n;
            do {
                decoder->output = window.data();
                decoder->outputAvail = PIECE;
                if (!CmpDict2Decode(decoder.get(), final))
                    abort();
                const size_t got = PIECE - decoder->outputAvail;
                memcpy(out.data() + produced, window.data(), got);
                produced += got;
            } while (!decoder->outputAvail);
            if (final && !CmpDict2IsDone(decoder.get()))
                abort();
        }
    }
    CmpBenchFinish(state, src.size(), packed.size());
}

// The floor of the resumable decoder as an archive read drives it: the
// one-shot decoder, plus the copies that decoding in 64 KiB windows forces on
// the same content: the caller copies each window out to the whole content,
// and the decoder keeps the window's last 32 KiB as history for the next.
void DecodeOneShotWithWindowCopies(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    const Bytes packed = CmpTestCompress(src);
    constexpr size_t PIECE = 65536;
    Bytes decoded(src.size());
    Bytes out(src.size());
    Bytes history(CMP_DICT2_HISTORY);
    for (auto _ : state) {
        if (!CmpDecompress(decoded.data(), static_cast<uint32_t>(decoded.size()), packed.data(),
                           static_cast<uint32_t>(packed.size()), nullptr, 0))
            abort();
        for (size_t at = 0; at < decoded.size(); at += PIECE) {
            const size_t n = std::min(PIECE, decoded.size() - at);
            memcpy(out.data() + at, decoded.data() + at, n);
            const size_t kept = std::min<size_t>(n, CMP_DICT2_HISTORY);
            memcpy(history.data(), decoded.data() + at + n - kept, kept);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(history.data());
    }
    CmpBenchFinish(state, src.size(), packed.size());
}

void EncodeOwn(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    size_t packed = 0;
    for (auto _ : state)
        packed = CmpTestCompress(src).size();
    CmpBenchFinish(state, src.size(), packed);
}

// zlib made to search as hard as this format's encoder must: every chain up
// to 255 candidates, lazy matching at every position whatever the match, no
// stop short of the longest match. The floor that the encoder's rules set.
Bytes ZlibCompressSameEffort(const Bytes& src) {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK || deflateTune(&z, 258, 258, 258, 255) != Z_OK)
        abort();
    Bytes out(deflateBound(&z, src.size()));
    z.next_in = const_cast<Bytef*>(src.data());
    z.avail_in = static_cast<uInt>(src.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void EncodeZlibSameEffort(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    size_t packed = 0;
    for (auto _ : state)
        packed = ZlibCompressSameEffort(src).size();
    CmpBenchFinish(state, src.size(), packed);
}

template <int LEVEL>
void EncodeZlib(benchmark::State& state) {
    const Bytes& src = CmpBenchCorpus(static_cast<int>(state.range(0)));
    size_t packed = 0;
    for (auto _ : state)
        packed = ZlibCompress(src, LEVEL).size();
    CmpBenchFinish(state, src.size(), packed);
}

}  // namespace

BENCHMARK(DecodeOwn)->Name("Cmp/DecodeVsInflate6/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeInflate)->Name("Cmp/DecodeVsInflate6/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// LZ4 is another format (no entropy coding, larger output): a reference point,
// not a like-for-like peer; inflate is that.
BENCHMARK(DecodeOwn)->Name("Cmp/DecodeOtherFormatLz4/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeLz4)->Name("Cmp/DecodeOtherFormatLz4/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeStreamed)->Name("Cmp/StreamedVsOneShot/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOwn)->Name("Cmp/StreamedVsOneShot/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Ours again, against the one-shot decoder with the copies that windows force.
BENCHMARK(DecodeStreamed)->Name("Cmp/StreamedVsFloor/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOneShotWithWindowCopies)->Name("Cmp/StreamedVsFloor/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOwn)->Name("Cmp/EncodeVsZlib6/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeZlib<6>)->Name("Cmp/EncodeVsZlib6/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOwn)->Name("Cmp/EncodeVsZlib9/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeZlib<9>)->Name("Cmp/EncodeVsZlib9/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOwn)->Name("Cmp/EncodeVsZlibSameSearch/Vl")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeZlibSameEffort)->Name("Cmp/EncodeVsZlibSameSearch/Peer")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
