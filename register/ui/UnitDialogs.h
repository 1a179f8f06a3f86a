#pragma once
// The register's small windows about the trial unit: its trial hosts, its
// trial groups, the contact persons of the trial section and the earliness of
// each crop for the week calendar. Each is modal and works on the register's
// data module.

#include "FieldGrid.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QGridLayout;

namespace fennaro {

class TdtmMain;
class TFieldLinks;

// A grid on a unit list: rows edited in place, added and deleted after the server's in-use check.
class TUnitListDialog : public QDialog {
    Q_OBJECT
public:
    ~TUnitListDialog() override;
    void Tilfoej();
    void Slet();
    TFieldGrid* grid = nullptr;

protected:
    TUnitListDialog(TdtmMain& dtm, dataset::ClientDataSet* ds, const QString& name, const QString& caption,
                    const QList<TFieldColumn>& columns, QWidget* owner);
    void done(int r) override;
    // Posts a pending edit; false when it could not be saved.
    bool postPending();
    void addButtons(const QString& helpKey, bool clipboard);
    TdtmMain& m_dtm;
    dataset::ClientDataSet* m_ds;
    TFieldGridModel* m_model = nullptr;
    QString m_inUse, m_delete, m_askKey, m_askDefault, m_inUseKey, m_inUseDefault;
};

class TfrmForsVrt : public TUnitListDialog {
    Q_OBJECT
public:
    TfrmForsVrt(TdtmMain& dtm, QWidget* owner);
    QString orderField = QStringLiteral("navn");
    void SetOrder(const QString& field);
    void Search(const QString& text);
    QLineEdit* edSoeg = nullptr;
    QPlainTextEdit* meEkstraInformation = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    TFieldLinks* m_links = nullptr;
};

class TfrmFsGrupper : public TUnitListDialog {
    Q_OBJECT
public:
    TfrmFsGrupper(TdtmMain& dtm, QWidget* owner);
};

class TFKontakt : public QDialog {
    Q_OBJECT
public:
    TFKontakt(TdtmMain& dtm, QWidget* owner);
    // Builds the list of persons (once per opening).
    void fill();
    int personCount() const { return m_rows; }
    // Opens a mail to the address of the person in that row.
    void mailTo(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdtmMain& m_dtm;
    QGridLayout* m_grid = nullptr;
    QStringList m_mails;
    int m_rows = 0;
    bool m_filled = false;
};

class TdlSetBasetidlighed : public QDialog {
    Q_OBJECT
public:
    TdlSetBasetidlighed(TdtmMain& dtm, QWidget* owner);
    ~TdlSetBasetidlighed() override;
    // The texts of the earliness values 1 to 5.
    static QString tidlighedText(int value);
    void accept() override;
    void reject() override;
    TwwDBGrid* grid = nullptr;

private:
    TdtmMain& m_dtm;
    dataset::ClientDataSetModel* m_model = nullptr;
};

} // namespace fennaro
