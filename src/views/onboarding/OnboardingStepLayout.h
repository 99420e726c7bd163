#pragma once

#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class OnboardingViewModel;

// The frame of every setup page: a large symbol, a title, a subtitle and the page's own content,
// centred, fading in one after the other when the page is shown.
class OnboardingStepLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEntranceMs = 400;

    OnboardingStepLayout(const QString& icon, ColorName iconColor, const QString& title,
                         const QString& subtitle, QWidget* parent = nullptr);

    // The centred column the page fills.
    QVBoxLayout* content() const { return m_content; }
    QString title() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> m_items;
    QVBoxLayout* m_content;
    QLabel* m_title;
    bool m_appeared = false;
};

// An outcome line: a symbol and a text, both in one colour ("File access granted" in green).
class OnboardingOutcomeLabel : public QWidget {
    Q_OBJECT
public:
    OnboardingOutcomeLabel(const QString& symbol, const QString& text, ColorName color,
                           TextStyle style = TextStyle::body, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_text;
};

// A centred text of the pages, wrapped within `maxWidth`.
QLabel* onboardingText(const QString& text, TextStyle style, ColorName color, int maxWidth, QWidget* parent);
// The accent-filled button of a page's main action.
QPushButton* onboardingProminentButton(const QString& text, QWidget* parent);

// The strip along the bottom of the setup window: "Back" (invisible and disabled on the first
// page, keeping its place), one dot per page, and the Continue button.
class OnboardingNavigationBar : public QWidget {
    Q_OBJECT
public:
    OnboardingNavigationBar(OnboardingViewModel* model, QWidget* parent = nullptr);

    QPushButton* backButton() const { return m_back; }
    QPushButton* continueButton() const { return m_continue; }
    // Which dot is lit (the current page), for tests and screen readers.
    int currentDot() const;
    // Whether the lit dot is still moving to the current page.
    bool dotsAreMoving() const;

signals:
    void continueClicked();

private:
    void updateState();

    OnboardingViewModel* m_model;
    QPushButton* m_back;
    QWidget* m_dots;
    QPushButton* m_continue;
};

} // namespace quorvel
