#pragma once
// The program's browser window as the non-visual code sees it: the reports
// facade, the help viewer and the login address it and show it. The window
// itself (TfrmPrintBrowser) lives in the web library.

#include <QString>

namespace fennaro {

class IPrintBrowser {
public:
    virtual ~IPrintBrowser() = default;

    virtual QString url() const = 0;
    // Trims the address, hides the page behind the splash and loads it (or
    // reloads it when the window shows that address already). An address that
    // is not http or https is refused with a message: false.
    virtual bool setUrl(const QString& value) = 0;
    virtual void ResetToSplash() = 0;
    // Marks the window as a help window and sets its state to normal.
    virtual void UseForHelp() = 0;
    // Shows the button bar and the progress bar.
    virtual void UseForReport() = 0;
    // Shows the window modally; returns when the user closes it.
    virtual void ShowModal() = 0;
    // The same, titled as the page it shows (a page of the launcher's start menu).
    virtual void ShowModalTitled(const QString& /*title*/) { ShowModal(); }
    // Shows the window beside the others.
    virtual void Show() = 0;
    // Shows help pages beside the others: the window is titled as the help of the module asking.
    virtual void ShowHelp() { Show(); }
};

// Shows a help address in the help window.
class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    virtual void ShowHelpUrl(const QString& aUrl) = 0;
};

class THelpViewer final : public IHelpViewer {
public:
    explicit THelpViewer(IPrintBrowser* helpPrintBrowserForm) : WHelpPrintBrowserForm(helpPrintBrowserForm) {}
    void ShowHelpUrl(const QString& aUrl) override;

private:
    IPrintBrowser* WHelpPrintBrowserForm; // not owned
};

// Shows the help page of a topic in the help window: the server names the page's
// address (in the session's language); a topic without one is said so.
void showHelpTopic(const QString& topic);

} // namespace fennaro
