#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class SchoolsTab;
class Tdm;
class Shell;
class QToolButton;
class ValueMenu;

// The commands of the school card that change schools: the type code and the
// type of the selected schools, the office and municipality of the current
// school through value menus, and the normalisation of every school's alias.
// Changes to several schools are written in one transaction, all or none.
class SchoolCommands : public QObject {
    Q_OBJECT
public:
    SchoolCommands(SchoolsTab& tab, Shell* window, Tdm* module);

    // The type-code list: the chosen code into every selected school.
    void cbCodScuolaClick(int item);

    // Value menus: each press builds the menu anew; the handlers get the
    // chosen item's data (a null QVariant is "CANCELLA", which writes NULL).
    void bCaricaMenuUfficio();
    void OnClickInserisciUfficioHandler(const QVariant& data);
    void bTipoClick();
    void OnClickInserisciTipoHandler(const QVariant& data);
    void bComuneIstitutoClick();
    void OnClickInserisciComuneIstitutoHandler(const QVariant& data);

    void bUppercaseDenIstClick();

    // The newest menu built on tab 3 while its school is current.
    ValueMenu* currentMenu() const;

private:
    Dataset& schools() const;
    void postPending();
    using Handler = void (SchoolCommands::*)(const QVariant&);
    // A new value menu under `button`: "CANCELLA", then `values`; the choice
    // goes to `handler`.
    void popupMenu(QToolButton* button, const QStringList& values, Handler handler);
    // `value` into `field` of every selected school shown, in one
    // transaction; afterwards the school that was current is again, and it
    // alone is selected. Without a selected school: a warning, nothing written.
    void writeToSelected(const QString& field, const QVariant& value);
    // `value` into `field` of the current school, saved at once.
    void saveCurrent(const QString& field, const QVariant& value);

    SchoolsTab& m_tab;
    Shell* m_window;
    Tdm* m_dm;
};
