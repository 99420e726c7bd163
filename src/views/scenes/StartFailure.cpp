#include "views/scenes/StartFailure.h"

#include <QMessageBox>

namespace quorvel {

QMessageBox* startFailureBox(const QString& reason) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quorvel Cannot Start"), reason,
                                QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral(
        "The file was left as it is. If another program is using it, close that program and start "
        "Quorvel again; if it is damaged, move it away to start without linked repositories."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace quorvel
