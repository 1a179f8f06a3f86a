#pragma once
// What the browser window, the reports facade and the version check need of the
// common data module and the register's data module. The data modules implement
// it; tests give a fake.

#include <QString>

namespace fennaro::remote {
class IAppServer;
}

namespace fennaro {

class ICommonContext {
public:
    virtual ~ICommonContext() = default;

    // The common socket connection's server object (connected after the login).
    virtual remote::IAppServer& commonServer() = 0;
    // The register's connection to its remote data module; nullptr while no
    // register window exists.
    virtual remote::IAppServer* registerServer() = 0;
    // Closes the common socket connection.
    virtual void disconnectCommon() = 0;

    // Login values.
    virtual QString languageId() const = 0;
    virtual QString countryId() const = 0;
    virtual QString zqaUserName() const = 0;

    // Command-line switches and connection.ini.
    virtual bool showid() const = 0;
    virtual bool development() const = 0;
    virtual bool skipVersionCheck() const = 0;

    // Translation of a text by application module and name ("_" as default shows the name).
    virtual QString getTranslation(const QString& module, const QString& name, const QString& defName) const = 0;
};

} // namespace fennaro
