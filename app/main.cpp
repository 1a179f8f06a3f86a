// Until the sign-in and the launcher exist, the program connects to the
// stand-in server that scripts/run.sh started (FENNARO_SERVER_PORT), logs in as
// a demo user through the test-only login path and shows what it read.

#include "ClientDataSet.h"
#include "Paths.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace fennaro;

namespace {
QStringList rowsOf(dataset::ClientDataSet& ds, const QStringList& fields)
{
    QStringList lines;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList parts;
        for (const QString& f : fields) parts << ds.fieldByName(f).asString();
        lines << QStringLiteral("  ") + parts.join(QStringLiteral("  "));
    }
    return lines;
}

QStringList demoRun(TdtmCommon& dm)
{
    QStringList out;
    // A demo user of the stand-in server; scripts/run.sh names one.
    const QString user = qEnvironmentVariable("FENNARO_DEMO_USER");
    const QString password = qEnvironmentVariable("FENNARO_DEMO_PASSWORD");
    if (user.isEmpty() || password.isEmpty())
        throw std::runtime_error("FENNARO_DEMO_USER and FENNARO_DEMO_PASSWORD name the demo user to log in as");
    dm.testLogin(user, password);
    const remote::SocketConnection* c = dm.scCommon();
    out << QStringLiteral("Connected to %1:%2 and logged in as %3 (role %4%5)")
               .arg(c->target())
               .arg(c->port())
               .arg(dm.theKey())
               .arg(dm.userrole())
               .arg(dm.nationalUser() ? QStringLiteral(", national user") : QString());
    out << QStringLiteral("Language %1 (id %2), country %3 (id %4), default language of the country %5")
               .arg(dm.languageId())
               .arg(dm.RealLanguageId())
               .arg(dm.countryId())
               .arg(dm.RealCountryId())
               .arg(dm.countryDefaultLanguageId());
    out << QString() << QStringLiteral("Trial unit:");
    out << QStringLiteral("  %1  %2  (%3)")
               .arg(dm.loginTvknr())
               .arg(dm.tvk_name(), dm.countryIdFromTvk(dm.loginTvknr()));

    out << QString() << QStringLiteral("Languages:");
    dataset::ClientDataSet* languages = dm.cdLanguages();
    languages->open();
    out << rowsOf(*languages, {QStringLiteral("languageid"), QStringLiteral("language_text")});
    languages->close();

    out << QString() << QStringLiteral("Countries:");
    dataset::ClientDataSet* countries = dm.cdCountries();
    countries->paramByName(QStringLiteral("@languageId")).setValue(dm.languageId());
    countries->paramByName(QStringLiteral("@countryId")).setValue(dm.countryId());
    countries->paramByName(QStringLiteral("@userId")).setValue(dm.userId());
    countries->open();
    out << rowsOf(*countries, {QStringLiteral("CountryId"), QStringLiteral("country_text")});
    countries->close();

    out << QString() << QStringLiteral("Misc texts: FEJL = %1, VÆRN = %2")
                            .arg(dm.getPartypeName(QStringLiteral("FEJL")), dm.getPartypeName(QStringLiteral("VÆRN")));
    out << QStringLiteral("Keep-alive every %1 s").arg(dm.tmKeepAlive()->interval() / 1000);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    // Without TZ, glibc re-reads the zone file for every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennaro"));

    // The stand-in server of a development run: a connection.ini of its own.
    QTemporaryDir programDir;
    const QByteArray port = qgetenv("FENNARO_SERVER_PORT");
    if (!port.isEmpty() && programDir.isValid()) {
        QFile ini(programDir.filePath(QStringLiteral("connection.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[SocketConnection]\nAddress=127.0.0.1\nPort=" + port + "\n");
        Paths::overrideProgramDir(programDir.path());
    }

    TdtmCommon dm(QCoreApplication::arguments().mid(1));
    QStringList lines;
    try {
        lines = demoRun(dm);
    } catch (const std::exception& e) {
        lines << QStringLiteral("Could not talk to the application server:") << QString::fromUtf8(e.what());
        if (port.isEmpty()) lines << QStringLiteral("(start the program with scripts/run.sh)");
    }

    std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmDemo"));
    window.setWindowTitle(QApplication::applicationName());
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Fennaro – forbindelse til applikationsserveren"), central));
    auto* text = new QPlainTextEdit(lines.join(QLatin1Char('\n')), central);
    text->setReadOnly(true);
    layout->addWidget(text);
    window.setCentralWidget(central);
    window.resize(640, 480);
    window.show();
    return app.exec();
}
