#pragma once

#include "model/ParamTable.h"

#include <string>

namespace karun
{
// Text the host shows for a value of a parameter table row, in UTF-8.
std::string formatParamText(const ParamSpec& paramRow, float value);
} // namespace karun
