// What the terminal back end sends for a finished spot diagram, as sixel,
// kitty and braille mosaic, whole and for a graphics-bar highlight move, and
// for a text-bar highlight move: bytes (counter "bytes") and encoding time.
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

constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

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

auto imageEncoder(GraphicsProtocol protocol) {
    return [protocol] { return ImageScreen(protocol, CELL_WIDTH, CELL_HEIGHT); };
}
size_t sendImage(ImageScreen& images, const PcDisplay& screen) { return images.update(screen).size(); }
FrameWriter textEncoder() { return FrameWriter{}; }
size_t sendMosaic(FrameWriter& writer, const PcDisplay& screen) {
    return writer.update(mosaicFrame(screen, 80, 25)).size();
}
size_t sendText(FrameWriter& writer, const PcDisplay& screen) {
    return writer.update(textScreenFrame(screen, 80, 25)).size();
}

void BM_SixelFrame(benchmark::State& bench) {
    wholeFrame(bench, shot("plot"), imageEncoder(GraphicsProtocol::Sixel), sendImage);
}
void BM_KittyFrame(benchmark::State& bench) {
    wholeFrame(bench, shot("plot"), imageEncoder(GraphicsProtocol::Kitty), sendImage);
}
void BM_MosaicFrame(benchmark::State& bench) { wholeFrame(bench, shot("plot"), textEncoder, sendMosaic); }
void BM_SixelBarRedraw(benchmark::State& bench) {
    alternatingFrames(bench, shot("plot"), shot("bar"), imageEncoder(GraphicsProtocol::Sixel), sendImage);
}
void BM_KittyBarRedraw(benchmark::State& bench) {
    alternatingFrames(bench, shot("plot"), shot("bar"), imageEncoder(GraphicsProtocol::Kitty), sendImage);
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

BENCHMARK(BM_SixelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosaicFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixelBarRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyBarRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosaicBarRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextScreenFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBarHighlightMove)->Unit(benchmark::kMillisecond);
