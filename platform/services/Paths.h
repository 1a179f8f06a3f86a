#pragma once
#include <QString>

namespace fennaro {

// The program's folders. Tests point them at temporary folders; production takes
// the executable's folder and the XDG folders of the user + "Fennaro".
class Paths {
public:
    // Folder of the executable (where the .ini, connection.ini and kvserver live).
    static QString programDir();
    // Local application-data folder of the program, with a trailing separator.
    static QString localDataDir();
    // Roaming application-data folder ("...\Fennaro" on the original platform), with a trailing separator.
    static QString roamingDataDir();

    static void overrideProgramDir(const QString& dir);
    static void overrideLocalDataDir(const QString& dir);
    static void overrideRoamingDataDir(const QString& dir);
    // Points all three below one folder (tests); an empty path restores the defaults.
    static void overrideAll(const QString& root);
};

} // namespace fennaro
