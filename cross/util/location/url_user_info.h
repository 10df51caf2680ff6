// A URL may name an account before its host, as in "http://user:password@host/". That account is
// no part of the place: the host follows the last "@", and no trace line or error text holds it.
#pragma once

#include <string_view>

#include "cross/util/text/qx_str.h"

// The location without the user information of its URL, for every text that is traced or shown.
// Paths, UNC paths among them ("\\host@SSL\share" names a host), come back as they are.
QxStr QwWithoutUrlUserInfo(std::string_view location);
