#pragma once
// Steps of the register window a person takes, shared by its own tests and the season's
// walk: dates typed as the fields show them, a host added, a trial treatment saved over
// another person's change. Each works on a shown TfrmMain against a real stand-in server.

#include "ClientDataSet.h"
#include "DateEdit.h"
#include "FieldGrid.h"
#include "FrameUgeplan.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "ReconcileRecorder.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "TdtmMain.h"
#include "UnitDialogs.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace fennaro::testing {

// A new treatment time added to the trial treatment time (the page's current row), its planned
// date typed in its dialog as the field shows dates and taken with Enter; the new time's id.
inline int addTimeWithTypedDate(TfrmMain* w, int forsbehId, const QString& typed)
{
    w->pgcMain->setCurrentIndex(pgForsbeh);
    dataset::ClientDataSet* d = w->dtm()->cdFb();
    if (!d->locate(QStringLiteral("forsbeh_id"), forsbehId)) {
        ADD_FAILURE() << "no treatment time " << forsbehId;
        return 0;
    }
    int timeId = 0;
    setDialogRunner([&](QDialog* dlg) {
        timeId = d->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
        auto* date = dlg->findChild<TDateEdit*>(QStringLiteral("dtpDato1"));
        EXPECT_TRUE(date);
        if (!date) return int(QDialog::Rejected);
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("acAdd"))->trigger();
    setDialogRunner({});
    return timeId;
}

// The weekly plan's planned date of the activity typed into its grid cell as the field shows
// dates, left with Tab, and the page left (which saves). The activity must have no date yet.
inline void typeWeeklyPlanDate(TfrmMain* w, int activity, const QString& typed)
{
    dataset::ClientDataSet* a = w->dtm()->cdAktivitet();
    w->pgcMain->setTabVisible(pgUgeplan, true);
    w->pgcMain->setCurrentIndex(pgUgeplan);
    w->dtm()->refreshDataset(a);
    ASSERT_TRUE(a->locate(QStringLiteral("id"), activity));
    auto* up = dynamic_cast<TframeUgeplan*>(w->frame(pgUgeplan));
    ASSERT_NE(up, nullptr);
    TFieldGrid* g = up->grAktivitet;
    const QModelIndex planned =
        g->model()->index(a->recNo() - 1, g->fieldModel()->columnOf(QStringLiteral("PlanDato")));
    g->setFocus();
    g->setCurrentIndex(planned);
    g->edit(planned);
    auto* date = qobject_cast<TDateEdit*>(g->indexWidget(planned));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->text().isEmpty());
    date->setFocus();
    QTest::keyClicks(date, typed);
    QTest::keyClick(date, Qt::Key_Tab);
    w->pgcMain->setCurrentIndex(pgForsbeh); // leaving the page saves
}

// Filer -> Forsøgsværter: "Tilføj" with host 1 selected (when the unit has hosts), the name typed
// into the new row and taken with Enter, the window closed.
inline void addHost(TfrmMain* w, const QString& name)
{
    setDialogRunner([name](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        dataset::ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        if (!v->isEmpty()) v->locate(QStringLiteral("id"), 1);
        const int before = h->grid->model()->rowCount();
        auto* add = h->findChild<QPushButton*>(QStringLiteral("btnTilfoej"));
        EXPECT_NE(add, nullptr);
        if (!add) return int(QDialog::Rejected);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(h->grid->model()->rowCount(), before + 1);
        EXPECT_EQ(h->grid->currentIndex().row(), before);
        // The name column of the new row takes what is typed, and Enter keeps it.
        EXPECT_EQ(h->grid->currentIndex().column(), h->grid->fieldModel()->columnOf(QStringLiteral("NAVN")));
        h->grid->edit(h->grid->currentIndex());
        auto* editor = h->grid->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        if (!editor) return int(QDialog::Rejected);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnLuk")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
}

// A trial treatment's field typed here after another person (otherSaves) changed the same row,
// then saved by leaving for the trial list; the reconcile dialog answers as reconcile says. What
// the dialog showed of the field: typed, read, stored.
inline QStringList saveTreatmentOverAnotherPersonsChange(TfrmMain* w, int forsbehId, const QString& field,
                                                         const QString& typed, const std::function<void()>& otherSaves,
                                                         ReconcileRecorder& reconcile)
{
    w->pgcMain->setCurrentIndex(pgForsbeh);
    dataset::ClientDataSet* d = w->dtm()->cdFb();
    if (!d->locate(QStringLiteral("forsbeh_id"), forsbehId)) {
        ADD_FAILURE() << "no treatment time " << forsbehId;
        return {};
    }
    otherSaves();
    reconcile.shown = 0;
    d->edit();
    d->fieldByName(field).setValue(typed);
    d->post();
    w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(reconcile.shown, 1);
    return reconcile.field(field);
}

} // namespace fennaro::testing
