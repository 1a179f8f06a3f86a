/*
 * Runs the design transformation wizard: a two-page dialog and a controller that drives it from
 * the server. The controller asks the server which of the four transformation types are possible
 * for the current trial and lists only those. When the person moves on to a type's panel, it fills
 * that type's size choice from server queries. "Udfør" sends the chosen type, the size and the
 * layout stamp taken when the wizard opened as one kept call. On acceptance the host is told the
 * trial changed. The dialog holds no data logic and reaches the server only through the two
 * callbacks the controller sets.
 */
#include "DesignTransformWiz.h"

#include "KeptCalls.h"

#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "DesignHost.h"
#include "DesignUi.h"
#include "ExceptProcessor.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fennaro {

namespace {
// Texts of this dialog are looked up under this module, both in translateNewWindow and in t().
const QString kTransformModule = QStringLiteral("DesignTransformation");

// The server's view of each type and the query of its sizes ("%d" and %kardex_id% the trial).
const char* const kPossible[5] = {
    nullptr,
    "select 1 from Kardex_DelMultiBlokRaekkerUdIFlereRaekker_View where kardex_id = %d and TransformationPossible = 1",
    "select 1 from Kardex_DelUsegmenteredeRaekkerUdIFlereRaekker_View where kardex_id = %d and "
    "TransformationPossible = 1",
    "select 1 from Kardex_FraLodretTilVandret_View where kardex_id = %d and TransformationPossible = 1",
    "select 1 from Kardex_SamlRaekkerSammenModVenstre_View where kardex_id = %d and TransformationPossible = 1"};
// The controller fills the "%kardex_id%" placeholder with withValue; withId would not touch it.
const char* kCellCounts =
    "select CellCount from dbo.fnProduceSplitCellCountTable(%kardex_id%) order by CellCount desc ";
// Gives a single count that sizes() feeds into kPortionsSplit as its first argument.
const char* kRow1Cells =
    "select KardexDesign_Raekke1_AntalCeller from Kardex_DelUsegmenteredeRaekkerUdIFlereRaekker_View "
    "where kardex_id = %d and TransformationPossible = 1";
// Gives the number of rows that sizes() feeds into kPortionsMerge as its first argument.
const char* kRowCount = "select AntalRaekker from Kardex_SamlRaekkerSammenModVenstre_View where kardex_id = %d and "
                        "TransformationPossible = 1";
// The two portion queries differ in their flags and in sort order: the split one is descending and
// the merge one ascending. Since next() selects the first item, the largest split portion or the
// smallest merge portion is offered first.
const char* kPortionsSplit =
    "select Portion\n\tfrom dbo.fnProduceSplitTable(\n\t\t%KardexDesign_Raekke1_AntalCeller%,\n"
    "\t\t1 /*IncludeFullSplit*/,\n\t\t0 /*IncludeNoSplit*/)\n\torder by Portion desc";
const char* kPortionsMerge = "select Portion\n\tfrom dbo.fnProduceSplitTable(\n\t\t%AntalRaekker%,\n"
                             "\t\t0 /*IncludeFullSplit*/,\n\t\t1 /*IncludeNoSplit*/)\n\torder by Portion asc";

// Replaces every "%d" with the id; for example id 42 turns "kardex_id = %d" into "kardex_id = 42".
QString withId(const char* text, int id)
{
    return QString::fromLatin1(text).replace(QStringLiteral("%d"), QString::number(id));
}
// Replaces every occurrence of the literal placeholder, such as "%AntalRaekker%", with the number.
QString withValue(const char* text, const char* placeholder, int value)
{
    return QString::fromLatin1(text).replace(QLatin1String(placeholder), QString::number(value));
}
} // namespace

// --- the dialog ------------------------------------------------------------------------------------

TDesignTransformWizForm::TDesignTransformWizForm(QWidget* parent) : QDialog(parent)
{
    // Page 0 of the stack is the list of types and page 1 is the panel of the chosen type; next()
    // switches from 0 to 1.
    setObjectName(QStringLiteral("DesignTransformWizForm"));
    auto* outer = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    outer->addWidget(pages, 1);

    // The start panel.
    auto* start = new QWidget(pages);
    auto* sl = new QVBoxLayout(start);
    auto* cap = new QLabel(QStringLiteral("Mulige designomformninger ifht. aktuelle kardex:"), start);
    cap->setObjectName(QStringLiteral("lblMulige"));
    sl->addWidget(cap);
    lstTypes = new QListWidget(start);
    lstTypes->setObjectName(QStringLiteral("lstTypes"));
    cap->setBuddy(lstTypes);
    sl->addWidget(lstTypes, 1);
    auto* hint = new QLabel(QStringLiteral("Vælg designomformning."), start);
    hint->setObjectName(QStringLiteral("lblVaelg"));
    sl->addWidget(hint);
    auto* explain = new QLabel(
        QStringLiteral("Designet må ikke være godkendt, og forsøget må ikke have måledata. Opdeling af rækker med "
                       "flere blokke kræver, at snittene falder mellem blokkene; opdeling af usegmenterede rækker og "
                       "vending af gentagelser kræver én gentagelse pr. række; sammenlægning kræver mindst to "
                       "rækker."),
        start);
    explain->setObjectName(QStringLiteral("lblForklaring"));
    explain->setWordWrap(true);
    sl->addWidget(explain);
    auto* nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    btnNaeste = new QPushButton(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Næste"), start);
    btnNaeste->setObjectName(QStringLiteral("btnNaeste"));
    btnNaeste->setDefault(true);
    nextRow->addWidget(btnNaeste);
    sl->addLayout(nextRow);
    pages->addWidget(start);

    // The panel of a type: its title, the size choice (none for turning) and "Udfør".
    auto* panel = new QWidget(pages);
    auto* pl = new QVBoxLayout(panel);
    lblTitle = new QLabel(panel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setWordWrap(true);
    pl->addWidget(lblTitle);
    auto* sizeRow = new QHBoxLayout;
    lblSize = new QLabel(panel);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    sizeRow->addWidget(lblSize);
    // Type 3 (turning) has no size, so m_size[3] and m_size[0] stay null. The rest of the dialog
    // uses a null entry to hide the size label and to send size 0.
    for (int i = 1; i <= 4; ++i) {
        if (i == DesignOmformningType_3) continue;
        auto* c = new QComboBox(panel);
        c->setObjectName(QStringLiteral("cbSize%1").arg(i));
        c->setEditable(true);
        // The validator limits typing, but it can still leave partial or empty text; run()
        // therefore parses the text again.
        c->setValidator(new QIntValidator(1, 9999, c));
        c->setVisible(false);
        sizeRow->addWidget(c);
        m_size[i] = c;
    }
    sizeRow->addStretch(1);
    pl->addLayout(sizeRow);
    lblSizeError = new QLabel(panel);
    lblSizeError->setObjectName(QStringLiteral("lblSizeError"));
    lblSizeError->setWordWrap(true);
    lblSizeError->setStyleSheet(QStringLiteral("color: #b00000"));
    pl->addWidget(lblSizeError);
    pl->addStretch(1);
    auto* runRow = new QHBoxLayout;
    runRow->addStretch(1);
    btnUdfoer = new QPushButton(QIcon::fromTheme(QStringLiteral("system-run")), QStringLiteral("Udfør"), panel);
    btnUdfoer->setObjectName(QStringLiteral("btnUdfoer"));
    runRow->addWidget(btnUdfoer);
    pl->addLayout(runRow);
    pages->addWidget(panel);

    // The cancel row sits outside the stack, so it stays visible on both pages.
    auto* cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    auto* cancel = new QPushButton(QIcon::fromTheme(QStringLiteral("process-stop")), QStringLiteral("Annuller"), this);
    cancel->setObjectName(QStringLiteral("btnAnnuller"));
    cancel->setAutoDefault(false);
    cancelRow->addWidget(cancel);
    outer->addLayout(cancelRow);

    connect(lstTypes, &QListWidget::currentRowChanged, this, [this] { updateNext(); });
    connect(lstTypes, &QListWidget::itemDoubleClicked, this, [this] { next(); });
    connect(btnNaeste, &QPushButton::clicked, this, [this] { next(); });
    connect(btnUdfoer, &QPushButton::clicked, this, [this] { run(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once the widgets exist and carry their object names; the texts set here are the
    // untranslated defaults.
    translateNewWindow(this, kTransformModule);
    // With an empty list this leaves "Næste" disabled.
    updateNext();
    resize(560, 380);
}

QString TDesignTransformWizForm::t(const QString& key, const QString& def) const
{
    return designText(kTransformModule, key, def);
}

void TDesignTransformWizForm::addType(TDesignOmformningType type, const QString& text)
{
    // The type is kept as an int under Qt::UserRole; selectedType() casts it back.
    auto* item = new QListWidgetItem(text, lstTypes);
    item->setData(Qt::UserRole, int(type));
    updateNext();
}

TDesignOmformningType TDesignTransformWizForm::selectedType() const
{
    const QListWidgetItem* item = lstTypes->currentItem();
    // With no current item, the type last chosen by next() is returned, or type 1 before any
    // choice.
    return item ? TDesignOmformningType(item->data(Qt::UserRole).toInt()) : m_chosen;
}

void TDesignTransformWizForm::updateNext()
{
    // This is false both when the list is empty and when no row is current.
    btnNaeste->setEnabled(lstTypes->count() > 0 && lstTypes->currentItem());
}

QComboBox* TDesignTransformWizForm::sizeChoice(TDesignOmformningType type) const
{
    // Returns null for type 3 and for any value outside 1..4, so callers need not check the
    // array's bounds.
    return type >= 1 && type <= 4 ? m_size[type] : nullptr;
}

void TDesignTransformWizForm::setSizeError(const QString& text)
{
    lblSizeError->setText(text);
}

void TDesignTransformWizForm::next()
{
    // A double-click also reaches here, so the guard keeps an empty or unselected list from
    // opening a panel.
    if (!btnNaeste->isEnabled()) return;
    // Stored because run() acts on m_chosen, not on the list's current row.
    m_chosen = selectedType();
    const QStringList sizeLabels{QString(), QStringLiteral("Antal celler i opdeling"),
                                 QStringLiteral("Antal parceller i sammenhængende blok"), QString(),
                                 QStringLiteral("Antal rækker som samles til en")};
    // Indexed by type like m_size; type 3 has no key, so its label keeps its text but is hidden on
    // the next line.
    const char* sizeKeys[5] = {nullptr, "string.lblSize1", "string.lblSize2", nullptr, "string.lblSize4"};
    for (int i = 1; i <= 4; ++i)
        if (m_size[i]) m_size[i]->setVisible(i == m_chosen);
    lblSize->setVisible(m_size[m_chosen] != nullptr);
    if (sizeKeys[m_chosen]) lblSize->setText(t(QLatin1String(sizeKeys[m_chosen]), sizeLabels.at(m_chosen)));
    lblTitle->setText(lstTypes->currentItem() ? lstTypes->currentItem()->text() : QString());
    lblSizeError->clear();
    pages->setCurrentIndex(1);
    if (m_size[m_chosen]) lblSize->setBuddy(m_size[m_chosen]);
    // A failing server query or an EFsDesignError thrown by sizes() is reported here. The panel is
    // still shown, and its size choice may be left empty.
    try {
        if (OnInitializeType) OnInitializeType(*this);
    } catch (...) {
        processCurrentException();
    }
    // Selects the first value the server offered, so "Udfør" works without picking.
    for (int i = 1; i <= 4; ++i)
        if (m_size[i] && m_size[i]->count() > 0) m_size[i]->setCurrentIndex(0);
    (m_size[m_chosen] ? static_cast<QWidget*>(m_size[m_chosen]) : btnUdfoer)->setFocus();
    // Enter on the panel now runs the transformation instead of acting as "Næste".
    btnUdfoer->setDefault(true);
}

void TDesignTransformWizForm::run()
{
    int size = 0;
    // Type 3 has no size choice and goes to the server with size 0.
    if (QComboBox* c = m_size[m_chosen]) {
        // Only a whole number reaches the server.
        bool ok = false;
        // For example "12" gives 12, "abc" gives ok false, and an empty choice left by a failed
        // fill also gives ok false.
        size = c->currentText().trimmed().toInt(&ok);
        if (!ok || size < 1) {
            // 0 is a whole number: it is refused because the size must be at least 1.
            setSizeError(ok ? t(QStringLiteral("string.mindstEn"), QStringLiteral("Angiv et helt tal på mindst 1."))
                            : t(QStringLiteral("string.ikkeHeltTal"), QStringLiteral("Angiv et helt tal.")));
            c->setFocus();
            return;
        }
    }
    // Without a callback the dialog simply closes as accepted; a callback that returns false keeps
    // it open.
    if (!OnRun || OnRun(m_chosen, size)) accept();
}

// --- the controller ------------------------------------------------------------------------------------

TDesignTransformWizController::TDesignTransformWizController(IDesignHost* host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

std::function<int(TDesignTransformWizForm&)>& TDesignTransformWizController::runHook()
{
    // One hook shared by all controllers; while it is empty, Execute() falls back to exec().
    static std::function<int(TDesignTransformWizForm&)> hook;
    return hook;
}

void TDesignTransformWizController::ExecuteDesignTransformWiz(IDesignHost* host, const QString& Title)
{
    // The controller lives on the stack and is freed when Execute returns.
    TDesignTransformWizController c(host);
    c.Execute(Title);
}

QList<int> TDesignTransformWizController::column(const QString& sql, const QString& field) const
{
    QList<int> out;
    // Collects the field's integers in the order the server returns its rows.
    std::unique_ptr<dataset::ClientDataSet> ds = dtmCommon->ProduceStoredProcedureWithResultset(sql);
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->fieldByName(field).asInteger();
    return out;
}

bool TDesignTransformWizController::IsDesignOmformningTypeMulig(TDesignOmformningType type) const
{
    // Expects a type from 1 to 4, since kPossible[0] is null. Any returned row means the view
    // allows the type for this trial.
    std::unique_ptr<dataset::ClientDataSet> ds =
        dtmCommon->ProduceStoredProcedureWithResultset(withId(kPossible[type], m_kardexId));
    return !ds->isEmpty();
}

QStringList TDesignTransformWizController::sizes(TDesignOmformningType type) const
{
    QList<int> values;
    // Type 1 reads its sizes directly. Types 2 and 4 take two steps: first a count from the view,
    // then that count passed into the split function. Type 3 gives an empty list. An empty server
    // answer throws EFsDesignError, which next() reports.
    switch (type) {
    case DesignOmformningType_1:
        values = column(withValue(kCellCounts, "%kardex_id%", m_kardexId), QStringLiteral("CellCount"));
        if (values.isEmpty())
            throw EFsDesignError(QStringLiteral("0 muligheder for opsplitninger leveret fra table valued funktion "
                                                "fnProduceSplitCellCountTable(KardexId = %1)")
                                     .arg(m_kardexId));
        break;
    case DesignOmformningType_2:
    case DesignOmformningType_4: {
        const bool split = type == DesignOmformningType_2;
        const QString countField =
            split ? QStringLiteral("KardexDesign_Raekke1_AntalCeller") : QStringLiteral("AntalRaekker");
        const QList<int> n = column(withId(split ? kRow1Cells : kRowCount, m_kardexId), countField);
        if (n.isEmpty())
            throw EFsDesignError(
                QStringLiteral("0 rækker leveret for %1 (KardexId = %2)").arg(countField).arg(m_kardexId));
        // Only the first count row is used; for example an AntalRaekker of 6 runs
        // fnProduceSplitTable(6, 0, 1).
        values = column(split ? withValue(kPortionsSplit, "%KardexDesign_Raekke1_AntalCeller%", n.first())
                              : withValue(kPortionsMerge, "%AntalRaekker%", n.first()),
                        QStringLiteral("Portion"));
        if (values.isEmpty())
            throw EFsDesignError(
                QStringLiteral("0 muligheder leveret fra table valued funktion fnProduceSplitTable(%1)")
                    .arg(n.first()));
        break;
    }
    case DesignOmformningType_3:
        break;
    }
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

void TDesignTransformWizController::InitializeType(TDesignTransformWizForm& form)
{
    const TDesignOmformningType type = form.selectedType();
    QComboBox* c = form.sizeChoice(type);
    if (!c) return;
    // Cleared first so that values are never appended to an earlier fill; if sizes() throws, the
    // choice stays empty.
    c->clear();
    stWait();
    // The guard ends the wait even when sizes() throws.
    const auto restore = qScopeGuard([] { endWait(); });
    c->addItems(sizes(type));
}

int TDesignTransformWizController::Execute(const QString& Title)
{
    // Without a host or a trial nothing is shown, and Rejected is returned. Past this check m_host
    // is non-null in every callback below.
    m_kardexId = m_host ? m_host->currentKardexId() : -1;
    if (m_kardexId < 0) return QDialog::Rejected;
    // Taken before the dialog opens and sent with the call, so the server can refuse a change when
    // the plot layout differs from the one the page showed.
    m_seenLayout = shownLayoutStamp(m_host->dataSet(QStringLiteral("cdDesign")));
    TDesignTransformWizForm form;
    // Removes the '&' of a menu accelerator from the caption.
    form.setWindowTitle(QString(Title).remove(u'&'));
    {
        stWait();
        const auto restore = qScopeGuard([] { endWait(); });
        // Asks the server once per type, under one wait, and lists only the types it allows. A
        // missing translation shows the key itself.
        for (int i = 1; i <= 4; ++i) {
            const auto type = TDesignOmformningType(i);
            if (IsDesignOmformningTypeMulig(type))
                form.addType(type, designText(kTransformModule, QStringLiteral("string.Case%1").arg(i),
                                              QStringLiteral("string.Case%1").arg(i)));
        }
    }
    if (form.lstTypes->count() == 0) {
        auto* none = new QLabel(designText(kTransformModule, QStringLiteral("string.ingenMulige"),
                                           QStringLiteral("Der er ingen mulige designomformninger for dette forsøg.")),
                                &form);
        none->setObjectName(QStringLiteral("lblIngen"));
        none->setWordWrap(true);
        // Position 2 puts the notice after the caption and the list and before the hint. "Næste"
        // stays disabled because the list is empty.
        static_cast<QVBoxLayout*>(form.lstTypes->parentWidget()->layout())->insertWidget(2, none);
    } else {
        // Selecting the first row enables "Næste" through currentRowChanged.
        form.lstTypes->setCurrentRow(0);
    }
    form.OnInitializeType = [this](TDesignTransformWizForm& f) { InitializeType(f); };
    // The reference to form stays valid because form lives until Execute returns.
    form.OnRun = [this, &form](TDesignOmformningType type, int size) {
        try {
            stWait();
            const auto restore = qScopeGuard([] { endWait(); });
            // One call with its own mark: a lost connection keeps it for its person, and it is run once.
            const QString chosen = form.lstTypes->currentItem() ? form.lstTypes->currentItem()->text() : QString();
            // The summary reads, for example, "<type text> (3)"; for type 3, with size 0, it is
            // the type text alone.
            const QString words = size > 0 ? QStringLiteral("%1 (%2)").arg(chosen).arg(size) : chosen;
            sendKeptCall([this](const QString& method, QVariantList& a) { return m_host->invoke(method, a); },
                         designTransformCall(), {m_kardexId, int(type), size, m_seenLayout}, m_kardexId, words);
        } catch (...) {
            processCurrentException();
        }
        // Returning true even after an exception closes the dialog as accepted, so trialChanged
        // below still runs.
        return true; // the page is refreshed whatever the server answered
    };
    const int result = runHook() ? runHook()(form) : form.exec();
    if (result == QDialog::Accepted && m_host) m_host->trialChanged();
    return result;
}

} // namespace fennaro

#include "moc_DesignTransformWiz.cpp"
