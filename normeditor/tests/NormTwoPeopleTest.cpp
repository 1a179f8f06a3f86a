// Two people on one norm item in the editor's dialogs and commands: each is told by the reconcile
// dialog, the dialogs show what is stored, and nothing typed is lost or written over the other's.

#include "NormEditorFixture.h"

namespace {

class NormTwoPeople : public NormEditor {};

// Two people on one item's price: finn saves while eva has the per-country dialog open, then eva
// types hers and clicks OK. She meets the reconcile dialog with finn's value beside hers; the
// dialog stays open and then shows what her choice left: skipped, hers is still there to send
// later; cancelled or taken from the server, finn's is shown, and a second OK stores nothing over it.
TEST_F(NormTwoPeople, TwoPeopleOnOnePricePerCountryDialogTellsAndShowsWhatIsStored)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    installReconcileDialog();
    fennaro::testing::SecondSession finn;
    ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    ClientDataSet* c = dtmNormer->cdNorm_country();
    const QString pris = u"SELECT pris FROM norm05_country WHERE lsnnr = '050001' AND countryid = 'DK'"_qs;
    struct Case {
        const char* answer;
        double theirs;
        const char* mine;
        const char* shownAfter; // in the edit once the reconcile dialog was answered
    };
    for (const Case& k : {Case{"rbSkip", 12.5, "77", "77"}, Case{"rbCancel", 13.5, "79", "13.5"},
                          Case{"rbRefresh", 14.5, "78", "14.5"}}) {
        SCOPED_TRACE(k.answer);
        c->refresh();
        ASSERT_TRUE(go(ds, u"050001"_qs));
        m_reconcile->answer = QString::fromLatin1(k.answer);
        m_reconcile->shown = 0;
        bool ran = false;
        w->beforeDialog = [&](QDialog* d) {
            auto* dlg = qobject_cast<TdlgEditCountry*>(d);
            ASSERT_TRUE(dlg);
            QTimer::singleShot(0, d, [&, dlg] {
                const auto close = qScopeGuard([&] {
                    ran = true;
                    if (dlg->isVisible()) QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
                    if (dlg->isVisible()) {
                        c->cancelUpdates();
                        static_cast<QDialog*>(dlg)->done(QDialog::Rejected); // out of a stuck dialog
                    }
                });
                ASSERT_EQ(dlg->tabCountries()->tabText(dlg->tabCountries()->currentIndex()), u"DK");
                EXPECT_EQ(finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm_Country"), {},
                                      QStringLiteral("lsnnr"), u"050001"_qs, QStringLiteral("pris"), k.theirs,
                                      c->commandText()),
                          QString());
                QTest::mouseClick(dlg->edCountryField(), Qt::LeftButton);
                QTest::keyClick(dlg->edCountryField(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(dlg->edCountryField(), QLatin1String(k.mine));
                QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
                ASSERT_EQ(m_reconcile->shown, 1) << "eva's price met finn's without a word";
                EXPECT_TRUE(dlg->isVisible()) << "the dialog closed over a refused save";
                EXPECT_EQ(db(pris).toDouble(), k.theirs) << "finn's price stays stored";
                const QString shown = dlg->edCountryField()->text();
                EXPECT_EQ(QLocale().toDouble(shown), QString::fromLatin1(k.shownAfter).toDouble())
                    << shown.toStdString();
            });
        };
        w->countryButtonClick(u"pris"_qs);
        w->beforeDialog = nullptr;
        ASSERT_TRUE(ran);
        if (QLatin1String(k.answer) != QLatin1String("rbSkip")) {
            EXPECT_EQ(db(pris).toDouble(), k.theirs) << "the second OK wrote the refused value over finn's";
        }
        c->cancelUpdates();
    }
}

// Eva types over a field finn saved meanwhile, then opens the per-language dialog or ticks
// "Aktiv i": the save before it meets the reconcile dialog, the command still runs, and her typed
// value stays to be saved; nothing technical is said and finn's value stays stored.
TEST_F(NormTwoPeople, ACommandAfterTypingOverAnotherPersonsSaveStillRuns)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    installReconcileDialog();
    fennaro::testing::SecondSession finn;
    ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    struct Case {
        const char* lsnnr;
        const char* control;
        const char* field;
        const char* command; // the "..." button's name, or the "Aktiv i" box
        const char* storedSql;
    };
    const Case cases[] = {
        {"050001", "FIRMA_RW", "firma", "LSNBET", "SELECT firma FROM norm05_common WHERE lsnnr = '050001'"},
        {"050004", "LSNBET_LA", "lsnbet", "cbActiveCountry",
         "SELECT l.lsnbet FROM norm05_language l JOIN norm05_common c ON c.id = l.norm05_common_id "
         "WHERE c.lsnnr = '050004' AND l.languageid = 'da'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        QApplication::setActiveWindow(w); // back after the last case's dialog
        ds->refresh();
        ASSERT_TRUE(go(ds, QLatin1String(k.lsnnr)));
        auto* edit = qobject_cast<QLineEdit*>(w->panelControl(QLatin1String(k.control)));
        ASSERT_TRUE(edit);
        EXPECT_EQ(finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm05_edit"),
                              {{QStringLiteral("pLanguageId"), QStringLiteral("da")}}, QStringLiteral("lsnnr"),
                              QLatin1String(k.lsnnr), QLatin1String(k.field), u"Finns"_qs),
                  QString());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, u"Evas"_qs);
        ASSERT_EQ(edit->text(), u"Evas") << "the field takes no typing";
        ASSERT_TRUE(edit->hasFocus());
        m_reconcile->shown = 0;
        m_prompt.asked.clear();
        bool opened = false;
        w->beforeDialog = [&](QDialog* d) {
            opened = true;
            QTimer::singleShot(0, d, [d] { d->accept(); });
        };
        if (QLatin1String(k.command) == QLatin1String("cbActiveCountry")) {
            ASSERT_FALSE(w->cbActiveCountry->isChecked());
            QTest::mouseClick(w->cbActiveCountry, Qt::LeftButton, {}, QPoint(8, w->cbActiveCountry->height() / 2));
            EXPECT_TRUE(w->cbActiveCountry->isChecked());
            EXPECT_EQ(db(u"SELECT count(*) FROM norm05_country WHERE lsnnr = ? AND countryid = 'DK'"_qs,
                         {QLatin1String(k.lsnnr)})
                          .toInt(),
                      1);
        } else {
            auto* button = w->findChild<QToolButton*>(QLatin1String(k.command));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(opened);
        }
        w->beforeDialog = nullptr;
        EXPECT_EQ(m_reconcile->shown, 1);
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << a.text.toStdString();
        EXPECT_EQ(db(QLatin1String(k.storedSql)).toString(), u"Finns");
        EXPECT_EQ(ds->changeCount(), 1) << "eva's typed value is kept";
        ds->cancelUpdates();
    }
}

// A price typed in the country panel waits in the change log while eva moves to another item; finn
// makes that item active in Denmark meanwhile, and eva ticks "Aktiv i" there. Her waiting price is
// stored whatever becomes of her new row, and the box shows what the server holds.
TEST_F(NormTwoPeople, ARefusedNewCountryRowTakesNoWaitingPriceWithIt)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    installReconcileDialog();
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"050001"_qs));
    QLineEdit* price = nullptr;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().compare(u"lbl_country_pris"_qs, Qt::CaseInsensitive) == 0)
            price = qobject_cast<QLineEdit*>(l->buddy());
    ASSERT_TRUE(price);
    QTest::mouseClick(price, Qt::LeftButton);
    QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(price, u"55"_qs);
    QTest::keyClick(price, Qt::Key_Tab);
    ASSERT_TRUE(go(ds, u"050004"_qs));
    ASSERT_FALSE(w->cbActiveCountry->isChecked());
    db(u"INSERT INTO norm05_country (countryid, lsnnr) VALUES ('DK', '050004')"_qs); // finn's save
    m_reconcile->shown = 0;
    m_reconcile->answer = u"rbCancel"_qs;
    QTest::mouseClick(w->cbActiveCountry, Qt::LeftButton, {}, QPoint(8, w->cbActiveCountry->height() / 2));
    EXPECT_LE(m_reconcile->shown, 1);
    EXPECT_EQ(db(u"SELECT pris FROM norm05_country WHERE lsnnr = '050001' AND countryid = 'DK'"_qs).toDouble(), 55.0)
        << "the waiting price went with the refused row";
    EXPECT_EQ(db(u"SELECT count(*) FROM norm05_country WHERE lsnnr = '050004' AND countryid = 'DK'"_qs).toInt(), 1);
    EXPECT_TRUE(w->cbActiveCountry->isChecked()) << "the box does not show what the server holds";
}

// Finn saves an item's Danish name while eva has the per-language dialog open; eva types hers and
// clicks OK. The reconcile dialog tells her; the dialog stays open and shows what her choice left,
// so a second OK stores nothing over finn's name she chose to take.
TEST_F(NormTwoPeople, TwoPeopleOnOneNameLanguageDialogShowsWhatIsStored)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    installReconcileDialog();
    fennaro::testing::SecondSession finn;
    ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"050001"_qs));
    const QString stored = u"SELECT l.lsnbet FROM norm05_language l JOIN norm05_common c ON c.id = "
                           "l.norm05_common_id WHERE c.lsnnr = '050001' AND l.languageid = 'da'"_qs;
    m_reconcile->answer = u"rbRefresh"_qs;
    m_reconcile->shown = 0;
    bool ran = false;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgEditLanguage*>(d);
        ASSERT_TRUE(dlg);
        QTimer::singleShot(0, d, [&, dlg] {
            const auto close = qScopeGuard([&] {
                ran = true;
                if (dlg->isVisible()) QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
                if (dlg->isVisible()) QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
            });
            EXPECT_EQ(finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm05_edit"),
                                  {{QStringLiteral("pLanguageId"), QStringLiteral("da")}}, QStringLiteral("lsnnr"),
                                  u"050001"_qs, QStringLiteral("lsnbet"), u"Finns navn"_qs),
                      QString());
            QTest::keyClick(dlg->EdtComment(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dlg->EdtComment(), u"Evas navn"_qs);
            QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
            ASSERT_EQ(m_reconcile->shown, 1) << "eva's name met finn's without a word";
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->EdtComment()->toPlainText(), u"Finns navn") << "the dialog shows what she chose not to keep";
        });
    };
    QTest::mouseClick(w->findChild<QToolButton*>(u"LSNBET"_qs), Qt::LeftButton);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(db(stored).toString(), u"Finns navn");
}

} // namespace
