#include "app/launcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sys/stat.h>

#include "app/shell.h"
#include "platform/file_system.h"
#include "platform/program_version.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace {

constexpr int EXIT_FATAL = 3;
constexpr int EXIT_OUTPUT_ERROR = 4;
constexpr size_t MAX_KEY_SCRIPT_BYTES = size_t{1} << 20;

void reportFatal(const FatalRuntimeError& fatal) {
    std::fprintf(stderr, "quandometrix: %s\n", fatalErrorReport(fatal).c_str());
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
    std::unique_ptr<Platform> backEnd;
    try {
        backEnd = makeBackEnd(state->display);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "quandometrix: %s\n", e.what());
        return EXIT_USAGE;
    }
    state->platform = backEnd.get();
    std::optional<FatalRuntimeError> fatal;
    const int status = runSession(*state, fatal);
    backEnd.reset();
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

// The snapshot directory is made when it is missing; its parent must exist,
// so that a mistyped path is reported rather than built.
bool makeSnapshotDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    std::fprintf(stderr, "quandometrix: cannot make the snapshot directory %s: %s\n", path.c_str(),
                 error == EEXIST ? "a file of that name exists" : std::strerror(error));
    return false;
}

int runScripted(const LaunchOptions& options) {
    const FileText text = readFileUpTo(options.keysFile, MAX_KEY_SCRIPT_BYTES, FileKind::Any);
    if (text.truncated) {
        std::fprintf(stderr, "quandometrix: key script %s is larger than %zu MiB\n", options.keysFile.c_str(), MAX_KEY_SCRIPT_BYTES >> 20);
        return EXIT_USAGE;
    }
    if (text.error != PlatformError::None) {
        std::fprintf(stderr, "quandometrix: cannot read key script %s\n", options.keysFile.c_str());
        return EXIT_USAGE;
    }
    std::vector<ScriptEvent> script;
    try {
        script = parseKeyScript(text.text);
    } catch (const KeyScriptError& e) {
        std::fprintf(stderr, "quandometrix: %s: %s\n", options.keysFile.c_str(), e.what());
        return EXIT_USAGE;
    }
    if (!options.shotsDirectory.empty() && !makeSnapshotDirectory(options.shotsDirectory)) return EXIT_USAGE;
    return runOnBackEnd(options.adapter, [&](const PcDisplay& display) -> std::unique_ptr<Platform> {
        return std::make_unique<ScriptedBackend>(display, std::move(script), options.shotsDirectory);
    });
}

// The --help text: the usage, one line per option, the exit statuses and the manual page.
std::string launcherHelp() {
    return "QUANDOMETRIX - design and analysis of reflecting telescopes\n"
           "usage: quandometrix [--display=ega|ega-mono|hercules|cga|none] [--graphics=auto|sixel|kitty|mosaic]\n"
           "                    [--keys=FILE [--shots=DIR]] [--help] [--version]\n"
           "       quandometrix report [--format=text|json] [--spots=FILE.png [--display=ADAPTER]]\n"
           "                           [--layout=FILE.svg] DESIGN.qd\n"
           "\n"
           "  --display=ADAPTER  the display to emulate: ega (default), ega-mono, hercules, cga or none\n"
           "  --graphics=HOW     how plots reach the terminal: auto (default), sixel, kitty or mosaic\n"
           "  --keys=FILE        run a headless scripted session from the key script FILE\n"
           "  --shots=DIR        write the script's snapshots into DIR (created when missing)\n"
           "  --help             print this help and exit\n"
           "  --version          print the version and exit\n"
           "An option's value may also follow it as the next argument (--keys FILE).\n"
           "\n"
           "report prints every result of a design file without a terminal: the listing, the residual\n"
           "table, the spot sizes and the mirror footprints, as text or JSON; --spots also writes the\n"
           "spot diagram as a PNG, --layout the layout (Alt+L) as SVG. Exit status 0, 4 when the design\n"
           "does not trace, 2 for a bad option or a file that cannot be read or is not a design.\n"
           "\n"
           "Exit status: 0 after Quit or the end of a key script, 1 when no graphics mode is available,\n"
           "2 for a bad option, a bad key script or no terminal, 3 after a fatal run-time error or an unexpected\n"
           "one (out of memory), 4 when the output could not be written.\n"
           "\n"
           "The keys, the design files and the conventions are described in quandometrix(1).\n";
}

}  // namespace

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const bool takesValue = name == "--display" || name == "--graphics" || name == "--keys" || name == "--shots";
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (takesValue && i + 1 < args.size()) {
            value = args[++i];
        }
        if (takesValue && value.empty()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const bool hasValue = eq != std::string::npos || takesValue;
        if (name == "--help" && !hasValue) {
            options.showHelp = true;
        } else if (name == "--version" && !hasValue) {
            options.showVersion = true;
        } else if (name == "--display" && hasValue) {
            const auto adapter = displayAdapterNamed(value);
            if (!adapter) {
                error = unknownDisplayError(value);
                return std::nullopt;
            }
            options.adapter = *adapter;
        } else if (name == "--graphics" && hasValue) {
            if (!graphicsProtocolNamed(value)) {
                error = "unknown graphics '" + value + "' (auto, sixel, kitty or mosaic)";
                return std::nullopt;
            }
            options.graphics = value;
        } else if (name == "--keys" && hasValue) {
            options.keysFile = value;
        } else if (name == "--shots" && hasValue) {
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

namespace {

int launchChecked(const LaunchOptions& options) {
    if (options.showHelp) {
        std::cout << launcherHelp();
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

}  // namespace

int launch(const LaunchOptions& options) {
    int status = EXIT_FATAL;
    try {
        status = launchChecked(options);
    } catch (const std::exception& e) {
        // Out of memory or another failure that no command handles; the
        // unwinding has given the terminal back by now.
        std::fprintf(stderr, "quandometrix: ended by an unexpected error (%s); the design in memory was not saved\n", e.what());
    }
    // Output that never arrived (a full disk, a closed pipe) is a failure too.
    std::cout.flush();
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout) && std::fflush(stderr) == 0 &&
                         !std::ferror(stderr);
    return (written || status != 0) ? status : EXIT_OUTPUT_ERROR;
}
