#pragma once
// The program's settings file: fennaro.ini beside the program, read on
// first use. Booleans are integers: 0 is false, any other value true.

#include <QString>

namespace fennaro {

class TConfig {
public:
    // The one instance, reading the file beside the program on first use.
    static TConfig& Instance();
    // Frees the instance (program end; tests that change the file).
    static void FreeInstance();

    // Reads the given file; a missing file or key gives the defaults.
    explicit TConfig(const QString& iniPath);
    // Reads the file again (its addresses may have been rewritten while the program waited).
    void reread();

    static QString fileName();    // "fennaro.ini"
    static QString iniFilePath(); // in the program's folder
    static QString defaultADFSLoginURL();

    // [Debug]
    bool StatistiskBeregningerExtOn() const { return m_statistiskBeregningerExtOn; }
    bool TestMenuVisible() const { return m_testMenuVisible; }
    // [Settings]
    QString ADFSLoginURL() const { return m_adfsLoginURL; }
    bool UseADFSReportsImpl() const { return m_useADFSReportsImpl; }
    bool NewLoginType() const { return m_newLoginType; }
    bool SaveLoginResultXML() const { return m_saveLoginResultXML; }
    bool ForceNeedsVersionUpdate() const { return m_forceNeedsVersionUpdate; }
    // Origin of the map service the map pages load their script from; without
    // the key, the sign-in server's origin.
    QString MapServiceURL() const { return m_mapServiceURL; }

private:
    QString m_iniPath;
    bool m_statistiskBeregningerExtOn = true;
    bool m_testMenuVisible = false;
    QString m_adfsLoginURL;
    bool m_useADFSReportsImpl = true;
    bool m_newLoginType = true;
    bool m_saveLoginResultXML = false;
    bool m_forceNeedsVersionUpdate = false;
    QString m_mapServiceURL;
};

} // namespace fennaro
