#pragma once

#include "app/data/models/record.h"

#include <random>
#include <string>
#include <vector>

// One change to a JSON document, for tables of malformed or unusual inputs: the value at the
// JSON pointer `path` replaced by `value`, or, with `remove`, the key taken out.
struct JsonEdit {
    const char* name;
    const char* path;
    rec::Json value;
    bool remove = false;
};

// The document with the edit made.
rec::Json applied(rec::Json document, const JsonEdit& edit);

// The keys of an object in their order.
std::vector<std::string> keysOf(const rec::Json& map);

// `text` with one to three changes drawn from `draw`: a byte replaced by one of `alphabet`, a few
// taken out, one of `alphabet` put in, or the text cut short there.
std::string changedText(std::string text, const std::string& alphabet, std::mt19937& draw);
