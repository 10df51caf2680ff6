// The agent's stored secrets as the agent writes them, for tests that put some in its settings.
#pragma once

#include <string_view>

#include "cross/util/base/bytes.h"

// `plain` enciphered with the agent's default key; hexadecimal digits of it make a stored secret.
Bytes EncipherAsTheAgent(std::string_view plain);
