// Precompiled for every test on the shared test main: GoogleTest, the widgets
// and the Qt Core and SQL headers most tests include. Not QTest: it reads
// QT_TESTCASE_BUILDDIR, which Qt sets per test folder.
#include "WidgetsPch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
