/*
 * Handles a save the database refused: builds and asks the conflict question, prepares the source
 * dataset for the answer, and moves the focus to a field the refusal names. Fields are found on
 * screen through the editors DataMapper binds to a column and through every DataGrid over the same
 * dataset, with bound editors tried first.
 */
#include "ui/SaveFailure.h"
#include "ui/DataGrid.h"
#include "ui/DataMapper.h"
#include "ui/MessageService.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/ValueFormat.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace SaveFailure {

namespace {

const QString kConflictTitle = QStringLiteral("Folva: record modificato da un'altra postazione");

// Scans every widget of the application, so a grid in any window or tab counts if it shows this
// very dataset object.
QList<DataGrid*> gridsOver(const Dataset& dataset)
{
    QList<DataGrid*> grids;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* g = qobject_cast<DataGrid*>(w); g && g->dataset() == &dataset)
            grids << g;
    return grids;
}

// Example: "&Titolo * :" loses its "&", then the loop chops ":" and "*" with the spaces between
// them, giving "Titolo"; a caption made only of these signs becomes empty, which callers skip.
QString cleanCaption(QString text)
{
    // "&Nome:" and "Titolo *" (a required field) name the field as "Nome", "Titolo".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('*'))) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

// A password is never shown in the question.
bool masked(const Dataset& dataset, const QString& field)
{
    // The column PSW, in any case, is hidden even with no widget on screen.
    if (field.compare(QLatin1String("PSW"), Qt::CaseInsensitive) == 0)
        return true;
    for (QWidget* w : DataMapper::widgetsOf(&dataset, field))
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->echoMode() != QLineEdit::Normal)
            return true;
    for (const DataGrid* g : gridsOver(dataset)) {
        const int c = g->columnOf(field);
        if (c >= 0 && GridColumns::isMasked(g->gridColumns().at(c).kind))
            return true;
    }
    return false;
}

QString shown(const QVariant& v, bool hide)
{
    // A null value reads "(vuoto)" even when hidden, so whether a masked field was empty still
    // shows.
    if (v.isNull())
        return QStringLiteral("(vuoto)");
    return hide ? QStringLiteral("********") : QStringLiteral("«%1»").arg(ValueFormat::shown(v));
}

} // namespace

QString caption(const Dataset& dataset, const QString& field)
{
    // The first bound widget whose buddy label cleans to a non-empty text wins, searched across
    // its whole window; grid titles come only after all bound widgets.
    for (QWidget* w : DataMapper::widgetsOf(&dataset, field))
        for (const QLabel* l : w->window()->findChildren<QLabel*>())
            if (l->buddy() == w && !cleanCaption(l->text()).isEmpty())
                return cleanCaption(l->text());
    for (const DataGrid* g : gridsOver(dataset)) {
        const int c = g->columnOf(field);
        if (c >= 0 && !cleanCaption(g->gridColumns().at(c).title).isEmpty())
            return cleanCaption(g->gridColumns().at(c).title);
    }
    return field;
}

QString conflictQuestion(const DbError& conflict)
{
    const Dataset* d = conflict.source();
    QStringList lines;
    for (const FieldConflict& f : conflict.conflicts()) {
        // Without a source dataset nothing is masked and the raw column name is shown.
        const bool hide = d && masked(*d, f.column);
        lines << QStringLiteral("- %1: ora %2, scritto qui %3")
                     .arg(d ? caption(*d, f.column) : f.column, shown(f.stored, hide), shown(f.typed, hide));
    }
    return QStringLiteral("Un'altra postazione ha cambiato questo record dopo che era stato letto, negli stessi "
                          "campi modificati qui. Nulla è stato salvato.\n\r\n\r%1\n\r\n\r"
                          "Sovrascrivi: salva i valori scritti qui al posto di quelli attuali.\n\r"
                          "Ricarica: scarta i valori scritti qui e mostra il record salvato.\n\r"
                          "Annulla: torna alla modifica, con i valori scritti qui.")
        .arg(lines.join(QStringLiteral("\n\r")));
}

Choice settle(const DbError& conflict)
{
    Dataset* d = conflict.source();
    const int answer = Msg::choose(conflictQuestion(conflict), kConflictTitle,
                                   {QStringLiteral("Sovrascrivi"), QStringLiteral("Ricarica"), QStringLiteral("Annulla")},
                                   2);
    // A dataset gone or closed while the box was open is left as it is, whatever the answer.
    if (!d || !d->isActive())
        return Choice::KeepEditing;
    switch (answer) {
    case 0:
        d->takeStoredValues(conflict);
        return Choice::Overwrite;
    case 1:
        // The typed values are dropped before the rows are read again.
        d->cancel();
        d->refresh();
        return Choice::Reload;
    default:
        return Choice::KeepEditing;
    }
}

bool focusFaulty(const DbError& error)
{
    const Dataset* d = error.source();
    if (!d)
        return false;
    // Columns are tried in the refusal's order; for each one, a visible, enabled bound editor
    // comes before any grid.
    for (const QString& column : error.columns()) {
        for (QWidget* w : DataMapper::widgetsOf(d, column)) {
            if (w->isEnabled() && !w->isHidden()) {
                w->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        for (DataGrid* g : gridsOver(*d)) {
            const int c = g->columnOf(column);
            // No current row (recNo below zero) means there is no cell to select.
            if (c < 0 || g->isColumnHidden(c) || g->isHidden() || d->recNo() < 0)
                continue;
            g->setCurrentIndex(g->model()->index(d->recNo(), c));
            g->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace SaveFailure
