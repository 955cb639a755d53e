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

void imageFrame(benchmark::State& bench, GraphicsProtocol protocol) {
    const PcDisplay& plot = shot("plot");
    size_t bytes = 0;
    for (auto _ : bench) {
        ImageScreen images(protocol, CELL_WIDTH, CELL_HEIGHT);
        bytes = images.update(plot).size();
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

void imageBarRedraw(benchmark::State& bench, GraphicsProtocol protocol) {
    const PcDisplay& plot = shot("plot");
    const PcDisplay& bar = shot("bar");
    ImageScreen images(protocol, CELL_WIDTH, CELL_HEIGHT);
    images.update(plot);
    size_t bytes = 0;
    bool toBar = true;
    for (auto _ : bench) {
        bytes = images.update(toBar ? bar : plot).size();
        toBar = !toBar;
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SixelFrame(benchmark::State& bench) { imageFrame(bench, GraphicsProtocol::Sixel); }
void BM_KittyFrame(benchmark::State& bench) { imageFrame(bench, GraphicsProtocol::Kitty); }
void BM_SixelBarRedraw(benchmark::State& bench) { imageBarRedraw(bench, GraphicsProtocol::Sixel); }
void BM_KittyBarRedraw(benchmark::State& bench) { imageBarRedraw(bench, GraphicsProtocol::Kitty); }

void BM_MosaicFrame(benchmark::State& bench) {
    const PcDisplay& plot = shot("plot");
    size_t bytes = 0;
    for (auto _ : bench) {
        FrameWriter writer;
        bytes = writer.update(mosaicFrame(plot, 80, 25)).size();
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

void BM_MosaicBarRedraw(benchmark::State& bench) {
    const PcDisplay& plot = shot("plot");
    const PcDisplay& bar = shot("bar");
    FrameWriter writer;
    writer.update(mosaicFrame(plot, 80, 25));
    size_t bytes = 0;
    bool toBar = true;
    for (auto _ : bench) {
        bytes = writer.update(mosaicFrame(toBar ? bar : plot, 80, 25)).size();
        toBar = !toBar;
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

void BM_TextScreenFrame(benchmark::State& bench) {
    const PcDisplay& help = shot("help");
    size_t bytes = 0;
    for (auto _ : bench) {
        FrameWriter writer;
        bytes = writer.update(textScreenFrame(help, 80, 25)).size();
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

// The text bar's highlight moving between Help and Save under the help screen.
void BM_TextBarHighlightMove(benchmark::State& bench) {
    const PcDisplay& text = shot("helpLeft");
    const PcDisplay& help = shot("help");
    FrameWriter writer;
    writer.update(textScreenFrame(text, 80, 25));
    size_t bytes = 0;
    bool toHelp = true;
    for (auto _ : bench) {
        bytes = writer.update(textScreenFrame(toHelp ? help : text, 80, 25)).size();
        toHelp = !toHelp;
        benchmark::DoNotOptimize(bytes);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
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
