/*
 * Runs one command line and turns every way it can end into an exit status. runCommandLine picks
 * the program or a subcommand by the first word, runs it, and afterwards checks that the output
 * arrived. For the program itself the options are parsed through a table and lead to the help, the
 * version, a scripted session or a terminal session. Both kinds of session go through
 * runOnBackEnd, which owns the program state and the back end and destroys the back end before it
 * prints the last message.
 */
#include "app/launcher.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>
#include <sys/stat.h>

#include "app/command_options.h"
#include "app/new_command.h"
#include "app/optimize_command.h"
#include "app/report_command.h"
#include "app/shell.h"
#include "platform/file_system.h"
#include "platform/program_version.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace {

// 1 << 20 is 1048576 bytes. The message about a script that is too large shifts this back by 20 to
// print 1 MiB, so the limit should stay a whole number of MiB.
constexpr size_t MAX_KEY_SCRIPT_BYTES = size_t{1} << 20;

// Runs the program on a back end and maps the ways a session ends to exit
// statuses, each with the line for stderr that waits until the display is given back.
SessionEnded runSession(ProgramState& state) {
    try {
        // A normal return carries a status and no reason, so nothing is printed for it.
        return SessionEnded{runProgram(state)};
    } catch (const SessionEnded& ended) {
        // A session can also be ended from deep inside by throwing the same type that is returned
        // here. Exceptions not named here go on to runCommandLine.
        return ended;
    } catch (const FatalRuntimeError& error) {
        // The error may strike while a plot is on the screen, so the display is put back into text
        // mode first.
        state.display.setMode(PcDisplay::TEXT_MODE);
        return SessionEnded{EXIT_FATAL, fatalErrorReport(error)};
    }
}

// Runs a session on the back end that makeBackEnd builds over the state's
// display. The back end is gone, and the terminal given back, before the
// session's last line is printed.
template <typename MakeBackEnd>
int runOnBackEnd(const LaunchOptions& options, std::ostream& err, MakeBackEnd makeBackEnd) {
    // The state is declared before the back end, which is built over its display. Locals are
    // destroyed in reverse order, so on an exception too the back end goes first and never
    // outlives that display.
    auto state = std::make_unique<ProgramState>(options.adapter);
    state->units = options.wavelength.units;
    state->wavelength = designWavelength(options.wavelength);
    std::unique_ptr<Platform> backEnd;
    // Only the building of the back end is guarded here, so a runtime_error from the session
    // itself is not mistaken for a back end that cannot start.
    try {
        backEnd = makeBackEnd(state->display);
    } catch (const std::runtime_error& e) {
        err << "quandometrix: " << e.what() << "\n";
        return EXIT_USAGE;
    }
    // The state borrows this pointer and does not own it. After the reset below it dangles, so the
    // state must not be used for a session again.
    state->platform = backEnd.get();
    const SessionEnded end = runSession(*state);
    backEnd.reset();
    if (!end.reason.empty()) err << "quandometrix: " << end.reason << "\n";
    return end.status;
}

int runInTerminal(const LaunchOptions& options, std::ostream& err) {
    TerminalOptions terminal;
    // The option's text was checked during parsing; a name that gives no protocol here falls back
    // to Auto.
    terminal.graphics = graphicsProtocolNamed(options.graphics).value_or(GraphicsProtocol::Auto);
    return runOnBackEnd(options, err, [&](const PcDisplay& display) -> std::unique_ptr<Platform> {
        return std::make_unique<TerminalBackend>(display, terminal);
    });
}

// The snapshot directory is made when it is missing; its parent must exist,
// so that a mistyped path is reported rather than built.
bool makeSnapshotDirectory(const std::string& path, std::ostream& err) {
    // Making the directory first and asking about it only on failure leaves no gap in which
    // another process could create it between a check and the call.
    if (mkdir(path.c_str(), 0777) == 0) return true;
    // Saved at once, because the stat below may overwrite errno.
    const int error = errno;
    struct stat info {};
    // An existing directory is as good as a new one. stat follows symbolic links, so a link to a
    // directory is accepted as well.
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    err << "quandometrix: cannot make the snapshot directory " << path << ": "
        << (error == EEXIST ? "a file of that name exists" : std::strerror(error)) << "\n";
    return false;
}

// Reads and parses the whole script before the snapshot directory is made, so a bad script leaves
// no new directory behind.
int runScripted(const LaunchOptions& options, std::ostream& err) {
    const FileText text = readFileUpTo(options.keysFile, MAX_KEY_SCRIPT_BYTES, FileKind::Any);
    // Tested ahead of the general read error, so that an oversized script is reported with the
    // limit.
    if (text.truncated) {
        err << "quandometrix: key script " << options.keysFile << " is larger than " << (MAX_KEY_SCRIPT_BYTES >> 20)
            << " MiB\n";
        return EXIT_USAGE;
    }
    if (text.error != PlatformError::None) {
        err << "quandometrix: cannot read key script " << options.keysFile << "\n";
        return EXIT_USAGE;
    }
    std::vector<ScriptEvent> script;
    try {
        script = parseKeyScript(text.text);
    } catch (const KeyScriptError& e) {
        err << "quandometrix: " << options.keysFile << ": " << e.what() << "\n";
        return EXIT_USAGE;
    }
    if (!options.shotsDirectory.empty() && !makeSnapshotDirectory(options.shotsDirectory, err)) return EXIT_USAGE;
    return runOnBackEnd(options, err, [&](const PcDisplay& display) -> std::unique_ptr<Platform> {
        // The script is moved out of the enclosing function, so this maker may run only once;
        // runOnBackEnd calls it a single time.
        return std::make_unique<ScriptedBackend>(display, std::move(script), options.shotsDirectory);
    });
}

// The --help text: the usage, one line per option, the exit statuses and the manual page.
std::string launcherHelp() {
    // This text is kept by hand: a change to LAUNCH_OPTIONS, to a subcommand's options or to an
    // exit status has to be repeated here.
    return "QUANDOMETRIX - design and analysis of reflecting telescopes\n"
           "usage: quandometrix [--display=ega|ega-mono|hercules|cga|none] [--graphics=auto|sixel|kitty|mosaic]\n"
           "                    [--units=inch|mm] [--wavelength=NM] [--keys=FILE [--shots=DIR]]\n"
           "                    [--help] [--version]\n"
           "       quandometrix report [--format=text|json] [--spots=FILE.png [--display=ADAPTER]]\n"
           "                           [--layout=FILE.svg] [--psf=FILE.png] [--wavefront=FILE.png]\n"
           "                           [--mirror=SURFACE:DIAMETER,...] [--threads=N] [--units=inch|mm]\n"
           "                           [--wavelength=NM] DESIGN.qd\n"
           "       quandometrix new KIND --aperture=A --f-ratio=N [options] --out=FILE.qd [--force]\n"
           "       quandometrix optimize DESIGN.qd --vary=VAR[:MIN:MAX],... [--target=OPERAND=VALUE[@WEIGHT],...]\n"
           "                           [--clearance=MIN] [--starts=N] [--out=NEW.qd] [--format=text|json]\n"
           "\n"
           "  --display=ADAPTER  the display to emulate: ega (default), ega-mono, hercules, cga or none\n"
           "  --graphics=HOW     how plots reach the terminal: auto (default), sixel, kitty or mosaic\n"
           "  --units=UNIT       the unit of the designs' lengths: inch (default) or mm\n"
           "  --wavelength=NM    the wavelength of the Airy ring, LA'toler and the wavefront (Alt+W), in\n"
           "                     nanometres (default 0.000022 inch, 558.8 nm)\n"
           "  --keys=FILE        run a headless scripted session from the key script FILE\n"
           "  --shots=DIR        write the script's snapshots into DIR (created when missing)\n"
           "  --help             print this help and exit\n"
           "  --version          print the version and exit\n"
           "An option's value may also follow it as the next argument (--keys FILE).\n"
           "\n"
           "report prints every result of a design file without a terminal: the listing, the residual\n"
           "table, the spot sizes and the mirror footprints, as text or JSON; --spots also writes the\n"
           "spot diagram as a PNG, --layout the layout (Alt+L) as SVG, --psf each field point's image\n"
           "(log scale) and --wavefront its wavefront error in waves as PNGs, each file whole or none of them;\n"
           "--threads sets how many threads the report runs on (default every core; the figures are the same).\n"
           "Exit status 0, 4 when the design does not trace, 2 for a bad option, a file that cannot be\n"
           "read or is not a design, an output that names the design or another output's file, or a\n"
           "report or output file that cannot be written.\n"
           "\n"
           "new writes a starting design of a KIND (newtonian, cassegrain, ritchey-chretien, dall-kirkham,\n"
           "gregorian, herschelian, schiefspiegler) from its aperture and focal ratio; it never replaces a\n"
           "file unless --force is given. Exit status 0, 2 for a bad option or a design that cannot be made,\n"
           "4 when the design file cannot be written.\n"
           "\n"
           "optimize varies the values named by --vary (2.tilt, 3.separation, 1.conic, 1.radius, focus,\n"
           "focus.tilt; VAR=FACTOR*MASTER ties one to another) to bring the --target operands (the labels\n"
           "of the residual table, -field.LABEL, +field.LABEL, and per field point RMS.centre, RMS.-x ...\n"
           "spot radius, WFE.centre ... RMS wavefront in waves, Strehl.centre ... Strehl ratio) to their\n"
           "values, the RMS wavefront over the field points when none is given, and writes NEW.qd\n"
           "(DESIGN-opt.qd).\n"
           "Exit status 0 when it ran, 4 when the design does not trace or NEW.qd cannot be written, 2 for\n"
           "a bad option or a file that cannot be read or is not a design.\n"
           "\n"
           "Exit status: 0 after Quit or the end of a key script, 1 when no graphics mode is available,\n"
           "2 for a bad option, a bad key script or no terminal, 3 after a fatal run-time error or an unexpected\n"
           "one (out of memory), 4 when the output or a snapshot could not be written, 128 plus the number\n"
           "of a signal that ended the session.\n"
           "\n"
           "The keys, the design files and the conventions are described in quandometrix(1).\n";
}

}  // namespace

namespace {

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// CommandOption. Rows that name no OptionValue take a value by default. A repeated option runs its
// row again, so "--keys a --keys b" leaves b.
const CommandOption<LaunchOptions> LAUNCH_OPTIONS[] = {
    {"--help",
     [](LaunchOptions& options, const std::string&, std::string&) {
         // Only a note is made here and parsing goes on, so "--help --bogus" is still refused for
         // the second option.
         options.showHelp = true;
         return true;
     },
     OptionValue::None},
    {"--version",
     [](LaunchOptions& options, const std::string&, std::string&) {
         options.showVersion = true;
         return true;
     },
     OptionValue::None},
    {"--display",
     [](LaunchOptions& options, const std::string& value, std::string& error) {
         const auto adapter = displayAdapterNamed(value);
         if (!adapter) {
             error = unknownDisplayError(value);
             return false;
         }
         options.adapter = *adapter;
         return true;
     }},
    {"--graphics",
     [](LaunchOptions& options, const std::string& value, std::string& error) {
         // The name is only checked here and kept as text; runInTerminal looks it up again when it
         // needs the protocol.
         if (!graphicsProtocolNamed(value)) {
             error = "unknown graphics '" + value + "' (auto, sixel, kitty or mosaic)";
             return false;
         }
         options.graphics = value;
         return true;
     }},
    {"--units",
     [](LaunchOptions& options, const std::string& value, std::string& error) {
         // Units and wavelength are stored in one member, which runOnBackEnd passes to
         // designWavelength after all options have been read.
         return applyUnitsOption(options.wavelength, value, error);
     }},
    {"--wavelength",
     [](LaunchOptions& options, const std::string& value, std::string& error) {
         return applyWavelengthOption(options.wavelength, value, error);
     }},
    {"--keys",
     [](LaunchOptions& options, const std::string& value, std::string&) {
         // parseCommandOptions refuses an empty value before it gets here, so an empty keysFile
         // later means that the option was not given.
         options.keysFile = value;
         return true;
     }},
    {"--shots",
     [](LaunchOptions& options, const std::string& value, std::string&) {
         options.shotsDirectory = value;
         return true;
     }},
};

}  // namespace

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    // The default rules allow no plain words, so a stray "foo" fails with "unknown option 'foo'".
    if (!parseCommandOptions(args, LAUNCH_OPTIONS, ArgumentRules<LaunchOptions>{}, options, error)) return std::nullopt;
    // Checked after the loop because the two options may come in either order.
    if (!options.shotsDirectory.empty() && options.keysFile.empty()) {
        error = "--shots needs --keys";
        return std::nullopt;
    }
    return options;
}

namespace {

// The program itself: a session in the terminal or from a key script, or its help or version.
int runProgramCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<LaunchOptions> options = parseLaunchOptions(args, error);
    if (!options) {
        err << "quandometrix: " << error << " (see --help)\n";
        return EXIT_USAGE;
    }
    // Help wins over the version when both are given, and both are answered before the terminal
    // check, so they work when the output goes to a pipe.
    if (options->showHelp) {
        out << launcherHelp();
        return EXIT_OK;
    }
    if (options->showVersion) {
        out << "quandometrix " QUANDOMETRIX_VERSION "\n";
        return EXIT_OK;
    }
    // A scripted session needs no terminal and therefore branches off before the check for one.
    if (!options->keysFile.empty()) return runScripted(*options, err);
    if (!isInteractiveTerminal()) {
        err << "quandometrix: needs a terminal (or --keys=FILE for a scripted session)\n";
        return EXIT_USAGE;
    }
    return runInTerminal(*options, err);
}

// A command of the command line: the program itself, or a subcommand named
// by the first word, which gets the words after it.
struct Command {
    // Compared with the whole first word, so abbreviations do not match.
    std::string_view name;
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    int unwrittenOutputStatus;  // the status when its standard output does not arrive
};

// Kept apart from SUBCOMMANDS so that its empty name is never compared with an argument, and so
// that its address tells the program from a subcommand.
const Command PROGRAM = {"", runProgramCommand, EXIT_OUTPUT_ERROR};

// Report has its own status for lost output; the other two share the program's.
const Command SUBCOMMANDS[] = {
    {"report", runReportCommand, EXIT_REPORT_NOT_WRITTEN},
    {"new", runNewCommand, EXIT_OUTPUT_ERROR},
    {"optimize", runOptimizeCommand, EXIT_OUTPUT_ERROR},
};

// Only the first word can name a subcommand: "--units=mm report" goes to the program, which then
// refuses "report" as an unknown option. The result refers to one of the constants above, never to
// a copy, because the caller compares addresses.
const Command& commandFor(const std::vector<std::string>& args) {
    if (!args.empty()) {
        for (const Command& command : SUBCOMMANDS)
            if (args.front() == command.name) return command;
    }
    return PROGRAM;
}

}  // namespace

// The arguments must not include the program's own name, since the first one is taken as the
// possible subcommand.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& command = commandFor(args);
    // This value stands if the command throws, so the handlers below only have to print.
    int status = EXIT_FATAL;
    try {
        // A subcommand gets the words after its name. It was chosen by matching the first word, so
        // the list is not empty and begin() + 1 is valid.
        status = &command == &PROGRAM ? command.run(args, out, err)
                                      : command.run({args.begin() + 1, args.end()}, out, err);
    } catch (const std::exception& e) {
        // Out of memory or another failure that no command handles; the
        // unwinding has given the terminal back by now.
        err << "quandometrix: ended by an unexpected error (" << e.what() << "); the design in memory was not saved\n";
    } catch (...) {
        err << "quandometrix: ended by an unexpected error; the design in memory was not saved\n";
    }
    // Output that never arrived (a full disk, a closed pipe) is a failure too,
    // also of a report whose design did not trace, which is written all the same.
    const bool outWritten = static_cast<bool>(out.flush());
    // Only these two statuses give way; a command that failed for another reason keeps its own. A
    // report that ran well onto a full disk ends with EXIT_REPORT_NOT_WRITTEN in place of EXIT_OK.
    if (!outWritten && (status == EXIT_OK || status == EXIT_TRACE_FAILED)) {
        err << "quandometrix: cannot write the output\n";
        status = command.unwrittenOutputStatus;
    }
    // Lost messages change only a successful status, and nothing is printed because the stream for
    // messages is the one that failed.
    if (!err.flush() && status == EXIT_OK) status = command.unwrittenOutputStatus;
    return status;
}
