// What the terminal back end sends for a finished spot diagram, as sixel,
// kitty and braille mosaic, whole and for a graphics-bar highlight move, and
// for a text-bar highlight move: bytes (counter "bytes") and encoding time.
// The image encoders run at the cell sizes of xterm (6x13), kitty (9x18) and
// mlterm (10x19), the arguments of each benchmark.
#include <benchmark/benchmark.h>

#include "app/shell.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/braille_mosaic.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/image_screen.h"
#include "platform/terminal/text_screen.h"

namespace {

// New: a paraboloid of radius 96 and a focal plane tilted 3 degrees, 48.002
// behind it; field 0.25 degrees, aperture 6; Help and Left in the text bar, then
// Plot and Right in the graphics bar.
const char* SCRIPT = "N2<Enter>96<Enter>1<Enter><Enter><Enter><Enter>3<Enter>48.002<Enter>.25<Enter>6<Enter>"
                     "H<shot help><Left><shot helpLeft>P<shot plot><Right><shot bar>";

const PcDisplay& shot(const char* name) {
    static const auto backEnd = [] {
        auto state = std::make_unique<ProgramState>(DisplayAdapter::Ega);
        auto scripted = std::make_unique<ScriptedBackend>(state->display, parseKeyScript(SCRIPT));
        state->platform = scripted.get();
        try {
            runProgram(*state);
        } catch (const SessionEnded&) {
        }
        return scripted;
    }();
    return backEnd->snapshot(name);
}

// A whole frame from a fresh encoder: makeEncoder builds one, send encodes a
// screen with it and returns the bytes it would write.
template <typename MakeEncoder, typename Send>
void wholeFrame(benchmark::State& bench, const PcDisplay& screen, MakeEncoder makeEncoder, Send send) {
    size_t bytes = 0;
    for (auto _ : bench) {
        auto encoder = makeEncoder();
        bytes = send(encoder, screen);
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

// The update between two screens that differ a little, alternately one and the other.
template <typename MakeEncoder, typename Send>
void alternatingFrames(benchmark::State& bench, const PcDisplay& from, const PcDisplay& to, MakeEncoder makeEncoder,
                       Send send) {
    auto encoder = makeEncoder();
    send(encoder, from);
    size_t bytes = 0;
    bool toSecond = true;
    for (auto _ : bench) {
        bytes = send(encoder, toSecond ? to : from);
        toSecond = !toSecond;
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

// A graphics screen as an image: the cells around it (row 25 as text), then the image.
struct ImageEncoder {
    FrameWriter writer;
    ImageScreen images;
};
auto imageEncoder(GraphicsProtocol protocol, const benchmark::State& bench) {
    const int cellWidth = static_cast<int>(bench.range(0));
    const int cellHeight = static_cast<int>(bench.range(1));
    return [=] { return ImageEncoder{FrameWriter{}, ImageScreen(protocol, cellWidth, cellHeight)}; };
}
size_t sendImage(ImageEncoder& encoder, const PcDisplay& screen) {
    return imageScreenUpdate(encoder.writer, encoder.images, screen, 80, 25).size();
}
FrameWriter textEncoder() { return FrameWriter{}; }
size_t sendMosaic(FrameWriter& writer, const PcDisplay& screen) {
    return writer.update(mosaicFrame(screen, 80, 25)).size();
}
size_t sendText(FrameWriter& writer, const PcDisplay& screen) {
    return writer.update(textScreenFrame(screen, 80, 25)).size();
}

void BM_SixelFrame(benchmark::State& bench) {
    wholeFrame(bench, shot("plot"), imageEncoder(GraphicsProtocol::Sixel, bench), sendImage);
}
void BM_KittyFrame(benchmark::State& bench) {
    wholeFrame(bench, shot("plot"), imageEncoder(GraphicsProtocol::Kitty, bench), sendImage);
}
void BM_MosaicFrame(benchmark::State& bench) { wholeFrame(bench, shot("plot"), textEncoder, sendMosaic); }
void BM_SixelBarRedraw(benchmark::State& bench) {
    alternatingFrames(bench, shot("plot"), shot("bar"), imageEncoder(GraphicsProtocol::Sixel, bench), sendImage);
}
void BM_KittyBarRedraw(benchmark::State& bench) {
    alternatingFrames(bench, shot("plot"), shot("bar"), imageEncoder(GraphicsProtocol::Kitty, bench), sendImage);
}
void BM_MosaicBarRedraw(benchmark::State& bench) {
    alternatingFrames(bench, shot("plot"), shot("bar"), textEncoder, sendMosaic);
}
void BM_TextScreenFrame(benchmark::State& bench) { wholeFrame(bench, shot("help"), textEncoder, sendText); }
// The text bar's highlight moving between Help and Save under the help screen.
void BM_TextBarHighlightMove(benchmark::State& bench) {
    alternatingFrames(bench, shot("helpLeft"), shot("help"), textEncoder, sendText);
}

}  // namespace

BENCHMARK(BM_SixelFrame)->Args({6, 13})->Args({9, 18})->Args({10, 19})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyFrame)->Args({6, 13})->Args({9, 18})->Args({10, 19})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosaicFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixelBarRedraw)->Args({6, 13})->Args({9, 18})->Args({10, 19})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyBarRedraw)->Args({6, 13})->Args({9, 18})->Args({10, 19})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosaicBarRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextScreenFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBarHighlightMove)->Unit(benchmark::kMillisecond);
