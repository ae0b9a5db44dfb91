#pragma once

#include "addedtexts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QString>

#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;

// The forms' controls at the pixel positions of their fixed layouts, built from rows of data.
// Texts given here are the English defaults; the language files replace them by key.
namespace form
{

enum class Kind { Image, Group, Bar, Text, Button, Edit, TrackBar, CheckBox, DropDown, List };

// One control of a form. Fields a row leaves out are empty.
template <typename Form> struct Control {
    Kind kind = Kind::Text;
    const char* name = "";
    const char* parent = ""; // a group box of the same form; empty: the form's client area
    QRect geometry{};
    // An image's place when either logo is missing: across both.
    QRect geometryAlone{};
    const char* caption = "";
    const char* captionKey = nullptr; // the language file's key for the caption
    const char* hint = "";
    const char* hintKey = nullptr;
    // What a screen reader says for want of a caption of its own, or besides it.
    AddedText spokenName{};
    AddedText spokenDescription{};
    void (Form::*handler)() = nullptr; // clicked, toggled, or Enter in an edit box
    int value = 0;                     // a track bar's position, a bar's maximum
    Qt::Alignment alignment = {};      // a text's, when not the default
    int tab = 0;                       // place in the tab order; 0 when not reached by Tab
    bool engineering = false;          // shown in debug mode only
    bool editable = false;             // a drop-down list that takes typed text
};

// Where a language file's key goes: a property of a named object.
struct LocalText {
    const char* key;
    const char* object;
    const char* property;
};

// A caption without a letter or a digit: the step buttons' arrows. A screen reader is given the
// hint as its name instead.
bool Wordless(std::string_view caption);

QWidget* Create(Kind kind, QWidget* parent, const char* name, QRect geometry, const char* caption,
                const char* hint, int value, Qt::Alignment alignment, bool editable);
// The control of a row, its handler connected to the form.
template <typename Form> QWidget* Create(const Control<Form>& row, QWidget* parent, Form* form)
{
    QWidget* control = Create(row.kind, parent, row.name, row.geometry, row.caption, row.hint,
                              row.value, row.alignment, row.editable);
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && row.handler) {
        if (row.kind == Kind::CheckBox)
            QObject::connect(button, &QAbstractButton::toggled, form, row.handler);
        else
            QObject::connect(button, &QAbstractButton::clicked, form, row.handler);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && row.handler)
        QObject::connect(edit, &QLineEdit::returnPressed, form, row.handler);
    return control;
}

// The texts of a row that the language file replaces, appended to `texts`.
template <typename Form> void AddTexts(const Control<Form>& row, std::vector<LocalText>& texts)
{
    if (row.captionKey)
        texts.push_back({row.captionKey, row.name, row.kind == Kind::Group ? "title" : "text"});
    if (row.hintKey) {
        texts.push_back({row.hintKey, row.name, "toolTip"});
        texts.push_back({row.hintKey, row.name,
                         Wordless(row.caption) ? "accessibleName" : "accessibleDescription"});
    }
    if (row.spokenName.key)
        texts.push_back({row.spokenName.key, row.name, "accessibleName"});
    if (row.spokenDescription.key)
        texts.push_back({row.spokenDescription.key, row.name, "accessibleDescription"});
}

// The one object of that name under `root`; a name that none carries, or more than one, is a
// mistake in a form's rows and ends the program.
QObject* FindObject(const QObject* root, const char* name);
template <typename T> T* Find(const QObject* root, const char* name)
{
    T* found = qobject_cast<T*>(FindObject(root, name));
    if (!found)
        qFatal("%s is no %s", name, T::staticMetaObject.className());
    return found;
}

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
// A text label's caption starts a pixel inside its edge, where a fractional scale cannot cut it.
void KeepFirstColumn(QLabel& label);
QPushButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& caption);
QLineEdit* LineEdit(QWidget* parent, const char* name, QRect geometry, const QString& text);
QSlider* TrackBar(QWidget* parent, const char* name, QRect geometry, int position);
QCheckBox* CheckBox(QWidget* parent, const char* name, QRect geometry, const QString& caption);
QGroupBox* GroupBox(QWidget* parent, const char* name, QRect geometry, const QString& title);
QProgressBar* ProgressBar(QWidget* parent, const char* name, QRect geometry, int maximum);
QComboBox* DropDown(QWidget* parent, const char* name, QRect geometry, bool editable);
// Lines to read, one item each, so that a screen reader reads them one by one.
QListWidget* List(QWidget* parent, const char* name, QRect geometry);

// A caption as it reads: "&Zero" is "Zero", "R&&D" is "R&D".
QString WithoutAccessKey(QString caption);

} // namespace form
