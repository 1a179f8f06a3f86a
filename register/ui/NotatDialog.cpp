/*
 * Edits one note in a dialog. The date and subject belong to the data module's note row, while a
 * tab for each language row swaps that row's time and note texts in and out of two shared editors.
 * prepare runs on the first show: it opens the language rows, picks the login language's tab and
 * starts the attachment helper. Typed texts go back into their row when an editor loses focus, on
 * a tab change, before an attachment is added, before one is shown, and on OK. accept sends the
 * language rows and then the note, and stays open when a send fails. reject gives up both and
 * restores the attachment, and TNotatCreator opens the dialog or shows an attachment.
 */
#include "NotatDialog.h"
#include "DateEdit.h"

#include "AttachmentBytes.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "FieldLinks.h"
#include "LookupCombo.h"
#include "MainWindow.h"
#include "NotatLogic.h"
#include "PlainText.h"
#include "RegisterDialogs.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TextFileWindow.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

using dataset::DataSetState;

namespace {
// Serves as the dialog's object name and as the translation section for its texts, which
// showAttachment also uses without any dialog.
const QString kName = QStringLiteral("dlNotat");

// Keeps the wait cursor for the life of the scope; the destructor also restores it when an
// exception leaves the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// True while the row holds an edit or an insert that post would write.
bool editing(const ClientDataSet* ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

// Calls edit only on a row that is not already editing, so a row being inserted is left in insert.
void editRow(ClientDataSet* ds)
{
    if (!editing(ds)) ds->edit();
}
} // namespace

TdlNotat::TdlNotat(TdtmMain& dtm, QWidget* owner) : QDialog(owner), m_dtm(dtm)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Notat til forsøget"));
    // The defaults for messages that msg builds later are registered only in translate mode, so
    // the translation list holds them before they are ever shown.
    if (dtmCommon && dtmCommon->addTranslateMode()) {
        for (const auto& [key, def] :
             std::initializer_list<std::pair<const char*, const char*>>{{"string.addPhoto", "Vedlæg billede"},
                                                                        {"string.noPhoto", "<Intet billede>"},
                                                                        {"string.deletePhoto", "Slet billede"},
                                                                        {"string.photoAttached", "<Billede vedlagt>"},
                                                                        {"string.deleteFile", "Slet fil"},
                                                                        {"string.showFile", "Vis fil"}})
            addTransLation(kName, QLatin1String(key), QString::fromUtf8(def));
    }
    auto* v = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    edDato = new TDateEdit(this);
    edDato->setObjectName(QStringLiteral("edDato"));
    luVedr = new TwwDBLookupCombo(this);
    luVedr->setObjectName(QStringLiteral("luVedr"));
    auto* lblDato = new QLabel(QStringLiteral("&Dato:"), this);
    lblDato->setObjectName(QStringLiteral("lblDato"));
    lblDato->setBuddy(edDato);
    auto* lblVedr = new QLabel(QStringLiteral("&Vedrørende:"), this);
    lblVedr->setObjectName(QStringLiteral("lblVedr"));
    lblVedr->setBuddy(luVedr);
    top->addWidget(lblDato, 0, 0);
    top->addWidget(edDato, 0, 1);
    top->addWidget(lblVedr, 0, 2);
    top->addWidget(luVedr, 0, 3);
    // Gives the spare width of the top row to the subject list.
    top->setColumnStretch(3, 1);
    v->addLayout(top);

    auto* lblSprog = new QLabel(QStringLiteral("Notat - angives på hvert relevant sprog."), this);
    lblSprog->setObjectName(QStringLiteral("lblNotatSprog"));
    v->addWidget(lblSprog);
    tabSprog = new QTabBar(this);
    tabSprog->setObjectName(QStringLiteral("tabSprog"));
    tabSprog->setExpanding(false);
    v->addWidget(tabSprog);
    auto* textGrid = new QGridLayout;
    auto* lblTid = new QLabel(QStringLiteral("&Tid:"), this);
    lblTid->setObjectName(QStringLiteral("lblTid"));
    edTid = new QLineEdit(this);
    edTid->setObjectName(QStringLiteral("edTid"));
    edTid->setMaxLength(60);
    keepOneLine(edTid);
    lblTid->setBuddy(edTid);
    auto* lblNotat = new QLabel(QStringLiteral("&Notat:"), this);
    lblNotat->setObjectName(QStringLiteral("lblNotat"));
    meNotat = new QPlainTextEdit(this);
    meNotat->setObjectName(QStringLiteral("meNotat"));
    // Tab moves on to the attachment buttons instead of putting a tab character into the note.
    meNotat->setTabChangesFocus(true);
    lblNotat->setBuddy(meNotat);
    // The texts reach their language row when the person leaves them, as a data-aware field's
    // value does: a lost connection or a timed save then finds them in the row.
    edTid->installEventFilter(this);
    meNotat->installEventFilter(this);
    textGrid->addWidget(lblTid, 0, 0);
    textGrid->addWidget(edTid, 0, 1);
    textGrid->addWidget(lblNotat, 1, 0, Qt::AlignTop);
    textGrid->addWidget(meNotat, 1, 1);
    // Stretch 1 gives the extra height to the note editor.
    v->addLayout(textGrid, 1);

    gbBillede = new QGroupBox(QStringLiteral("Billede"), this);
    gbBillede->setObjectName(QStringLiteral("gbBillede"));
    auto* gb = new QHBoxLayout(gbBillede);
    auto* buttons = new QVBoxLayout;
    btnFoto = new QPushButton(QStringLiteral("Vedlæg billede"), gbBillede);
    btnFoto->setObjectName(QStringLiteral("btnFoto"));
    btnFile = new QPushButton(QStringLiteral("Vedlæg fil"), gbBillede);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnShowFoto = new QPushButton(QStringLiteral("Vis stort billede"), gbBillede);
    btnShowFoto->setObjectName(QStringLiteral("btnShowFoto"));
    buttons->addWidget(btnFoto);
    buttons->addWidget(btnFile);
    buttons->addWidget(btnShowFoto);
    buttons->addStretch(1);
    gb->addLayout(buttons);
    imFoto = new QLabel(gbBillede);
    imFoto->setObjectName(QStringLiteral("imFoto"));
    // Also sets the picture's scale in SetImage: 240x160 times 1.5 gives a 360x240 box.
    imFoto->setMinimumSize(240, 160);
    imFoto->setAlignment(Qt::AlignCenter);
    lblExt = new QLabel(gbBillede);
    lblExt->setObjectName(QStringLiteral("lblExt"));
    QFont big = lblExt->font();
    // The extension label is 1.6 times the normal size and bold, so a 10 pt font becomes 16 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblExt->setFont(big);
    gb->addWidget(imFoto, 1);
    gb->addWidget(lblExt, 1, Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(gbBillede);

    auto* box = new QDialogButtonBox(this);
    btnOK = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnAnnuller = box->addButton(QStringLiteral("&Annuller"), QDialogButtonBox::RejectRole);
    btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    v->addWidget(box);
    setTabOrder(edDato, luVedr);
    setTabOrder(luVedr, tabSprog);
    setTabOrder(tabSprog, edTid);
    setTabOrder(edTid, meNotat);
    setTabOrder(meNotat, btnFoto);
    setTabOrder(btnFoto, btnFile);
    setTabOrder(btnFile, btnShowFoto);
    setTabOrder(btnShowFoto, btnOK);
    setTabOrder(btnOK, btnAnnuller);
    resize(640, 520);

    // Wraps a slot so that anything it throws goes to processCurrentException instead of leaving
    // the slot.
    auto guarded = [](auto f) {
        return [f] {
            try {
                f();
            } catch (...) {
                processCurrentException();
            }
        };
    };
    connect(box, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(box, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));
    connect(btnFoto, &QPushButton::clicked, this, guarded([this] { btnFotoClick(); }));
    connect(btnFile, &QPushButton::clicked, this, guarded([this] { btnFileClick(); }));
    connect(btnShowFoto, &QPushButton::clicked, this, guarded([this] { btnShowFotoClick(); }));
    connect(tabSprog, &QTabBar::currentChanged, this, [this](int i) { runGuarded([&] { tabChanged(i); }); });
    connect(edDato, &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            ClientDataSet* n = m_dtm.cdNotater();
            const QDate d = edDato->date();
            // An unchanged date returns here, so leaving the field does not put the note row into
            // edit.
            if (n->fieldByName(QStringLiteral("DATO")).asDateTime().date() == d) return;
            // A note keeps a date: emptied, the field shows the stored one again.
            if (!d.isValid()) {
                edDato->setDate(n->fieldByName(QStringLiteral("DATO")).asDateTime().date());
                return;
            }
            try {
                editRow(n);
                n->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(d, QTime(0, 0)));
            } catch (...) {
                edDato->setDate(n->fieldByName(QStringLiteral("DATO")).asDateTime().date());
                throw;
            }
        });
    });
    translateNewWindow(this);
    // Read after translateNewWindow, so setPhotoButtons can put back the translated caption and
    // not the built-in one.
    m_showPhotoCaption = btnShowFoto->text();
    // Created last, because prepare calls begin on it and SetImage reads its bytes.
    m_attachment = std::make_unique<notat::TNotatAttachment>(dtm);
}

TdlNotat::~TdlNotat() = default;

QString TdlNotat::msg(const QString& key, const QString& def) const
{
    return getTranslation(kName, key, def);
}

void TdlNotat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Preparing on show and not in the constructor lets addNotatWithCode set tid after
    // construction; m_prepared limits the work to the first show.
    runGuarded([this] { prepare(); });
}

bool TdlNotat::eventFilter(QObject* watched, QEvent* event)
{
    // Only after prepare and before the dialog ends, and never while tabs are being rebuilt, so a
    // focus change during setup or after closing writes nothing into a row. The event always goes
    // on to QDialog.
    if (event->type() == QEvent::FocusOut && (watched == edTid || watched == meNotat) && m_prepared && !m_ended &&
        !m_loading)
        runGuarded([this] { storeLanguageTexts(); });
    return QDialog::eventFilter(watched, event);
}

void TdlNotat::prepare()
{
    if (m_prepared) return;
    m_prepared = true;
    ClientDataSet* n = m_dtm.cdNotater();
    luVedr->setDataSource(n);
    luVedr->setDataField(QStringLiteral("lsnnr"));
    markShownField(luVedr, n, QStringLiteral("lsnnr")); // a kept or refused subject is named as the label says
    luVedr->setLookupTable(m_dtm.cdNorm32());
    luVedr->setLookupField(QStringLiteral("lsnnr"));
    luVedr->setSelected({QStringLiteral("lsnbet\t30\t\tF")});
    edDato->setDate(n->fieldByName(QStringLiteral("DATO")).asDateTime().date());

    ClientDataSet* lang = m_dtm.cdNotater_language();
    // Closing first makes open read the rows again even when they were left open.
    if (lang->active()) lang->close();
    lang->open();
    // Kept or refused texts are named as the labels beside them say.
    markShownField(edTid, lang, QStringLiteral("tid"));
    markShownField(meNotat, lang, QStringLiteral("notat"));
    // Removing and adding tabs emits currentChanged; tabChanged returns while m_loading is set, so
    // the rebuild stores no texts and moves no row.
    m_loading = true;
    while (tabSprog->count() > 0)
        tabSprog->removeTab(0);
    // Stays -1 when there are no language rows, and then no tab is chosen.
    int login = -1;
    const QString loginLang = dtmCommon ? dtmCommon->languageId().trimmed() : QString();
    for (lang->first(); !lang->eof(); lang->next()) {
        const QString id = lang->fieldByName(QStringLiteral("languageid")).asString().trimmed();
        const int i = tabSprog->addTab(id);
        tabSprog->setTabData(i, id);
        // Compares trimmed ids without regard to case, so "da " matches "DA".
        if (id.compare(loginLang, Qt::CaseInsensitive) == 0) login = i;
    }
    // Without a row of the login language the first language is shown.
    if (login < 0 && tabSprog->count() > 0) login = 0;
    if (login >= 0) {
        // Choosing the tab is no change of language by the person: the editors hold no
        // row's texts yet, and nothing of them may be written into the row last read.
        tabSprog->setCurrentIndex(login);
        // Cleared only after setCurrentIndex has emitted its signal; locate then moves to the
        // chosen row directly.
        m_loading = false;
        lang->locate(QStringLiteral("languageid"), tabSprog->tabData(login));
        // A time given by the caller goes into the chosen language row and leaves that row in
        // edit; showLanguageTexts shows it, and OK posts it.
        if (!tid.isEmpty()) {
            editRow(lang);
            lang->fieldByName(QStringLiteral("tid")).setValue(tid);
        }
    }
    // Covers the case with no rows, where the branch above was skipped.
    m_loading = false;
    showLanguageTexts();
    // A role or host year that cannot change the note reads it: nothing in the dialog looks editable.
    const bool ro = m_dtm.readOnlyState();
    edDato->setReadOnly(ro);
    luVedr->setReadOnly(ro);
    // A list that cannot be chosen from does not drop down: it shows its subject and no more.
    luVedr->setEnabled(!ro);
    edTid->setReadOnly(ro);
    meNotat->setReadOnly(ro);
    // With Cancel hidden, OK is the only way out, and accept turns it into reject.
    if (ro) btnAnnuller->setVisible(false);
    meNotat->setFocus();
    // Only the value 1 counts as an attachment; any other value is treated as none.
    FFotoExists = n->fieldByName(QStringLiteral("fotoExists")).asInteger() == 1;
    // Called before setPhotoButtons, because SetImage reads the attachment's bytes when a picture
    // is attached.
    m_attachment->begin();
    setPhotoButtons();
}

void TdlNotat::showLanguageTexts()
{
    ClientDataSet* lang = m_dtm.cdNotater_language();
    // With no active row, both editors are emptied and disabled, so nothing can be typed that has
    // no row to go to.
    const bool row = lang->active() && !lang->isEmpty();
    edTid->setText(row ? lang->fieldByName(QStringLiteral("tid")).asString() : QString());
    meNotat->setPlainText(row ? lang->fieldByName(QStringLiteral("notat")).asString() : QString());
    edTid->setEnabled(row);
    meNotat->setEnabled(row);
}

void TdlNotat::storeLanguageTexts()
{
    ClientDataSet* lang = m_dtm.cdNotater_language();
    if (!lang->active() || lang->isEmpty() || m_dtm.readOnlyState()) return;
    // The note is cut to 1000 characters before it is compared and stored, so a 1200-character
    // text keeps its first 1000. Unchanged texts return before editRow, so nothing is posted.
    const QString t = edTid->text(), n = meNotat->toPlainText().left(1000);
    if (t == lang->fieldByName(QStringLiteral("tid")).asString() &&
        n == lang->fieldByName(QStringLiteral("notat")).asString())
        return;
    editRow(lang);
    lang->fieldByName(QStringLiteral("tid")).setValue(t);
    lang->fieldByName(QStringLiteral("notat")).setValue(n);
    // Each store is posted at once, so moving to another row or locating one loses no pending
    // edit.
    lang->post();
}

void TdlNotat::tabChanged(int index)
{
    // An index of -1 comes when the last tab is removed.
    if (m_loading || index < 0) return;
    ClientDataSet* lang = m_dtm.cdNotater_language();
    // The order matters: the texts go into the row that is still current, locate then moves to the
    // new tab's row, and only then are that row's texts shown.
    storeLanguageTexts();
    lang->locate(QStringLiteral("languageid"), tabSprog->tabData(index));
    showLanguageTexts();
}

void TdlNotat::setPhotoButtons()
{
    // With an attachment, btnFoto becomes the delete button and btnFile is hidden; without one,
    // both are shown for attaching.
    if (FFotoExists) {
        // The buttons name what is attached: a picture, or another kind of file.
        const bool picture = notat::IsWebImage(m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).asString());
        btnShowFoto->setEnabled(true);
        btnShowFoto->setText(picture ? m_showPhotoCaption
                                     : msg(QStringLiteral("string.showFile"), QStringLiteral("Vis fil")));
        btnFoto->setText(picture ? msg(QStringLiteral("string.deletePhoto"), QStringLiteral("Slet billede"))
                                 : msg(QStringLiteral("string.deleteFile"), QStringLiteral("Slet fil")));
        btnFile->setVisible(false);
    } else {
        btnFoto->setVisible(true);
        btnFile->setVisible(true);
        btnShowFoto->setEnabled(false);
        btnShowFoto->setText(m_showPhotoCaption);
        btnFoto->setText(msg(QStringLiteral("string.addPhoto"), QStringLiteral("Vedlæg billede")));
    }
    SetImage();
    const bool ro = m_dtm.readOnlyState();
    // Applies to both branches: in read-only state neither button can add or delete.
    btnFoto->setEnabled(!ro);
    btnFile->setEnabled(!ro);
}

void TdlNotat::SetImage()
{
    if (!FFotoExists) {
        imFoto->clear();
        imFoto->setText(msg(QStringLiteral("string.noPhoto"), QStringLiteral("<Intet billede>")));
        lblExt->setVisible(false);
        return;
    }
    const QString ext = m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).asString();
    // A picture is decoded from the attachment's bytes and scaled to fit the 360x240 box, keeping
    // its aspect ratio. Bytes that do not decode show a text instead, and any other type shows its
    // extension, upper-cased, in large letters.
    if (notat::IsWebImage(ext)) {
        QPixmap p;
        imFoto->setVisible(true);
        lblExt->setVisible(false);
        if (p.loadFromData(m_attachment->bytes()))
            imFoto->setPixmap(p.scaled(imFoto->minimumSize() * 1.5, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            imFoto->setText(msg(QStringLiteral("string.photoAttached"), QStringLiteral("<Billede vedlagt>")));
    } else {
        imFoto->clear();
        imFoto->setVisible(false);
        lblExt->setVisible(true);
        lblExt->setText(notat::safeExtension(ext).toUpper());
    }
}

bool TdlNotat::attachFile(const QString& path)
{
    QFile f(path);
    // The checks run in this order. An unreadable file or one that is too large throws and aborts
    // with a message. A type that is not allowed, or bytes that do not match their type, only warn
    // and return false.
    if (!f.open(QIODevice::ReadOnly))
        throw EAbortWithUserMessage(
            msg(QStringLiteral("string.filKanIkkeLaeses"), QStringLiteral("Filen %1 kan ikke læses: %2"))
                .arg(QDir::toNativeSeparators(path), f.errorString()));
    // A note's attachment stays a reasonable size for the server and for the notes list.
    constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    // The limit is 20971520 bytes, so a file of exactly 20 MB can still be attached.
    if (f.size() > kMaxBytes)
        throw EAbortWithUserMessage(msg(QStringLiteral("string.filForStor"),
                                        QStringLiteral("Filen er større end 20 MB og kan ikke vedlægges.")));
    const QString ext = QFileInfo(path).suffix();
    if (!notat::isAllowedToOpen(ext)) {
        Services::prompt().warn(msg(QStringLiteral("string.filtypeIkkeTilladt"),
                                    QStringLiteral("Filer af typen \"%1\" kan ikke vedlægges. Vedlæg billeder, PDF, "
                                                   "tekst- eller kontorfiler."))
                                    .arg(ext));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Bytes that are not of their extension's type are refused here, as the size is, before anything
    // is sent: the server would refuse them as a save conflict.
    const QString type = remote::safeExtension(ext);
    QImage picture;
    // A picture extension also needs bytes that QImage can decode; matching the type's bytes alone
    // is not enough for pictures.
    if (!remote::bytesMatchExtension(bytes, type) || (notat::IsWebImage(ext) && !picture.loadFromData(bytes))) {
        Services::prompt().warn(msg(QStringLiteral("string.attachmentNotOfType"),
                                    QStringLiteral("Filen %1 er ikke en fil af typen \"%2\" og kan ikke vedlægges."))
                                    .arg(QDir::toNativeSeparators(path), ext));
        return false;
    }
    WaitCursor wait;
    storeLanguageTexts();
    // FFotoExists and the buttons change only when the helper reports success.
    if (!m_attachment->attach(bytes, ext, path)) return false;
    FFotoExists = true;
    setPhotoButtons();
    return true;
}

void TdlNotat::btnFotoClick()
{
    // With an attachment this button deletes it at once, with no question asked.
    if (FFotoExists) {
        WaitCursor wait;
        m_attachment->remove();
        FFotoExists = false;
        setPhotoButtons();
        return;
    }
    const QString path =
        Services::fileDialog().openFileName(btnFoto->text(), QDir::homePath(),
                                            msg(QStringLiteral("string.pictureFiles"), QStringLiteral("Billeder")) +
                                                QStringLiteral(" (*.jpg *.jpeg *.png *.gif)"));
    if (!path.isEmpty()) attachFile(path);
}

void TdlNotat::btnFileClick()
{
    // Offers documents and a wider picture filter than btnFoto, which adds bmp and tif files.
    const QString path = Services::fileDialog().openFileName(
        btnFile->text(), QDir::homePath(),
        msg(QStringLiteral("string.documentFiles"), QStringLiteral("Dokumenter")) +
            QStringLiteral(" (*.pdf *.txt *.csv *.doc *.docx *.xls *.xlsx *.odt *.ods *.rtf);;") +
            msg(QStringLiteral("string.pictureFiles"), QStringLiteral("Billeder")) +
            QStringLiteral(" (*.jpg *.jpeg *.png *.gif *.bmp *.tif *.tiff)"));
    if (!path.isEmpty()) attachFile(path);
}

void TdlNotat::btnShowFotoClick()
{
    ClientDataSet* n = m_dtm.cdNotater();
    // Pending texts and note changes are posted and sent before showAttachment reads the
    // attachment, and the note goes back into edit afterwards.
    if (editing(n)) {
        WaitCursor wait;
        storeLanguageTexts();
        n->post();
        m_dtm.updateDataset(n);
        editRow(n); // the dialog goes on editing the note
    }
    TNotatCreator::showAttachment(m_dtm, this);
}

void TdlNotat::accept()
{
    // m_ended makes a second accept or reject do nothing.
    if (m_ended) return;
    if (m_dtm.readOnlyState()) {
        // Read only: OK closes what was read; there is nothing to save.
        reject();
        return;
    }
    WaitCursor wait;
    ClientDataSet* lang = m_dtm.cdNotater_language();
    storeLanguageTexts();
    // A save that another person's change stopped keeps the dialog open with what the person typed:
    // a merge on the next OK saves it; a change given up shows what is stored.
    auto keepOpen = [this](ClientDataSet* ds) {
        if (ds->changeCount() == 0) showLanguageTexts();
    };
    // Language rows are sent before the note; when that send fails, the note is not sent either.
    if (lang->active()) {
        if (editing(lang)) lang->post();
        if (!m_dtm.updateDataset(lang)) {
            keepOpen(lang);
            return;
        }
        lang->close();
    }
    ClientDataSet* n = m_dtm.cdNotater();
    // changeCount also catches changes that were posted earlier and not yet sent.
    if (editing(n) || n->changeCount() > 0) {
        if (editing(n)) n->post();
        if (!m_dtm.updateDataset(n)) {
            keepOpen(n);
            // Back in edit after a failed send, so the dialog can go on changing the note.
            editRow(n);
            return;
        }
        // The id is kept across refreshDataset, and locate then makes the same note the current
        // row again.
        const QVariant id = n->fieldByName(QStringLiteral("id")).value();
        m_dtm.refreshDataset(n);
        n->locate(QStringLiteral("id"), id);
    }
    m_ended = true;
    QDialog::accept();
}

void TdlNotat::reject()
{
    if (m_ended) return;
    // Set first, so the second reject from addNotatWithCode, after the dialog was already
    // cancelled, does nothing.
    m_ended = true;
    // The texts typed are given up before anything goes to the server: a connection lost on the way
    // keeps nothing the person cancelled.
    ClientDataSet* lang = m_dtm.cdNotater_language();
    if (lang->active()) {
        if (editing(lang)) lang->cancel();
        lang->cancelUpdates();
        lang->close();
    }
    // The attachment goes back as it was, bytes and extension together.
    try {
        m_attachment->restore();
    } catch (...) {
        processCurrentException();
    }
    ClientDataSet* n = m_dtm.cdNotater();
    if (editing(n)) n->cancel();
    // The result is not checked; the dialog closes whatever the send returns.
    m_dtm.updateDataset(n);
    QDialog::reject();
}

// --- showing an attachment ---------------------------------------------------------------------

void TNotatCreator::showAttachment(TdtmMain& dtm, QWidget* owner)
{
    // Works without a dialog; its texts come from the same translation section. Pictures go to a
    // report by id. Other types must be allowed, fetched, written to a file and opened.
    ClientDataSet* n = dtm.cdNotater();
    if (!n->active() || n->isEmpty()) return;
    const QString id = n->fieldByName(QStringLiteral("id")).asString();
    const QString ext = n->fieldByName(QStringLiteral("FileExt")).asString();
    auto text = [](const char* key, const char* def) {
        return getTranslation(kName, QLatin1String(key), QString::fromUtf8(def));
    };
    if (notat::IsWebImage(ext)) {
        ReportsFacade()->PrintNotatImage(id);
        return;
    }
    // Only known document types leave the program.
    if (!notat::isAllowedToOpen(ext)) {
        Services::prompt().warn(
            text("string.filtypeIkkeTilladt", "Filer af typen \"%1\" kan ikke åbnes fra programmet.").arg(ext));
        return;
    }
    QByteArray bytes;
    QString name;
    {
        // The wait cursor covers only the fetch, so the later warnings show the normal cursor.
        WaitCursor wait;
        notat::TNotatAttachment attachment(dtm);
        bytes = attachment.bytes(&name);
    }
    QString error;
    // Written under the file's own name where it can be, so a desktop program names it too.
    const QString target = notat::writeDocumentForViewer(bytes, ext, &error, name);
    // An empty path means writing failed, and the error text becomes the message.
    if (target.isEmpty()) throw EAbortWithUserMessage(error);
    // A text without a desktop program for it shows in the program's own window, titled with the file's
    // own name (attachments stored without one: the written file's). Owned by the window it is asked
    // from: a modal note dialog would otherwise block its viewer.
    const QString title = name.isEmpty() ? QFileInfo(target).fileName() : name;
    if (!showFileOrText(target, title, owner ? owner : QApplication::activeWindow()))
        Services::prompt().warn(
            text("string.visFejlVedEksternVisning", "Filen kunne ikke vises med skrivebordets program.") +
            QStringLiteral("\n\n") + QDir::toNativeSeparators(target));
}

// --- making notes -------------------------------------------------------------------------------

bool TNotatCreator::addNotatWithCode(TfrmMain* host, const QString& subjectCode, const QString& tid)
{
    // Shows the dialog for a new note that the server made. Anything other than Accepted removes
    // that note again by its id.
    TdtmMain* dtm = host->dtm();
    host->CurrentKardexIdWithSmartAbort();
    // The note the server made for this person, by its id: another person's note made at the same
    // moment is never the one edited here, nor the one removed again.
    const int noteId = dtm->addNotat(subjectCode);
    TdlNotat dlg(*dtm, host);
    // Set before runDialog, because prepare reads tid when the dialog is first shown.
    dlg.tid = tid;
    if (runDialog(&dlg) != QDialog::Accepted) {
        // Closed without OK: the empty note the server made goes again.
        dlg.reject(); // nothing when the dialog has already been cancelled
        dtm->cancelNewNotat(noteId);
        return false;
    }
    return true;
}

bool TNotatCreator::addNotat(TfrmMain* host, int emne, const QString& tid)
{
    // Turns the subject number into its code and makes the note the same way as addNotatWithCode.
    return addNotatWithCode(host, notat::subjectCodeOfEmne(emne), tid);
}

bool TNotatCreator::editNotat(TfrmMain* host)
{
    // Returns false without a dialog when there is no current note. The row goes into edit only
    // when it can be changed, so a read-only dialog has nothing to cancel.
    TdtmMain* dtm = host->dtm();
    ClientDataSet* n = dtm->cdNotater();
    if (!n->active() || n->isEmpty()) return false;
    if (!dtm->readOnlyState()) n->edit();
    TdlNotat dlg(*dtm, host);
    const int r = runDialog(&dlg);
    return r == QDialog::Accepted;
}

} // namespace fennaro

#include "moc_NotatDialog.cpp"
