// The register data module's measurement grids: the delayed fill, pointing the
// value datasets at the current parameter, the fill itself and the write-back of
// one grid edit. Rows are matched by key (plot number or the four level numbers).

#include "NodeDataHandler.h"
#include "RecoveredChanges.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "Utils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>

namespace fennaro {

namespace {
int currentId(ClientDataSet* ds)
{
    return ds->active() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("id")).asInteger() : 0;
}
} // namespace

ClientDataSet* TdtmMain::templateOfLevel(QChar level) const
{
    switch (level.unicode()) {
    case u'F':
        return m_cdForsmaalTemplate;
    case u'L':
        return m_cdLedmaalTemplate;
    case u'P':
        return m_cdParcmaalTemplate;
    default:
        return nullptr;
    }
}

ClientDataSet* TdtmMain::gridOfLevel(QChar level) const
{
    switch (level.unicode()) {
    case u'F':
        return m_cdForsmaalGrid;
    case u'L':
        return m_cdLedmaalGrid;
    case u'P':
        return m_cdParcMaalGrid;
    default:
        return nullptr;
    }
}

std::unique_ptr<ClientDataSet> TdtmMain::makeValueSource(QChar level, const QString& name) const
{
    ClientDataSet* t = templateOfLevel(level);
    if (!t) throw EAssertionFailed("A value template needs the level F, L or P");
    auto ds = std::make_unique<ClientDataSet>(name);
    ds->setRemoteServer(t->remoteServer());
    ds->setProviderName(t->providerName());
    for (int i = 0; i < t->params().count(); ++i) {
        const dataset::Param& p = t->params()[i];
        ds->params().createParam(p.name(), p.declaredType(), p.direction()).setValue(p.value());
    }
    for (int i = 0; i < t->fieldCount(); ++i) {
        const dataset::Field& f = t->field(i);
        if (f.fieldKind() != dataset::FieldKind::Data) continue;
        dataset::Field& c = ds->addField(f.fieldName(), f.dataType(), f.size());
        c.setProviderFlags(f.providerFlags());
        c.setDisplayLabel(f.displayLabel());
    }
    ds->beforeOpen = t->beforeOpen;
    ds->onReconcileError = t->onReconcileError;
    ds->afterApply = t->afterApply;
    // Values typed here are kept by a lost connection like any other change, under the trial's number
    // (the rows carry only the parameter).
    if (m_cdKardex->active() && !m_cdKardex->isEmpty())
        ds->setProperty(kRecoveryTrialProperty, m_cdKardex->fieldByName(QStringLiteral("id")).value());
    // ... and under the plot or level as the grid shows it: a plot by its number and its number
    // without guards, as plot numbers start again in each replicate.
    ds->setProperty(kRecoveryRowSourceProperty, QVariant::fromValue<QObject*>(gridOfLevel(level)));
    ds->setProperty(kRecoveryRowFieldsProperty,
                    level == u'P'   ? QStringList{QStringLiteral("ParcnrRuteNr"), QStringLiteral("UdenVaernNr")}
                    : level == u'L' ? QStringList{QStringLiteral("Lednavn")}
                                    : QStringList{});
    ds->setProperty(kRecoveryRowMatchProperty, level == u'P'
                                                   ? QStringList{QStringLiteral("INTNR")}
                                                   : QStringList{QStringLiteral("LF1"), QStringLiteral("LF2"),
                                                                 QStringLiteral("LF3"), QStringLiteral("LF4")});
    if (dtmCommon) dtmCommon->watchForRecovery(ds.get());
    return ds;
}

void TdtmMain::wireMaalGrid()
{
    for (QTimer* t : {m_tmWaitParcmaal, m_tmWaitLedmaal})
        t->setSingleShot(true);
    // A delayed fill: the selection rested for 200 ms.
    auto delayed = [this](QTimer* t, ClientDataSet* ledfra) {
        t->stop();
        if (!GridDataSet || !nodeDataHandler) return;
        // The hourglass while the rows load, restored also when the load fails.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        if (!ledfra->active()) ledfra->open();
        LoadRealDataIntoGridDataSet();
    };
    connect(m_tmWaitParcmaal, &QTimer::timeout, this,
            [this, delayed] { delayed(m_tmWaitParcmaal, m_cdLedfraParcmaal); });
    connect(m_tmWaitLedmaal, &QTimer::timeout, this, [this, delayed] { delayed(m_tmWaitLedmaal, m_cdLedfraLedmaal); });
    m_cdMaalparm->beforeScroll = [this](ClientDataSet&) {
        m_tmWaitParcmaal->stop();
        m_tmWaitLedmaal->stop();
    };
    m_cdMaalparm->afterScroll = [this](ClientDataSet&) {
        if (!DisableEvents && !LoadingMaal && !InMaalParmTab) PointAllMallparmDetailDataSets();
    };
}

void TdtmMain::PointAllMallparmDetailDataSets()
{
    const int id = currentId(m_cdMaalparm);
    if (nodeDataHandler)
        for (int i = 0; i < nodeDataHandler->Count(); ++i)
            nodeDataHandler->RealDataSet(i)->paramByName(QStringLiteral("pMaalparm_id")).setValue(id);
    for (ClientDataSet* ds : {m_cdLedfraParcmaal, m_cdLedfraLedmaal}) {
        dataset::Param& p = ds->paramByName(QStringLiteral("pMaalparm_id"));
        if (p.value().toInt() != id) {
            ds->close();
            p.setValue(id);
        }
    }
}

void TdtmMain::LoadRealDataIntoGridDataSet()
{
    if (!GridDataSet) throw EAssertionFailed("LoadRealDataIntoGridDataSet without a grid dataset");
    ClientDataSet& g = *GridDataSet;
    if (g.controlsDisabled()) throw EAssertionFailed("LoadRealDataIntoGridDataSet while the grid is disabled");
    g.close();
    g.createDataSet();
    LoadingMaal = true;
    const auto beforeInsert = g.beforeInsert;
    g.beforeInsert = nullptr; // the grid's own refusal of new rows is for the user
    g.disableControls();
    const auto done = qScopeGuard([&] {
        g.beforeInsert = beforeInsert;
        if (g.active()) g.first();
        g.enableControls();
        LoadingMaal = false;
    });
    // Each node's source keeps the node's own parameter; only closed ones are (re)opened.
    if (!nodeDataHandler) return;
    const QString keys = maalgrid::keyFieldsOf(g);
    QHash<QString, int> gridRows;
    std::vector<std::pair<dataset::Field*, std::function<void(dataset::Field&)>>> handlers;
    for (int i = 0; i < nodeDataHandler->Count(); ++i)
        if (dataset::Field* vf = nodeDataHandler->Items(i).ValueField) {
            handlers.emplace_back(vf, vf->onChange);
            vf->onChange = nullptr;
        }
    const auto restore = qScopeGuard([&] {
        for (auto& [f, h] : handlers)
            f->onChange = h;
    });
    // The first parameter makes the rows; the others are written row by row, all columns of a row at once.
    if (nodeDataHandler->Count() > 0) fillGridColumn(nodeDataHandler->Items(0), g, keys, gridRows);
    std::vector<QVariantList> values(size_t(g.recordCount()));
    const int others = nodeDataHandler->Count() - 1;
    for (int i = 1; i <= others; ++i) {
        TNodeDataInfo& e = nodeDataHandler->Items(i);
        ClientDataSet* src = e.NodeSourceDataDataSet.get();
        if (!src || !e.ValueField) continue;
        if (!src->active()) {
            src->paramByName(QStringLiteral("pMaalparm_id")).setValue(e.MaalParmID());
            src->open();
        }
        dataset::Field* v = src->findField(QStringLiteral("VAERDI"));
        e.sourceRowOfKey.clear();
        e.sourceRowOfKey.reserve(src->recordCount());
        src->disableControls();
        for (src->first(); !src->eof(); src->next()) {
            const QString key = maalgrid::keyOf(*src, keys);
            e.sourceRowOfKey.insert(key, src->recNo());
            int row = gridRows.value(key, 0);
            if (row == 0) {
                // A row no earlier parameter had: it gets its own grid row rather than another plot's.
                const bool ro = g.readOnly();
                g.setReadOnly(false);
                g.append();
                for (const QString& k : keys.split(u';', Qt::SkipEmptyParts))
                    if (dataset::Field* f = g.findField(k)) f->setValue(src->fieldByName(k).value());
                if (dataset::Field* f = g.findField(QStringLiteral("maalparm_id")))
                    f->setValue(src->fieldByName(QStringLiteral("maalparm_id")).value());
                g.post();
                g.setReadOnly(ro);
                row = g.recordCount();
                gridRows.insert(key, row);
                values.resize(size_t(row));
            }
            QVariantList& rv = values[size_t(row - 1)];
            if (rv.isEmpty()) rv.resize(others);
            rv[i - 1] = v ? v->value() : QVariant();
        }
        src->first();
        src->enableControls();
    }
    if (others > 0) {
        const bool ro = g.readOnly();
        g.setReadOnly(false);
        for (int r = 1; r <= g.recordCount(); ++r) {
            const QVariantList& rv = values[size_t(r - 1)];
            if (rv.isEmpty()) continue;
            g.setRecNo(r);
            g.edit();
            for (int i = 1; i <= others; ++i)
                if (!rv[i - 1].isNull()) nodeDataHandler->Items(i).ValueField->setValue(rv[i - 1]);
            g.post();
        }
        g.setReadOnly(ro);
    }
}

void TdtmMain::fillGridColumn(TNodeDataInfo& e, ClientDataSet& grid, const QString& keys, QHash<QString, int>& gridRows)
{
    ClientDataSet* src = e.NodeSourceDataDataSet.get();
    if (!src || !e.ValueField) return;
    if (!src->active()) {
        src->paramByName(QStringLiteral("pMaalparm_id")).setValue(e.MaalParmID());
        src->open();
    }
    // Field pairs: all writable data fields for a new grid row, the value only for an existing one.
    struct Pair {
        dataset::Field* from;
        dataset::Field* to;
    };
    std::vector<Pair> all;
    dataset::Field* value = src->findField(QStringLiteral("VAERDI"));
    for (int i = 0; i < src->fieldCount(); ++i) {
        dataset::Field& f = src->field(i);
        dataset::Field* to = &f == value ? e.ValueField : grid.findField(f.fieldName());
        if (!to || to->readOnly() || to->fieldKind() != dataset::FieldKind::Data) continue;
        all.push_back({&f, to});
    }
    const bool ro = grid.readOnly();
    grid.setReadOnly(false);
    src->disableControls();
    const auto restore = qScopeGuard([&] {
        grid.setReadOnly(ro);
        src->enableControls();
    });
    e.sourceRowOfKey.clear();
    e.sourceRowOfKey.reserve(src->recordCount());
    for (src->first(); !src->eof(); src->next()) {
        const QString key = maalgrid::keyOf(*src, keys);
        e.sourceRowOfKey.insert(key, src->recNo());
        const auto it = gridRows.constFind(key);
        if (it == gridRows.constEnd()) {
            // A row no earlier parameter had: it gets its own grid row rather than another plot's.
            grid.append();
            for (const Pair& p : all)
                p.to->setValue(p.from->value());
            grid.post();
            gridRows.insert(key, grid.recordCount());
        } else {
            grid.setRecNo(*it);
            grid.edit();
            if (value) e.ValueField->setValue(value->value());
            grid.post();
        }
    }
    src->first();
}

void TdtmMain::writeBackGridValue(dataset::Field& gf)
{
    if (LoadingMaal || DisableEvents || !nodeDataHandler || !nodeDataHandler->IsAny()) return;
    ClientDataSet& grid = *gf.dataSet();
    TNodeDataInfo* e = nodeDataHandler->ItemsByValueField(&gf);
    QString target; // empty: the source's value field
    if (!e) {
        e = &nodeDataHandler->Items(0);
        target = gf.fieldName();
    }
    ClientDataSet* src = e->NodeSourceDataDataSet.get();
    if (!src || !src->active()) return;
    if (&grid != m_keyGrid) {
        m_keyGrid = &grid;
        m_gridKeys = maalgrid::keyFieldsOf(grid);
    }
    const QString& keys = m_gridKeys;
    const QString key = maalgrid::keyOf(grid, keys);
    const int row = e->sourceRowOfKey.value(key, 0);
    if (row > 0 && row <= src->recordCount()) {
        src->setRecNo(row);
        if (src->state() != dataset::DataSetState::Edit && src->state() != dataset::DataSetState::Insert) src->edit();
    } else {
        // The parameter has no row for this plot yet: a new one, with the grid row's key.
        src->append();
        src->fieldByName(QStringLiteral("maalparm_id")).setValue(e->MaalParmID());
        if (!keys.isEmpty())
            for (const QString& k : keys.split(u';'))
                if (dataset::Field* f = src->findField(k)) f->setValue(grid.fieldByName(k).value());
    }
    dataset::Field* to = target.isEmpty() ? e->sourceValueField(*src) : &src->fieldByName(target);
    to->setValue(gf.value());
    src->post();
    if (row <= 0) e->sourceRowOfKey.insert(key, src->recNo());
}

} // namespace fennaro
