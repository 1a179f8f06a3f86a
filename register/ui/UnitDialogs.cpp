/*
 * Builds the register's small dialogs over the data module: two list windows for hosts and groups,
 * a contact list and an earliness editor. The two list windows share a base class. It edits rows
 * in a grid, posts any pending edit before adding or deleting, and deletes only after a server
 * in-use check. The server calls and prompt texts it uses are named in the subclass constructor.
 * When the window closes, unsaved changes go to updateDataset again and the list is read anew. The
 * contact list reads a database view the first time it is shown. The earliness editor shows words
 * for the values 1 to 5, saves on accept and drops all held changes on reject.
 */
#include "UnitDialogs.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "FieldLinks.h"
#include "MainWindow.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "ValueDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
// Scoped wait cursor: the destructor restores the cursor even when the guarded call throws,
// because unwinding destroys the object.
struct UnitWaitCursor {
    UnitWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UnitWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// In translate mode the key is first registered with its default text, so every text asked for
// here appears in the translation list. The lookup then gets the default as well.
QString text(const QString& module, const QString& key, const QString& def)
{
    if (dtmCommon && dtmCommon->addTranslateMode()) addTransLation(module, key, def);
    return getTranslation(module, key, def);
}

// The object name lets the button be found by name, apart from its caption.
QPushButton* button(QDialogButtonBox* box, const char* name, const char* caption, QDialogButtonBox::ButtonRole role)
{
    QPushButton* b = box->addButton(QString::fromUtf8(caption), role);
    b->setObjectName(QLatin1String(name));
    return b;
}
// The controls of a layout that take the focus by Tab, in the order the layout shows them.
void unitFocusChain(QLayout* layout, QList<QWidget*>& out)
{
    // Recursion: nested layouts are walked in place. A widget that takes no Tab focus is searched
    // through its own layout, so a plain container contributes its children at the spot where it
    // sits.
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            unitFocusChain(inner, out);
        } else if (QWidget* w = item->widget()) {
            if (w->focusPolicy() & Qt::TabFocus)
                out << w;
            else
                unitFocusChain(w->layout(), out);
        }
    }
}

// Tab walks the window as it is laid out (the grid, the memo below it, the buttons), whatever
// order the controls were made in.
void unitTabOrderByLayout(QWidget* window)
{
    QList<QWidget*> chain;
    unitFocusChain(window->layout(), chain);
    // Chains neighbours pairwise, so Tab follows the layout order; with fewer than two controls
    // nothing is set.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
} // namespace

// --- hosts and groups ----------------------------------------------------------------------------

TUnitListDialog::TUnitListDialog(TdtmMain& dtm, ClientDataSet* ds, const QString& name, const QString& caption,
                                 const QList<TFieldColumn>& columns, QWidget* owner)
    : QDialog(owner), m_dtm(dtm), m_ds(ds)
{
    setObjectName(name);
    setWindowTitle(caption);
    // The list must be open before the grid model reads its fields.
    if (!m_ds->active()) m_ds->open();
    // The grid and the list share the current row; the list's read-only state decides what may be edited.
    grid = new TFieldGrid(m_ds, columns, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are one font line plus 8 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    // The grid's model maps field names to column numbers for the focus and sort code below.
    m_model = grid->fieldModel();
}

TUnitListDialog::~TUnitListDialog() = default;

void TUnitListDialog::addButtons(const QString& helpKey, bool clipboard)
{
    // Precondition: the dialog already has a layout, because the box is appended to layout() at
    // the end; subclasses build theirs first.
    auto* box = new QDialogButtonBox(this);
    QPushButton* add = button(box, "btnTilfoej", "&Tilføj", QDialogButtonBox::ActionRole);
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    add->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    QPushButton* del = button(box, "btnSlet", "&Slet", QDialogButtonBox::ActionRole);
    del->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    del->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    // In read-only state adding and deleting are disabled here. Cell editing is left to the grid.
    const bool ro = m_dtm.readOnlyState();
    add->setEnabled(!ro);
    del->setEnabled(!ro);
    if (clipboard) {
        QPushButton* copy = button(box, "btnKopier", "Kopier til klippebord", QDialogButtonBox::ActionRole);
        connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(grid->asText()); });
    }
    QPushButton* help = button(box, "btnHjaelp", "&Hjælp", QDialogButtonBox::HelpRole);
    help->setIcon(QIcon::fromTheme(QStringLiteral("help-browser")));
    QPushButton* close = button(box, "btnLuk", "&Luk", QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    // Both actions run through runGuarded, so an error thrown by the data module or the server is
    // handled there and does not escape the click.
    connect(add, &QPushButton::clicked, this, [this] { runGuarded([this] { Tilfoej(); }); });
    connect(del, &QPushButton::clicked, this, [this] { runGuarded([this] { Slet(); }); });
    connect(help, &QPushButton::clicked, this, [helpKey] {
        runGuarded([&] {
            if (frmMain) frmMain->showHelp(helpKey);
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // F1 asks for help here as it does in every window of the program.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, help, &QPushButton::click);
    layout()->addWidget(box);
    // Done last, after the button box is in the layout, so the buttons join the Tab chain after
    // the grid and memo.
    unitTabOrderByLayout(this);
}

bool TUnitListDialog::postPending()
{
    // Browse state means nothing is pending.
    if (m_ds->state() == DataSetState::Browse) return true;
    m_ds->post(); // the data module saves and re-reads after each post
    // A post the server refused leaves changes in the list, so a non-zero change count reports
    // failure.
    return m_ds->changeCount() == 0;
}

void TUnitListDialog::Tilfoej()
{
    // A new row is appended only once the current edit is saved.
    if (!postPending()) return;
    m_ds->append();
    // A negative row falls back to the cursor: recNo is 1-based, so recNo 7 gives view row 6.
    // Focus goes to the name column.
    const int row = m_ds->newRecordRow();
    grid->setFocus();
    grid->setCurrentIndex(
        grid->model()->index(row >= 0 ? row : m_ds->recNo() - 1, m_model->columnOf(QStringLiteral("NAVN"))));
}

void TUnitListDialog::Slet()
{
    // A row that is still being inserted is just discarded; the server is not asked.
    if (m_ds->state() == DataSetState::Insert) {
        m_ds->cancel();
        return;
    }
    // Nothing is deleted from an empty list.
    if (!postPending() || m_ds->isEmpty()) return;
    if (!Services::prompt().confirm(text(objectName(), m_askKey, m_askDefault))) return;
    const QVariant id = m_ds->fieldByName(QStringLiteral("id")).value();
    // The second slot is filled by the server with a use count. A count of 1 or more asks a
    // second, stronger question.
    QVariantList args{id, 0};
    m_dtm.shConTovelund()->invoke(m_inUse, args);
    if (args.value(1).toInt() >= 1 && !Services::prompt().confirm(text(objectName(), m_inUseKey, m_inUseDefault)))
        return;
    // The second slot comes back with a message, which is shown when it is not empty.
    QVariantList del{id, QString()};
    try {
        UnitWaitCursor wait;
        m_dtm.shConTovelund()->invoke(m_delete, del);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError&) {
        // Refused (another person deleted the row meanwhile): the list shows what is stored, then the
        // refusal is told through the one door.
        m_ds->close();
        m_ds->open();
        throw;
    }
    if (!del.value(1).toString().isEmpty()) Services::prompt().inform(del.value(1).toString());
    // Re-read after the delete so the list shows what the server now holds.
    m_ds->close();
    m_ds->open();
}

void TUnitListDialog::done(int r)
{
    // A change the list still holds (a save the person skipped in the reconcile, a row not yet taken) is
    // offered to the server once more before the list is read again: closing never drops it unsaid. While
    // it is refused and kept, the window stays; what the person chose to drop is gone, and it closes.
    bool saved = false;
    // The pending edit is posted, and then the held changes go to updateDataset. A false return
    // from runGuarded means the guarded call failed, and the window stays.
    const bool ran = runGuarded([this, &saved] { saved = postPending() && m_dtm.updateDataset(m_ds); });
    // Example: a post the server refuses leaves changeCount at 2, so done returns and the window
    // stays. If the person dropped the changes, changeCount is 0 and the close goes on.
    if (!ran || (!saved && m_ds->active() && m_ds->changeCount() > 0)) return;
    {
        // The re-read runs under the wait cursor. A failure in it is handled by runGuarded and
        // does not stop the close.
        UnitWaitCursor wait;
        runGuarded([this] {
            m_ds->close();
            m_ds->open();
        });
    }
    QDialog::done(r);
}

namespace {
// The hosts' columns in the window's order: active, name, addresses, post code and town, phones, mail.
QList<TFieldColumn> forsVrtColumns(TdtmMain& dtm)
{
    return {fieldCol(QStringLiteral("aktiv"), QStringLiteral("Aktiv"), 5, TFieldColumn::Check),
            fieldCol(QStringLiteral("NAVN"), QStringLiteral("Navn"), 24),
            fieldCol(QStringLiteral("ADR1"), QStringLiteral("Adresse"), 24),
            fieldCol(QStringLiteral("ADR2"), QStringLiteral("Adresse 2"), 20),
            fieldCol(QStringLiteral("POSTNR"), QStringLiteral("Postnr"), 6),
            // The town is chosen from the post codes; the choice writes the post code.
            lookupCol(QStringLiteral("Postby"), QStringLiteral("By"), 16, dtm.cdNormPostnr(), QStringLiteral("POSTNR"),
                      QStringLiteral("POSTBY"), QStringLiteral("POSTNR")),
            fieldCol(QStringLiteral("TLFNR"), QStringLiteral("Telefon"), 10),
            fieldCol(QStringLiteral("mobiltlf"), QStringLiteral("Mobil"), 10),
            fieldCol(QStringLiteral("email"), QStringLiteral("E-mail"), 24)};
}
} // namespace

TfrmForsVrt::TfrmForsVrt(TdtmMain& dtm, QWidget* owner)
    : TUnitListDialog(dtm, dtm.cdForsvrt(), QStringLiteral("frmForsVrt"), QStringLiteral("Forsøgsværter"),
                      forsVrtColumns(dtm), owner)
{
    // Server call names and translation keys that Slet uses for this list.
    m_inUse = QStringLiteral("forsvrtInUse");
    m_delete = QStringLiteral("deleteForsvrt");
    m_askKey = QStringLiteral("string.askDeleteForsvaert");
    m_askDefault = QStringLiteral("Slet forsøgsvært ?.");
    m_inUseKey = QStringLiteral("string.askDeleteForsvaertIBrug");
    m_inUseDefault = QStringLiteral("Den forsøgsvært du forsøger at slette er i brug i en række forsøg. Vil du stadig "
                                    "slette forsøgsværten ?.");
    // Registers both prompt texts when the window is built, so translate mode lists them before
    // any delete is tried.
    text(objectName(), m_askKey, m_askDefault);
    text(objectName(), m_inUseKey, m_inUseDefault);
    auto* v = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Søg:"), this);
    lbl->setObjectName(QStringLiteral("lblSoeg"));
    edSoeg = new QLineEdit(this);
    edSoeg->setObjectName(QStringLiteral("edSoeg"));
    lbl->setBuddy(edSoeg);
    search->addWidget(lbl);
    search->addWidget(edSoeg, 1);
    v->addLayout(search);
    v->addWidget(grid, 1);
    auto* lblBem = new QLabel(QStringLiteral("Bemærkninger"), this);
    lblBem->setObjectName(QStringLiteral("lblBemaerkninger"));
    meEkstraInformation = new QPlainTextEdit(this);
    meEkstraInformation->setObjectName(QStringLiteral("meEkstraInformation"));
    // Tab leaves the memo instead of typing a tab, so the layout-based Tab chain reaches the
    // buttons.
    meEkstraInformation->setTabChangesFocus(true);
    // Four text lines plus 12 pixels of frame.
    meEkstraInformation->setMaximumHeight(meEkstraInformation->fontMetrics().lineSpacing() * 4 + 12);
    lblBem->setBuddy(meEkstraInformation);
    v->addWidget(lblBem);
    v->addWidget(meEkstraInformation);
    // Called after the search row, grid and memo are laid out, so the Tab chain covers all of
    // them.
    addButtons(QStringLiteral("forsvrt"), true);

    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        dataset::Field* f =
            c >= 0 && c < m_model->columns().size() ? m_ds->findField(m_model->columns().at(c).field) : nullptr;
        if (!f || f->fieldKind() != dataset::FieldKind::Data) {
            Services::shell().beep(); // a looked-up column cannot be sorted by
            // The header moved its mark with the click; it goes back to the column the list is sorted by.
            if (const int sorted = m_model->columnOf(orderField); sorted >= 0)
                grid->horizontalHeader()->setSortIndicator(sorted, Qt::AscendingOrder);
            return;
        }
        runGuarded([&] {
            // The current id is read before the order changes and then located again, so the same
            // row stays current. The search box is cleared because it searches on the order field.
            const QVariant id = m_ds->isEmpty() ? QVariant() : m_ds->fieldByName(QStringLiteral("id")).value();
            SetOrder(f->fieldName());
            edSoeg->clear();
            if (id.isValid()) m_ds->locate(QStringLiteral("id"), id);
        });
    });
    // textEdited fires only for typing, so edSoeg->clear() in the header handler does not start a
    // search.
    connect(edSoeg, &QLineEdit::textEdited, this, [this](const QString& t) { runGuarded([&] { Search(t); }); });
    // Lets Up and Down in the search box move through the list.
    edSoeg->installEventFilter(this);
    m_links = new TFieldLinks(this);
    // Binds the memo to the current row's EkstraInformation field.
    m_links->memo(meEkstraInformation, m_ds, QStringLiteral("EkstraInformation"));
    meEkstraInformation->setReadOnly(dtm.readOnlyState());
    translateNewWindow(this);
    translateWWGrid(objectName(), grid);
    // Fills the linked memo from the current row.
    m_links->refresh();
    resize(1000, 560);
    // The list starts sorted by name.
    SetOrder(QStringLiteral("navn"));
}

void TfrmForsVrt::SetOrder(const QString& field)
{
    orderField = field;
    // The order field is kept even when the list is closed; it is applied only to an open list.
    if (m_ds->active()) m_ds->setIndexFieldNames(field);
    const int col = m_model->columnOf(field);
    // A field with no grid column gets no sort mark.
    if (col >= 0) grid->horizontalHeader()->setSortIndicator(col, Qt::AscendingOrder);
}

void TfrmForsVrt::Search(const QString& text)
{
    if (text.isEmpty() || m_ds->isEmpty()) return;
    // Matches the typed prefix without regard to case against the order field, in view order, and
    // takes the first hit. Example: sorted by navn, "ha" selects the first name starting with "ha"
    // or "Ha". A beep means no row matched.
    const int f = m_ds->fieldByName(orderField).index();
    for (int r = 0; r < m_ds->viewRowCount(); ++r)
        if (m_ds->textAt(r, f, false).startsWith(text, Qt::CaseInsensitive)) {
            // setRecNo is 1-based, so view row r is record r + 1.
            m_ds->setRecNo(r + 1);
            // Keeps the current column, or column 0 when there is none (-1).
            grid->setCurrentIndex(grid->model()->index(r, std::max(0, grid->currentIndex().column())));
            return;
        }
    Services::shell().beep();
}

bool TfrmForsVrt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edSoeg && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // The key moves the list's cursor one row, the grid follows it and takes focus, and the
        // key is consumed.
        if (k == Qt::Key_Up || k == Qt::Key_Down) {
            runGuarded([&] { k == Qt::Key_Up ? m_ds->prior() : m_ds->next(); });
            grid->setCurrentIndex(grid->model()->index(m_ds->recNo() - 1, std::max(0, grid->currentIndex().column())));
            grid->setFocus();
            return true;
        }
    }
    return TUnitListDialog::eventFilter(watched, event);
}

void TfrmForsVrt::done(int r)
{
    if (meEkstraInformation->hasFocus()) meEkstraInformation->clearFocus();
    // Going back to name order before the base close re-reads the list, so the next opening starts
    // sorted by name.
    runGuarded([this] { SetOrder(QStringLiteral("navn")); });
    TUnitListDialog::done(r);
}

// The groups list has only a name column, no search box and no copy button.
TfrmFsGrupper::TfrmFsGrupper(TdtmMain& dtm, QWidget* owner)
    : TUnitListDialog(dtm, dtm.cdFsGrupper(), QStringLiteral("frmFsGrupper"), QStringLiteral("Forsøgsgrupper"),
                      {fieldCol(QStringLiteral("NAVN"), QStringLiteral("Forsøgsgruppe"), 35)}, owner)
{
    m_inUse = QStringLiteral("forsoegsgruppeInUse");
    m_delete = QStringLiteral("deleteForsoegsgruppe");
    m_askKey = QStringLiteral("string.askDeleteFsgruppe");
    m_askDefault = QStringLiteral("Slet forsøgsgruppe ?.");
    m_inUseKey = QStringLiteral("string.askDeleteFsgruppeIBrug");
    m_inUseDefault = QStringLiteral("Forsøgsgruppen er i brug i en række forsøg. Vil du stadig slette den ?.");
    auto* v = new QVBoxLayout(this);
    v->addWidget(grid, 1);
    addButtons(QStringLiteral("forsgrp"), false);
    translateNewWindow(this);
    translateWWGrid(objectName(), grid);
    resize(460, 420);
}

// --- contact persons -------------------------------------------------------------------------------

TFKontakt::TFKontakt(TdtmMain& dtm, QWidget* owner) : QDialog(owner), m_dtm(dtm)
{
    setObjectName(QStringLiteral("FKontakt"));
    setWindowTitle(QStringLiteral("Kontaktpersoner i forsøgssektionen"));
    auto* v = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Du kan også kontakte en af nedenstående:"), this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    auto* hotline = new QLabel(QStringLiteral("Support: ring til forsøgssektionens hotline på 87 40 50 00"), this);
    hotline->setObjectName(QStringLiteral("lblHotline"));
    v->addWidget(intro);
    v->addWidget(hotline);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    // The persons sit in a grid inside a scrolling body. Row 0 holds the bold headings, and filled
    // rows start at 1.
    auto* body = new QWidget(scroll);
    m_grid = new QGridLayout(body);
    m_grid->setVerticalSpacing(2);
    int col = 0;
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"lblPerson", "Person"}, {"lblTelefon", "Direkte tlf. nr."}, {"lblEmail", "e-mail"}}) {
        auto* h = new QLabel(QString::fromUtf8(caption), body);
        h->setObjectName(QLatin1String(name));
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        m_grid->addWidget(h, 0, col++);
    }
    // The mail column takes the spare width.
    m_grid->setColumnStretch(2, 1);
    // Row 100 takes the spare height, so the persons' rows stay packed at the top while there are
    // fewer than 100 of them.
    m_grid->setRowStretch(100, 1);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = button(box, "btnOK", "&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(box);
    translateNewWindow(this);
    resize(620, 360);
}

void TFKontakt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list is filled when the window is shown, not when it is built, and errors are handled by
    // runGuarded.
    runGuarded([this] { fill(); });
}

void TFKontakt::fill()
{
    // m_filled is never reset, so a second show of the same dialog adds no duplicate rows.
    if (m_filled) return;
    m_filled = true;
    // The shared temporary dataset is reused: it is closed, given the view's query, opened, and
    // closed again by the scope guard on any exit, including a thrown error.
    ClientDataSet* t = m_dtm.cdTmpProc();
    t->close();
    t->setCommandText(QStringLiteral("select * from pcvl_kontaktpersoner_view"));
    t->open();
    const auto closer = qScopeGuard([t] { t->close(); });
    QWidget* body = m_grid->parentWidget();
    for (t->first(); !t->eof(); t->next()) {
        // Rows are numbered from 1 because row 0 holds the headings. The address of row n is
        // stored at m_mails index n - 1, so the third person is row 3 and index 2.
        const int row = ++m_rows;
        const QString mail = t->fieldByName(QStringLiteral("e_mail")).asString().trimmed();
        m_mails << mail;
        auto* n = new QLabel(t->fieldByName(QStringLiteral("navn")).asString(), body);
        auto* p = new QLabel(t->fieldByName(QStringLiteral("telefon")).asString(), body);
        auto* m = new QLabel(mail, body);
        n->setTextInteractionFlags(Qt::TextSelectableByMouse);
        p->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = m->font();
        f.setUnderline(true);
        m->setFont(f);
        m->setForegroundRole(QPalette::Highlight);
        m->setCursor(Qt::PointingHandCursor);
        m->setObjectName(QStringLiteral("lblMail%1").arg(row));
        m->setToolTip(QStringLiteral("mailto:") + mail);
        m_grid->addWidget(n, row, 0);
        m_grid->addWidget(p, row, 1);
        m_grid->addWidget(m, row, 2);
        // A click on the address writes a mail.
        m->setTextFormat(Qt::RichText);
        // The address is escaped and shown as a link. The href is not used, because the click
        // handler goes by row.
        m->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(mail.toHtmlEscaped()));
        // The row is captured by value, since each label needs its own.
        connect(m, &QLabel::linkActivated, this, [this, row] { runGuarded([&] { mailTo(row - 1); }); });
    }
}

void TFKontakt::mailTo(int row)
{
    // value() gives an empty string for a row out of range, and the check below then returns.
    const QString mail = m_mails.value(row);
    // One address, nothing the mail program could read as more fields.
    if (mail.isEmpty() || mail.contains(u'?') || mail.contains(u'&') || mail.contains(u'\n') || !mail.contains(u'@'))
        return;
    // The URL is built from its parts, with the address as the path.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    // The shell reports whether a mail program opened; if none did, a translatable warning is
    // shown.
    if (!Services::shell().openUrl(url))
        Services::prompt().warn(text(objectName(), QStringLiteral("string.kanIkkeSendeMail"),
                                     QStringLiteral("Der kunne ikke startes et mailprogram.")));
}

// --- crop earliness --------------------------------------------------------------------------------

namespace {
// The earliness column shows its text and is chosen from the five in the order late to early.
class TTidlighedModel : public dataset::ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display role of the earliness column becomes a word. The edit role keeps the
        // number, which the drop-down reads.
        const dataset::Field* f = fieldAt(index.column());
        if (f && f->fieldName().compare(QLatin1String("tidlighed"), Qt::CaseInsensitive) == 0 &&
            role == Qt::DisplayRole)
            return TdlSetBasetidlighed::tidlighedText(ClientDataSetModel::data(index, Qt::EditRole).toInt());
        return ClientDataSetModel::data(index, role);
    }
    // An earliness is told of by its word wherever a value of it is shown (a reconcile), as here.
    std::optional<QString> shownValueText(int column, const QVariant& value) const override
    {
        const dataset::Field* f = fieldAt(column);
        if (!f || f->fieldName().compare(QLatin1String("tidlighed"), Qt::CaseInsensitive) != 0) return std::nullopt;
        // An empty value shows as an empty text.
        return value.isNull() ? QString() : TdlSetBasetidlighed::tidlighedText(value.toInt());
    }
};

// The earliness drop-down; a value the row refuses keeps it open (the grids' editing rule).
class TTidlighedDelegate : public TValueDelegate {
public:
    using TValueDelegate::TValueDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        // Items run from 5 down to 1, and each item's data is its number.
        for (int v = 5; v >= 1; --v)
            c->addItem(TdlSetBasetidlighed::tidlighedText(v), v);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // findData gives -1 for a value outside 1 to 5, which leaves no item chosen. The list
        // opens at once, so one click picks a value.
        c->setCurrentIndex(c->findData(index.data(Qt::EditRole).toInt()));
        c->showPopup();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // writeToModel wraps the write; per the grids' editing rule, a refused value keeps the
        // editor open.
        writeToModel([&] { model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole); });
    }
};
} // namespace

QString TdlSetBasetidlighed::tidlighedText(int value)
{
    static const char* const texts[] = {"Meget tidlig", "Tidlig", "Normal", "Sen", "Meget sen"};
    // Values outside 1 to 5 give an empty text. Example: 3 looks up key "string.tidlighed3" with
    // texts[2] as its default.
    if (value < 1 || value > 5) return QString();
    return text(QStringLiteral("dlSetBasetidlighed"), QStringLiteral("string.tidlighed%1").arg(value),
                QString::fromUtf8(texts[value - 1]));
}

TdlSetBasetidlighed::TdlSetBasetidlighed(TdtmMain& dtm, QWidget* owner) : QDialog(owner), m_dtm(dtm)
{
    setObjectName(QStringLiteral("dlSetBasetidlighed"));
    setWindowTitle(QStringLiteral("Afgrødernes tidlighed"));
    auto* v = new QVBoxLayout(this);
    grid = new TwwDBGrid(this);
    grid->setObjectName(QStringLiteral("grBasetidlighed"));
    ClientDataSet* ds = dtm.cdBasetidlighed();
    // Only the lsnbet and tidlighed fields stay visible; the names are compared without regard to
    // case.
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const QString n = ds->field(i).fieldName();
        ds->field(i).setVisible(n.compare(QLatin1String("lsnbet"), Qt::CaseInsensitive) == 0 ||
                                n.compare(QLatin1String("tidlighed"), Qt::CaseInsensitive) == 0);
    }
    // The model has no Qt parent, so the dialog owns it and deletes it in its destructor.
    m_model = new TTidlighedModel(ds, nullptr);
    grid->setSourceModel(m_model);
    grid->setColumns({{QStringLiteral("lsnbet"), QStringLiteral("Afgrøde"), QString(), true},
                      {QStringLiteral("tidlighed"), QStringLiteral("Tidlighed"), QString(), true}});
    // The drop-down edits only the earliness column.
    grid->setItemDelegateForColumn(m_model->columnOf(QStringLiteral("tidlighed")), new TTidlighedDelegate(grid));
    // In read-only state nothing can be edited.
    grid->setEditTriggers(dtm.readOnlyState() ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The crop column is about 30 average characters wide.
    grid->setColumnWidth(0, grid->fontMetrics().averageCharWidth() * 30);
    v->addWidget(grid, 1);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = button(box, "btnOK", "&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    button(box, "btnAnnuller", "&Annuller", QDialogButtonBox::RejectRole);
    // Both buttons go through runGuarded, so an error thrown while saving or discarding is handled
    // there.
    connect(box, &QDialogButtonBox::accepted, this, [this] { runGuarded([this] { accept(); }); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { runGuarded([this] { reject(); }); });
    v->addWidget(box);
    translateNewWindow(this);
    translateWWGrid(objectName(), grid);
    resize(520, 440);
}

TdlSetBasetidlighed::~TdlSetBasetidlighed()
{
    // The grid lets go of the model before it is deleted, so the grid never keeps a pointer to a
    // deleted model.
    grid->setSourceModel(nullptr);
    delete m_model;
}

void TdlSetBasetidlighed::accept()
{
    ClientDataSet* ds = m_dtm.cdBasetidlighed();
    // A row still in edit is posted first, so updateDataset sends it along with the rest.
    if (ds->state() != DataSetState::Browse) ds->post();
    if (!m_dtm.updateDataset(ds)) return; // the reconcile handling has told why; the dialog stays
    QDialog::accept();
}

void TdlSetBasetidlighed::reject()
{
    ClientDataSet* ds = m_dtm.cdBasetidlighed();
    // Drops the current edit first, then every change still held, so the list is back to what was
    // last read.
    if (ds->state() != DataSetState::Browse) ds->cancel();
    ds->cancelUpdates();
    QDialog::reject();
}

} // namespace fennaro

#include "moc_UnitDialogs.cpp"
