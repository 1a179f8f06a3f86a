#pragma once
// Translates a window or frame by the names of what it holds, and in harvest
// mode records its design texts. The module is the window's objectName unless
// the caller gives another; a component's keys are its objectName followed by
// ".caption", ".hint", ".text" or ".items[i]".
//
// Kinds of component and the Qt class each is:
//   label                  QLabel (not a data label: one with the property kDataLabel set shows a
//                          stored value, as a grid cell does, and has no text of its own)
//   memo                   QPlainTextEdit
//   group box              QGroupBox (not a RadioGroup)
//   radio button           QRadioButton
//   check box              QCheckBox
//   tab sheet              a page of a QTabWidget (caption = tab text, hint = tab tool tip)
//   menu item              QMenu (caption = title, hint = tool tip of its menu action)
//   radio group            fennaro::RadioGroup
//   combo box              QComboBox
//   tool button            QToolButton on a QToolBar
//   standard data grid     fennaro::TDBGrid
//   grouped data grid      fennaro::TwwDBGrid (translated by translateWWGrid[s])
//   button                 QPushButton
//   speed button           QToolButton anywhere else
//   action                 QAction (not a separator, not the action of a QMenu)
// A fennaro::TFrame inside the window, and any other window, translates itself.

#include <QString>

class QWidget;

namespace fennaro {

class TwwDBGrid;

// The property that marks a label showing a stored value (a count, a number): never translated.
inline constexpr char kDataLabel[] = "fennaroDataLabel";

void translateForm(QWidget* f, const QString& alternativeName = QString(), bool translateCombo = true);
void translateWWGrid(const QString& formname, TwwDBGrid* gr);
void translateWWGrids(QWidget* f, const QString& alternativeName = QString());

// Harvest: records the current texts through addTransLation.
void getTranslationForm(QWidget* f, const QString& alternativeName = QString());
void getTranslationWWGrid(const QString& formname, TwwDBGrid* gr);

// Harvest, translate, then translate the grouped grids: what every window does at creation.
void translateNewWindow(QWidget* f, const QString& alternativeName = QString(), bool translateCombo = true);

} // namespace fennaro
