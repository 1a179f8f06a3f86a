/*
 * Test doubles for the foundation. FakeAppServer answers invoke from per-method handlers or fixed
 * answers, counts every call and throws on any method it was not given; its other methods throw,
 * except closeCursor. FakeCommon is a context over two such servers, with plain fields a test sets
 * for language, country, user and switches. RecordingBrowser records the addresses and titles it
 * was asked to show. TempProgram points Paths and the user store at a temporary folder while it
 * lives and frees TConfig on both ends, so the configuration is read again.
 */
#pragma once
// Doubles for the foundation's seams: a scripted application server, a common
// context with switches and login values, and a browser window that records.

#include "BrowserWindow.h"
#include "CommonContext.h"
#include "Config.h"
#include "Paths.h"
#include "Provider.h"
#include "SettingsStore.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

namespace fennaro::testing {

class FakeAppServer final : public remote::IAppServer {
public:
    // Answers by method name; a function answer may change the by-reference arguments.
    QHash<QString, QVariant> answers;
    // Args are passed by reference, so a handler can write output arguments back.
    QHash<QString, std::function<QVariant(QVariantList&)>> handlers;
    // The count is raised before the lookup, so a call that ends in an exception is counted too.
    QHash<QString, int> calls;

    QVariant invoke(const QString& method, QVariantList& args) override
    {
        ++calls[method];
        // A handler wins over a fixed answer for the same method.
        if (handlers.contains(method)) return handlers[method](args);
        if (answers.contains(method)) return answers[method];
        throw std::runtime_error(("unexpected server method " + method).toStdString());
    }
    remote::DataPacket open(const QString&, const QString&, const QList<remote::ParamValue>&, int) override
    {
        throw std::logic_error("not used");
    }
    remote::DataPacket fetch(qint64, int) override { throw std::logic_error("not used"); }
    // Does nothing rather than throw.
    void closeCursor(qint64) override {}
    QList<remote::ParamValue> execute(const QString&, const QString&, const QList<remote::ParamValue>&, int*) override
    {
        throw std::logic_error("not used");
    }
    remote::ApplyResult apply(const QString&, const QString&, const QList<remote::ParamValue>&, const remote::Delta&,
                              int) override
    {
        throw std::logic_error("not used");
    }
    QVariant getProperty(const QString&) override { throw std::logic_error("not used"); }
    void setProperty(const QString&, const QVariant&) override { throw std::logic_error("not used"); }
};

class FakeCommon final : public ICommonContext {
public:
    FakeAppServer common;
    FakeAppServer reg;
    // Set to false, registerServer returns nullptr.
    bool registerOpen = true;
    int disconnects = 0;
    QString language = QStringLiteral("da");
    QString country = QStringLiteral("DK");
    QString user = QStringLiteral("jens");
    bool showidSwitch = false;
    bool developmentSwitch = false;
    bool skip = false;
    QHash<QString, QString> translations; // "module/name" -> text

    remote::IAppServer& commonServer() override { return common; }
    remote::IAppServer* registerServer() override { return registerOpen ? &reg : nullptr; }
    void disconnectCommon() override { ++disconnects; }
    QString languageId() const override { return language; }
    QString countryId() const override { return country; }
    QString zqaUserName() const override { return user; }
    bool showid() const override { return showidSwitch; }
    bool development() const override { return developmentSwitch; }
    bool skipVersionCheck() const override { return skip; }
    QString getTranslation(const QString& module, const QString& name, const QString& def) const override
    {
        const QString key = module + QLatin1Char('/') + name;
        if (translations.contains(key)) return translations[key];
        // The key is "module/name". Without an entry, a default of "_" returns the name itself, so
        // ("frmX", "lbl.caption", "_") gives "lbl.caption"; any other default is returned as it
        // is.
        return def == u"_" ? name : def;
    }
};

class RecordingBrowser final : public IPrintBrowser {
public:
    QString current;
    QStringList shownModal;
    QStringList shown;
    int resets = 0;
    int helpUses = 0;
    // Called from the destructor, so a test can see when the browser is destroyed.
    std::function<void()> onDestroy;
    ~RecordingBrowser() override
    {
        if (onDestroy) onDestroy();
    }

    QString url() const override { return current; }
    bool refuse = false; // as the window refuses an address that is not http or https
    bool setUrl(const QString& value) override
    {
        if (refuse) return false;
        // Leading and trailing spaces are dropped before the address is stored.
        current = value.trimmed();
        return true;
    }
    void ResetToSplash() override { ++resets; }
    void UseForHelp() override { ++helpUses; }
    void UseForReport() override {}
    void ShowModal() override { shownModal << current; }
    QStringList titles; // of the pages shown titled
    // The title is recorded, then ShowModal also adds the current address to shownModal.
    void ShowModalTitled(const QString& title) override
    {
        titles << title;
        ShowModal();
    }
    void Show() override { shown << current; }
};

// A program folder with its own fennaro.ini and user store, for one test.
class TempProgram {
public:
    // dir is built before this body runs, even though it is declared last, so its path is ready
    // here.
    TempProgram()
    {
        Paths::overrideAll(dir.path());
        SettingsStore::setUserStoreFile(dir.path() + QStringLiteral("/user.ini"));
        TConfig::FreeInstance();
    }
    ~TempProgram()
    {
        TConfig::FreeInstance();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }
    // Truncates the ini and throws runtime_error if it cannot be opened. With freeConfig true,
    // TConfig is freed so its next use reads the new text.
    void writeIni(const QByteArray& text, bool freeConfig = true)
    {
        QFile f(TConfig::iniFilePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write ini");
        f.write(text);
        f.close();
        if (freeConfig) TConfig::FreeInstance();
    }
    QTemporaryDir dir;
};

} // namespace fennaro::testing
