/*
 * Turns the rows of the form tables into live widgets and keeps pointers to the ones the window
 * goes on using. Widgets are tied to rows by object name: each is created from a row, and the
 * pointers are then fetched by that same name. The steps depend on one another: the panes come
 * first because they make the client panel that the controls sit in, then the controls, then the
 * menus, whose last step describes buttons that must already exist. The pictures also need the
 * controls, as they go into two of their labels. Texts start in English.
 */
#include "mainwindow.h"

#include "appearance.h"
#include "datafiles.h"
#include "elidinglabel.h"
#include "formbuilder.h"
#include "localisation.h"
#include "logpane.h"
#include "mainwindowform.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

// The window built from its form's rows (mainwindowform.cpp): panes, controls, status bar, menus
// and pictures. mainwindow.cpp holds the handlers and what they show.

using namespace mainform;

// Looks a child up by its object name, so it serves only after the widget or action has been
// created and named. The names asked for here must match the rows' names exactly.
template <typename T> T* TfrmBrenvo::control(const char* name) const
{
    return form::Find<T>(this, name);
}

void TfrmBrenvo::buildPanes()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlClient = new QWidget(central);
    pnlClient->setObjectName("pnlClient");
    pnlRight = new QWidget(central);
    pnlRight->setObjectName("pnlRight");
    pnlRight->setFixedWidth(RightPanelWidth);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(pnlRight);
    setCentralWidget(central);

    auto* rightLayout = new QVBoxLayout(pnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    for (const Pane& row : Panes) {
        auto* pane = new LogPane(pnlRight, row.name, LogPaneLines, row.readOnly);
        pane->setAccessibleName(row.spokenName.english);
        if (row.height > 0)
            pane->setFixedHeight(row.height);
        // A pane with a height keeps it and gets stretch 0; one with height 0 gets stretch 1 and
        // so takes the space left over.
        rightLayout->addWidget(pane, row.height > 0 ? 0 : 1);
    }
    mProtocol = control<LogPane>("mProtocol");
    mDebug = control<LogPane>("mDebug");

    pmDebug = new QMenu(this);
    pmDebug->setObjectName(PopupMenu);
    for (const MenuItem& item : MenuItems) {
        // Compared as a string_view because comparing two char pointers would test their
        // addresses, not their text.
        if (std::string_view(item.menu) != PopupMenu)
            continue;
        QAction* action = pmDebug->addAction(item.caption, this, item.handler);
        action->setObjectName(item.name);
        action->setShortcut(QKeySequence(item.keys));
        action->setShortcutContext(Qt::WidgetShortcut); // the menu item's Ctrl+D does the same
    }
    for (LogPane* pane : {mProtocol, mDebug}) {
        // The signal gives a position inside the pane, while popup() wants screen coordinates,
        // hence mapToGlobal. The pane is captured by value because the loop variable is gone when
        // the signal arrives.
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& at) { pmDebug->popup(pane->mapToGlobal(at)); });
    }
}

void TfrmBrenvo::buildControls()
{
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const Control& row : Controls) {
        // An empty parent name means the client panel. The name must not be null, since its first
        // character is read, and a row that names a parent must come after that parent's row,
        // which has to exist to be found.
        QWidget* parent = *row.parent ? control<QWidget>(row.parent) : pnlClient;
        QWidget* widget = form::Create(row, parent, this);
        if (row.tab > 0)
            tabOrder.emplace_back(row.tab, widget);
        if (row.engineering)
            m_engineeringControls.push_back(widget);
    }
    // Sorted by tab number, then linked pairwise: rows with tabs 3, 1, 2 give the links 1 to 2 and
    // 2 to 3. Rows with tab 0 are left out of this chain. Tab numbers should be unique, as equal
    // ones would be ordered by widget address.
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    ITarvic = control<QLabel>("ITarvic");
    IZolva = control<QLabel>("IZolva");
    pbBaseSignal = control<QProgressBar>("pbBaseSignal");
    pbTemperature = control<QProgressBar>("pbTemperature");
    stBase = control<QLabel>("stBase");
    stTemp = control<QLabel>("stTemp");
    edtTextToSend = control<QLineEdit>("edtTextToSend");
    edtSimulation = control<QLineEdit>("edtSimulation");
    tbFelso = control<QSlider>("tbFelso");
    tbAlso = control<QSlider>("tbAlso");
    cbSorozat = control<QCheckBox>("cbSorozat");
    // Typing a command is a deliberate act: the box is clicked, never tabbed into.
    edtTextToSend->setFocusPolicy(Qt::ClickFocus);
    // Its label is its name.
    control<QLabel>("stTextToSend")->setBuddy(edtTextToSend);
    for (const Control& row : Controls) {
        if (row.spokenName.key)
            control<QWidget>(row.name)->setAccessibleName(row.spokenName.english);
        if (row.spokenDescription.key)
            control<QWidget>(row.name)->setAccessibleDescription(row.spokenDescription.english);
    }
}

void TfrmBrenvo::buildStatusBar()
{
    statusBar()->setObjectName("sbStatus");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(StatusBarHeight);
    // The table may have at most four rows, the size of m_panels, and their order gives the index
    // that statusPanel() takes.
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        const Panel& row = Panels[i];
        // Shortened where it does not fit, never cut mid-character (the firmware date in the
        // normal window). The port's name differs from others in its end (COM12,
        // /dev/ttyUSB1): it keeps that.
        QLabel* panel = new ElidingLabel(i == 0 ? Qt::ElideLeft : Qt::ElideRight, statusBar());
        panel->setObjectName(row.name);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (row.width > 0)
            panel->setFixedWidth(row.width);
        panel->setProperty(RoleNameProperty, row.role.english);
        statusBar()->addWidget(panel, row.width > 0 ? 0 : 1);
        m_panels[i] = panel;
    }
    sbLink = new QWidget(statusBar());
    sbLink->setObjectName("sbLink");
    auto* layout = new QHBoxLayout(sbLink);
    layout->setContentsMargins(2, 0, 4, 0);
    layout->setSpacing(3);
    m_linkMark = form::Label(sbLink, "sbLinkMark", {});
    m_linkWord = form::Label(sbLink, "sbLinkWord", {});
    layout->addWidget(m_linkMark);
    layout->addWidget(m_linkWord);
    sbUnsaved = form::Label(statusBar(), "sbUnsaved", {});
    sbUnsaved->setText(added::NotSaved.english);
    QPalette warning = sbUnsaved->palette();
    warning.setColor(QPalette::WindowText,
                     MarkColour(QColor(0xb7, 0x1c, 0x1c), warning, QPalette::Window));
    sbUnsaved->setPalette(warning);
    sbUnsaved->hide();
    // Permanent widgets line up in the order they are added, so the unsaved mark has to go in
    // before the link to stand left of it.
    statusBar()->addPermanentWidget(sbUnsaved);
    statusBar()->addPermanentWidget(sbLink);
}

void TfrmBrenvo::buildMenus()
{
    for (const Menu& m : Menus) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        for (const MenuItem& item : MenuItems) {
            if (std::string_view(item.menu) != m.name)
                continue;
            if (!item.handler) {
                menu->addSeparator()->setObjectName(item.name);
                continue;
            }
            QAction* action = menu->addAction(item.caption, this, item.handler);
            action->setObjectName(item.name);
            if (item.keys)
                action->setShortcut(QKeySequence(item.keys));
            // setShortcuts replaces the key set above, so that key is listed again. It stays first
            // because shortcut() returns the first one, which describeSteps shows.
            if (item.moreKeys)
                action->setShortcuts({QKeySequence(item.keys), QKeySequence(item.moreKeys)});
            action->setCheckable(item.checkable);
        }
    }
    mClear = control<QAction>("mClear");
    mEnglish = control<QAction>("mEnglish");
    mMagyar = control<QAction>("mMagyar");
    // Reads the buttons as well as the actions made above, so buildControls must have run before
    // this.
    describeSteps();
}

void TfrmBrenvo::describeSteps()
{
    // Named by its hint, a step button is described by its menu item and key: the step and
    // the key, not the hint again.
    for (const Control& c : Controls) {
        if (c.kind != form::Kind::Button || !form::Wordless(c.caption))
            continue;
        for (const MenuItem& item : MenuItems) {
            // The shared handler is what ties a button to its menu item. With several matching
            // items the last one's text stays; with none the button keeps the description it had.
            if (item.handler != c.handler)
                continue;
            const QAction* action = control<QAction>(item.name);
            control<QWidget>(c.name)->setAccessibleDescription(
                form::WithoutAccessKey(action->text()) + " (" +
                action->shortcut().toString(QKeySequence::NativeText) + ")");
        }
    }
}

void TfrmBrenvo::loadLogos()
{
    // From the working directory or the installed data; a picture that does not load leaves
    // its area empty and the company picture takes the width of both.
    int failures = 0;
    QPixmap zolva;
    if (zolva.load(DataFilePath("Media/zolva.bmp"), "BMP"))
        IZolva->setPixmap(zolva);
    else
        ++failures;
    QPixmap company;
    if (company.load(DataFilePath("Media/company.bmp"), "BMP"))
        ITarvic->setPixmap(company);
    else
        ++failures;
    if (failures != 0)
        ITarvic->setGeometry(ControlRow("ITarvic").geometryAlone);
}
