#include "views/common/ProjectIconPicker.h"

#include "model/ProjectIconCatalog.h"
#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPanelWidth = 300;
constexpr int kPadding = 12;

QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textstyle::font(style));
    return label;
}

// A small button that reads as destructive: red text.
QPushButton* destructiveButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setFont(textstyle::font(TextStyle::callout));
    QPalette colors = button->palette();
    colors.setColor(QPalette::ButtonText, palette::color(ColorName::red, colors));
    button->setPalette(colors);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ProjectIconCell::ProjectIconCell(const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setCheckable(true);
    setAccessibleName(icon);
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
}

void ProjectIconCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette::color(ColorName::accent, palette());
    QPainterPath cell;
    cell.addRoundedRect(QRectF(rect()), 6, 6);
    if (isChecked())
        painter.fillPath(cell, palette::withOpacity(accent, 0.25));
    else if (underMouse())
        painter.fillPath(cell, palette::withOpacity(palette::color(ColorName::primary, palette()), 0.06));
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1.5));
        painter.drawPath(cell);
    }
    painter.setPen(palette::color(ColorName::primary, palette()));
    painter.setFont(textstyle::font(TextStyle::title2));
    painter.drawText(rect(), Qt::AlignCenter, m_icon);
}

ProjectIconPickerView::ProjectIconPickerView(const QString& projectPath, const QString& currentIcon,
                                             SelectIcon onSelectIcon, QWidget* parent)
    : ProjectIconPickerView(projectPath, currentIcon, std::move(onSelectIcon), std::nullopt, false, {},
                            parent) {}

ProjectIconPickerView::ProjectIconPickerView(const QString& projectPath, const QString& currentIcon,
                                             SelectIcon onSelectIcon,
                                             std::optional<ColorBinding> colorBinding, bool hasCustomColor,
                                             std::function<void()> onResetColor, QWidget* parent)
    : QFrame(parent)
    , m_projectPath(projectPath)
    , m_currentIcon(currentIcon)
    , m_onSelectIcon(std::move(onSelectIcon))
    , m_colorBinding(std::move(colorBinding))
    , m_hasCustomColor(hasCustomColor)
    , m_onResetColor(std::move(onResetColor)) {
    setObjectName(QStringLiteral("project-icon-picker"));
    setAccessibleName(title());
    build();
}

QString ProjectIconPickerView::title() const {
    return m_colorBinding ? QStringLiteral("Project Appearance") : QStringLiteral("Choose Icon");
}

void ProjectIconPickerView::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(12);
    layout->addWidget(textLabel(title(), TextStyle::headline, this));

    if (m_colorBinding) {
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(QStringLiteral("Color"), TextStyle::subheadline, this));
        row->addStretch(1);
        m_swatch = new QToolButton(this);
        m_swatch->setAccessibleName(QStringLiteral("Color"));
        m_swatch->setFixedSize(44, 22);
        connect(m_swatch, &QToolButton::clicked, this, &ProjectIconPickerView::chooseColor);
        row->addWidget(m_swatch);
        m_resetColor = destructiveButton(QStringLiteral("Reset"), this);
        connect(m_resetColor, &QPushButton::clicked, this, [this] {
            if (m_onResetColor)
                m_onResetColor();
        });
        row->addWidget(m_resetColor);
        m_resetColor->setVisible(m_hasCustomColor);
        layout->addLayout(row);
        layout->addWidget(new Divider(this));
        updateSwatch();
    }

    auto* iconSection = new QVBoxLayout;
    iconSection->setSpacing(10);
    if (m_colorBinding)
        iconSection->addWidget(textLabel(QStringLiteral("Icon"), TextStyle::subheadline, this));

    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(kSpacing);
    gridLayout->setVerticalSpacing(kSpacing);
    const QStringList& icons = pickerIconCatalog();
    for (qsizetype i = 0; i < icons.size(); ++i) {
        auto* cell = new ProjectIconCell(icons.at(i), grid);
        cell->setCurrent(icons.at(i) == m_currentIcon);
        connect(cell, &QAbstractButton::clicked, this, [this, icon = icons.at(i)] {
            if (m_onSelectIcon)
                m_onSelectIcon(icon);
        });
        gridLayout->addWidget(cell, int(i / kColumns), int(i % kColumns), Qt::AlignCenter);
        m_cells.append(cell);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("project-icon-grid"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(grid);
    scroll->viewport()->setAutoFillBackground(false);
    grid->setAutoFillBackground(false);
    const int gridWidth = grid->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 2;
    scroll->setFixedWidth(gridWidth);
    scroll->setFixedHeight(std::min(kMaximumGridHeight, grid->sizeHint().height()));
    iconSection->addWidget(scroll);

    auto* reset = destructiveButton(QStringLiteral("Reset to Default"), this);
    reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_onSelectIcon)
            m_onSelectIcon(std::nullopt);
    });
    iconSection->addWidget(reset);
    layout->addLayout(iconSection);

    setFixedWidth(std::max(kPanelWidth, gridWidth + 2 * kPadding));
}

void ProjectIconPickerView::setCurrentIcon(const QString& icon) {
    m_currentIcon = icon;
    for (ProjectIconCell* cell : m_cells)
        cell->setCurrent(cell->icon() == icon);
}

void ProjectIconPickerView::setColor(const QColor& color) {
    if (!m_colorBinding)
        return;
    m_colorBinding->color = color;
    updateSwatch();
}

void ProjectIconPickerView::setHasCustomColor(bool hasCustomColor) {
    m_hasCustomColor = hasCustomColor;
    if (m_resetColor)
        m_resetColor->setVisible(hasCustomColor);
}

void ProjectIconPickerView::updateSwatch() {
    if (!m_swatch)
        return;
    const QColor color = m_colorBinding->color;
    m_swatch->setToolTip(color.name());
    m_swatch->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 4px; }")
            .arg(color.name(), palette::color(ColorName::separator).name(QColor::HexArgb)));
}

void ProjectIconPickerView::chooseColor() {
    if (!m_colorBinding)
        return;
    auto* dialog = new QColorDialog(m_colorBinding->color, this);
    dialog->setObjectName(QStringLiteral("project-color-dialog"));
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        if (!chosen.isValid() || !m_colorBinding)
            return;
        m_colorBinding->color = chosen;
        updateSwatch();
        if (m_colorBinding->set)
            m_colorBinding->set(chosen);
    });
    dialog->open();
}

void presentProjectIconPicker(ProjectIconPickerView* picker, QWidget* anchor) {
    picker->setAttribute(Qt::WA_DeleteOnClose);
    if (picker->hasColorSection()) {
        picker->setParent(anchor ? anchor->window() : nullptr, Qt::Dialog);
        picker->setWindowTitle(picker->title());
        picker->setWindowModality(Qt::WindowModal);
        picker->show();
        return;
    }
    picker->setParent(anchor ? anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint);
    picker->setFrameShape(QFrame::StyledPanel);
    picker->adjustSize();
    QRect target(QPoint(), picker->sizeHint());
    if (anchor) {
        const QRect at(anchor->mapToGlobal(QPoint()), anchor->size());
        target.moveTopLeft(QPoint(at.right() + 4, at.top()));
        if (QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // No room at the trailing edge: the leading edge.
            if (target.right() > area.right())
                target.moveRight(at.left() - 4);
            target.moveTop(
                std::clamp(target.top(), area.top(), std::max(area.top(), area.bottom() - target.height())));
            target.moveLeft(
                std::clamp(target.left(), area.left(), std::max(area.left(), area.right() - target.width())));
        }
    }
    picker->move(target.topLeft());
    picker->show();
}

} // namespace quorvel
