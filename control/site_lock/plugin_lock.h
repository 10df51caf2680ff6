// The machine's list of pages that may use the control, and the pages that a user authorised.
#pragma once

#include <string_view>

#include "cross/util/text/qx_str.h"

// Allowed when the list holds the page, when the machine has no list at all, or when the machine
// lets users decide and the user authorised the page, now or before. A list that is there but
// can't be read allows nothing.
bool ZkcCheckPluginLock(std::string_view url);

// A machine setting of the security key whose text begins with "true".
bool ZkcGetSecurityFlag(const QxStr& name);

bool ZkcCheckUserAuthorization(std::string_view url);
bool ZkcIsAuthorizedUrl(const QxStr& page);
bool ZkcAuthorizeUrl(const QxStr& page);

// Asks the user in a message box; Yes stores the authorisation.
bool ZkcAskUserToAuthorize(const QxStr& page);
