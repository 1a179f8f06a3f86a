#pragma once
// The check of the program's version against the newest one the application
// server announces, and the program's own version information.

#include <QString>
#include <functional>
#include <memory>

namespace fennaro {

class ICommonContext;

// The program's own version information.
class IMyVersionInfo {
public:
    virtual ~IMyVersionInfo() = default;
    virtual QString VersionString() const = 0; // "major.minor.release.build"
    virtual QString LegalCopyright() const = 0;
    virtual QString ProductName() const = 0;
    virtual QString MajorMinor() const = 0; // the same text as VersionString
};

// The version set on the application object (QCoreApplication::applicationVersion),
// or a fixed text for tests.
class TMyVersionInfo final : public IMyVersionInfo {
public:
    TMyVersionInfo() = default;
    explicit TMyVersionInfo(const QString& fixedVersion) : m_fixed(fixedVersion), m_hasFixed(true) {}
    QString VersionString() const override;
    QString LegalCopyright() const override;
    QString ProductName() const override;
    QString MajorMinor() const override { return VersionString(); }

    // Four decimal parts; missing parts are 0, an unreadable version is "0.0.0.0".
    static QString normalise(const QString& version);

private:
    QString m_fixed;
    bool m_hasFixed = false;
};

// The one instance, made on first use.
std::shared_ptr<IMyVersionInfo> MyVersionInfo();

class IVersionAutoUpgrader {
public:
    virtual ~IVersionAutoUpgrader() = default;
    // Raises the silent abort when the program must end.
    virtual void ExecuteVersionAutoUpgrade_CanAbort() = 0;
};

class TVersionAutoUpgrader final : public IVersionAutoUpgrader {
public:
    using DownloadDialog = std::function<void(const QString& msg, const QString& exeurl)>;

    TVersionAutoUpgrader(std::shared_ptr<ICommonContext> common, DownloadDialog downloadDialog,
                         bool forceNeedsVersionUpdate, std::shared_ptr<IMyVersionInfo> versionInfo = {});

    void ExecuteVersionAutoUpgrade_CanAbort() override;

    // True when the own version is at least the server's, part by part as numbers.
    // Missing parts count as 0; a part that is not a decimal number raises
    // ENonFatalError with a message naming the version.
    static bool IsVersionOk(const QString& newVersion, const QString& curVersion);

    bool NeedsUpdate();

private:
    QString systemStatus();
    void InitiateDownloadUI();
    QString serverText(const QString& method);

    std::shared_ptr<ICommonContext> m_common;
    DownloadDialog m_downloadDialog;
    bool m_forceNeedsVersionUpdate;
    std::shared_ptr<IMyVersionInfo> m_versionInfo;
};

} // namespace fennaro
