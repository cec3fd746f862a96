#pragma once

#include "model/Preset.h"

#include <string>
#include <vector>

namespace karun
{
// The 100 built-in presets, in program order: 13 category runs, each opened by its template.
// factoryBank() is the process's one copy, read-only; buildFactoryBank() a copy of it.
const std::vector<Preset>& factoryBank();
std::vector<Preset> buildFactoryBank();

// Program `index` (clamped to 0..99) exactly as the bank holds it, without building the other 99.
Preset buildFactoryPreset(int index);

// Defaults with the category's base sound written over them; defaults alone for an unknown category.
ParamValues makeTemplate(const std::string& category);

// One value of the bank's data, under the id the parameter table gives it.
struct BankCell
{
    const char* id;
    float value;
};

// What is wrong with `cells` against the parameter table, one line each, prefixed with `where`: an unknown
// id, a value outside its row's range or between the steps of a switch, an id written twice.
std::vector<std::string> cellProblems(const std::string& where, const std::vector<BankCell>& cells);

// cellProblems() over every template column and every preset's overrides, plus a category without a
// template; empty when the bank is sound. A debug build checks it when the bank is built.
std::vector<std::string> factoryBankProblems();
} // namespace karun
