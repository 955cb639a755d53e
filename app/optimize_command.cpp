/*
 * Reads a design, varies chosen values of it to bring a merit down, writes the result to a design
 * file and reports in text or JSON. The items to vary and the targets are kept as strings until
 * the design has been read, because names such as focus depend on its surface count. The stages
 * before the run hand on an optional and share one error text, so the first failure becomes the
 * single message. During the run Ctrl+C sets a flag that the optimiser is given through
 * OptimiserRun.
 */
#include "app/optimize_command.h"


#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>

#include "analysis/optimiser.h"
#include "app/command_options.h"
#include "app/report_command.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace {

enum class OptimizeFormat { Text, Json };

// The command line as given; the variables need the design to be resolved.
struct OptimizeOptions {
    std::string designFile;
    // One string for each variable, not yet parsed. Their order becomes the order of the problem's
    // variables, and so of the rows in the report.
    std::vector<std::string> vary;
    std::vector<std::string> targets;
    std::optional<double> clearance;
    int starts = 1;
    std::string outFile;
    bool outGiven = false;  // the user named the output, even if it is the input
    OptimizeFormat format = OptimizeFormat::Text;
};

// Empty items are kept, so a stray comma is not passed over in silence: "2.tilt," gives "2.tilt"
// and "", and parseVariable refuses the empty name.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma is left, npos - start is still larger than the rest of the text, and
        // substr cuts it down to that rest.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// A whole decimal number, or nothing.
std::optional<double> numberIn(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so the end test passes "2.5" and refuses
    // "2.5mm". A number too large for a double comes back infinite and is refused as well.
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

const CommandOption<OptimizeOptions> OPTIMIZE_OPTIONS[] = {
    {"--vary",
     [](OptimizeOptions& options, const std::string& value, std::string&) {
         for (const std::string& item : splitList(value)) options.vary.push_back(item);
         return true;
     }},
    {"--target",
     [](OptimizeOptions& options, const std::string& value, std::string&) {
         for (const std::string& item : splitList(value)) options.targets.push_back(item);
         return true;
     }},
    {"--clearance",
     [](OptimizeOptions& options, const std::string& value, std::string& error) {
         options.clearance = numberIn(value);
         if (!options.clearance) error = "--clearance needs a length, not '" + value + "'";
         return options.clearance.has_value();
     }},
    {"--starts",
     [](OptimizeOptions& options, const std::string& value, std::string& error) {
         const std::optional<double> starts = numberIn(value);
         // The range is tested before the cast to int, which is undefined for a value that does
         // not fit. The comparison with floor refuses fractions such as 2.5.
         if (!starts || *starts < 1 || *starts > 100000 || *starts != std::floor(*starts)) {
             error = "--starts needs a whole number from 1 to 100000, not '" + value + "'";
             return false;
         }
         options.starts = static_cast<int>(*starts);
         return true;
     }},
    {"--out",
     [](OptimizeOptions& options, const std::string& value, std::string&) {
         options.outFile = value;
         // Recorded separately because parseOptimizeOptions puts a default name into outFile,
         // after which the two cases look alike.
         options.outGiven = true;
         return true;
     }},
    {"--format",
     [](OptimizeOptions& options, const std::string& value, std::string& error) {
         if (value == "text") {
             options.format = OptimizeFormat::Text;
         } else if (value == "json") {
             options.format = OptimizeFormat::Json;
         } else {
             error = "unknown format '" + value + "' (text or json)";
             return false;
         }
         return true;
     }},
};

std::optional<OptimizeOptions> parseOptimizeOptions(const std::vector<std::string>& args, std::string& error) {
    OptimizeOptions options;
    const std::optional<ParsedArguments> parsed = parseCommandOptions(
        args, OPTIMIZE_OPTIONS,
        ArgumentRules<OptimizeOptions>{1, "one design file only: "}, options, error);
    if (!parsed) return std::nullopt;
    if (parsed->words.empty()) {
        error = "no design file";
        return std::nullopt;
    }
    options.designFile = parsed->words.front();
    if (options.vary.empty()) {
        error = "nothing to vary (--vary=2.tilt,...)";
        return std::nullopt;
    }
    // The default puts -opt before the extension: both "scope.qd" and "scope" lead to
    // "scope-opt.qd".
    if (options.outFile.empty()) {
        const std::string& in = options.designFile;
        const std::string stem = hasExtension(in, DESIGN_EXTENSION) ? in.substr(0, in.size() - DESIGN_EXTENSION.size()) : in;
        options.outFile = stem + "-opt" + std::string(DESIGN_EXTENSION);
    }
    return options;
}

// Read in both directions, by variableNamed for a typed word and by variableName for a printed
// one, so a name in the report can be typed back.
constexpr std::pair<std::string_view, DesignValue> VALUE_WORDS[] = {
    {"radius", DesignValue::Radius},
    {"conic", DesignValue::ConicConstant},
    {"tilt", DesignValue::Tilt},
    {"separation", DesignValue::Separation},
};

// "2.tilt", "3.separation", "focus" (the focal surface's distance) or
// "focus.tilt" (its tilt).
std::optional<DesignVariable> variableNamed(const std::string& word, const OpticalDesign& design) {
    // With a surfaceCount of 4, focus is the separation of surface 3 and focus.tilt the tilt of
    // surface 4. "3.separation" then names the same variable as focus.
    if (word == "focus") return DesignVariable{DesignValue::Separation, design.surfaceCount - 1};
    if (word == "focus.tilt") return DesignVariable{DesignValue::Tilt, design.surfaceCount};
    const size_t dot = word.find('.');
    // The first character that is not a digit must be the dot, at index 1 or 2. The number
    // therefore has one or two digits and stoi can neither throw nor overflow: "12.tilt" passes,
    // "123.tilt" and "-1.tilt" do not. The number is not compared with the surface count here.
    if (dot == std::string::npos || dot == 0 || word.find_first_not_of("0123456789") != dot || dot > 2) return std::nullopt;
    const int surface = std::stoi(word.substr(0, dot));
    for (const auto& [name, value] : VALUE_WORDS)
        if (word.substr(dot + 1) == name) return DesignVariable{value, surface};
    return std::nullopt;
}

std::string variableName(DesignVariable variable, const OpticalDesign& design) {
    // The focus names are tried before the table, which would match these variables too. A
    // variable typed as "3.separation" in a design of four surfaces is therefore reported as
    // focus.
    if (variable == DesignVariable{DesignValue::Separation, design.surfaceCount - 1}) return "focus";
    if (variable == DesignVariable{DesignValue::Tilt, design.surfaceCount}) return "focus.tilt";
    for (const auto& [name, value] : VALUE_WORDS)
        if (value == variable.value) return std::to_string(variable.surface) + "." + std::string(name);
    return {};
}

// VAR, VAR:MIN:MAX, or VAR=FACTOR*MASTER for a tied variable.
std::optional<OptimiserVariable> parseVariable(const std::string& item, const OpticalDesign& design, std::string& error) {
    OptimiserVariable v;
    const size_t tie = item.find('=');
    const size_t colon = item.find(':');
    // npos is the largest size_t, so min picks the mark that comes first, or takes the whole item
    // when there is neither.
    const std::string name = item.substr(0, std::min(tie, colon));
    const std::optional<DesignVariable> variable = variableNamed(name, design);
    if (!variable) {
        error = "unknown variable '" + name + "' (N.radius, N.conic, N.tilt, N.separation, focus or focus.tilt)";
        return std::nullopt;
    }
    v.variable = *variable;
    if (tie != std::string::npos) {
        const std::string rule = item.substr(tie + 1);
        const size_t times = rule.find('*');
        // Without a '*' both parts stay empty, and one message covers each way a tie can be
        // malformed. "3.tilt=-0.5*2.tilt" gives the variable 3.tilt, the factor -0.5 and the
        // master 2.tilt.
        const std::optional<double> factor = times == std::string::npos ? std::nullopt : numberIn(rule.substr(0, times));
        const std::optional<DesignVariable> master =
            times == std::string::npos ? std::nullopt : variableNamed(rule.substr(times + 1), design);
        if (!factor || !master) {
            error = "a tie is written VAR=FACTOR*MASTER, not '" + item + "'";
            return std::nullopt;
        }
        v.factor = *factor;
        v.master = *master;
    } else if (colon != std::string::npos) {
        // "2.tilt:-5:5" leaves "-5:5" to split here, and "2.tilt::5" leaves an empty low side,
        // which means no minimum. The second colon is required, so "2.tilt:5" is refused instead
        // of being guessed to be one bound or the other. A third colon ends up in the high side
        // and fails there as a number.
        const std::string bounds = item.substr(colon + 1);
        const size_t second = bounds.find(':');
        const std::string low = bounds.substr(0, second);
        const std::string high = second == std::string::npos ? "" : bounds.substr(second + 1);
        if (second == std::string::npos || (!low.empty() && !numberIn(low)) || (!high.empty() && !numberIn(high))) {
            error = "bounds are written VAR:MIN:MAX (either may be empty), not '" + item + "'";
            return std::nullopt;
        }
        // An empty side gives nothing here and so leaves its bound unset; malformed text has been
        // refused above.
        v.minimum = numberIn(low);
        v.maximum = numberIn(high);
    }
    return v;
}

// OPERAND=VALUE or OPERAND=VALUE@WEIGHT.
std::optional<Operand> parseTarget(const std::string& item, std::string& error) {
    const size_t eq = item.find('=');
    // Searched for from the '=' onwards, so an '@' before it stays part of the operand's name.
    const size_t at = item.find('@', eq == std::string::npos ? 0 : eq);
    std::optional<Operand> operand = operandNamed(item.substr(0, eq));
    if (!operand) {
        error = "unknown operand '" + item.substr(0, eq) + "' (a label of the residual table, -field.LABEL, +field.LABEL, or RMS., WFE. or Strehl. before centre, -x, +x, -y or +y)";
        return std::nullopt;
    }
    // In "A=0.5@2" eq is 1 and at is 5, so three characters, "0.5", are the target. With no '@'
    // the count runs far past the end and substr stops at the end of the text.
    const std::optional<double> value = eq == std::string::npos ? std::nullopt : numberIn(item.substr(eq + 1, at - eq - 1));
    // A target without '@' weighs 1. An item with no '=' gets this far if its name is known, and
    // is refused just below for its missing value.
    const std::optional<double> weight = at == std::string::npos ? 1.0 : numberIn(item.substr(at + 1));
    if (!value || !weight || !(*weight > 0)) {
        error = "a target is written OPERAND=VALUE or OPERAND=VALUE@WEIGHT (a weight above 0), not '" + item + "'";
        return std::nullopt;
    }
    operand->target = *value;
    operand->weight = *weight;
    return operand;
}

// Resolves the typed items against the design and gives up at the first bad one. With no targets
// the operands stay empty, which is how the reports recognise the default merit. On success error
// is left empty, and runOptimizeCommand depends on that.
std::optional<OptimiserProblem> buildProblem(const OptimizeOptions& options, const OpticalDesign& design, std::string& error) {
    OptimiserProblem problem;
    for (const std::string& item : options.vary) {
        const std::optional<OptimiserVariable> v = parseVariable(item, design, error);
        if (!v) return std::nullopt;
        problem.variables.push_back(*v);
    }
    for (const std::string& item : options.targets) {
        const std::optional<Operand> o = parseTarget(item, error);
        if (!o) return std::nullopt;
        problem.operands.push_back(*o);
    }
    problem.minimumClearance = options.clearance;
    problem.starts = options.starts;
    // The answer is a message, and an empty one means that the problem can be run.
    error = problemViolation(design, problem);
    if (!error.empty()) return std::nullopt;
    // One variable with both bounds is enough to draw from; a single start needs none.
    const bool drawable = std::any_of(problem.variables.begin(), problem.variables.end(),
                                      [](const OptimiserVariable& v) { return v.minimum && v.maximum; });
    if (problem.starts > 1 && !drawable) {
        error = "--starts needs a variable with both bounds (VAR:MIN:MAX) to draw the starts from";
        return std::nullopt;
    }
    return problem;
}

// Ctrl+C during the run stops it with the best design found so far.
std::atomic<bool> interrupted{false};
// Little is allowed inside a signal handler, so this one only stores the flag. The flag sits at
// namespace scope because the handler is passed nothing but the signal number.
extern "C" void stopOnInterrupt(int) { interrupted.store(true); }

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // A value that rounds to zero is printed without its sign.
    std::string s = text;
    // With nine decimals -0.0000000001 prints as "-0.000000000", which holds no character outside
    // "-0.", so the sign is removed. "-0.5" contains a 5 and keeps its sign.
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
    return s;
}

std::string column(const std::string& text, size_t width) {
    // Aligns to the right. Text that fills the width or exceeds it is not cut but gets one space
    // after it, so that it cannot run into the next column.
    return text.size() >= width ? text + " " : std::string(width - text.size(), ' ') + text;
}

std::string leftColumn(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Holds references only, so the four objects must outlive it. Here design is the one read from the
// file, used for naming the variables; the improved design is inside result.
struct NamedResult {
    const OptimizeOptions& options;
    const OptimiserProblem& problem;
    const OptimiserResult& result;
    const OpticalDesign& design;
};

// What the merit was made of: the targets given, or the default.
std::string meritWords(const OptimiserProblem& problem) {
    return problem.operands.empty() ? "RMS wavefront over the field, waves" : "the targets given";
}

std::string optimizeText(const NamedResult& r) {
    std::string text;
    text += leftColumn("variable", 16) + column("before", 18) + column("after", 18) + "\n";
    // valuesBefore and valuesAfter are indexed like the problem's variables.
    for (size_t i = 0; i < r.problem.variables.size(); ++i) {
        const OptimiserVariable& v = r.problem.variables[i];
        std::string name = variableName(v.variable, r.design);
        if (v.master) name += " (tied)";
        text += leftColumn(name, 16) + column(fixed(r.result.valuesBefore[i], 9), 18) +
                column(fixed(r.result.valuesAfter[i], 9), 18) + "\n";
    }
    text += "\n" + leftColumn("operand", 16) + column("target", 12) + column("weight", 10) + column("before", 16) +
            column("after", 16) + "\n";
    // Goes through the result's operands, which share their index with the before and after
    // figures. The problem's own list is empty when no target was given.
    for (size_t k = 0; k < r.result.operands.size(); ++k) {
        const Operand& o = r.result.operands[k];
        text += leftColumn(operandName(o), 16) + column(fixed(o.target, 6), 12) + column(fixed(o.weight, 3), 10) +
                column(fixed(r.result.operandsBefore[k], 9), 16) + column(fixed(r.result.operandsAfter[k], 9), 16) + "\n";
    }
    // A clearance that is absent from the result becomes NAN, which fixed prints as a dash.
    if (r.problem.minimumClearance)
        text += leftColumn("clearance", 16) + column(fixed(*r.problem.minimumClearance, 6), 12) + column("min", 10) +
                column(fixed(r.result.clearanceBefore.value_or(NAN), 9), 16) +
                column(fixed(r.result.clearanceAfter.value_or(NAN), 9), 16) + "\n";
    // Strictly less, so an unchanged merit is reported as one that did not fall. The design is
    // written in either case.
    const bool fell = r.result.meritAfter < r.result.meritBefore;
    text += "\nmerit (" + meritWords(r.problem) + ") " + fixed(r.result.meritBefore, 9) + " before, " +
            fixed(r.result.meritAfter, 9) + " after " +
            std::to_string(r.result.iterationMerits.size()) + " iterations" +
            (r.problem.starts > 1 ? " of start " + std::to_string(r.result.bestStart + 1) + " of " +
                                        std::to_string(r.problem.starts)
                                  : "") +
            (fell ? ": the merit fell" : ": the merit did not fall") + (r.result.stopped ? " (stopped)" : "") + "\n";
    text += "written to " + r.options.outFile + "\n";
    return text;
}

nlohmann::ordered_json optimizeJson(const NamedResult& r) {
    // JSON has no NaN or infinity, so such a figure becomes null, the value of a
    // default-constructed json object.
    const auto number = [](double v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
    nlohmann::ordered_json json;
    json["design"] = r.options.designFile;
    json["out"] = r.options.outFile;
    json["variables"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < r.problem.variables.size(); ++i) {
        const OptimiserVariable& v = r.problem.variables[i];
        nlohmann::ordered_json item{{"name", variableName(v.variable, r.design)},
                                    {"before", r.result.valuesBefore[i]},
                                    {"after", r.result.valuesAfter[i]}};
        // Keys that do not apply are left out instead of being set to null, so a reader of the
        // JSON has to test for them. The factor appears only beside a master.
        if (v.minimum) item["min"] = *v.minimum;
        if (v.maximum) item["max"] = *v.maximum;
        if (v.master) {
            item["master"] = variableName(*v.master, r.design);
            item["factor"] = v.factor;
        }
        json["variables"].push_back(item);
    }
    // Made an array before the loop, so that an empty list prints as [] and not as null.
    json["operands"] = nlohmann::ordered_json::array();
    for (size_t k = 0; k < r.result.operands.size(); ++k) {
        const Operand& o = r.result.operands[k];
        json["operands"].push_back({{"name", operandName(o)},
                                    {"target", o.target},
                                    {"weight", o.weight},
                                    {"before", number(r.result.operandsBefore[k])},
                                    {"after", number(r.result.operandsAfter[k])}});
    }
    if (r.problem.minimumClearance)
        json["clearance"] = {{"min", *r.problem.minimumClearance},
                             {"before", number(r.result.clearanceBefore.value_or(NAN))},
                             {"after", number(r.result.clearanceAfter.value_or(NAN))}};
    json["merit"] = {{"used", r.problem.operands.empty() ? "rms_wavefront" : "targets"},
                     {"before", r.result.meritBefore},
                     {"after", r.result.meritAfter},
                     {"fell", r.result.meritAfter < r.result.meritBefore}};
    // The full list of merits, where the text report gives only its length.
    json["iterations"] = r.result.iterationMerits;
    json["starts"] = r.problem.starts;
    // bestStart counts from zero, while starts are shown to the user counting from one.
    json["best_start"] = r.result.bestStart + 1;
    json["evaluations"] = r.result.evaluations;
    json["stopped"] = r.result.stopped;
    return json;
}

}  // namespace

int runOptimizeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<OptimizeOptions> options = parseOptimizeOptions(args, error);
    FileIdentity designFile;
    // Each step runs only if the one before it gave a result, so error still holds the message of
    // the first failure when the check below prints it.
    const std::optional<OpticalDesign> design = options ? readDesign(options->designFile, designFile, error) : std::nullopt;
    const std::optional<OptimiserProblem> problem = design ? buildProblem(*options, *design, error) : std::nullopt;
    // Compares the identity of the files, not the spelling of their names. An output named with
    // --out skips the test, which lets the user replace the input on purpose.
    if (problem && !options->outGiven && fileIdentity(options->outFile) == designFile)
        error = options->outFile + " is the design file itself; name the output with --out";
    if (!problem || !error.empty()) {
        err << "quandometrix optimize: " << error << "\n";
        return EXIT_USAGE;
    }

    // On a terminal, a line that follows the run; Ctrl+C keeps the best so far.
    const bool progressLine = isatty(STDERR_FILENO) != 0;
    const auto began = std::chrono::steady_clock::now();
    OptimiserRun run;
    // The flag outlives a single call, so a stop left over from an earlier run is cleared. This
    // comes before the handler is installed, so that it cannot wipe out a fresh Ctrl+C.
    interrupted.store(false);
    run.stop = &interrupted;
    if (progressLine)
        run.progress = [&err, began](const OptimiserProgress& p) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            char line[128];
            // The carriage return goes back over the previous progress line, and the trailing
            // blanks cover what a slightly longer one would leave behind.
            std::snprintf(line, sizeof line, "\rstart %d  iteration %d  merit %.9g  %.1f s   ", p.start + 1, p.iteration,
                          p.merit, seconds);
            // Without a newline the text could sit in a buffer, hence the flush.
            err << line << std::flush;
        };
    struct sigaction stop {}, previous {};
    stop.sa_handler = stopOnInterrupt;
    sigemptyset(&stop.sa_mask);
    // The earlier handling of SIGINT is kept in previous and put back straight after the run, so
    // Ctrl+C while the file is being written acts as it did before the command.
    sigaction(SIGINT, &stop, &previous);
    const std::optional<OptimiserResult> result = optimiseDesign(*design, *problem, run);
    sigaction(SIGINT, &previous, nullptr);
    if (progressLine) err << "\n";
    // Returns ahead of the write, so a file already at the output path stays as it was.
    if (!result) {
        err << "quandometrix optimize: " << options->designFile << " does not trace; nothing was written\n";
        return EXIT_TRACE_FAILED;
    }

    // The file comes before the report, because the report says where the design was written. If
    // the write fails, out receives nothing.
    if (replaceFileAtomically(options->outFile, designFileText(result->design)) != PlatformError::None) {
        err << "quandometrix optimize: cannot write " << options->outFile << "\n";
        return EXIT_OUTPUT_ERROR;
    }
    const NamedResult named{*options, *problem, *result, *design};
    if (options->format == OptimizeFormat::Json)
        out << optimizeJson(named).dump(2) << "\n";
    else
        out << optimizeText(named);
    return EXIT_OK;
}
