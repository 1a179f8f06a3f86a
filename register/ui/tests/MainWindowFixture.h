/*
 * Test fixture for the register window. SetUp starts a server, writes a debug ini with statistics
 * on and the test menu off, and starts services; TearDown stops everything and sets the
 * treatment-pages flag back. The helpers open the window, read the trial list, switch pages and
 * inspect the server and the recorded prompts.
 */
#pragma once
// The register window's own tests: a window signed in on a unit, year and grouping, with
// placeholder pages that count their entries, saves and reloads.

#include "ClientDataSet.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "PageFrames.h"
#include "RegisterCommands.h"
#include "RegisterWindowFixture.h"
#include "SettingsStore.h"
#include "TdtmMain.h"
#include "TreatmentPages.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro::testing {

class RegisterWindow : public RegisterWindowFixture {
protected:
    static inline const QString kUnit11 = kRegisterUnit11;

    void SetUp() override
    {
        // Cleared here and set again in TearDown, so later tests see the flag set.
        setTreatmentPagesBuilt(false);
        // If the server fails to start, SetUp returns before any ini or services are written.
        ASSERT_NO_FATAL_FAILURE(startServer());
        writeIni(true, false);
        startServices();
    }
    void TearDown() override
    {
        stopAll();
        setTreatmentPagesBuilt(true);
    }

    void writeIni(bool statistik, bool testMenu)
    {
        // int(bool) writes 0 or 1, e.g. writeIni(true, false) gives
        // "StatistiskBeregningerExtOn=1\nTestMenuVisible=0\n".
        writeDebugIni(QStringLiteral("StatistiskBeregningerExtOn=%1\nTestMenuVisible=%2\n")
                          .arg(int(statistik))
                          .arg(int(testMenu))
                          .toUtf8());
    }

    // Signs in and opens the register window on the unit and year (the registry's values).
    TfrmMain* open(const QString& user, const QString& base, const QString& year, int gruppering = 0, int tag = 0,
                   const QString& language = QString())
    {
        // Closes any earlier window so each call opens a fresh one.
        closeWindow();
        signIn(user, language);
        SettingsStore& s = SettingsStore::user();
        // The grouping settings are written after sign-in and before the window opens.
        s.writeInteger(QStringLiteral("FormSetup"), QStringLiteral("gruppering"), gruppering);
        s.writeInteger(QStringLiteral("FormSetup"), QStringLiteral("gruppeTag"), tag);
        return openWindow(base, year, false);
    }

    dataset::ClientDataSet* list() const { return m_w->dtm()->cdKardex(); }
    QList<int> ids() const
    {
        QList<int> out;
        dataset::ClientDataSet* k = list();
        const int f = k->fieldByName(QStringLiteral("id")).index();
        // Reads rows in view order; the id column index is looked up once.
        for (int r = 0; r < k->viewRowCount(); ++r)
            out << k->valueAt(r, f).toInt();
        return out;
    }
    // The window's measurement page on the trial.
    static TframeMaalparm* openMaalparm(TfrmMain* w, int kardexId)
    {
        // An EXPECT, not an ASSERT, so a missing trial still switches the page.
        EXPECT_TRUE(w->dtm()->cdKardex()->locate(QStringLiteral("id"), kardexId));
        w->pgcMain->setCurrentIndex(pgMaalparm);
        return static_cast<TframeMaalparm*>(w->frame(pgMaalparm));
    }
    TPlaceholderFrame* frame(int page) const { return static_cast<TPlaceholderFrame*>(m_w->frame(page)); }
    QVariant serverValue(const QString& sql, const QVariantList& params) { return m_dm->GetDBScalarValue(sql, params); }
    bool askedText(const QString& part) const
    {
        // Substring match over every recorded prompt's text.
        for (const auto& a : m_prompt.asked)
            if (a.text.contains(part)) return true;
        return false;
    }
};

} // namespace fennaro::testing
