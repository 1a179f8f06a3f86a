/*
 * Tests TdlCheckVersion, the dialog that offers a newer program for download. It runs against a
 * ScriptedPrompt and a shell double that ScopedServices installs. A click on the button or the
 * link opens the address through the shell service and accepts the dialog. An address that is not
 * a web address, or a shell that fails, produces one error prompt and leaves the dialog open. The
 * captions and the failure message come from the session's language strings.
 */
#include "DownloadDialog.h"
#include "TestDoubles.h"
#include "Translation.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

// Shell double whose openUrl always fails; it counts the calls so a test can prove that opening
// was attempted exactly once.
class FailingShell final : public IShellService {
public:
    int asked = 0;
    bool openUrl(const QUrl&) override
    {
        ++asked;
        return false;
    }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
    void beep() override {}
};

} // namespace

TEST(DownloadDialogTest, DownloadOpensTheWebAddressAndCloses)
{
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    // The first pass uses the Download button and the second the "#download" link, so both paths
    // must open the address and close the dialog.
    for (int viaLink = 0; viaLink < 2; ++viaLink) {
        TdlCheckVersion dlg;
        dlg.setMsg(QStringLiteral("Your version of the program is too old. Please download a new version from:"));
        dlg.setExeurl(QStringLiteral(" https://download.test/fennaro?v=2&x=1 "));
        // Spaces around the address are trimmed before it is stored.
        EXPECT_EQ(dlg.exeurl(), QStringLiteral("https://download.test/fennaro?v=2&x=1"));
        // The address is HTML-escaped in the link label: "&" appears as "&amp;".
        EXPECT_TRUE(dlg.linkLabel()->text().contains(QStringLiteral(">https://download.test/fennaro?v=2&amp;x=1<")));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("lbMessage"))->text(), dlg.msg());
        // Cancel is the default button, so pressing Enter cancels rather than downloads.
        EXPECT_TRUE(dlg.cancelButton()->isDefault());
        dlg.show();
        if (viaLink)
            emit dlg.linkLabel()->linkActivated(QStringLiteral("#download"));
        else
            dlg.downloadButton()->click();
        EXPECT_TRUE(dlg.downLoadStarted());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
    }
    // One open for each pass; the two passes used the same address.
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0], QUrl(QStringLiteral("https://download.test/fennaro?v=2&x=1")));
    // A successful download shows no message at all.
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST(DownloadDialogTest, AnAddressThatIsNotAWebAddressIsNotOpened)
{
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    // A file URL, a plain path, an smb share and an empty address must all be refused before the
    // shell is used.
    for (const char* bad : {"file:///usr/bin/xterm", "/tmp/setup.sh", "smb://server/share/setup.exe", ""}) {
        TdlCheckVersion dlg;
        dlg.setExeurl(QString::fromLatin1(bad));
        dlg.show();
        // Cleared so that only the prompt from this click is counted.
        prompt.asked.clear();
        dlg.downloadButton()->click();
        EXPECT_FALSE(dlg.downLoadStarted()) << bad;
        EXPECT_TRUE(dlg.isVisible()) << bad;
        ASSERT_EQ(prompt.asked.size(), 1) << bad;
        EXPECT_EQ(prompt.asked[0].kind, PromptKind::Error);
        // After a refusal the dialog can still be cancelled, which gives Rejected.
        dlg.cancelButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST(DownloadDialogTest, AShellFailureKeepsTheDialogOpen)
{
    ScriptedPrompt prompt;
    FailingShell shell;
    ScopedServices services(&prompt, &shell);
    TdlCheckVersion dlg;
    dlg.setExeurl(QStringLiteral("http://download.test/"));
    dlg.show();
    dlg.downloadButton()->click();
    // The shell was tried exactly once, so the failure comes from the shell and not from the
    // address check.
    EXPECT_EQ(shell.asked, 1);
    EXPECT_FALSE(dlg.downLoadStarted());
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(prompt.asked.size(), 1);
    // With no language strings loaded, the built-in English text is used.
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Error: Could not start your Internet Explorer"));
    dlg.cancelButton()->click();
    EXPECT_FALSE(dlg.isVisible());
}

// The dialog's buttons and its refusal speak the session's language.
TEST(DownloadDialogTest, ButtonsAndRefusalSpeakTheSessionsLanguage)
{
    // Strings are keyed by form name and component name, such as "btnDownload.caption" under
    // "dlCheckVersion".
    TTranslator::instance().setLanguageStrings(
        {{QStringLiteral("dlCheckVersion"), QStringLiteral("btnDownload.caption"), QStringLiteral("Ladda ned")},
         {QStringLiteral("dlCheckVersion"), QStringLiteral("OKBtn.caption"), QStringLiteral("Avbryt")},
         {QStringLiteral("dlCheckVersion"), QStringLiteral("string.browserStartFejl"),
          QStringLiteral("Fel: Webbläsaren kunde inte startas.")}});
    // Unloads the strings when the test ends, so later tests see the built-in texts.
    const auto unload = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    ScriptedPrompt prompt;
    FailingShell shell;
    ScopedServices services(&prompt, &shell);
    TdlCheckVersion dlg;
    // The captions are translated when the dialog is constructed, before it is shown.
    EXPECT_EQ(dlg.downloadButton()->text(), QStringLiteral("Ladda ned"));
    EXPECT_EQ(dlg.cancelButton()->text(), QStringLiteral("Avbryt"));
    dlg.setExeurl(QStringLiteral("http://download.test/"));
    dlg.show();
    dlg.downloadButton()->click();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Fel: Webbläsaren kunde inte startas."));
    dlg.cancelButton()->click();
}
