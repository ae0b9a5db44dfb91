#include "boardinfo.h"

#include "formbuilder.h"
#include "interpreter.h"
#include "linkmark.h"
#include "text.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace
{

// One row: its label, and its value when the board has told it.
struct Row {
    AddedText label;
    std::function<std::optional<QString>(const Session&)> value;
};

// A text of the board's, when a board on this port has reported it.
std::optional<QString> Told(const Session& s, unsigned flag, std::string DeviceState::*field)
{
    if (!(s.received() & flag))
        return std::nullopt;
    QString text = Decode(s.board().*field);
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1); // the authors' text keeps the line's CR
    return text;
}

std::optional<QString> Number(const Session& s, unsigned flag, std::int32_t DeviceState::*field)
{
    if (!(s.received() & flag))
        return std::nullopt;
    return QString::number(s.board().*field);
}

const Row Rows[] = {
    {added::InfoProductId,
     [](const Session& s) { return Told(s, Reported::ProductId, &DeviceState::productId); }},
    {added::InfoProductDate,
     [](const Session& s) { return Told(s, Reported::ProductId << 1, &DeviceState::productDate); }},
    {added::InfoProductItemId,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 2, &DeviceState::productItemId);
     }},
    {added::InfoControllerType,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 3, &DeviceState::controllerType);
     }},
    {added::InfoProductName,
     [](const Session& s) { return Told(s, Reported::ProductId << 5, &DeviceState::productName); }},
    {added::InfoDesignPlatform,
     [](const Session& s) {
         return Told(s, Reported::ProductId << 6, &DeviceState::designPlatform);
     }},
    {added::InfoAuthors,
     [](const Session& s) { return Told(s, Reported::Authors, &DeviceState::authors); }},
    {added::InfoFirmwareVersion,
     [](const Session& s) {
         return Told(s, Reported::FirmwareVersion, &DeviceState::firmwareVersion);
     }},
    {added::InfoFirmwareDate,
     [](const Session& s) { return Told(s, Reported::FirmwareDate, &DeviceState::firmwareDate); }},
    {added::InfoEngineTemperature,
     [](const Session& s) {
         return Number(s, Reported::EngineTemperature, &DeviceState::engineTemperature);
     }},
    {added::InfoAdc,
     [](const Session& s) { return Number(s, Reported::Adc, &DeviceState::adcValue); }},
    {added::InfoPowerupCount,
     [](const Session& s) {
         return Number(s, Reported::PowerupCount, &DeviceState::powerupCount);
     }},
    {added::InfoPort,
     [](const Session& s) -> std::optional<QString> {
         return QString::fromStdString(s.portName());
     }},
    {added::InfoLink,
     [](const Session& s) -> std::optional<QString> {
         return s.text(LookOf(s.link()).word);
     }},
};

QLabel* PlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form::KeepFirstColumn(*label);
    return label;
}

} // namespace

TfrmBoardInfo::TfrmBoardInfo(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName("frmBoardInfo");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        QLabel* label = PlainLabel(this);
        QLabel* value = PlainLabel(this);
        value->setObjectName(QString("infoValue%1").arg(i));
        label->setBuddy(value);
        form->addRow(label, value);
        m_rows.emplace_back(label, value);
    }
    m_savesLabel = PlainLabel(this);
    m_saves = PlainLabel(this);
    m_saves->setObjectName("infoSaves");
    form->addRow(m_savesLabel, m_saves);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_rescan = new QPushButton(this);
    m_rescan->setObjectName("btnInfoRescan");
    m_copy = new QPushButton(this);
    m_copy->setObjectName("btnInfoCopy");
    m_close = new QPushButton(this);
    m_close->setObjectName("btnInfoClose");
    buttons->addStretch();
    for (QPushButton* button : {m_rescan, m_copy, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_session.rescan(); });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(text()); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Each batch of the board's lines, a change of the link or of the port; the saves only when
    // one was answered, as they are read from their file.
    connect(&m_session, &Session::displayChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::linkChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::portChanged, this, [this] { refresh(); });
    connect(&m_session, &Session::saveOutcome, this, [this] { refreshSaves(); });
    connect(&m_session, &Session::languageChanged, this, [this] { retranslate(); });
    retranslate();
}

void TfrmBoardInfo::retranslate()
{
    setWindowTitle(m_session.text(added::BoardInfoTitle));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].first->setText(m_session.text(Rows[i].label) + ":");
    m_savesLabel->setText(m_session.text(added::InfoLastSaves) + ":");
    m_rescan->setText(m_session.text(added::InfoRescan));
    m_copy->setText(m_session.text(added::InfoCopy));
    m_close->setText(m_session.text(added::InfoClose));
    refresh();
    refreshSaves();
}

void TfrmBoardInfo::showEvent(QShowEvent* event)
{
    refresh();
    refreshSaves();
    QDialog::showEvent(event);
}

void TfrmBoardInfo::refresh()
{
    if (!isVisible())
        return; // brought up to date when shown
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const std::optional<QString> value = Rows[i].value(m_session);
        QLabel* shown = m_rows[i].second;
        shown->setText(value ? *value : m_session.text(added::ValuesNotReadYet));
        shown->setAccessibleName(m_session.text(Rows[i].label) + ": " + shown->text());
    }
}

void TfrmBoardInfo::refreshSaves()
{
    QStringList saves;
    for (const QStringList& save : m_session.recentSaves(5)) {
        // time, port, product id, firmware version, base raw, base %, coldstart %
        saves << QString("%1  %2%  %3%")
                     .arg(save.value(0).left(19).replace('T', ' '), save.value(5), save.value(6));
    }
    m_saves->setText(saves.isEmpty() ? m_session.text(added::InfoNoSaves) : saves.join('\n'));
    m_saves->setAccessibleName(m_session.text(added::InfoLastSaves) + ": " + m_saves->text());
}

QString TfrmBoardInfo::text() const
{
    QStringList lines;
    for (const auto& [label, value] : m_rows)
        lines << label->text() + " " + value->text();
    lines << m_savesLabel->text() + " " + m_saves->text();
    return lines.join('\n');
}
