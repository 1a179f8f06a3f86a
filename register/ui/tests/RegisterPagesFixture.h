#pragma once
// The register pages' tests: bent's register window against a real stand-in server, with the
// report commands and help recorded, the statistics tab shown, scripted file dialogs and sleeps.

#include "ClientDataSet.h"
#include "GrundoplFrame.h"
#include "MainWindow.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "StatistikFrame.h"
#include "TdtmMain.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace fennaro::testing {

// The report commands as calls: what the browser window would show.
class RecordingReports final : public IReportsFacade {
public:
    // One line per print call, in call order. Tests clear it before the step they check.
    QStringList calls;
// Each use defines an override whose body appends the text expression. sig carries the full
// parameter list, so the text can use the parameter names; unnamed parameters, such as
// ForsoegsListe's bool and last string, leave no trace.
#define REC(sig, text)                                                                                                 \
    void sig override                                                                                                  \
    {                                                                                                                  \
        calls << (text);                                                                                               \
    }
    // For example, PrintKemiBeregning_Protected(2) records "Kemi 2", and PrintDesign_Protected(2,
    // 255) records "Design 2 255".
    REC(PrintSkitse(const QString& i), "Skitse " + i)
    REC(PrintNotatImage(const QString& i), "NotatImage " + i)
    REC(PrintPlan_Protected(const QString& i), "Plan " + i)
    REC(PrintRegistreringer(int k), "Registreringer " + QString::number(k))
    REC(PrintForsoegsplan_Protected(const QString& i), "Forsoegsplan " + i)
    REC(PrintLokalberetning(int k), "Lokalberetning " + QString::number(k))
    REC(PrintGoedningsBeregning_Protected(int k), "Goedning " + QString::number(k))
    REC(PrintKemiBeregning_Protected(int k), "Kemi " + QString::number(k))
    REC(PrintRykkerliste_Protected(), "Rykkerliste")
    REC(PrintBestilResultat(int k), "BestilResultat " + QString::number(k))
    REC(PrintBestilRegSkema(int k), "BestilRegSkema " + QString::number(k))
    REC(PrintDokumentation_Protected(int k), "Dokumentation " + QString::number(k))
    REC(PrintResultat(int k), "Resultat " + QString::number(k))
    REC(PrintForsoegsListe(int t, const QString& h, const QString& o, bool, const QString&),
        QStringLiteral("ForsoegsListe %1 %2 %3").arg(t).arg(h, o))
    REC(PrintGrundOplysninger(int k), "GrundOplysninger " + QString::number(k))
    REC(PrintGrundBehandlinger(int k), "GrundBehandlinger " + QString::number(k))
    REC(PrintDesign_Protected(int k, int v), QStringLiteral("Design %1 %2").arg(k).arg(v))
    REC(PrintForsoegsbehandlinger(int k), "Forsoegsbehandlinger " + QString::number(k))
    REC(PrintMaaleparameter(int k, const QString& p), QStringLiteral("Maaleparameter %1 %2").arg(k).arg(p))
    REC(PrintNotater(int k), "Notater " + QString::number(k))
    REC(PrintUgePlan(const QString& p), "UgePlan " + p)
    REC(PrintAutoGenereredeNoter(int k), "AutoNoter " + QString::number(k))
    REC(PrintNotaterOgBesoegsRapporter(int k), "NotaterOgBesoeg " + QString::number(k))
    REC(PrintForsideFraStartMenu(), "Forside")
    REC(PrintFordelingFraStartMenu(), "Fordeling")
    REC(ShowAllReports_ForTest(), "All")
#undef REC
    QString GetURLForOffentliggoerelseAfKardex(int k) override
    {
        // A fixed loopback address built from the argument; kardex 7 gives
        // "...offentlig?kardex=7".
        return QStringLiteral("http://127.0.0.1/fennaro/offentlig?kardex=%1").arg(k);
    }
    QString GetURLForSetImage(const QString& i) override
    {
        return QStringLiteral("http://127.0.0.1/img/") + i;
    }
    QString CollectedURLs() const override
    {
        // No URLs are collected, so callers always get an empty string.
        return QString();
    }
};

// The global registry with the report commands recorded.
class FakeGlobal final : public RecordingGlobal {
public:
    // The member initializer has already created the shared recorder, so the registry's facade and
    // reports() point at the same object.
    FakeGlobal() { reportsFacade = reports; }
    std::shared_ptr<RecordingReports> reports = std::make_shared<RecordingReports>();
};

class RegisterPages : public RegisterWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        // The statistics page's document tests need this switch present before the services start.
        ASSERT_NO_FATAL_FAILURE(writeDebugIni("StatistiskBeregningerExtOn=1\n"));
        startServices(&m_sleeper, &m_files);
        m_global = std::make_shared<FakeGlobal>();
        useGlobal(m_global);
    }

    // Opens the window on unit 11 in 2025 in the design texts, then makes trial 2 current and
    // fails the test if it is missing.
    void open(const QString& user = QStringLiteral("bent"), const QStringList& switches = {})
    {
        openIn(user, switches, QString(), kRegisterUnit11, QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    }
    // A session in the language given (its texts loaded as at start; none: the design texts), on
    // the unit and year remembered; a window already open is closed first.
    void openIn(const QString& user, const QStringList& switches, const QString& language, const QString& base,
                const QString& year)
    {
        // Closing the window and the loaded language strings first means each session loads its
        // texts afresh for the language given.
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        signIn(user, language, switches);
        openWindow(base, year, false);
    }
    void serverExec(const QString& sql)
    {
        // The named connection is reused across calls and closed after each statement, so later
        // reads by the server see the write.
        const QString name = QStringLiteral("pages-test-write");
        {
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_server.dbPath());
            // A connection left open by an earlier call is used as it is.
            ASSERT_TRUE(db.isOpen() || db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            q.finish();
            db.close();
        }
    }
    // A substring match over every recorded prompt; with no prompts recorded it returns false.
    bool asked(const QString& part) const
    {
        for (const auto& a : m_prompt.asked)
            if (a.text.contains(part)) return true;
        return false;
    }
    TframeGrundopl* grundopl() const { return static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl)); }
    TfrmStatistiskeBeregninger* stat() const
    {
        return static_cast<TfrmStatistiskeBeregninger*>(m_w->frame(pgStatistik));
    }
    dataset::ClientDataSet* notes() const { return m_w->dtm()->cdNotater(); }

    RecordingSleeper m_sleeper;
    ScriptedFileDialog m_files;
    std::shared_ptr<FakeGlobal> m_global;
    // Returns a reference, so clear() and appends act on the recorder itself.
    QStringList& reports() { return m_global->reports->calls; }
};

} // namespace fennaro::testing
