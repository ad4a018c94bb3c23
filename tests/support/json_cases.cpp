/*
 * Derives faulty inputs from good ones, by a named edit of a JSON document or by random changes to
 * a text.
 */
#include "support/json_cases.h"

rec::Json applied(rec::Json document, const JsonEdit& edit)
{
    const rec::Json::json_pointer path(edit.path);
    // A key is erased through the object that holds it: "/a/b" takes "b" out of the object at
    // "/a".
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

// The same generator state gives the same text again. The alphabet must not be empty, as its size
// is a divisor. A cut at position 0 empties the text and ends the changes early.
std::string changedText(std::string text, const std::string& alphabet, std::mt19937& draw)
{
    const int changes = 1 + int(draw() % 3);
    for (int c = 0; c < changes && !text.empty(); ++c) {
        const size_t at = draw() % text.size();
        switch (draw() % 4) {
        case 0: text[at] = alphabet[draw() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + draw() % 3); break;
        case 2: text.insert(at, 1, alphabet[draw() % alphabet.size()]); break;
        default: text.resize(at); break;
        }
    }
    return text;
}
