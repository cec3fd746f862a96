// karun-lv2-ttl: completes the dsp.ttl that JUCE's LV2 helper writes into the bundle. The helper
// has no place for the maintainer's homepage and mailbox (it writes `<>` for both) nor for a
// parameter's symbol and unit, so a host's generic controls showed no unit and named every
// parameter after its whole URI. This runs after the helper on every build of the bundle.
//
// Usage: karun-lv2-ttl DSP.TTL NAME HOMEPAGE MAILBOX
#include "model/ParamFormat.h"
#include "model/ParamTable.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace karun;

namespace
{
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
const char* const kMarker = "# Symbols and units of the parameters, from KARUN's parameter table.";

const char* lv2Unit(StoredUnit unit)
{
    switch (unit)
    {
        case StoredUnit::Hertz:
            return "units:hz";
        case StoredUnit::Milliseconds:
            return "units:ms";
        case StoredUnit::Seconds:
            return "units:s";
        case StoredUnit::Semitones:
            return "units:semitone12TET";
        case StoredUnit::Degrees:
            return "units:degree";
        case StoredUnit::Decibels:
            return "units:db";
        case StoredUnit::None:
            return nullptr;
    }
    return nullptr;
}

int fail(const std::string& message)
{
    std::cerr << "karun-lv2-ttl: " << message << std::endl;
    return kExitFailed;
}

// Turtle string content: quotes and backslashes escaped.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char ch : text)
    {
        if (ch == '"' || ch == '\\')
            out.push_back('\\');
        out.push_back(ch);
    }
    return out;
}

// What may stand between < and > unescaped.
bool fitsAnIri(const std::string& text)
{
    return !text.empty() && text.find_first_of("<>\"{}|^`\\ \t\n") == std::string::npos;
}
} // namespace

int main(int argc, char* argv[])
{
    constexpr int kArgs = 5;
    if (argc != kArgs)
    {
        std::cerr << "usage: karun-lv2-ttl DSP.TTL NAME HOMEPAGE MAILBOX" << std::endl;
        return kExitBadInput;
    }
    const std::string path = argv[1];
    const std::string homepage = argv[3];
    const std::string mailbox = argv[4];
    if (!fitsAnIri(homepage) || !fitsAnIri(mailbox))
    {
        std::cerr << "karun-lv2-ttl: the homepage and the mailbox must be plain addresses" << std::endl;
        return kExitBadInput;
    }
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail("cannot read " + path);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    if (text.find(kMarker) != std::string::npos)
        return 0; // already completed (the helper did not run again)

    // The maintainer block JUCE writes: `doap:maintainer [ ... ] ;`, replaced whole.
    const std::string opening = "doap:maintainer [";
    const auto begin = text.find(opening);
    const auto end = begin == std::string::npos ? begin : text.find("] ;", begin);
    if (end == std::string::npos)
        return fail(path + " has no doap:maintainer block: JUCE's LV2 helper changed, see this tool");
    const std::string maintainer = opening + "\n\t\ta foaf:Person ;\n\t\tfoaf:name \"" + escaped(argv[2]) +
                                   "\" ;\n\t\tfoaf:homepage <" + homepage + "> ;\n\t\tfoaf:mbox <mailto:" + mailbox +
                                   "> ;\n\t";
    text.replace(begin, end - begin, maintainer);

    // Each parameter's IRI is plug:<id>; the symbol lets a host name it by its id.
    std::ostringstream extra;
    extra << "\n" << kMarker << "\n";
    for (const auto& row : paramSpecs())
    {
        if (text.find("plug:" + std::string(row.id) + "\n\ta lv2:Parameter") == std::string::npos)
            return fail(path + " does not describe parameter " + row.id);
        extra << "plug:" << row.id << "\n\tlv2:symbol \"" << row.id << "\"";
        if (const char* unit = lv2Unit(storedUnit(row)))
            extra << " ;\n\tunits:unit " << unit;
        extra << " .\n\n";
    }
    text += extra.str();

    // Written beside the file and moved over it, so a failure leaves the helper's file whole.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
            return fail("cannot write " + part);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path);
    return 0;
}
