#pragma once
// The words the report's formats give a trace failure.
#include <string_view>

#include "analysis/residual_table.h"

// The words of a failure: its kind and the step of the table where it stopped.
std::string_view failureKindName(TraceFailureKind kind);
std::string_view residualStepName(ResidualStep step);
