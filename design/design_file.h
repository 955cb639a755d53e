#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "design/optical_design.h"
#include "platform/error_numbers.h"
#include "platform/file_system.h"

// The text of a design file: lines ended by CR LF, every number in the free
// format, the stored values in the signed convention of the trace.
std::string designFileText(const OpticalDesign& design);

// The most that Load reads of a file. A file of 18 surfaces holds about
// 3 KB; a larger file than this is not a design file, however it starts.
constexpr size_t MAX_DESIGN_FILE_BYTES = size_t{1} << 20;

// Why a text is not a design file: the line (from 1; 0 for the file as a
// whole) and what is wrong there, naming the value, e.g. "the tilt of
// surface 2 is not a number: 4..5".
struct DesignFileProblem {
    int line = 0;
    std::string what;
};

// Reads a design file's text into a new design that starts as a copy of
// `previous` (entries the file does not hold keep their values), with every
// entered value and display copy derived. Nothing when the text is not a
// design: it ends early, an item is not a number, the count does not round
// to 1..18, a direction sign is not +1 or -1, or a value or its display copy
// is not finite; `problem`, when given, then says where and why. A file that
// ends early is placed at its first line that does not hold the numbers that
// Save writes there.
std::optional<OpticalDesign> parseDesignFile(std::string_view text, const OpticalDesign& previous,
                                             DesignFileProblem* problem = nullptr);

// The extension of design files.
constexpr std::string_view DESIGN_EXTENSION = ".qd";

// What Load says of a file that parseDesignFile refuses.
constexpr std::string_view NOT_A_DESIGN_FILE = "Not a valid design file";

// A design file read from the disk.
struct DesignFileRead {
    PlatformError error = PlatformError::None;  // the file's error condition (platform/file_system.h)
    std::optional<OpticalDesign> design;  // nothing after an error or when the text is not a design
    DesignFileProblem problem;  // why a file that was read is not a design
    FileIdentity file;          // the file that was read, whichever case its extension has
};

// Reads the design file stem + ".qd" (in another case of the extension when
// that one is missing) into a design that starts from `previous`; a file
// longer than MAX_DESIGN_FILE_BYTES is not a design.
DesignFileRead readDesignFile(const std::string& stem, const OpticalDesign& previous);
