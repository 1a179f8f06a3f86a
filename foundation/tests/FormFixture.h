/*
 * Builds a Qt dialog tree with set object names and Danish texts, and a matching list of English
 * rows keyed by the form name and "objectName.property". Fixture owns only the dialog through
 * unique_ptr; every other member is a raw pointer to a child that Qt's parent ownership deletes
 * along with the dialog. The keys in englishStrings use the same object names the constructor
 * sets, so a test can build a Fixture, apply the rows, and check each component's text.
 */
#pragma once
// A window with one component of every kind the form walker knows, with
// Danish design texts, and English strings for all but a few of them.

#include "DataGrid.h"
#include "Frame.h"
#include "RadioGroup.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace fennaro::testing {

// Creates a T under parent and sets its object name, which is the component part of each
// translation key. The caller gets a non-owning pointer because parent deletes the child.
template <typename T> T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A window with one component of every kind the walker knows, with Danish design texts.
struct Fixture {
    // Declared before the pointer members and initialised in place, so the dialog exists before
    // the constructor body runs. Destroying the Fixture deletes the dialog and all its children.
    std::unique_ptr<QDialog> form = std::make_unique<QDialog>();
    QLabel* lblNavn;
    QLabel* lblDynLabel;
    QPlainTextEdit* memNote;
    QGroupBox* gbValg;
    QRadioButton* rbEt;
    QCheckBox* cbAktiv;
    QTabWidget* pc;
    QWidget* tsBasis;
    QMenu* mnuFiler;
    RadioGroup* rgType;
    QComboBox* cmbLand;
    QToolButton* tbNy;
    TDBGrid* grdForsoeg;
    TwwDBGrid* wwgMaal;
    QPushButton* btnOK;
    QPushButton* btnLuk;
    QToolButton* sbSoeg;
    QToolButton* sbTom;
    QAction* acGem;
    TFrame* frDetail;
    QLabel* lblIRamme;

    Fixture()
    {
        QDialog* f = form.get();
        f->setObjectName(QStringLiteral("frmFixture"));
        f->setWindowTitle(QStringLiteral("Forsøgsoversigt"));
        lblNavn = make<QLabel>(f, "lblNavn");
        lblNavn->setText(QStringLiteral("Navn"));
        lblDynLabel = make<QLabel>(f, "lblDynLabel");
        lblDynLabel->setText(QStringLiteral("sat ved kørsel"));
        memNote = make<QPlainTextEdit>(f, "memNote");
        memNote->setPlainText(QStringLiteral("Bemærkning"));
        gbValg = make<QGroupBox>(f, "gbValg");
        gbValg->setTitle(QStringLiteral("Valg"));
        rbEt = make<QRadioButton>(gbValg, "rbEt");
        rbEt->setText(QStringLiteral("Et"));
        cbAktiv = make<QCheckBox>(f, "cbAktiv");
        cbAktiv->setText(QStringLiteral("Aktiv"));
        // The member is named pc, but keys must use the object name "pcSider". No English row uses
        // that name.
        pc = make<QTabWidget>(f, "pcSider");
        // Created without a parent; addTab reparents it into the tab widget, which then owns it.
        tsBasis = new QWidget;
        tsBasis->setObjectName(QStringLiteral("tsBasis"));
        pc->addTab(tsBasis, QStringLiteral("Basis"));
        // Index 0 is the tab just added. Its tooltip is the design text that the "tsBasis.hint"
        // row translates.
        pc->setTabToolTip(0, QStringLiteral("Basisdata"));
        mnuFiler = make<QMenu>(f, "mnuFiler");
        mnuFiler->setTitle(QStringLiteral("Filer"));
        // The menu has only a separator and no actions, so only its title and hint have English
        // rows.
        mnuFiler->addSeparator();
        rgType = make<RadioGroup>(f, "rgType");
        rgType->setTitle(QStringLiteral("Type"));
        rgType->setItems({QStringLiteral("Mark"), QStringLiteral("Væksthus")});
        cmbLand = make<QComboBox>(f, "cmbLand");
        cmbLand->addItems({QStringLiteral("Danmark"), QStringLiteral("Norge")});
        auto* bar = make<QToolBar>(f, "tbrMain");
        tbNy = make<QToolButton>(bar, "tbNy");
        tbNy->setText(QStringLiteral("Ny"));
        bar->addWidget(tbNy);
        grdForsoeg = make<TDBGrid>(f, "grdForsoeg");
        // Each brace list fills one column: field name, title, an empty third value, and true. The
        // English rows translate only the titles.
        grdForsoeg->setColumns({{QStringLiteral("forsnr"), QStringLiteral("Forsøg"), {}, true},
                                {QStringLiteral("aar"), QStringLiteral("År"), {}, true}});
        wwgMaal = make<TwwDBGrid>(f, "wwgMaal");
        // The third value "Tid" is what the "wwgMaal.Columns[0].GroupName" row translates. Column
        // 1 ("Værdi") has no English row, so it keeps its Danish label.
        wwgMaal->setColumns({{QStringLiteral("dato"), QStringLiteral("Dato"), QStringLiteral("Tid"), true},
                             {QStringLiteral("vaerdi"), QStringLiteral("Værdi"), {}, true}});
        btnOK = make<QPushButton>(f, "btnOK");
        btnOK->setText(QStringLiteral("OK"));
        btnLuk = make<QPushButton>(f, "btnLuk");
        btnLuk->setText(QStringLiteral("Luk"));
        sbSoeg = make<QToolButton>(f, "sbSoeg");
        sbSoeg->setText(QStringLiteral("Søg"));
        sbSoeg->setToolTip(QStringLiteral("Søg efter forsøg"));
        sbTom = make<QToolButton>(f, "sbTom");
        // Its text is a single space, and neither its text nor its "Ryd" tooltip has an English
        // row.
        sbTom->setText(QStringLiteral(" "));
        sbTom->setToolTip(QStringLiteral("Ryd"));
        // QAction is not a QWidget, so make<> cannot build it; the name is set by hand to match
        // the "acGem" keys.
        acGem = new QAction(QStringLiteral("Gem"), f);
        acGem->setObjectName(QStringLiteral("acGem"));
        acGem->setToolTip(QStringLiteral("Gem forsøget"));
        frDetail = make<TFrame>(f, "frDetail");
        // The label sits inside frDetail, not directly in the dialog. Its English text says the
        // label must stay untouched, so a test can tell whether a translation reached it.
        lblIRamme = make<QLabel>(frDetail, "lblIRamme");
        lblIRamme->setText(QStringLiteral("I ramme"));
    }
};

inline QList<TLanguageString> englishStrings()
{
    // Every row belongs to the form "frmFixture", the dialog's own object name.
    const QString m = QStringLiteral("frmFixture");
    QList<TLanguageString> rows;
    auto add = [&](const char* key, const char* text) {
        rows.append({m, QLatin1String(key), QString::fromUtf8(text)});
    };
    // A bare "caption" key with no component name stands for the dialog's own window title.
    add("caption", "Trial overview");
    add("lblNavn.caption", "Name");
    add("memNote.text", "Remark");
    add("gbValg.caption", "Choice");
    add("rbEt.caption", "One");
    add("cbAktiv.caption", "Active");
    add("tsBasis.caption", "Basic");
    add("tsBasis.hint", "Basic data");
    add("mnuFiler.caption", "File");
    add("mnuFiler.hint", "File menu");
    add("rgType.caption", "Kind");
    // Keys like "items[0]" address list entries by position, in the order setItems and addItems
    // added them.
    add("rgType.items[0]", "Field");
    add("rgType.items[1]", "Greenhouse");
    add("cmbLand.items[0]", "Denmark");
    add("cmbLand.items[1]", "Norway");
    add("tbNy.caption", "New");
    add("grdForsoeg.Columns[0].Title.Caption", "Trial");
    add("grdForsoeg.Columns[1].Title.Caption", "Year");
    add("wwgMaal.Columns[0].DisplayLabel", "Date");
    add("wwgMaal.Columns[0].GroupName", "Time");
    add("btnOK.caption", "Ok");
    add("sbSoeg.caption", "Search");
    add("sbSoeg.hint", "Search trials");
    add("acGem.caption", "Save");
    add("acGem.hint", "Save the trial");
    add("lblIRamme.caption", "In frame (must stay untouched)");
    return rows;
}

} // namespace fennaro::testing
