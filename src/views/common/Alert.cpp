#include "views/common/Alert.h"
#include "model/DisplayText.h"

#include "views/common/FocusReturn.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace quorvel {

namespace alert {
constexpr int kMessageWidth = 360;
} // namespace alert

QMessageBox* showAlert(QWidget* parent, const AlertSpec& spec) {
    using alert::kMessageWidth;
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(spec.title);
    box->setText(isolatedText(spec.title));
    box->setAccessibleName(spec.title);
    if (!spec.message.isEmpty()) {
        box->setInformativeText(isolatedText(spec.message));
        box->setAccessibleDescription(spec.message);
    }
    // The box reads its informative text as rich text when it looks like markup: make both plain.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
        if (label->objectName() == QLatin1String("qt_msgbox_label"))
            label->setFont(textstyle::font(TextStyle::headline));
    }

    // Room for a message of a few lines, as wide as a sheet, rather than a narrow column of words
    // (git's messages are long and unbroken). The box lays itself out again when it shows, so the
    // width is the message's own minimum.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->objectName() == QLatin1String("qt_msgbox_informativelabel")) {
            label->setWordWrap(true);
            label->setMinimumWidth(kMessageWidth);
        }

    // Which action to run is decided by the pressed button; closing by other means is the cancel.
    auto actions = std::make_shared<QList<QPair<QPushButton*, std::function<void()>>>>();
    std::function<void()> cancelAction;
    QPushButton* cancelButton = nullptr;
    for (const AlertButton& spec : spec.buttons) {
        const QMessageBox::ButtonRole role = spec.role == AlertButton::Role::cancel ? QMessageBox::RejectRole
                                             : spec.role == AlertButton::Role::destructive
                                                 ? QMessageBox::DestructiveRole
                                                 : QMessageBox::AcceptRole;
        QPushButton* button = box->addButton(menuText(spec.text), role);
        button->setAccessibleName(spec.text);
        button->setEnabled(spec.enabled);
        button->setAutoDefault(false);
        if (spec.role == AlertButton::Role::destructive) {
            QPalette colors = button->palette();
            colors.setColor(QPalette::ButtonText, palette::color(ColorName::red, colors));
            button->setPalette(colors);
            button->setAccessibleDescription(QStringLiteral("Destructive"));
        }
        if (spec.role == AlertButton::Role::cancel) {
            cancelButton = button;
            cancelAction = spec.action;
        }
        if (spec.isDefault)
            box->setDefaultButton(button);
        actions->append({button, spec.action});
    }
    // Escape presses the cancel button; without one Escape still closes the box (no action).
    box->setEscapeButton(cancelButton);
    // A lone button answers Return as well.
    if (!box->defaultButton() && actions->size() == 1 && actions->first().first->isEnabled())
        box->setDefaultButton(actions->first().first);

    returnFocusOnClose(box);
    auto closed = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::finished, box, [box, actions, cancelAction, closed, spec]() {
        if (*closed)
            return;
        *closed = true;
        QAbstractButton* pressed = box->clickedButton();
        bool ran = false;
        for (const auto& [button, action] : *actions) {
            if (button == pressed) {
                if (action)
                    action();
                ran = true;
            }
        }
        if (!ran && cancelAction)
            cancelAction();
        if (spec.onClosed)
            spec.onClosed();
    });
    box->open();
    return box;
}

} // namespace quorvel
