/*
 * Turns a command line into a starting design and saves it as a design file. The first argument
 * names the kind; the option table then says which options that kind takes, which it needs and how
 * each value is stored in NewOptions. Lengths stay as typed until the options have all been read,
 * and are then converted if millimetres were chosen. The file is written last, after the parsing,
 * the computation of the design and the check for an existing file have succeeded.
 */
#include "app/new_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "analysis/starting_designs.h"
#include "app/command_options.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace {

enum class Units { Inch, Millimetre };
constexpr double MILLIMETRES_PER_INCH = 25.4;

// What the command line asks for; lengths as typed, in `units`.
struct NewOptions {
    StartingDesignRequest request;
    Units units = Units::Inch;
    std::string kindName;  // as typed
    std::string outFile;
    bool force = false;
};

// Which kinds an option belongs to.
enum KindSet : unsigned {
    // Each kind is the bit at its enum value, so table entries can join kinds with | and ofKind
    // can shift the bit down to test it. A kind added to StartingDesignKind needs a bit here and a
    // place in EVERY_KIND, or even the common options are refused for it.
    NEWTONIAN = 1u << static_cast<unsigned>(StartingDesignKind::Newtonian),
    TWO_MIRROR = (1u << static_cast<unsigned>(StartingDesignKind::Cassegrain)) |
                 (1u << static_cast<unsigned>(StartingDesignKind::RitcheyChretien)) |
                 (1u << static_cast<unsigned>(StartingDesignKind::DallKirkham)) |
                 (1u << static_cast<unsigned>(StartingDesignKind::Gregorian)),
    HERSCHELIAN = 1u << static_cast<unsigned>(StartingDesignKind::Herschelian),
    SCHIEFSPIEGLER = 1u << static_cast<unsigned>(StartingDesignKind::Schiefspiegler),
    EVERY_KIND = NEWTONIAN | TWO_MIRROR | HERSCHELIAN | SCHIEFSPIEGLER,
};

bool ofKind(unsigned kinds, StartingDesignKind kind) { return (kinds >> static_cast<unsigned>(kind)) & 1u; }

// A finite number that is the whole of the text.
std::optional<double> numberOf(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and takes no leading space or plus sign. It stops at the first
    // character that does not fit, so the end test refuses "8in"; "inf" and "nan" do parse, and
    // isfinite refuses them.
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// One option: its name, the kinds that take it, whether a kind among them
// needs it, how its value changes the options, and whether it takes one.
struct NewOption {
    std::string_view name;
    unsigned kinds;
    unsigned requiredBy;
    bool (*apply)(NewOptions& options, const std::string& value, std::string& error);
    OptionValue value = OptionValue::Required;
};

// A number option stored into a field of the request.
template <auto Field>
bool setNumber(NewOptions& options, const std::string& value, std::string& error) {
    // The member pointer picks the field, so one body serves plain and optional numbers. Only the
    // form is checked here, not the range: startingDesign receives the value and answers with a
    // refusal when it can make no design.
    const std::optional<double> number = numberOf(value);
    if (!number) {
        error = "not a number: '" + value + "'";
        return false;
    }
    options.request.*Field = *number;
    return true;
}

// Missing options are looked for in this order, so the first one absent is the one reported. A
// kind may take an option without needing it: --primary-f-ratio is open to the schiefspiegler but
// required only of the two-mirror kinds.
const NewOption NEW_OPTIONS[] = {
    {"--aperture", EVERY_KIND, EVERY_KIND, setNumber<&StartingDesignRequest::aperture>},
    {"--f-ratio", EVERY_KIND, EVERY_KIND, setNumber<&StartingDesignRequest::focalRatio>},
    {"--primary-f-ratio", TWO_MIRROR | SCHIEFSPIEGLER, TWO_MIRROR, setNumber<&StartingDesignRequest::primaryFocalRatio>},
    {"--back-focus", TWO_MIRROR, TWO_MIRROR, setNumber<&StartingDesignRequest::backFocus>},
    {"--lit-field", NEWTONIAN, 0, setNumber<&StartingDesignRequest::litField>},
    {"--diagonal-to-focus", NEWTONIAN, 0, setNumber<&StartingDesignRequest::diagonalToFocus>},
    {"--tilt", HERSCHELIAN, HERSCHELIAN, setNumber<&StartingDesignRequest::tiltDeg>},
    {"--field", EVERY_KIND, 0, setNumber<&StartingDesignRequest::fieldAngleDeg>},
    {"--case", SCHIEFSPIEGLER, 0,
     [](NewOptions& options, const std::string& value, std::string& error) {
         if (value == "anastigmatic") {
             options.request.schiefspieglerCase = SchiefspieglerCase::Anastigmatic;
         } else if (value == "coma-free") {
             options.request.schiefspieglerCase = SchiefspieglerCase::ComaFree;
         } else {
             error = "unknown case '" + value + "' (anastigmatic or coma-free)";
             return false;
         }
         return true;
     }},
    {"--units", EVERY_KIND, 0,
     [](NewOptions& options, const std::string& value, std::string& error) {
         if (value == "inch") {
             options.units = Units::Inch;
         } else if (value == "mm") {
             options.units = Units::Millimetre;
         } else {
             error = "unknown units '" + value + "' (inch or mm)";
             return false;
         }
         return true;
     }},
    {"--out", EVERY_KIND, EVERY_KIND,
     [](NewOptions& options, const std::string& value, std::string&) {
         options.outFile = value;
         return true;
     }},
    {"--force", EVERY_KIND, 0,
     [](NewOptions& options, const std::string&, std::string&) {
         options.force = true;
         return true;
     },
     OptionValue::None},
};

// Handed to the option parser as a rule. It reads request.kind and kindName, so both must be set
// before the parsing starts.
bool kindTakes(const NewOptions& options, const NewOption& option, std::string& error) {
    if (ofKind(option.kinds, options.request.kind)) return true;
    error = std::string(option.name) + " is not an option of " + options.kindName;
    return false;
}

std::string kindNames() {
    return "newtonian, cassegrain, ritchey-chretien, dall-kirkham, gregorian, herschelian or schiefspiegler";
}

// The lengths of the request in inches, the design's unit.
void toInches(StartingDesignRequest& request) {
    // Only lengths are scaled; focal ratios and angles do not depend on the unit. An aperture of
    // 254 mm becomes 10. An optional length that was not given stays unset.
    const double f = 1 / MILLIMETRES_PER_INCH;
    request.aperture *= f;
    request.backFocus *= f;
    if (request.litField) *request.litField *= f;
    if (request.diagonalToFocus) *request.diagonalToFocus *= f;
}

std::optional<NewOptions> parseNewOptions(const std::vector<std::string>& args, std::string& error) {
    // An option in first place means that the kind was left out, so the message says that instead
    // of calling the option an unknown kind.
    if (args.empty() || args.front().starts_with("--")) {
        error = "no kind of design (" + kindNames() + ")";
        return std::nullopt;
    }
    const std::optional<StartingDesignKind> kind = startingDesignKind(args.front());
    if (!kind) {
        error = "unknown kind '" + args.front() + "' (" + kindNames() + ")";
        return std::nullopt;
    }
    NewOptions options;
    options.request.kind = *kind;
    options.kindName = args.front();
    const std::optional<ParsedArguments> parsed =
        parseCommandOptions({args.begin() + 1, args.end()}, NEW_OPTIONS,
                            ArgumentRules<NewOptions, NewOption>{0, "unexpected argument ", kindTakes, true}, options,
                            error);
    if (!parsed) return std::nullopt;
    const std::vector<std::string_view>& given = parsed->given;
    // Judged by which options were given, not by their values, so a default in the request cannot
    // pass for an answer. A cassegrain given an aperture and nothing else is told that it needs
    // --f-ratio.
    for (const NewOption& option : NEW_OPTIONS)
        if (ofKind(option.requiredBy, *kind) && std::find(given.begin(), given.end(), option.name) == given.end()) {
            error = args.front() + " needs " + std::string(option.name);
            return std::nullopt;
        }
    // Has to wait until here, because --units may come after the lengths it applies to.
    if (options.units == Units::Millimetre) toInches(options.request);
    // Written where Load finds it: the name with ".qd".
    if (!hasExtension(options.outFile, DESIGN_EXTENSION)) options.outFile += DESIGN_EXTENSION;
    return options;
}

}  // namespace

int runNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<NewOptions> options = parseNewOptions(args, error);
    if (!options) {
        err << "quandometrix new: " << error << "\n";
        return EXIT_USAGE;
    }
    const StartingDesign made = startingDesign(options->request);
    // Requirements that give no design end as a usage error before the disk is touched.
    if (!made.design) {
        err << "quandometrix new: " << made.refusal << "\n";
        return EXIT_USAGE;
    }
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing file. Only a definite not_found lets the write go ahead without --force; a status
    // that cannot be read has another type and is refused too. The name tested already has its
    // extension.
    if (!options->force && std::filesystem::symlink_status(options->outFile, ignored).type() != std::filesystem::file_type::not_found) {
        err << "quandometrix new: " << options->outFile << " exists (--force replaces it)\n";
        return EXIT_USAGE;
    }
    if (replaceFileAtomically(options->outFile, designFileText(*made.design)) != PlatformError::None) {
        err << "quandometrix new: cannot write " << options->outFile << "\n";
        return EXIT_OUTPUT_ERROR;
    }
    out << "Wrote " << options->outFile << "; quandometrix report " << options->outFile
        << " gives its figures, the mirrors' sizes among them.\n";
    return EXIT_OK;
}
