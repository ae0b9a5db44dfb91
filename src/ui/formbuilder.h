#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;

// The forms' controls at the pixel positions of their fixed layouts. Texts given here are the
// English defaults; the language files replace them by name.
namespace form
{

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
QPushButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& caption);
QLineEdit* LineEdit(QWidget* parent, const char* name, QRect geometry, const QString& text);
QSlider* TrackBar(QWidget* parent, const char* name, QRect geometry, int position);
QCheckBox* CheckBox(QWidget* parent, const char* name, QRect geometry, const QString& caption);
QGroupBox* GroupBox(QWidget* parent, const char* name, QRect geometry, const QString& title);
QProgressBar* ProgressBar(QWidget* parent, const char* name, QRect geometry, int maximum);
QComboBox* DropDown(QWidget* parent, const char* name, QRect geometry);

// A caption as it reads: "&Zero" is "Zero", "R&&D" is "R&D".
QString WithoutAccessKey(QString caption);

} // namespace form
