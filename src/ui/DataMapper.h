#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

#include "data/Dataset.h"
class QWidget;

// Binds editing widgets to fields of a dataset's current row, as data-aware
// controls do: the widgets show the current row, and what the user types goes
// into the row's edit buffer (the dataset enters edit mode on the first
// keystroke). Nothing is posted here: a navigator, a button or the owning
// table's save routine does that. With no current row the widgets are
// emptied and typing into them is refused, so typing never creates a row.
// A text widget bound to a text column takes the column's length as its
// typing limit, so a value too long is stopped as it is typed.
class DataMapper : public QObject {
    Q_OBJECT
public:
    explicit DataMapper(Dataset* dataset, QObject* parent = nullptr);
    ~DataMapper() override;

    // QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QCheckBox ("-1"/"S"...
    // not supported: check boxes map to custom get/set), QLabel.
    void bind(QWidget* widget, const QString& field, bool readOnly = false);
    // Any other widget: how to show a value and how to read the user's one.
    void bindCustom(QWidget* widget, const QString& field,
                    std::function<void(const QVariant&)> show,
                    std::function<void(const std::function<void(const QVariant&)>&)> connectEdits);

    // A bound widget holds text that is not a value of its field (a date
    // that does not exist): the row enters edit and cannot be posted until
    // the widget writes a value or the edit is cancelled; meanwhile the
    // widget keeps its text. `message` is what a refused post says.
    void refuseInput(QWidget* widget, const QString& message);

    Dataset* dataset() const { return m_ds; }
    QString fieldOf(const QWidget* widget) const;
    // Shows the current row again in every bound widget.
    void refresh();

    // Told of every click on any bound widget of any mapper (the status bar
    // shows the field's report reference).
    static void setClickObserver(std::function<void(const QString& reference)> observer);

    // The widgets bound to `field` of `dataset` in every mapper, those shown
    // first.
    static QList<QWidget*> widgetsOf(const Dataset* dataset, const QString& field);

    // Where a value the dataset refuses while the user types goes (the main
    // window's error handler); the widget then shows the stored value again.
    static void setFailureHandler(std::function<void(std::exception_ptr)> handler);

Q_SIGNALS:
    // The user clicked a bound widget: "<dataset>.\"<field>\"".
    void fieldClicked(const QString& reference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(const QVariant&)> show;
    };
    void userEdited(const QString& field, const QVariant& value);
    // Runs a change of the current row on the user's behalf, entering edit.
    void changeRow(const std::function<void()>& change);
    // The typing limit of a text field; 0 when it has none.
    int lengthOf(const QString& field) const;

    QPointer<Dataset> m_ds;
    QList<Binding> m_bindings;
    bool m_showing = false;
};
