#pragma once
// The measurement page's dialogs: the parameter data dialog (activating), the
// level dialog, the measurement-time dialog and the measurement-parameter
// picker. None knows the register window: the time dialog takes its two norm
// tables, the picker its norm source and an opener to call back, so the
// trial-plan module opens the same dialogs with its own tables and page.

#include "ClientDataSet.h"
#include "DateEdit.h"
#include "PickerActivation.h"

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;

namespace fennaro {

using dataset::ClientDataSet;

// The program's date field under the names these dialogs use: value() is the date, invalid when empty.
class TClearableDateEdit : public TDateEdit {
public:
    explicit TClearableDateEdit(QWidget* parent) : TDateEdit(parent) {}
    QDate value() const { return date(); }
    void setValue(const QDate& d) { setDate(d); }
};

// "Data for måleparameter": activating one or more parameters.
class TfrmMpData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMpData(ClientDataSet* norm08, QWidget* parent = nullptr);
    QString mpname;
    bool getmaalflad = false;
    QDate regdato;
    QString regstadiumShown; // the stage the parameter holds
    QVariant maalfladShown;  // the area the parameter holds
    void setIndsendtDatoVisible(bool on);
    // After OK.
    QString udfoert() const { return m_udfoert; }
    QString regstadium() const { return m_regstadium; }
    double maalflad() const { return m_maalflad; }
    QDate IndDato() const { return m_indDato; }
    bool IndDatoDefined() const { return m_indDato.isValid(); }

    void accept() override;
    int exec() override;

    QLabel* lblName = nullptr;
    QCheckBox* ChkNotDone = nullptr;
    TClearableDateEdit* dpRegDate = nullptr;
    QComboBox* CbxStadium = nullptr;
    QLineEdit* edtMaalflad = nullptr;
    TClearableDateEdit* dpIndDate = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString msg(const QString& key, const QString& def) const;
    QLabel* m_lblMaalflad = nullptr;
    QLabel* m_lblIndDate = nullptr;
    bool m_indVisible = false;
    QString m_udfoert, m_regstadium;
    double m_maalflad = 0;
    QDate m_indDato;
};

// "Skift niveau": trial, treatment or plot.
class TdlChangeNiveau : public QDialog {
    Q_OBJECT
public:
    explicit TdlChangeNiveau(QWidget* parent = nullptr);
    QChar niveau() const { return m_niveau; }
    void setNiveau(QChar n);
    void accept() override;
    QRadioButton* rb[3] = {};

private:
    QChar m_niveau;
};

// "Planlagt tidspunkt": descriptive time, stage range and planned date; all may be empty.
class TfrmMaaltidEdit : public QDialog {
    Q_OBJECT
public:
    // The two tables the combos offer: descriptive times (norm 13) and growth stages (norm 08).
    TfrmMaaltidEdit(ClientDataSet* norm13Cd, ClientDataSet* norm08Cd, QWidget* parent = nullptr);
    QString lsnnr() const { return m_lsnnr; }
    void setLsnnr(const QString& v);
    QString stadium1() const { return m_stadium1; }
    void setStadium1(const QString& v);
    QString stadium2() const { return m_stadium2; }
    void setStadium2(const QString& v);
    // The planned date as text in the short date format; empty when none.
    QString dato1() const { return m_dato1; }
    void setDato1(const QString& v);
    QDate dato1Date() const;
    void accept() override;

    QComboBox* cbBehtid = nullptr;
    QComboBox* luStadium1 = nullptr;
    QComboBox* luStadium2 = nullptr;
    TClearableDateEdit* dtpDato1 = nullptr;

private:
    QString m_lsnnr, m_stadium1, m_stadium2, m_dato1;
};

// What the picker takes of its opener's data module.
struct TNorm07Source {
    ClientDataSet* norm07 = nullptr; // copied whole
    QString hostaar;
    bool trialPlan = false; // the plan module's picker has the samples tab too
};

// The page the picker calls back for each parameter added.
class IMaalparmPickerOpener {
public:
    virtual ~IMaalparmPickerOpener() = default;
    // niveau: "Forsøg", "Led" or "Parcel"; false when refused (the opener told the user).
    virtual bool addMaalparmNode(const QString& lsnnr, const QString& niveau) = 0;
};

// "Tilføj måleparameter": norm table 07 on group tabs, with search and level.
class TfrmNorm07 : public QDialog {
    Q_OBJECT
public:
    TfrmNorm07(const TNorm07Source& dtm, IMaalparmPickerOpener* openedBy, QWidget* parent = nullptr);
    ~TfrmNorm07() override;
    bool editmp = false;
    QString selectedlsnnr;
    QString selectedniveau;
    void setMaaltid(const QString& name);
    // "Tilføj"/"OK" and a double click: choose the current row.
    void choose();
    int tabCount() const;
    void selectTab(int i);
    // Rows the list shows now.
    int rowCount() const;
    bool locateCode(const QString& lsnnr);

    QLineEdit* edtFind = nullptr;
    QTabBar* tabGroup = nullptr;
    QTableView* grNorm07 = nullptr;
    QRadioButton* rbForsoeg = nullptr;
    QRadioButton* rbLed = nullptr;
    QRadioButton* rbParcel = nullptr;
    QPushButton* BtnOK = nullptr;

    // What each activation of the window does: level buttons and caption by the mode, the list by
    // name, filtered to the year and the tab, on the parameter being changed; the search edit focused.
    void activated();

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TPickerActivation m_activation;
    void applyFilter();
    void onRowChanged();
    void showCurrentRow();
    void search(const QString& text);
    QString msg(const QString& key, const QString& def) const;
    std::unique_ptr<ClientDataSet> m_cd;
    IMaalparmPickerOpener* m_openedBy;
    QString m_hostaar;
    bool m_trialPlan = false;
    QString m_orderField = QStringLiteral("lsnnavn");
    QList<QChar> m_tabGroups;
    void place();
    bool m_placed = false; // its place is stored when it was shown
};

} // namespace fennaro
