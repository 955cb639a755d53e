#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether an option is followed by a value ("--out=FILE", "--out FILE") or stands alone ("--force").
enum class OptionValue { Required, None };

// One row of a command's option table: its name, how its value changes the
// command's options, and whether it takes a value. A flag's apply gets an empty value.
template <typename Options>
struct CommandOption {
    std::string_view name;
    bool (*apply)(Options& options, const std::string& value, std::string& error);
    OptionValue value = OptionValue::Required;
};

// How a command takes the words that are not options, and what it checks of an option.
template <typename Options, typename Row = CommandOption<Options>>
struct ArgumentRules {
    // How many words that do not start with "--" it takes; the next one is
    // refused as `extraWord` followed by the word in quotes.
    std::size_t maxWords = 0;
    std::string_view extraWord = "unknown option ";
    // Refuses an option before its value is read; nullptr refuses none.
    bool (*admits)(const Options& options, const Row& option, std::string& error) = nullptr;
    // Whether a refused value's message starts with the option's name.
    bool namesRefusedValue = false;
};

// The arguments besides the options: the words in order and the names of the options given.
struct ParsedArguments {
    std::vector<std::string> words;
    std::vector<std::string_view> given;
};

// Reads `args` against the option table into `options`. Nothing, with a
// one-line message in `error`, for an unknown option, an option without its
// value, a flag given one, a value that the option refuses, or a word too many.
template <typename Options, typename Row, std::size_t N>
std::optional<ParsedArguments> parseCommandOptions(const std::vector<std::string>& args, const Row (&table)[N],
                                                   const ArgumentRules<Options, Row>& rules, Options& options,
                                                   std::string& error) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            if (parsed.words.size() == rules.maxWords) {
                error = std::string(rules.extraWord) + "'" + arg + "'";
                return std::nullopt;
            }
            parsed.words.push_back(arg);
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const Row* option = nullptr;
        for (const Row& row : table)
            if (row.name == name) option = &row;
        const bool takesValue = option && option->value == OptionValue::Required;
        // A flag given a value is not that flag.
        if (!option || (!takesValue && eq != std::string::npos)) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (rules.admits && !rules.admits(options, *option, error)) return std::nullopt;
        std::string value;
        if (takesValue) {
            // The value follows the "=" or comes as the next argument.
            if (eq == std::string::npos && i + 1 == args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            value = eq == std::string::npos ? args[++i] : arg.substr(eq + 1);
            if (value.empty()) {
                error = name + " needs a value";
                return std::nullopt;
            }
        }
        if (!option->apply(options, value, error)) {
            if (rules.namesRefusedValue) error = name + ": " + error;
            return std::nullopt;
        }
        parsed.given.push_back(option->name);
    }
    return parsed;
}
