#pragma once

#include <functional>
#include <map>
#include <string>

/// The editable state of a clip or transition: keys to texts, both UTF-8. Looked up by any text, so that finding a
/// key given as a literal builds no string.
using ParamMap = std::map<std::string, std::string, std::less<>>;
