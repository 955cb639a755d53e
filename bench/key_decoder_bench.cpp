// A long paste through the key decoder, fed in the pieces a terminal read
// gives and decoded as it comes: the time per byte stays the same as the
// paste grows (the complexity fit should say O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/key_decoder.h"

namespace {

void BM_KeyDecoderLongPaste(benchmark::State& bench) {
    const long bytes = bench.range(0);
    const std::string chunk(4096, 'z');
    for (auto _ : bench) {
        KeyDecoder decoder;
        decoder.feed("\x1b[200~");
        long keys = 0;
        for (long fed = 0; fed < bytes; fed += static_cast<long>(chunk.size())) {
            decoder.feed(chunk);
            // Most of each piece is decoded before the next arrives, as when
            // the program reads faster than it takes keys.
            for (int i = 0; i < 3000 && decoder.next(false); ++i) ++keys;
        }
        decoder.feed("\x1b[201~");
        while (decoder.next(false)) ++keys;
        benchmark::DoNotOptimize(keys);
    }
    bench.SetBytesProcessed(bench.iterations() * bytes);
    bench.SetComplexityN(bytes);
}
BENCHMARK(BM_KeyDecoderLongPaste)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);

}  // namespace
