#include "NotatLogic.h"

#include "AttachmentBytes.h"
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "TdtmMain.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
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

QString writeDocumentForViewer(const QByteArray& bytes, const QString& ext, QString* error)
{
    // The viewer opens the file after we return, so each folder is kept until the program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Fennaro-XXXXXX")));
    if (!dir->isValid()) {
        if (error) *error = dir->errorString();
        return QString();
    }
    const QString target = documentPath(dir->path(), QStringLiteral("a"), ext);
    if (target.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\"").arg(ext.left(10));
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
    f->close();
    m_origNoteExt = m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).value();
    m_changed = false;
}

QByteArray TNotatAttachment::bytes()
{
    ClientDataSet* f = foto(m_dtm);
    if (f->active()) f->close();
    f->open();
    const QByteArray b = f->isEmpty() ? QByteArray() : f->fieldByName(QStringLiteral("foto")).value().toByteArray();
    f->close();
    return b;
}

void TNotatAttachment::write(const QVariant& bytes, const QVariant& ext)
{
    ClientDataSet* notes = m_dtm.cdNotater();
    const QVariant id = notes->fieldByName(QStringLiteral("id")).value();
    ClientDataSet* f = foto(m_dtm);
    if (f->active()) f->close();
    f->open();
    const auto closer = qScopeGuard([f] {
        if (f->active()) {
            if (f->state() != dataset::DataSetState::Browse) f->cancel();
            f->cancelUpdates();
            f->close();
        }
    });
    if (f->isEmpty()) {
        f->append();
        f->fieldByName(QStringLiteral("id")).setValue(id);
    } else {
        f->edit();
    }
    f->fieldByName(QStringLiteral("foto")).setValue(bytes);
    f->fieldByName(QStringLiteral("FileExt")).setValue(ext);
    f->post();
    if (!m_dtm.updateDataset(f))
        throw EAbortWithUserMessage(getTranslation(QStringLiteral("dlNotat"),
                                                   QStringLiteral("string.attachmentNotSaved"),
                                                   QStringLiteral("Vedhæftningen kunne ikke gemmes.")));
    // The note's extension follows the bytes at once, so the server never holds one without the other.
    if (notes->state() != dataset::DataSetState::Edit && notes->state() != dataset::DataSetState::Insert) notes->edit();
    notes->fieldByName(QStringLiteral("FileExt")).setValue(ext);
    m_changed = true;
}

bool TNotatAttachment::attach(const QByteArray& data, const QString& ext)
{
    const QString e = safeExtension(ext);
    if (e.isEmpty()) return false;
    write(data, e);
    return true;
}

void TNotatAttachment::remove()
{
    // The extension stays with the note, as before; the bytes go.
    write(QVariant(), m_dtm.cdNotater()->fieldByName(QStringLiteral("FileExt")).value());
}

void TNotatAttachment::restore()
{
    if (!m_changed) return;
    write(m_hadRow ? m_origBytes : QVariant(), m_origExt);
    ClientDataSet* notes = m_dtm.cdNotater();
    if (notes->state() == dataset::DataSetState::Edit || notes->state() == dataset::DataSetState::Insert)
        notes->fieldByName(QStringLiteral("FileExt")).setValue(m_origNoteExt);
    m_changed = false;
}

} // namespace fennaro::notat
