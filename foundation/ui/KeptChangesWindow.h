#pragma once
// "Ændringer, der ikke blev gemt": the changes kept at a lost connection, one line each, offered
// to the person who typed them to store again. "Gem" sends every kept change through its
// page's normal save (the stale check and the reconcile dialog when someone changed the row
// meanwhile); each line then says whether it was stored.

#include "KeptChanges.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace fennaro {

class TfrmKeptChanges : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKeptChanges(KeptFolder folder, QWidget* parent = nullptr);

    QTreeWidget* twChanges = nullptr; // the change, and what became of it
    QPushButton* btnGem = nullptr;
    QPushButton* btnLuk = nullptr;

    const KeptFolder& folder() const { return m_folder; }
    // Stores what is not stored yet and says per line what became of it.
    void store();

private:
    QString text(const char* key, const char* danish) const;

    KeptFolder m_folder;
};

} // namespace fennaro
