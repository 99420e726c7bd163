#include "views/common/StartWorkSheet.h"

#include "system/Preferences.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A radio option: its title, and under it a caption that clicks choose too.
QWidget* optionBox(QRadioButton* radio, const QString& description, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(radio);
    QLabel* caption = plainLabel(description, box);
    caption->setFont(textstyle::font(TextStyle::caption));
    QPalette colors = caption->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, colors));
    caption->setPalette(colors);
    caption->setIndent(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 6);
    caption->setBuddy(radio);
    layout->addWidget(caption);
    radio->setAccessibleDescription(description);
    return box;
}

} // namespace

StartWorkSheet::StartWorkSheet(const GitHubIssue& issue, Preferences& defaults,
                               std::function<void(StartWorkChoice)> onStart, QWidget* parent)
    : Sheet(parent, QStringLiteral("Start Session for #") + QString::number(issue.number))
    , m_defaults(defaults)
    , m_onStart(std::move(onStart))
    , m_session(new QRadioButton(QStringLiteral("Start Session"), this))
    , m_working(new QRadioButton(QStringLiteral("Start Isolated Session"), this))
    , m_remember(new QCheckBox(QStringLiteral("Remember my choice"), this)) {
    setFixedWidth(420);
    addTitle(QStringLiteral("Start Session for #") + QString::number(issue.number));
    QLabel* title = plainLabel(issue.title, this);
    title->setWordWrap(true);
    title->setFont(textstyle::font(TextStyle::subheadline));
    QPalette colors = title->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, colors));
    title->setPalette(colors);
    addWidget(title);

    auto* group = new QButtonGroup(this);
    group->addButton(m_session);
    group->addButton(m_working);
    m_session->setAccessibleName(m_session->text());
    m_working->setAccessibleName(m_working->text());
    auto* choices = new QWidget(this);
    auto* choicesLayout = new QVBoxLayout(choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    choicesLayout->setSpacing(8);
    choicesLayout->addWidget(
        optionBox(m_session, QStringLiteral("Launch a Claude session without creating a branch"), choices));
    choicesLayout->addWidget(optionBox(
        m_working, QStringLiteral("Create an isolated branch and launch a Claude session"), choices));
    addWidget(choices);
    // The saved choice is not the first one shown: an isolated session is.
    m_working->setChecked(true);

    m_remember->setFont(textstyle::font(TextStyle::callout));
    m_remember->setAccessibleName(m_remember->text());
    m_remember->setChecked(defaults.boolean(QLatin1String(kStartWorkSkipDialogKey), false));
    addWidget(m_remember);
    // Written as soon as it changes; "Cancel" does not take it back.
    connect(m_remember, &QCheckBox::toggled, this,
            [this](bool on) { m_defaults.setValue(QLatin1String(kStartWorkSkipDialogKey), on); });

    addCancelButton();
    QPushButton* start = addDefaultButton(QStringLiteral("Start"));
    connect(start, &QPushButton::clicked, this, [this] {
        const StartWorkChoice chosen = choice();
        m_defaults.setValue(QLatin1String(kStartWorkDefaultChoiceKey), rawValue(chosen));
        // One start per presentation.
        const auto onStart = std::exchange(m_onStart, nullptr);
        if (onStart)
            onStart(chosen);
        accept();
    });
}

StartWorkChoice StartWorkSheet::choice() const {
    return m_session->isChecked() ? StartWorkChoice::session : StartWorkChoice::working;
}

QRadioButton* StartWorkSheet::option(StartWorkChoice choice) const {
    return choice == StartWorkChoice::session ? m_session : m_working;
}

} // namespace quorvel
