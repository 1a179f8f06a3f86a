/*
 * Builds the settings dialog as three tabs of widgets, loads the stored terminal and printout
 * values into them once in the constructor, and writes them back only from accept. Each combo box
 * keeps the stored value as item data, so translated captions never change what gets written.
 * values() reads that data back and falls back to the value read at start when a list has no
 * chosen item. The two restore buttons act differently: the terminal one only changes controls,
 * which are saved later on OK. The page-setup one asks for confirmation and then resets the store
 * returned by pageSetupStore straight away.
 */
#include "TdlSetting.h"

#include "PrintPageSetup.h"
#include "RadioGroup.h"
#include "Services.h"
#include "SettingsStore.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fennaro::terminals {

namespace {
const QString kWindow = QStringLiteral("dlSetting");
// Fallback text of the restore-page-setup question, used when getTranslation has no entry for
// string.ieReturDefault; it is also registered under that key in translate mode.
const QString kIeReturDefault = QStringLiteral("Sæt udskriftsindstillinger i Internet Explorer tilbage til standard ?");

// Creates a label owned by parent with the given object name, so each label can be told apart like
// the other named widgets.
QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Each item carries the value it stores; its text may be shown in the person's words.
QComboBox* combo(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Text and data start out equal; later only the text may be translated, while choose and
    // chosen work on the data, which keeps the stored value intact.
    for (const QString& i : items)
        c->addItem(i, i);
    return c;
}

// The item whose stored value equals the stored text, or none.
void choose(QComboBox* c, const QString& value)
{
    // findData gives -1 when no item's data matches exactly, and setCurrentIndex(-1) leaves the
    // list with no chosen item. For example, a stored port missing from ports() shows an empty
    // list, and values() then writes the read value back unchanged.
    c->setCurrentIndex(c->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString chosen(const QComboBox* c, const QString& stored)
{
    // With no chosen item the value read at construction is returned, so saving never blanks a
    // setting the list cannot show.
    return c->currentIndex() >= 0 ? c->currentData().toString() : stored;
}
} // namespace

TdlSetting::TdlSetting(SettingsStore& store, bool seriesEnabled, QWidget* parent) : QDialog(parent), m_store(store)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Indstillinger"));
    // Default target of restorePageSetup; a caller may assign another store before the button is
    // pressed.
    pageSetupStore = []() -> SettingsStore& { return SettingsStore::user(); };
    auto* root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgSetting"));

    // The terminal.
    m_tsHaandterminal = new QWidget;
    m_tsHaandterminal->setObjectName(QStringLiteral("tsHaandterminal"));
    auto* ht = new QVBoxLayout(m_tsHaandterminal);
    m_grpForbindelse = new QGroupBox(QStringLiteral("Forbindelse indstillinger "), m_tsHaandterminal);
    m_grpForbindelse->setObjectName(QStringLiteral("grpForbindelse"));
    auto* conn = new QFormLayout(m_grpForbindelse);
    // Only the values offered by THtSetupValues can be picked; the list is not editable, so free
    // text cannot be entered.
    m_cbPort = combo("cbPort", THtSetupValues::ports(), m_grpForbindelse);
    m_cbBaudRate = combo("cbBaudRate", THtSetupValues::baudRates(), m_grpForbindelse);
    m_edtTimeOut = new QLineEdit(m_grpForbindelse);
    m_edtTimeOut->setObjectName(QStringLiteral("edtTimeOut"));
    m_edtTimeOut->setMaximumWidth(80);
    QLabel* lblPort = label("lblPort", QStringLiteral("&Port"), m_grpForbindelse);
    QLabel* lblHastighed = label("lblHastighed", QStringLiteral("&Hastighed"), m_grpForbindelse);
    QLabel* lblTimeOut = label("lblTimeOut", QStringLiteral("&Time out"), m_grpForbindelse);
    lblPort->setBuddy(m_cbPort);
    lblHastighed->setBuddy(m_cbBaudRate);
    lblTimeOut->setBuddy(m_edtTimeOut);
    conn->addRow(lblPort, m_cbPort);
    conn->addRow(lblHastighed, m_cbBaudRate);
    conn->addRow(lblTimeOut, m_edtTimeOut);
    m_grpData = new QGroupBox(QStringLiteral("Data fra håndterminal "), m_tsHaandterminal);
    m_grpData->setObjectName(QStringLiteral("grpData"));
    auto* data = new QHBoxLayout(m_grpData);
    QLabel* lblGodkMp =
        label("lblGodkMp", QStringLiteral("Godkend automatisk færdige måleparametre til overførsel:"), m_grpData);
    lblGodkMp->setWordWrap(true);
    m_cbGodkMp = combo("cbGodkMp", THtSetupValues::godkMpChoices(), m_grpData);
    lblGodkMp->setBuddy(m_cbGodkMp);
    data->addWidget(lblGodkMp, 1);
    data->addWidget(m_cbGodkMp);
    // Resets only the controls on this tab; the footer text and the radio group are left as they
    // are.
    m_btnStandardHt = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-undo")),
                                      QStringLiteral("Gendan standardværdier"), m_tsHaandterminal);
    m_btnStandardHt->setObjectName(QStringLiteral("btnStandardHt"));
    ht->addWidget(m_grpForbindelse);
    ht->addWidget(m_grpData);
    ht->addStretch(1);
    auto* htButtons = new QHBoxLayout;
    htButtons->addStretch(1);
    htButtons->addWidget(m_btnStandardHt);
    ht->addLayout(htButtons);

    // The printouts.
    m_tsUdskrifter = new QWidget;
    m_tsUdskrifter->setObjectName(QStringLiteral("tsUdskrifter"));
    auto* pr = new QVBoxLayout(m_tsUdskrifter);
    m_grpBundtekst = new QGroupBox(QStringLiteral("Venstre bundtekst på udskrifter "), m_tsUdskrifter);
    m_grpBundtekst->setObjectName(QStringLiteral("grpBundtekst"));
    auto* foot = new QFormLayout(m_grpBundtekst);
    m_edtBottomLeft = new QLineEdit(m_grpBundtekst);
    m_edtBottomLeft->setObjectName(QStringLiteral("edtBottomLeft"));
    QLabel* lblForening = label("lblForening", QStringLiteral("&Forening: "), m_grpBundtekst);
    lblForening->setBuddy(m_edtBottomLeft);
    foot->addRow(lblForening, m_edtBottomLeft);
    m_memIE = new QPlainTextEdit(m_tsUdskrifter);
    m_memIE->setObjectName(QStringLiteral("memIE"));
    m_memIE->setReadOnly(true);
    m_memIE->setPlainText(QStringLiteral(
        "Programmet bruger Internet Explorer til udskrifter og ændrer Internet Explorers udskriftsindstillinger, så "
        "de passer til udskrifternes layout. Indstillingerne sættes normalt tilbage, når programmet lukkes korrekt. "
        "Er programmet gået ned, kan du sætte dem tilbage med knappen \"Gendan standardværdier\"."));
    m_btnStandardIE = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-undo")),
                                      QStringLiteral("Gendan standardværdier"), m_tsUdskrifter);
    m_btnStandardIE->setObjectName(QStringLiteral("btnStandardIE"));
    pr->addWidget(m_grpBundtekst);
    pr->addWidget(m_memIE, 1);
    auto* prButtons = new QHBoxLayout;
    prButtons->addStretch(1);
    prButtons->addWidget(m_btnStandardIE);
    pr->addLayout(prButtons);

    // Anything else.
    m_tsAndet = new QWidget;
    m_tsAndet->setObjectName(QStringLiteral("tsAndet"));
    auto* other = new QVBoxLayout(m_tsAndet);
    // Item 0 means automatic approval and item 1 means none; load and values both depend on this
    // order.
    m_rgMaalparm = new RadioGroup(m_tsAndet);
    m_rgMaalparm->setObjectName(QStringLiteral("rgMaalparm"));
    m_rgMaalparm->setTitle(QStringLiteral("Indtastning af måleparametre "));
    m_rgMaalparm->setItems({QStringLiteral("Godkend måleparametre når alle led/parceller er udfyldt"),
                            QStringLiteral("Godkend ikke måleparametre automatisk")});
    other->addWidget(m_rgMaalparm);
    other->addStretch(1);

    // The tabs get indexes 0, 1 and 2 in this order, and setTabVisible and setCurrentIndex below
    // use those numbers; inserting a tab earlier shifts them.
    m_pages->addTab(m_tsHaandterminal, QStringLiteral("Håndterminal"));
    m_pages->addTab(m_tsUdskrifter, QStringLiteral("Udskrifter"));
    m_pages->addTab(m_tsAndet, QStringLiteral("Andet"));
    root->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    m_btnHjaelp = new QPushButton(QIcon::fromTheme(QStringLiteral("help-browser")), QStringLiteral("Hjælp"), this);
    m_btnHjaelp->setObjectName(QStringLiteral("btnHjaelp"));
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnAnnuller = new QPushButton(QStringLiteral("Annuller"), this);
    m_btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    buttons->addWidget(m_btnHjaelp);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnAnnuller);
    root->addLayout(buttons);

    // OK goes to the overridden accept, which saves before closing; Annuller rejects without
    // writing anything to the store.
    connect(m_btnOK, &QPushButton::clicked, this, &TdlSetting::accept);
    connect(m_btnAnnuller, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHjaelp, &QPushButton::clicked, this, [this] {
        // showHelp may be left empty by the caller, and the check keeps the button harmless in
        // that case.
        if (showHelp) showHelp(QStringLiteral("indstil"));
    });
    // F1 as the help button: a translated caption's mnemonic would replace a shortcut set on the button.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, m_btnHjaelp, &QPushButton::click);

    connect(m_btnStandardHt, &QPushButton::clicked, this, &TdlSetting::restoreTerminalDefaults);
    connect(m_btnStandardIE, &QPushButton::clicked, this, &TdlSetting::restorePageSetup);

    // The question is not the text of any widget, so it is registered here to make it translatable
    // at all.
    if (TTranslator::instance().addTranslateMode())
        addTransLation(kWindow, QStringLiteral("string.ieReturDefault"), kIeReturDefault);
    // The lists hold stored values: they are not translated. Only the yes and no of the
    // approval are shown in the person's words ("Nei"), the stored value staying "Ja" or "Nej".
    translateNewWindow(this, QString(), false);
    // Runs after translateNewWindow and changes only the display text of each item under key
    // cbGodkMp.items[i]; the item data stays the stored value, so a translated "Ja" is still
    // written as "Ja".
    for (int i = 0; i < m_cbGodkMp->count(); ++i) {
        const QString key = QStringLiteral("cbGodkMp.items[%1]").arg(i);
        if (TTranslator::instance().addTranslateMode()) addTransLation(kWindow, key, m_cbGodkMp->itemText(i));
        m_cbGodkMp->setItemText(i, getTranslation(kWindow, key, m_cbGodkMp->itemText(i)));
    }

    // The terminal and printout tabs only where series mode is at hand.
    m_pages->setTabVisible(0, seriesEnabled);
    m_pages->setTabVisible(1, seriesEnabled);
    m_pages->setCurrentIndex(seriesEnabled ? 0 : 2);
    // The size is at least 560 by 400, and larger when the layout asks for more.
    resize(qMax(sizeHint().width(), 560), qMax(sizeHint().height(), 400));

    // Read once: switching windows and back keeps what the user has changed.
    m_read = THtSetupValues::read(m_store);
    // Seeded from the store, so autoMpOk() reports the stored choice when the dialog is cancelled.
    m_autoMpOk = m_read.autoMpOk;
    load(m_read);
}

// Puts a value set into the controls; a port, rate or approval value absent from its list leaves
// that list with no chosen item.
void TdlSetting::load(const THtSetupValues& v)
{
    m_rgMaalparm->setItemIndex(v.autoMpOk ? 0 : 1);
    choose(m_cbPort, v.port);
    choose(m_cbBaudRate, v.baudRate);
    m_edtTimeOut->setText(v.timeOut);
    choose(m_cbGodkMp, v.godkMp);
    m_edtBottomLeft->setText(v.bottomLeft);
}

// Reads the controls rather than the store; m_read is used only as the fallback for lists with no
// chosen item.
THtSetupValues TdlSetting::values() const
{
    THtSetupValues v;
    v.autoMpOk = m_rgMaalparm->itemIndex() == 0;
    v.port = chosen(m_cbPort, m_read.port);
    v.baudRate = chosen(m_cbBaudRate, m_read.baudRate);
    v.timeOut = m_edtTimeOut->text();
    v.godkMp = chosen(m_cbGodkMp, m_read.godkMp);
    v.bottomLeft = m_edtBottomLeft->text();
    return v;
}

// The write comes before QDialog::accept, so exec returns Accepted only after the store holds the
// new values, and autoMpOk() then reports what was saved.
void TdlSetting::accept()
{
    const THtSetupValues v = values();
    v.write(m_store);
    m_autoMpOk = v.autoMpOk;
    QDialog::accept();
}

void TdlSetting::restoreTerminalDefaults()
{
    // A default-constructed value set supplies the defaults; nothing is written until OK, and
    // Annuller discards the reset.
    THtSetupValues d;
    choose(m_cbPort, d.port);
    choose(m_cbBaudRate, d.baudRate);
    m_edtTimeOut->setText(d.timeOut);
    choose(m_cbGodkMp, d.godkMp);
}

// Unlike the terminal reset, this acts at once on the page-setup store and is not undone by
// Annuller; declining the question leaves everything unchanged.
void TdlSetting::restorePageSetup()
{
    if (!Services::prompt().confirm(getTranslation(kWindow, QStringLiteral("string.ieReturDefault"), kIeReturDefault),
                                    windowTitle()))
        return;
    // The margins the program's printing uses, which the print dialog may have changed.
    printpagesetup::reset(pageSetupStore());
}

} // namespace fennaro::terminals

#include "moc_TdlSetting.cpp"
