#pragma once

#include "model/GitToast.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

// The banner of one toast: a status symbol and the message on one line, on a capsule tinted with
// the status colour, with a light shadow. Screen readers read "Success: …" or "Error: …".
class ToastBanner : public QWidget {
    Q_OBJECT
public:
    explicit ToastBanner(GitToast toast, QWidget* parent = nullptr);

    const GitToast& toast() const { return m_toast; }
    // The message as drawn, shortened to the banner's width.
    QString shownText() const;
    static QString accessibleLabel(const GitToast& toast);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect capsuleRect() const;

    GitToast m_toast;
};

// One per window, laid over the window's whole content: shows the current toast's banner at the
// top centre, 8 points below the top. It has no timing of its own (whoever owns the toast clears
// it) and takes no pointer events: clicks reach the controls beneath, also under the banner. A new
// toast replaces the banner even when its message is the same: the old one fades out while the
// new one moves in from the top.
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ToastOverlay(QWidget* parent = nullptr);

    const std::optional<GitToast>& toast() const { return m_toast; }
    void setToast(const std::optional<GitToast>& toast);
    // The banner of the current toast (none without one).
    ToastBanner* banner() const { return m_banner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect bannerGeometry(const ToastBanner* banner) const;
    void dismiss(ToastBanner* banner);

    std::optional<GitToast> m_toast;
    QPointer<ToastBanner> m_banner;
};

} // namespace quorvel
