// The trial-treatments page's panel and dialogs: the attributes of a treatment, the
// alternative time text, a dose's product and sample, the factor names and the variety import.
#include "TpTrialTreatmentsPage.h"

#include "ClientDataSet.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpGrid.h"
#include "TpMain.h"
#include "TpRowsModel.h"
#include "TpSamplesDialog.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

void TframeForsbehp::buildAttributPanel()
{
    pnlAttribut = new QFrame(this);
    pnlAttribut->setObjectName(QStringLiteral("pnlAttribut"));
    pnlAttribut->setFrameShape(QFrame::StyledPanel);
    pnlAttribut->setFrameShadow(QFrame::Raised);
    pnlAttribut->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(pnlAttribut);
    auto* top = new QFormLayout;
    auto combo = [this](const char* name) {
        auto* c = new TwwDBLookupCombo(pnlAttribut);
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(24);
        // Delete or Backspace empties the attribute.
        new TpKeyHook(c, [this, c](QKeyEvent* k) {
            if (k->key() != Qt::Key_Delete && k->key() != Qt::Key_Backspace) return false;
            runGuarded([this, c] {
                ClientDataSet* fb = m_dtm.cdFb();
                if (!fb->active() || fb->isEmpty()) return;
                if (fb->state() == dataset::DataSetState::Browse) fb->edit();
                fb->fieldByName(c->dataField()).clear();
                c->refreshFromField();
            });
            return true;
        });
        return c;
    };
    auto label = [this](const char* name) {
        auto* x = new QLabel(pnlAttribut);
        x->setObjectName(QLatin1String(name));
        return x;
    };
    cbAfprstat = combo("cbAfprstat");
    cbOptmark = combo("cbOptmark");
    top->addRow(label("lblAfprstat"), cbAfprstat);
    top->addRow(label("lblOptmark"), cbOptmark);
    l->addLayout(top);
    pnlAfgr = new QWidget(pnlAttribut);
    pnlAfgr->setObjectName(QStringLiteral("pnlAfgr"));
    auto* crop = new QFormLayout(pnlAfgr);
    crop->setContentsMargins(0, 0, 0, 0);
    cbAfgrnr = combo("cbAfgrnr");
    cbEafgrnr = combo("cbEafgrnr");
    crop->addRow(label("lblAfgrnr"), cbAfgrnr);
    crop->addRow(label("lblEafgrnr"), cbEafgrnr);
    l->addWidget(pnlAfgr);
    btnAttrOk = new QPushButton(pnlAttribut);
    btnAttrOk->setObjectName(QStringLiteral("btnAttrOk"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnAttrOk);
    l->addLayout(row);
    connect(btnAttrOk, &QPushButton::clicked, this, [this] { runGuarded([this] { hideAttributPanel(); }); });
    // Leaving the panel closes it; a combo's drop-down list is a window of its own, but inside.
    m_leavePanel = connect(qApp, &QApplication::focusChanged, pnlAttribut, [this](QWidget*, QWidget* now) {
        if (!pnlAttribut->isVisible() || !now) return;
        for (QWidget* w = now; w; w = w->parentWidget())
            if (w == pnlAttribut) return;
        runGuarded([this] { hideAttributPanel(); });
    });
    pnlAttribut->hide();
}

void TframeForsbehp::showAttributPanel()
{
    if (!validateFrame()) return; // a refused save cancels the panel without more
    ClientDataSet* fb = m_dtm.cdFb();
    if (!fb->active() || fb->isEmpty()) return;
    const int row = fb->recNo() - 1;
    if (!m_model->cell(row, QStringLiteral("ledAttr")).button) return;
    const auto t = [this](const char* k, const char* d) { return text(QLatin1String(k), QString::fromUtf8(d)); };
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblAfprstat"))
        ->setText(t("lblAfprstat.caption", "Afprøvningstype"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblOptmark"))->setText(t("lblOptmark.caption", "Optimal N status"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblAfgrnr"))->setText(t("lblAfgrnr.caption", "Afgrøde"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblEafgrnr"))->setText(t("lblEafgrnr.caption", "Efterafgrøde"));
    btnAttrOk->setText(t("btnAttrOk.caption", "OK"));
    auto bind = [fb](TwwDBLookupCombo* c, const char* field, ClientDataSet* list, const QString& key,
                     const QString& show) {
        c->setLookupTable(list);
        c->setLookupField(key);
        c->setSelected({show + QStringLiteral("\t30\t\tF")});
        c->setDataSource(fb);
        c->setDataField(QLatin1String(field));
        c->refreshFromField();
    };
    bind(cbAfprstat, "AFPRSTAT", dtmCommon->cdNormSorttype(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    bind(cbOptmark, "OPTMARK", dtmCommon->cdNormNrefLed(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    const bool firstFactor = fb->fieldByName(QStringLiteral("FAKNR")).asInteger() == 1;
    if (firstFactor) {
        QString key, show, search;
        ClientDataSet* crops =
            TLookupHandler::Instance().GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(key, show, search);
        bind(cbAfgrnr, "AfgrNr", crops, key, show);
        bind(cbEafgrnr, "EAfgrNr", crops, key, show);
    }
    pnlAfgr->setVisible(firstFactor);
    pnlAttribut->adjustSize();
    // Under the attribute cell, kept inside the page.
    const QRect cell = grFb->visualRect(m_model->index(row, 1));
    QPoint at = grFb->viewport()->mapTo(this, cell.topLeft()) + QPoint(10, 20);
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - pnlAttribut->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - pnlAttribut->height())));
    pnlAttribut->move(at);
    pnlAttribut->raise();
    pnlAttribut->show();
    cbAfprstat->setFocus();
}

void TframeForsbehp::hideAttributPanel()
{
    if (!pnlAttribut->isVisible()) return;
    pnlAttribut->hide();
    // The edits wait in the change log for the next row change or save.
    ClientDataSet* fb = m_dtm.cdFb();
    if (fb->active()) fb->checkBrowseMode();
    grFb->setFocus();
}

void TframeForsbehp::editSupbeh(QChar first)
{
    if (!validateFrame()) return; // a refused save cancels the dialog without more
    ClientDataSet* fb = m_dtm.cdFb();
    const TpFbRow row = TpFbRow::current(*fb);
    if (!row.hasTime()) return;
    dtmCommon->setFirstLanguageKey(first);
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.setObjectName(QStringLiteral("dlgEditLanguage"));
    dlg.cdLanguage = m_dtm.cdForsbehp_language();
    dlg.languageFieldName = QStringLiteral("supbeh");
    execDialog()(dlg);
    dtmCommon->setFirstLanguageKey(QChar());
    const int col = grFb->currentIndex().column();
    fb->refresh();
    fb->locate(QStringLiteral("forsbehp_id"), row.forsbehp_id);
    grFb->setCurrentIndex(m_model->index(fb->recNo() - 1, std::max(col, 0)));
}

void TframeForsbehp::editProduct(bool spec)
{
    ClientDataSet* ds = m_dtm.cdFb();
    const char* field = spec ? "sekmidp_lsnnr" : "forsdosp_lsnnr";
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    r.normType = TNormType::no01_06;
    r.sortsgruppe = m_dtm.sortsGruppe();
    r.editMode = true;
    r.lsnnr = ds->fieldByName(QLatin1String(field)).asString();
    r.caption = spec ? text(QStringLiteral("string.editSekmidCaption"), QStringLiteral("Rediger specifikation"))
                     : text(QStringLiteral("string.editForsdosCaption"), QStringLiteral("Rediger behandling"));
    const QString code = tpProductPicker()(r);
    if (code.isEmpty()) return;
    ds->edit();
    if (spec && TdtmTrialPlan::isGproveLsnnr(r.lsnnr) && !TdtmTrialPlan::isGproveLsnnr(code))
        ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).clear();
    ds->fieldByName(QLatin1String(field)).setAsString(code);
    ds->post();
    if (dtmCommon->updateDataset(ds)) refreshFb();
}

void TframeForsbehp::chooseSample()
{
    ClientDataSet* ds = m_dtm.cdFb();
    m_dtm.cdGproverp()->open();
    try {
        TfrmGproverp dlg(m_dtm, this);
        dlg.orglsnnr = ds->fieldByName(QStringLiteral("sekmidp_lsnnr")).asString();
        if (execDialog()(dlg) == QDialog::Accepted) {
            ds->edit();
            if (dlg.gprovnr > 0)
                ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).setValue(dlg.gprovnr);
            else
                ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).clear(); // no sample: null here
            ds->post();
            if (dtmCommon->updateDataset(ds)) refreshFb();
        }
    } catch (...) {
        m_dtm.cdGproverp()->close();
        throw;
    }
    m_dtm.cdGproverp()->close();
}

void TframeForsbehp::editFakbet()
{
    ClientDataSet* p = m_dtm.cdPlanId();
    const int n = m_dtm.getNoOfFaktor(p->fieldByName(QStringLiteral("FORSNR")).asString());
    if (n < 1) return;
    m_dtm.shConTrialPlan()->call(QStringLiteral("addFakbetp"), {m_dtm.currentListId(), n});
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlFakbet"));
    dlg.setWindowTitle(tpText("dlFakbet", QStringLiteral("caption"), QStringLiteral("Angiv faktorbetegnelse")));
    auto* l = new QVBoxLayout(&dlg);
    auto* tabs = new QTabBar(&dlg);
    tabs->setObjectName(QStringLiteral("tcFaktor"));
    for (int i = 1; i <= n; ++i)
        tabs->addTab(text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' + QString::number(i));
    l->addWidget(tabs);
    ClientDataSet* ds = m_dtm.cdFakbetp_language();
    auto* model = new TpRowsModel(
        ds, {{QStringLiteral("languageid"), QString(), {}}, {QStringLiteral("fakbet"), QString(), {}}}, &dlg);
    model->cell = [](int, const QString& f) {
        TpFbCell c;
        c.writable = f == u"fakbet";
        return c;
    };
    auto* grid = tpMakeGrid(&dlg, "grFakbet", model);
    grid->horizontalHeader()->hide();
    grid->setColumnWidth(0, 60);
    l->addWidget(grid, 1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    close->button(QDialogButtonBox::Close)
        ->setText(tpText("dlFakbet", QStringLiteral("btnLuk.caption"), QStringLiteral("Luk")));
    connect(close, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(close);
    auto openTab = [ds, model](int i) {
        if (ds->active()) {
            dtmCommon->updateDataset(ds);
            ds->close();
        }
        ds->paramByName(QStringLiteral("pFaknr")).setValue(i + 1);
        ds->open();
        model->refreshAll();
    };
    connect(tabs, &QTabBar::currentChanged, &dlg, [openTab](int i) { runGuarded([&] { openTab(i); }); });
    openTab(0);
    dlg.resize(480, 300);
    execDialog()(dlg);
    if (ds->active()) {
        dtmCommon->updateDataset(ds);
        ds->close();
    }
}

void TframeForsbehp::sortImport()
{
    ClientDataSet* list = m_dtm.cdTplist();
    // The plan's crop is in its record (the list shows the crop's name only).
    m_dtm.openPlanRecord();
    ClientDataSet* record = m_dtm.cdPlanId();
    const QString afgrnr =
        record->active() && !record->isEmpty() ? record->fieldByName(QStringLiteral("AFGRNR")).asString() : QString();
    if (afgrnr.isEmpty()) {
        Services::prompt().warn(text(QStringLiteral("string.afgrMangler"),
                                     QStringLiteral("Du kan ikke udføre import fra sortssamarbejdet, når "
                                                    "forsøgsplanen mangler afgrøde")));
        return;
    }
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgSortImport"));
    const auto t = [](const char* k, const char* d) {
        return tpText("dlgSortImport", QLatin1String(k), QString::fromUtf8(d));
    };
    dlg.setWindowTitle(t("caption", "Import af sorter"));
    auto* form = new QFormLayout(&dlg);
    auto* plan = new QComboBox(&dlg);
    plan->setObjectName(QStringLiteral("cbPlan"));
    plan->addItems({QStringLiteral("plan1"), QStringLiteral("plan2")});
    auto* serie = new QLineEdit(list->fieldByName(QStringLiteral("plannr")).asString().mid(2, 3), &dlg);
    serie->setObjectName(QStringLiteral("edSerienr"));
    serie->setMaxLength(3);
    auto* note = new QPlainTextEdit(&dlg);
    note->setReadOnly(true);
    note->setPlainText(t("memoNote.text",
                         "Importen læser sortslisten for planen fra serverens importmappe. Alle forsøgsled, der "
                         "allerede er oprettet i planen, bliver slettet."));
    form->addRow(t("lblPlan.caption", "Vælg plan"), plan);
    form->addRow(t("lblSerienr.caption", "Serienr"), serie);
    form->addRow(note);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(bb);
    if (execDialog()(dlg) != QDialog::Accepted) return;
    // The import is not a change of the plan's own data: earlier edits still want their stamp and note.
    const bool changed = m_dtm.tpChanged;
    structural(QStringLiteral("sortImport"),
               {m_dtm.currentListId(), m_dtm.hostaar(), afgrnr, plan->currentText(), serie->text().trimmed()});
    refreshFb();
    m_dtm.tpChanged = changed;
}

} // namespace fennaro
