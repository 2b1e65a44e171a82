/*
 * Builds Qt's own file dialog for opening, saving or choosing a folder and puts ItalianFileColumns
 * between its file-system model and its view, rewriting the size, type and date cells while every
 * other cell and role comes from the model.
 */
#include "ui/FileDialog.h"

#include "data/ValueFormat.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {

enum Column { Name, Size, Type, Modified };

} // namespace

QVariant ItalianFileColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, a source that is not a QFileSystemModel and the name column pass through
    // unchanged.
    if (role != Qt::DisplayRole || !files || index.column() == Name)
        return QIdentityProxyModel::data(index, role);
    // isDir, size and lastModified take source indexes; the identity proxy keeps row and column.
    const QModelIndex source = mapToSource(index);
    const bool folder = files->isDir(source);
    switch (index.column()) {
    case Size:
        // Traditional format with one decimal in the Italian locale: 1536 bytes shows as 1,5 KB,
        // while a folder shows an empty cell.
        return folder ? QString()
                      : QLocale(QLocale::Italian, QLocale::Italy)
                            .formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
    case Type:
        return folder ? QStringLiteral("Cartella") : QIdentityProxyModel::data(index, role);
    case Modified:
        return ValueFormat::dateTime(files->lastModified(source));
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

namespace FileDialog {

QFileDialog* create(Kind kind, QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, title, dir, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (kind) {
    case Kind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Kind::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case Kind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // Parented to the dialog, the proxy is deleted with it.
    dialog->setProxyModel(new ItalianFileColumns(dialog));
    return dialog;
}

} // namespace FileDialog
