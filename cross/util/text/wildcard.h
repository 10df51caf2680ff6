// The wildcard matcher: "*", "?" and sets such as "[a-cx]", which have no negation.
#pragma once

#include <string_view>
#include <vector>

#include "cross/util/text/multibyte.h"

// Takes time in proportion to text × pattern at worst. After a match, `captures` holds what each
// asterisk stood for: from left to right, the shortest text that lets the rest match.
bool QxWildcardMatch(std::string_view text, std::string_view pattern, Case letter_case,
                     std::vector<std::string_view>* captures = nullptr);
