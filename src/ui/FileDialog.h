#pragma once
#include <QIdentityProxyModel>
#include <QString>

class QFileDialog;
class QWidget;

// The columns of Qt's file dialog as the program shows them: sizes in KB and
// MB with a decimal comma, "Cartella" for a folder, dates as dd/MM/yyyy
// HH:mm:ss. Qt's own model takes the first and the last from the process
// locale and has no Italian name for a folder.
class ItalianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

namespace FileDialog {

enum class Kind { Open, Save, Folder };

// Qt's own file dialog (never the desktop's), with the columns above, for
// opening a file, saving one (an existing file is replaced without a second
// question) or choosing a folder. `dir` is the start folder or the
// suggested file.
QFileDialog* create(Kind kind, QWidget* parent, const QString& title, const QString& dir = {},
                    const QString& filter = {});

} // namespace FileDialog
