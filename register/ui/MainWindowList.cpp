// The register window's list page: unit and year, grouping, search, sorting, series mode and
// the commands on the list's trials.

#include "MainWindow.h"

#include "Config.h"
#include "DataGrid.h"
#include "DesignPageFrame.h"
#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "ForslistModel.h"
#include "FrameUgeplan.h"
#include "Global.h"
#include "Guard.h"
#include "KardexData.h"
#include "MaalparmFrame.h"
#include "MainWindowParts.h"
#include "PageFrames.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPageCommands.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalHooks.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "WaitWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

// The list grid's columns, as the data module declares them.
const QStringList& registerListFields()
{
    // Built once on first call and returned by reference; translateGridTitles walks this full list
    // in this order, so every field gets a translated title even while series mode hides some of
    // them.
    static const QStringList fields{
        QStringLiteral("egetnr"),         QStringLiteral("PLANNR"),         QStringLiteral("LBNR"),
        QStringLiteral("TITEL"),          QStringLiteral("ForsVrt"),        QStringLiteral("FsGruppe"),
        QStringLiteral("AdrsNavn"),       QStringLiteral("GrundoplOKIcon"), QStringLiteral("MarkbehOKIcon"),
        QStringLiteral("fsDesignOKIcon"), QStringLiteral("ForsbehOKIcon"),  QStringLiteral("maaleparametreOK"),
        QStringLiteral("Klassifikation"), QStringLiteral("Tvk_Nr")};
    return fields;
}

// --- the list page -----------------------------------------------------------------------------------

void TfrmMain::buildListPage(QWidget* page)
{
    // The page stacks a top row (unit and year box, grouping radio group, search box taking the
    // spare width, a column of series buttons) above the hidden group tab bar and the grid, which
    // takes the remaining height.
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;

    gbPeriode = new QGroupBox(QStringLiteral("Trivelsksenhed og høstår"), page);
    gbPeriode->setObjectName(QStringLiteral("gbPeriode"));
    auto* pl = new QGridLayout(gbPeriode);
    auto* lblTvk = new QLabel(QStringLiteral("&Trivelsksenhed:"), gbPeriode);
    lblTvk->setObjectName(QStringLiteral("lblTvkNr"));
    cbTvkNr = new QComboBox(gbPeriode);
    cbTvkNr->setObjectName(QStringLiteral("cbTvkNr"));
    // With AdjustToMinimumContentsLengthWithIcon, the unit combo's width comes from this
    // 24-character minimum, not from its longest item.
    cbTvkNr->setMinimumContentsLength(24);
    cbTvkNr->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblTvk->setBuddy(cbTvkNr);
    auto* lblAar = new QLabel(QStringLiteral("Hø&står:"), gbPeriode);
    lblAar->setObjectName(QStringLiteral("lblHostaar"));
    cbHostaar = new QComboBox(gbPeriode);
    cbHostaar->setObjectName(QStringLiteral("cbHostaar"));
    lblAar->setBuddy(cbHostaar);
    pl->addWidget(lblTvk, 0, 0);
    pl->addWidget(cbTvkNr, 0, 1);
    pl->addWidget(lblAar, 1, 0);
    pl->addWidget(cbHostaar, 1, 1);
    top->addWidget(gbPeriode);

    rgGrupper = new RadioGroup(page);
    rgGrupper->setObjectName(QStringLiteral("rgGrupper"));
    rgGrupper->setTitle(QStringLiteral("Opdeling af forsøgsliste "));
    rgGrupper->setItems({QStringLiteral("Ingen opdeling"), QStringLiteral("Opdel efter forsøgsgrupper"),
                         QStringLiteral("Opdel efter forsøgsansvarlig")});
    top->addWidget(rgGrupper);

    gbSoeg = new QGroupBox(QStringLiteral("Søg efter"), page);
    gbSoeg->setObjectName(QStringLiteral("gbSoeg"));
    auto* sl = new QVBoxLayout(gbSoeg);
    lblSoegFelt = new QLabel(gbSoeg);
    lblSoegFelt->setObjectName(QStringLiteral("lblSoegFelt"));
    edtSoeg = new QLineEdit(gbSoeg);
    edtSoeg->setObjectName(QStringLiteral("edtSoeg"));
    edtSoeg->setClearButtonEnabled(true);
    lblSoegFelt->setBuddy(edtSoeg);
    sl->addWidget(lblSoegFelt);
    sl->addWidget(edtSoeg);
    top->addWidget(gbSoeg, 1);

    auto* serie = new QVBoxLayout;
    // Each series button mirrors a command from the action table: a click triggers the action, and
    // every change of the action copies its text, visibility and enabled state, so updateActions
    // also governs the buttons. buildActions must already have filled the table, because an
    // unknown name gives a null action here.
    auto button = [this, page](const char* name, const char* actionName) {
        QAction* a = action(QLatin1String(actionName));
        auto* b = new QPushButton(a->text(), page);
        b->setObjectName(QLatin1String(name));
        b->setIcon(a->icon());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] {
            b->setText(a->text());
            b->setVisible(a->isVisible());
            b->setEnabled(a->isEnabled());
        });
        return b;
    };
    btnSerieTilstand = button("btnSerieTilstand", "acSerieTilstand");
    btnLukSerieTilstand = button("btnLukSerieTilstand", "acTilbageTilNormalTilstand");
    serie->addWidget(btnSerieTilstand);
    serie->addWidget(btnLukSerieTilstand);
    serie->addStretch(1);
    top->addLayout(serie);
    v->addLayout(top);

    // The group tabs stay hidden until rgGrupperClick fills them for a chosen grouping outside
    // series mode.
    pgcForslist = new QTabBar(page);
    pgcForslist->setObjectName(QStringLiteral("pgcForslist"));
    pgcForslist->setVisible(false);
    pgcForslist->setExpanding(false);
    v->addWidget(pgcForslist);

    grForslist = new TwwDBGrid(page);
    grForslist->setObjectName(QStringLiteral("grForslist"));
    m_model = new TForslistModel(m_dtm->cdKardex(), nullptr);
    grForslist->setSourceModel(m_model);
    grForslist->setSelectionBehavior(QAbstractItemView::SelectRows);
    grForslist->setSelectionMode(QAbstractItemView::SingleSelection);
    // ChangeHostaar narrows these triggers to none when the list is empty and sets this same set
    // again otherwise.
    grForslist->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    grForslist->setItemDelegate(new TLookupDelegate(grForslist));
    grForslist->setContextMenuPolicy(Qt::CustomContextMenu);
    grForslist->horizontalHeader()->setSectionsClickable(true);
    grForslist->horizontalHeader()->setSortIndicatorShown(true);
    grForslist->horizontalHeader()->setHighlightSections(false);
    // Rows are one font height plus 8 px; with a 16 px font that gives 24 px rows and a minimum
    // grid height of 192 px.
    grForslist->verticalHeader()->setDefaultSectionSize(grForslist->fontMetrics().height() + 8);
    // However small the window, the list shows rows to work in.
    grForslist->setMinimumHeight((grForslist->fontMetrics().height() + 8) * 8);
    grForslist->setVisible(false); // until its titles are translated
    v->addWidget(grForslist, 1);

    // Tab order: unit, year, grouping, search, series, list.
    setTabOrder(cbTvkNr, cbHostaar);
    // The chain sets the keyboard order of the controls in the same order as the comment above.
    setTabOrder(cbHostaar, rgGrupper);
    setTabOrder(rgGrupper, edtSoeg);
    setTabOrder(edtSoeg, btnSerieTilstand);
    setTabOrder(btnSerieTilstand, btnLukSerieTilstand);
    setTabOrder(btnLukSerieTilstand, grForslist);

    // activated fires only on the person's own choice, so the programmatic setCurrentIndex calls
    // in ChangeTvknr and the save guard start no switch. Each handler catches everything and hands
    // it to processCurrentException, so no exception leaves a Qt signal.
    connect(cbTvkNr, &QComboBox::activated, this, [this] {
        try {
            onUnitChosen();
        } catch (...) {
            processCurrentException();
        }
    });
    // Same pattern for the year combo: a person's choice goes through onYearChosen, and its
    // exceptions are handled here.
    connect(cbHostaar, &QComboBox::activated, this, [this] {
        try {
            onYearChosen();
        } catch (...) {
            processCurrentException();
        }
    });
    // A new grouping rebuilds the group tabs and the list's filter.
    connect(rgGrupper, &RadioGroup::itemIndexChanged, this, [this] {
        try {
            rgGrupperClick();
        } catch (...) {
            processCurrentException();
        }
    });
    // rgGrupperClick blocks this bar's signals while it rebuilds the tabs, so this handler runs
    // only for the person's own tab clicks.
    connect(pgcForslist, &QTabBar::currentChanged, this, [this] {
        try {
            pgcForslistChange();
        } catch (...) {
            processCurrentException();
        }
    });
    // textEdited, unlike textChanged, ignores the edtSoeg->clear() in onSortClicked, so a re-sort
    // starts no search.
    connect(edtSoeg, &QLineEdit::textEdited, this, [this](const QString& t) {
        try {
            onSearchChanged(t);
        } catch (...) {
            processCurrentException();
        }
    });
    // A header click sorts by that column, or beeps if the column is not a data field.
    connect(grForslist->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        try {
            onSortClicked(c);
        } catch (...) {
            processCurrentException();
        }
    });
    // Command states are refreshed before the list's popup opens, so it shows them for the trial
    // under the cursor.
    connect(grForslist, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateActions();
        m_popups.value(QStringLiteral("popForslist"))->popup(grForslist->viewport()->mapToGlobal(p));
    });
    // The grid's current row is the list's current trial, both ways.
    connect(grForslist->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // Grid rows count from 0 and the dataset's recNo from 1: grid row 4 is record 5.
                // The handler does nothing while the dataset side is moving the grid
                // (m_syncingGrid), on an invalid index, on a closed list, or when the record is
                // already current.
                dataset::ClientDataSet* k = m_dtm->cdKardex();
                if (m_syncingGrid || !cur.isValid() || !k->active() || k->recNo() == cur.row() + 1) return;
                try {
                    k->setRecNo(cur.row() + 1);
                } catch (...) {
                    processCurrentException();
                }
                // A refused move leaves the grid on the list's row.
                const QModelIndex back = grForslist->model()->index(k->recNo() - 1, std::max(0, cur.column()));
                if (k->recNo() != cur.row() + 1)
                    QTimer::singleShot(0, grForslist, guarded([this, back] { grForslist->setCurrentIndex(back); }));
            });
    // The other direction: the signal's row is compared with the grid's 0-based row directly, and
    // a negative row (no current record) is ignored.
    connect(m_dtm->cdKardex(), &dataset::ClientDataSet::currentChanged, this, [this](int row) {
        if (row < 0 || !grForslist->model()) return;
        const QModelIndex cur = grForslist->currentIndex();
        if (cur.isValid() && cur.row() == row) return;
        // The list moved by itself: the grid follows without moving the list again.
        m_syncingGrid = true;
        // The scope guard clears the flag even if setCurrentIndex throws, so the grid-to-list
        // direction is never left switched off.
        const auto done = qScopeGuard([this] { m_syncingGrid = false; });
        grForslist->setCurrentIndex(grForslist->model()->index(row, std::max(0, cur.column())));
    });
    // Both combos' events also pass through this window's eventFilter.
    cbTvkNr->installEventFilter(this);
    cbHostaar->installEventFilter(this);
}

// --- unit, year and grouping -------------------------------------------------------------------------

bool TfrmMain::seriesMode() const
{
    // Series mode is the unit value -1; it is false while no data module exists.
    return m_dtm && m_dtm->tvknr() == -1;
}

// The trial list is closed before its unit changes. The three lookup sets are reopened so that
// they hold the new unit's rows, and the activity data is marked for reloading.
void TfrmMain::ChangeTvknr(int tvknr, const QString& hostaar, const QString& FagOmr, const QString& PlanNr)
{
    Hourglass wait;
    m_dtm->cdKardex()->close();
    m_list->setServerUnit(tvknr, dtmCommon->nationalUser(), dtmCommon->loginTvknr());
    const QString country = dtmCommon->countryId().toUpper();
    if (remote::isLocalUser(dtmCommon->userrole()) &&
        (country == QLatin1String("DK") || country == QLatin1String("SE")))
        pgcMain->setTabVisible(pgUgeplan, tvknr != -1 && tvknr == dtmCommon->loginTvknr());
    for (dataset::ClientDataSet* ds : {m_dtm->cdForsvrt(), m_dtm->cdFsGrupper(), m_dtm->cdAdrNumre()}) {
        ds->close();
        ds->open();
    }
    m_dtm->aktivitetTeksterNeedUpdate = true;
    m_dtm->aktivitetNeedUpdate = true;
    // A series takes its year, area and plan number from the caller; the year combo is left
    // untouched.
    if (tvknr == -1) {
        ChangeHostaar(hostaar, FagOmr, PlanNr);
        // The unit's groups and persons mean nothing across units: the series is shown whole.
        rgGrupperClick();
        return;
    }
    // For a unit, the year combo is refilled with the unit's years, and chooseYear picks one from
    // the wanted year, those years and the current calendar year.
    const QStringList years = m_list->hostYears(tvknr);
    cbHostaar->clear();
    cbHostaar->addItems(years);
    const QString year = TTrialList::chooseYear(years, hostaar, Services::clock().now().date().year());
    // If the chosen year is not in the list, indexOf gives -1 and the combo shows no selection.
    cbHostaar->setCurrentIndex(int(years.indexOf(year)));
    // The shown year is remembered so a failed save can put the combo back to it.
    m_lastYearText = cbHostaar->currentText();
    ChangeHostaar(year, QString(), QString());
    rgGrupperClick();
}

void TfrmMain::ChangeHostaar(const QString& hostaar, const QString& FagOmr, const QString& PlanNr)
{
    // The order is: set the year, restart the weekly plan at today, close the activity totals,
    // then open the list.
    m_dtm->SetHostAar(hostaar);
    // The weekly plan starts again at this week.
    if (auto* up = dynamic_cast<TframeUgeplan*>(frame(pgUgeplan))) up->SetcurDate(Services::clock().now());
    m_dtm->cdTotalAktivitet()->close();
    try {
        m_list->openList(hostaar, FagOmr, PlanNr);
    } catch (...) {
        // The bar the list's opening started goes with the failure.
        while (IsProgressStarted())
            endProgress();
        throw;
    }
    Hourglass wait;
    // The bar is started only if none is running. Either way two steps are added to its maximum,
    // for the two stepProgress calls below.
    if (!IsProgressStarted()) startProgress(2, QString());
    prgMain->setMaximum(prgMain->maximum() + 2);
    stepProgress();
    m_dtm->setHostaarLock();
    // Read-only access wins over the year lock in the label; only when neither applies is the
    // label cleared and the activity marked for update.
    if (remote::readsOnlyShowing(dtmCommon->userrole(), dtmCommon->loginTvknr(), m_dtm->tvknr()))
        lblHostaarLocked->setText(
            text(QStringLiteral("string.onlyReadAccess"), QStringLiteral("Du har kun læseadgang")));
    else if (m_dtm->hostaarLock())
        lblHostaarLocked->setText(
            text(QStringLiteral("string.onlyHostaarLaast"), QStringLiteral("Høstår låst for ændringer")));
    else {
        lblHostaarLocked->clear();
        m_dtm->aktivitetNeedUpdate = true;
    }
    stepProgress();
    m_dtm->setNormVersion();
    // Series mode shows the year alone; a unit list shows a leading space, then the unit number
    // and the year, from the translated design texts.
    stbPanel1->setText(seriesMode() ? text(QStringLiteral("string.statusAar"), QStringLiteral("År %1")).arg(hostaar)
                                    : QLatin1Char(' ') + text(QStringLiteral("string.statusTvknrAar"),
                                                              QStringLiteral("Tvknr: %1, År %2"))
                                                             .arg(m_dtm->tvknr())
                                                             .arg(hostaar));
    endProgress();
    // With no rows, editing is switched off, so typing into the empty grid starts no edit.
    grForslist->setEditTriggers(m_dtm->cdKardex()->isEmpty()
                                    ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
    // The page state is refreshed for the new list's current trial, and then every command's
    // state.
    kardexAfterScroll();
    updateActions();
}

// Unsaved list edits are saved before another unit or year is shown; a failed save puts the
// combo back to what is still shown.
bool TfrmMain::saveListBeforeSwitch(QComboBox* combo, const QString& shownText)
{
    // Whatever stops the switch (a refusal the one door shows as well), the combo shows what the list holds.
    auto showShown = qScopeGuard([combo, shownText] {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findText(shownText));
    });
    // The shown page is validated first, then the trial list's pending edits are written; if
    // either fails, the person is warned, and the scope guard puts the combo back to shownText
    // with its signals blocked, so it starts no second switch.
    if (!validatePageData() || !m_dtm->updateDataset(m_dtm->cdKardex())) {
        Services::prompt().warn(text(QStringLiteral("string.skiftIkkeGemt"),
                                     QStringLiteral("Ændringerne i forsøgslisten kunne ikke gemmes. Ret eller fortryd "
                                                    "dem, før du skifter trivelsksenhed eller høstår.")));
        return false;
    }
    // A pending change mark dates the current trial and is cleared here, so it cannot carry over
    // onto the first trial of the next list; id -1 (closed or empty list) skips the dating.
    if (m_dtm->fsAendret) {
        const int id = m_dtm->cdKardex()->active() && !m_dtm->cdKardex()->isEmpty() ? m_dtm->CurrentKardexId() : -1;
        if (id != -1) m_dtm->updateGlobDato(id);
        m_dtm->fsAendret = false;
    }
    // On success the guard is dismissed, so the combo keeps the person's new choice.
    showShown.dismiss();
    return true;
}

void TfrmMain::onUnitChosen()
{
    // A refused save leaves m_lastUnitText unchanged, so the next failed save still restores the
    // unit that is shown.
    if (!saveListBeforeSwitch(cbTvkNr, m_lastUnitText)) return;
    m_lastUnitText = cbTvkNr->currentText();
    ChangeTvknr(unitOfCombo().toInt(), cbHostaar->currentText(), QString(), QString());
    m_dtm->cdKardex()->first();
}

void TfrmMain::onYearChosen()
{
    if (!saveListBeforeSwitch(cbHostaar, m_lastYearText)) return;
    m_lastYearText = cbHostaar->currentText();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // Grid updates pause during the year change; the scope guard turns them back on even if
    // ChangeHostaar throws.
    k->disableControls();
    const auto resume = qScopeGuard([k] { k->enableControls(); });
    ChangeHostaar(cbHostaar->currentText(), QString(), QString());
    k->first();
    // Group tabs depend on the year, so they are rebuilt only when a grouping is chosen.
    if (rgGrupper->itemIndex() > 0) rgGrupperClick();
}

void TfrmMain::rgGrupperClick()
{
    // The clamp keeps the index within the three groupings; -1 (nothing chosen) becomes None. With
    // the tab bar's signals blocked, removing and adding tabs triggers no filtering, and
    // pgcForslistChange runs once, explicitly, below.
    const TGrouping g = TGrouping(std::clamp(rgGrupper->itemIndex(), 0, 2));
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const QSignalBlocker block(pgcForslist);
    while (pgcForslist->count() > 0)
        pgcForslist->removeTab(0);
    // No grouping, or series mode: the bar is hidden and the list's filter is removed, so every
    // trial shows.
    if (g == TGrouping::None || seriesMode()) {
        pgcForslist->setVisible(false);
        if (k->active()) {
            k->setFiltered(false);
            k->setFilter(QString());
        }
    } else {
        const QList<TGroupTab> tabs = m_list->groupTabs(
            g, m_dtm->hostaar(), text(QStringLiteral("string.tabIngenOpdeling"), QStringLiteral("<Ingen>")));
        for (const TGroupTab& t : tabs) {
            const int i = pgcForslist->addTab(t.caption);
            pgcForslist->setTabData(i, t.tag);
        }
        pgcForslist->setVisible(true);
        int shown = 0;
        // A nonzero FgruppeTag asks for the tab with that tag; it is reset only when such a tab
        // exists, otherwise the first tab shows and the tag stays set.
        if (FgruppeTag != 0) {
            for (int i = 0; i < pgcForslist->count(); ++i)
                if (pgcForslist->tabData(i).toInt() == FgruppeTag) {
                    shown = i;
                    FgruppeTag = 0;
                    break;
                }
        }
        pgcForslist->setCurrentIndex(shown);
        pgcForslistChange();
    }
    kardexAfterScroll();
}

void TfrmMain::pgcForslistChange()
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // There is no clamp here, unlike rgGrupperClick; filtering needs an open list, a grouping and
    // at least one tab.
    const TGrouping g = TGrouping(rgGrupper->itemIndex());
    if (!k->active() || g == TGrouping::None || pgcForslist->count() == 0) return;
    // The list is saved before another tab filters it; a failed save keeps the tab.
    static int previous = 0;
    if (!m_dtm->updateDataset(k)) {
        const QSignalBlocker block(pgcForslist);
        pgcForslist->setCurrentIndex(previous);
        return;
    }
    previous = pgcForslist->currentIndex();
    // The filter comes from the grouping and the tab's stored tag; the list then moves to its
    // first trial, and the page follows it.
    k->setFilter(TTrialList::groupFilter(g, pgcForslist->tabData(pgcForslist->currentIndex()).toInt()));
    k->setFiltered(true);
    k->first();
    kardexAfterScroll();
}

// --- sorting and search ------------------------------------------------------------------------------

void TfrmMain::SetKardexSortFieldName(const QString& FieldName)
{
    // An unknown field name changes nothing. Otherwise the field becomes both the sort index and
    // the search field, and the search label shows its translated title on one line, followed by a
    // colon.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    dataset::Field* f = k->findField(FieldName);
    if (!f) return;
    soegForsoegFieldName = f->fieldName();
    if (k->active()) k->setIndexFieldNames(TTrialList::sortIndex(f->fieldName()));
    lblSoegFelt->setText(QString(m_titles.value(f->fieldName(), f->displayLabel())).replace(u'\n', u' ') +
                         QLatin1Char(':'));
    const int col = m_model->columnOf(f->fieldName());
    // The sort indicator always shows ascending, whatever the header last showed.
    grForslist->horizontalHeader()->setSortIndicator(col, Qt::AscendingOrder);
}

void TfrmMain::onSortClicked(int column)
{
    // Only data fields can be sorted; any other column gets a beep, and the indicator returns to
    // the current sort field, undoing the header's own move.
    dataset::Field* f = m_model->fieldAt(column);
    if (!f || f->fieldKind() != dataset::FieldKind::Data) {
        Services::shell().beep();
        SetKardexSortFieldName(soegForsoegFieldName);
        return;
    }
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // The current trial's id is taken before re-sorting and located again afterwards, so the same
    // trial stays current; the search text is cleared because it searched the old field.
    const int id = k->active() && !k->isEmpty() ? m_dtm->CurrentKardexId() : -1;
    SetKardexSortFieldName(f->fieldName());
    edtSoeg->clear();
    if (id != -1) k->locate(QStringLiteral("id"), id);
}

void TfrmMain::onSearchChanged(const QString& t)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // Searching needs an open list with rows; quickSearch reporting no match gives a beep.
    if (!k->active() || k->isEmpty()) return;
    if (!TTrialList::quickSearch(*k, t)) Services::shell().beep();
}

void TfrmMain::SetAvanceretSoegningOn()
{
    // The series' list replaces the one shown: its trial is saved and marked changed first.
    if (!saveListBeforeSwitch(cbTvkNr, m_lastUnitText)) return;
    // Only on entry from a unit list are the saved box position reset and the series layout set
    // before ChangeTvknr(-1); the area number is passed on as text.
    if (!seriesMode()) {
        AvanceretSoegningForm->SavedgbSoegXPos = 0;
        SetAvanceretSoegningVisibleElements(true);
    }
    ChangeTvknr(-1, AvanceretSoegningForm->selectedYear(), QString::number(AvanceretSoegningForm->selectedArea()),
                AvanceretSoegningForm->selectedPlanNr());
    // Applied again after ChangeTvknr, which sets the weekly plan tab itself, so the series layout
    // is the last state set.
    SetAvanceretSoegningVisibleElements(true);
}

void TfrmMain::SetAvanceretSoegningOff()
{
    // Leaving is a change of unit: the series' trial is saved and marked changed before the unit's list
    // replaces it (a mark left over would date the unit's first trial). A failed save stays in the series.
    if (!saveListBeforeSwitch(cbTvkNr, m_lastUnitText)) return;
    // The unit layout is set before and again after ChangeTvknr, for the same reason as on entry.
    SetAvanceretSoegningVisibleElements(false);
    ChangeTvknr(unitOfCombo().toInt(), cbHostaar->currentText(), QString(), QString());
    SetAvanceretSoegningVisibleElements(false);
}

void TfrmMain::SetAvanceretSoegningVisibleElements(bool value)
{
    // true gives the series layout: unit-specific columns hidden, the unit column shown, and the
    // grouping and period boxes hidden.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    for (const char* n : {"ForsVrt", "FsGruppe", "AdrsNavn"})
        k->fieldByName(QLatin1String(n)).setVisible(!value);
    k->fieldByName(QStringLiteral("Tvk_Nr")).setVisible(value);
    applyGridColumns();
    rgGrupper->setVisible(!value);
    gbPeriode->setVisible(!value);
    const QString country = dtmCommon->countryId().toUpper();
    // In series mode the weekly plan tab is hidden. Otherwise it shows only in DK or SE, and for
    // local users only on their login unit or in series.
    if (value)
        pgcMain->setTabVisible(pgUgeplan, false);
    else
        pgcMain->setTabVisible(pgUgeplan,
                               (country == QLatin1String("DK") || country == QLatin1String("SE")) &&
                                   (!remote::isLocalUser(dtmCommon->userrole())
                                        ? true
                                        : m_dtm->tvknr() == dtmCommon->loginTvknr() || m_dtm->tvknr() == -1));
    updateActions();
}

// --- columns -----------------------------------------------------------------------------------------

void TfrmMain::translateGridTitles()
{
    // Titles are translated once over the full column list, so series mode keeps them by field.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // Titles are translated over the full field list so that hidden columns get titles too; in
    // add-translate mode the grid's titles are harvested first. A '~' in a title becomes a line
    // break, and the result is stored by field name.
    QList<GridColumn> all;
    for (const QString& name : registerListFields())
        all.append({name, k->fieldByName(name).displayLabel(), QString(), true});
    grForslist->setColumns(all);
    if (dtmCommon->addTranslateMode()) getTranslationWWGrid(objectName(), grForslist);
    translateWWGrid(objectName(), grForslist);
    for (int i = 0; i < grForslist->columnCount(); ++i)
        m_titles.insert(grForslist->column(i).fieldName, QString(grForslist->column(i).title).replace(u'~', u'\n'));
    applyGridColumns();
}

void TfrmMain::applyGridColumns()
{
    // The widths are counted in characters, with 11 for any field not listed; a column is that
    // many average character widths plus 12 px, so TITEL at 7 px per character gets 250 px.
    static const QHash<QString, int> chars{
        {QStringLiteral("egetnr"), 5},    {QStringLiteral("PLANNR"), 13},  {QStringLiteral("LBNR"), 7},
        {QStringLiteral("TITEL"), 34},    {QStringLiteral("ForsVrt"), 18}, {QStringLiteral("FsGruppe"), 16},
        {QStringLiteral("AdrsNavn"), 17}, {QStringLiteral("Tvk_Nr"), 28},  {QStringLiteral("Klassifikation"), 16}};
    // The columns are rebuilt from the model's current columns, with titles from m_titles, else
    // the field's display label.
    m_model->refreshColumns();
    QList<GridColumn> cols;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const dataset::Field* f = m_model->fieldAt(c);
        cols.append({f->fieldName(), m_titles.value(f->fieldName(), f->displayLabel()), QString(), true});
    }
    grForslist->setColumns(cols);
    const int cw = grForslist->fontMetrics().averageCharWidth();
    for (int c = 0; c < cols.size(); ++c)
        grForslist->setColumnWidth(c, cw * chars.value(cols.at(c).fieldName, 11) + 12);
    // The header is two lines high plus 10 px, so titles broken at '~' fit.
    grForslist->horizontalHeader()->setMinimumHeight(grForslist->fontMetrics().height() * 2 + 10);
}

// --- moving and deleting trials ----------------------------------------------------------------------

int TfrmMain::SelectTvkNr()
{
    // The shown unit is preselected; series mode shows none (−1), so nothing is chosen for the person.
    TdlgSelectTvk dlg(this, m_dtm ? m_dtm->tvknr() : unitOfCombo().toInt(), *m_units);
    // Cancelling, or confirming with no unit chosen, throws EAbort, which ends flytKardex before
    // its confirmation question.
    if (runDialog(&dlg) != QDialog::Accepted || !dlg.AnySelected()) throw EAbort();
    return dlg.SelectedTvk_Nr();
}

void TfrmMain::flytKardex()
{
    // The command's caption, without its '&' mnemonic marker, is put into the question.
    const QString caption = action(QStringLiteral("FlytKardexTilAndenTrivelsksenhedAction"))->text().remove(u'&');
    const int id = CurrentKardexIdWithSmartAbort();
    // The rights check comes before the unit dialog, so a person without the right is never asked
    // to pick a target.
    if (!GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(id)) {
        Services::prompt().inform(text(QStringLiteral("string.MsgAboutIkkeRettighedTilAtFlytteForsoegTilAndenTvk"),
                                       QStringLiteral("Du har ikke rettighed til at flytte forsøget til en anden "
                                                      "trivelsksenhed. Kun planens ejer kan flytte forsøget.")));
        return;
    }
    const int target = SelectTvkNr();
    QString q = text(QStringLiteral("string.FlytForsoegErDuSikker"),
                     QStringLiteral("%FunktionsNavn%: Er du sikker på, at du vil flytte forsøget?"));
    if (!Services::prompt().confirm(q.replace(QStringLiteral("%FunktionsNavn%"), caption))) return;
    Hourglass wait;
    try {
        TKardexData::FlytTilAndenTvk(id, target);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        throw EAbortWithUserMessage(text(QStringLiteral("string.FlytForsoegGeneriskFejlBesked"),
                                         QStringLiteral("Forsøget kunne ikke flyttes.")) +
                                    QStringLiteral(" (") + e.message() + QStringLiteral(")"));
    }
    // After a move, the data is refreshed so the trial leaves the shown unit's list.
    acRefreshDataExecute();
}

void TfrmMain::sletKardex()
{
    const QString caption = action(QStringLiteral("SletKardexAction"))->text().remove(u'&');
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // A person who may not delete the trial hears why before any question.
    if (k->active() && !k->isEmpty()) {
        const dataset::Field* unit = k->findField(QStringLiteral("Tvk_Nr"));
        const int trialTvk = unit && !unit->isNull() ? unit->asInteger() : m_dtm->tvknr();
        switch (TTrialList::sletKardexRefusal(dtmCommon->userrole(), dtmCommon->loginTvknr(), trialTvk,
                                              m_dtm->hostaarLock(), m_dtm->readOnlyState())) {
        case TTrialList::TDeleteRefusal::ReadsOnly:
            throw EAbortWithUserMessage(
                text(QStringLiteral("string.SletForsoegKunLaeseadgang"),
                     QStringLiteral("Du har kun læseadgang og kan derfor ikke slette forsøg.")));
        case TTrialList::TDeleteRefusal::OtherUnit:
            throw EAbortWithUserMessage(text(QStringLiteral("string.SletForsoegAndenEnhed"),
                                             QStringLiteral("Forsøget hører til en forsøgsenhed, som du kun kan "
                                                            "læse. Derfor kan du ikke slette det.")));
        case TTrialList::TDeleteRefusal::YearLocked:
            throw EAbortWithUserMessage(text(QStringLiteral("string.SletForsoegHostaarLaast"),
                                             QStringLiteral("Høståret er låst for ændringer. Derfor kan forsøget ikke "
                                                            "slettes.")));
        case TTrialList::TDeleteRefusal::None:
            break;
        }
    }
    const QString msgFejl =
        text(QStringLiteral("string.SletForsoegGeneriskFejlBesked"),
             QStringLiteral("Forsøget kan ikke slettes. Et forsøg med godkendte grundbehandlinger, design, "
                            "forsøgsbehandlinger eller måleparametre kan ikke slettes."));
    // Any of these four approval fields being nonzero refuses the deletion, before the
    // confirmation question.
    if (k->active() && !k->isEmpty()) {
        for (const char* f : {"MarkbehOKIcon", "ForsbehOKIcon", "fsDesignOKIcon", "maaleparametreOK"})
            if (k->fieldByName(QLatin1String(f)).asInteger() != 0) throw EAbortWithUserMessage(msgFejl);
    }
    QString q = text(QStringLiteral("string.SletForsoegErDuSikker"),
                     QStringLiteral("%FunktionsNavn%: Er du sikker på, at du vil slette forsøget med alle dets data?"));
    if (!Services::prompt().confirm(q.replace(QStringLiteral("%FunktionsNavn%"), caption))) return;
    Hourglass wait;
    // The trial's id is fetched only after confirmation, right before the server call.
    const int id = CurrentKardexIdWithSmartAbort();
    try {
        TKardexData::Delete(id);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        // The server's own reason goes with it: a refused right is no approved part.
        throw EAbortWithUserMessage(msgFejl + QStringLiteral(" (") + e.message() + QStringLiteral(")"));
    }
    // After a deletion, the data is refreshed so the list no longer shows the trial.
    acRefreshDataExecute();
}
} // namespace fennaro
