/*
 * Binds widgets to fields of one Dataset in two directions. refresh copies the current row's
 * values into every bound widget. userEdited writes a widget's typed value back, entering edit
 * mode first. The m_showing flag keeps the two directions from feeding each other while either
 * runs. Clicks on bound widgets are reported as a dataset-and-field reference. Refused edits go to
 * one failure handler, and both that handler and the click observer are shared by every
 * DataMapper.
 */
#include "data/DataMapper.h"
#include "data/Dataset.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Function-local statics hold one observer and one handler for the whole program. The static
// setters change them, and every instance reads them.
std::function<void(const QString&)>& clickObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

std::function<void(std::exception_ptr)>& failureHandler()
{
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}
} // namespace

void DataMapper::setFailureHandler(std::function<void(std::exception_ptr)> handler)
{
    failureHandler() = std::move(handler);
}

void DataMapper::setClickObserver(std::function<void(const QString& reference)> observer)
{
    clickObserver() = std::move(observer);
}

DataMapper::DataMapper(Dataset* dataset, QObject* parent)
    : QObject(parent), m_ds(dataset)
{
    // Moving, resetting or changing the state of the dataset repaints all widgets. A changed row
    // repaints only when it is the current one.
    connect(m_ds, &Dataset::currentChanged, this, &DataMapper::refresh);
    connect(m_ds, &Dataset::reset, this, &DataMapper::refresh);
    connect(m_ds, &Dataset::stateChanged, this, &DataMapper::refresh);
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_ds->recNo())
            refresh();
    });
}

QString DataMapper::fieldOf(const QWidget* widget) const
{
    for (const Binding& b : m_bindings)
        if (b.widget == widget)
            return b.field;
    return {};
}

void DataMapper::userEdited(const QString& field, const QVariant& value)
{
    // A write that arrives while refresh is filling widgets, or while an earlier write is being
    // echoed back, is ignored.
    if (m_showing || !m_ds)
        return;
    if (!m_ds->isActive() || m_ds->recNo() < 0) {
        refresh();   // no row to write into: typing never creates one
        return;
    }
    // The dataset echoes the change back (state, row): the widget keeps what
    // is being typed and where the cursor is.
    m_showing = true;
    try {
        if (!m_ds->isEditing())
            m_ds->edit();
        m_ds->setValue(field, value);
    } catch (...) {
        // Called from a widget's signal: nothing may leave towards the event loop.
        m_showing = false;
        // m_showing is cleared first because refresh returns at once while it is set. Clearing it
        // lets the widgets go back to the dataset's values after a refused write.
        refresh();
        if (failureHandler())
            failureHandler()(std::current_exception());
        else
            qWarning("DataMapper: a typed value was refused");
    }
    m_showing = false;
}

// Each show function compares before setting, so repainting an unchanged value leaves the cursor
// in place. QLineEdit reports only typing through textEdited. The text edits' textChanged also
// fires on setPlainText, and m_showing stops that from being written back.
void DataMapper::bind(QWidget* widget, const QString& field, bool readOnly)
{
    widget->installEventFilter(this);
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        e->setReadOnly(readOnly);
        connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { userEdited(field, t); });
        m_bindings.append({e, field, [e](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (e->text() != t)
                                   e->setText(t);
                           }});
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget)) {
        p->setReadOnly(readOnly);
        connect(p, &QPlainTextEdit::textChanged, this, [this, p, field] { userEdited(field, p->toPlainText()); });
        m_bindings.append({p, field, [p](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (p->toPlainText() != t)
                                   p->setPlainText(t);
                           }});
    } else if (auto* x = qobject_cast<QTextEdit*>(widget)) {
        x->setReadOnly(readOnly);
        connect(x, &QTextEdit::textChanged, this, [this, x, field] { userEdited(field, x->toPlainText()); });
        m_bindings.append({x, field, [x](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (x->toPlainText() != t)
                                   x->setPlainText(t);
                           }});
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // A combo cannot be read-only, so it is disabled instead. A non-editable combo without the
        // value's text gets index -1 and shows nothing.
        c->setEnabled(!readOnly);
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, [this, field](const QString& t) { userEdited(field, t); });
        connect(c, &QComboBox::textActivated, this, [this, field](const QString& t) { userEdited(field, t); });
        m_bindings.append({c, field, [c](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (c->currentText() != t) {
                                   if (c->isEditable())
                                       c->setEditText(t);
                                   else
                                       c->setCurrentIndex(c->findText(t));
                               }
                           }});
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        // A label is display only, so no edit signal is connected.
        m_bindings.append({l, field, [l](const QVariant& v) { l->setText(Dataset::displayText(v)); }});
    } else {
        // An unsupported widget gets no binding and no repaint.
        qWarning("DataMapper: widget %s of unsupported class %s", qPrintable(widget->objectName()),
                 widget->metaObject()->className());
        return;
    }
    refresh();
}

// The caller supplies how to show a value. It may also pass a function that receives the
// write-back callback and hooks it to the widget's own signals.
void DataMapper::bindCustom(QWidget* widget, const QString& field, std::function<void(const QVariant&)> show,
                            std::function<void(const std::function<void(const QVariant&)>&)> connectEdits)
{
    widget->installEventFilter(this);
    m_bindings.append({widget, field, std::move(show)});
    if (connectEdits)
        connectEdits([this, field](const QVariant& v) { userEdited(field, v); });
    refresh();
}

// With no active dataset or no current row, every widget gets an empty QVariant. A field the
// dataset lacks also gets one, since a negative index is skipped.
void DataMapper::refresh()
{
    if (m_showing || !m_ds)
        return;
    m_showing = true;
    const bool hasRow = m_ds->isActive() && m_ds->recNo() >= 0;
    for (const Binding& b : std::as_const(m_bindings)) {
        // Bindings whose widget is null are skipped.
        if (!b.widget)
            continue;
        const int f = hasRow ? m_ds->fieldIndex(b.field) : -1;
        b.show(f >= 0 ? m_ds->value(f) : QVariant());
    }
    m_showing = false;
}

bool DataMapper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_ds) {
        const QString f = fieldOf(qobject_cast<QWidget*>(watched));
        if (!f.isEmpty()) {
            // Example: field USN of dataset UTN gives UTN."USN". The event still goes on to the
            // base class, so the widget gets its click.
            const QString reference = QStringLiteral("%1.\"%2\"").arg(m_ds->name(), f);
            Q_EMIT fieldClicked(reference);
            if (clickObserver())
                clickObserver()(reference);
        }
    }
    return QObject::eventFilter(watched, event);
}
