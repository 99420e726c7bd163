#include "app/DirectoryChooser.h"

#include <QDir>
#include <QFileDialog>

namespace quorvel {

std::optional<QString> chooseDirectory(const QString& message, QWidget* parent) {
    QFileDialog dialog(parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, so that the options hold on every desktop; ReadOnly removes "New Folder".
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(chosen.constFirst());
}

} // namespace quorvel
