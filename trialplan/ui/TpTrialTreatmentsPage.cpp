#include "TpTrialTreatmentsPage.h"

#include "KeysToDialog.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "FieldGrid.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpCellDelegate.h"
#include "TpGrid.h"
#include "TpMain.h"
#include "TpRowsModel.h"
#include "WaitWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

std::function<bool(const QString&)>& TframeForsbehp::confirm()
{
    static std::function<bool(const QString&)> fn = [](const QString& q) { return Services::prompt().confirm(q); };
    return fn;
}

std::function<int(QDialog&)>& TframeForsbehp::execDialog()
{
    static std::function<int(QDialog&)> fn = [](QDialog& d) { return d.exec(); };
    return fn;
}

QString TframeForsbehp::text(const QString& key, const QString& def) const
{
    return tpText("frForsbehp", key, def);
}

namespace {
// Grid columns: field, title key, Danish title.
const char* const kFbColumns[][3] = {{"Lednavn", "Led", "Led"},
                                     {"ledAttr", "Attribut", "Attribut"},
                                     {"BEH_NR", "BehNr", "Beh. nr"},
                                     {"STADIUM1", "FraSt", "Fra st"},
                                     {"STADIUM2", "TilSt", "Til st"},
                                     {"DATO1", "AnbfDato", "Anbf. dato"},
                                     {"behTid", "TidOpslag", "Tid opslag"},
                                     {"supbeh", "AltTid", "Alt. tid"},
                                     {"forsdosp_lsnnavn", "Navn", "Navn"},
                                     {"forsdosp_mgd", "PrHa", "Pr. ha"},
                                     {"forsdosp_enhed", "Enhed", "Enhed"},
                                     {"sekmidp_lsnnavn", "SekNavn", "Navn"},
                                     {"sekmidp_mgd", "SekPrHa", "Pr. ha"},
                                     {"sekmidp_enhed", "SekEnhed", "Enhed"},
                                     {"sekmidp_gprovnr", "ProeveNr", "Prøve nr."}};
// Titles over the time, dose and specification columns: title key and Danish title.
const char* const kFbGroups[][2] = {{"grFb.grpTidspunkt", "Tidspunkt"},
                                    {"grFb.grpBehandling", "Behandling"},
                                    {"grFb.grpSpecifikation", "Specifikation af behandling"}};
// The group of a grid column; -1: the level's own columns, which have none.
int fbGroupOfColumn(int column)
{
    if (column >= 2 && column <= 7) return 0;
    if (column >= 8 && column <= 10) return 1;
    if (column >= 11 && column <= 14) return 2;
    return -1;
}
} // namespace

TframeForsbehp::TframeForsbehp(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm), m_norms(dtm)
{
    setObjectName(QStringLiteral("frForsbehp"));
    ClientDataSet* ds = dtm.cdFb();
    auto value = [ds](int row, const char* f) {
        const dataset::Field* fl = ds->findField(QLatin1String(f));
        return fl ? ds->valueAt(row, fl->index()) : QVariant();
    };
    QList<TpRowsModel::Column> cols;
    for (const auto& c : kFbColumns)
        cols.append({QLatin1String(c[0]), QString::fromUtf8(c[2]), {}});
    // The level's name by its factor (1, A, I, a), its attributes as texts, and the products' names and
    // units from the plan's norm copies, so a product just chosen shows before the rows are read again.
    cols[0].display = [value](int row) {
        const QVariant lednr = value(row, "LEDNR");
        return lednr.isNull() ? QString() : TdtmCommon::getLednavnFaktor(value(row, "FAKNR").toInt(), lednr.toInt());
    };
    cols[1].display = [this, value](int row) {
        return m_dtm.ledAttr(value(row, "AFPRSTAT").toString(), value(row, "OPTMARK").toString(),
                             value(row, "AfgrNr").toString(), value(row, "EAfgrNr").toString());
    };
    const auto product = [this, value](const char* codeField, bool unit, bool showMissing) {
        return [this, value, codeField, unit, showMissing](int row) {
            const QString code = value(row, codeField).toString();
            if (code.isEmpty()) return QString();
            const TdtmTrialPlan::ProductText t = m_dtm.productText(code);
            if (!t.found) return unit || !showMissing ? QString() : t.name;
            return unit ? t.unit : t.name;
        };
    };
    cols[8].display = product("forsdosp_lsnnr", false, true);
    cols[10].display = product("forsdosp_lsnnr", true, true);
    cols[11].display = product("sekmidp_lsnnr", false, false);
    cols[13].display = product("sekmidp_lsnnr", true, false);
    for (int i : {3, 4}) { // stages of the plan crop's scale
        cols[i].lookup = dtm.cdNorm08();
        cols[i].key = QStringLiteral("stadium");
        cols[i].show = QStringLiteral("stadium;lsnbet");
        cols[i].clearable = true;
    }
    cols[5].date = true;
    cols[6].lookup = dtm.cdNorm13();
    cols[6].key = QStringLiteral("lsnnr");
    cols[6].show = QStringLiteral("lsnbet");
    cols[6].writeField = QStringLiteral("behtidnr");
    // Shown from the code, so a new choice shows before the rows are read again.
    cols[6].display = [this, value](int row) {
        const QString code = value(row, "behtidnr").toString();
        ClientDataSet* n13 = m_dtm.cdNorm13();
        if (code.isEmpty() || !n13->active()) return value(row, "behTid").toString();
        const QVariant v = n13->lookup(QStringLiteral("lsnnr"), code, QStringLiteral("lsnbet"));
        return v.isNull() ? code : v.toString();
    };
    cols[6].clearable = true;
    m_model = new TpRowsModel(ds, cols, this);
    m_model->cell = [this, ds](int row, const QString& field) {
        TpFbRow r;
        auto iv = [ds, row](const char* f) {
            const dataset::Field* fl = ds->findField(QLatin1String(f));
            return fl ? ds->valueAt(row, fl->index()) : QVariant();
        };
        r.ledtxtp_id = iv("ledtxtp_id").toInt();
        r.forsbehp_id = iv("forsbehp_id").toInt();
        r.forsdosp_id = iv("forsdosp_id").toInt();
        r.sekmidp_id = iv("sekmidp_id").toInt();
        r.firstTime = iv("isFirstforsbehP_id").isNull() || iv("isFirstforsbehP_id").toInt() != 0;
        r.firstDose = iv("isFirstforsdosP_id").isNull() || iv("isFirstforsdosP_id").toInt() != 0;
        r.firstSpec = iv("isFirstsekmidP_id").isNull() || iv("isFirstsekmidP_id").toInt() != 0;
        r.sekmidpLsnnr = iv("sekmidp_lsnnr").toString();
        TpFbCell c = tpFbCell(field, r, planReadOnly());
        // Names are chosen in the picker, not typed.
        if (field.endsWith(u"_lsnnavn") || field == u"sekmidp_gprovnr") c.writable = false;
        return c;
    };
    auto* l = new QVBoxLayout(this);
    tbcFaktor = new QTabBar(this);
    tbcFaktor->setObjectName(QStringLiteral("tbcFaktor"));
    l->addWidget(tbcFaktor);
    grFb = tpMakeGrid(this, "grFb", m_model);
    for (const auto& g : kFbGroups)
        m_groupTitles->append(QString::fromUtf8(g[1]));
    auto* groups = new TGroupedHeader(
        [titles = m_groupTitles](int column) {
            const int g = fbGroupOfColumn(column);
            return g < 0 ? QString() : titles->value(g);
        },
        grFb);
    groups->setObjectName(QStringLiteral("grFbHeader"));
    grFb->setHorizontalHeader(groups);
    groups->setStretchLastSection(true);
    linkGridToDataSet(grFb, ds);
    l->addWidget(grFb, 1);
    const int widths[] = {40, 90, 60, 60, 60, 100, 110, 110, 200, 70, 60, 200, 70, 60, 80};
    for (int i = 0; i < 15; ++i)
        grFb->setColumnWidth(i, widths[i]);
    connect(tbcFaktor, &QTabBar::currentChanged, this, [this](int i) { runGuarded([this, i] { openFactor(i); }); });
    connect(grFb->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (now.row() != before.row() && m_dtm.cdFb()->changeCount() > 0)
                    runGuarded([this] {
                        // Refused, the grid is read again once the view is done with this move.
                        if (!dtmCommon->updateDataset(m_dtm.cdFb()))
                            QMetaObject::invokeMethod(
                                this, [this] { runGuarded([this] { refreshAfterRefusal(); }); }, Qt::QueuedConnection);
                    });
                setActionEnabledDisabled();
            });
    connect(grFb, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { cellButton(i); });
    connect(static_cast<TpCellDelegate*>(grFb->itemDelegate()), &TpCellDelegate::cellButtonClicked, this,
            [this](const QModelIndex& i) { cellButton(i); });
    // Enter or F2 on a dialog cell opens it; a key typed in the text or sample cell too.
    new TpKeyHook(grFb, [this](QKeyEvent* k) {
        if (QApplication::focusWidget() != grFb) return false; // an open editor takes its keys
        const QModelIndex cur = grFb->currentIndex();
        if (!cur.isValid() || !m_dtm.cdFb()->active()) return false;
        const QString f = m_model->columns().at(cur.column()).field;
        const bool button = m_model->cell(cur.row(), f).button;
        if (tpIsEnter(k) || k->key() == Qt::Key_F2) {
            if (button)
                cellButton(cur);
            else if (tpIsEnter(k))
                tpNextColumn(grFb);
            else
                return false;
            return true;
        }
        const QString typed = k->text();
        if (button && (f == u"supbeh" || f == u"sekmidp_gprovnr") && !typed.isEmpty() && typed.at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (f == u"supbeh") {
                // The key and every one typed while the text's dialog opens go on in its text.
                const TKeysToDialog keys(k);
                cellButton(cur);
            } else {
                cellButton(cur, typed.at(0));
            }
            return true;
        }
        return false;
    });
    buildAttributPanel();
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popFb"));
    for (const char* a : std::initializer_list<const char*>{
             "acAdd", "acDelete", nullptr, "acCopy", "acCut", "acPaste", "acPasteButtom", nullptr, "acAddForsdos",
             "acDeleteForsdos", "acAddSekmid", "acDeleteSekmid", nullptr, "acEditFakbet", "acSortImport"}) {
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
    tpPopupMenuOn(grFb, m_popup);
}

TframeForsbehp::~TframeForsbehp()
{
    // The application's focus signal outlives this part of the page: it must not call back into it
    // while the page's widgets go.
    disconnect(m_leavePanel);
}

void TframeForsbehp::cellButton(const QModelIndex& index, QChar first)
{
    if (!index.isValid()) return;
    const QString f = m_model->columns().at(index.column()).field;
    if (!m_model->cell(index.row(), f).button) return;
    runGuarded([this, f, first] {
        if (f == u"ledAttr")
            showAttributPanel();
        else if (f == u"supbeh")
            editSupbeh(first);
        else if (f == u"forsdosp_lsnnavn")
            editProduct(false);
        else if (f == u"sekmidp_lsnnavn")
            editProduct(true);
        else if (f == u"sekmidp_gprovnr")
            chooseSample();
    });
}

bool TframeForsbehp::planReadOnly() const
{
    return m_dtm.readOnlyState();
}

TactiveSection TframeForsbehp::section() const
{
    const QModelIndex cur = grFb->currentIndex();
    return sectionOfColumn(cur.isValid() ? cur.column() : 0);
}

void TframeForsbehp::initFrame(bool force)
{
    const int plan = m_dtm.currentListId();
    // A forced refresh reads the plan and its levels again, on the factor the person is on.
    const bool samePlan = plan == m_lastPlanid;
    const bool changed = force || !samePlan || (frmTpMain && frmTpMain->planidChanged);
    const int keepTab = force && samePlan ? std::max(0, tbcFaktor->currentIndex()) : 0;
    m_lastPlanid = plan;
    for (int i = 0; i < 15; ++i)
        m_model->setTitle(
            i, text(QStringLiteral("grFb.") + QLatin1String(kFbColumns[i][1]), QString::fromUtf8(kFbColumns[i][2])));
    for (int g = 0; g < int(std::size(kFbGroups)); ++g)
        (*m_groupTitles)[g] = text(QLatin1String(kFbGroups[g][0]), QString::fromUtf8(kFbGroups[g][1]));
    grFb->horizontalHeader()->viewport()->update();
    if (changed && m_dtm.hasCurrentPlan()) {
        ClientDataSet* p = m_dtm.cdPlanId();
        p->close();
        p->open();
        const QString forsnr = p->isEmpty() ? QString() : p->fieldByName(QStringLiteral("FORSNR")).asString();
        m_dtm.setFilterStadium(p->isEmpty() ? QString() : p->fieldByName(QStringLiteral("AFGRNR")).asString());
        m_switching = true;
        while (tbcFaktor->count() > 0)
            tbcFaktor->removeTab(0);
        const int n = forsnr.isEmpty() ? 0 : m_dtm.getNoOfFaktor(forsnr);
        for (int i = 1; i <= n; ++i)
            tbcFaktor->addTab(text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' +
                              QString::number(i));
        const int tab = tbcFaktor->count() > 0 ? std::min(keepTab, tbcFaktor->count() - 1) : -1;
        if (tab > 0) tbcFaktor->setCurrentIndex(tab);
        m_switching = false;
        if (forsnr.isEmpty()) {
            const QString msg = text(QStringLiteral("string.noForstype"),
                                     QStringLiteral("Du kan ikke oprette forsøgsled før du har valgt en forsøgtype "
                                                    "på forsøgsdesign fanebladet"));
            if (frmTpMain) frmTpMain->setMessage(msg);
            Services::prompt().inform(msg);
        }
        m_lastTab = -1;
        openFactor(tab);
        copyLedtxtp.cut = false;
        copyForsbehp.cut = false;
    } else {
        for (int i = 0; i < tbcFaktor->count(); ++i)
            tbcFaktor->setTabText(i, text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' +
                                         QString::number(i + 1));
        if (!m_dtm.cdFb()->active()) openFactor(tbcFaktor->currentIndex());
    }
    if (frmTpMain) {
        setTpAction("acPrint", true);
        frmTpMain->SetEditMenu(m_popup);
    }
    setActionEnabledDisabled();
}

void TframeForsbehp::openFactor(int index)
{
    if (m_switching) return;
    ClientDataSet* ds = m_dtm.cdFb();
    if (m_lastTab >= 0 && index != m_lastTab && ds->active() && !validateFrame()) {
        m_switching = true;
        tbcFaktor->setCurrentIndex(m_lastTab); // a failed save keeps the factor
        m_switching = false;
        return;
    }
    m_lastTab = index;
    ds->close();
    ds->paramByName(QStringLiteral("pFaknr")).setValue(index + 1);
    if (index >= 0) ds->open();
    m_model->refreshAll();
    setActionEnabledDisabled();
}

bool TframeForsbehp::validateFrame()
{
    ClientDataSet* ds = m_dtm.cdFb();
    if (!ds->active()) return true;
    try {
        ds->checkBrowseMode();
        const bool had = ds->changeCount() > 0;
        const bool ok = dtmCommon->updateDataset(ds);
        if (ok && had) refreshFb();
        if (!ok) refreshAfterRefusal();
        return ok;
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        return false;
    }
}

void TframeForsbehp::refreshFb(const QVariant& newLevel)
{
    ClientDataSet* ds = m_dtm.cdFb();
    if (!ds->active()) return;
    const int row = ds->recNo();
    ds->refresh();
    // A level just made is found by the id the server gave it, not as the last row.
    if (newLevel.isValid() && ds->locate(QStringLiteral("ledtxtp_id"), newLevel)) return;
    if (!ds->isEmpty()) ds->setRecNo(std::min(std::max(row, 1), ds->recordCount()));
}

void TframeForsbehp::refreshAfterRefusal()
{
    // The rows the person gave up in the reconcile show what is stored: a row another person
    // deleted goes. Changes still waiting (kept in the reconcile) keep the rows as they are.
    ClientDataSet* ds = m_dtm.cdFb();
    if (!ds->active() || ds->state() != dataset::DataSetState::Browse || ds->changeCount() > 0) return;
    refreshFb();
    setActionEnabledDisabled();
}

QVariant TframeForsbehp::structural(const QString& method, const QVariantList& args)
{
    Hourglass h;
    QVariantList a = args;
    QVariant result;
    try {
        result = m_dtm.shConTrialPlan()->invoke(method, a);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError&) {
        // Refused (the row is gone, or changed): the grid shows what is stored, and the refusal is
        // told as it stands.
        refreshAfterRefusal();
        throw;
    }
    m_dtm.tpChanged = true;
    return result;
}

void TframeForsbehp::setActionEnabledDisabled()
{
    const TactiveSection s = section();
    const TpFbRow row = TpFbRow::current(*m_dtm.cdFb());
    const TpFbActions a = tpFbActions(s, row, tbcFaktor->count(), m_dtm.fleraarigPlan, copyLedtxtp, copyForsbehp);
    const bool led = s == TactiveSection::secLedtxtp;
    auto cap = [this, led](const char* ledKey, const char* ledDef, const char* behKey, const char* behDef) {
        return led ? text(QLatin1String(ledKey), QString::fromUtf8(ledDef))
                   : text(QLatin1String(behKey), QString::fromUtf8(behDef));
    };
    setTpAction("acAdd", a.add,
                cap("string.addLedtxtp", "Opret forsøgsled", "string.addForsbehp", "Opret behandlingstid"));
    setTpAction("acDelete", a.del,
                cap("string.deleteLedtxtp", "Slet forsøgsled", "string.deleteForsbehp", "Slet behandlingstid"));
    setTpAction("acCopy", a.copy,
                cap("string.copyLedtxtp", "Kopier forsøgsled", "string.copyForsbehp", "Kopier behandlingstid"));
    setTpAction("acCut", a.cut,
                cap("string.cutLedtxtp", "Klip forsøgsled", "string.cutForsbehp", "Klip behandlingstid"));
    setTpAction("acPaste", a.paste,
                cap("string.pasteLedtxtp", "Indsæt kopieret forsøgsled", "string.pasteForsbehp",
                    "Indsæt kopieret behandlingstid"));
    setTpAction("acPasteButtom", a.pasteButtom,
                cap("string.pasteButtomLedtxtp", "Indsæt kopieret forsøgsled nederst", "string.pasteButtomForsbehp",
                    "Indsæt kopieret behandlingstid nederst"));
    setTpAction("acAddForsdos", a.addForsdos);
    setTpAction("acDeleteForsdos", a.deleteForsdos);
    setTpAction("acAddSekmid", a.addSekmid);
    setTpAction("acDeleteSekmid", a.deleteSekmid);
    setTpAction("acEditFakbet", tbcFaktor->count() > 0);
    setTpAction("acSelectAll", false);
    if (QAction* imp = tpAction("acSortImport")) {
        imp->setVisible(dtmCommon && dtmCommon->countryId() == u"DK" && dtmCommon->nationalUser());
        setTpAction("acSortImport", tbcFaktor->count() > 0 && !m_dtm.fleraarigPlan);
    }
    if (planReadOnly() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeForsbehp::runCommand(const QString& a)
{
    ClientDataSet* ds = m_dtm.cdFb();
    const TpFbRow row = TpFbRow::current(*ds);
    const bool led = section() == TactiveSection::secLedtxtp;
    const int faknr = tbcFaktor->currentIndex() + 1;
    if (a == u"acAdd") {
        if (tbcFaktor->count() == 0) return true;
        if (led) {
            refreshFb(structural(QStringLiteral("addLedtxtp"), {m_dtm.currentListId(), faknr}));
        } else if (row.hasTreatment()) {
            structural(QStringLiteral("addForsbehp"), {row.ledtxtp_id});
            refreshFb();
        }
    } else if (a == u"acDelete") {
        if (led && row.hasTreatment() &&
            confirm()(text(QStringLiteral("string.askDeleteLednr"), QStringLiteral("Slet forsøgsled")))) {
            structural(QStringLiteral("deleteLedtxtp"), {row.ledtxtp_id});
            refreshFb();
            if (m_dtm.cdMaalparmp()->active()) m_dtm.cdMaalparmp()->refresh();
        } else if (!led && row.hasTime() &&
                   confirm()(text(QStringLiteral("string.askDeleteBehtid"), QStringLiteral("Slet behandlingstid")))) {
            structural(QStringLiteral("deleteForsbehp"), {row.forsbehp_id});
            refreshFb();
        }
    } else if (a == u"acCopy" || a == u"acCut") {
        const bool cut = a == u"acCut";
        if (led)
            copyLedtxtp.copy(row.ledtxtp_id, cut);
        else
            copyForsbehp.copy(row.forsbehp_id, cut);
    } else if (a == u"acPaste") {
        if (led && row.hasTreatment() && copyLedtxtp.id) {
            structural(QStringLiteral("pasteBeforeLedtxtp"), {row.ledtxtp_id, copyLedtxtp.id, copyLedtxtp.cut});
            copyLedtxtp.pasted();
        } else if (!led && row.hasTime() && copyForsbehp.id) {
            structural(QStringLiteral("pasteBeforeForsbehp"), {row.forsbehp_id, copyForsbehp.id, copyForsbehp.cut});
            copyForsbehp.pasted();
        }
        refreshFb();
    } else if (a == u"acPasteButtom") {
        if (led && copyLedtxtp.id) {
            structural(QStringLiteral("pasteButtomLedtxtp"),
                       {m_dtm.currentListId(), faknr, copyLedtxtp.id, copyLedtxtp.cut});
            copyLedtxtp.pasted();
        } else if (!led && row.hasTreatment() && copyForsbehp.id) {
            structural(QStringLiteral("pasteButtomForsbehp"), {row.ledtxtp_id, copyForsbehp.id, copyForsbehp.cut});
            copyForsbehp.pasted();
        }
        refreshFb();
    } else if (a == u"acAddForsdos") {
        if (row.hasTime()) openPicker(bhForsdos);
    } else if (a == u"acAddSekmid") {
        if (row.hasDose()) openPicker(bhSekmid);
    } else if (a == u"acDeleteForsdos") {
        if (row.hasDose() &&
            confirm()(text(QStringLiteral("string.askDeleteBehandling"), QStringLiteral("Slet behandling")))) {
            structural(QStringLiteral("deleteForsdosp"), {row.forsdosp_id});
            refreshFb();
        }
    } else if (a == u"acDeleteSekmid") {
        if (row.hasSpec() && confirm()(text(QStringLiteral("string.askDeleteSpecifikation"),
                                            QStringLiteral("Slet specifikation af behandling")))) {
            structural(QStringLiteral("deleteSekmidp"), {row.sekmidp_id});
            refreshFb();
        }
    } else if (a == u"acEditFakbet") {
        editFakbet();
    } else if (a == u"acSortImport") {
        sortImport();
    } else {
        return false;
    }
    setActionEnabledDisabled();
    return true;
}

void TframeForsbehp::openPicker(TbehAddType type)
{
    behAddType = type;
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    r.normType = TNormType::no01_06;
    r.sortsgruppe = m_dtm.sortsGruppe();
    r.caption = type == bhForsdos
                    ? text(QStringLiteral("string.addForsdosCaption"), QStringLiteral("Tilføj behandlinger"))
                    : text(QStringLiteral("string.addSekmidCaption"), QStringLiteral("Tilføj specifikationer"));
    tpProductPicker()(r);
}

void TframeForsbehp::addToBehandlinger(const QString& lsnnr)
{
    const TpFbRow row = TpFbRow::current(*m_dtm.cdFb());
    if (behAddType == bhForsdos) {
        if (!row.hasTime()) return;
        structural(QStringLiteral("addForsdosp"), {row.forsbehp_id, lsnnr});
    } else {
        if (!row.hasDose()) return;
        structural(QStringLiteral("addSekmidp"), {row.forsdosp_id, lsnnr});
    }
    // The row that was current stays current, so each confirmation adds to it.
    ClientDataSet* ds = m_dtm.cdFb();
    ds->refresh();
    const char* key = behAddType == bhForsdos ? "forsbehp_id" : "forsdosp_id";
    ds->locate(QLatin1String(key), behAddType == bhForsdos ? row.forsbehp_id : row.forsdosp_id);
    setActionEnabledDisabled();
}

} // namespace fennaro

#include "moc_TpTrialTreatmentsPage.cpp"
