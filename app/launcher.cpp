#include "app/launcher.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "app/shell.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace {

constexpr int EXIT_FATAL = 3;

void reportFatal(const FatalRuntimeError& fatal) {
    std::fprintf(stderr, "quandometrix: fatal run-time error %d; the design in memory was not saved\n", fatal.number);
}

// Runs the program on a back end and maps the ways a session ends to exit
// statuses. The fatal report is printed by the caller once the display is given back.
int runSession(ProgramState& state, std::optional<FatalRuntimeError>& fatal) {
    try {
        return runProgram(state);
    } catch (const SessionEnded& ended) {
        return ended.status;
    } catch (const FatalRuntimeError& error) {
        state.display.setMode(PcDisplay::TEXT_MODE);
        fatal = error;
        return EXIT_FATAL;
    }
}

// Runs a session on the back end that makeBackEnd builds over the state's
// display. The back end is gone, and the terminal given back, before a fatal
// report is printed.
template <typename MakeBackEnd>
int runOnBackEnd(DisplayAdapter adapter, MakeBackEnd makeBackEnd) {
    auto state = std::make_unique<ProgramState>(adapter);
    std::optional<FatalRuntimeError> fatal;
    int status = 0;
    try {
        std::unique_ptr<Platform> backEnd = makeBackEnd(state->display);
        state->platform = backEnd.get();
        status = runSession(*state, fatal);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "quandometrix: %s\n", e.what());
        return EXIT_USAGE;
    }
    if (fatal) reportFatal(*fatal);
    return status;
}

int runInTerminal(const LaunchOptions& options) {
    TerminalOptions terminal;
    terminal.graphics = graphicsProtocolNamed(options.graphics).value_or(GraphicsProtocol::Auto);
    return runOnBackEnd(options.adapter, [&](const PcDisplay& display) -> std::unique_ptr<Platform> {
        return std::make_unique<TerminalBackend>(display, terminal);
    });
}

int runScripted(const LaunchOptions& options) {
    std::ifstream in(options.keysFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quandometrix: cannot read key script %s\n", options.keysFile.c_str());
        return EXIT_USAGE;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ScriptEvent> script;
    try {
        script = parseKeyScript(text.str());
    } catch (const KeyScriptError& e) {
        std::fprintf(stderr, "quandometrix: %s: %s\n", options.keysFile.c_str(), e.what());
        return EXIT_USAGE;
    }
    struct stat info {};
    if (!options.shotsDirectory.empty() &&
        (stat(options.shotsDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        std::fprintf(stderr, "quandometrix: snapshot directory %s does not exist\n", options.shotsDirectory.c_str());
        return EXIT_USAGE;
    }
    return runOnBackEnd(options.adapter, [&](const PcDisplay& display) -> std::unique_ptr<Platform> {
        return std::make_unique<ScriptedBackend>(display, std::move(script), options.shotsDirectory);
    });
}

}  // namespace

std::optional<DisplayAdapter> displayAdapterNamed(const std::string& name, std::string& error) {
    if (name == "ega") return DisplayAdapter::Ega;
    if (name == "ega-mono") return DisplayAdapter::EgaMono;
    if (name == "hercules") return DisplayAdapter::Hercules;
    if (name == "cga") return DisplayAdapter::Cga;
    if (name == "none") return DisplayAdapter::None;
    error = "unknown display '" + name + "' (ega, ega-mono, hercules, cga or none)";
    return std::nullopt;
}

std::string launcherUsage() {
    return "usage: quandometrix [--display=ega|ega-mono|hercules|cga|none] [--graphics=auto|sixel|kitty|mosaic]\n"
           "                    [--keys=FILE [--shots=DIR]] [--help] [--version]\n"
           "       quandometrix report [--format=text|json] [--spots=FILE.png [--display=MODE]] DESIGN.qd\n";
}

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        const bool hasValue = eq != std::string::npos;
        if (name == "--help" && !hasValue) {
            options.showHelp = true;
        } else if (name == "--version" && !hasValue) {
            options.showVersion = true;
        } else if (name == "--display" && hasValue) {
            const auto adapter = displayAdapterNamed(value, error);
            if (!adapter) return std::nullopt;
            options.adapter = *adapter;
        } else if (name == "--graphics" && hasValue) {
            if (!graphicsProtocolNamed(value)) {
                error = "unknown graphics '" + value + "' (auto, sixel, kitty or mosaic)";
                return std::nullopt;
            }
            options.graphics = value;
        } else if (name == "--keys" && hasValue && !value.empty()) {
            options.keysFile = value;
        } else if (name == "--shots" && hasValue && !value.empty()) {
            options.shotsDirectory = value;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (!options.shotsDirectory.empty() && options.keysFile.empty()) {
        error = "--shots needs --keys";
        return std::nullopt;
    }
    return options;
}

int launch(const LaunchOptions& options) {
    if (options.showHelp) {
        std::cout << "QUANDOMETRIX - design and analysis of reflecting telescopes\n" << launcherUsage();
        return 0;
    }
    if (options.showVersion) {
        std::cout << "quandometrix " QUANDOMETRIX_VERSION "\n";
        return 0;
    }
    if (!options.keysFile.empty()) return runScripted(options);
    if (!isInteractiveTerminal()) {
        std::fprintf(stderr, "quandometrix: needs a terminal (or --keys=FILE for a scripted session)\n");
        return EXIT_USAGE;
    }
    return runInTerminal(options);
}
