#include "app/DirectoryChooser.h"

#include <QDir>
#include <QFileDialog>

namespace quorvel {

QFileDialog* openDirectoryChooser(const QString& message, QWidget* parent,
                                  std::function<void(const QString&)> onChosen) {
    auto* dialog = new QFileDialog(parent, message);
    dialog->setFileMode(QFileDialog::Directory);
    // Qt's own dialog, so that the options hold on every desktop; ReadOnly removes "New Folder".
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, onChosen = std::move(onChosen)] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty() && !chosen.constFirst().isEmpty() && onChosen)
            onChosen(QDir::cleanPath(chosen.constFirst()));
    });
    dialog->open();
    return dialog;
}

} // namespace quorvel
