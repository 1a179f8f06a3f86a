#include "TpSamplesDialog.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpFrames.h"
#include "TpGrid.h"
#include "TpProductPicker.h"
#include "TpRowsModel.h"
#include "TpTrialTreatmentsPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// An analysis item's tick as stored when the list was built (or last saved).
constexpr int kSampleStoredRole = Qt::UserRole + 1;
} // namespace

TfrmGproverp::TfrmGproverp(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("frmGproverp"));
    const auto t = [](const char* k, const char* d) {
        return tpText("frmGproverp", QLatin1String(k), QString::fromUtf8(d));
    };
    setWindowTitle(t("caption", "Gødningsprøver"));
    ClientDataSet* ds = dtm.cdGproverp();
    QList<TpRowsModel::Column> cols{
        {QStringLiteral("GPROVNR"), t("grGproverp.GPROVNR", "Gødningsprøvenr"), {}},
        {QStringLiteral("LSNNR"), t("grGproverp.LSNBET", "Organisk gødning"),
         [this, ds](int row) {
             return tpProductName(m_dtm, ds->valueAt(row, ds->fieldByName(QStringLiteral("LSNNR")).index()).toString());
         }},
        {QStringLiteral("LABNR"), t("grGproverp.Laboratorium", "Laboratorium"), [this, ds](int row) {
             const QString lab = ds->valueAt(row, ds->fieldByName(QStringLiteral("LABNR")).index()).toString();
             ClientDataSet* n19 = m_dtm.cdNorm19();
             if (lab.isEmpty() || !n19->active() || !n19->findField(QStringLiteral("Labnr"))) return lab;
             const QVariant v = n19->lookup(QStringLiteral("Labnr"), lab, QStringLiteral("LSNBET"));
             return v.isNull() ? lab : v.toString();
         }}};
    cols[1].lookup = dtm.cdNorm04();
    cols[1].key = QStringLiteral("lsnnr");
    cols[1].show = QStringLiteral("lsnbet");
    cols[2].lookup = dtm.cdNorm19();
    cols[2].key = QStringLiteral("Labnr");
    cols[2].show = QStringLiteral("lsnbet");
    cols[2].clearable = true;
    m_model = new TpRowsModel(ds, cols, this);
    m_model->cell = [this](int, const QString& field) {
        TpFbCell c;
        c.writable = field != u"GPROVNR" && !m_dtm.readOnlyState();
        return c;
    };
    auto* l = new QVBoxLayout(this);
    grGproverp = tpMakeGrid(this, "grGproverp", m_model);
    linkGridToDataSet(grGproverp, ds);
    grGproverp->setColumnWidth(0, 130);
    grGproverp->setColumnWidth(1, 240);
    // Enter moves on to the next column, as on the plan's pages.
    new TpKeyHook(grGproverp, [this](QKeyEvent* k) {
        if (QApplication::focusWidget() != grGproverp || !tpIsEnter(k)) return false;
        tpNextColumn(grGproverp);
        return true;
    });
    l->addWidget(grGproverp, 1);

    auto* analyses = new QHBoxLayout;
    auto* lblSoeg = new QLabel(t("lblSoeg.caption", "Søg analyse"), this);
    lblSoeg->setObjectName(QStringLiteral("lblSoeg"));
    edSoeg = new QLineEdit(this);
    edSoeg->setObjectName(QStringLiteral("edSoeg"));
    lblSoeg->setBuddy(edSoeg);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(t("lblAnalyser.caption", "Analyser af prøven"), this));
    left->addWidget(lblSoeg);
    left->addWidget(edSoeg);
    left->addStretch(1);
    analyses->addLayout(left);
    clbAnalyser = new QListWidget(this);
    clbAnalyser->setObjectName(QStringLiteral("clbAnalyser"));
    analyses->addWidget(clbAnalyser, 1);
    l->addLayout(analyses, 1);
    edSoeg->installEventFilter(this);
    connect(edSoeg, &QLineEdit::textChanged, this, [this](const QString& s) { search(s); });
    connect(clbAnalyser, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_building) edSoeg->clear();
    });

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, std::pair<const char*, std::function<void()>>> list[] = {
        {"btnAdd", {"Tilføj gødningsprøve", [this] { addGproverp(); }}},
        {"btnDelete", {"Slet gødningsprøve", [this] { deleteGproverp(); }}},
        {"btnChoose", {"Vælg prøve", [this] { choose(false); }}},
        {"btnNone", {"Ingen prøve", [this] { choose(true); }}},
        {"btnClose", {"Luk", [this] { closeKeep(); }}}};
    for (const auto& [name, spec] : list) {
        auto* b = new QPushButton(t((QByteArray(name) + ".caption").constData(), spec.first), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [fn = spec.second] { runGuarded(fn); });
        buttons->addWidget(b);
    }
    l->addLayout(buttons);
    setTabOrder(grGproverp, edSoeg);
    setTabOrder(edSoeg, clbAnalyser);

    // The analyses of the sample left are saved before another sample becomes current.
    m_dtm.OnGproverpBeforeScroll = [this] {
        if (m_building) return;
        if (!saveChecklist() || !dtmCommon->updateDataset(m_dtm.cdGproverp())) throw EAbort();
    };
    connect(ds, &ClientDataSet::currentChanged, this, [this](int) {
        if (!m_building) runGuarded([this] { buildChecklist(); });
    });
    buildChecklist();
    resize(720, 480);
}

TfrmGproverp::~TfrmGproverp()
{
    m_dtm.OnGproverpBeforeScroll = nullptr;
    // The analyses are open while the dialog is; at a restart they belong to the kept changes.
    ClientDataSet* a = m_dtm.cdGproverap();
    if (!a->active() || (dtmCommon && dtmCommon->RestartingPCVL())) return;
    try {
        if (a->state() != dataset::DataSetState::Browse) a->cancel();
        a->cancelUpdates();
        a->close();
    } catch (...) {
        // A destructor throws nothing; the next opening reads the analyses again.
    }
}

void TfrmGproverp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    grGproverp->setFocus();
}

void TfrmGproverp::buildChecklist()
{
    m_building = true;
    const auto done = qScopeGuard([this] { m_building = false; });
    clbAnalyser->clear();
    ClientDataSet* g = m_dtm.cdGproverp();
    const bool sample = g->active() && !g->isEmpty();
    clbAnalyser->setEnabled(sample && !m_dtm.readOnlyState());
    if (!sample) return;
    ClientDataSet* a = m_dtm.cdGproverap();
    a->close();
    // Open while the sample is current: the person's ticks go into this reading's change log, kept
    // at a lost connection and checked against what another person stored meanwhile.
    a->open();
    QSet<QString> ordered;
    const dataset::Field* code = a->findField(QStringLiteral("LSNNR"));
    for (int r = 0; code && r < a->recordCount(); ++r)
        ordered.insert(a->valueAt(r, code->index()).toString());
    // The analyses of norm 07 that a fertiliser sample may have, by name.
    ClientDataSet* n7 = m_dtm.cdNorm07();
    QList<std::pair<QString, QString>> offered;
    const dataset::Field* gana = n7->active() ? n7->findField(QStringLiteral("gana")) : nullptr;
    const dataset::Field* nr = n7->active() ? n7->findField(QStringLiteral("lsnnr")) : nullptr;
    const dataset::Field* name = n7->active() ? n7->findField(QStringLiteral("lsnnavn")) : nullptr;
    for (int r = 0; gana && nr && name && r < n7->recordCount(); ++r)
        if (n7->valueAt(r, gana->index()).toString() == u"J")
            offered.append({n7->valueAt(r, name->index()).toString(), n7->valueAt(r, nr->index()).toString()});
    std::stable_sort(offered.begin(), offered.end(),
                     [](const auto& x, const auto& y) { return x.first.localeAwareCompare(y.first) < 0; });
    for (const auto& [caption, lsnnr] : offered) {
        auto* item = new QListWidgetItem(caption, clbAnalyser);
        item->setData(Qt::UserRole, lsnnr);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ordered.contains(lsnnr) ? Qt::Checked : Qt::Unchecked);
        item->setData(kSampleStoredRole, ordered.contains(lsnnr));
    }
}

bool TfrmGproverp::saveChecklist()
{
    ClientDataSet* g = m_dtm.cdGproverp();
    if (!g->active() || g->isEmpty() || clbAnalyser->count() == 0 || m_dtm.readOnlyState()) return true;
    ClientDataSet* a = m_dtm.cdGproverap();
    if (!a->active()) a->open(); // after a save, the next changes go on what is stored then
    // Only the ticks the person changed: an analysis another person ticked or took off meanwhile stays
    // theirs. Written before anything is asked of the server, so a lost connection keeps them.
    for (int i = 0; i < clbAnalyser->count(); ++i) {
        const QListWidgetItem* item = clbAnalyser->item(i);
        const bool ticked = item->checkState() == Qt::Checked;
        if (ticked == item->data(kSampleStoredRole).toBool()) continue;
        const QString lsnnr = item->data(Qt::UserRole).toString();
        const bool present = a->locate(QStringLiteral("LSNNR"), lsnnr);
        if (ticked && !present) {
            a->append();
            a->fieldByName(QStringLiteral("LSNNR")).setAsString(lsnnr);
            a->post();
        } else if (!ticked && present) {
            a->deleteRecord();
        }
    }
    // A refused save keeps the rows and the dialog; the reconcile has said why.
    if (!dtmCommon->updateDataset(a)) return false;
    a->close();
    m_building = true;
    for (int i = 0; i < clbAnalyser->count(); ++i)
        clbAnalyser->item(i)->setData(kSampleStoredRole, clbAnalyser->item(i)->checkState() == Qt::Checked);
    m_building = false;
    return true;
}

void TfrmGproverp::search(const QString& text)
{
    if (text.compare(QStringLiteral(" ")) <= 0) return;
    for (int i = 0; i < clbAnalyser->count(); ++i)
        if (clbAnalyser->item(i)->text().left(int(text.size())).compare(text, Qt::CaseInsensitive) == 0) {
            clbAnalyser->setCurrentRow(i);
            return;
        }
}

bool TfrmGproverp::eventFilter(QObject* o, QEvent* e)
{
    if (o == edSoeg && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            clbAnalyser->setFocus();
            const int row = clbAnalyser->currentRow();
            const int next = key == Qt::Key_Up ? row - 1 : row + 1;
            if (next >= 0 && next < clbAnalyser->count()) clbAnalyser->setCurrentRow(next);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmGproverp::addGproverp()
{
    if (!saveChecklist() || !dtmCommon->updateDataset(m_dtm.cdGproverp())) return;
    // The sample the server made for this person, by its id (the last row may be another person's).
    const QVariant made =
        m_dtm.shConTrialPlan()->call(QStringLiteral("addGproverp"), {m_dtm.currentListId(), orglsnnr});
    m_building = true;
    {
        const auto done = qScopeGuard([this] { m_building = false; });
        m_dtm.cdGproverp()->refresh();
        m_dtm.cdGproverp()->locate(QStringLiteral("id"), made);
    }
    buildChecklist();
}

void TfrmGproverp::deleteGproverp()
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    if (ds->isEmpty()) return;
    if (!TframeForsbehp::confirm()(
            tpText("frmGproverp", QStringLiteral("string.askDeleteProve"), QStringLiteral("Slet gødningsprøve"))))
        return;
    m_building = true;
    {
        const auto done = qScopeGuard([this] { m_building = false; });
        ds->deleteRecord();
        dtmCommon->updateDataset(ds);
    }
    buildChecklist();
}

void TfrmGproverp::choose(bool none)
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    // No sample for the row still keeps the ticks and the samples' fields the person changed here.
    if (!saveChecklist() || !dtmCommon->updateDataset(ds)) return;
    gprovnr = none || ds->isEmpty() ? 0 : ds->fieldByName(QStringLiteral("GPROVNR")).asInteger();
    accept();
}

void TfrmGproverp::closeKeep()
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    if (!saveChecklist() || !dtmCommon->updateDataset(ds)) return;
    gprovnr = ds->isEmpty() ? 0 : ds->fieldByName(QStringLiteral("GPROVNR")).asInteger();
    QDialog::reject();
}

void TfrmGproverp::reject()
{
    // The ticks and the samples' fields the person changed are saved, not dropped with the window;
    // at a restart they belong to the kept changes already.
    if (dtmCommon && dtmCommon->RestartingPCVL()) {
        QDialog::reject();
        return;
    }
    runGuarded([this] { closeKeep(); });
}

} // namespace fennaro

#include "moc_TpSamplesDialog.cpp"
