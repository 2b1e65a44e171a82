#pragma once
#include "reports/ReportDesignerDialog.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportTemplateReader.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>

#include <quazip.h>
#include <quazipfile.h>

namespace reporttest {

// Answers each report dialog (preview or designer) that opens while `run`
// executes with `handler`, which must close it; other modal boxes, such as a
// progress box, are left alone. Returns how many were handled.
inline int withReportDialogs(const std::function<void(QDialog*)>& handler, const std::function<void()>& run)
{
    int handled = 0;
    QWidget* last = nullptr;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last || !w->isVisible())
            return;
        if (!qobject_cast<ReportDesignerDialog*>(w) && !qobject_cast<ReportPreviewDialog*>(w))
            return;
        last = w;
        ++handled;
        handler(static_cast<QDialog*>(w));
    });
    timer.start();
    run();
    timer.stop();
    return handled;
}

// A field of the designer's dataset list.
inline QTreeWidgetItem* fieldItem(QTreeWidget* tree, const QString& dataset, const QString& field)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top->text(0) != dataset)
            continue;
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->text(0) == field)
                return top->child(j);
    }
    return nullptr;
}

// Double-clicks a tree item as a user does.
inline void doubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->expandItem(item->parent());
    tree->scrollToItem(item);
    QCoreApplication::processEvents(); // the tree lays its rows out
    const QPointF at = tree->visualItemRect(item).center();
    QWidget* vp = tree->viewport();
    const QPointF global = vp->mapToGlobal(at);
    const QEvent::Type steps[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease};
    for (QEvent::Type type : steps) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
}

inline ReportTemplate parse(const QString& xml, const QString& baseDir = QString())
{
    return ReportTemplateReader::readText(xml, baseDir, QStringLiteral("prova.fqr"));
}

// The texts of a page, top to bottom, as "y:text" with y in whole millimetres.
inline QStringList texts(const ReportDocument& doc, int page)
{
    QStringList out;
    for (const ReportItem& item : doc.pages[size_t(page)].items)
        if (item.kind == ReportItem::Kind::Text)
            out << QStringLiteral("%1:%2").arg(qRound(item.rect.top())).arg(item.text);
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts of a zip archive, or one part's bytes.
inline QStringList zipEntries(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

inline QByteArray zipEntry(const QString& path, const QString& name)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace reporttest
