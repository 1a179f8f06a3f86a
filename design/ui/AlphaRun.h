#pragma once
// Produces an alpha design with the design library behind a wait window: the
// library searches for up to F1 / 4 seconds per call, so the search runs on a
// worker thread while the wait window shows the estimate and the progress.
// Shared by the design wizard and the plan design preview.

#include <QString>

class QWidget;

namespace fennaro {

class TParcList;

// The estimated run time in whole seconds: stageTime minutes per library call, one
// call per combination of the levels of factors 2 to 4 (halves to the even neighbour).
long alphaEstimateSeconds(const TParcList& list);

// Makes the list's design; the library's listing goes to its default log file,
// which is emptied first. title is the wait window's title; texts of the labels
// come from module. Errors of the search pass on; the wait window always goes.
void runAlphaWithWait(QWidget* parent, TParcList& list, const QString& title, const QString& module);

} // namespace fennaro
