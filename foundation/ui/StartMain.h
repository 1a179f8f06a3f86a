#pragma once
// The launcher (the program's main window) and the about box. The launcher
// starts the module windows (trial register, trial plan, norm editor), counts
// them, switches the language of the whole program, and ends the program when
// the last module window has closed.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace fennaro {

class TdtmCommon;

// A module window as the launcher needs it: freed when closed, counted off
// when destroyed, ends the wait window when shown. canClose() false keeps it
// open (a save that failed).
class TModuleWindow : public QMainWindow {
    Q_OBJECT
public:
    // name: "frmMain", "frmTpMain" or "frmNormEdit".
    explicit TModuleWindow(const QString& name, QWidget* parent = nullptr);
    ~TModuleWindow() override;

    // Tests and modules: asked before the window closes.
    std::function<bool()> closeQuery;

protected:
    virtual bool canClose() { return closeQuery ? closeQuery() : true; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The module windows until their modules exist: an empty window with the
// language menu and "Vælg modul".
class TfrmModulePlaceholder : public TModuleWindow {
    Q_OBJECT
public:
    TfrmModulePlaceholder(const QString& name, const QString& heading, QWidget* parent = nullptr);
    QLabel* lblHeading() const { return m_heading; }

private:
    QLabel* m_heading;
};

class TfrmStartMain : public QMainWindow {
    Q_OBJECT
public:
    using ModuleFactory = std::function<TModuleWindow*()>;

    explicit TfrmStartMain(TdtmCommon* dm, QWidget* parent = nullptr);
    ~TfrmStartMain() override;

    // The factory of a module window by its name ("frmMain", "frmTpMain",
    // "frmNormEdit"); placeholders until the modules set their own.
    void setModuleFactory(const QString& name, ModuleFactory factory);
    TModuleWindow* moduleWindow(const QString& name) const;

    int childFormCount() const { return FchildFormCount; }
    QString startModule() const { return FstartModule; }
    void setStartModule(const QString& name) { FstartModule = name; }
    QString AppdataFolder() const { return FAppdataFolder; }
    bool formEndClicked() const { return m_formEndClicked; }

    // Every module window calls it when destroyed.
    void removeChildForm(QWidget* frm);
    void setLanguageExecute();
    void setLanguage(int imageIndex);
    void initLanguage(int imageId);
    void log(const QString& s);
    // The user's name and trial unit in the bottom panel (and the id log).
    void writeUserInformation();

    QAction* acStartPcvl = nullptr;
    QAction* acStartPcQv = nullptr;
    QAction* acForsoegAdmin = nullptr;
    QAction* acEditNorm = nullptr;
    QAction* AcSelectLanguage = nullptr;
    QAction* acVersion = nullptr;
    QAction* acExit = nullptr;
    QAction* acFsIntenet = nullptr;
    QAction* acShow = nullptr;
    QMenu* popLanguages = nullptr;
    QLabel* pnUser = nullptr;
    QLabel* pnTvk = nullptr;
    QPlainTextEdit* meLog = nullptr;

    // Hidden while a module runs, shown again where it was, inside the screen.
    void setVisible(bool visible) override;

signals:
    // The launcher has closed: the program ends.
    void launcherClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    // Without "showid": one size, wide enough for its texts and its whole title as the frame shows it.
    void fixLauncherSize();
    void setLanguageMenu();
    void startModuleWindow(const QString& name, QAction* action, bool* guard, const QString& messageKey);
    // Closes the module windows; false when one refused.
    bool closeModuleWindows();
    // Ends the dialogs whose event loops run over a module window; true when there were any.
    bool endModuleDialogs();
    void retranslate();
    QString translation(const QString& key, const QString& def) const;
    void onStartTimer();

    TdtmCommon* m_dm;
    std::map<QString, ModuleFactory> m_factories;
    std::map<QString, QPointer<TModuleWindow>> m_windows;
    int FchildFormCount = 0;
    QString FstartModule;
    QString FAppdataFolder;
    bool pcvlStarting = false;
    bool pcqvStarting = false;
    bool normStarting = false;
    bool m_formEndClicked = false;
    bool m_switchingLanguage = false;
    bool m_closed = false;
    QTimer* tmCloseForm = nullptr;
    QTimer* tmStart = nullptr;
    QLabel* lblModul = nullptr;
    QRect m_shownAt; // where it was (its frame) when it was last hidden
};

extern TfrmStartMain* frmStartMain;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(TdtmCommon* dm, QWidget* parent = nullptr);
    QLabel* lblVersion = nullptr;
    QLabel* lblLoginName = nullptr;
    QLabel* lblLoginRole = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace fennaro
