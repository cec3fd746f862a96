/*
 * Turns two constant tables into the factory presets: a grid with a row per parameter id and a
 * column per category, and a list of presets that name a category and the cells they change. A
 * preset starts from the parameter defaults, takes its category's column and then its own
 * overrides, with both tables written through one function that looks up the id and clamps the
 * value. A separate check reads the same tables raw and reports bad cells as text. The finished
 * bank is built on first use and then shared, in the order of the preset list.
 */
#include "model/FactoryBank.h"

#include "model/ParamTable.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

namespace karun
{
namespace
{
// Template columns, in bank order.
constexpr const char* kCategories[] = { "HARD TECHNO", "SCHRANZ", "INDUSTRIAL", "RUMBLE", "PEAK TIME", "ACID", "BERLIN",
                                        "MINIMAL",     "DETROIT", "HARDGROOVE", "GABBER", "MELODIC",   "LO-FI" };
// The width of every template row follows from this count. A new category therefore needs a new
// cell in each row, kKeep where the default should stand: C++ fills a cell left out at the end of
// a row with 0, which compiles and counts as a real value, not as "keep".
constexpr std::size_t kNumCategories = sizeof(kCategories) / sizeof(kCategories[0]);

// A template cell that leaves its id at the default.
constexpr float kKeep = std::numeric_limits<float>::quiet_NaN();

// One parameter across all categories. Only position ties a cell to its category: value[3] belongs
// to kCategories[3], so the l1_tune row gives RUMBLE 42. Moving a name in kCategories without
// moving its column in every row would hand categories each other's sounds, and no check here
// would notice as long as the values stay in range.
struct TemplateRow
{
    // Matched against the parameter table by text at run time, so a misspelt id still compiles.
    // write() then drops the whole row, and factoryBankProblems() reports it for each column that
    // holds a number.
    const char* id;
    // Raw values in the parameter's own units, not normalised ones: 4200 for l3_tune, 3 for
    // od_mode. A 0 is a value like any other and replaces the default; only NaN, spelled kKeep,
    // leaves the default alone.
    float value[kNumCategories];
};

// One preset as data. Its position in kFactoryEntries is the index buildFactoryPreset() takes, so
// inserting or reordering entries shifts the index of those behind them. The overrides need only
// hold what differs from the template.
struct FactoryEntry
{
    // Serves twice: it picks the template column and becomes the preset's own category text. It
    // has to match a name in kCategories exactly, including case, spaces and hyphens.
    const char* category;
    const char* name;
    // The list refers to its cells and doesn't own them. Here the cells live as long as the
    // namespace-scope table they are written in; a copy of an entry shares them, so don't let a
    // copy outlive the table or fill an entry from a temporary list.
    std::initializer_list<BankCell> overrides; // empty: the template alone
};

// clang-format off
const TemplateRow kTemplateRows[] = {
    // id            HARD T  SCHRANZ INDUSTR RUMBLE  PEAK T  ACID    BERLIN  MINIMAL DETROIT HARDGR  GABBER  MELODIC LO-FI
    { "l1_tune",     {     46,     50,     44,     42,     52,     48,     44,     55,     48,     54,     58,     45,     50 } },
    { "l1_penv",     {     26,     30,     24,     24,     24,     26,     22,     20,     22,     24,     36,     18,     24 } },
    { "l1_ptime",    {     28,     22,     34,     30,     35,     26,     40,     18,     32,     24,     30,     45,     28 } },
    { "l1_decay",    {   0.5f,  0.38f,   0.7f,  0.45f,  0.45f,  0.42f,   0.8f,  0.28f,   0.6f,  0.35f,   0.5f,   0.9f,  0.45f } },
    { "l1_drive",    {  0.55f,   0.8f,   0.6f,   0.4f,   0.3f,   0.5f,   0.3f,   0.1f,   0.2f,  0.45f,      1,  0.15f,  0.35f } },
    { "l1_phase",    {     90,     90,     60,     90,     90,     90,     90,     90,     90,     90,     90,     90,     90 } },
    { "l1_vol",      {   0.9f,  0.95f,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,      1,  kKeep,  kKeep } },
    { "l2_tune",     {    160,    200,    140,    130,    170,    220,    140,    190,    150,    180,    240,    150,    170 } },
    { "l2_penv",     {     28,     32,     26,  kKeep,  kKeep,     24,  kKeep,  kKeep,  kKeep,  kKeep,     36,  kKeep,  kKeep } },
    { "l2_ptime",    {      8,      7,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep } },
    { "l2_decay",    {  0.08f,  0.07f,   0.1f,  0.07f,  0.08f,  0.09f,  0.09f,  0.04f,  0.08f,  0.07f,  0.12f,  0.07f,  0.08f } },
    { "l2_drive",    {   0.5f,   0.8f,  0.65f,   0.4f,  0.35f,   0.6f,   0.3f,  0.15f,  0.25f,   0.5f,      1,  0.15f,   0.4f } },
    { "l2_vol",      {   0.6f,   0.7f,   0.6f,   0.5f,  0.55f,   0.7f,  0.45f,   0.4f,  0.45f,  0.65f,   0.8f,  0.35f,  0.55f } },
    { "l3_tune",     {   4200,   5500,   3200,   3000,   4500,   5000,   3000,   6000,   3600,   5200,   4800,   3800,   3000 } },
    { "l3_decay",    {  0.01f, 0.012f,  0.02f, 0.008f,  0.01f,  0.01f, 0.012f, 0.006f,  0.01f, 0.009f, 0.015f, 0.008f, 0.012f } },
    { "l3_color",    {  0.55f,  0.75f,  0.35f,   0.4f,  0.45f,   0.6f,   0.3f,   0.6f,   0.4f,  0.65f,   0.7f,   0.3f,   0.2f } },
    { "l3_drive",    {   0.3f,   0.6f,   0.5f,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  0.35f,   0.7f,  kKeep,  kKeep } },
    { "l3_vol",      {   0.4f,   0.5f,   0.4f,  0.25f,  0.35f,  0.35f,  0.25f,   0.3f,  0.25f,  0.45f,  0.45f,   0.2f,  0.35f } },
    { "od_mode",     {      0,      3,      1,      0,      0,      2,      0,      0,      0,      1,      3,      0,      2 } },
    { "od_drive",    {  0.55f,  0.75f,   0.7f,   0.4f,   0.3f,   0.6f,   0.3f,   0.1f,  0.25f,  0.45f,  0.95f,  0.15f,   0.5f } },
    { "od_tone",     {  0.55f,  0.65f,   0.5f,  0.45f,   0.6f,   0.6f,  0.45f,   0.6f,   0.4f,   0.6f,   0.7f,   0.5f,  0.45f } },
    { "od_mix",      {   0.6f,   0.8f,   0.7f,   0.5f,  0.35f,   0.6f,   0.4f,   0.2f,   0.3f,   0.5f,      1,  0.25f,   0.5f } },
    { "od_clip",     {  kKeep,      1,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,      1,  kKeep,  kKeep } },
    { "rb_decay",    {   0.6f,   0.5f,  0.75f,  0.75f,  0.55f,   0.5f,   0.8f,   0.4f,   0.6f,   0.5f,  kKeep,   0.7f,  kKeep } },
    { "rb_lowpass",  {    160,    200,    220,    140,    170,    180,    200,    160,    180,    180,  kKeep,    120,  kKeep } },
    { "rb_duck",     {  0.75f,   0.8f,  0.75f,  0.85f,   0.8f,   0.8f,  0.75f,   0.8f,   0.7f,   0.8f,  kKeep,   0.8f,  kKeep } },
    { "rb_amount",   {  0.25f,   0.1f,  0.45f,   0.7f,  0.15f,  0.12f,  0.35f,      0,   0.2f,   0.1f,  kKeep,   0.2f,  kKeep } },
    { "bc_crush",    {  kKeep,   0.1f,  0.35f,  kKeep,  kKeep,      0,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  0.55f } },
    { "bc_rate",     {  kKeep,  48000,  16000,  kKeep,  kKeep,  48000,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,   8000 } },
    { "bc_cutoff",   {  kKeep,  20000,   9000,  kKeep,  kKeep,   3500,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,   6000 } },
    { "bc_reso",     {  kKeep,   0.1f,   0.3f,  kKeep,  kKeep,  0.55f,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  0.25f } },
    { "bc_softclip", {  kKeep,      1,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,  kKeep,      1,  kKeep,  kKeep } },
    { "st_width",    {  kKeep,  kKeep,   0.3f,  kKeep,  kKeep,   0.2f,   0.2f,  kKeep,  0.35f,  kKeep,  kKeep,   0.3f,  kKeep } },
    { "st_time",     {  kKeep,  kKeep,    180,  kKeep,  kKeep,    190,    300,  kKeep,    375,  kKeep,  kKeep,    450,  kKeep } },
    { "st_feedback", {  kKeep,  kKeep,   0.4f,  kKeep,  kKeep,  0.35f,   0.3f,  kKeep,  0.45f,  kKeep,  kKeep,   0.3f,  kKeep } },
    { "st_wet",      {  kKeep,  kKeep,   0.1f,  kKeep,  kKeep,  0.08f,      0,  kKeep,  0.18f,  kKeep,  kKeep,  0.05f,  kKeep } },
    { "eq_low",      {      2,      1,      2,      3,   1.5f,      1,      2,   0.5f,      1,      1,      0,   1.5f,      2 } },
    { "eq_lowmid",   {     -2,     -1,     -1,     -2,  -1.5f,      0,     -2,     -1,     -1,     -1,      1,  -1.5f,     -1 } },
    { "eq_highmid",  {   1.5f,      3,      2,   0.5f,      2,   2.5f,      0,      1,   0.5f,   2.5f,      3,      0,      1 } },
    { "eq_high",     {      0,      1,     -1,     -1,   0.5f,   0.5f,     -1,      1,     -2,      1,      0,      1,     -2 } },
    { "cp_thresh",   {     -8,    -12,    -14,    -12,    -10,    -12,    -12,     -8,    -10,    -14,    -14,    -10,    -12 } },
    { "cp_ratio",    {      4,      5,      5,      4,      3,      4,      3,   2.5f,      3,      5,      6,   2.5f,      4 } },
    { "cp_attack",   {     10,      6,      8,     12,     10,      6,     15,     12,     15,      5,      3,     20,     10 } },
    { "cp_release",  {    120,     90,    150,    160,    120,    100,    180,    100,    150,     90,     80,    200,    120 } },
    { "cp_makeup",   {      2,      3,      3,      3,      2,      3,      2,   1.5f,      2,   3.5f,      4,      2,      3 } },
    { "lm_ceiling",  {  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.3f,  -0.5f,  -0.3f,  -0.3f } },
    { "lm_release",  {     60,     40,     70,     80,     60,     50,     80,     50,     70,     45,     40,     90,     60 } },
    { "lm_drive",    {      2,      4,      3,      2,      1,      2,      1,      0,   0.5f,      2,      6,      0,      1 } },
    { "master",      {     -1,  -1.5f,  -1.5f,  -1.5f,     -1,  -1.5f,     -1,     -1,     -1,  -1.5f,     -2,     -1,  -1.5f } },
};


// Each preset: its template, then its overrides in order (a later write of an id wins).
const FactoryEntry kFactoryEntries[] = {
    { "HARD TECHNO", "WAREHOUSE HAMMER", {} },
    { "HARD TECHNO", "BUNKER PRESSURE", {
        { "l1_tune", 44 }, { "l1_decay", 0.6f }, { "l1_penv", 28 }, { "l1_ptime", 30 }, { "l1_drive", 0.65f },
        { "rb_amount", 0.4f }, { "rb_decay", 0.7f }, { "rb_lowpass", 150 }, { "rb_duck", 0.8f },
    } },
    { "HARD TECHNO", "STEEL TOE", {
        { "od_mode", 1 }, { "od_drive", 0.6f }, { "od_tone", 0.65f }, { "od_mix", 0.65f },
        { "l3_tune", 5200 }, { "l3_decay", 0.01f }, { "l3_color", 0.7f }, { "l3_vol", 0.5f },
    } },
    { "HARD TECHNO", "TUNNEL VISION", {
        { "l1_tune", 42 }, { "l1_decay", 0.7f }, { "l1_penv", 22 }, { "l1_ptime", 36 }, { "l1_drive", 0.5f },
        { "st_width", 0.2f }, { "st_time", 333 }, { "st_feedback", 0.35f }, { "st_wet", 0.06f },
    } },
    { "HARD TECHNO", "FAST FORWARD 150", {
        { "l1_tune", 50 }, { "l1_decay", 0.34f }, { "l1_penv", 30 }, { "l1_ptime", 20 }, { "l1_drive", 0.6f },
        { "l2_tune", 190 }, { "l2_decay", 0.06f }, { "l2_vol", 0.7f }, { "l2_drive", 0.6f },
    } },
    { "HARD TECHNO", "CONCRETE FLOOR", {
        { "od_mode", 0 }, { "od_drive", 0.7f }, { "od_tone", 0.5f }, { "od_mix", 0.7f },
        { "eq_low", 3 }, { "eq_lowmid", -3 }, { "eq_highmid", 1 }, { "eq_high", -1 },
    } },
    { "SCHRANZ", "ACID PEAK SLAMMER", {
        { "od_mode", 3 }, { "od_drive", 0.85f }, { "od_tone", 0.7f }, { "od_mix", 0.85f },
        { "bc_crush", 0.15f }, { "bc_rate", 48000 }, { "bc_cutoff", 4200 }, { "bc_reso", 0.6f },
        { "l2_tune", 230 }, { "l2_decay", 0.08f }, { "l2_vol", 0.8f }, { "l2_drive", 0.85f },
    } },
    { "SCHRANZ", "SCHLAGWERK", {} },
    { "SCHRANZ", "METAL TOOL", {
        { "od_mode", 1 }, { "od_drive", 0.8f }, { "od_tone", 0.75f }, { "od_mix", 0.85f },
        { "l3_tune", 7000 }, { "l3_decay", 0.01f }, { "l3_color", 0.85f }, { "l3_vol", 0.55f },
    } },
    { "SCHRANZ", "HAMBURG NIGHTS", {
        { "l1_tune", 48 }, { "l1_decay", 0.42f }, { "l1_penv", 28 }, { "l1_ptime", 24 }, { "l1_drive", 0.75f },
        { "rb_amount", 0.2f }, { "rb_decay", 0.6f }, { "rb_lowpass", 180 }, { "rb_duck", 0.8f },
    } },
    { "SCHRANZ", "LOOP DESTROYER", {
        { "bc_crush", 0.3f }, { "bc_rate", 20000 }, { "bc_cutoff", 12000 }, { "bc_reso", 0.3f },
        { "od_mode", 3 }, { "od_drive", 0.9f }, { "od_tone", 0.6f }, { "od_mix", 0.9f },
    } },
    { "SCHRANZ", "BRUTAL BOUNCE", {
        { "l1_tune", 54 }, { "l1_decay", 0.3f }, { "l1_penv", 34 }, { "l1_ptime", 18 }, { "l1_drive", 0.85f },
        { "l2_tune", 250 }, { "l2_decay", 0.06f }, { "l2_vol", 0.75f }, { "l2_drive", 0.8f },
    } },
    { "SCHRANZ", "SHOCK THERAPY", {
        { "l3_tune", 6200 }, { "l3_decay", 0.016f }, { "l3_color", 0.9f }, { "l3_vol", 0.6f }, { "l3_drive", 0.8f },
    } },
    { "SCHRANZ", "RAW CUTTER", {
        { "od_mode", 1 }, { "od_drive", 0.7f }, { "od_tone", 0.8f }, { "od_mix", 0.75f },
        { "eq_low", 0 }, { "eq_lowmid", -2 }, { "eq_highmid", 4 }, { "eq_high", 2 },
    } },
    { "SCHRANZ", "TOOL TIME 155", {
        { "l1_tune", 52 }, { "l1_decay", 0.33f }, { "l1_penv", 30 }, { "l1_ptime", 20 }, { "l1_drive", 0.8f },
        { "cp_thresh", -18 }, { "cp_ratio", 8 }, { "cp_attack", 4 }, { "cp_release", 70 }, { "cp_makeup", 5 },
    } },
    { "SCHRANZ", "CHAINSAW KICK", {
        { "od_mode", 3 }, { "od_drive", 1 }, { "od_tone", 0.75f }, { "od_mix", 0.9f },
        { "bc_crush", 0.2f }, { "bc_rate", 24000 }, { "bc_cutoff", 20000 }, { "bc_reso", 0.1f },
    } },
    { "INDUSTRIAL", "FACTORY FLOOR", {} },
    { "INDUSTRIAL", "RUSTED PIPE", {
        { "bc_crush", 0.45f }, { "bc_rate", 11000 }, { "bc_cutoff", 7000 }, { "bc_reso", 0.45f },
    } },
    { "INDUSTRIAL", "PRESS MACHINE", {
        { "l1_tune", 40 }, { "l1_decay", 0.8f }, { "l1_penv", 26 }, { "l1_ptime", 38 }, { "l1_drive", 0.7f },
        { "rb_amount", 0.55f }, { "rb_decay", 0.8f }, { "rb_lowpass", 200 }, { "rb_duck", 0.8f },
    } },
    { "INDUSTRIAL", "SPARK GENERATOR", {
        { "l3_tune", 8000 }, { "l3_decay", 0.02f }, { "l3_color", 0.8f }, { "l3_vol", 0.5f }, { "l3_drive", 0.7f },
    } },
    { "INDUSTRIAL", "BLACK SMOKE", {
        { "od_mode", 3 }, { "od_drive", 0.7f }, { "od_tone", 0.4f }, { "od_mix", 0.7f },
        { "eq_low", 3 }, { "eq_lowmid", -2 }, { "eq_highmid", 0 }, { "eq_high", -3 },
    } },
    { "INDUSTRIAL", "IRON LUNG", {
        { "st_width", 0.45f }, { "st_time", 240 }, { "st_feedback", 0.5f }, { "st_wet", 0.15f },
    } },
    { "INDUSTRIAL", "SIGNAL LOSS", {
        { "bc_crush", 0.6f }, { "bc_rate", 6000 }, { "bc_cutoff", 5000 }, { "bc_reso", 0.5f },
    } },
    { "INDUSTRIAL", "BOLT GUN", {
        { "l1_tune", 50 }, { "l1_decay", 0.4f }, { "l1_penv", 32 }, { "l1_ptime", 18 }, { "l1_drive", 0.8f },
        { "l2_tune", 200 }, { "l2_decay", 0.05f }, { "l2_vol", 0.7f }, { "l2_drive", 0.8f },
    } },
    { "INDUSTRIAL", "ASSEMBLY LINE", {
        { "od_mode", 1 }, { "od_drive", 0.55f }, { "od_tone", 0.6f }, { "od_mix", 0.6f },
        { "rb_amount", 0.3f }, { "rb_decay", 0.6f }, { "rb_lowpass", 250 }, { "rb_duck", 0.7f },
    } },
    { "INDUSTRIAL", "POWER STATION", {
        { "l1_tune", 43 }, { "l1_decay", 0.9f }, { "l1_penv", 20 }, { "l1_ptime", 45 }, { "l1_drive", 0.55f },
        { "lm_ceiling", -0.3f }, { "lm_release", 90 }, { "lm_drive", 4 },
    } },
    { "RUMBLE", "DEEP RUMBLE", {} },
    { "RUMBLE", "SUBTERRANEAN", {
        { "rb_amount", 0.85f }, { "rb_decay", 0.85f }, { "rb_lowpass", 110 }, { "rb_duck", 0.9f },
        { "l1_tune", 40 }, { "l1_decay", 0.4f }, { "l1_penv", 22 }, { "l1_ptime", 30 }, { "l1_drive", 0.35f },
    } },
    { "RUMBLE", "THUNDER ROLL", {
        { "rb_amount", 0.75f }, { "rb_decay", 0.7f }, { "rb_lowpass", 220 }, { "rb_duck", 0.8f },
        { "od_mode", 0 }, { "od_drive", 0.55f }, { "od_tone", 0.5f }, { "od_mix", 0.6f },
    } },
    { "RUMBLE", "CAVE SYSTEM", {
        { "rb_amount", 0.65f }, { "rb_decay", 0.95f }, { "rb_lowpass", 160 }, { "rb_duck", 0.85f },
    } },
    { "RUMBLE", "GROWL PUMP", {
        { "rb_amount", 0.8f }, { "rb_decay", 0.6f }, { "rb_lowpass", 300 }, { "rb_duck", 0.95f },
        { "od_mode", 1 }, { "od_drive", 0.5f }, { "od_tone", 0.5f }, { "od_mix", 0.5f },
    } },
    { "RUMBLE", "TECTONIC", {
        { "l1_tune", 38 }, { "l1_decay", 0.5f }, { "l1_penv", 26 }, { "l1_ptime", 34 }, { "l1_drive", 0.45f },
        { "rb_amount", 0.7f }, { "rb_decay", 0.8f }, { "rb_lowpass", 120 }, { "rb_duck", 0.85f },
    } },
    { "RUMBLE", "FOGGY BASEMENT", {
        { "rb_amount", 0.6f }, { "rb_decay", 0.75f }, { "rb_lowpass", 180 }, { "rb_duck", 0.7f },
        { "st_width", 0.25f }, { "st_time", 300 }, { "st_feedback", 0.3f }, { "st_wet", 0.04f },
    } },
    { "RUMBLE", "ROLLING STOCK", {
        { "l1_tune", 45 }, { "l1_decay", 0.38f }, { "l1_penv", 24 }, { "l1_ptime", 26 }, { "l1_drive", 0.5f },
        { "rb_amount", 0.7f }, { "rb_decay", 0.65f }, { "rb_lowpass", 200 }, { "rb_duck", 0.9f },
    } },
    { "RUMBLE", "DIRTY RUMBLE", {
        { "bc_crush", 0.25f }, { "bc_rate", 18000 }, { "bc_cutoff", 9000 }, { "bc_reso", 0.3f },
        { "rb_amount", 0.75f }, { "rb_decay", 0.7f }, { "rb_lowpass", 260 }, { "rb_duck", 0.85f },
    } },
    { "RUMBLE", "MAXIMUM LOW END", {
        { "rb_amount", 0.9f }, { "rb_decay", 0.8f }, { "rb_lowpass", 150 }, { "rb_duck", 0.9f },
        { "eq_low", 4 }, { "eq_lowmid", -3 }, { "eq_highmid", 0 }, { "eq_high", -2 },
    } },
    { "PEAK TIME", "MAIN STAGE", {} },
    { "PEAK TIME", "HANDS UP", {
        { "l3_tune", 5500 }, { "l3_decay", 0.01f }, { "l3_color", 0.6f }, { "l3_vol", 0.45f },
    } },
    { "PEAK TIME", "FESTIVAL PUNCH", {
        { "l2_tune", 190 }, { "l2_decay", 0.09f }, { "l2_vol", 0.7f }, { "l2_drive", 0.45f },
        { "eq_low", 2 }, { "eq_lowmid", -2 }, { "eq_highmid", 2.5f }, { "eq_high", 1 },
    } },
    { "PEAK TIME", "LASER ROOM", {
        { "st_width", 0.35f }, { "st_time", 250 }, { "st_feedback", 0.3f }, { "st_wet", 0.06f },
    } },
    { "PEAK TIME", "BIG ROOM WEIGHT", {
        { "l1_tune", 48 }, { "l1_decay", 0.6f }, { "l1_penv", 26 }, { "l1_ptime", 40 }, { "l1_drive", 0.35f },
        { "rb_amount", 0.25f }, { "rb_decay", 0.6f }, { "rb_lowpass", 150 }, { "rb_duck", 0.8f },
    } },
    { "PEAK TIME", "DROP ZONE", {
        { "od_mode", 0 }, { "od_drive", 0.45f }, { "od_tone", 0.6f }, { "od_mix", 0.5f },
        { "lm_ceiling", -0.3f }, { "lm_release", 50 }, { "lm_drive", 3 },
    } },
    { "PEAK TIME", "STROBE", {
        { "l1_tune", 55 }, { "l1_decay", 0.35f }, { "l1_penv", 28 }, { "l1_ptime", 26 }, { "l1_drive", 0.35f },
        { "l3_tune", 6500 }, { "l3_decay", 0.007f }, { "l3_color", 0.7f }, { "l3_vol", 0.4f },
    } },
    { "PEAK TIME", "CLOSING TIME", {
        { "l1_tune", 47 }, { "l1_decay", 0.65f }, { "l1_penv", 22 }, { "l1_ptime", 38 }, { "l1_drive", 0.25f },
    } },
    { "PEAK TIME", "CROWD CONTROL", {
        { "od_mode", 1 }, { "od_drive", 0.4f }, { "od_tone", 0.65f }, { "od_mix", 0.45f },
    } },
    { "PEAK TIME", "ARENA", {
        { "rb_amount", 0.3f }, { "rb_decay", 0.7f }, { "rb_lowpass", 190 }, { "rb_duck", 0.8f },
        { "st_width", 0.25f }, { "st_time", 400 }, { "st_feedback", 0.3f }, { "st_wet", 0.04f },
    } },
    { "ACID", "SQUELCH KICK", {} },
    { "ACID", "RESONANCE BITE", {
        { "bc_crush", 0 }, { "bc_rate", 48000 }, { "bc_cutoff", 2600 }, { "bc_reso", 0.75f },
    } },
    { "ACID", "LINE 303", {
        { "l2_tune", 260 }, { "l2_decay", 0.11f }, { "l2_vol", 0.75f }, { "l2_drive", 0.65f },
        { "bc_crush", 0 }, { "bc_rate", 48000 }, { "bc_cutoff", 4200 }, { "bc_reso", 0.65f },
    } },
    { "ACID", "ACID RAIN", {
        { "st_width", 0.35f }, { "st_time", 210 }, { "st_feedback", 0.5f }, { "st_wet", 0.14f },
    } },
    { "ACID", "TOXIC", { { "od_mode", 3 }, { "od_drive", 0.7f }, { "od_tone", 0.6f }, { "od_mix", 0.65f } } },
    { "ACID", "SMILEY FACE", {
        { "l1_tune", 52 }, { "l1_decay", 0.36f }, { "l1_penv", 28 }, { "l1_ptime", 22 }, { "l1_drive", 0.55f },
        { "bc_crush", 0 }, { "bc_rate", 48000 }, { "bc_cutoff", 5000 }, { "bc_reso", 0.6f },
    } },
    { "ACID", "ACID HOUSE BOX", {
        { "od_mode", 0 }, { "od_drive", 0.4f }, { "od_tone", 0.55f }, { "od_mix", 0.45f },
        { "bc_crush", 0 }, { "bc_rate", 48000 }, { "bc_cutoff", 3000 }, { "bc_reso", 0.5f },
    } },
    { "ACID", "SILVER BOX", {
        { "bc_crush", 0.15f }, { "bc_rate", 30000 }, { "bc_cutoff", 3800 }, { "bc_reso", 0.7f },
    } },
    { "BERLIN", "BOILER HALL", {} },
    { "BERLIN", "KAR AFTER", {
        { "l1_tune", 48 }, { "l1_decay", 0.55f }, { "l1_penv", 16 }, { "l1_ptime", 30 }, { "l1_drive", 0.12f },
        { "l2_tune", 150 }, { "l2_decay", 0.05f }, { "l2_vol", 0.35f }, { "l2_drive", 0.15f },
        { "l3_tune", 4000 }, { "l3_decay", 0.006f }, { "l3_color", 0.4f }, { "l3_vol", 0.2f },
        { "od_mode", 0 }, { "od_drive", 0.12f }, { "od_tone", 0.5f }, { "od_mix", 0.2f },
        { "rb_amount", 0.2f }, { "rb_decay", 0.7f }, { "rb_lowpass", 160 }, { "rb_duck", 0.8f },
        { "st_width", 0.3f }, { "st_time", 375 }, { "st_feedback", 0.35f }, { "st_wet", 0.07f },
        { "eq_low", 1.5f }, { "eq_lowmid", -1 }, { "eq_highmid", 0 }, { "eq_high", 0.5f },
    } },
    { "BERLIN", "VAULT DOOR", {
        { "od_mode", 0 }, { "od_drive", 0.45f }, { "od_tone", 0.45f }, { "od_mix", 0.5f },
        { "rb_amount", 0.45f }, { "rb_decay", 0.85f }, { "rb_lowpass", 190 }, { "rb_duck", 0.8f },
    } },
    { "BERLIN", "DARK ROOM", {
        { "eq_low", 2 }, { "eq_lowmid", -2 }, { "eq_highmid", -1 }, { "eq_high", -3 },
        { "l3_tune", 2600 }, { "l3_decay", 0.012f }, { "l3_color", 0.25f }, { "l3_vol", 0.2f },
    } },
    { "BERLIN", "U-BAHN", { { "st_width", 0.3f }, { "st_time", 280 }, { "st_feedback", 0.4f }, { "st_wet", 0.08f } } },
    { "BERLIN", "KAR TO BERLIN", {
        { "l1_tune", 45 }, { "l1_decay", 0.75f }, { "l1_penv", 20 }, { "l1_ptime", 38 }, { "l1_drive", 0.2f },
        { "l2_tune", 140 }, { "l2_decay", 0.08f }, { "l2_vol", 0.4f }, { "l2_drive", 0.2f },
        { "l3_tune", 2800 }, { "l3_decay", 0.01f }, { "l3_color", 0.3f }, { "l3_vol", 0.22f },
        { "od_mode", 0 }, { "od_drive", 0.2f }, { "od_tone", 0.45f }, { "od_mix", 0.3f },
        { "rb_amount", 0.3f }, { "rb_decay", 0.8f }, { "rb_lowpass", 180 }, { "rb_duck", 0.8f },
        { "eq_low", 2 }, { "eq_lowmid", -1.5f }, { "eq_highmid", 0 }, { "eq_high", -1 },
    } },
    { "BERLIN", "LONG NIGHT", {
        { "l1_tune", 42 }, { "l1_decay", 1 }, { "l1_penv", 20 }, { "l1_ptime", 46 }, { "l1_drive", 0.3f },
        { "rb_amount", 0.4f }, { "rb_decay", 0.9f }, { "rb_lowpass", 160 }, { "rb_duck", 0.8f },
    } },
    { "BERLIN", "CONCRETE WALLS", {
        { "od_mode", 1 }, { "od_drive", 0.35f }, { "od_tone", 0.5f }, { "od_mix", 0.45f },
    } },
    { "MINIMAL", "TIGHT CLICK", {} },
    { "MINIMAL", "MICRO KICK", {
        { "l1_tune", 58 }, { "l1_decay", 0.22f }, { "l1_penv", 18 }, { "l1_ptime", 14 }, { "l1_drive", 0.1f },
        { "l3_tune", 7500 }, { "l3_decay", 0.004f }, { "l3_color", 0.7f }, { "l3_vol", 0.3f },
    } },
    { "MINIMAL", "KAR ALIVE", {
        { "l1_tune", 54 }, { "l1_decay", 0.32f }, { "l1_penv", 24 }, { "l1_ptime", 20 }, { "l1_drive", 0.15f },
        { "l2_tune", 200 }, { "l2_decay", 0.05f }, { "l2_vol", 0.5f }, { "l2_drive", 0.2f },
        { "l3_tune", 6500 }, { "l3_decay", 0.006f }, { "l3_color", 0.7f }, { "l3_vol", 0.4f },
        { "st_width", 0.25f }, { "st_time", 250 }, { "st_feedback", 0.3f }, { "st_wet", 0 },
        { "eq_low", 1 }, { "eq_lowmid", -1 }, { "eq_highmid", 2 }, { "eq_high", 1.5f },
    } },
    { "MINIMAL", "ROUND BUMP", {
        { "l1_tune", 52 }, { "l1_decay", 0.35f }, { "l1_penv", 16 }, { "l1_ptime", 24 }, { "l1_drive", 0.15f },
    } },
    { "MINIMAL", "CLICKY", { { "l3_tune", 8500 }, { "l3_decay", 0.005f }, { "l3_color", 0.85f }, { "l3_vol", 0.4f } } },
    { "MINIMAL", "KAR UNIQUE", {
        { "l1_tune", 52 }, { "l1_decay", 0.3f }, { "l1_penv", 18 }, { "l1_ptime", 18 }, { "l1_drive", 0.1f },
        { "l2_tune", 260 }, { "l2_decay", 0.06f }, { "l2_vol", 0.55f }, { "l2_drive", 0.15f }, { "l2_penv", 14 },
        { "l3_tune", 1800 }, { "l3_decay", 0.012f }, { "l3_color", 0.85f }, { "l3_vol", 0.35f },
        { "od_mode", 2 }, { "od_drive", 0.15f }, { "od_tone", 0.5f }, { "od_mix", 0.25f },
        { "st_width", 0.2f }, { "st_time", 190 }, { "st_feedback", 0.3f }, { "st_wet", 0.05f },
    } },
    { "MINIMAL", "SHORT AND SWEET", {
        { "l1_tune", 56 }, { "l1_decay", 0.2f }, { "l1_penv", 22 }, { "l1_ptime", 16 }, { "l1_drive", 0.2f },
    } },
    { "MINIMAL", "GHOST KICK", {
        { "l1_vol", 0.7f },
        { "l3_tune", 5000 }, { "l3_decay", 0.004f }, { "l3_color", 0.5f }, { "l3_vol", 0.2f },
    } },
    { "DETROIT", "MOTOR CITY", {} },
    { "DETROIT", "KARUN 2000", {
        { "l1_tune", 50 }, { "l1_decay", 0.5f }, { "l1_penv", 24 }, { "l1_ptime", 28 }, { "l1_drive", 0.25f },
        { "l2_tune", 170 }, { "l2_decay", 0.07f }, { "l2_vol", 0.5f }, { "l2_drive", 0.25f },
        { "l3_tune", 4200 }, { "l3_decay", 0.008f }, { "l3_color", 0.5f }, { "l3_vol", 0.3f },
        { "od_mode", 0 }, { "od_drive", 0.25f }, { "od_tone", 0.5f }, { "od_mix", 0.35f },
        { "rb_amount", 0.15f }, { "rb_decay", 0.6f }, { "rb_lowpass", 170 }, { "rb_duck", 0.8f },
        { "st_width", 0.25f }, { "st_time", 375 }, { "st_feedback", 0.35f }, { "st_wet", 0.06f },
        { "eq_low", 1.5f }, { "eq_lowmid", -1 }, { "eq_highmid", 1 }, { "eq_high", 0 },
    } },
    { "DETROIT", "DUB CHAMBER", {
        { "st_width", 0.4f }, { "st_time", 450 }, { "st_feedback", 0.55f }, { "st_wet", 0.22f },
        { "rb_amount", 0.3f }, { "rb_decay", 0.7f }, { "rb_lowpass", 160 }, { "rb_duck", 0.7f },
    } },
    { "DETROIT", "KAR COME BACK", {
        { "l1_tune", 47 }, { "l1_decay", 0.6f }, { "l1_penv", 22 }, { "l1_ptime", 32 }, { "l1_drive", 0.2f },
        { "st_width", 0.45f }, { "st_time", 375 }, { "st_feedback", 0.62f }, { "st_wet", 0.24f },
        { "rb_amount", 0.25f }, { "rb_decay", 0.7f }, { "rb_lowpass", 170 }, { "rb_duck", 0.75f },
        { "od_mode", 0 }, { "od_drive", 0.25f }, { "od_tone", 0.4f }, { "od_mix", 0.3f },
        { "eq_low", 1 }, { "eq_lowmid", -1 }, { "eq_highmid", 0.5f }, { "eq_high", -2 },
    } },
    { "DETROIT", "WARM VINYL", {
        { "bc_crush", 0.2f }, { "bc_rate", 22000 }, { "bc_cutoff", 9000 }, { "bc_reso", 0.2f },
        { "eq_low", 1.5f }, { "eq_lowmid", 0 }, { "eq_highmid", -1 }, { "eq_high", -3 },
    } },
    { "DETROIT", "DEEP SPACE", {
        { "l1_tune", 44 }, { "l1_decay", 0.8f }, { "l1_penv", 20 }, { "l1_ptime", 40 }, { "l1_drive", 0.2f },
    } },
    { "HARDGROOVE", "GROOVE HAMMER", {} },
    { "HARDGROOVE", "BOUNCE CASTLE", {
        { "l1_tune", 56 }, { "l1_decay", 0.3f }, { "l1_penv", 26 }, { "l1_ptime", 22 }, { "l1_drive", 0.5f },
    } },
    { "HARDGROOVE", "LOOP CUTTER", {
        { "l3_tune", 6500 }, { "l3_decay", 0.008f }, { "l3_color", 0.75f }, { "l3_vol", 0.5f },
    } },
    { "HARDGROOVE", "PERCUSSIVE", {
        { "l2_tune", 210 }, { "l2_decay", 0.06f }, { "l2_vol", 0.75f }, { "l2_drive", 0.55f },
    } },
    { "HARDGROOVE", "DRIVE TIME", {
        { "od_mode", 1 }, { "od_drive", 0.6f }, { "od_tone", 0.65f }, { "od_mix", 0.6f },
    } },
    { "HARDGROOVE", "SWING MACHINE", {
        { "st_width", 0.25f }, { "st_time", 180 }, { "st_feedback", 0.3f }, { "st_wet", 0.05f },
    } },
    { "GABBER", "ROTTERDAM", {} },
    { "GABBER", "THUNDERDOME", {
        { "l1_tune", 60 }, { "l1_decay", 0.55f }, { "l1_penv", 40 }, { "l1_ptime", 34 }, { "l1_drive", 1 },
    } },
    { "GABBER", "HAKKUH", { { "od_mode", 1 }, { "od_drive", 1 }, { "od_tone", 0.75f }, { "od_mix", 1 } } },
    { "GABBER", "TERROR", {
        { "l1_tune", 64 }, { "l1_decay", 0.4f }, { "l1_penv", 36 }, { "l1_ptime", 24 }, { "l1_drive", 1 },
        { "lm_ceiling", -0.5f }, { "lm_release", 30 }, { "lm_drive", 8 },
    } },
    { "GABBER", "MAINSTREAM HARDCORE", {
        { "od_mode", 3 }, { "od_drive", 0.85f }, { "od_tone", 0.6f }, { "od_mix", 0.9f },
        { "rb_amount", 0.15f }, { "rb_decay", 0.5f }, { "rb_lowpass", 250 }, { "rb_duck", 0.9f },
    } },
    { "GABBER", "INDUSTRIAL HARDCORE", {
        { "bc_crush", 0.3f }, { "bc_rate", 16000 }, { "bc_cutoff", 9000 }, { "bc_reso", 0.35f },
    } },
    { "MELODIC", "SOFT GLOW", {} },
    { "MELODIC", "AFTERHOUR", {
        { "l1_tune", 43 }, { "l1_decay", 1 }, { "l1_penv", 16 }, { "l1_ptime", 50 }, { "l1_drive", 0.15f },
    } },
    { "MELODIC", "DEAD MAN KAR", {
        { "l1_tune", 41 }, { "l1_decay", 1.1f }, { "l1_penv", 14 }, { "l1_ptime", 55 }, { "l1_drive", 0.12f },
        { "l2_tune", 110 }, { "l2_decay", 0.08f }, { "l2_vol", 0.3f }, { "l2_drive", 0.1f },
        { "l3_tune", 1800 }, { "l3_decay", 0.01f }, { "l3_color", 0.15f }, { "l3_vol", 0.12f },
        { "od_mode", 0 }, { "od_drive", 0.12f }, { "od_tone", 0.35f }, { "od_mix", 0.2f },
        { "rb_amount", 0.25f }, { "rb_decay", 0.85f }, { "rb_lowpass", 110 }, { "rb_duck", 0.85f },
        { "st_width", 0.2f }, { "st_time", 500 }, { "st_feedback", 0.3f }, { "st_wet", 0.05f },
        { "eq_low", 2 }, { "eq_lowmid", -1 }, { "eq_highmid", -1 }, { "eq_high", -3 },
    } },
    { "MELODIC", "VELVET", { { "od_mode", 0 }, { "od_drive", 0.25f }, { "od_tone", 0.4f }, { "od_mix", 0.35f } } },
    { "MELODIC", "HORIZON", {
        { "st_width", 0.4f }, { "st_time", 500 }, { "st_feedback", 0.35f }, { "st_wet", 0.08f },
    } },
    { "MELODIC", "KAR FOREVER", {
        { "l1_tune", 44 }, { "l1_decay", 1.4f }, { "l1_penv", 18 }, { "l1_ptime", 50 }, { "l1_drive", 0.15f },
        { "rb_amount", 0.3f }, { "rb_decay", 0.9f }, { "rb_lowpass", 110 }, { "rb_duck", 0.85f },
        { "st_width", 0.4f }, { "st_time", 500 }, { "st_feedback", 0.5f }, { "st_wet", 0.12f },
        { "l3_tune", 3500 }, { "l3_decay", 0.007f }, { "l3_color", 0.3f }, { "l3_vol", 0.18f },
    } },
    { "LO-FI", "DUST KICK", {} },
    { "LO-FI", "8 BIT BOMB", {
        { "bc_crush", 0.75f }, { "bc_rate", 6000 }, { "bc_cutoff", 7000 }, { "bc_reso", 0.2f },
    } },
    { "LO-FI", "KAR 'N BASE", {
        { "l1_tune", 42 }, { "l1_decay", 0.65f }, { "l1_penv", 18 }, { "l1_ptime", 34 }, { "l1_drive", 0.2f },
        { "l2_tune", 120 }, { "l2_decay", 0.06f }, { "l2_vol", 0.35f }, { "l2_drive", 0.15f },
        { "l3_tune", 2200 }, { "l3_decay", 0.008f }, { "l3_color", 0.2f }, { "l3_vol", 0.15f },
        { "od_mode", 0 }, { "od_drive", 0.2f }, { "od_tone", 0.4f }, { "od_mix", 0.3f },
        { "bc_crush", 0.25f }, { "bc_rate", 16000 }, { "bc_cutoff", 5000 }, { "bc_reso", 0.15f },
        { "eq_low", 3 }, { "eq_lowmid", -1 }, { "eq_highmid", -1 }, { "eq_high", -3 },
    } },
    { "LO-FI", "BROKEN SPEAKER", { { "od_mode", 3 }, { "od_drive", 0.6f }, { "od_tone", 0.4f }, { "od_mix", 0.6f } } },
    { "LO-FI", "SAMPLER 12", {
        { "bc_crush", 0.42f }, { "bc_rate", 26000 }, { "bc_cutoff", 11000 }, { "bc_reso", 0.1f },
    } },
    { "LO-FI", "LAST KAR", {
        { "l1_tune", 46 }, { "l1_decay", 0.7f }, { "l1_penv", 20 }, { "l1_ptime", 36 }, { "l1_drive", 0.3f },
        { "bc_crush", 0.35f }, { "bc_rate", 14000 }, { "bc_cutoff", 4500 }, { "bc_reso", 0.2f },
        { "od_mode", 2 }, { "od_drive", 0.35f }, { "od_tone", 0.4f }, { "od_mix", 0.4f },
        { "st_width", 0.25f }, { "st_time", 450 }, { "st_feedback", 0.4f }, { "st_wet", 0.1f },
        { "eq_low", 2 }, { "eq_lowmid", 0 }, { "eq_highmid", -1 }, { "eq_high", -4 },
        { "l3_tune", 2600 }, { "l3_decay", 0.01f }, { "l3_color", 0.2f }, { "l3_vol", 0.22f },
    } },
};
// clang-format on
static_assert(std::size(kFactoryEntries) == kNumFactoryPresets, "one entry per factory program");

// Finds the column by comparing text in bank order, exactly and with case: "HARD TECHNO" gives 0
// and "LO-FI" gives 12, while "lo-fi" finds nothing. The result indexes TemplateRow::value
// directly, so callers have to rule out a negative one first.
int categoryColumn(const std::string& category)
{
    for (std::size_t column = 0; column < kNumCategories; ++column)
        if (category == kCategories[column])
            return static_cast<int>(column);
    // An unknown category isn't an error at this level. makeTemplate() answers it with the plain
    // defaults, and factoryBankProblems() turns it into a message.
    return -1;
}

// Writes through the table: an unknown id is dropped and a value is held to its row's range, so a slip in
// the data can never put a stray id or an impossible value into a preset. factoryBankProblems() names the slip.
void write(ParamValues& values, const char* id, float value)
{
    // The index doubles as the row number in paramSpecs(), so one lookup both proves that the id
    // exists and leads to its range.
    const int index = findParamIndex(id);
    // The NaN test is what makes kKeep work: the cell returns here and the value already stored
    // stays. It has to come before the clamp, which can't turn NaN into a number within the range,
    // so the default would be overwritten with NaN.
    if (index < 0 || std::isnan(value))
        return;
    // The cast to an unsigned index is valid only because negative results have already returned.
    const ParamSpec& row = paramSpecs()[static_cast<std::size_t>(index)];
    // Replaces whatever an earlier step stored under the id, which is why callers write the
    // template first and the overrides after it. In a row ranging from 0 to 1, a cell of 1.2 would
    // be stored as 1. The value is held to the range but not rounded, so a fraction given to a
    // switch or choice row is stored as it is.
    values[id] = std::clamp(value, row.min, row.max);
}

// What is wrong with one cell, or nothing.
std::string cellProblem(const char* id, float value)
{
    // Uses the same lookup as write(), so the ids reported here are the ones that write() drops.
    const int index = findParamIndex(id);
    if (index < 0)
        return std::string("unknown id \"") + (id != nullptr ? id : "(null)") + "\"";
    const ParamSpec& row = paramSpecs()[static_cast<std::size_t>(index)];
    // Stays empty unless one of the two tests below writes to it, and an empty text is the answer
    // for a cell without a problem.
    std::ostringstream problem;
    // The range test is written as "not inside" so that NaN, which fails both comparisons, counts
    // as outside; asking for "below min or above max" would let it through. The second test
    // applies to rows that aren't Float and wants a whole number: an od_mode of 2.5 rounds to 3,
    // differs by 0.5 and is reported. A value that fails the range test gets only that message,
    // even if it is fractional too.
    if (!(value >= row.min && value <= row.max))
        problem << id << " = " << value << " lies outside " << row.min << " .. " << row.max;
    else if (row.kind != ParamKind::Float && std::abs(value - std::round(value)) > 0.0f)
        problem << id << " = " << value << " falls between the steps of a switch";
    return problem.str();
}
} // namespace

// Checks one list of cells as a unit and collects every problem instead of stopping at the first,
// so one run shows all the slips. Each message starts with `where`, since the cells themselves
// don't know which template or preset they belong to. An empty result means that no cell failed;
// an empty list of cells gives the same.
std::vector<std::string> cellProblems(const std::string& where, const std::vector<BankCell>& cells)
{
    std::vector<std::string> problems;
    // Holds strings rather than pointers, because two literals with the same text need not share
    // an address. The set lasts for one call, so an id that stands in a template and again in a
    // preset's overrides isn't a repeat; replacing template values is what overrides are for.
    std::set<std::string> seen;
    for (const auto& cell : cells)
    {
        // Tests the cell's value as it stands in the data. write() is not involved, so nothing has
        // been clamped or dropped yet.
        const std::string problem = cellProblem(cell.id, cell.value);
        if (!problem.empty())
            problems.push_back(where + ": " + problem);
        // Independent of the test above, so one cell can yield two messages, such as an unknown id
        // that is also repeated. insert() reports false in `second` when the id was already there;
        // three cells with the same id therefore give two messages. A null id is excluded first,
        // because it can't become a std::string and cellProblem() has already named it.
        if (cell.id != nullptr && !seen.insert(cell.id).second)
            problems.push_back(where + ": " + cell.id + " is written twice");
    }
    return problems;
}

// Reads the raw tables, not the finished presets: by the time a preset is built, write() has
// clamped or dropped the slip and there is nothing left to see. The first pass covers the
// templates and the second the presets. An empty result is what buildBank() asserts.
std::vector<std::string> factoryBankProblems()
{
    std::vector<std::string> problems;
    // Appends one list of messages to the total, so the report keeps table order: templates by
    // column, then presets by index.
    const auto add = [&problems](std::vector<std::string> more)
    { problems.insert(problems.end(), more.begin(), more.end()); };

    // Walks the grid by column although it is stored by row, because a column is what a preset
    // receives. That also lets the repeat test work across rows: an id that has two rows is
    // reported in each column where both hold a number.
    for (std::size_t column = 0; column < kNumCategories; ++column)
    {
        // Starts afresh for each column, otherwise the ids of the previous category would all look
        // like repeats.
        std::vector<BankCell> cells;
        // Leaves kKeep cells out, since cellProblem() would report NaN as out of range. BERLIN,
        // for example, has no l1_vol cell in its list, but its st_wet of 0 is included and tested.
        for (const auto& row : kTemplateRows)
            if (!std::isnan(row.value[column]))
                cells.push_back({ row.id, row.value[column] });
        // Messages from this pass begin like "template RUMBLE: ", which sets them apart from those
        // of a preset.
        add(cellProblems(std::string("template ") + kCategories[column], cells));
    }

    // Overrides are tested by themselves and not merged with their template, so a message points
    // at the entry that holds the bad cell. NaN isn't filtered out in this pass: a kKeep among the
    // overrides is reported, although write() would simply ignore it.
    for (const auto& entry : kFactoryEntries)
    {
        // Gives both names, as in "SCHRANZ / METAL TOOL", so that the entry can be found in the
        // table by searching for its text.
        const std::string where = std::string(entry.category) + " / " + entry.name;
        // A misspelt category doesn't stop a preset from being built: it would get the defaults
        // plus its overrides and merely sound different. This message is what makes such a slip
        // visible.
        if (categoryColumn(entry.category) < 0)
            problems.push_back(where + ": no template for the category");
        // Runs even when the category is unknown, so both kinds of slip show up together. The
        // override list is copied into a temporary vector to fit the parameter.
        add(cellProblems(where, entry.overrides));
    }
    return problems;
}

// Gives a category's starting values: the defaults with the category's column written over them.
// For "RUMBLE" that is column 3, so l1_tune becomes 42 and rb_amount 0.7, while l1_vol, a kKeep
// cell, stays at its default. An unknown category returns the defaults unchanged.
ParamValues makeTemplate(const std::string& category)
{
    // The defaults come first because the grid doesn't cover everything. Ids without a template
    // row, such as l1_pan, vel_level or lm_softclip, and the kKeep cells keep what is set here.
    ParamValues values = makeDefaultValues();
    const int column = categoryColumn(category);
    // The guard matters because -1 would index outside the row. The whole column goes to write(),
    // kKeep cells included, which skips those by itself; the rows need no filter here.
    if (column >= 0)
        for (const auto& row : kTemplateRows)
            write(values, row.id, row.value[column]);
    return values;
}

namespace
{
// Builds the presets in table order, so bank[i] comes from kFactoryEntries[i] and an index means
// the same here as in buildFactoryPreset(). With NDEBUG defined the assert vanishes together with
// its call to factoryBankProblems(), so such a build doesn't check the tables here and relies on
// write() to keep stray ids and values out.
std::vector<Preset> buildBank()
{
    // The model tests report each problem by name; a debug build stops here as well.
    assert(factoryBankProblems().empty());

    std::vector<Preset> bank;
    // The final size is known, so one allocation is enough and no finished preset has to move
    // while the bank grows.
    bank.reserve(kNumFactoryPresets);
    // Each index is in range, so the clamp in buildFactoryPreset() doesn't come into play and no
    // preset is repeated.
    for (int index = 0; index < kNumFactoryPresets; ++index)
        bank.push_back(buildFactoryPreset(index));
    return bank;
}
} // namespace

// Builds one preset from the tables on each call, without touching the shared bank. Index 3,
// TUNNEL VISION, shows the layers: l1_tune goes from its default to 46 by the HARD TECHNO template
// and to 42 by the override; l2_tune has no override and stays at 160; st_wet is kKeep in the
// template, so its 0.06 replaces the default directly.
Preset buildFactoryPreset(int index)
{
    // An index outside the bank gives the nearest end instead of failing: -1 yields the first
    // preset and kNumFactoryPresets the last. A caller that needs to tell a bad index from a good
    // one has to test it beforehand.
    const auto& entry = kFactoryEntries[std::clamp(index, 0, kNumFactoryPresets - 1)];
    ParamValues values = makeTemplate(entry.category);
    // Has to follow the template, which would otherwise undo the overrides. DUB CHAMBER relies on
    // this order to raise st_wet from DETROIT's 0.18 to 0.22. An empty list leaves the template as
    // the preset's sound.
    for (const auto& cell : entry.overrides)
        write(values, cell.id, cell.value);
    // The braces fill the Preset by position: category, name, then values. The values are moved
    // because the local set isn't needed again.
    return { entry.category, entry.name, std::move(values) };
}

// The reference stays valid until static objects are destroyed at exit, so callers can keep it
// without copying. The first call does all the lookups and allocations, and other threads calling
// meanwhile wait for it, so make that call where blocking is acceptable. If building throws, the
// static stays unset and the next call tries again.
const std::vector<Preset>& factoryBank()
{
    // Built from constants on first use, once per process (a thread-safe static); every library
    // reads this one, however many instances a host constructs.
    static const std::vector<Preset> bank = buildBank();
    return bank;
}

// Hands out a copy of the shared bank, which the caller may change or keep without affecting
// anyone else. Code that only reads should use factoryBank(), which spares copying every preset.
std::vector<Preset> buildFactoryBank()
{
    return factoryBank();
}
} // namespace karun
