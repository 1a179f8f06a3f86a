#pragma once
// A right-click on a browser engine's page just made (loaded, or made anew by a reload), as a person
// makes it. The engine takes no input until the page has drawn its first frames, so the click comes
// after two of the page's animation frames; and it is made again, a few times at most, when the page
// did not see it, as a person clicks again where nothing happened.

#include "Patience.h"

#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace fennaro::testing {

// Runs a script in the page and gives its answer (an invalid value where none came).
using PageScript = std::function<QVariant(const QString&)>;

// Counts the page's context-menu events in window.rightClicks (seen before any of the page's own
// handlers can stop them) and right-clicks target at `at` until the page has counted one. The number
// of clicks made; 0 when the page drew no frame or none of the clicks reached it.
inline int rightClickUntilThePageSees(QWidget* target, QPoint at, const PageScript& js, int tries = 5)
{
    const bool set = js(QStringLiteral("window.rightClicks = 0; window.framesDrawn = 0;"
                                       "document.addEventListener('contextmenu', function() {"
                                       "  window.rightClicks++; }, true);"
                                       "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                                       "  window.framesDrawn = 2; }); }); true"))
                         .toBool();
    if (!set || !patientWait([&js] { return js(QStringLiteral("window.framesDrawn")).toInt() == 2; }, 20000)) return 0;
    for (int clicks = 1; clicks <= tries; ++clicks) {
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
        if (patientWait([&js] { return js(QStringLiteral("window.rightClicks")).toInt() > 0; }, 2000)) return clicks;
    }
    return 0;
}

} // namespace fennaro::testing
