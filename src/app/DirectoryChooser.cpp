#include "app/DirectoryChooser.h"

#include <QDir>
#include <QFileDialog>

namespace quorvel {

namespace {

void configure(QFileDialog& dialog) {
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, so that the options hold on every desktop; ReadOnly removes "New Folder".
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
}

std::optional<QString> chosenDirectory(const QFileDialog& dialog) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(chosen.constFirst());
}

} // namespace

std::optional<QString> chooseDirectory(const QString& message, QWidget* parent) {
    QFileDialog dialog(parent, message);
    configure(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosenDirectory(dialog);
}

QFileDialog* openDirectoryChooser(const QString& message, QWidget* parent,
                                  std::function<void(const QString&)> onChosen) {
    auto* dialog = new QFileDialog(parent, message);
    configure(*dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, onChosen = std::move(onChosen)] {
        if (const auto path = chosenDirectory(*dialog))
            onChosen(*path);
    });
    dialog->open();
    return dialog;
}

} // namespace quorvel
