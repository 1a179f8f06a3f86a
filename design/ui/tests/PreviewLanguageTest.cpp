// The plan design preview speaks the session's language: a design it cannot draw and a
// strip plot it cannot lay out are told in the words of the person's language, read from
// a real stand-in server's language strings.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "DesignPlanPreview.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "QtServices.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

class PreviewLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt);
    }
    void TearDown() override
    {
        signOut();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void signIn(const QString& language)
    {
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        initTranslation(*m_dm, TTranslator::instance());
        m_dm->setLanguageId(language);
        LoadLanguageStringsFromDatabase(*m_dm);
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(11);
        m_main->SetHostAar(QStringLiteral("2026"));
        m_main->shConTovelund()->open();
        m_main->setNormVersion();
        m_main->cdNorm12()->open();
    }
    void signOut()
    {
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
    }
    // Shows the preview of the plan as the plan window does; returns what the person was told
    // before closing it with "Luk".
    QStringList preview(const TShowDesignForPlanParamRec& rec)
    {
        m_prompt.asked.clear();
        auto shown = ShowDesignForPlan([this] { return m_main->cdNorm12(); });
        shown->SetTShowDesignForPlanParamRec(rec);
        static_cast<TShowDesignForPlan*>(shown.get())->runDialog = [this](TdlDesignPlanId& dlg) {
            dlg.show();
            EXPECT_TRUE(fennaro::testing::patientWait([this] { return !m_prompt.asked.isEmpty(); }));
            QTest::mouseClick(dlg.btnLuk, Qt::LeftButton);
            EXPECT_FALSE(dlg.isVisible());
        };
        shown->ExecuteShowDesignForPlan();
        QStringList told;
        for (const ScriptedPrompt::Asked& a : m_prompt.asked)
            told << a.text;
        return told;
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
};

} // namespace

TEST_F(PreviewLanguage, WhatThePreviewCannotShowIsToldInTheSessionsLanguage)
{
    // Guards before each replicate of two replicates in four rows: the guards of the rows
    // that begin a replicate fall before the field's first plot number.
    const TShowDesignForPlanParamRec unnumbered{QStringLiteral("SYST"), 2, 4, 2, 1, 4, 0, 0, 0};
    // A strip plot in three rows: neither the replicates side by side nor each in rows of its own.
    const TShowDesignForPlanParamRec strip{QStringLiteral("STRIBE"), 0, 3, 2, 2, 3, 4, 0, 0};
    struct Case {
        const char* language;
        const char* failedOn; // followed by the plot's position
        const char* strip;
    } cases[] = {
        {"da", "Failed on iteration ",
         "Strip plot-designet kan ikke lægges ud, når antal rækker er 3: med 2 gentagelser og 4 led i faktor 2 skal "
         "antal rækker være 4 (gentagelserne side om side) eller 8 (hver gentagelse i sine egne rækker)."},
        {"en", "Failed on iteration ",
         "The strip-plot design cannot be laid out when the number of rows is 3: with 2 replicates and 4 levels of "
         "factor 2 the number of rows must be 4 (the replicates side by side) or 8 (each replicate in rows of its "
         "own)."},
        {"no", "Feilet ved gjennomløp ",
         "Strip plot-designet kan ikke legges ut når antall rekker er 3: med 2 gjentak og 4 ledd i faktor 2 må "
         "antall rekker være 4 (gjentakene side om side) eller 8 (hvert gjentak i egne rekker)."},
        {"sv", "Misslyckades vid genomgång ",
         "Strip plot-designen kan inte läggas ut när antalet rader är 3: med 2 upprepningar och 4 led i faktor 2 "
         "måste antalet rader vara 4 (upprepningarna sida vid sida) eller 8 (varje upprepning i egna rader)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        signIn(QString::fromLatin1(c.language));
        const QStringList failed = preview(unnumbered);
        ASSERT_EQ(failed.size(), 1) << failed.join(u'|').toStdString();
        const QRegularExpression failedOn(
            QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(QString::fromUtf8(c.failedOn))));
        EXPECT_TRUE(failedOn.match(failed.first()).hasMatch()) << failed.first().toStdString();
        const QStringList refused = preview(strip);
        ASSERT_EQ(refused.size(), 1) << refused.join(u'|').toStdString();
        EXPECT_EQ(refused.first().toStdString(), std::string(c.strip));
        signOut();
    }
}
