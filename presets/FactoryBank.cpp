/*
 * Builds the factory presets from two constant tables. A preset starts from the default values,
 * takes the cells of its category's column in the template table, and is finished by its own
 * overrides, so the later layer wins wherever two write the same id. The small setters write a
 * fixed group of ids each and leave the others as the template made them. The bank is built once,
 * on first use, and callers receive copies.
 */
#include "FactoryBank.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

// The id is plain text and nothing here checks it against a list, so a misspelt one still
// compiles. The returned reference lets the group setters end in a return of their last call.
ParamValues& set(ParamValues& values, const char* id, float value)
{
    values[id] = value;
    return values;
}

// The arguments do not follow the template's row order: decay comes second here but fourth in the
// table. All are floats, so swapped arguments compile without complaint. l1_phase and l1_vol are
// not written and need a separate set.
ParamValues& setLayer1(ParamValues& values, float tune, float decay, float penv, float ptime, float drive)
{
    set(values, "l1_tune", tune);
    set(values, "l1_decay", decay);
    set(values, "l1_penv", penv);
    set(values, "l1_ptime", ptime);
    return set(values, "l1_drive", drive);
}

// Volume comes before drive, the reverse of the table's rows. l2_penv and l2_ptime keep what the
// template or the defaults gave them.
ParamValues& setLayer2(ParamValues& values, float tune, float decay, float vol, float drive)
{
    set(values, "l2_tune", tune);
    set(values, "l2_decay", decay);
    set(values, "l2_vol", vol);
    return set(values, "l2_drive", drive);
}

// l3_drive is not among the arguments; presets that want another value set it on its own.
ParamValues& setLayer3(ParamValues& values, float tune, float decay, float color, float vol)
{
    set(values, "l3_tune", tune);
    set(values, "l3_decay", decay);
    set(values, "l3_color", color);
    return set(values, "l3_vol", vol);
}

// od_clip stays as it was, so a SCHRANZ or GABBER preset keeps the template's 1 even when it
// changes the mode.
ParamValues& setOverdrive(ParamValues& values, float mode, float drive, float tone, float mix)
{
    set(values, "od_mode", mode);
    set(values, "od_drive", drive);
    set(values, "od_tone", tone);
    return set(values, "od_mix", mix);
}

// The amount is the first argument, although rb_amount is the last of the rb_ rows in the table.
ParamValues& setRumble(ParamValues& values, float amount, float decay, float lowpass, float duck)
{
    set(values, "rb_amount", amount);
    set(values, "rb_decay", decay);
    set(values, "rb_lowpass", lowpass);
    return set(values, "rb_duck", duck);
}

// bc_softclip is not written. SCHRANZ and GABBER presets keep the 1 from their column, the others
// keep the default.
ParamValues& setDirt(ParamValues& values, float crush, float rate, float cutoff, float reso)
{
    set(values, "bc_crush", crush);
    set(values, "bc_rate", rate);
    set(values, "bc_cutoff", cutoff);
    return set(values, "bc_reso", reso);
}

// Writes the whole st_ group of the table, so a preset that wants to change just one of the values
// has to repeat the other three.
ParamValues& setStereo(ParamValues& values, float width, float time, float feedback, float wet)
{
    set(values, "st_width", width);
    set(values, "st_time", time);
    set(values, "st_feedback", feedback);
    return set(values, "st_wet", wet);
}

ParamValues& setEq(ParamValues& values, float low, float lowmid, float highmid, float high)
{
    set(values, "eq_low", low);
    set(values, "eq_lowmid", lowmid);
    set(values, "eq_highmid", highmid);
    return set(values, "eq_high", high);
}

ParamValues& setLimiter(ParamValues& values, float ceiling, float release, float drive)
{
    set(values, "lm_ceiling", ceiling);
    set(values, "lm_release", release);
    return set(values, "lm_drive", drive);
}

namespace
{
// Template columns, in bank order.
constexpr const char* kCategories[] = { "HARD TECHNO", "SCHRANZ", "INDUSTRIAL", "RUMBLE", "PEAK TIME", "ACID", "BERLIN",
                                        "MINIMAL",     "DETROIT", "HARDGROOVE", "GABBER", "MELODIC",   "LO-FI" };
// Counted from the list, 13 at present. It also sizes the rows of the template, so a new category
// needs a new cell in each row.
constexpr std::size_t kNumCategories = sizeof(kCategories) / sizeof(kCategories[0]);

// A template cell that leaves its id at the default.
constexpr float kKeep = std::numeric_limits<float>::quiet_NaN();

// One parameter across all categories. A cell's position alone ties it to its category, so the
// cells must stand in the order of kCategories.
struct TemplateRow
{
    const char* id;
    // Too many cells fail to compile, but too few do not: the language fills the rest with 0. That
    // is a real value and not kKeep, so it would replace the default.
    float value[kNumCategories];
};

// One preset of the bank. The overrides are a plain function pointer, which a lambda converts to
// only if it captures nothing.
struct FactoryEntry
{
    // Must be spelt exactly as in kCategories; with another spelling the preset would be built on
    // the defaults alone.
    const char* category;
    const char* name;
    void (*overrides)(ParamValues&); // null: the template alone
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
// clang-format on

const FactoryEntry kFactoryEntries[] = {
    { "HARD TECHNO", "WAREHOUSE HAMMER", nullptr },
    { "HARD TECHNO", "BUNKER PRESSURE",
      [](ParamValues& v)
      {
          // Traced: the HARD TECHNO column gives l1_tune 46 and l1_decay 0.5, and this call
          // replaces them with 44 and 0.6. l1_phase 90 and l1_vol 0.9 stay from the column.
          setLayer1(v, 44, 0.6f, 28, 30, 0.65f);
          setRumble(v, 0.4f, 0.7f, 150, 0.8f);
      } },
    { "HARD TECHNO", "STEEL TOE",
      [](ParamValues& v)
      {
          setOverdrive(v, 1, 0.6f, 0.65f, 0.65f);
          // l3_drive remains at the template's 0.3, since this setter does not reach it.
          setLayer3(v, 5200, 0.01f, 0.7f, 0.5f);
      } },
    { "HARD TECHNO", "TUNNEL VISION",
      [](ParamValues& v)
      {
          setLayer1(v, 42, 0.7f, 22, 36, 0.5f);
          // The HARD TECHNO column holds kKeep for the whole st_ group, so these four values
          // replace the defaults and not template cells.
          setStereo(v, 0.2f, 333, 0.35f, 0.06f);
      } },
    { "HARD TECHNO", "FAST FORWARD 150",
      [](ParamValues& v)
      {
          setLayer1(v, 50, 0.34f, 30, 20, 0.6f);
          // 0.7 is the volume and 0.6 the drive, up from the template's 0.6 and 0.5.
          setLayer2(v, 190, 0.06f, 0.7f, 0.6f);
      } },
    { "HARD TECHNO", "CONCRETE FLOOR",
      [](ParamValues& v)
      {
          // Mode 0 only repeats the template, because the setter needs a value for it; drive goes
          // from 0.55 to 0.7 and mix from 0.6 to 0.7.
          setOverdrive(v, 0, 0.7f, 0.5f, 0.7f);
          setEq(v, 3, -3, 1, -1);
      } },
    { "SCHRANZ", "ACID PEAK SLAMMER",
      [](ParamValues& v)
      {
          setOverdrive(v, 3, 0.85f, 0.7f, 0.85f);
          // Despite its name the preset is built on the SCHRANZ column and not on ACID. The cutoff
          // therefore falls from 20000 to 4200, while the rate of 48000 is the template's own.
          setDirt(v, 0.15f, 48000, 4200, 0.6f);
          setLayer2(v, 230, 0.08f, 0.8f, 0.85f);
      } },
    { "SCHRANZ", "SCHLAGWERK", nullptr },
    { "SCHRANZ", "METAL TOOL",
      [](ParamValues& v)
      {
          // Moves the mode from the column's 3 to 1, but od_clip stays at 1.
          setOverdrive(v, 1, 0.8f, 0.75f, 0.85f);
          setLayer3(v, 7000, 0.01f, 0.85f, 0.55f);
      } },
    { "SCHRANZ", "HAMBURG NIGHTS",
      [](ParamValues& v)
      {
          setLayer1(v, 48, 0.42f, 28, 24, 0.75f);
          setRumble(v, 0.2f, 0.6f, 180, 0.8f);
      } },
    { "SCHRANZ", "LOOP DESTROYER",
      [](ParamValues& v)
      {
          // Rate drops from 48000 to 20000 and crush rises from 0.1 to 0.3; bc_softclip is still 1
          // from the column.
          setDirt(v, 0.3f, 20000, 12000, 0.3f);
          setOverdrive(v, 3, 0.9f, 0.6f, 0.9f);
      } },
    { "SCHRANZ", "BRUTAL BOUNCE",
      [](ParamValues& v)
      {
          setLayer1(v, 54, 0.3f, 34, 18, 0.85f);
          setLayer2(v, 250, 0.06f, 0.75f, 0.8f);
      } },
    { "SCHRANZ", "SHOCK THERAPY",
      [](ParamValues& v)
      {
          // The setter covers four of the five l3_ ids; l3_drive follows separately and goes from
          // 0.6 to 0.8.
          setLayer3(v, 6200, 0.016f, 0.9f, 0.6f);
          set(v, "l3_drive", 0.8f);
      } },
    { "SCHRANZ", "RAW CUTTER",
      [](ParamValues& v)
      {
          setOverdrive(v, 1, 0.7f, 0.8f, 0.75f);
          setEq(v, 0, -2, 4, 2);
      } },
    { "SCHRANZ", "TOOL TIME 155",
      [](ParamValues& v)
      {
          // The cp_ ids have no group setter, so they are written one by one below. All five
          // replace template cells: -12, 5, 6, 90 and 3 become -18, 8, 4, 70 and 5.
          setLayer1(v, 52, 0.33f, 30, 20, 0.8f);
          set(v, "cp_thresh", -18);
          set(v, "cp_ratio", 8);
          set(v, "cp_attack", 4);
          set(v, "cp_release", 70);
          set(v, "cp_makeup", 5);
      } },
    { "SCHRANZ", "CHAINSAW KICK",
      [](ParamValues& v)
      {
          setOverdrive(v, 3, 1, 0.75f, 0.9f);
          // Cutoff 20000 and reso 0.1 restate the template. Only crush, from 0.1 to 0.2, and rate,
          // from 48000 to 24000, change.
          setDirt(v, 0.2f, 24000, 20000, 0.1f);
      } },
    { "INDUSTRIAL", "FACTORY FLOOR", nullptr },
    { "INDUSTRIAL", "RUSTED PIPE", [](ParamValues& v) { setDirt(v, 0.45f, 11000, 7000, 0.45f); } },
    { "INDUSTRIAL", "PRESS MACHINE",
      [](ParamValues& v)
      {
          // l1_phase keeps the 60 of the INDUSTRIAL column, the one category whose cell there is
          // not 90.
          setLayer1(v, 40, 0.8f, 26, 38, 0.7f);
          setRumble(v, 0.55f, 0.8f, 200, 0.8f);
      } },
    { "INDUSTRIAL", "SPARK GENERATOR",
      [](ParamValues& v)
      {
          setLayer3(v, 8000, 0.02f, 0.8f, 0.5f);
          set(v, "l3_drive", 0.7f);
      } },
    { "INDUSTRIAL", "BLACK SMOKE",
      [](ParamValues& v)
      {
          // Mode 3 is also the SCHRANZ mode, but the INDUSTRIAL column leaves od_clip at its
          // default, so the mode does not bring the 1 along.
          setOverdrive(v, 3, 0.7f, 0.4f, 0.7f);
          setEq(v, 3, -2, 0, -3);
      } },
    { "INDUSTRIAL", "IRON LUNG", [](ParamValues& v) { setStereo(v, 0.45f, 240, 0.5f, 0.15f); } },
    { "INDUSTRIAL", "SIGNAL LOSS", [](ParamValues& v) { setDirt(v, 0.6f, 6000, 5000, 0.5f); } },
    { "INDUSTRIAL", "BOLT GUN",
      [](ParamValues& v)
      {
          setLayer1(v, 50, 0.4f, 32, 18, 0.8f);
          setLayer2(v, 200, 0.05f, 0.7f, 0.8f);
      } },
    { "INDUSTRIAL", "ASSEMBLY LINE",
      [](ParamValues& v)
      {
          // The mode is already 1 in this column; the call lowers drive from 0.7 to 0.55 and mix
          // from 0.7 to 0.6.
          setOverdrive(v, 1, 0.55f, 0.6f, 0.6f);
          setRumble(v, 0.3f, 0.6f, 250, 0.7f);
      } },
    { "INDUSTRIAL", "POWER STATION",
      [](ParamValues& v)
      {
          setLayer1(v, 43, 0.9f, 20, 45, 0.55f);
          // The ceiling repeats the template's -0.3. Release goes from 70 to 90 and drive from 3
          // to 4.
          setLimiter(v, -0.3f, 90, 4);
      } },
    { "RUMBLE", "DEEP RUMBLE", nullptr },
    { "RUMBLE", "SUBTERRANEAN",
      [](ParamValues& v)
      {
          // The RUMBLE column already starts at amount 0.7, decay 0.75, lowpass 140 and duck 0.85;
          // this goes to 0.85, 0.85, 110 and 0.9.
          setRumble(v, 0.85f, 0.85f, 110, 0.9f);
          setLayer1(v, 40, 0.4f, 22, 30, 0.35f);
      } },
    { "RUMBLE", "THUNDER ROLL",
      [](ParamValues& v)
      {
          setRumble(v, 0.75f, 0.7f, 220, 0.8f);
          setOverdrive(v, 0, 0.55f, 0.5f, 0.6f);
      } },
    { "RUMBLE", "CAVE SYSTEM", [](ParamValues& v) { setRumble(v, 0.65f, 0.95f, 160, 0.85f); } },
    { "RUMBLE", "GROWL PUMP",
      [](ParamValues& v)
      {
          setRumble(v, 0.8f, 0.6f, 300, 0.95f);
          setOverdrive(v, 1, 0.5f, 0.5f, 0.5f);
      } },
    { "RUMBLE", "TECTONIC",
      [](ParamValues& v)
      {
          setLayer1(v, 38, 0.5f, 26, 34, 0.45f);
          setRumble(v, 0.7f, 0.8f, 120, 0.85f);
      } },
    { "RUMBLE", "FOGGY BASEMENT",
      [](ParamValues& v)
      {
          setRumble(v, 0.6f, 0.75f, 180, 0.7f);
          // Like the bc_ group below, the st_ group is kKeep in the RUMBLE column, so all four
          // values are needed to leave the defaults.
          setStereo(v, 0.25f, 300, 0.3f, 0.04f);
      } },
    { "RUMBLE", "ROLLING STOCK",
      [](ParamValues& v)
      {
          setLayer1(v, 45, 0.38f, 24, 26, 0.5f);
          setRumble(v, 0.7f, 0.65f, 200, 0.9f);
      } },
    { "RUMBLE", "DIRTY RUMBLE",
      [](ParamValues& v)
      {
          setDirt(v, 0.25f, 18000, 9000, 0.3f);
          setRumble(v, 0.75f, 0.7f, 260, 0.85f);
      } },
    { "RUMBLE", "MAXIMUM LOW END",
      [](ParamValues& v)
      {
          setRumble(v, 0.9f, 0.8f, 150, 0.9f);
          // Every band moves away from the template, which has 3, -2, 0.5 and -1.
          setEq(v, 4, -3, 0, -2);
      } },
    { "PEAK TIME", "MAIN STAGE", nullptr },
    { "PEAK TIME", "HANDS UP", [](ParamValues& v) { setLayer3(v, 5500, 0.01f, 0.6f, 0.45f); } },
    { "PEAK TIME", "FESTIVAL PUNCH",
      [](ParamValues& v)
      {
          setLayer2(v, 190, 0.09f, 0.7f, 0.45f);
          // Each band lies 0.5 further from zero than the PEAK TIME cells of 1.5, -1.5, 2 and 0.5.
          setEq(v, 2, -2, 2.5f, 1);
      } },
    { "PEAK TIME", "LASER ROOM", [](ParamValues& v) { setStereo(v, 0.35f, 250, 0.3f, 0.06f); } },
    { "PEAK TIME", "BIG ROOM WEIGHT",
      [](ParamValues& v)
      {
          setLayer1(v, 48, 0.6f, 26, 40, 0.35f);
          setRumble(v, 0.25f, 0.6f, 150, 0.8f);
      } },
    { "PEAK TIME", "DROP ZONE",
      [](ParamValues& v)
      {
          setOverdrive(v, 0, 0.45f, 0.6f, 0.5f);
          // Drive goes from 1 to 3 and release from 60 to 50, with the ceiling unchanged.
          setLimiter(v, -0.3f, 50, 3);
      } },
    { "PEAK TIME", "STROBE",
      [](ParamValues& v)
      {
          setLayer1(v, 55, 0.35f, 28, 26, 0.35f);
          setLayer3(v, 6500, 0.007f, 0.7f, 0.4f);
      } },
    { "PEAK TIME", "CLOSING TIME", [](ParamValues& v) { setLayer1(v, 47, 0.65f, 22, 38, 0.25f); } },
    { "PEAK TIME", "CROWD CONTROL", [](ParamValues& v) { setOverdrive(v, 1, 0.4f, 0.65f, 0.45f); } },
    { "PEAK TIME", "ARENA",
      [](ParamValues& v)
      {
          setRumble(v, 0.3f, 0.7f, 190, 0.8f);
          setStereo(v, 0.25f, 400, 0.3f, 0.04f);
      } },
    { "ACID", "SQUELCH KICK", nullptr },
    { "ACID", "RESONANCE BITE", [](ParamValues& v) { setDirt(v, 0, 48000, 2600, 0.75f); } },
    { "ACID", "LINE 303",
      [](ParamValues& v)
      {
          setLayer2(v, 260, 0.11f, 0.75f, 0.65f);
          // The 0 and 48000 are the ACID column's own values. The change is in the last two:
          // cutoff from 3500 to 4200 and reso from 0.55 to 0.65.
          setDirt(v, 0, 48000, 4200, 0.65f);
      } },
    { "ACID", "ACID RAIN", [](ParamValues& v) { setStereo(v, 0.35f, 210, 0.5f, 0.14f); } },
    { "ACID", "TOXIC", [](ParamValues& v) { setOverdrive(v, 3, 0.7f, 0.6f, 0.65f); } },
    { "ACID", "SMILEY FACE",
      [](ParamValues& v)
      {
          setLayer1(v, 52, 0.36f, 28, 22, 0.55f);
          setDirt(v, 0, 48000, 5000, 0.6f);
      } },
    { "ACID", "ACID HOUSE BOX",
      [](ParamValues& v)
      {
          // Leaves the column's mode 2 for 0, so drive, tone and mix are given anew with it.
          setOverdrive(v, 0, 0.4f, 0.55f, 0.45f);
          setDirt(v, 0, 48000, 3000, 0.5f);
      } },
    { "ACID", "SILVER BOX", [](ParamValues& v) { setDirt(v, 0.15f, 30000, 3800, 0.7f); } },
    { "BERLIN", "BOILER HALL", nullptr },
    { "BERLIN", "KAR AFTER",
      [](ParamValues& v)
      {
          // Seven of the groups are replaced here, so later changes to the BERLIN column reach
          // this preset mainly through the cp_, lm_ and master rows.
          setLayer1(v, 48, 0.55f, 16, 30, 0.12f);
          setLayer2(v, 150, 0.05f, 0.35f, 0.15f);
          setLayer3(v, 4000, 0.006f, 0.4f, 0.2f);
          setOverdrive(v, 0, 0.12f, 0.5f, 0.2f);
          setRumble(v, 0.2f, 0.7f, 160, 0.8f);
          // The BERLIN column sets st_wet to 0; the 0.07 here replaces it.
          setStereo(v, 0.3f, 375, 0.35f, 0.07f);
          setEq(v, 1.5f, -1, 0, 0.5f);
      } },
    { "BERLIN", "VAULT DOOR",
      [](ParamValues& v)
      {
          setOverdrive(v, 0, 0.45f, 0.45f, 0.5f);
          setRumble(v, 0.45f, 0.85f, 190, 0.8f);
      } },
    { "BERLIN", "DARK ROOM",
      [](ParamValues& v)
      {
          // The first two bands repeat the template's 2 and -2 because the setter writes all four;
          // the upper two go from 0 and -1 to -1 and -3.
          setEq(v, 2, -2, -1, -3);
          setLayer3(v, 2600, 0.012f, 0.25f, 0.2f);
      } },
    { "BERLIN", "U-BAHN", [](ParamValues& v) { setStereo(v, 0.3f, 280, 0.4f, 0.08f); } },
    { "BERLIN", "KAR TO BERLIN",
      [](ParamValues& v)
      {
          // This preset has no setStereo call, so it keeps the BERLIN cells: width 0.2, time 300,
          // feedback 0.3 and wet 0.
          setLayer1(v, 45, 0.75f, 20, 38, 0.2f);
          setLayer2(v, 140, 0.08f, 0.4f, 0.2f);
          setLayer3(v, 2800, 0.01f, 0.3f, 0.22f);
          setOverdrive(v, 0, 0.2f, 0.45f, 0.3f);
          setRumble(v, 0.3f, 0.8f, 180, 0.8f);
          setEq(v, 2, -1.5f, 0, -1);
      } },
    { "BERLIN", "LONG NIGHT",
      [](ParamValues& v)
      {
          setLayer1(v, 42, 1, 20, 46, 0.3f);
          setRumble(v, 0.4f, 0.9f, 160, 0.8f);
      } },
    { "BERLIN", "CONCRETE WALLS", [](ParamValues& v) { setOverdrive(v, 1, 0.35f, 0.5f, 0.45f); } },
    { "MINIMAL", "TIGHT CLICK", nullptr },
    { "MINIMAL", "MICRO KICK",
      [](ParamValues& v)
      {
          setLayer1(v, 58, 0.22f, 18, 14, 0.1f);
          setLayer3(v, 7500, 0.004f, 0.7f, 0.3f);
      } },
    { "MINIMAL", "KAR ALIVE",
      [](ParamValues& v)
      {
          setLayer1(v, 54, 0.32f, 24, 20, 0.15f);
          setLayer2(v, 200, 0.05f, 0.5f, 0.2f);
          setLayer3(v, 6500, 0.006f, 0.7f, 0.4f);
          // The wet value of 0 is a real write: the MINIMAL column has kKeep there, so without it
          // the default would stand.
          setStereo(v, 0.25f, 250, 0.3f, 0);
          setEq(v, 1, -1, 2, 1.5f);
      } },
    { "MINIMAL", "ROUND BUMP", [](ParamValues& v) { setLayer1(v, 52, 0.35f, 16, 24, 0.15f); } },
    { "MINIMAL", "CLICKY", [](ParamValues& v) { setLayer3(v, 8500, 0.005f, 0.85f, 0.4f); } },
    { "MINIMAL", "KAR UNIQUE",
      [](ParamValues& v)
      {
          setLayer1(v, 52, 0.3f, 18, 18, 0.1f);
          // Does not write l2_penv, and the MINIMAL column leaves it at the default, hence the
          // separate set that follows.
          setLayer2(v, 260, 0.06f, 0.55f, 0.15f);
          set(v, "l2_penv", 14);
          setLayer3(v, 1800, 0.012f, 0.85f, 0.35f);
          setOverdrive(v, 2, 0.15f, 0.5f, 0.25f);
          setStereo(v, 0.2f, 190, 0.3f, 0.05f);
      } },
    { "MINIMAL", "SHORT AND SWEET", [](ParamValues& v) { setLayer1(v, 56, 0.2f, 22, 16, 0.2f); } },
    { "MINIMAL", "GHOST KICK",
      [](ParamValues& v)
      {
          set(v, "l1_vol", 0.7f);
          // The l1_vol of 0.7 above is set directly because setLayer1 has no volume argument; the
          // rest of that group stays on the MINIMAL cells.
          setLayer3(v, 5000, 0.004f, 0.5f, 0.2f);
      } },
    { "DETROIT", "MOTOR CITY", nullptr },
    { "DETROIT", "KARUN 2000",
      [](ParamValues& v)
      {
          setLayer1(v, 50, 0.5f, 24, 28, 0.25f);
          setLayer2(v, 170, 0.07f, 0.5f, 0.25f);
          setLayer3(v, 4200, 0.008f, 0.5f, 0.3f);
          setOverdrive(v, 0, 0.25f, 0.5f, 0.35f);
          setRumble(v, 0.15f, 0.6f, 170, 0.8f);
          // Takes the wet value down from the DETROIT column's 0.18 to 0.06, at the same time of
          // 375.
          setStereo(v, 0.25f, 375, 0.35f, 0.06f);
          setEq(v, 1.5f, -1, 1, 0);
      } },
    { "DETROIT", "DUB CHAMBER",
      [](ParamValues& v)
      {
          setStereo(v, 0.4f, 450, 0.55f, 0.22f);
          setRumble(v, 0.3f, 0.7f, 160, 0.7f);
      } },
    { "DETROIT", "KAR COME BACK",
      [](ParamValues& v)
      {
          setLayer1(v, 47, 0.6f, 22, 32, 0.2f);
          // Keeps the template's time of 375 and raises feedback from 0.45 to 0.62 and wet from
          // 0.18 to 0.24.
          setStereo(v, 0.45f, 375, 0.62f, 0.24f);
          setRumble(v, 0.25f, 0.7f, 170, 0.75f);
          setOverdrive(v, 0, 0.25f, 0.4f, 0.3f);
          setEq(v, 1, -1, 0.5f, -2);
      } },
    { "DETROIT", "WARM VINYL",
      [](ParamValues& v)
      {
          setDirt(v, 0.2f, 22000, 9000, 0.2f);
          setEq(v, 1.5f, 0, -1, -3);
      } },
    { "DETROIT", "DEEP SPACE", [](ParamValues& v) { setLayer1(v, 44, 0.8f, 20, 40, 0.2f); } },
    { "HARDGROOVE", "GROOVE HAMMER", nullptr },
    { "HARDGROOVE", "BOUNCE CASTLE", [](ParamValues& v) { setLayer1(v, 56, 0.3f, 26, 22, 0.5f); } },
    { "HARDGROOVE", "LOOP CUTTER", [](ParamValues& v) { setLayer3(v, 6500, 0.008f, 0.75f, 0.5f); } },
    { "HARDGROOVE", "PERCUSSIVE", [](ParamValues& v) { setLayer2(v, 210, 0.06f, 0.75f, 0.55f); } },
    { "HARDGROOVE", "DRIVE TIME", [](ParamValues& v) { setOverdrive(v, 1, 0.6f, 0.65f, 0.6f); } },
    { "HARDGROOVE", "SWING MACHINE", [](ParamValues& v) { setStereo(v, 0.25f, 180, 0.3f, 0.05f); } },
    { "GABBER", "ROTTERDAM", nullptr },
    { "GABBER", "THUNDERDOME", [](ParamValues& v) { setLayer1(v, 60, 0.55f, 40, 34, 1); } },
    { "GABBER", "HAKKUH", [](ParamValues& v) { setOverdrive(v, 1, 1, 0.75f, 1); } },
    { "GABBER", "TERROR",
      [](ParamValues& v)
      {
          setLayer1(v, 64, 0.4f, 36, 24, 1);
          // The ceiling of -0.5 is the GABBER column's own, where the other columns have -0.3.
          // Passing -0.3 out of habit would change it.
          setLimiter(v, -0.5f, 30, 8);
      } },
    { "GABBER", "MAINSTREAM HARDCORE",
      [](ParamValues& v)
      {
          setOverdrive(v, 3, 0.85f, 0.6f, 0.9f);
          // The GABBER column is kKeep for all rb_ rows, so the whole group moves from the
          // defaults here.
          setRumble(v, 0.15f, 0.5f, 250, 0.9f);
      } },
    { "GABBER", "INDUSTRIAL HARDCORE", [](ParamValues& v) { setDirt(v, 0.3f, 16000, 9000, 0.35f); } },
    { "MELODIC", "SOFT GLOW", nullptr },
    { "MELODIC", "AFTERHOUR", [](ParamValues& v) { setLayer1(v, 43, 1, 16, 50, 0.15f); } },
    { "MELODIC", "DEAD MAN KAR",
      [](ParamValues& v)
      {
          setLayer1(v, 41, 1.1f, 14, 55, 0.12f);
          setLayer2(v, 110, 0.08f, 0.3f, 0.1f);
          setLayer3(v, 1800, 0.01f, 0.15f, 0.12f);
          setOverdrive(v, 0, 0.12f, 0.35f, 0.2f);
          setRumble(v, 0.25f, 0.85f, 110, 0.85f);
          // Replaces the MELODIC cells for width 0.3 and time 450 by 0.2 and 500; feedback 0.3 and
          // wet 0.05 are unchanged.
          setStereo(v, 0.2f, 500, 0.3f, 0.05f);
          setEq(v, 2, -1, -1, -3);
      } },
    { "MELODIC", "VELVET", [](ParamValues& v) { setOverdrive(v, 0, 0.25f, 0.4f, 0.35f); } },
    { "MELODIC", "HORIZON", [](ParamValues& v) { setStereo(v, 0.4f, 500, 0.35f, 0.08f); } },
    { "MELODIC", "KAR FOREVER",
      [](ParamValues& v)
      {
          setLayer1(v, 44, 1.4f, 18, 50, 0.15f);
          setRumble(v, 0.3f, 0.9f, 110, 0.85f);
          setStereo(v, 0.4f, 500, 0.5f, 0.12f);
          setLayer3(v, 3500, 0.007f, 0.3f, 0.18f);
      } },
    { "LO-FI", "DUST KICK", nullptr },
    { "LO-FI", "8 BIT BOMB", [](ParamValues& v) { setDirt(v, 0.75f, 6000, 7000, 0.2f); } },
    { "LO-FI", "KAR 'N BASE",
      [](ParamValues& v)
      {
          setLayer1(v, 42, 0.65f, 18, 34, 0.2f);
          setLayer2(v, 120, 0.06f, 0.35f, 0.15f);
          setLayer3(v, 2200, 0.008f, 0.2f, 0.15f);
          // Sets mode 0 over the LO-FI column's 2 and takes drive from 0.5 to 0.2.
          setOverdrive(v, 0, 0.2f, 0.4f, 0.3f);
          setDirt(v, 0.25f, 16000, 5000, 0.15f);
          setEq(v, 3, -1, -1, -3);
      } },
    { "LO-FI", "BROKEN SPEAKER", [](ParamValues& v) { setOverdrive(v, 3, 0.6f, 0.4f, 0.6f); } },
    { "LO-FI", "SAMPLER 12", [](ParamValues& v) { setDirt(v, 0.42f, 26000, 11000, 0.1f); } },
    { "LO-FI", "LAST KAR",
      [](ParamValues& v)
      {
          setLayer1(v, 46, 0.7f, 20, 36, 0.3f);
          setDirt(v, 0.35f, 14000, 4500, 0.2f);
          setOverdrive(v, 2, 0.35f, 0.4f, 0.4f);
          setStereo(v, 0.25f, 450, 0.4f, 0.1f);
          setEq(v, 2, 0, -1, -4);
          // The order of these calls makes no difference, since no two group setters write the
          // same id.
          setLayer3(v, 2600, 0.01f, 0.2f, 0.22f);
      } },
};

} // namespace

// Gives the values a category's presets start from. Names are compared exactly; for one that
// matches no column the result is the plain defaults, without an error.
ParamValues makeTemplate(const std::string& category)
{
    // Starting from the defaults gives kKeep cells, and ids without a row, a value to fall back
    // on.
    ParamValues values = makeDefaultValues();
    for (std::size_t column = 0; column < kNumCategories; ++column)
    {
        if (category != kCategories[column])
            continue;
        // NaN is unequal even to itself, so a comparison with kKeep could never find a kept cell;
        // the test has to be isnan. For RUMBLE, l1_vol is skipped and l1_tune becomes 42.
        for (const auto& row : kTemplateRows)
            if (!std::isnan(row.value[column]))
                set(values, row.id, row.value[column]);
    }
    return values;
}

namespace
{
// Walks the entries in table order, which fixes each preset's place in the bank: inserting an
// entry in the middle shifts all later ones.
std::vector<Preset> buildBank()
{
    std::vector<Preset> bank;
    bank.reserve(kNumFactoryPresets);
    for (const auto& entry : kFactoryEntries)
    {
        ParamValues values = makeTemplate(entry.category);
        // Runs after the template so that the preset's own values win. Entries with a null
        // pointer, one in each category, are the template unchanged.
        if (entry.overrides != nullptr)
            entry.overrides(values);
        // The values are made anew for each entry and not read again, so they can be moved. The
        // braces fill Preset in its field order.
        bank.push_back({ entry.category, entry.name, std::move(values) });
    }
    return bank;
}
} // namespace

std::vector<Preset> buildFactoryBank()
{
    // Built from constants, so every library gets a copy of the same bank; hosts construct many.
    static const std::vector<Preset> bank = buildBank();
    // Returns a copy, so a caller may change its bank without touching the shared one. The static
    // is initialised once, even if several threads make the first call together.
    return bank;
}
