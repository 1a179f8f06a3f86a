#include "KeptChangesWindow.h"

#include "Application.h"
#include "Guard.h"
#include "RecoveredChanges.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "Translation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fennaro {

namespace {
const QString kModule = QStringLiteral("frmRecoveredChanges");
} // namespace

TfrmKeptChanges::TfrmKeptChanges(KeptFolder folder, QWidget* parent) : QDialog(parent), m_folder(std::move(folder))
{
    setObjectName(kModule);
    setWindowTitle(recoveryText(RecoveryText::Title));
    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel(QDir::toNativeSeparators(m_folder.folder), this);
    where->setObjectName(QStringLiteral("lblFolder"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    twChanges = new QTreeWidget(this);
    twChanges->setObjectName(QStringLiteral("twChanges"));
    twChanges->setRootIsDecorated(false);
    twChanges->setColumnCount(2);
    twChanges->setHeaderLabels({text("string.kolonneAendring", "Ændring"), text("string.kolonneResultat", "Resultat")});
    twChanges->setSelectionMode(QAbstractItemView::SingleSelection);
    twChanges->setWordWrap(false);
    // Each line as it ended when it was last sent (reopened, a dropped line still says so).
    for (const KeptPacket& p : std::as_const(m_folder.packets))
        for (qsizetype i = 0; i < p.lines.size(); ++i) {
            const KeptLineResult outcome = i < p.outcomes.size() ? p.outcomes[i]
                                           : p.stored            ? KeptLineResult{KeptLineState::Stored, {}}
                                                                 : KeptLineResult{};
            auto* item = new QTreeWidgetItem(twChanges, {p.lines[i], keptLineResultText(outcome)});
            item->setToolTip(0, p.lines[i]);
            item->setToolTip(1, item->text(1));
        }
    twChanges->header()->setStretchLastSection(true);
    twChanges->resizeColumnToContents(0);
    twChanges->setColumnWidth(0, std::min(twChanges->columnWidth(0) + 16, 640));
    layout->addWidget(twChanges);
    auto* buttons = new QDialogButtonBox(this);
    btnGem = buttons->addButton(text("btnGem.caption", "&Gem"), QDialogButtonBox::AcceptRole);
    btnGem->setObjectName(QStringLiteral("btnGem"));
    btnLuk = buttons->addButton(text("btnLuk.caption", "&Luk"), QDialogButtonBox::RejectRole);
    btnLuk->setObjectName(QStringLiteral("btnLuk"));
    btnGem->setEnabled(!m_folder.allStored());
    btnGem->setDefault(btnGem->isEnabled());
    // "Gem" stores and leaves the window open to read what became of each line.
    connect(btnGem, &QPushButton::clicked, this, guarded(this, &TfrmKeptChanges::store));
    connect(btnLuk, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 420);
}

QString TfrmKeptChanges::text(const char* key, const char* danish) const
{
    return getTranslation(kModule, QLatin1String(key), QString::fromUtf8(danish));
}

void TfrmKeptChanges::store()
{
    btnGem->setEnabled(false);
    const QList<QList<KeptLineResult>> results = storeKeptChanges(m_folder);
    int at = 0;
    for (const QList<KeptLineResult>& packet : results)
        for (const KeptLineResult& r : packet) {
            if (QTreeWidgetItem* item = twChanges->topLevelItem(at++)) {
                item->setText(1, keptLineResultText(r));
                item->setToolTip(1, item->text(1));
            }
        }
    // What was kept for later (the person's answer in the reconcile dialog) can be stored again.
    btnGem->setEnabled(!m_folder.allStored());
    btnLuk->setDefault(true);
    btnLuk->setFocus();
}

std::function<void(QDialog*)>& recoveredChangesShower()
{
    static std::function<void(QDialog*)> shower;
    return shower;
}

void showRecoveredChanges(const QString& folder)
{
    auto kept = KeptFolder::read(folder);
    if (!kept) return;
    TfrmKeptChanges dlg(*kept, QApplication::activeWindow());
    if (recoveredChangesShower())
        recoveredChangesShower()(&dlg);
    else
        dlg.exec();
}

bool offerRecoveredChanges()
{
    if (!dtmCommon) return true;
    // Only the person who typed them is asked, after signing in, in the session's language.
    const QString login = dtmCommon->theKey().isEmpty() ? dtmCommon->ZQAUserName() : dtmCommon->theKey();
    for (const QString& folder : keptChangeFoldersOf(login, dtmCommon->userId())) {
        const QString question = recoveryText(RecoveryText::Question).arg(QDir::toNativeSeparators(folder));
        // Shown in the program's own window; offered again until the person has seen it or said no.
        if (Services::prompt().confirm(question)) showRecoveredChanges(folder);
        // A connection lost again while storing restarts the program: they are offered again then.
        if (dtmCommon->RestartingPCVL()) return false;
        markRecoveredChangesOffered(folder);
    }
    return !dtmCommon->RestartingPCVL();
}

} // namespace fennaro

#include "moc_KeptChangesWindow.cpp"
