#include "formbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace form
{

namespace
{

template <typename Control> Control* Place(Control* control, const char* name, QRect geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

} // namespace

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    auto* label = Place(new QLabel(caption, parent), name, geometry);
    label->setTextFormat(Qt::PlainText); // what the board and the files say, never markup
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    return Place(new QPushButton(caption, parent), name, geometry);
}

QLineEdit* LineEdit(QWidget* parent, const char* name, QRect geometry, const QString& text)
{
    return Place(new QLineEdit(text, parent), name, geometry);
}

QSlider* TrackBar(QWidget* parent, const char* name, QRect geometry, int position)
{
    auto* slider = Place(new QSlider(Qt::Horizontal, parent), name, geometry);
    slider->setRange(0, 255);
    slider->setValue(position);
    slider->setPageStep(16);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    return Place(new QCheckBox(caption, parent), name, geometry);
}

QGroupBox* GroupBox(QWidget* parent, const char* name, QRect geometry, const QString& title)
{
    return Place(new QGroupBox(title, parent), name, geometry);
}

QProgressBar* ProgressBar(QWidget* parent, const char* name, QRect geometry, int maximum)
{
    auto* bar = Place(new QProgressBar(parent), name, geometry);
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QComboBox* DropDown(QWidget* parent, const char* name, QRect geometry)
{
    auto* box = Place(new QComboBox(parent), name, geometry);
    box->setEditable(false);
    return box;
}

QString WithoutAccessKey(QString caption)
{
    return caption.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), '&');
}

} // namespace form
