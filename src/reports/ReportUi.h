#pragma once
#include <QString>
#include <exception>
#include <functional>

class QWidget;

// What the report dialogs need from the program around them. Left empty, a
// file dialog asks for the path and message boxes show the outcome.
struct ReportUi {
    // Where to save an export: the dialog's title and file filter; an empty
    // answer cancels. An existing file is replaced without asking.
    std::function<QString(const QString& title, const QString& filter)> pickSavePath;
    // Shows a failure of a dialog command (the program's error handler).
    std::function<void(std::exception_ptr failure)> showError;
    // Shows an information box (text, title).
    std::function<void(const QString& text, const QString& title)> showInformation;

    QString savePath(QWidget* parent, const QString& title, const QString& filter) const;
    // Tells the user the export `format` (its name) was written to `path`,
    // naming the file by its full path.
    void saved(QWidget* parent, const QString& format, const QString& path) const;
    // Passes the exception being handled on; a silent stop is dropped.
    void fail(QWidget* parent, std::exception_ptr failure) const;
};
