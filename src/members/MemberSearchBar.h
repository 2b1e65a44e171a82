#pragma once
#include <QObject>
#include <QString>

#include <array>

class MembersArea;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Tdm;
class Shell;

// The member part of the search bar: the five selections, the search field
// and the live search on the loaded members, the reset button, and
// "Applica online", put in the slots the window leaves in its search bar.
class MemberSearchBar : public QObject {
    Q_OBJECT
public:
    MemberSearchBar(MembersArea& area, Shell* window, Tdm* module, QObject* parent = nullptr);

    std::array<QRadioButton*, 5> Radio{};   // Radio1 .. Radio5
    QComboBox* cbCercaIscritto = nullptr;
    QLineEdit* eCercaIscritto = nullptr;
    QToolButton* bAzzeraCerca = nullptr;
    QPushButton* bApplica = nullptr;

    // The search field and its field list on or off (other tabs take them
    // over while they show).
    void setSearchEnabled(bool on);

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
    void build();
    void loadRadio(int radio, bool pressFitButton);

    MembersArea& m_area;
    Shell* m_window;
    Tdm* m_dm;
    QString m_fieldKey;
};
