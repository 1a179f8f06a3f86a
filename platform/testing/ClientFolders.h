#pragma once
// A client test's own folders: the program, data and user-store folders inside one
// temporary folder, with connection.ini there naming a stand-in server on loopback.

#include <QString>

#include <gtest/gtest.h>

namespace fennaro::testing {

// Points every program folder and the user store into dir and writes connection.ini
// for the server listening on port.
::testing::AssertionResult useClientFolders(const QString& dir, quint16 port);
// Back to the real folders and user store.
void releaseClientFolders();

} // namespace fennaro::testing
