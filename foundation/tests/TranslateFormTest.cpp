/*
 * Checks that translating a form rewrites each widget's design text from the language strings held
 * by the process-wide TTranslator, keyed by the form's object name and "control.property" names
 * such as "lblNavn.caption" or "tsBasis.hint". Harvest mode records untranslated design texts
 * before translating them, and no-trans mode keeps design texts while message lookups still
 * translate. The grouped grid is translated separately by translateWWGrids. Because the translator
 * is a shared singleton, the fixture empties its strings, modes and harvest before and after every
 * test.
 */
#include "TranslateForm.h"
#include "Application.h"
#include "FormFixture.h"
#include "Frame.h"
#include "LookupCombo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

using namespace fennaro;
using fennaro::testing::englishStrings;
using fennaro::testing::Fixture;

namespace {

class TranslateFormTest : public ::testing::Test {
protected:
    // Closes the strings, turns both modes off, and closes and clears the harvest, so no row or
    // mode set by one test reaches the next.
    void SetUp() override
    {
        t.closeLanguageStrings();
        t.setNoTransMode(false);
        t.setAddTranslateMode(false);
        t.closeHarvest();
        t.clearHarvest();
    }
    // Resets again after the test, so a test outside this fixture, such as the name-hint test,
    // also starts from an empty translator.
    void TearDown() override { SetUp(); }
    // Refers to the singleton; the fixture does not own it.
    TTranslator& t = TTranslator::instance();
};

} // namespace

TEST_F(TranslateFormTest, TranslatesEveryKindByName)
{
    t.setLanguageStrings(englishStrings());
    Fixture fx;
    translateForm(fx.form.get());

    EXPECT_EQ(fx.form->windowTitle(), QStringLiteral("Trial overview"));
    EXPECT_EQ(fx.lblNavn->text(), QStringLiteral("Name"));
    // A label with no matching row shows its lookup key, which is its object name followed by
    // ".caption".
    EXPECT_EQ(fx.lblDynLabel->text(), QStringLiteral("lblDynLabel.caption")); // no row: its key
    EXPECT_EQ(fx.memNote->toPlainText(), QStringLiteral("Remark"));
    EXPECT_EQ(fx.gbValg->title(), QStringLiteral("Choice"));
    EXPECT_EQ(fx.rbEt->text(), QStringLiteral("One"));
    EXPECT_EQ(fx.cbAktiv->text(), QStringLiteral("Active"));
    EXPECT_EQ(fx.pc->tabText(0), QStringLiteral("Basic"));
    // Tab tool tips are looked up under the page's ".hint" key, beside its ".caption".
    EXPECT_EQ(fx.pc->tabToolTip(0), QStringLiteral("Basic data"));
    EXPECT_EQ(fx.mnuFiler->title(), QStringLiteral("File"));
    EXPECT_EQ(fx.mnuFiler->menuAction()->toolTip(), QStringLiteral("File menu"));
    EXPECT_EQ(fx.rgType->title(), QStringLiteral("Kind"));
    // A radio group's item list and its child radio buttons are both rewritten, so the second
    // button shows the second item.
    EXPECT_EQ(fx.rgType->items(), (QStringList{QStringLiteral("Field"), QStringLiteral("Greenhouse")}));
    EXPECT_EQ(fx.rgType->findChildren<QRadioButton*>().at(1)->text(), QStringLiteral("Greenhouse"));
    EXPECT_EQ(fx.cmbLand->itemText(0), QStringLiteral("Denmark"));
    EXPECT_EQ(fx.cmbLand->itemText(1), QStringLiteral("Norway"));
    EXPECT_EQ(fx.tbNy->text(), QStringLiteral("New"));
    // A grid column title is changed both in its column definition and in the model's header.
    EXPECT_EQ(fx.grdForsoeg->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Trial"));
    EXPECT_EQ(fx.grdForsoeg->column(1).title, QStringLiteral("Year"));
    EXPECT_EQ(fx.btnOK->text(), QStringLiteral("Ok"));
    // Unlike a label, a button without a row keeps its design caption instead of showing its key.
    EXPECT_EQ(fx.btnLuk->text(), QStringLiteral("Luk")); // no translation: keeps its design caption
    EXPECT_EQ(fx.sbSoeg->text(), QStringLiteral("Search"));
    EXPECT_EQ(fx.sbSoeg->toolTip(), QStringLiteral("Search trials"));
    // A caption of only a space is not looked up, but the hint of the same button still is.
    EXPECT_EQ(fx.sbTom->text(), QStringLiteral(" ")); // a blank caption is left alone
    EXPECT_EQ(fx.sbTom->toolTip(), QStringLiteral("Ryd"));
    EXPECT_EQ(fx.acGem->text(), QStringLiteral("Save"));
    EXPECT_EQ(fx.acGem->toolTip(), QStringLiteral("Save the trial"));
    // The frame translates itself; the grouped grid is translated on its own.
    EXPECT_EQ(fx.lblIRamme->text(), QStringLiteral("I ramme"));
    EXPECT_EQ(fx.wwgMaal->column(0).title, QStringLiteral("Dato"));

    // Translates the grouped grid's column labels and group names under "Columns[i].DisplayLabel"
    // and "Columns[i].GroupName" keys.
    translateWWGrids(fx.form.get());
    EXPECT_EQ(fx.wwgMaal->column(0).title, QStringLiteral("Date"));
    EXPECT_EQ(fx.wwgMaal->column(0).groupName, QStringLiteral("Time"));
    // A grid column without a row keeps its label rather than showing its key.
    EXPECT_EQ(fx.wwgMaal->column(1).title, QStringLiteral("Værdi")); // no row: keeps its label
    EXPECT_EQ(fx.wwgMaal->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
}

// A translated caption brings its Alt letter; a shortcut the button has of its own stays.
TEST_F(TranslateFormTest, ATranslatedCaptionKeepsTheButtonsOwnShortcut)
{
    // Supplies rows for the "frmHosts" window only, each caption carrying its own Alt letter.
    t.setLanguageStrings(
        {{QStringLiteral("frmHosts"), QStringLiteral("btnTilfoej.caption"), QStringLiteral("Legg &til")},
         {QStringLiteral("frmHosts"), QStringLiteral("btnLuk.caption"), QStringLiteral("&Lukk")}});
    QDialog form;
    form.setObjectName(QStringLiteral("frmHosts"));
    auto* add = new QPushButton(QStringLiteral("&Tilføj"), &form);
    add->setObjectName(QStringLiteral("btnTilfoej"));
    // An explicit shortcut, which translating must not replace with the caption's mnemonic.
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    auto* close = new QPushButton(QStringLiteral("&Luk"), &form);
    close->setObjectName(QStringLiteral("btnLuk"));
    translateForm(&form);
    EXPECT_EQ(add->text(), QStringLiteral("Legg &til"));
    // The own shortcut survives the new caption.
    EXPECT_EQ(add->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // Its Alt letter works beside it.
    int clicked = 0;
    QObject::connect(add, &QPushButton::clicked, [&clicked] { ++clicked; });
    form.show();
    QApplication::setActiveWindow(&form);
    // Alt+T matches the "&t" in "Legg &til", so exactly one click is expected while Ctrl+O also
    // stays assigned.
    QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(close->text(), QStringLiteral("&Lukk"));
    // A button without a shortcut of its own takes the mnemonic of its translated caption.
    EXPECT_EQ(close->shortcut(), QKeySequence::mnemonic(QStringLiteral("&Lukk")));
}

TEST_F(TranslateFormTest, LookupCombosKeepTheirDataRows)
{
    t.setLanguageStrings(englishStrings());
    Fixture fx;
    // A lookup combo's items are data rows, so translating must leave them alone while the
    // ordinary combo beside it is translated.
    auto* lu = new TwwDBLookupCombo(fx.form.get());
    lu->setObjectName(QStringLiteral("luAfgroede"));
    lu->addItem(QStringLiteral("Vinterhvede"));
    translateForm(fx.form.get());
    EXPECT_EQ(lu->itemText(0), QStringLiteral("Vinterhvede"));
    EXPECT_EQ(fx.cmbLand->itemText(0), QStringLiteral("Denmark"));
}

TEST_F(TranslateFormTest, AlternativeNameAndComboSwitch)
{
    QList<TLanguageString> rows;
    // Copies every English row under an upper-case module name, to show that the module name is
    // matched without regard to case.
    for (TLanguageString r : englishStrings()) {
        r.module = QStringLiteral("FRAMEDS"); // another module, other case
        rows.append(r);
    }
    t.setLanguageStrings(rows);
    Fixture fx;
    // The second argument replaces the form's own name as module; false leaves combo items
    // untranslated.
    translateForm(fx.form.get(), QStringLiteral("frameDs"), false);
    EXPECT_EQ(fx.lblNavn->text(), QStringLiteral("Name"));
    EXPECT_EQ(fx.cmbLand->itemText(0), QStringLiteral("Danmark")); // combo left to the window
    // Radio group items are translated even when combos are switched off.
    EXPECT_EQ(fx.rgType->item(0), QStringLiteral("Field"));        // radio groups are not combos
}

TEST_F(TranslateFormTest, NoTransKeepsDesignTextsButMessagesTranslate)
{
    t.setLanguageStrings(englishStrings());
    // No-trans mode keeps every design text on screen.
    t.setNoTransMode(true);
    Fixture fx;
    translateForm(fx.form.get());
    translateWWGrids(fx.form.get());
    EXPECT_EQ(fx.form->windowTitle(), QStringLiteral("Forsøgsoversigt"));
    EXPECT_EQ(fx.lblNavn->text(), QStringLiteral("Navn"));
    // Even a label with no row keeps its design text here instead of showing its key.
    EXPECT_EQ(fx.lblDynLabel->text(), QStringLiteral("sat ved kørsel"));
    EXPECT_EQ(fx.wwgMaal->column(0).title, QStringLiteral("Dato"));
    // Direct message lookups still return the translation, with "_" only as the fallback.
    EXPECT_EQ(getTranslation(QStringLiteral("frmFixture"), QStringLiteral("acGem.caption"), QStringLiteral("_")),
              QStringLiteral("Save"));
}

TEST_F(TranslateFormTest, HarvestRecordsDesignTextsBeforeTranslating)
{
    // Only the window title is translated already; everything else is new.
    t.setLanguageStrings({{QStringLiteral("frmFixture"), QStringLiteral("caption"), QStringLiteral("Trial overview")}});
    // Harvesting needs add-translate mode on and the harvest opened; translateNewWindow harvests
    // first and translates afterwards.
    t.setAddTranslateMode(true);
    t.openHarvest();
    Fixture fx;
    translateNewWindow(fx.form.get());

    QMap<QString, QString> got;
    for (const THarvestRow& r : t.harvestRows()) {
        EXPECT_EQ(r.application, QStringLiteral("fnr_client"));
        EXPECT_EQ(r.module, QStringLiteral("frmFixture"));
        // Keyed by name, so a duplicate harvest row would overwrite the earlier one in the map.
        got.insert(r.name, r.text);
    }
    const QMap<QString, QString> expected = {
        {QStringLiteral("lblNavn.caption"), QStringLiteral("Navn")},
        {QStringLiteral("memNote.text"), QStringLiteral("Bemærkning")},
        {QStringLiteral("gbValg.caption"), QStringLiteral("Valg")},
        {QStringLiteral("rbEt.caption"), QStringLiteral("Et")},
        {QStringLiteral("cbAktiv.caption"), QStringLiteral("Aktiv")},
        {QStringLiteral("tsBasis.caption"), QStringLiteral("Basis")},
        {QStringLiteral("tsBasis.hint"), QStringLiteral("Basisdata")},
        {QStringLiteral("mnuFiler.caption"), QStringLiteral("Filer")},
        {QStringLiteral("rgType.caption"), QStringLiteral("Type")},
        {QStringLiteral("rgType.items[0]"), QStringLiteral("Mark")},
        {QStringLiteral("rgType.items[1]"), QStringLiteral("Væksthus")},
        {QStringLiteral("cmbLand.items[0]"), QStringLiteral("Danmark")},
        {QStringLiteral("cmbLand.items[1]"), QStringLiteral("Norge")},
        {QStringLiteral("tbNy.caption"), QStringLiteral("Ny")},
        {QStringLiteral("grdForsoeg.Columns[0].Title.Caption"), QStringLiteral("Forsøg")},
        {QStringLiteral("grdForsoeg.Columns[1].Title.Caption"), QStringLiteral("År")},
        {QStringLiteral("wwgMaal.Columns[0].DisplayLabel"), QStringLiteral("Dato")},
        {QStringLiteral("wwgMaal.Columns[0].GroupName"), QStringLiteral("Tid")},
        {QStringLiteral("wwgMaal.Columns[1].DisplayLabel"), QStringLiteral("Værdi")},
        {QStringLiteral("btnOK.caption"), QStringLiteral("OK")},
        {QStringLiteral("btnLuk.caption"), QStringLiteral("Luk")},
        {QStringLiteral("sbSoeg.caption"), QStringLiteral("Søg")},
        {QStringLiteral("sbSoeg.hint"), QStringLiteral("Søg efter forsøg")},
        {QStringLiteral("sbTom.hint"), QStringLiteral("Ryd")},
        {QStringLiteral("acGem.caption"), QStringLiteral("Gem")},
        {QStringLiteral("acGem.hint"), QStringLiteral("Gem forsøget")},
    };
    // The expected map leaves out the title, the caption of only a space, the texts inside the
    // frame and the row-less label whose design text is kept.
    EXPECT_EQ(got, expected); // no "...Label..." label, no blank caption, nothing of the frame, no known key

    // Translating came after harvesting: untranslated labels now show their keys.
    EXPECT_EQ(fx.form->windowTitle(), QStringLiteral("Trial overview"));
    // Because translation ran after harvesting, the harvested label now shows its key, while the
    // title has its English row.
    EXPECT_EQ(fx.lblNavn->text(), QStringLiteral("lblNavn.caption"));
}

TEST_F(TranslateFormTest, HarvestOutsideHarvestModeRecordsNothing)
{
    // The harvest is open but add-translate mode is off, so reading the form's texts must record
    // no rows.
    t.setLanguageStrings({});
    t.openHarvest();
    Fixture fx;
    getTranslationForm(fx.form.get());
    EXPECT_TRUE(t.harvestRows().isEmpty());
}

// The switch "showname": a hint names the control and the window or frame it lies in.
TEST(ShowNameHints, NameTheControlAndItsWindowOrFrame)
{
    QDialog window;
    window.setObjectName(QStringLiteral("dlgNotat"));
    auto* panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("pnBottom"));
    auto* ok = new QPushButton(panel);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* frame = new TFrame(panel);
    frame->setObjectName(QStringLiteral("frameGrundopl"));
    // Keeps the frame away from the button, so the tool tip event below reaches the button and not
    // the frame.
    frame->setGeometry(0, 200, 20, 20); // clear of the button
    // A label nested one widget deep inside the frame, to show that the hint names the nearest
    // enclosing frame.
    auto* inFrame = new QLabel(new QWidget(frame));
    inFrame->setObjectName(QStringLiteral("lblForsvrt"));

    // The hint joins the window's name and the control's name with a carriage return; a control on
    // a plain panel still reports the window.
    EXPECT_EQ(nameHint(ok), QStringLiteral("Module=dlgNotat\rName=btnOK"));
    EXPECT_EQ(nameHint(panel), QStringLiteral("Module=dlgNotat\rName=pnBottom"));
    EXPECT_EQ(nameHint(&window), QStringLiteral("Module=dlgNotat\rName=dlgNotat"));
    EXPECT_EQ(nameHint(inFrame), QStringLiteral("Module=frameGrundopl\rName=lblForsvrt"));
    // A null widget yields an empty string.
    EXPECT_EQ(nameHint(nullptr), QString());

    // Installed, every tool tip shows the names instead of the control's own hint.
    ok->setToolTip(QStringLiteral("Gem notatet"));
    // From here on, tool tips show the name hint instead of the widget's own text.
    installShowNameHints();
    window.resize(300, 300);
    panel->resize(300, 300);
    ok->setGeometry(10, 10, 80, 30);
    window.show();
    // Sends a tool tip request at the button's local point (2,2), expressed in window coordinates,
    // to the window.
    QHelpEvent tip(QEvent::ToolTip, ok->mapTo(&window, QPoint(2, 2)), ok->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&window, &tip);
    // The shown tip separates the two parts with a newline rather than the carriage return of
    // nameHint.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Module=dlgNotat\nName=btnOK"));
    // Hides the tip so that later tests do not see it.
    QToolTip::hideText();
}

// A label showing a stored value (a count) is no text of the window: neither translation nor harvest
// touches it, so a window that cannot read its data never shows the label's key.
TEST_F(TranslateFormTest, ADataLabelKeepsItsValueAndNeverShowsItsKey)
{
    t.setLanguageStrings(englishStrings());
    Fixture fx;
    auto* count = new QLabel(fx.form.get());
    count->setObjectName(QStringLiteral("dbtF1"));
    // The kDataLabel property marks the label as showing data rather than a design text.
    count->setProperty(kDataLabel, true);
    auto* plain = new QLabel(fx.form.get());
    plain->setObjectName(QStringLiteral("lblF1"));
    translateForm(fx.form.get());
    // The data label stays empty instead of showing "dbtF1.caption".
    EXPECT_EQ(count->text(), QString());
    EXPECT_EQ(plain->text(), QStringLiteral("lblF1.caption")) << "an ordinary label without a row: its key";
    count->setText(QStringLiteral("3"));
    // Translating a second time keeps the value the window put in.
    translateForm(fx.form.get());
    EXPECT_EQ(count->text(), QStringLiteral("3"));

    // The harvest also skips the data label, while the form's other texts are recorded.
    t.setAddTranslateMode(true);
    t.openHarvest();
    getTranslationForm(fx.form.get());
    for (const THarvestRow& r : t.harvestRows())
        EXPECT_NE(r.name, QStringLiteral("dbtF1.caption"));
}
