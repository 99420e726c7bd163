#pragma once

#include "model/Provider.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

namespace quorvel {

// "Claude" | "Codex": chooses which agent's sessions the sidebar lists. The accent capsule
// slides to the chosen segment.
class ProviderPicker : public QWidget {
    Q_OBJECT
public:
    explicit ProviderPicker(QWidget* parent = nullptr);

    Provider selection() const { return m_selection; }
    void setSelection(Provider provider);
    QAbstractButton* segment(Provider provider) const;

    QSize sizeHint() const override;

signals:
    // A click on a segment, also on the one already chosen.
    void providerChosen(Provider provider);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF segmentRect(Provider provider) const;

    Provider m_selection = Provider::claude;
    QAbstractButton* m_claude;
    QAbstractButton* m_codex;
    QVariantAnimation m_slide;
    QRectF m_highlight;
};

} // namespace quorvel
