#pragma once
// Notes of a trial without windows: the subject code a page gives a new
// note, what kind of attachment a note has, which attachments and documents
// may be opened outside the program, and the attachment of the note being
// edited, whose bytes and extension change together and can be put back.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace fennaro {

class TdtmMain;

namespace notat {

// The subject code of a note made from the main window's page (0, 1, 6 or 8/12); empty for any other.
QString subjectCodeOfEmne(int emne);
// A picture the program shows itself: no extension, or jpeg, jpg, png or gif (blanks and case ignored).
bool IsWebImage(const QString& ext);
// The extension without dots and blanks, in lower case; empty when it holds anything
// but letters and digits or is longer than five characters (it never reaches a path then).
QString safeExtension(const QString& ext);
// Attachments and documents the desktop may open: pictures, PDF, office and plain text files.
bool isAllowedToOpen(const QString& ext);
// folder + "/" + name + "." + the safe extension; empty when the extension is not safe.
QString documentPath(const QString& folder, const QString& name, const QString& ext);
// The name an attachment keeps of the file at path: the file's own name, without any folder of
// either desktop's kind; empty when that is no bare file name (remote::isBareFileName).
QString attachmentName(const QString& path);
// The name a file of the attachment is written under: its own name when that is a bare name of
// the attachment's type that every desktop can hold as it stands, else "a" with the safe extension.
// Empty when the extension is not safe.
QString viewerFileName(const QString& name, const QString& ext);
// Writes an attachment for the desktop's viewer: a fresh folder of its own under the
// system's temporary folder (a viewer may still hold the last one open), the file
// named by viewerFileName. The folders live until the program ends.
// Empty path with *error set when the extension is not safe or the file cannot be written.
QString writeDocumentForViewer(const QByteArray& bytes, const QString& ext, QString* error,
                               const QString& name = QString());

// The attachment of the note being edited (the current row of cdNotater). Each change
// writes the bytes, the file's name and the note's extension to the server together;
// restore() puts back what the note had when begin() was called.
class TNotatAttachment {
public:
    explicit TNotatAttachment(TdtmMain& dtm) : m_dtm(dtm) {}
    // Remembers the note's attachment as it is on the server.
    void begin();
    // Attaches bytes with the extension (made safe first) and the name of the file they came from
    // (its folder dropped; none when that is no bare name); false, with nothing changed, when the
    // extension is not safe.
    bool attach(const QByteArray& bytes, const QString& ext, const QString& path = QString());
    void remove();
    // Puts back the remembered attachment when anything changed since begin().
    void restore();
    bool changed() const { return m_changed; }
    // The current attachment's bytes; empty when none. *name: the name of the file it came from,
    // empty for an attachment stored without one.
    QByteArray bytes(QString* name = nullptr);

private:
    void write(const QVariant& bytes, const QVariant& ext, const QVariant& name);
    TdtmMain& m_dtm;
    QVariant m_origBytes, m_origExt, m_origName, m_origNoteExt;
    // The stored attachment as this dialog last saw or wrote it.
    QVariant m_seenBytes, m_seenExt, m_seenName;
    bool m_seenHadRow = false;
    bool m_hadRow = false;
    bool m_changed = false;
};

} // namespace notat
} // namespace fennaro
