#include "model/ParamTable.h"

#include <string_view>
#include <unordered_map>

namespace karun
{
namespace
{
// Ids are unique, so a hash lookup finds the same row as a scan from row 0; the index is built
// before any audio runs and lookups never allocate.
const std::unordered_map<std::string_view, int>& rowsById()
{
    static const auto built = []
    {
        std::unordered_map<std::string_view, int> byId;
        for (int i = 0; i < kNumParams; ++i)
            byId.emplace(kParamTable[static_cast<std::size_t>(i)].id, i);
        return byId;
    }();
    return built;
}
} // namespace

int findParamIndex(const char* id)
{
    if (id == nullptr)
        return -1;
    const auto& byId = rowsById();
    const auto found = byId.find(std::string_view(id));
    return found != byId.end() ? found->second : -1;
}
} // namespace karun
