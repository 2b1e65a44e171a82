#pragma once
#include <QByteArray>
#include <QObject>

#include <functional>

class Dataset;
class QToolButton;
class Tdm;
class Shell;

// The "Esporta..." button of tab 1: its menu and the two member exports
// (e-mail list, contacts) of the members the table shows.
class ExportsMenu : public QObject {
    Q_OBJECT
public:
    ExportsMenu(Shell* window, Tdm* module, QToolButton* bEsporta, QObject* parent = nullptr);

    void bEsportaClick();                      // builds and pops up the menu
    void OnClickEsportaCSVHandler(int tag);   // 0 e-mail list, 1 contacts
    void EsportaMailToCSV();
    void EsportaContattiToCSV();

private:
    // Asks for the file to write; an existing file is refused. Throws Abort
    // when there is nothing to write.
    QString askTarget(const QString& title);
    // Writes the file of the members the table shows, asked under `title`.
    void exportShown(const QString& title, const std::function<QByteArray(const Dataset&)>& bytesOf);

    Shell* m_window;
    Tdm* m_dm;
    QToolButton* m_button;
};
