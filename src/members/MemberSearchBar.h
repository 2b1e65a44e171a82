#pragma once
#include <QObject>
#include <QString>

class MembersArea;
class Tdm;
class TfMain;

// The member part of the search bar: the five selections, the search field
// and the live search on the loaded members, the reset button, and
// "Applica online". The controls are the main window's; the behaviour is
// bound here.
class MemberSearchBar : public QObject {
    Q_OBJECT
public:
    MemberSearchBar(MembersArea& area, TfMain* window, Tdm* module, QObject* parent = nullptr);

    void RadioClick(int radio);            // 0 .. 4
    void bAzzeraCercaClick();
    // Refills the field list (fixed entries, then the named mailing lists),
    // keeping the chosen entry when it is still there.
    void cbCercaIscrittoDropDown();
    void cbCercaIscrittoClick(int entry);
    // Applies the search text to the chosen field (every edit of the text,
    // and Enter).
    void eCercaIscrittoKeyUp();

    // The field searched: its column name (COGN, ..., L1..L8).
    const QString& searchFieldKey() const { return m_fieldKey; }
    int selectedRadio() const;

    // A fresh start: "TUTTI", empty text, "Cognome".
    void reset();
    // Shows `key` as the chosen field (the surname when it is not offered).
    void selectField(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRadio(int radio, bool pressFitButton);

    MembersArea& m_area;
    TfMain* m_window;
    Tdm* m_dm;
    QString m_fieldKey;
};
