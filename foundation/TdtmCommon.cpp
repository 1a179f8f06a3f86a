/*
 * Holds the shared connection to the application server, the login values, the keep-alive timer
 * and the restart after a lost connection. The constructor builds the socket connection with its
 * connect hooks, the datasets and the timer, then reads the command-line switches and publishes
 * itself as dtmCommon. Each connect rereads connection.ini in onBeforeConnect, and onAfterConnect
 * starts the timer. Each tick asks the server keepConnection; a failure runs restartPCvl, which
 * collects the windows' unsent changes, writes them to a recovery folder, tells the person and
 * starts a new copy of the program. The log and the saved dialog positions are small helpers
 * beside this.
 */
#include "TdtmCommon.h"
#include "Guard.h"
#include "KeptChanges.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Paths.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

namespace fennaro {

// Set as the constructor's last step and cleared by the destructor only while it still points at
// that object, so destroying a second instance leaves the first one published.
TdtmCommon* dtmCommon = nullptr;

namespace {
const QString kModuleName = QStringLiteral("dtmCommon");

// Used until another translation is set; the module name is ignored. A default of "_" means the
// key is the text: ("x", "string.a", "_") gives "string.a", while ("x", "string.a", "Tekst") gives
// "Tekst".
QString defaultTranslation(const QString&, const QString& name, const QString& defName)
{
    return defName == u"_" ? name : defName;
}
} // namespace

void ProcessRestarter::restart()
{
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy gets the "restart" argument and is started from the program's folder as its
    // working directory.
    QStringList args{QStringLiteral("restart")};
    // Under the end-to-end test switch the new program is driven by the test too.
    if (QCoreApplication::arguments().contains(QStringLiteral("e2etest"), Qt::CaseInsensitive))
        args.append(QStringLiteral("e2etest"));
    Services::shell().startDetached(program, args, QFileInfo(program).absolutePath());
    // The unsent changes are kept by now. Not quit(): a window that cannot save (the server is
    // gone) refuses to close and would cancel it, leaving this program on screen beside the new
    // one. exit() ends every event loop; the normal shutdown runs after the main loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

TdtmCommon::TdtmCommon(const QStringList& arguments, QObject* parent) : QObject(parent)
{
    setObjectName(kModuleName);
    translate = defaultTranslation;
    // Every dataset made from here joins the kept changes: none can be left out of a lost connection.
    keepEveryDataSetOnLostConnection(true);

    // Owned through its QObject parent. The host stays "localhost" until connection.ini is read.
    m_scCommon = new remote::SocketConnection(this);
    m_scCommon->setObjectName(QStringLiteral("scCommon"));
    m_scCommon->setHost(QStringLiteral("localhost"));
    m_scCommon->beforeConnect = [this] { onBeforeConnect(); };
    m_scCommon->afterConnect = [this] { onAfterConnect(); };
    m_scCommon->beforeDisconnect = [this] { onBeforeDisconnect(); };

    // A dataset given an empty provider gets no remote server and stays local, as the three
    // lsnnr-indexed ones below do.
    auto make = [this](const char* name, const QString& provider) {
        auto ds = std::make_unique<ClientDataSet>();
        ds->setObjectName(QString::fromLatin1(name));
        if (!provider.isEmpty()) {
            ds->setRemoteServer(m_scCommon);
            ds->setProviderName(provider);
        }
        return ds;
    };
    m_cdGetNorm = make("cdGetNorm", QStringLiteral("prvGetNorm"));
    m_cdTmpProc = make("cdTmpProc", QStringLiteral("prvTmpProc"));

    // Shares the provider with cdGetNorm and differs only in its command text; both of its
    // language and country parameters start as "da".
    m_cdLanguages = make("cdLanguages", QStringLiteral("prvGetNorm"));
    m_cdLanguages->setCommandText(QStringLiteral("pcvl_getLanguages"));
    {
        auto& p = m_cdLanguages->params();
        p.createParam(QStringLiteral("@RETURN_VALUE"), remote::FieldType::Integer, remote::ParamDirection::Result);
        p.createParam(QStringLiteral("@languageId"), remote::FieldType::String).setValue(QStringLiteral("da"));
        p.createParam(QStringLiteral("@countryId"), remote::FieldType::String).setValue(QStringLiteral("da"));
    }
    m_cdCountries = make("cdCountries", QStringLiteral("prvGetNorm"));
    m_cdCountries->setCommandText(QStringLiteral("pcvl_getCountries"));
    {
        auto& p = m_cdCountries->params();
        p.createParam(QStringLiteral("@languageId"), remote::FieldType::String).setValue(QString());
        p.createParam(QStringLiteral("@countryId"), remote::FieldType::String).setValue(QString());
        p.createParam(QStringLiteral("@userId"), remote::FieldType::Integer).setValue(0);
    }
    m_cdNormSorttype = make("cdNormSorttype", QString());
    m_cdNormNrefLed = make("cdNormNrefLed", QString());
    m_DiverseTekster = make("DiverseTekster", QString());
    m_cdNormSorttype->setIndexFieldNames(QStringLiteral("lsnnr"));
    m_cdNormNrefLed->setIndexFieldNames(QStringLiteral("lsnnr"));
    m_DiverseTekster->setIndexFieldNames(QStringLiteral("lsnnr"));

    // The timer is created stopped here; only onAfterConnect starts it, so no tick runs before a
    // connection exists.
    m_tmKeepAlive = new QTimer(this);
    m_tmKeepAlive->setObjectName(QStringLiteral("tmKeepAlive"));
    m_tmKeepAlive->setInterval(kKeepAliveIntervalMs);
    connect(m_tmKeepAlive, &QTimer::timeout, this, guarded([this] { onKeepAliveTick(); }));

    // Must come after m_scCommon exists, because the "testreports" switch reads connection.ini
    // into it.
    readSwitches(arguments);
    if (m_logMode) {
        // The folder is made here so that log() only has to open the file for appending.
        m_logFileName = Paths::localDataDir() + QStringLiteral("log.txt");
        QDir().mkpath(QFileInfo(m_logFileName).absolutePath());
    }
    // The module starts with the connection closed, even if readSwitches has set a host.
    m_scCommon->close();
    closeOwnDataSets();
    // Published last, so dtmCommon never points at a half-built object.
    dtmCommon = this;
}

TdtmCommon::~TdtmCommon()
{
    m_tmKeepAlive->stop();
    if (dtmCommon == this) dtmCommon = nullptr;
    // Set before close() so that onBeforeDisconnect, if the close calls it, skips
    // closeOwnDataSets.
    m_restarting = true; // nothing is to be closed one by one on the way out
    m_scCommon->close();
}

std::unique_ptr<remote::SharedConnection> TdtmCommon::makeSharedConnection(const QString& childName, QObject* parent)
{
    return std::make_unique<remote::SharedConnection>(m_scCommon, childName, parent);
}

// --- switches and connection.ini ----------------------------------------------

void TdtmCommon::readSwitches(const QStringList& arguments)
{
    // Switches are compared in lower case and unknown ones are ignored. A switch given twice
    // counts once.
    bool testReports = false;
    for (const QString& arg : arguments) {
        const QString a = arg.toLower();
        if (a == u"translate")
            m_addTranslateMode = true;
        else if (a == u"development")
            m_development = true;
        else if (a == u"showid")
            m_showid = true;
        else if (a == u"log")
            m_logMode = true;
        else if (a == u"notrans")
            m_noTransMode = true;
        else if (a == u"showname")
            m_showName = true;
        else if (a == u"testreports")
            testReports = true;
    }
    if (testReports) {
        // Judged by the host connection.ini names, before any connection exists.
        readConnectionIni();
        // At this point the host comes straight from the ini file, so e.g. Host=test1 with
        // ProductionHost=prod1 gives true.
        m_testReports = IsTestServer();
    }
}

QString TdtmCommon::connectionIniPath() const
{
    return Paths::programDir() + QStringLiteral("connection.ini");
}

void TdtmCommon::readConnectionIni()
{
    SettingsStore ini(connectionIniPath());
    const QString sc = QStringLiteral("SocketConnection");
    // A host wins over an address. With Host=" srv " the host is "srv" and the address is cleared;
    // only an empty host lets Address be used.
    m_scCommon->setHost(ini.readString(sc, QStringLiteral("Host")).trimmed());
    m_scCommon->setAddress(m_scCommon->host().isEmpty() ? ini.readString(sc, QStringLiteral("Address")).trimmed()
                                                        : QString());
    m_scCommon->setPinnedCertificateSha256(ini.readString(sc, QStringLiteral("CertificateSha256")).toLatin1());
    m_skipVersionCheck = ini.readBool(QStringLiteral("Settings"), QStringLiteral("SkipVersionCheck"), false);
    m_productionHost = ini.readString(QStringLiteral("Settings"), QStringLiteral("ProductionHost")).trimmed();
}

// Runs before every connect, so edits to connection.ini take effect at the next connect without
// restarting the program.
void TdtmCommon::onBeforeConnect()
{
    readConnectionIni();
    SettingsStore ini(connectionIniPath());
    bool ok = false;
    const QString portText = ini.readString(QStringLiteral("SocketConnection"), QStringLiteral("Port")).trimmed();
    const int port = portText.toInt(&ok);
    // An empty or non-numeric value such as "80a" throws before any port is set.
    if (!ok) {
        // Said in the session's language: the person may have to mend the file or call for help.
        throw EConvertError(translate(objectName(), QStringLiteral("string.connectionIniPort"),
                                      QStringLiteral("Filen %1 mangler eller angiver ikke et gyldigt portnummer til "
                                                     "serveren (\"%2\")."))
                                .arg(QDir::toNativeSeparators(connectionIniPath()), portText)
                                .toStdString());
    }
    m_scCommon->setPort(port);

    // Recomputed on each connect. For a host test1 that differs from ProductionHost the caption is
    // " <<<< TEST SERVER >>>>, Host=test1"; with no host it names the address instead.
    m_testServerCaption.clear();
    if (IsTestServer()) {
        const QString host = m_scCommon->host();
        m_testServerCaption =
            QStringLiteral(" <<<< TEST SERVER >>>>") +
            (host.isEmpty() ? QStringLiteral(", Address=") + m_scCommon->address() : QStringLiteral(", Host=") + host);
    }
}

void TdtmCommon::onAfterConnect()
{
    // Pairs with onBeforeDisconnect, so the timer runs only while connected.
    m_tmKeepAlive->start();
}

void TdtmCommon::onBeforeDisconnect()
{
    m_tmKeepAlive->stop();
    // While restarting, the datasets are left as they are.
    if (!m_restarting) closeOwnDataSets();
}

QString TdtmCommon::applicationTitle() const
{
    return QGuiApplication::applicationDisplayName() + m_testServerCaption;
}

QString TdtmCommon::hostName() const
{
    return m_scCommon->host();
}

// An empty host always counts as a test server. Any other host counts as one unless it equals
// ProductionHost, ignoring case; so an empty ProductionHost makes every non-empty host a test
// server.
bool TdtmCommon::IsTestServer() const
{
    const QString host = m_scCommon->host();
    if (host.isEmpty()) return true;
    return host.compare(m_productionHost, Qt::CaseInsensitive) != 0;
}

remote::SocketConnection& TdtmCommon::SockedConnectionEnsureConnected()
{
    // Opens only when not connected; otherwise the same open connection is returned.
    if (!m_scCommon->connected()) {
        log(QStringLiteral("Connecting"));
        m_scCommon->open();
    }
    return *m_scCommon;
}

remote::IAppServer& TdtmCommon::commonServer()
{
    return *m_scCommon;
}

void TdtmCommon::disconnectCommon()
{
    m_scCommon->close();
}

// --- login values ---------------------------------------------------------------

void TdtmCommon::testLogin(const QString& user, const QString& password)
{
    remote::SocketConnection& c = SockedConnectionEnsureConnected();
    // The login is sent the user, the password, an empty text, the USER environment variable and
    // another empty text.
    QVariantList args{user, password, QString(), qEnvironmentVariable("USER"), QString()};
    const QString result = c.invoke(QStringLiteral("Login"), args).toString();
    // Any answer but the exact text "true" throws with the server's answer, before any login value
    // is changed.
    if (result != u"true") throw remote::ServerMethodError(QStringLiteral("Login refused: %1").arg(result));
    log(QStringLiteral("Logged in as %1").arg(user));
    m_zqaUserName = user;
    m_userPassword = password;
    // Read from the connection after login. setLanguageId and setCountryId each make a database
    // call, so a failure there leaves the values above already set.
    m_theKey = c.getProperty(QStringLiteral("userName")).toString();
    m_loginTvknr = c.getProperty(QStringLiteral("TvkNr")).toInt();
    setUserrole(c.getProperty(QStringLiteral("userRole")).toInt());
    m_userId = c.getProperty(QStringLiteral("userId")).toInt();
    m_konsNr = c.getProperty(QStringLiteral("konsNr")).toString();
    setLanguageId(c.getProperty(QStringLiteral("userLanguageId")).toString());
    setCountryId(c.getProperty(QStringLiteral("userCountryId")).toString());
    // Cleared so that countryDefaultLanguageId asks the server again for the new country.
    m_countryDefaultLanguageId.clear();
}

void TdtmCommon::setLanguageId(const QString& id)
{
    m_languageId = id;
    // The connection property is set before the database call, so it changes even when that call
    // fails.
    m_scCommon->setProperty(QStringLiteral("LanguageId"), id);
    m_realLanguageId = GetDBFunctionValue(QStringLiteral("dbo.GetLanguageId(:languageId)"), {id}).toInt();
}

void TdtmCommon::setCountryId(const QString& id)
{
    m_countryId = id;
    m_realCountryId = GetDBFunctionValue(QStringLiteral("dbo.GetCountryId(:countryId)"), {id}).toInt();
}

void TdtmCommon::setUserrole(int role)
{
    m_userrole = role;
    m_nationalUser = remote::roleRights(role).nationalView;
}

QString TdtmCommon::countryDefaultLanguageId()
{
    // Kept only while non-empty; an empty answer is asked for again on the next call.
    if (m_countryDefaultLanguageId.isEmpty())
        m_countryDefaultLanguageId = m_scCommon->call(QStringLiteral("countryDefaultLanguageId")).toString();
    return m_countryDefaultLanguageId;
}

// --- keep-alive and restart -------------------------------------------------------

void TdtmCommon::resetTmKeepAlive()
{
    // Stopping and starting again postpones the next tick by a full interval. Nothing is done
    // while restarting.
    if (m_restarting) return;
    m_tmKeepAlive->stop();
    m_tmKeepAlive->start();
}

bool TdtmCommon::checkshConTovelundOK()
{
    // False while restarting, so a tick then does nothing more, and neither does restartPCvl.
    if (m_restarting) return false;
    bool ok = false;
    try {
        // Only an answer of exactly 1 counts. Any other answer or an exception is logged and leads
        // to a restart.
        ok = m_scCommon->call(QStringLiteral("keepConnection")).toInt() == 1;
        if (!ok) log(QStringLiteral("keepConnection did not answer 1"));
    } catch (const std::exception& e) {
        log(QStringLiteral("keepConnection failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!ok) restartPCvl();
    return ok;
}

void TdtmCommon::onKeepAliveTick()
{
    if (!checkshConTovelundOK()) return;
    if (OnKeepAliveOkPcvl) OnKeepAliveOkPcvl(this);
    if (m_restarting) return; // the register's save may have restarted the program
    if (OnKeepAliveOkPcQv) OnKeepAliveOkPcQv(this);
}

void TdtmCommon::watchForRecovery(ClientDataSet* ds)
{
    keepOnLostConnection(ds);
}

std::function<void(TdtmCommon&)>& TdtmCommon::recoveryCollector()
{
    // One collector for the whole process, set from elsewhere; restartPCvl calls it only when it
    // is set.
    static std::function<void(TdtmCommon&)> collector;
    return collector;
}

void TdtmCommon::restartPCvl()
{
    // The flag is checked first and set before anything can fail, so a second failure during the
    // restart returns at once.
    if (m_restarting) return;
    m_tmKeepAlive->stop();
    m_restarting = true;
    // From here every server call ends quietly: nothing more goes to a connection
    // that is being left, and no caller reports its failure a second time.
    m_scCommon->abortCalls();
    log(QStringLiteral("Restarting"));

    // The windows' editors and datasets join the unsent changes first.
    if (recoveryCollector()) {
        try {
            // A failing collector is logged and the restart goes on, so whatever was collected is
            // still written.
            recoveryCollector()(*this);
        } catch (...) {
            log(QStringLiteral("The windows' unsent changes could not all be collected"));
        }
    }
    // An empty result leaves out the whole recovery part of the message below.
    m_lastRecoveryFile = writeRecoveryFile();
    // A first start has no cached texts yet: the message has its Danish words as the lines below do.
    QString text = translate(objectName(), QStringLiteral("string.restart"),
                             QStringLiteral("Forbindelsen til serveren er afbrudt. Fennaro starter forfra."));
    if (!m_lastRecoveryFile.isEmpty()) {
        text += QStringLiteral("\n\n") +
                translate(objectName(), QStringLiteral("string.restartRecovery"),
                          QStringLiteral("Ændringer, der ikke blev gemt på serveren, er skrevet til mappen %1"))
                    .arg(QStringLiteral("\n") +
                         QDir::toNativeSeparators(m_lastRecoveryFile)); // the path on a line of its own
        // Exactly what was kept, as the window will list it.
        if (const auto kept = KeptFolder::read(m_lastRecoveryFile)) {
            QStringList lines;
            for (const KeptPacket& p : kept->packets)
                lines << p.lines;
            for (const QString& line : std::as_const(lines))
                text += QStringLiteral("\n• ") + line;
        }
        text += QStringLiteral("\n\n") +
                translate(objectName(), QStringLiteral("string.restartRecoveryOffer"),
                          QStringLiteral("Næste gang du logger på, kan du se dem og gemme dem igen."));
    }
    // What could not be written is said, never reported as kept.
    if (!m_notKept.isEmpty())
        text += QStringLiteral("\n\n") + translate(objectName(), QStringLiteral("string.restartNotKept"),
                                                   QStringLiteral("Disse ændringer kunne ikke gemmes og er tabt: %1"))
                                             .arg(m_notKept.join(QStringLiteral(", ")));
    Services::prompt().warn(text, applicationTitle());
    // m_restarter, when set, replaces starting a new process; otherwise the local ProcessRestarter
    // is used.
    ProcessRestarter processRestarter;
    (m_restarter ? *m_restarter : static_cast<IRestarter&>(processRestarter)).restart();
}

// --- log ------------------------------------------------------------------------

void TdtmCommon::log(const QString& text) noexcept
{
    // Does nothing without the "log" switch. The file is opened and closed for each line, so lines
    // written before a crash stay in it.
    if (!m_logMode || m_logFileName.isEmpty()) return;
    try {
        QFile f(m_logFileName);
        if (!f.open(QIODevice::Append | QIODevice::Text)) return;
        const QDateTime now = Services::clock().now();
        const QLocale locale;
        // Each line is the date in the locale's short format and the time in its long format, then
        // ": " and the text.
        const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(": ") + text +
                             QLatin1Char('\n');
        f.write(line.toUtf8());
        f.close();
    } catch (...) {
        // The line is lost; the operation that logged it goes on.
    }
}

// --- dialog positions -------------------------------------------------------------

void TdtmCommon::saveFormPos(const QString& formName, const QRect& g)
{
    // Stored in the user settings under a section named after the form. sync() writes them out at
    // once.
    SettingsStore& s = SettingsStore::user();
    s.writeInteger(formName, QStringLiteral("top"), g.top());
    s.writeInteger(formName, QStringLiteral("left"), g.left());
    s.writeInteger(formName, QStringLiteral("width"), g.width());
    s.writeInteger(formName, QStringLiteral("height"), g.height());
    s.sync();
}

QRect TdtmCommon::loadFormPos(const QString& formName, const QRect& current)
{
    const SettingsStore& s = SettingsStore::user();
    // Each value that is not stored falls back to the same value of current. QRect takes left and
    // top first, then width and height.
    return QRect(s.readInteger(formName, QStringLiteral("left"), current.left()),
                 s.readInteger(formName, QStringLiteral("top"), current.top()),
                 s.readInteger(formName, QStringLiteral("width"), current.width()),
                 s.readInteger(formName, QStringLiteral("height"), current.height()));
}

} // namespace fennaro

#include "moc_TdtmCommon.cpp"
