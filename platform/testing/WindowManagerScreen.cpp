#include "WindowManagerScreen.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fennaro::testing {
namespace {

struct WmScreenProcesses {
    pid_t xvfb = 0;
    pid_t openbox = 0;
    bool running = false;
    ~WmScreenProcesses()
    {
        for (pid_t p : {openbox, xvfb})
            if (p > 0) {
                ::kill(p, SIGTERM);
                ::waitpid(p, nullptr, 0);
            }
    }
};

WmScreenProcesses& wmScreenProcesses()
{
    static WmScreenProcesses p;
    return p;
}

pid_t wmScreenSpawn(const std::string& program, const std::vector<std::string>& args,
                    const std::string& display = std::string())
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setsid();
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    // Its messages are not the test's.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Waits (a generous bound: a busy machine) until ready() or the process has ended.
template <typename Ready> bool wmScreenWaitFor(pid_t pid, Ready ready)
{
    for (int i = 0; i < 600; ++i) { // 30 s
        if (ready()) return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        const timespec t{0, 50'000'000};
        ::nanosleep(&t, nullptr);
    }
    return false;
}

// The X screen's graphics driver (Mesa's *_dri.so or libgallium) keeps heap blocks for the life of
// the library. Qt closes the display when the application ends and the driver is unloaded with
// it, so the leak checker of a sanitized run would count those blocks as the program's leaks. The
// driver is kept loaded to the process's end instead, as it is in a program that never closes its
// display.
int wmScreenPinDriver(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
        ::dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

class WmScreenDriverPin final : public ::testing::Environment {
public:
    void TearDown() override { ::dl_iterate_phdr(wmScreenPinDriver, nullptr); }
};

} // namespace

bool startWindowManagerScreen()
{
    WmScreenProcesses& p = wmScreenProcesses();
    if (p.running) return true;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) return false;
    // A display number no other screen of the machine has.
    int number = 0;
    for (int n = 140 + int(::getpid() % 200); n < 1000; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        number = n;
        break;
    }
    if (number == 0) return false;
    const std::string display = ":" + std::to_string(number);
    p.xvfb = wmScreenSpawn(xvfb.toStdString(), {display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    if (!wmScreenWaitFor(p.xvfb, [&] { return QFile::exists(socket); })) return false;
    // openbox runs its start-up command once it manages the screen.
    const QString ready = QDir::temp().filePath(QStringLiteral("fennaro-openbox-%1.ready").arg(::getpid()));
    QFile::remove(ready);
    p.openbox = wmScreenSpawn(openbox.toStdString(), {"--startup", "touch " + ready.toStdString()}, display);
    if (!wmScreenWaitFor(p.openbox, [&] { return QFile::exists(ready); })) return false;
    QFile::remove(ready);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // After the last test, before the application ends and closes the display.
    ::testing::AddGlobalTestEnvironment(new WmScreenDriverPin);
    p.running = true;
    return true;
}

bool onWindowManagerScreen()
{
    return wmScreenProcesses().running;
}

} // namespace fennaro::testing
