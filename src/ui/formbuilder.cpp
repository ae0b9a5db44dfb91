#include "formbuilder.h"

#include "valuebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cctype>

namespace form
{

namespace
{

// Returns the control with its own type, so callers can go on to set what is special to it.
template <typename Control> Control* Place(Control* control, const char* name, QRect geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

} // namespace

void KeepFirstColumn(QLabel& label)
{
    // At a fractional scale (120, 144 DPI) a widget's clip falls on a fractional place, and text
    // drawn from its very edge may lose its first pixel column ("Live" as "_ive"). One pixel
    // inside keeps it; a frame indents the text already.
    if (label.frameWidth() == 0)
        label.setIndent(1);
}

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& caption)
{
    auto* label = Place(new QLabel(caption, parent), name, geometry);
    label->setTextFormat(Qt::PlainText); // what the board and the files say, never markup
    KeepFirstColumn(*label);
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
    // The range comes first, as setValue() clamps to the current one: with QSlider's default of 0
    // to 99, a position of 200 would become 99.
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
    auto* bar = Place(new ValueBar(parent), name, geometry);
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QComboBox* DropDown(QWidget* parent, const char* name, QRect geometry, bool editable)
{
    auto* box = Place(new QComboBox(parent), name, geometry);
    // An edit field takes its place in the focus chain as it is made.
    box->setEditable(editable);
    return box;
}

QListWidget* List(QWidget* parent, const char* name, QRect geometry)
{
    auto* list = Place(new QListWidget(parent), name, geometry);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // A line longer than the list (a /dev/serial/by-id/ path) wraps rather than hides its end.
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    // Lays the items out again when the list is resized, so the wrapping follows the new width.
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

bool Wordless(std::string_view caption)
{
    // True for "<<<" and also for an empty caption; false for "Step 1". The cast is needed because
    // isalnum() is undefined for negative values other than EOF.
    return std::none_of(caption.begin(), caption.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Each kind uses only some of the arguments: value is a bar's maximum or a track bar's position,
// and caption is an edit box's first text. The rest are ignored.
QWidget* Create(Kind kind, QWidget* parent, const char* name, QRect geometry, const char* caption,
                const char* hint, int value, Qt::Alignment alignment, bool editable)
{
    switch (kind) {
    case Kind::Image: {
        auto* image = Label(parent, name, geometry);
        image->setScaledContents(true);
        return image;
    }
    case Kind::Group:
        return GroupBox(parent, name, geometry, caption);
    case Kind::Bar:
        return ProgressBar(parent, name, geometry, value);
    case Kind::Text: {
        auto* text = Label(parent, name, geometry, caption);
        // No flags means the row did not ask for an alignment, and the label keeps its default.
        if (alignment)
            text->setAlignment(alignment);
        return text;
    }
    case Kind::Button: {
        auto* button = Button(parent, name, geometry, caption);
        // An empty hint means none. The pointer is read here, so it must not be null.
        if (*hint) {
            button->setToolTip(hint);
            // A screen reader says the caption, as it is seen, and the hint as its description;
            // "<<<" says nothing, so a step button is named by its hint.
            if (Wordless(caption))
                button->setAccessibleName(hint);
            else
                button->setAccessibleDescription(hint);
        }
        return button;
    }
    case Kind::Edit:
        return LineEdit(parent, name, geometry, caption);
    case Kind::TrackBar:
        return TrackBar(parent, name, geometry, value);
    case Kind::CheckBox:
        return CheckBox(parent, name, geometry, caption);
    case Kind::DropDown:
        return DropDown(parent, name, geometry, editable);
    case Kind::List:
        return List(parent, name, geometry);
    }
    return nullptr;
}

QObject* FindObject(const QObject* root, const char* name)
{
    QList<QObject*> found = root->findChildren<QObject*>(name);
    // findChildren() searches all levels below the root but leaves out the root itself, so a form
    // looked up by its own name is added by hand.
    if (root->objectName() == QLatin1String(name))
        found.prepend(const_cast<QObject*>(root));
    // Two matches are refused as well as none, since taking the first would depend on the order of
    // creation. qFatal() does not return, so front() has an element.
    if (found.size() != 1)
        qFatal("%lld objects named %s", static_cast<long long>(found.size()), name);
    return found.front();
}

QString WithoutAccessKey(QString caption)
{
    // Doubled ampersands are set aside as U+0001 while the single ones are removed, then put back
    // as one: "R&&D" ends as "R&D". Removing all of them at once would give "RD".
    return caption.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), '&');
}

} // namespace form
