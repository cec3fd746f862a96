// Feeds saved inputs to a fuzz target without libFuzzer:
//   karun_fuzz_replay <target> <file or folder>...
// Folders are read recursively; a missing folder holds nothing to replay. A failing input
// aborts inside the target, so the exit status tells CTest.
#include "FuzzTargets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<std::filesystem::path> inputsUnder(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
    {
        found.push_back(path);
    }
    else if (std::filesystem::is_directory(path, error))
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const auto target = karun::fuzz::findTarget(argv[1]);
    if (target == nullptr)
    {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }

    int replayed = 0;
    for (int i = 2; i < argc; ++i)
    {
        for (const auto& input : inputsUnder(argv[i]))
        {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("%s: %s (%zu bytes)\n", argv[1], input.string().c_str(), bytes.size());
            std::fflush(stdout);
            target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("%s: %d inputs replayed\n", argv[1], replayed);
    return 0;
}
