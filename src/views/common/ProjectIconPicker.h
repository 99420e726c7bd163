#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

// One icon of the picker's grid: the icon in a 32 × 32 cell, tinted while it is the current one.
class ProjectIconCell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 32;

    ProjectIconCell(const QString& icon, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    bool isCurrent() const { return isChecked(); }
    void setCurrent(bool current) { setChecked(current); }

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_icon;
};

// The panel in which the user chooses a project's icon and, where the caller offers it, its
// colour. It changes nothing itself: a chosen icon, or none for "Reset to Default", goes to
// `onSelectIcon`; a chosen colour to the colour binding; "Reset" of the colour to `onResetColor`.
// The caller stores the result and closes the panel, and passes a new current icon back in for
// the highlight to move.
class ProjectIconPickerView : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kSpacing = 4;
    static constexpr int kMaximumGridHeight = 260;

    using SelectIcon = std::function<void(const std::optional<QString>& icon)>;
    // The colour being edited and where a chosen one goes.
    struct ColorBinding {
        QColor color;
        std::function<void(const QColor&)> set;
    };

    // Icon choice only.
    ProjectIconPickerView(const QString& projectPath, const QString& currentIcon, SelectIcon onSelectIcon,
                          QWidget* parent = nullptr);
    // With the colour section when `colorBinding` is given.
    ProjectIconPickerView(const QString& projectPath, const QString& currentIcon, SelectIcon onSelectIcon,
                          std::optional<ColorBinding> colorBinding, bool hasCustomColor,
                          std::function<void()> onResetColor, QWidget* parent = nullptr);

    const QString& projectPath() const { return m_projectPath; }
    QString title() const;
    bool hasColorSection() const { return m_colorBinding.has_value(); }

    const QString& currentIcon() const { return m_currentIcon; }
    void setCurrentIcon(const QString& icon);
    // The colour binding's value changed elsewhere.
    void setColor(const QColor& color);
    void setHasCustomColor(bool hasCustomColor);

    QList<ProjectIconCell*> cells() const { return m_cells; }

private:
    void build();
    void chooseColor();
    void updateSwatch();

    QString m_projectPath;
    QString m_currentIcon;
    SelectIcon m_onSelectIcon;
    std::optional<ColorBinding> m_colorBinding;
    bool m_hasCustomColor = false;
    std::function<void()> m_onResetColor;
    QList<ProjectIconCell*> m_cells;
    QToolButton* m_swatch = nullptr;
    QPushButton* m_resetColor = nullptr;
};

// Shows a picker beside `anchor`, deleted when closed: the icon-only form as a popup at the
// anchor's trailing edge (a click outside closes it); the form with colours in a window-modal
// panel, since the colour dialog it opens would close a popup.
void presentProjectIconPicker(ProjectIconPickerView* picker, QWidget* anchor);

} // namespace quorvel
