#pragma once
// Page 7, "Ugeplan": the field work of the unit week by week. Sub-page 0 plans
// the activities of the current trial, sub-page 1 lists one ISO week of the
// unit's activities (moved between planned and done and between weeks), sub-page
// 2 gives an overview of all trials by week. Also the activity picker and the
// print settings of the overview.

#include "RegisterFrame.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSplitter;
class QStandardItemModel;
class QTabBar;
class QTabWidget;
class QTableView;

namespace fennaro {

class RadioGroup;
class TFieldGrid;
class TFrozenColumnsView;
struct TFieldColumn;
namespace dataset {
class ClientDataSet;
}

class TframeUgeplan : public TRegisterFrame {
    Q_OBJECT
public:
    TframeUgeplan(TfrmMain* host, QWidget* parent = nullptr);
    ~TframeUgeplan() override;
    void DoDestroy() override;

    void initFrame() override { initFrame(true); }
    void initFrame(bool updateActivities);
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QString clipboardText() override;
    QString getPrintParm() override;
    QMenu* editMenuSource() override;

    void addAktivitet();
    void deleteAktivitet();
    void setEgenTekst();
    void changeShownAktivitet(bool move, const std::function<void(dataset::ClientDataSet&)>& change);
    void moveAktivitetStatus(const QString& newStatus);
    void moveAktivitetWeeks(int weeks);
    void setActionEnabledDisabled();

    // The shown week: a moment inside it, its ISO week and ISO week-year.
    void SetcurDate(const QDateTime& d);
    QDateTime curDate() const { return FcurDate; }
    int uge() const { return Fuge; }
    int aar() const { return Faar; }
    void nextWeek(int dir);
    void nextYear(int dir);
    bool activityEditable(int viewRow, const QString& field) const;

    QTabWidget* pgcUgePlan = nullptr;
    TFieldGrid* grAktivitet = nullptr;
    TFieldGrid* grMaalparmAktivitet = nullptr;
    TFieldGrid* grForsbehAktivitet = nullptr;
    QLabel* lbAfgroedeTidlighed = nullptr;
    TFieldGrid* grUgeplan = nullptr;
    QLineEdit* eduge = nullptr;
    QLineEdit* edAar = nullptr;
    QLabel* lblUgeStr = nullptr;
    RadioGroup* rgStatus = nullptr;
    RadioGroup* rgGrupper = nullptr;
    QTabBar* pgcOpdeling = nullptr;
    TFrozenColumnsView* grTotalOversigt = nullptr; // Nr, Plannr, Lbnr and Titel stay in place
    QLabel* debugAktivitetID = nullptr;            // the current activity's id, with "showid"
    RadioGroup* rgStatusTotal = nullptr;
    RadioGroup* rgGrupperTotal = nullptr;
    QTabBar* pgcOpdelingTotal = nullptr;
    QCheckBox *cbEgetNr = nullptr, *cbPlannr = nullptr, *cbLbnr = nullptr, *cbTitel = nullptr;
    QStandardItemModel* totalModel() const { return m_total; }
    // The ready-made own texts offered in the activity grid.
    QStringList aktivitetTekster() const { return m_aktivitetTekster; }

private:
    bool m_destroyed = false;
    QString text(const QString& key, const QString& def) const;
    QList<std::pair<QString, QString>> messageTexts() const override;
    void build();
    void buildAktivitet(QWidget* tab);
    TFieldColumn ownText();
    TFieldColumn statusCol();
    void updateAktivitetTekster();
    void buildUgeplan(QWidget* tab);
    void buildOversigt(QWidget* tab);
    void subPageChanged(int index);
    void updateUgePlan();
    void filterUgePlan();
    void buildSplitTabs(QTabBar* tabs, int split, bool total, bool keepTab = false);
    int splitTag(QTabBar* tabs) const;
    void createTotalOversigt();
    void setTotalColumnsVisible();
    void sortTotal();
    void showWeek();
    void showDetails();
    void showAktivitetId();
    QString statusText(const QString& code) const;
    void fillStatusList();
    void sortAktivitet(int column);
    int subPage() const;
    QString FsortFieldName, FsortUgeplanFieldName;
    int FsortTotalColumn = 1; // the plan number until a title is clicked
    int Fuge = 0, Faar = 0;
    QDateTime FcurDate;
    bool FnotDoneTestet = false;
    int m_shownSub = 0;
    bool m_subGuard = false;
    QString f_Nr, f_Plannr, f_Lbnr, f_Titel, f_Uge;
    std::unique_ptr<dataset::ClientDataSet> m_statusList;
    QStandardItemModel* m_total = nullptr;
    QStringList m_aktivitetTekster;
};

// The time of a new own activity: a descriptive time of norm 13, or a text of one's own.
class TfrmNorm13 : public QDialog {
    Q_OBJECT
public:
    TfrmNorm13(dataset::ClientDataSet* list, QWidget* parent = nullptr);
    ~TfrmNorm13() override;

    QString mtbet() const { return m_mtbet; }
    void setMtbet(const QString& v);
    QString mtbetnr;
    void setEditmt(bool v) { m_editmt = v; }
    void setWinTitle(const QString& t);
    void accept() override;
    void setOwnText(bool own);

    QRadioButton* btnSearch = nullptr;
    QRadioButton* btnEnteryourself = nullptr;
    QLabel* lblFind = nullptr;
    QLineEdit* edtFind = nullptr;
    TFieldGrid* grNorm13 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    dataset::ClientDataSet* m_list;
    QString m_mtbet, m_title;
    bool m_editmt = false;
};

// "Vælg parametre": the start week and the shown parts of the printed overview.
class TdlSelectWeek : public QDialog {
    Q_OBJECT
public:
    explicit TdlSelectWeek(QWidget* parent = nullptr);
    void setHostaar(int hostaar);
    void setYear(int year);
    void setWeek(int week);
    int year() const;
    int week() const;
    void accept() override;
    bool showMaaltid = true, showMtbet = true, showTekst = true, showColor = true;

    QSlider* tbWeek = nullptr;
    QComboBox* cbYear = nullptr;
    QLabel* lblWeek = nullptr;
    QCheckBox *cbMaaltid = nullptr, *cbMtbet = nullptr, *cbEgenTekst = nullptr, *cbColor = nullptr;
};

} // namespace fennaro
