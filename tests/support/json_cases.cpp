#include "support/json_cases.h"

rec::Json applied(rec::Json document, const JsonEdit& edit)
{
    const rec::Json::json_pointer path(edit.path);
    if (edit.remove)
        document[path.parent_pointer()].erase(path.back());
    else
        document[path] = edit.value;
    return document;
}

std::vector<std::string> keysOf(const rec::Json& map)
{
    std::vector<std::string> keys;
    for (const auto& item : map.items())
        keys.push_back(item.key());
    return keys;
}
