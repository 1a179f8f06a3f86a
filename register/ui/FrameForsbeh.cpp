/*
 * Builds and runs the register page of a trial's treatments. It shows one tab per factor over a
 * TFieldGrid of cdFb, whose rows carry times, doses and specifications, plus an overlay panel for
 * a level's attributes and a dialog for one treatment time. build creates the widgets once and
 * gives the grid its per-cell rules, which TFbRows answers; initFrame runs on each showing and
 * reloads the factors for a new trial. Commands arrive by name in runCommand. Most first call
 * validateFrame to post and save cdFb, then either change rows locally and save with
 * updateDataset, or send a register call and reread the rows onto the affected time.
 * setActionEnabledDisabled recomputes the page's commands after each move or change.
 */
#include "FrameForsbeh.h"

#include "DateEdit.h"
#include "KeysToDialog.h"
#include "RegisterKeptChanges.h"
#include "TypedDate.h"

#include "ClientDataSet.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "FbRows.h"
#include "FieldGrid.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "PageSupport.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPickerNorms.h"
#include "RemoteErrors.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SharedConnection.h"
#include "ShownCaption.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "TreatmentPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
// Binds a lookup combo in this order: its list and key field, then the shown field in the combo's
// selection format, then the data source and the field it writes.
void lookupOn(TwwDBLookupCombo* c, ClientDataSet* data, const char* field, ClientDataSet* list, const QString& key,
              const QString& show)
{
    c->setLookupTable(list);
    c->setLookupField(key);
    c->setSelected({show + QStringLiteral("\t20\t\tF")});
    c->setDataSource(data);
    c->setDataField(QLatin1String(field));
}
} // namespace

TframeForsbeh::TframeForsbeh(TfrmMain* host, QWidget* parent) : TRegisterFrame(host, pgForsbeh, parent)
{
    // text() looks up this page's texts under this object name.
    setObjectName(QStringLiteral("frameFb"));
}

TframeForsbeh::~TframeForsbeh()
{
    // The grid below moves the focus as it goes; the handler reads this frame.
    disconnect(m_leaveAttributes);
}

QString TframeForsbeh::text(const QString& key, const QString& def) const
{
    // The text is found under the frame's object name; def is returned when there is none.
    return pageText(objectName(), key, def);
}

QList<std::pair<QString, QString>> TframeForsbeh::messageTexts() const
{
    // Each pair is a text key and its default text, handed on as they stand by textPairs.
    static const char* const texts[][2] = {
        {"string.faktor", "Faktor"},
        {"string.ingenForsoegsled", "Ingen forsøgsled oprettet - design ikke godkendt"},
        {"string.editAdd", "Tilføj behandlingstid"},
        {"string.editDelete", "Slet behandlingstid"},
        {"string.editCopy", "Kopier behandlingstid"},
        {"string.editPaste", "Indsæt/tilføj behandlingstid"},
        {"string.fjernGodkendelseForsbeh", "Fjern godkendelse af forsøgsbehandlinger"},
        {"string.godkendForsbeh", "Godkend forsøgsbehandlinger"},
        {"string.norm13AddCaption", "Tilføj behandlingstid"},
        {"string.askDeleteBehtid", "Vil du slette behandlingstiden inkl. tilhørende behandlinger ?.\r\rVær opmærksom "
                                   "på, at alle tilhørende behandlinger også slettes."},
        {"string.askDeleteBehandling", "Vil du slette behandlingen inkl. evt. tilhørende specificeringer ?."},
        {"string.kanIkkeSletteGodningsprove",
         "Du kan ikke slette en behandlingstid hvortil der hører en gødningsprøve !."},
        {"string.kanIkkeSletteGodningsprove2",
         "Du kan ikke slette en behandling hvortil der hører en gødningsprøve !."},
        {"string.askDeleteSpecifikation", "Vil du slette specifikationen af behandlingen ?."},
        {"string.markerBehIkkeUdfoert", "Marker behandlingstid som ikke udført"},
        {"string.ophaevBehIkkeUdfoert", "Fjern markering af behandlingstid som ikke udført"},
        {"string.askKopierDatoStadium1", "Vil du kopiere dato og stadium til alle behandlingstiderne:"},
        {"string.askKopierDatoStadium2", "og hvor dato er tom ?."},
        {"string.tomBehtid", "<Tom>"},
        {"string.angiveBehDato", "Du skal først angive en behandlingsdato."},
        {"string.forsoegsbehandlinger", "Forsøgsbehandlinger"},
        {"string.behnr", "Beh. nr."},
        {"string.askOverskrivDato", "Indsættelse overskriver eksisterende dato og stadium. Fortsæt?"},
        {"string.askmarkerBehIkkeUdfoert",
         "Når du markerer en behandlingstid til ikke udført slettes behandlingsdato og stadium. Fortsæt ?."},
        {"string.askfjernBehIkkeUdfoert", "Vil du ophæve godkendelsen af forsøgsbehandlingerne ?"},
        {"string.askGodkendForsheh", "Vil du godkende forsøgsbehandlingerne ?"},
    };
    return textPairs(texts);
}

void TframeForsbeh::build()
{
    // The describing text of a time is installed on the data module only when none is set yet. It
    // reads the row it is given, not cdFb's current one.
    TdtmMain* d = host()->dtm();
    // A time reads as its stage range, planned date, descriptive time and free text, with the stage and
    // date prefixes of the measurement times ("St. 31-32 Dato 05.05.2025").
    if (!d->behtidText)
        d->behtidText = [d, h = host()](ClientDataSet& row) {
            // With only stadium1 the range is that stage alone. A behtidnr not found in norm 13
            // gives an empty part, which removeAll drops before the parts are joined with spaces.
            QStringList parts;
            const QString st1 = row.fieldByName(QStringLiteral("stadium1")).asString().trimmed();
            const QString st2 = row.fieldByName(QStringLiteral("stadium2")).asString().trimmed();
            if (!st1.isEmpty())
                parts << h->msg(QStringLiteral("string.stadiumPrefix")) + QStringLiteral(". ") +
                             (st2.isEmpty() ? st1 : st1 + QLatin1Char('-') + st2);
            const dataset::Field& dato = row.fieldByName(QStringLiteral("dato1"));
            if (!dato.isNull())
                parts << h->msg(QStringLiteral("string.datoPrefix")) + QLatin1Char(' ') +
                             dataset::typedDateText(dato.asDateTime().date());
            const QString nr = row.fieldByName(QStringLiteral("behtidnr")).asString();
            ClientDataSet* n13 = d->cdNorm13();
            if (!nr.isEmpty() && n13->active())
                parts << n13->lookup(QStringLiteral("lsnnr"), nr, QStringLiteral("lsnbet")).toString();
            const QString sup = row.fieldByName(QStringLiteral("supbeh")).asString().trimmed();
            if (!sup.isEmpty()) parts << sup;
            parts.removeAll(QString());
            return parts.join(QLatin1Char(' '));
        };
    using C = TFieldColumn;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    auto* head = new QHBoxLayout;
    auto* warn = new QVBoxLayout;
    // Both warnings start hidden; afterRowChange shows them while treatments are opened for
    // editing on a trial whose egetForsoeg is 0.
    lblAdvarFb1 = new QLabel(QStringLiteral("Advarsel: Dette efter en plan som ikke er din egen."), this);
    lblAdvarFb1->setObjectName(QStringLiteral("lblAdvarFb1"));
    lblAdvarFb2 = new QLabel(QStringLiteral("Ændringer udføres normalt kun efter meddelelse fra egeren af "
                                            "forsøgsplanen (Sorvangen). Se nærmere i hjælpen (F1)."),
                             this);
    lblAdvarFb2->setObjectName(QStringLiteral("lblAdvarFb2"));
    for (QLabel* l : {lblAdvarFb1, lblAdvarFb2}) {
        l->setStyleSheet(QStringLiteral("color: #800000;"));
        l->setWordWrap(true);
        l->setVisible(false);
        warn->addWidget(l);
    }
    head->addLayout(warn, 1);
    // Checking this turns m_simpleEdit off; TFbRows reads m_simpleEdit for each cell's editability
    // and paint.
    chkEditBehandlinger = new QCheckBox(QStringLiteral("Rediger behandlinger"), this);
    chkEditBehandlinger->setObjectName(QStringLiteral("chkEditBehandlinger"));
    head->addWidget(chkEditBehandlinger, 0, Qt::AlignTop);
    v->addLayout(head);
    // The current row's ids, only with the "showid" switch.
    lblIds = new QLabel(this);
    lblIds->setObjectName(QStringLiteral("lblIds"));
    // dtmCommon may be null, and then the ids stay hidden.
    lblIds->setVisible(dtmCommon && dtmCommon->showid());
    v->addWidget(lblIds);

    // setFaktorer fills this bar with one tab per factor; changing tab reloads cdFb for that
    // factor.
    tabFaktor = new QTabBar(this);
    tabFaktor->setObjectName(QStringLiteral("tabFaktor"));
    tabFaktor->setExpanding(false);
    v->addWidget(tabFaktor);
    // Order matters here: cellEntered moves the focus off column 0, the level, and currentCol
    // counts these columns from 1.
    QList<TFieldColumn> cols{fieldCol(QStringLiteral("lednavn"), QStringLiteral("Led"), 6, C::Text, true),
                             fieldCol(QStringLiteral("BEH_NR"), QStringLiteral("Nr"), 4, C::Text, true),
                             fieldCol(QStringLiteral("behtid"), QStringLiteral("Tid"), 30, C::Button),
                             fieldCol(QStringLiteral("UDFOERT"), QStringLiteral("Ikke~udført"), 6, C::Text, true),
                             fieldCol(QStringLiteral("DATO"), QStringLiteral("Dato"), 12, C::Date),
                             stageCol(QStringLiteral("STADIUM"), QStringLiteral("Stadium"), 7, d->cdNorm08()),
                             fieldCol(QStringLiteral("forsdos_lsnnavn"), QStringLiteral("Navn"), 20, C::Button),
                             fieldCol(QStringLiteral("forsdos_mgd"), QStringLiteral("Pr. ha."), 6, C::Number),
                             fieldCol(QStringLiteral("forsdos_enhed"), QStringLiteral("Enh"), 4, C::Text, true),
                             fieldCol(QStringLiteral("sekmid_lsnnavn"), QStringLiteral("Navn"), 20, C::Button),
                             fieldCol(QStringLiteral("sekmid_mgd"), QStringLiteral("Pr. ha."), 6, C::Number),
                             fieldCol(QStringLiteral("sekmid_enhed"), QStringLiteral("Enh"), 4, C::Text, true),
                             fieldCol(QStringLiteral("ledAttr"), QStringLiteral("Suppl. info"), 10, C::Button)};
    // Groups are set by field name regardless of case: BEH_NR and behtid share one group and every
    // forsdos_ field another. Columns without a group show their title at full height.
    for (TFieldColumn& c : cols) {
        const QString f = c.field.toLower();
        if (f == u"beh_nr" || f == u"behtid") c.group = QStringLiteral("Tidspunkt");
        if (f == u"dato" || f == u"stadium") c.group = QStringLiteral("Udført");
        if (f.startsWith(u"forsdos_")) c.group = QStringLiteral("Behandling");
        if (f.startsWith(u"sekmid_")) c.group = QStringLiteral("Specificering af behandling");
    }
    // The grid shares cdFb's current row, so every command below acts on the row the grid shows.
    grFb = new TFieldGrid(d->cdFb(), cols, this);
    grFb->setObjectName(QStringLiteral("grFb"));
    grFb->setContextMenuPolicy(Qt::CustomContextMenu);
    grFb->setVisible(false); // until the first initFrame has translated it
    v->addWidget(grFb, 1);

    // The supplementary attributes of a level: an overlay on the grid.
    pnAttribut = new QFrame(this);
    pnAttribut->setObjectName(QStringLiteral("pnAttribut"));
    pnAttribut->setFrameShape(QFrame::Panel);
    pnAttribut->setFrameShadow(QFrame::Raised);
    pnAttribut->setAutoFillBackground(true);
    auto* pf = new QVBoxLayout(pnAttribut);
    auto* f1 = new QFormLayout;
    m_luOpt = new TwwDBLookupCombo(pnAttribut);
    m_luOpt->setObjectName(QStringLiteral("luOptmark"));
    auto* lblOpt = new QLabel(QStringLiteral("Optimal N status"), pnAttribut);
    lblOpt->setObjectName(QStringLiteral("lblOptmark"));
    f1->addRow(lblOpt, m_luOpt);
    pf->addLayout(f1);
    // The crop fields are shown only on factor 1; see editAttributes.
    pnlAfgr = new QWidget(pnAttribut);
    pnlAfgr->setObjectName(QStringLiteral("pnlAfgr"));
    auto* f2 = new QFormLayout(pnlAfgr);
    f2->setContentsMargins(0, 0, 0, 0);
    m_luAfgr = new TwwDBLookupCombo(pnlAfgr);
    m_luAfgr->setObjectName(QStringLiteral("luAfgrnr"));
    m_luEAfgr = new TwwDBLookupCombo(pnlAfgr);
    m_luEAfgr->setObjectName(QStringLiteral("luEAfgrnr"));
    auto* lblA = new QLabel(QStringLiteral("Afgrøde"), pnlAfgr);
    lblA->setObjectName(QStringLiteral("lblAfgroede"));
    auto* lblE = new QLabel(QStringLiteral("Efterafgrøde"), pnlAfgr);
    lblE->setObjectName(QStringLiteral("lblEfterafgroede"));
    f2->addRow(lblA, m_luAfgr);
    f2->addRow(lblE, m_luEAfgr);
    pf->addWidget(pnlAfgr);
    auto* ok = new QPushButton(QStringLiteral("OK"), pnAttribut);
    ok->setObjectName(QStringLiteral("btnAttributOK"));
    pf->addWidget(ok, 0, Qt::AlignRight);
    pnAttribut->hide();
    connect(ok, &QPushButton::clicked, this, [this] { closeAttributes(true); });
    // Leaving the panel for another control of the window closes it and saves, as OK does.
    // The close waits for the focus change to finish (the save may ask the person something).
    m_leaveAttributes = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A focus change counts only when the focus lands on a control of this frame's window
        // outside the panel. Focus moving to another window, such as a question asked during the
        // save, leaves the panel open.
        if (!pnAttribut->isVisible() || !now || now->window() != window() || insideAttributes(now)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs, since the panel may have closed, or the
                // focus returned to it, in the meantime.
                if (!pnAttribut->isVisible() || insideAttributes(QApplication::focusWidget())) return;
                runGuarded([this] { closeAttributes(true); });
            },
            Qt::QueuedConnection);
    });

    // Editability goes to cellEditable, which combines TFbRows's rule with m_simpleEdit and the
    // page lock.
    grFb->fieldModel()->cellEditable = [this](int row, const TFieldColumn& c) { return cellEditable(row, c.field); };
    grFb->fieldModel()->cellStyle = [this](int row, const TFieldColumn& c, int role) -> QVariant {
        // Each painted cell builds a TFbRows for its row and asks for that column's paint; an
        // invalid answer leaves the grid's default.
        const TFbRows::Paint p = TFbRows(host()->dtm()->cdFb(), row).paint(c.field, m_simpleEdit);
        switch (role) {
        case Qt::BackgroundRole:
            return p.background.isValid() ? QVariant(p.background) : QVariant();
        case Qt::ForegroundRole:
            // The level name is drawn in the palette's highlight colour unless the row's paint is
            // blank.
            if (c.field == QLatin1String("lednavn") && !p.blank) return palette().color(QPalette::Highlight);
            return p.foreground.isValid() ? QVariant(p.foreground) : QVariant();
        case Qt::FontRole:
            if (p.bold) {
                QFont f = grFb->font();
                f.setBold(true);
                return f;
            }
            return QVariant();
        case Qt::TextAlignmentRole:
            return p.alignment ? QVariant(p.alignment) : QVariant();
        case Qt::DisplayRole:
            // The shown text is replaced only where the paint asks for it.
            return p.overrideText ? QVariant(p.text) : QVariant();
        default:
            return QVariant();
        }
    };
    grFb->onButton = [this](const QString& field) { onButton(field); };
    // Arrow keys in the time columns go from time to time, in the dose columns from dose to dose;
    // the time columns take typing only on a time row.
    grFb->rowStop = [this](int row, const TFieldColumn& c) {
        const TFbRows r(host()->dtm()->cdFb(), row);
        switch (TFbRows::groupOf(c.field)) {
        case TFbRows::Group::Time:
            return r.isTimeRow();
        case TFbRows::Group::Dose:
            return r.isDoseRow();
        default:
            return true;
        }
    };
    // Columns outside the time group accept typing on every row.
    grFb->acceptsTyping = [this](int row, const TFieldColumn& c) {
        return TFbRows::groupOf(c.field) != TFbRows::Group::Time || TFbRows(host()->dtm()->cdFb(), row).isTimeRow();
    };
    grFb->dateArrowsEndEdit = true;
    // Commands are recomputed first so that the popup shows the current enabled state.
    connect(grFb, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        setActionEnabledDisabled();
        if (QMenu* m = editMenuSource()) m->popup(grFb->viewport()->mapToGlobal(pos));
    });
    connect(grFb, &TFieldGrid::cellEntered, this, [this](int, int column) {
        const QString field = grFb->fieldModel()->columns().value(column).field;
        // The level column never keeps the focus.
        if (column == 0 && grFb->model()->columnCount() > 1) {
            // The focus moves to column 1 of the same row, and only when the grid has that column.
            grFb->setCurrentIndex(grFb->model()->index(grFb->currentIndex().row(), 1));
            return;
        }
        ClientDataSet* fb = host()->dtm()->cdFb();
        // A change of column group saves what the row holds.
        if (!FLastFieldName.isEmpty() && TFbRows::prefixOf(field) != TFbRows::prefixOf(FLastFieldName) &&
            fb->active() && (fb->modified() || fb->changeCount() > 0)) {
            const int at = fb->recNo();
            if (host()->dtm()->updateDataset(fb)) fb->setRecNo(at);
        }
        // Remembered for the next comparison of column groups.
        FLastFieldName = field;
        setActionEnabledDisabled();
    });
    connect(d->cdFb(), &ClientDataSet::currentChanged, this, [this](int) {
        // A row left with unsaved changes is saved at once, so that nothing of it is lost.
        TdtmMain* dm = host()->dtm();
        ClientDataSet* fb = dm->cdFb();
        // m_rowSaving blocks re-entry while the save and the setRecNo below may move the current
        // row again. A row still in edit state is not saved here; only pending changes in Browse
        // state are.
        if (!m_rowSaving && fb->active() && fb->state() == DataSetState::Browse && fb->changeCount() > 0) {
            m_rowSaving = true;
            const auto done = qScopeGuard([this] { m_rowSaving = false; });
            const int at = fb->recNo();
            try {
                // Returns the cursor to the record number it had, if the save left it elsewhere.
                if (dm->updateDataset(fb) && fb->active() && fb->recNo() != at) fb->setRecNo(at);
            } catch (...) {
                // A failed save is shown rather than thrown, and afterRowChange still runs.
                showSaveError();
            }
        }
        afterRowChange();
    });
    connect(chkEditBehandlinger, &QCheckBox::toggled, this, [this](bool on) {
        // refreshAll makes the grid ask again for editability and paint, which both depend on
        // m_simpleEdit.
        m_simpleEdit = !on;
        afterRowChange();
        grFb->fieldModel()->refreshAll();
    });
    connect(tabFaktor, &QTabBar::currentChanged, this, [this](int i) {
        // Tab changes made by code under m_tabGuard are ignored.
        if (m_tabGuard) return;
        // If the current factor cannot be saved, the bar returns to m_shownTab under the guard, so
        // this handler does not run again for it.
        if (!validateFrame()) {
            m_tabGuard = true;
            tabFaktor->setCurrentIndex(m_shownTab);
            m_tabGuard = false;
            return;
        }
        // m_shownTab counts from 0; showFaktor opens factor m_shownTab + 1.
        m_shownTab = i;
        showFaktor();
    });
}

void TframeForsbeh::SetnewForsoeg(bool v)
{
    TRegisterFrame::SetnewForsoeg(v);
    // A newly shown trial starts with editing of treatments switched off.
    if (v && chkEditBehandlinger) chkEditBehandlinger->setChecked(false);
}

bool TframeForsbeh::isLocked() const
{
    ClientDataSet* fb = host()->dtm()->cdFb();
    // The page is locked when cdFb is closed or empty, or the data module is in its read-only
    // state.
    return !fb->active() || fb->isEmpty() || host()->dtm()->readOnlyState();
}

bool TframeForsbeh::cellEditable(int viewRow, const QString& field) const
{
    // viewRow counts from 0, as the grid does.
    return TFbRows(host()->dtm()->cdFb(), viewRow).editable(field, m_simpleEdit, isLocked());
}

int TframeForsbeh::currentCol() const
{
    const int c = grFb ? grFb->currentColumn() : -1;
    // Gives TFbCommandState a column counted from 1: grid column 2 becomes 3, and no current
    // column counts as 1.
    return c < 0 ? 1 : c + 1;
}

QVariant TframeForsbeh::cur(const char* field) const
{
    ClientDataSet* fb = host()->dtm()->cdFb();
    // Null values and values whose text is empty both count as absent, so callers test isValid()
    // to ask whether the row has that id; a closed or empty cdFb also answers invalid.
    if (!fb->active() || fb->isEmpty()) return QVariant();
    const QVariant v = fb->fieldByName(QLatin1String(field)).value();
    return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
}

bool TframeForsbeh::addNotat()
{
    // The note's time: treatment, number and time of the current row.
    const QString tid =
        QStringList{cur("lednavn").toString(), QStringLiteral("Beh"), cur("beh_nr").toString()}.join(u' ') + u' ' +
        cur("behtid").toString();
    // The note is made with this page's fixed note code and the time text above.
    return TNotatCreator::addNotatWithCode(host(), QStringLiteral("320003"), tid);
}

void TframeForsbeh::setFaktorer()
{
    TdtmMain* d = host()->dtm();
    const int id = d->CurrentKardexId();
    // The number of factors comes from a remote call on the current trial's id.
    const int count = d->shConTovelund()->call(QStringLiteral("getFaktorCount"), {id}).toInt();
    // With no factors, the message is shown and every tab is removed under the guard, so no tab
    // change reloads cdFb.
    if (count <= 0) {
        host()->setMessage(text(QStringLiteral("string.ingenForsoegsled"),
                                QStringLiteral("Ingen forsøgsled oprettet - design ikke godkendt")));
        m_tabGuard = true;
        while (tabFaktor->count() > 0)
            tabFaktor->removeTab(0);
        m_tabGuard = false;
        return;
    }
    ClientDataSet* fak = d->cdFakbet();
    m_tabGuard = true;
    while (tabFaktor->count() > 0)
        tabFaktor->removeTab(0);
    const QString faktor = text(QStringLiteral("string.faktor"), QStringLiteral("Faktor"));
    // Captions run from 1, for example "Faktor 2"; when cdFakbet holds faknr 2, its FAKBET text is
    // appended after a comma.
    for (int i = 1; i <= count; ++i) {
        QString caption = faktor + QLatin1Char(' ') + QString::number(i);
        if (fak->active() && fak->locate(QStringLiteral("faknr"), i))
            caption += QStringLiteral(", ") + fak->fieldByName(QStringLiteral("FAKBET")).asString();
        tabFaktor->addTab(caption);
    }
    // The first tab is selected under the guard, so reloading cdFb is left to the caller;
    // initFrame calls showFaktor next.
    m_shownTab = 0;
    tabFaktor->setCurrentIndex(0);
    m_tabGuard = false;
}

void TframeForsbeh::showFaktor()
{
    PageHourglass wait;
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    // cdFb is reopened for this trial and the shown factor, tab 0 giving factor 1. Without tabs it
    // stays closed, and the grid and labels are refreshed either way.
    fb->close();
    fb->paramByName(QStringLiteral("pKardexid")).setValue(d->CurrentKardexId());
    fb->paramByName(QStringLiteral("pFaknr")).setValue(tabFaktor->count() > 0 ? m_shownTab + 1 : 1);
    if (tabFaktor->count() > 0) fb->open();
    grFb->fieldModel()->refreshAll();
    afterRowChange();
}

void TframeForsbeh::reread(int forsbehId)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    // The record number is kept so the cursor can return near where it was.
    const int at = fb->active() ? fb->recNo() : 1;
    if (fb->active()) fb->close();
    fb->open();
    // The cursor stays on the given time when found. Otherwise it goes to the old record number
    // clamped to 1..recordCount: old 9 with 5 records left gives 5, and an empty result gives 1.
    if (forsbehId <= 0 || !fb->locate(QStringLiteral("forsbeh_id"), forsbehId))
        fb->setRecNo(std::min(std::max(at, 1), std::max(fb->recordCount(), 1)));
    grFb->fieldModel()->refreshAll();
    afterRowChange();
}

void TframeForsbeh::initFrame()
{
    TdtmMain* d = host()->dtm();
    // The widgets are built on the first showing.
    if (!grFb) build();
    // A reader has nothing to edit: the switch that opens doses for editing stays off.
    chkEditBehandlinger->setEnabled(!d->readOnlyState());
    host()->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    // The stage list is filtered by the trial's crop.
    d->setFilterStadium(fieldText(d->cdKardex(), "AFGRNR"));
    if (dtmCommon) dtmCommon->clearFilterNorm03_06(d->cdNorm03_06(), d->GetHostAar());
    // FnewForsoeg is cleared even when the load throws, before the exception goes on.
    if (FnewForsoeg) {
        PageHourglass wait;
        chkEditBehandlinger->setChecked(false);
        m_simpleEdit = true;
        try {
            if (d->cdFakbet()->active()) d->cdFakbet()->close();
            d->cdFakbet()->open();
            setFaktorer();
            showFaktor();
        } catch (...) {
            FnewForsoeg = false;
            throw;
        }
        FnewForsoeg = false;
    }
    // Translation runs once; the grid stays hidden until then, so untranslated titles are never
    // shown.
    if (!Ftranslated) {
        translateNewWindow(this, QString(), false); // lookup combos keep their lists
        grFb->setVisible(true);
        Ftranslated = true;
    }
    // The ids of "showid" are shown at once, not only after the first move.
    afterRowChange();
    host()->SetEditMenu(editMenuSource());
}

void TframeForsbeh::afterRowChange()
{
    if (!grFb) return;
    TdtmMain* d = host()->dtm();
    // The warnings appear only while treatments are open for editing and egetForsoeg is 0.
    const bool warn = !m_simpleEdit && fieldInt(d->cdKardex(), "egetForsoeg") == 0;
    lblAdvarFb1->setVisible(warn);
    lblAdvarFb2->setVisible(warn);
    // isVisibleTo tests the label's own visibility, set from showid, whether or not the page
    // itself is showing.
    if (lblIds->isVisibleTo(this))
        lblIds->setText(QStringLiteral("forsbeh_id: %1   ledtxt_id: %2")
                            .arg(cur("forsbeh_id").toString(), cur("ledtxt_id").toString()));
    // Repainting makes cellStyle, which reads m_simpleEdit and the rows, answer again.
    grFb->viewport()->update();
    setActionEnabledDisabled();
}

void TframeForsbeh::setActionEnabledDisabled()
{
    if (!grFb) return;
    TfrmMain* h = host();
    // The treatments move also while another page is shown (a save, a refresh): the commands are that page's.
    if (h->currentPage() != pgForsbeh) return;
    TdtmMain* d = h->dtm();
    ClientDataSet* fb = d->cdFb();
    // The row counts from 0, and is -1 when cdFb is closed or empty.
    const int row = fb->active() && !fb->isEmpty() ? fb->recNo() - 1 : -1;
    // TFbCommandState decides each command from the row, the column counted from 1, the editing
    // mode and the copied time.
    const TFbCommandState s = TFbCommandState::of(fb, row, currentCol(), m_simpleEdit, copyForsbeh_id);
    const bool marked = TFbRows(fb, row).marked();
    // Without a text key, the command's caption is passed empty.
    auto set = [h, this](const char* name, const char* key, const char* def, bool on) {
        h->setPageCommand(QLatin1String(name), key ? text(QLatin1String(key), QString::fromUtf8(def)) : QString(), on);
    };
    set("acAdd", "string.editAdd", "Tilføj behandlingstid", s.add);
    set("acDelete", "string.editDelete", "Slet behandlingstid", s.del);
    set("acCopy", "string.editCopy", "Kopier behandlingstid", s.copy);
    set("acPaste", "string.editPaste", "Indsæt/tilføj behandlingstid", s.paste);
    set("acCopyDateToBehtid", nullptr, nullptr, s.copyDate);
    set("acAddForsdos", nullptr, nullptr, s.addForsdos);
    set("acDeleteForsdos", nullptr, nullptr, s.deleteForsdos);
    set("acAddSekmid", nullptr, nullptr, s.addSekmid);
    set("acDeleteSekmid", nullptr, nullptr, s.deleteSekmid);
    set("acForsbehIkkeUdfoert", marked ? "string.ophaevBehIkkeUdfoert" : "string.markerBehIkkeUdfoert",
        marked ? "Fjern markering af behandlingstid som ikke udført" : "Marker behandlingstid som ikke udført",
        s.ikkeUdfoert);
    set("acPasteBehtidDatoStadium", nullptr, nullptr, s.pasteDatoStadium && copyForsbeh_id > 0);
    set("acPasteBehtidAsNew", nullptr, nullptr, copyForsbeh_id > 0 && s.add);
    set("acKemeBeregn", nullptr, nullptr, fieldText(d->cdKardex(), "inetkemi") == QLatin1String("Ja"));
    set("acGoedningBeregn", nullptr, nullptr, fieldText(d->cdKardex(), "inetgdn") == QLatin1String("Ja"));
    // Acceptance is always enabled; its caption says whether it grants or removes the acceptance.
    const bool ok = fieldText(d->cdKardex(), "forsbehOK") == QLatin1String("Ja");
    set("acAcceptForsbeh", ok ? "string.fjernGodkendelseForsbeh" : "string.godkendForsbeh",
        ok ? "Fjern godkendelse af forsøgsbehandlinger" : "Godkend forsøgsbehandlinger", true);
    h->updateActions(); // the read-only lock is the window's
}

bool TframeForsbeh::validateFrame()
{
    if (!grFb) return true;
    TdtmMain* d = host()->dtm();
    try {
        // An open attribute panel is closed and saved first; this may reread cdFb.
        if (pnAttribut->isVisible()) closeAttributes(true);
        ClientDataSet* fb = d->cdFb();
        if (!fb->active()) return true;
        // A pending edit is posted and then everything is saved; the save's answer is the result.
        // Any exception is shown, and false makes the caller stop.
        if (fb->state() == DataSetState::Edit || fb->state() == DataSetState::Insert) fb->post();
        return d->updateDataset(fb);
    } catch (...) {
        showSaveError();
        return false;
    }
}

// --- treatment times ------------------------------------------------------------------------

void TframeForsbeh::AddBehtid()
{
    TdtmMain* d = host()->dtm();
    // The level and the time are read before validateFrame, which can reread the rows and move the
    // cursor.
    const QVariant level = cur("ledtxt_id");
    const int fromTime = cur("forsbeh_id").toInt();
    if (!level.isValid() || !validateFrame()) return;
    // The remote call answers the new time's id; the rows are reread onto it and its language rows
    // are opened for the dialog.
    const int fresh = d->shConTovelund()->call(QStringLiteral("addForsbeh"), {level.toInt(), d->oprind()}).toInt();
    reread(fresh);
    ClientDataSet* lang = d->cdForsbeh_language();
    if (lang->active()) lang->close();
    lang->paramByName(QStringLiteral("pForsbehId")).setValue(fresh);
    lang->open();
    TfrmBehtidEdit dlg(d, this);
    const bool ok = runDialog(&dlg) == QDialog::Accepted;
    ClientDataSet* fb = d->cdFb();
    // Accepted: the dialog's edit of the current row is posted and saved.
    if (ok) {
        if (fb->state() == DataSetState::Edit) fb->post();
        d->updateDataset(fb);
    } else {
        // Cancelled: the new time goes again, by its own id (never "the current" row's), kept until
        // answered like any deletion of a time, so a lost connection does not leave it behind.
        if (fb->state() == DataSetState::Edit) fb->cancel();
        // Local changes are discarded before the remote deletion.
        fb->cancelUpdates();
        sendRegisterCall(TRegisterCall::DeleteForsbeh, {fresh}, d->CurrentKardexId(), forsbehWords());
    }
    // The rows are reread onto the new time, or back onto the previous one; when there was none
    // (fromTime 0), the cursor goes to the level's first row.
    reread(ok ? fresh : fromTime);
    if (!ok && fromTime <= 0) fb->locate(QStringLiteral("ledtxt_id"), level);
}

void TframeForsbeh::editBehtid()
{
    TdtmMain* d = host()->dtm();
    if (!validateFrame()) return;
    ClientDataSet* fb = d->cdFb();
    // The row's changes are saved first, and the dialog opens only where the time cell may be
    // edited.
    if (!cellEditable(fb->recNo() - 1, QStringLiteral("behtid"))) return;
    const int id = cur("forsbeh_id").toInt();
    ClientDataSet* lang = d->cdForsbeh_language();
    if (lang->active()) lang->close();
    lang->paramByName(QStringLiteral("pForsbehId")).setValue(id);
    lang->open();
    TfrmBehtidEdit dlg(d, this);
    if (runDialog(&dlg) == QDialog::Accepted) {
        if (fb->state() == DataSetState::Edit) fb->post();
        d->updateDataset(fb);
        reread(id);
    } else {
        if (fb->state() == DataSetState::Edit) fb->cancel();
        fb->cancelUpdates();
        grFb->fieldModel()->refreshAll();
    }
}

// The current level, and its time, as the grid shows them (each by its column's title): how a kept
// line names what the call changes.
QString TframeForsbeh::forsbehWords(bool withTime) const
{
    const ClientDataSet* fb = host()->dtm()->cdFb();
    const int row = fb->recNo() - 1;
    QStringList words;
    // Fields are taken in the order lednavn, BEH_NR, behtid; with withTime false the loop stops
    // after the first, so only the level is named.
    for (const char* name : {"lednavn", "BEH_NR", "behtid"}) {
        const dataset::Field* f = fb->findField(QLatin1String(name));
        if (!f || row < 0 || row >= fb->viewRowCount()) continue;
        const QString shown = fb->textAt(row, f->index()).trimmed();
        const QString caption = dataset::shownCaption(*f);
        // An empty caption, or one equal to the field name in any case, is left out. Caption "Nr"
        // with shown "2" gives "Nr 2"; the parts are joined with ", ".
        if (!shown.isEmpty())
            words << (caption.isEmpty() || caption.compare(f->fieldName(), Qt::CaseInsensitive) == 0
                          ? shown
                          : caption + u' ' + shown);
        if (!withTime) break;
    }
    return words.join(QStringLiteral(", "));
}

void TframeForsbeh::deleteBehtid()
{
    TdtmMain* d = host()->dtm();
    if (!cur("forsbeh_id").isValid() || !validateFrame()) return;
    const QVariant id = cur("forsbeh_id");
    if (!id.isValid()) return;
    // A non-zero answer from the remote check refuses the deletion with a message.
    if (d->shConTovelund()->call(QStringLiteral("checkGpForsbeh"), {id.toInt()}).toInt() != 0) {
        Services::prompt().inform(text(QStringLiteral("string.kanIkkeSletteGodningsprove"),
                                       QStringLiteral("Du kan ikke slette en behandlingstid hvortil der hører en "
                                                      "gødningsprøve !.")));
        return;
    }
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteBehtid"),
                 QStringLiteral("Vil du slette behandlingstiden inkl. tilhørende behandlinger ?.\r\rVær opmærksom "
                                "på, at alle tilhørende behandlinger også slettes."))))
        return;
    // Kept until answered: a lost connection keeps the deletion for its person, done once. With it goes
    // the time as the person saw it: one another person changed meanwhile is not deleted.
    const QString seen = TFbRows::timeAsSeen(d->cdFb(), id.toLongLong());
    // A socket error passes on unchanged; a remote refusal rereads onto the time and becomes a
    // message to the person that aborts the command.
    try {
        PageHourglass wait;
        sendRegisterCall(TRegisterCall::DeleteForsbeh, {id.toInt(), seen}, d->CurrentKardexId(), forsbehWords());
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        // Refused: the person is told why, and the page shows what is stored.
        reread(id.toInt());
        throw EAbortWithUserMessage(e.message());
    }
    reread();
}

void TframeForsbeh::copyFrame()
{
    const QVariant id = cur("forsbeh_id");
    if (id.isValid()) {
        // The date and stage kept here are what cur gives, so an empty one is kept as invalid.
        copyForsbeh_id = id.toInt();
        copyDato = cur("DATO");
        copyStadium = cur("STADIUM");
    }
    setActionEnabledDisabled();
}

void TframeForsbeh::pasteBehtidAsNew()
{
    TdtmMain* d = host()->dtm();
    if (copyForsbeh_id <= 0 || !cur("ledtxt_id").isValid() || !validateFrame()) return;
    PageHourglass wait;
    // The line of this call names only the level, through forsbehWords(false).
    sendRegisterCall(TRegisterCall::PasteForsbeh, {0, cur("ledtxt_id").toInt(), copyForsbeh_id, true},
                     d->CurrentKardexId(), forsbehWords(false));
    reread();
}

void TframeForsbeh::pasteBehtidDatoStadium()
{
    const QVariant id = cur("forsbeh_id");
    if (copyForsbeh_id <= 0 || !id.isValid() || !validateFrame()) return;
    if (!Services::prompt().confirm(text(QStringLiteral("string.askOverskrivDato"),
                                         QStringLiteral("Indsættelse overskriver eksisterende dato og stadium. "
                                                        "Fortsæt?"))))
        return;
    // The time's own row is edited as a typed date is: kept on a lost connection, and written only where
    // the date, stage and mark are still what the person saw.
    const int target = id.toInt();
    writeDatoStadium(
        [target](const ClientDataSet& fb) {
            // The target is matched by forsbeh_id. carriedOut sets the mark to "Ja", and only the
            // shown factor is written.
            return fb.fieldByName(QStringLiteral("forsbeh_id")).asInteger() == target;
        },
        copyDato, copyStadium, true, false, target);
}

void TframeForsbeh::ikkeUdfoert()
{
    ClientDataSet* fb = host()->dtm()->cdFb();
    if (!cur("forsbeh_id").isValid()) return;
    // Setting the mark writes "Nej" and asks first, since it also clears the date and stage.
    // Removing it writes "Ja" and asks nothing.
    const bool marked = TFbRows(fb, fb->recNo() - 1).marked();
    if (!marked &&
        !Services::prompt().confirm(text(QStringLiteral("string.askmarkerBehIkkeUdfoert"),
                                         QStringLiteral("Når du markerer en behandlingstid til ikke udført slettes "
                                                        "behandlingsdato og stadium. Fortsæt ?."))))
        return;
    if (fb->state() != DataSetState::Edit) fb->edit();
    // The mark is set only here: its read-only flag is lifted for this one assignment.
    dataset::Field& udfoert = fb->fieldByName(QStringLiteral("UDFOERT"));
    const bool ro = udfoert.readOnly();
    udfoert.setReadOnly(false);
    // The guard restores the read-only flag even if the assignment throws.
    const auto restore = qScopeGuard([&udfoert, ro] { udfoert.setReadOnly(ro); });
    udfoert.setValue(marked ? QStringLiteral("Ja") : QStringLiteral("Nej"));
    if (!marked) {
        fb->fieldByName(QStringLiteral("DATO")).clear();
        fb->fieldByName(QStringLiteral("STADIUM")).clear();
    }
    // The change is only posted here; it is saved by a later row change, group change or
    // validateFrame.
    fb->post();
    grFb->fieldModel()->refreshAll();
    afterRowChange();
}

void TframeForsbeh::copyDateToBehtid()
{
    TdtmMain* d = host()->dtm();
    const QVariant id = cur("forsbeh_id");
    // Both a time and a date on the current row are required.
    if (!id.isValid() || !cur("DATO").isValid()) {
        Services::prompt().inform(
            text(QStringLiteral("string.angiveBehDato"), QStringLiteral("Du skal først angive en behandlingsdato.")));
        return;
    }
    if (!validateFrame()) return;
    QString tid = fieldText(d->cdFb(), "behtid");
    if (tid.isEmpty()) tid = text(QStringLiteral("string.tomBehtid"), QStringLiteral("<Tom>"));
    const QString q = text(QStringLiteral("string.askKopierDatoStadium1"),
                           QStringLiteral("Vil du kopiere dato og stadium til alle behandlingstiderne:")) +
                      QLatin1Char(' ') + tid + QStringLiteral(", ") +
                      text(QStringLiteral("string.askKopierDatoStadium2"), QStringLiteral("og hvor dato er tom ?."));
    // What is copied is what the person saw when asked.
    const QVariant dato = cur("DATO"), stadium = cur("STADIUM"), behtidnr = cur("behtidnr");
    const int from = id.toInt();
    if (!Services::prompt().confirm(q)) return;
    // Every time of the trial (all factors) with the same descriptive time, no date and no mark.
    writeDatoStadium(
        [from, behtidnr](const ClientDataSet& fb) {
            return !fb.fieldByName(QStringLiteral("forsbeh_id")).isNull() &&
                   fb.fieldByName(QStringLiteral("forsbeh_id")).asInteger() != from &&
                   fb.fieldByName(QStringLiteral("behtidnr")).value() == behtidnr &&
                   fb.fieldByName(QStringLiteral("DATO")).isNull() &&
                   fb.fieldByName(QStringLiteral("UDFOERT")).asString() != QLatin1String("Nej");
        },
        dato, stadium, false, true, from);
}

void TframeForsbeh::writeDatoStadium(const std::function<bool(const ClientDataSet&)>& target, const QVariant& dato,
                                     const QVariant& stadium, bool carriedOut, bool wholeTrial, int stayOn)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    PageHourglass wait;
    // Walks every row of the open factor and moves cdFb's cursor; reread(stayOn) places the cursor
    // again at the end.
    const auto writeShown = [fb, &target, &dato, &stadium, carriedOut] {
        // A time's date, stage and mark are on its first row (its doses' rows repeat them).
        QSet<int> done;
        for (fb->first(); !fb->eof(); fb->next()) {
            if (fb->fieldByName(QStringLiteral("forsbeh_id")).isNull() || !target(*fb)) continue;
            const int time = fb->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
            // Each time is written once, on its first matching row: time 12 on rows 3, 4 and 5 is
            // edited only on row 3.
            if (done.contains(time)) continue;
            done.insert(time);
            fb->edit();
            fb->fieldByName(QStringLiteral("DATO")).setValue(dato);
            fb->fieldByName(QStringLiteral("STADIUM")).setValue(stadium);
            if (carriedOut) {
                // The mark is set only by a command: its read-only flag is lifted for this one assignment.
                dataset::Field& udfoert = fb->fieldByName(QStringLiteral("UDFOERT"));
                const bool ro = udfoert.readOnly();
                udfoert.setReadOnly(false);
                const auto restore = qScopeGuard([&udfoert, ro] { udfoert.setReadOnly(ro); });
                udfoert.setValue(QStringLiteral("Ja"));
            }
            fb->post();
        }
    };
    // The shown factor first, against the rows as the person saw them.
    writeShown();
    // If the save fails, nothing more is written and the rows are reread.
    if (!d->updateDataset(fb)) {
        reread(stayOn);
        return;
    }
    // Other factors are written only for the whole trial when there is more than one tab.
    const int factors = wholeTrial ? tabFaktor->count() : 0;
    if (factors > 1) {
        // The other factors' times are read for this change only, one factor at a time; the grid is not
        // painted meanwhile and shows its own factor again afterwards.
        dataset::Param& faknr = fb->paramByName(QStringLiteral("pFaknr"));
        const QVariant shownFactor = faknr.value();
        grFb->setUpdatesEnabled(false);
        // The guard puts back the shown factor's parameter and painting, even when a write throws;
        // reread below reopens cdFb with that parameter.
        const auto back = qScopeGuard([this, &faknr, shownFactor] {
            faknr.setValue(shownFactor);
            grFb->setUpdatesEnabled(true);
        });
        for (int f = 1; f <= factors; ++f) {
            // The factor already written is skipped: with shownFactor 2 and three tabs, factors 1
            // and 3 are read.
            if (f == shownFactor.toInt()) continue;
            fb->close();
            faknr.setValue(f);
            fb->open();
            writeShown();
            // A failed save stops the remaining factors.
            if (!d->updateDataset(fb)) break;
        }
    }
    reread(stayOn);
}

void TframeForsbeh::acceptForsbeh()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* k = d->cdKardex();
    // Toggles the trial's acceptance between "Ja" and "Nej" after the person confirms.
    const bool ja = fieldText(k, "forsbehOK") == QLatin1String("Ja");
    const bool yes =
        Services::prompt().confirm(ja ? text(QStringLiteral("string.askfjernBehIkkeUdfoert"),
                                             QStringLiteral("Vil du ophæve godkendelsen af forsøgsbehandlingerne ?"))
                                      : text(QStringLiteral("string.askGodkendForsheh"),
                                             QStringLiteral("Vil du godkende forsøgsbehandlingerne ?")));
    if (yes) {
        k->edit();
        k->fieldByName(QStringLiteral("forsbehOK")).setValue(ja ? QStringLiteral("Nej") : QStringLiteral("Ja"));
        k->post();
        d->refreshKardex();
    }
    // The page is rebuilt even when the person declines.
    initFrame();
}

// --- doses and specifications ----------------------------------------------------------------

void TframeForsbeh::AddForsdos()
{
    TdtmMain* d = host()->dtm();
    if (!cur("forsbeh_id").isValid() || !validateFrame()) return;
    TRegisterPickerNorms norms(d);
    TfrmNorm03_06 picker(this);
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no01_06);
    picker.setSortsgruppe(d->sortsGruppe());
    picker.openedBy = this;
    // addToBehandling reads behAddType to add the picked product as a dose.
    behAddType = bhForsdos;
    runDialog(&picker);
    afterRowChange();
}

void TframeForsbeh::AddSekmid()
{
    TdtmMain* d = host()->dtm();
    // A specification needs a dose on the current row.
    if (!cur("forsdos_id").isValid() || !validateFrame()) return;
    TRegisterPickerNorms norms(d);
    TfrmNorm03_06 picker(this);
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no01_06);
    picker.openedBy = this;
    behAddType = bhSekmid;
    runDialog(&picker);
    afterRowChange();
}

void TframeForsbeh::addToBehandling(const QString& lsnnr)
{
    TdtmMain* d = host()->dtm();
    if (lsnnr.isEmpty()) return;
    // A dose goes to the time, and a specification to the dose.
    const bool dose = behAddType == bhForsdos;
    const QVariant parent = cur(dose ? "forsbeh_id" : "forsdos_id");
    if (!parent.isValid()) return;
    const int at = cur("forsbeh_id").toInt();
    // Kept until answered: a lost connection keeps the product for its person, added once. Its line
    // names the time (and dose) it goes to and the product by its name.
    QStringList words{forsbehWords()};
    if (!dose) words << cur("forsdos_lsnnavn").toString().trimmed();
    ClientDataSet* products = d->cdNorm03_06_lu();
    const QString name =
        products && products->active()
            ? products->lookup(QStringLiteral("lsnnr"), lsnnr, QStringLiteral("lsnbet")).toString().trimmed()
            : QString();
    // The product is named by its norm text, or by its number when the list is closed or has no
    // text for it.
    words << (name.isEmpty() ? lsnnr : name);
    words.removeAll(QString());
    sendRegisterCall(dose ? TRegisterCall::AddForsdos : TRegisterCall::AddSekmid, {parent.toInt(), lsnnr, d->oprind()},
                     d->CurrentKardexId(), words.join(QStringLiteral(", ")));
    // The cursor stays on the time (and its dose) so that the next add goes to the same place.
    ClientDataSet* fb = d->cdFb();
    reread(at);
    // For a specification, the cursor returns to its dose.
    if (!dose) fb->locate(QStringLiteral("forsdos_id"), parent);
}

void TframeForsbeh::DeleteForsdos()
{
    TdtmMain* d = host()->dtm();
    if (!cur("forsdos_id").isValid() || !validateFrame()) return;
    const QVariant id = cur("forsdos_id");
    if (!id.isValid()) return;
    if (d->shConTovelund()->call(QStringLiteral("checkGpForsdos"), {id.toInt()}).toInt() != 0) {
        Services::prompt().inform(text(QStringLiteral("string.kanIkkeSletteGodningsprove2"),
                                       QStringLiteral("Du kan ikke slette en behandling hvortil der hører en "
                                                      "gødningsprøve !.")));
        return;
    }
    if (!Services::prompt().confirm(text(QStringLiteral("string.askDeleteBehandling"),
                                         QStringLiteral("Vil du slette behandlingen inkl. evt. tilhørende "
                                                        "specificeringer ?."))))
        return;
    // Rereads onto the dose's time once it is sent.
    deleteTreatment(TRegisterCall::DeleteForsdos, QStringLiteral("forsdos_id"));
}

void TframeForsbeh::DeleteSekmid()
{
    TdtmMain* d = host()->dtm();
    if (!cur("sekmid_id").isValid() || !validateFrame()) return;
    const QVariant id = cur("sekmid_id");
    if (!id.isValid()) return;
    if (d->shConTovelund()->call(QStringLiteral("checkGpSekmid"), {id.toInt()}).toInt() != 0) {
        Services::prompt().inform(text(QStringLiteral("string.kanIkkeSletteGodningsprove2"),
                                       QStringLiteral("Du kan ikke slette en behandling hvortil der hører en "
                                                      "gødningsprøve !.")));
        return;
    }
    if (!Services::prompt().confirm(text(QStringLiteral("string.askDeleteSpecifikation"),
                                         QStringLiteral("Vil du slette specifikationen af behandlingen ?."))))
        return;
    deleteTreatment(TRegisterCall::DeleteSekmid, QStringLiteral("sekmid_id"));
}

// A dose or a specification goes with what the person saw of it, kept until answered (as a time
// does): one another person changed meanwhile is not deleted, and the person is told.
void TframeForsbeh::deleteTreatment(TRegisterCall what, const QString& keyField)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    const qint64 id = cur(keyField.toLatin1().constData()).toLongLong();
    const int time = cur("forsbeh_id").toInt();
    // The snapshot covers every row with this key, so the deletion applies only if they are
    // unchanged.
    const QString seen = TFbRows::rowsAsSeen(fb, keyField, id);
    QStringList words{forsbehWords()};
    const int row = fb->recNo() - 1;
    // A dose is named by its product alone; a specification by its dose's product and its own.
    for (const char* name : {"forsdos_lsnnavn", "sekmid_lsnnavn"}) {
        const dataset::Field* f = fb->findField(QLatin1String(name));
        if (!f || row < 0 || row >= fb->viewRowCount()) continue;
        const QString shown = fb->textAt(row, f->index()).trimmed();
        if (!shown.isEmpty()) words << shown;
        if (what == TRegisterCall::DeleteForsdos) break;
    }
    words.removeAll(QString());
    try {
        PageHourglass wait;
        // The id is sent as an int.
        sendRegisterCall(what, {int(id), seen}, d->CurrentKardexId(), words.join(QStringLiteral(", ")));
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        // Refused: the person is told why, and the page shows what is stored.
        reread(time);
        throw EAbortWithUserMessage(e.message());
    }
    reread(time);
}

void TframeForsbeh::changeProduct(bool dose)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    const int row = fb->recNo() - 1;
    const QString nameField = dose ? QStringLiteral("forsdos_lsnnavn") : QStringLiteral("sekmid_lsnnavn");
    const TFbRows r(fb, row);
    // A row without the dose or specification opens the add command instead.
    if ((dose && !r.hasDose()) || (!dose && !r.hasSpec())) {
        if (dose)
            AddForsdos();
        else
            AddSekmid();
        return;
    }
    if (!cellEditable(row, nameField)) return;
    const QString codeField = dose ? QStringLiteral("forsdos_lsnnr") : QStringLiteral("sekmid_lsnnr");
    TRegisterPickerNorms norms(d);
    TfrmNorm03_06 picker(this);
    picker.setDtm(&norms);
    picker.setNormType(TNormType::no01_06);
    // The picker starts on the current product code.
    picker.selectedlsnnr = fb->fieldByName(codeField).asString();
    picker.editmp = true;
    picker.openedBy = this;
    // A cancelled pick, or an empty code, changes nothing.
    if (runDialog(&picker) != QDialog::Accepted || picker.selectedlsnnr.isEmpty()) return;
    if (fb->state() != DataSetState::Edit) fb->edit();
    fb->fieldByName(codeField).setValue(picker.selectedlsnnr);
    fb->post();
    // Only a specification's change is saved at once, with the cursor returned; a dose's change
    // stays posted until the next save.
    if (!dose) {
        const int at = fb->recNo();
        if (d->updateDataset(fb)) fb->setRecNo(at);
    }
    grFb->fieldModel()->refreshAll();
    afterRowChange();
}

// --- the attributes of a level ---------------------------------------------------------------

void TframeForsbeh::editAttributes()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    // The panel opens only where the attribute cell may be edited, and after cdFb is saved.
    if (!cellEditable(fb->recNo() - 1, QStringLiteral("ledAttr")) || !validateFrame()) return;
    QString key, show, search;
    ClientDataSet* crops =
        TLookupHandler::Instance().GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(key, show, search);
    lookupOn(m_luOpt, fb, "OPTMARK", dtmCommon->cdNormNrefLed(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    lookupOn(m_luAfgr, fb, "AfgrNr", crops, key, show);
    lookupOn(m_luEAfgr, fb, "EAfgrNr", crops, key, show);
    // The crop combos are shown only on factor 1.
    pnlAfgr->setVisible(fieldInt(fb, "FAKNR") == 1);
    const QRect cell = grFb->visualRect(grFb->currentIndex());
    // The panel sits 10 by 20 pixels from the cell's top-left and is clamped inside the frame. For
    // example, with a frame 600 wide and a panel 250 wide, x 480 becomes 350.
    QPoint at = grFb->viewport()->mapTo(this, cell.topLeft()) + QPoint(10, 20);
    pnAttribut->adjustSize();
    at.setX(std::max(0, std::min(at.x(), width() - pnAttribut->width())));
    at.setY(std::max(0, std::min(at.y(), height() - pnAttribut->height())));
    pnAttribut->move(at);
    pnAttribut->raise();
    pnAttribut->show();
    m_luOpt->setFocus();
}

// A control of the panel, its lookup lists included (they open in windows of their own).
bool TframeForsbeh::insideAttributes(const QWidget* w) const
{
    // Walks up the parent chain, so nested controls of the panel count as inside it.
    for (; w; w = w->parentWidget())
        if (w == pnAttribut) return true;
    return false;
}

void TframeForsbeh::closeAttributes(bool save)
{
    // The panel is hidden before saving, so the focus handler ignores what the save does, and a
    // second call does nothing.
    if (!pnAttribut->isVisible()) return;
    pnAttribut->hide();
    if (!save) return;
    TdtmMain* d = host()->dtm();
    ClientDataSet* fb = d->cdFb();
    // The level is taken before the reread, so the cursor can return to it.
    const int level = cur("ledtxt_id").toInt();
    if (fb->state() == DataSetState::Edit) fb->post();
    // If the save fails, the rows are left as they are.
    if (d->updateDataset(fb)) {
        reread();
        fb->locate(QStringLiteral("ledtxt_id"), level);
    }
}

void TframeForsbeh::onButton(const QString& field)
{
    // Field names are compared regardless of case; other fields do nothing.
    const QString f = field.toLower();
    if (f == u"behtid")
        editBehtid();
    else if (f == u"forsdos_lsnnavn")
        changeProduct(true);
    else if (f == u"sekmid_lsnnavn")
        changeProduct(false);
    else if (f == u"ledattr")
        editAttributes();
}

QString TframeForsbeh::clipboardText()
{
    return grFb ? grFb->asText() : QString();
}

QMenu* TframeForsbeh::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popFb"));
}

bool TframeForsbeh::runCommand(const QString& name)
{
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    if (is("acAdd")) {
        AddBehtid();
    } else if (is("acDelete")) {
        deleteBehtid();
    } else if (is("acCopy")) {
        copyFrame();
    } else if (is("acPaste")) {
        // The two ways to paste, at the mouse.
        QMenu m(this);
        m.setObjectName(QStringLiteral("popPasteFb"));
        for (const char* a : {"acPasteBehtidDatoStadium", "acPasteBehtidAsNew"})
            if (QAction* act = host()->action(QLatin1String(a))) m.addAction(act);
        m.exec(QCursor::pos());
    } else if (is("acPasteBehtidAsNew")) {
        pasteBehtidAsNew();
    } else if (is("acPasteBehtidDatoStadium")) {
        pasteBehtidDatoStadium();
    } else if (is("acAddForsdos")) {
        AddForsdos();
    } else if (is("acDeleteForsdos")) {
        DeleteForsdos();
    } else if (is("acAddSekmid")) {
        AddSekmid();
    } else if (is("acDeleteSekmid")) {
        DeleteSekmid();
    } else if (is("acForsbehIkkeUdfoert")) {
        ikkeUdfoert();
    } else if (is("acCopyDateToBehtid")) {
        copyDateToBehtid();
    } else if (is("acAcceptForsbeh")) {
        acceptForsbeh();
    } else if (is("acCopyClipboard")) {
        QGuiApplication::clipboard()->setText(clipboardText());
    } else if (is("acPrint")) {
        // Reports run only after a successful save.
        if (validateFrame()) ReportsFacade()->PrintForsoegsbehandlinger(host()->CurrentKardexIdWithSmartAbort());
    } else if (is("acKemeBeregn")) {
        if (validateFrame()) ReportsFacade()->PrintKemiBeregning_Protected(host()->CurrentKardexIdWithSmartAbort());
    } else if (is("acGoedningBeregn")) {
        if (validateFrame())
            ReportsFacade()->PrintGoedningsBeregning_Protected(host()->CurrentKardexIdWithSmartAbort());
    } else {
        // A name this page does not handle answers false.
        return false;
    }
    // Commands are recomputed after every handled command.
    setActionEnabledDisabled();
    return true;
}

// --- the treatment-time dialog -----------------------------------------------------------------

TfrmBehtidEdit::TfrmBehtidEdit(TdtmMain* dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("frmBehtidEdit"));
    setWindowTitle(QStringLiteral("Behanlingstidspunkt"));
    ClientDataSet* fb = dtm->cdFb();
    auto* form = new QFormLayout;
    luStadium1 = new TwwDBLookupCombo(this);
    luStadium1->setObjectName(QStringLiteral("luStadium1"));
    luStadium2 = new TwwDBLookupCombo(this);
    luStadium2->setObjectName(QStringLiteral("luStadium2"));
    // Both stage combos look up norm 08 by its stadium key and write stadium1 or stadium2.
    for (auto [c, f] : {std::pair{luStadium1, "stadium1"}, std::pair{luStadium2, "stadium2"}})
        lookupOn(c, fb, f, dtm->cdNorm08(), QStringLiteral("stadium"), QStringLiteral("lsnbet"));
    // Norm 13 is indexed by its text for the descriptive-time combo.
    dtm->cdNorm13()->setIndexFieldNames(QStringLiteral("lsnbet"));
    cbBehtid = new TwwDBLookupCombo(this);
    cbBehtid->setObjectName(QStringLiteral("cbBehtid"));
    lookupOn(cbBehtid, fb, "behtidnr", dtm->cdNorm13(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    dtpDato1 = new TDateEdit(this);
    dtpDato1->setObjectName(QStringLiteral("dtpDato1"));
    const QDateTime planned = fb->fieldByName(QStringLiteral("dato1")).asDateTime();
    // A null planned date gives an empty QDate.
    dtpDato1->setDate(planned.isValid() ? planned.date() : QDate());
    // Each date change puts cdFb into edit and writes dato1 at midnight; an invalid date writes
    // null.
    connect(dtpDato1, &TDateEdit::dateChanged, this, [fb](const QDate& day) {
        if (fb->state() != DataSetState::Edit) fb->edit();
        fb->fieldByName(QStringLiteral("dato1"))
            .setValue(day.isValid() ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant());
    });
    // The free text is read-only here and is changed only through its language dialog.
    edSupbeh = new QLineEdit(fb->fieldByName(QStringLiteral("supbeh")).asString(), this);
    edSupbeh->setObjectName(QStringLiteral("edSupbeh"));
    edSupbeh->setReadOnly(true);
    edSupbeh->installEventFilter(this);
    spbEditSupbeh = new QPushButton(QStringLiteral("..."), this);
    spbEditSupbeh->setObjectName(QStringLiteral("spbEditSupbeh"));
    spbEditSupbeh->setMaximumWidth(spbEditSupbeh->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(spbEditSupbeh, &QPushButton::clicked, this, [this] { editSupbeh(); });
    auto* sup = new QHBoxLayout;
    sup->addWidget(edSupbeh, 1);
    sup->addWidget(spbEditSupbeh);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto* stages = new QHBoxLayout;
    stages->addWidget(luStadium1, 1);
    stages->addWidget(label("lblTil", "til"));
    stages->addWidget(luStadium2, 1);
    form->addRow(label("lblStadium1", "Stadium fra"), stages);
    auto* lblDato1 = label("lblDato1", "Planlagt dato");
    lblDato1->setBuddy(dtpDato1); // a refused date names its field
    form->addRow(lblDato1, dtpDato1);
    form->addRow(label("lblBehtid", "Tidspunkt (opslag)"), cbBehtid);
    form->addRow(label("lblSupbeh", "Tidspunkt fri tekst"), sup);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annuller"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setProperty(TDateEdit::kCancels, true);
    // OK takes the date as it is typed; a text that is no date is refused and the dialog stays.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (dtpDato1->commit()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    // Clearing a stage or the descriptive time: Delete in its combo.
    for (TwwDBLookupCombo* c : {luStadium1, luStadium2, cbBehtid})
        c->installEventFilter(this);
    setTabOrder(luStadium1, luStadium2);
    setTabOrder(luStadium2, dtpDato1);
    setTabOrder(dtpDato1, cbBehtid);
    setTabOrder(cbBehtid, spbEditSupbeh);
    setTabOrder(spbEditSupbeh, ok);
    setTabOrder(ok, cancel);
    translateNewWindow(this, QString(), false); // lookup combos keep their lists
    // The dialog is at least 460 pixels wide.
    resize(sizeHint().expandedTo(QSize(460, 0)));
}

bool TfrmBehtidEdit::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Any key with text other than Tab, Escape or Enter opens the text dialog and is consumed.
        if (o == edSupbeh && !k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Escape &&
            k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            // The key and every one typed while the text's dialog opens go on in its text.
            const TKeysToDialog keys(k);
            editSupbeh();
            return true;
        }
        // Delete or Backspace in one of the three combos clears its field, refreshes the combo and
        // consumes the key.
        if ((k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) &&
            (o == luStadium1 || o == luStadium2 || o == cbBehtid)) {
            auto* c = static_cast<TwwDBLookupCombo*>(o);
            ClientDataSet* fb = m_dtm->cdFb();
            if (fb->state() != DataSetState::Edit) fb->edit();
            fb->fieldByName(c->dataField()).clear();
            c->refreshFromField();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmBehtidEdit::editSupbeh()
{
    ClientDataSet* fb = m_dtm->cdFb();
    // The id is taken before cdFb is reopened, so the cursor can return to it.
    const int id = fb->fieldByName(QStringLiteral("forsbeh_id")).asInteger();
    if (fb->state() == DataSetState::Edit) fb->post();
    // The texts are saved apart from the row: save the row first, so nothing of it is lost.
    if (!m_dtm->updateDataset(fb)) return;
    TdlgEditLanguage dlg(this);
    dlg.cdLanguage = m_dtm->cdForsbeh_language();
    dlg.languageFieldName = QStringLiteral("supbeh");
    runDialog(&dlg);
    // cdFb is reopened so that the text saved by the dialog shows, and the cursor is placed back
    // on the time by its id.
    fb->close();
    fb->open();
    fb->locate(QStringLiteral("forsbeh_id"), id);
    edSupbeh->setText(fb->fieldByName(QStringLiteral("supbeh")).asString());
}

} // namespace fennaro

#include "moc_FrameForsbeh.cpp"
