#pragma once

#include <map>
#include <string>

/// The editable state of a clip or transition: keys to texts, both UTF-8.
using ParamMap = std::map<std::string, std::string>;
