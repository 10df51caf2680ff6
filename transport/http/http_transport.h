// Start-up of the HTTP transport: WinInet's entry points bound, and the "http:" and "https:"
// locations registered with the location factory.
#pragma once

// Running it again finds the same entry points and leaves the registrations as they were.
void QxInitHttpTransport();
