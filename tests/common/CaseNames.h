#pragma once

#include <cctype>
#include <sstream>
#include <string>

// A parameterised case's name for CTest: the values that tell the case apart, with every character
// that a test name cannot hold turned into '_' ("-0.3" reads "m0_3"), so names stay the same from
// build to build.
template <typename... Values>
std::string caseName(const Values&... values)
{
    std::ostringstream text;
    const char* separator = "";
    ((text << separator << values, separator = "_"), ...);
    std::string name;
    for (const char c : text.str())
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : (c == '-' ? 'm' : '_');
    return name;
}
