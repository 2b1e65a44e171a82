/*
 * Reports the steps of an export: picking a save path, confirming the file written, and showing a
 * failure. Each method uses its callback when one is set and a standard Qt dialog otherwise.
 */
#include "reports/ReportUi.h"

#include "data/Errors.h"
#include "ui/FileRoutines.h"

#include <QFileDialog>
#include <QMessageBox>

QString ReportUi::savePath(QWidget* parent, const QString& title, const QString& filter) const
{
    if (pickSavePath)
        return pickSavePath(title, filter);
    // The dialog does not ask before overwriting, and it returns an empty string on cancel.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

void ReportUi::saved(QWidget* parent, const QString& format, const QString& path) const
{
    const QString text = UiRoutines::savedFileText(path);
    const QString title = QStringLiteral("Folva QZ: esportazione in %1").arg(format);
    if (showInformation)
        showInformation(text, title);
    else
        QMessageBox::information(parent, title, text);
}

void ReportUi::fail(QWidget* parent, std::exception_ptr failure) const
{
    // An Abort ends silently. Any other failure goes to showError when that callback is set.
    try {
        std::rethrow_exception(failure);
    } catch (const Abort&) {
        return;
    } catch (...) {
        if (showError) {
            showError(std::current_exception());
            return;
        }
    }
    QString text;
    QString title = QStringLiteral("Folva QZ");
    // The exception is rethrown a second time to build the message box: an AppError supplies its
    // text and title, and other exceptions supply what() or a generic text.
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& e) {
        text = e.message();
        if (!e.title().isEmpty())
            title = e.title();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Errore imprevisto.");
    }
    QMessageBox::critical(parent, title, text);
}
