/*
 * Provides the change-note page of a trial plan and the dialog that edits one note. The page shows
 * dtmTrialPlan->cdPlanret in a read-only grid. For a new note, the page first creates it on the
 * server through m_ops, then opens the dialog, and deletes the note again if the dialog is
 * cancelled. The dialog edits the per-language texts in cdPlanret_language through one text box
 * that a tab bar switches, plus the two "Ja"/"Nej" flags of the current note row. On OK the dialog
 * saves the language rows first and the note row second. If another user deleted the note
 * meanwhile, remakeNote recreates it and the gathered texts are written back into it.
 */
#include "TpPlanret.h"

#include "TpTextLimit.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpDialogs.h"
#include "TpGrid.h"
#include "TpPlanOps.h"
#include "TranslateForm.h"
#include "TypedDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
// The length of a change note's text in each language.
constexpr int kNoteLength = 200;

// Falls back to the Danish default when dtmCommon is null. A lookup made before the common data
// module exists still yields readable text.
QString planretText(const QString& module, const QString& key, const QString& def)
{
    return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
}

// A "Ja"/"Nej" flag shown as a check box: "Ja" ticked, anything else not.
class TpFlagDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Draws the cell as a check box and clears its text, so only the box shows. The comparison is
    // trimmed, so a padded "Ja " still counts as ticked. This is display only: the grid has no
    // edit triggers, and changes go through setFlag in the dialog.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data().toString().trimmed() == QLatin1String("Ja") ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};
} // namespace

// --- the note dialog ------------------------------------------------------------------------------

TdlgPlanret::TdlgPlanret(QWidget* parent) : QDialog(parent)
{
    // This name is the module under which setGodkendtPlan, storeText and remakeGoneNote look up
    // their texts. It must match the "dlgPlanret" rows of the message-key table.
    setObjectName(QStringLiteral("dlgPlanret"));
    setWindowTitle(QStringLiteral("Rettelsesnotat"));
    auto* layout = new QVBoxLayout(this);
    lblNote = new QLabel(QStringLiteral("Notat"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    layout->addWidget(lblNote);
    tcLanguages = new QTabBar(this);
    tcLanguages->setObjectName(QStringLiteral("tcLanguages"));
    layout->addWidget(tcLanguages);
    edAendring = new QPlainTextEdit(this);
    edAendring->setObjectName(QStringLiteral("edAendring"));
    edAendring->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edAendring->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edAendring->setMinimumSize(440, 110);
    edAendring->installEventFilter(this); // Enter does not break the line
    lblNote->setBuddy(edAendring);
    layout->addWidget(edAendring);
    chkPubliceres = new QCheckBox(QStringLiteral("Publiceres"), this);
    chkPubliceres->setObjectName(QStringLiteral("chkPubliceres"));
    chkKvalitetsfejl = new QCheckBox(QStringLiteral("Kvalitetsfejl"), this);
    chkKvalitetsfejl->setObjectName(QStringLiteral("chkKvalitetsfejl"));
    layout->addWidget(chkPubliceres);
    layout->addWidget(chkKvalitetsfejl);
    layout->addWidget(tpOkCancel(this));
    // addTab on an empty tab bar emits currentChanged(0). onTab ignores that signal because
    // showEvent holds m_loading while it adds the tabs.
    connect(tcLanguages, &QTabBar::currentChanged, this, [this](int i) { onTab(i); });
    // Every edit, keystroke by keystroke, is written into the current language row at once through
    // storeText. The text is never held only in the widget.
    connect(edAendring, &QPlainTextEdit::textChanged, this, [this] { storeText(); });
    // clicked fires only on a user's click, not on setChecked. Filling the boxes in showEvent and
    // showRows therefore never writes a flag into the row.
    connect(chkPubliceres, &QCheckBox::clicked, this, [this](bool on) { setFlag("publiceres", on); });
    connect(chkKvalitetsfejl, &QCheckBox::clicked, this, [this](bool on) { setFlag("kvalitetsfejl", on); });
    translateNewWindow(this);
}

// A red label with the mandatory wording for an approved plan; otherwise the dialog's normal text
// colour. showDialog calls this only for new notes.
void TdlgPlanret::setGodkendtPlan(bool on)
{
    QPalette p = lblNote->palette();
    p.setColor(QPalette::WindowText, on ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblNote->setPalette(p);
    lblNote->setText(on ? planretText(objectName(), QStringLiteral("string.noteGodkendtPlan"),
                                      QStringLiteral("Du skal angive en ændringsnotat, fordi planen er godkendt."))
                        : planretText(objectName(), QStringLiteral("string.noteIkkeGodkendtPlan"),
                                      QStringLiteral("Angiv ændringsnotat.")));
}

// Returning true consumes the key entirely, so Enter neither breaks the line nor reaches the
// dialog's default OK button.
bool TdlgPlanret::eventFilter(QObject* o, QEvent* e)
{
    if (o == edAendring && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(o, e);
}

// showEvent runs each time the dialog is shown, so m_prepared limits the setup to the first time.
// The setup reopens the language rows, adds one tab per language and picks the user's language.
// For example, with rows "DA" and "EN" and a user language of "en", the match is trimmed and
// case-insensitive, so tab 1 is chosen. When nothing matches, tab 0 is used.
void TdlgPlanret::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_prepared) return;
    m_prepared = true;
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    // Closing and reopening fetches the language rows again rather than reusing whatever the
    // dataset held before.
    lang->close();
    lang->open();
    m_loading = true;
    int userTab = 0;
    const QString user = dtmCommon->languageId().trimmed();
    for (lang->first(); !lang->eof(); lang->next()) {
        const QString id = lang->fieldByName(QStringLiteral("languageid")).asString().trimmed();
        const int i = tcLanguages->addTab(id);
        if (id.compare(user, Qt::CaseInsensitive) == 0) userTab = i;
    }
    // An unopened or empty note dataset shows both boxes unticked instead of reading a missing
    // field.
    auto ticked = [note](const char* f) {
        return note->active() && !note->isEmpty() &&
               note->fieldByName(QLatin1String(f)).asString().trimmed() == QLatin1String("Ja");
    };
    chkPubliceres->setChecked(ticked("publiceres"));
    chkKvalitetsfejl->setChecked(ticked("kvalitetsfejl"));
    // Read-only is decided once here. If either dataset is read-only, the text box and both boxes
    // are locked.
    const bool ro = lang->readOnly() || note->readOnly();
    edAendring->setReadOnly(ro);
    chkPubliceres->setEnabled(!ro);
    chkKvalitetsfejl->setEnabled(!ro);
    m_loading = false;
    // setCurrentIndex emits nothing when the index is already current, for example 0. onTab is
    // therefore called directly so the text always loads.
    tcLanguages->setCurrentIndex(userTab);
    onTab(userTab);
    edAendring->setFocus();
}

// After a refused save: the text and ticks as the rows hold them now (the person's own where the change
// waits, the stored ones where the reconcile gave it up).
void TdlgPlanret::showRows()
{
    // Only the controls are refilled. The rows themselves are left as the failed save or reconcile
    // left them.
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    m_loading = true;
    auto ticked = [note](const char* f) {
        return note->active() && !note->isEmpty() &&
               note->fieldByName(QLatin1String(f)).asString().trimmed() == QLatin1String("Ja");
    };
    chkPubliceres->setChecked(ticked("publiceres"));
    chkKvalitetsfejl->setChecked(ticked("kvalitetsfejl"));
    m_loading = false;
    // Reloads the text of the current tab from whatever language row it now locates.
    onTab(tcLanguages->currentIndex());
}

// Ignored while the controls are being filled or before the language rows are open. Otherwise it
// moves the language cursor to the tab's language and shows that row's text.
void TdlgPlanret::onTab(int index)
{
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    if (m_loading || index < 0 || !lang->active()) return;
    lang->locate(QStringLiteral("languageid"), tcLanguages->tabText(index), dataset::LocateCaseInsensitive);
    // setPlainText emits textChanged. m_loading stops storeText from writing the text it just
    // loaded back as an edit.
    m_loading = true;
    edAendring->setPlainText(lang->isEmpty() ? QString() : lang->fieldByName(QStringLiteral("aendring")).asString());
    m_loading = false;
}

// Does nothing unless the language rows can be changed and hold a row. Otherwise it writes the
// editor's text into the current language row.
void TdlgPlanret::storeText()
{
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    if (m_loading || !lang->canModify() || lang->isEmpty()) return;
    // The note field holds so much: the rest is cut off where it was typed, and said so.
    m_loading = true;
    const bool cut = tpCutTypedBeyond(edAendring, kNoteLength);
    m_loading = false;
    const QString t = edAendring->toPlainText();
    if (cut) {
        // Said once: the keys typed on are cut off as they come.
        if (!m_toldCut)
            Services::prompt().warn(planretText(objectName(), QStringLiteral("string.textCut"),
                                                QStringLiteral("Teksten er afkortet til %1 tegn."))
                                        .arg(kNoteLength));
        // The flag is kept for the dialog's lifetime, so later cuts in any language stay silent.
        m_toldCut = true;
    }
    // An unchanged text leaves the row alone, so no edit state is opened without a change.
    if (lang->fieldByName(QStringLiteral("aendring")).asString() == t) return;
    // The row is put into edit only from Browse. A row already in edit or insert is written as it
    // stands.
    if (lang->state() == DataSetState::Browse) lang->edit();
    lang->fieldByName(QStringLiteral("aendring")).setValue(t);
}

// Writes "Ja" or "Nej" into the current note row. It is skipped when the note dataset cannot be
// changed or is empty.
void TdlgPlanret::setFlag(const char* field, bool on)
{
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    if (!note->canModify() || note->isEmpty()) return;
    if (note->state() == DataSetState::Browse) note->edit();
    note->fieldByName(QLatin1String(field)).setValue(on ? QStringLiteral("Ja") : QStringLiteral("Nej"));
}

// The scope guard restores the cursor on every return path, including both early returns after a
// refused save. storeText runs first so the last keystrokes are in the row. Example: another user
// has deleted note 17, so saving the language rows fails; remakeGoneNote then makes note 18 with
// the gathered texts and returns true; accept goes on to save the note row, with its flags, and
// closes.
void TdlgPlanret::accept()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    storeText();
    // What the person wrote, by language: a refused save gives the rows up.
    QList<std::pair<QString, QString>> written;
    if (lang->active())
        for (int r = 0; r < lang->recordCount(); ++r)
            written.append({lang->valueAt(r, lang->fieldByName(QStringLiteral("languageid")).index()).toString(),
                            lang->valueAt(r, lang->fieldByName(QStringLiteral("aendring")).index()).toString()});
    // 0 when there is no note row. remakeGoneNote treats 0 as nothing to recreate.
    const int noteId = note->active() && !note->isEmpty() ? note->fieldByName(QStringLiteral("id")).asInteger() : 0;
    if (!dtmCommon->updateDataset(lang) && !remakeGoneNote(noteId, written)) {
        showRows(); // the reconcile has told why; the dialog stays, showing what a given-up text left
        return;
    }
    // The language rows are closed only after they were saved or recreated; the note row is saved
    // after that.
    lang->close();
    if (!dtmCommon->updateDataset(note)) {
        showRows();
        return;
    }
    // Refreshing shows the stored state of the notes once the dialog closes.
    if (note->active()) note->refresh();
    QDialog::accept();
}

// Returns false when there is no remakeNote hook, no note id or no open note dataset. Otherwise it
// drops pending note changes and refreshes to see whether the note still exists. If it does, the
// save was refused for another reason: the ticks that differ from the stored ones are written
// again and false is returned. If the note is gone, a new one is made, the texts are put back and
// the language rows are saved. The new note's flags are left pending for accept to save.
bool TdlgPlanret::remakeGoneNote(int noteId, const QList<std::pair<QString, QString>>& written)
{
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    if (!remakeNote || noteId <= 0 || !note->active()) return false;
    // The note's open edit is cancelled and its pending changes dropped before the refresh. The
    // refresh can then replace the rows with the server's current state.
    if (note->state() != DataSetState::Browse) note->cancel();
    note->cancelUpdates();
    note->refresh();
    if (note->locate(QStringLiteral("id"), noteId)) {
        // Still there: refused for another reason. The ticks the person changed wait for the next OK.
        for (const auto& [field, box] :
             {std::pair{"publiceres", chkPubliceres}, std::pair{"kvalitetsfejl", chkKvalitetsfejl}})
            if ((note->fieldByName(QLatin1String(field)).asString().trimmed() == QLatin1String("Ja")) !=
                box->isChecked())
                setFlag(field, box->isChecked());
        return false;
    }
    // Another person deleted the note while it was being written: it is made again with what was written.
    const int made = remakeNote();
    note->refresh();
    // If the new note cannot be found after the refresh, nothing is written into it.
    if (!note->locate(QStringLiteral("id"), made)) return false;
    m_loading = true;
    // m_loading stays set until every return below, so onTab and storeText ignore the reopened
    // language rows while they are filled.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    lang->close();
    lang->open();
    for (lang->first(); !lang->eof(); lang->next()) {
        const QString id = lang->fieldByName(QStringLiteral("languageid")).asString();
        for (const auto& [language, text] : written)
            if (language.trimmed().compare(id.trimmed(), Qt::CaseInsensitive) == 0 && !text.isEmpty()) {
                lang->edit();
                lang->fieldByName(QStringLiteral("aendring")).setValue(text);
                lang->post();
            }
    }
    note->edit();
    note->fieldByName(QStringLiteral("publiceres"))
        .setValue(chkPubliceres->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nej"));
    note->fieldByName(QStringLiteral("kvalitetsfejl"))
        .setValue(chkKvalitetsfejl->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nej"));
    note->post();
    // If saving the rewritten texts fails, the result is false and accept stays open through
    // showRows.
    if (!dtmCommon->updateDataset(lang)) return false;
    Services::prompt().inform(planretText(objectName(), QStringLiteral("string.noteMadeAgain"),
                                          QStringLiteral("En anden bruger har slettet ændringsnotatet, mens du skrev "
                                                         "det. Det er oprettet igen med din tekst.")));
    return true;
}

// Open edits are cancelled and the language changes dropped. Changes already posted to the note
// row, counted by changeCount, are still sent to the server before the dialog closes.
void TdlgPlanret::reject()
{
    ClientDataSet* lang = dtmTrialPlan->cdPlanret_language();
    ClientDataSet* note = dtmTrialPlan->cdPlanret();
    if (note->active() && note->state() != DataSetState::Browse) note->cancel();
    if (lang->active()) {
        if (lang->state() != DataSetState::Browse) lang->cancel();
        lang->cancelUpdates();
        lang->close();
    }
    if (note->active() && note->changeCount() > 0) dtmCommon->updateDataset(note);
    QDialog::reject();
}

// --- the page ---------------------------------------------------------------------------------------

std::function<int(TdlgPlanret&)>& TframePlanret::execDialog()
{
    // The default runner shows the dialog modally. Because execDialog returns a reference, another
    // runner can be assigned, and showDialog always goes through it.
    static std::function<int(TdlgPlanret&)> run = [](TdlgPlanret& d) { return d.exec(); };
    return run;
}

// The page's grid is read-only and selects one whole row at a time. Editing happens only through
// the dialog, opened by double-click, by typing a key or by the acEditPlanret command.
TframePlanret::TframePlanret(TpPlanOps& ops, QWidget* parent) : TTpPageFrame(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("frPlanret"));
    auto* layout = new QVBoxLayout(this);
    grPlanret = new TDBGrid(this);
    grPlanret->setObjectName(QStringLiteral("grPlanret"));
    grPlanret->setSelectionBehavior(QAbstractItemView::SelectRows);
    grPlanret->setSelectionMode(QAbstractItemView::SingleSelection);
    grPlanret->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPlanret->horizontalHeader()->setStretchLastSection(false);
    grPlanret->setWordWrap(false);
    // The model reads cdPlanret directly, so the grid shows each refresh the page or dialog makes.
    m_model = new dataset::ClientDataSetModel(dtmTrialPlan->cdPlanret(), this);
    grPlanret->setSourceModel(m_model);
    // The delegate is parented to the grid, which deletes it. showColumns fits it to the flag
    // columns after each reopen.
    m_flags = new TpFlagDelegate(grPlanret);
    grPlanret->setColumns({{QStringLiteral("RETTET"), QStringLiteral("Ændret"), {}, true},
                           {QStringLiteral("aendring"), QStringLiteral("Ændringsnotat"), {}, true},
                           {QStringLiteral("publiceres"), QStringLiteral("Publiseret"), {}, true},
                           {QStringLiteral("kvalitetsfejl"), QStringLiteral("Kvalitetsfejl"), {}, true}});
    layout->addWidget(grPlanret);
    linkGridToDataSet(grPlanret, dtmTrialPlan->cdPlanret());
    grPlanret->installEventFilter(this);
    connect(grPlanret, &QAbstractItemView::doubleClicked, this, [this] { runGuarded([this] { editPlanret(); }); });
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popPlanret"));
    tpPopupMenuOn(grPlanret, m_popup);
    translateNewWindow(this);
}

// A printable key without Ctrl or Alt opens the dialog on the current row and is consumed, so it
// never reaches the grid. Tab, Enter, Escape and keys with no text pass through, keeping keyboard
// navigation.
bool TframePlanret::eventFilter(QObject* o, QEvent* e)
{
    if (o == grPlanret && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        const bool navigation = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                                key == Qt::Key_Enter || key == Qt::Key_Escape || k->text().isEmpty() ||
                                (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!navigation && dtmTrialPlan->cdPlanret()->active() && !dtmTrialPlan->cdPlanret()->isEmpty()) {
            runGuarded([this] { editPlanret(); });
            return true;
        }
    }
    return TTpPageFrame::eventFilter(o, e);
}

// The notes are reloaded only when forced, when the plan has changed since m_lastPlanid, or when
// the dataset is closed. With no current plan the dataset stays closed and the grid is empty.
void TframePlanret::initFrame(bool forceRefresh)
{
    const int id = dtmTrialPlan->planid_id();
    ClientDataSet* ds = dtmTrialPlan->cdPlanret();
    if (forceRefresh || id != m_lastPlanid || !ds->active()) {
        m_lastPlanid = id;
        ds->close();
        if (dtmTrialPlan->hasCurrentPlan()) ds->open();
        // Only the note's four columns, whatever else the provider sends.
        for (const char* f : {"id", "planid_id"})
            if (dataset::Field* fld = ds->findField(QLatin1String(f))) fld->setVisible(false);
        // The columns are rebuilt after the reopen, and only then is showColumns applied. The
        // delegates and widths then fit the new column positions.
        m_model->refreshColumns();
        showColumns();
    }
    // The hook is optional and is called on every initFrame, whether or not the notes were
    // reloaded.
    if (setActionEnabledDisabled) setActionEnabledDisabled();
}

void TframePlanret::showColumns()
{
    // columnOf returns -1 for a missing column, so a column the provider does not send is skipped
    // rather than given a delegate.
    for (const char* f : {"publiceres", "kvalitetsfejl"})
        if (const int c = m_model->columnOf(QLatin1String(f)); c >= 0) grPlanret->setItemDelegateForColumn(c, m_flags);
    // The note takes the width the others leave, so a note reads in full.
    QHeaderView* h = grPlanret->horizontalHeader();
    const int width = grPlanret->fontMetrics().averageCharWidth();
    // A note's moment reads on one line.
    if (const int c = m_model->columnOf(QStringLiteral("RETTET")); c >= 0) {
        const QString widest = dataset::typedDateTimeText(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
        const int margins = 2 * (grPlanret->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grPlanret) + 4);
        // The width is at least 18 average characters, or the measured sample plus focus margins
        // if that is wider. With a 7-pixel average, the floor is 126 pixels.
        h->resizeSection(c, std::max(18 * width, grPlanret->fontMetrics().horizontalAdvance(widest) + margins));
    }
    if (const int c = m_model->columnOf(QStringLiteral("aendring")); c >= 0) {
        // The minimum section size is lowered to at most 8 average characters, so the stretched
        // note column can shrink on a narrow page.
        h->setMinimumSectionSize(std::min(h->minimumSectionSize(), 8 * width));
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    }
}

// Pending note changes are saved; false means the page should not be left.
bool TframePlanret::validateFrame()
{
    try {
        return dtmCommon->updateDataset(dtmTrialPlan->cdPlanret());
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        return false;
    }
}

// Handles only acAdd, acDelete and acEditPlanret and returns true for them. Any other action
// returns false so the caller can route it elsewhere. acAdd never marks the plan as approved.
bool TframePlanret::runCommand(const QString& actionName)
{
    if (actionName == QLatin1String("acAdd")) {
        addPlanret(false);
        return true;
    }
    if (actionName == QLatin1String("acDelete")) {
        deletePlanret();
        return true;
    }
    if (actionName == QLatin1String("acEditPlanret")) {
        editPlanret();
        return true;
    }
    return false;
}

// The approved-plan wording is shown only for a new note. remakeNote creates a note for the plan
// id captured here and reports the new id through noteId. addPlanret then deletes the note the
// dialog really left, not the one it first made.
int TframePlanret::showDialog(bool godkendtPlan, bool isNew, int* noteId)
{
    TdlgPlanret dlg(this);
    if (isNew) dlg.setGodkendtPlan(godkendtPlan);
    const int planid = dtmTrialPlan->planid_id();
    dlg.remakeNote = [this, planid, noteId] {
        const int made = m_ops.addPlanret(planid);
        if (noteId) *noteId = made;
        return made;
    };
    return execDialog()(dlg);
}

// Returns true without doing anything when there is no plan or the plan is read-only. Otherwise it
// creates the note on the server before the dialog opens, so the dialog always edits an existing
// row. It returns false only when the dialog is cancelled.
bool TframePlanret::addPlanret(bool godkendtPlan)
{
    const int planid = dtmTrialPlan->planid_id();
    if (planid <= 0 || dtmTrialPlan->readOnlyState()) return true;
    const int made = m_ops.addPlanret(planid);
    ClientDataSet* ds = dtmTrialPlan->cdPlanret();
    if (ds->active())
        ds->refresh();
    else
        ds->open();
    int note = made;
    // If the new id is not found after the refresh, the last row is used instead.
    if (!ds->locate(QStringLiteral("id"), note)) ds->last();
    if (showDialog(godkendtPlan, true, &note) != QDialog::Accepted) {
        // A cancelled new note leaves no trace; one another person deleted meanwhile is gone already.
        ds->refresh();
        // note may have been replaced by a recreated note's id. It is deleted only if it still
        // exists after the refresh.
        if (ds->locate(QStringLiteral("id"), note)) m_ops.deletePlanret(note);
        ds->refresh();
        return false;
    }
    return true;
}

// Deletes the current row's note on the server after a confirmation, then refreshes to show the
// result.
void TframePlanret::deletePlanret()
{
    ClientDataSet* ds = dtmTrialPlan->cdPlanret();
    if (!ds->active() || ds->isEmpty()) return;
    if (!Services::prompt().confirm(planretText(objectName(), QStringLiteral("string.askDeletePlanret"),
                                                QStringLiteral("Vil du slette ændringsnotater"))))
        return;
    m_ops.deletePlanret(ds->fieldByName(QStringLiteral("id")).asInteger());
    ds->refresh();
}

// Opens the dialog on the current row as an existing note. The dialog's result is not used.
void TframePlanret::editPlanret()
{
    ClientDataSet* ds = dtmTrialPlan->cdPlanret();
    if (!ds->active() || ds->isEmpty()) return;
    showDialog(false, false, nullptr);
}

} // namespace fennaro

#include "moc_TpPlanret.cpp"
