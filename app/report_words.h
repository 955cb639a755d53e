#pragma once
// The words the report's formats give a trace failure and the field points.
#include <string_view>

#include "analysis/residual_table.h"
#include "trace/ray_trace.h"

// The words of a failure: its kind and the step of the table where it stopped.
std::string_view failureKindName(TraceFailureKind kind);
std::string_view residualStepName(ResidualStep step);

// The report's names of the spot diagram's five spots: "centre", "-x", "+x",
// "-y" for the y field (the plot's lower spot) and "+y" for its mirror image
// (the upper spot).
std::string_view spotFieldLabel(FieldPoint field);
