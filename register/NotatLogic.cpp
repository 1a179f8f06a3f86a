#include "NotatLogic.h"

#include "AttachmentBytes.h"
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "TdtmMain.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace fennaro::notat {

QString subjectCodeOfEmne(int emne)
{
    switch (emne) {
    case 0:
        return QStringLiteral("320015");
    case 1:
        return QStringLiteral("320008");
    case 6:
        return QStringLiteral("320006");
    case 8:
    case 12:
        return QStringLiteral("320012");
    default:
        return QString();
    }
}

bool IsWebImage(const QString& ext)
{
    const QString e = ext.trimmed().toLower();
    return e.isEmpty() || e == u"jpeg" || e == u"jpg" || e == u"png" || e == u"gif";
}

QString safeExtension(const QString& ext)
{
    return remote::safeExtension(ext);
}

bool isAllowedToOpen(const QString& ext)
{
    const QString e = safeExtension(ext);
    return !e.isEmpty() && remote::attachmentExtensions().contains(e);
}

QString documentPath(const QString& folder, const QString& name, const QString& ext)
{
    const QString e = safeExtension(ext);
    if (e.isEmpty()) return QString();
    return QDir(folder).filePath(name + u'.' + e);
}

QString attachmentName(const QString& path)
{
    const QString name = remote::fileNameOfPath(path);
    return remote::isBareFileName(name) ? name : QString();
}

QString viewerFileName(const QString& name, const QString& ext)
{
    const QString e = safeExtension(ext);
    if (e.isEmpty()) return QString();
    const QString fallback = QStringLiteral("a.") + e;
    // Written as it stands only when every desktop holds it as one plain file in the folder: no
    // character Windows reads as a drive, stream or wildcard, no device name, no trailing dot or
    // blank, and short enough for the folder's path; the viewer's title names the file anyway.
    constexpr qsizetype kMaxWrittenName = 120;
    if (!remote::isBareFileName(name) || name.size() > kMaxWrittenName) return fallback;
    if (name.back() == u'.' || name.back() == u' ' || name.front() == u' ') return fallback;
    for (const QChar c : name)
        if (QStringView(u"<>:\"|?*").contains(c) || c.unicode() < 0x20) return fallback;
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name.section(u'.', 0, 0).trimmed()).hasMatch()) return fallback;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || safeExtension(name.mid(dot + 1)) != e) return fallback;
    return name;
}

QString writeDocumentForViewer(const QByteArray& bytes, const QString& ext, QString* error, const QString& name)
{
    // The viewer opens the file after we return, so each folder is kept until the program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Fennaro-XXXXXX")));
    if (!dir->isValid()) {
        if (error) *error = dir->errorString();
        return QString();
    }
    const QString fileName = viewerFileName(name, ext);
    if (fileName.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\"").arg(ext.left(10));
        return QString();
    }
    const QString target = QDir(dir->path()).filePath(fileName);
    // Whatever the name says, the file is one of the fresh folder's own.
    if (QFileInfo(target).absoluteDir() != QDir(dir->path())) {
        if (error) *error = QDir::toNativeSeparators(target);
        return QString();
    }
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), f.errorString());
        return QString();
    }
    f.close();
    folders.push_back(std::move(dir));
    return target;
}

// --- the attachment of the note being edited -------------------------------------------

namespace {
ClientDataSet* foto(TdtmMain& d)
{
    return d.cdNotaterFoto();
}
} // namespace

void TNotatAttachment::begin()
{
    ClientDataSet* f = foto(m_dtm);
    if (f->active()) f->close();
    f->open();
    m_hadRow = !f->isEmpty();
    m_origBytes = m_hadRow ? f->fieldByName(QStringLiteral("foto")).value() : QVariant();
    m_origExt = m_hadRow ? f->fieldByName(QStringLiteral("FileExt")).value() : QVariant();
    m_origName = m_hadRow ? f->fieldByName(QStringLiteral("FileName")).value() : QVariant();
    f->close();
    m_origNoteExt = m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).value();
    m_seenHadRow = m_hadRow;
    m_seenBytes = m_origBytes;
    m_seenExt = m_origExt;
    m_seenName = m_origName;
    m_changed = false;
}

QByteArray TNotatAttachment::bytes(QString* name)
{
    ClientDataSet* f = foto(m_dtm);
    if (f->active()) f->close();
    f->open();
    const QByteArray b = f->isEmpty() ? QByteArray() : f->fieldByName(QStringLiteral("foto")).value().toByteArray();
    // A name the server holds is still only trusted as a bare name.
    if (name) *name = f->isEmpty() ? QString() : attachmentName(f->fieldByName(QStringLiteral("FileName")).asString());
    f->close();
    return b;
}

void TNotatAttachment::write(const QVariant& bytes, const QVariant& ext, const QVariant& name)
{
    ClientDataSet* notes = m_dtm.cdNotater();
    const QVariant id = notes->fieldByName(QStringLiteral("id")).value();
    ClientDataSet* f = foto(m_dtm);
    if (f->active()) f->close();
    try {
        f->open();
    } catch (const remote::SocketError&) {
        // Nothing of the file reached a dataset: the restart cannot keep it, and its message must not
        // let the person think it did.
        Services::prompt().warn(getTranslation(
            QStringLiteral("dlNotat"), QStringLiteral("string.attachmentNotKept"),
            QStringLiteral("Forbindelsen til serveren blev afbrudt, før notatets vedhæftning blev ændret. Ændringen "
                           "er ikke gemt og bevares ikke: vedhæft eller fjern filen igen, når du er logget på igen.")));
        throw;
    }
    auto closer = qScopeGuard([f] {
        if (f->active()) {
            if (f->state() != dataset::DataSetState::Browse) f->cancel();
            f->cancelUpdates();
            f->close();
        }
    });
    // What is stored must still be what this dialog last saw or wrote: an attachment another person
    // stored meanwhile is neither replaced nor put back over.
    const bool hasRow = !f->isEmpty();
    const auto sameText = [f](const char* field, const QVariant& seen) {
        const QVariant v = f->fieldByName(QLatin1String(field)).value();
        return v.toString() == seen.toString() &&
               (v.isNull() || v.toString().isEmpty()) == (seen.isNull() || seen.toString().isEmpty());
    };
    const bool same =
        hasRow == m_seenHadRow &&
        (!hasRow || (f->fieldByName(QStringLiteral("foto")).value().toByteArray() == m_seenBytes.toByteArray() &&
                     sameText("FileExt", m_seenExt) && sameText("FileName", m_seenName)));
    if (!same)
        throw EAbortWithUserMessage(getTranslation(
            QStringLiteral("dlNotat"), QStringLiteral("string.attachmentChangedMeanwhile"),
            QStringLiteral("En anden bruger har ændret notatets vedhæftning, efter vinduet blev åbnet. Den er ikke "
                           "ændret her; åbn notatet igen for at se den.")));
    if (!hasRow) {
        f->append();
        f->fieldByName(QStringLiteral("id")).setValue(id);
    } else {
        f->edit();
    }
    f->fieldByName(QStringLiteral("foto")).setValue(bytes);
    f->fieldByName(QStringLiteral("FileExt")).setValue(ext);
    f->fieldByName(QStringLiteral("FileName")).setValue(name);
    f->post();
    bool sent = false;
    try {
        sent = m_dtm.updateDataset(f);
    } catch (const remote::SocketError&) {
        // The connection went with the attachment unsent: it stays in the change log, so the restart
        // keeps it with the note and offers it again.
        closer.dismiss();
        throw;
    }
    if (!sent)
        throw EAbortWithUserMessage(getTranslation(QStringLiteral("dlNotat"),
                                                   QStringLiteral("string.attachmentNotSaved"),
                                                   QStringLiteral("Vedhæftningen kunne ikke gemmes.")));
    m_seenHadRow = true;
    m_seenBytes = bytes;
    m_seenExt = ext;
    m_seenName = name;
    // The note's extension follows the bytes at once, so the server never holds one without the other.
    if (notes->state() != dataset::DataSetState::Edit && notes->state() != dataset::DataSetState::Insert) notes->edit();
    notes->fieldByName(QStringLiteral("FileExt")).setValue(ext);
    m_changed = true;
}

bool TNotatAttachment::attach(const QByteArray& data, const QString& ext, const QString& path)
{
    const QString e = safeExtension(ext);
    if (e.isEmpty()) return false;
    const QString bare = attachmentName(path);
    write(data, e, bare.isEmpty() ? QVariant() : QVariant(bare));
    return true;
}

void TNotatAttachment::remove()
{
    // The extension stays with the note, as before; the bytes go, and the name of their file with them.
    write(QVariant(), m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).value(), QVariant());
}

void TNotatAttachment::restore()
{
    if (!m_changed) return;
    write(m_hadRow ? m_origBytes : QVariant(), m_origExt, m_hadRow ? m_origName : QVariant());
    ClientDataSet* notes = m_dtm.cdNotater();
    if (notes->state() == dataset::DataSetState::Edit || notes->state() == dataset::DataSetState::Insert)
        notes->fieldByName(QStringLiteral("FileExt")).setValue(m_origNoteExt);
    m_changed = false;
}

} // namespace fennaro::notat
