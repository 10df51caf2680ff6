// A URL may name an account before its host, as in "http://user:password@host/". No error text or
// trace line holds that account: each passes through this one function on its way out.
#pragma once

#include <string_view>

#include "cross/util/text/qx_str.h"

// The text with the account of every URL in it left out, whichever of "/" and "\" the URL is
// written with. A URL's host part ends at its path, or where the next URL begins; a scheme has two
// characters at least, so that a drive letter never opens one. Paths, UNC paths among them
// ("\\host@SSL\share" names a host), are left as they are.
QxStr QwHideUrlAccounts(std::string_view text);
