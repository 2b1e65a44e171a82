/*
 * Keeps widgets in step with one dataset's current row and writes what the user types back into
 * it. bind and bindCustom record a Binding (widget, field, show function), connect the widget's
 * edit signal to userEdited, and call refresh. refresh pushes each field's value through the show
 * functions while m_showing is set, so that changeRow ignores the widget signals those writes
 * cause. Edits go through changeRow, which puts the dataset into edit mode, applies the change and
 * hands any exception to the process-wide failure handler. Each mapper is listed in a static
 * registry so widgetsOf can search across mappers.
 */
#include "ui/DataMapper.h"
#include "data/Dataset.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// A function-local static, so there is one observer per process, shared by all mappers and empty
// until setClickObserver fills it.
std::function<void(const QString&)>& clickObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

// Also one per process; while it is empty, changeRow only logs a warning.
std::function<void(std::exception_ptr)>& failureHandler()
{
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

// The constructor appends and the destructor removes, so widgetsOf only walks mappers that still
// exist.
QList<DataMapper*>& mappers()
{
    static QList<DataMapper*> all;
    return all;
}

// A multi-line edit has no typing limit of its own: text beyond the limit
// is cut as soon as it arrives. True when the text was cut (the edit then
// reports its shortened text again).
template <class Edit>
bool cutToLength(Edit* e, int limit)
{
    const QString t = e->toPlainText();
    // A limit of 0 means the field has none (lengthOf gives 0 for unknown, non-text or calculated
    // fields). With limit 5, "abcdefg" becomes "abcde" with the cursor at the end; setPlainText
    // fires textChanged again, and that call, now within the limit, reports the cut text.
    if (limit <= 0 || t.size() <= limit)
        return false;
    e->setPlainText(t.left(limit));
    e->moveCursor(QTextCursor::End);
    return true;
}

// The typing limit of a line edit: the column's length, unless the edit
// already has a smaller one.
void limitLength(QLineEdit* e, int limit)
{
    // Only ever shrinks the limit: an edit limited to 3 on a field of length 10 keeps 3, and a
    // limit of 0 leaves the edit alone.
    if (e && limit > 0 && e->maxLength() > limit)
        e->setMaxLength(limit);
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
    mappers().append(this);
    connect(m_ds, &Dataset::currentChanged, this, &DataMapper::refresh);
    connect(m_ds, &Dataset::reset, this, &DataMapper::refresh);
    connect(m_ds, &Dataset::stateChanged, this, &DataMapper::refresh);
    // Only a change to the row the widgets show needs a refresh.
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_ds->recNo())
            refresh();
    });
}

DataMapper::~DataMapper()
{
    mappers().removeOne(this);
}

QList<QWidget*> DataMapper::widgetsOf(const Dataset* dataset, const QString& field)
{
    QList<QWidget*> shown, others;
    for (const DataMapper* m : std::as_const(mappers())) {
        // A null dataset matches nothing; field names match case-insensitively, and destroyed
        // widgets are skipped. Within each group the order is mapper order, then binding order.
        if (!dataset || m->m_ds != dataset)
            continue;
        for (const Binding& b : m->m_bindings)
            if (b.widget && b.field.compare(field, Qt::CaseInsensitive) == 0)
                (b.widget->isVisible() ? shown : others).append(b.widget.data());
    }
    return shown + others;
}

QString DataMapper::fieldOf(const QWidget* widget) const
{
    // The first binding of the widget wins; an empty result means "not bound", which refuseInput
    // and eventFilter rely on.
    for (const Binding& b : m_bindings)
        if (b.widget == widget)
            return b.field;
    return {};
}

int DataMapper::lengthOf(const QString& field) const
{
    if (!m_ds || !m_ds->isActive())
        return 0;
    const int i = m_ds->fieldIndex(field);
    if (i < 0)
        return 0;
    const FieldDef& f = m_ds->field(i);
    return f.type.id() == QMetaType::QString && !f.calculated ? f.length : 0;
}

void DataMapper::userEdited(const QString& field, const QVariant& value)
{
    // Capturing by reference is enough because changeRow runs the change before it returns.
    changeRow([&] { m_ds->setValue(field, value); });
}

void DataMapper::refuseInput(QWidget* widget, const QString& message)
{
    const QString field = fieldOf(widget);
    if (!field.isEmpty())
        changeRow([&] { m_ds->setInputError(field, message); });
}

void DataMapper::changeRow(const std::function<void()>& change)
{
    // With m_showing set, the call comes from refresh writing into a widget, or from the dataset
    // echoing a change in progress, not from the user.
    if (m_showing || !m_ds)
        return;
    if (!m_ds->isActive() || m_ds->recNo() < 0) {
        // Puts the widget back to empty, undoing what was typed.
        refresh();   // no row to write into: typing never creates one
        return;
    }
    // The dataset echoes the change back (state, row): the widget keeps what
    // is being typed and where the cursor is.
    m_showing = true;
    try {
        // Entering edit first makes the value land in the row's edit buffer.
        if (!m_ds->isEditing())
            m_ds->edit();
        change();
    } catch (...) {
        // Called from a widget's signal: nothing may leave towards the event loop.
        m_showing = false;
        refresh();
        if (failureHandler())
            failureHandler()(std::current_exception());
        else
            qWarning("DataMapper: a typed value was refused");
    }
    m_showing = false;
}

void DataMapper::bind(QWidget* widget, const QString& field, bool readOnly)
{
    widget->installEventFilter(this);
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        e->setReadOnly(readOnly);
        // textEdited fires only for the user's typing, not for the setText done in the show
        // function.
        connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { userEdited(field, t); });
        m_bindings.append({e, field, [e](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               // Comparing first avoids setText when nothing changed, which would
                               // move the cursor.
                               if (e->text() != t)
                                   e->setText(t);
                           }});
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget)) {
        p->setReadOnly(readOnly);
        // textChanged also fires for setPlainText in the show function; the m_showing check in
        // changeRow ignores those.
        connect(p, &QPlainTextEdit::textChanged, this, [this, p, field] {
            if (!cutToLength(p, lengthOf(field)))
                userEdited(field, p->toPlainText());
        });
        m_bindings.append({p, field, [p](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (p->toPlainText() != t)
                                   p->setPlainText(t);
                           }});
    } else if (auto* x = qobject_cast<QTextEdit*>(widget)) {
        x->setReadOnly(readOnly);
        connect(x, &QTextEdit::textChanged, this, [this, x, field] {
            if (!cutToLength(x, lengthOf(field)))
                userEdited(field, x->toPlainText());
        });
        m_bindings.append({x, field, [x](const QVariant& v) {
                               const QString t = Dataset::displayText(v);
                               if (x->toPlainText() != t)
                                   x->setPlainText(t);
                           }});
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // A combo box has no read-only mode, so a read-only one is disabled.
        c->setEnabled(!readOnly);
        // Editable combos report every keystroke; any combo reports an item the user picks through
        // textActivated.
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
        // Labels only show values: no edit signal is connected.
        m_bindings.append({l, field, [l](const QVariant& v) { l->setText(Dataset::displayText(v)); }});
    } else {
        qWarning("DataMapper: widget %s of unsupported class %s", qPrintable(widget->objectName()),
                 widget->metaObject()->className());
        // No binding is recorded, so refresh never writes to the widget and clicks on it report
        // nothing.
        return;
    }
    // Shows the current value at once instead of waiting for the dataset's next signal.
    refresh();
}

void DataMapper::bindCustom(QWidget* widget, const QString& field, std::function<void(const QVariant&)> show,
                            std::function<void(const std::function<void(const QVariant&)>&)> connectEdits)
{
    widget->installEventFilter(this);
    m_bindings.append({widget, field, std::move(show)});
    if (connectEdits)
        connectEdits([this, field](const QVariant& v) { userEdited(field, v); });
    refresh();
}

void DataMapper::refresh()
{
    if (m_showing || !m_ds)
        return;
    m_showing = true;
    // With no row every widget is given an empty QVariant, which empties it.
    const bool hasRow = m_ds->isActive() && m_ds->recNo() >= 0;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.widget)
            continue;
        // Limits are applied again on every refresh because lengthOf gives 0 until the dataset is
        // active; a non-editable combo has a null lineEdit, which limitLength ignores.
        if (auto* e = qobject_cast<QLineEdit*>(b.widget.data()))
            limitLength(e, lengthOf(b.field));
        else if (auto* c = qobject_cast<QComboBox*>(b.widget.data()))
            limitLength(c->lineEdit(), lengthOf(b.field));
        // Text refused as a value stays as typed, for the user to correct.
        if (m_ds->hasInputErrors() && !m_ds->inputError(b.field).isEmpty())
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
            // For dataset D and field F this gives D."F"; the signal and the process-wide observer
            // both get it.
            const QString reference = QStringLiteral("%1.\"%2\"").arg(m_ds->name(), f);
            Q_EMIT fieldClicked(reference);
            if (clickObserver())
                clickObserver()(reference);
        }
    }
    // The press is not consumed: the widget still receives it.
    return QObject::eventFilter(watched, event);
}
