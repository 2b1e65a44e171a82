#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <array>

class Dataset;
class DataMapper;
class DbNavigator;
class MailingLists;
class MemberCardActions;
class MemberRules;
class NullableDateEdit;
class MemberCardTaxCode;
class PopupComboBox;
class QAbstractItemView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class SplitButton;
class Tdm;
class Shell;
class ValueMenus;
class WebCredentials;

// Tab 2, the member card: the current member of ISC field by field on two
// sub-tabs (personal data, contacts, residence, school and notes; mailing
// lists), its top bar with the navigators and the key, and every command
// of the card. The commands themselves live in MemberCardActions,
// ValueMenus, MailingLists and WebCredentials; this class builds the
// controls, binds them to the member dataset and to the window's login,
// role and logout.
class MemberCardArea : public QObject {
    Q_OBJECT
public:
    MemberCardArea(Shell* window, Tdm* module, MemberRules* rules, QObject* parent = nullptr);
    ~MemberCardArea() override;

    // Switches the window to the card (double click on the member grid or
    // on the subject-code grid).
    void openCard();
    // The tax-code commands of the card.
    MemberCardTaxCode* taxCode() const { return m_taxCode; }
    // A double click on `grid` opens the card.
    void openOnDoubleClick(QAbstractItemView* grid);

    // -- what the commands share ------------------------------------------------
    Shell* window() const { return m_window; }
    Tdm* module() const { return m_module; }
    MemberRules* rules() const { return m_rules; }
    Dataset* members() const;
    // A member is current: the card shows a row of ISC.
    bool hasMember() const;
    // The member save routine (posts, writes in one transaction, stamps).
    void saveMember();
    // Before a list or a menu reopens CLA or SCU: a pending edit there is
    // posted first; when that fails the reopen is refused with a message.
    static void postPendingEdit(Dataset* dataset, const QString& tabCaption);

    // -- controls (object names as on the form) ----------------------------------
    QWidget* Tab2 = nullptr;
    QWidget* PanelTopSchedaIscritto = nullptr;
    DbNavigator* NavIscAdm = nullptr;
    DbNavigator* NavIscCol = nullptr;
    QLineEdit* ID_ISC2 = nullptr;
    QWidget* PanelIscritto = nullptr;
    QTabWidget* PageControlISC = nullptr;
    QWidget* ISC_Tab1 = nullptr;
    QWidget* ISC_Tab2 = nullptr;

    // The data-aware field of a column (NUM is the edit NUMISC, COMUNE the
    // edit SEDECOMUNE on the form); nullptr for a column without one.
    QWidget* field(const QString& column) const { return m_fields.value(column); }
    QLineEdit* edit(const QString& column) const;
    NullableDateEdit* dateEdit(const QString& column) const;

    QPushButton* bNascondi = nullptr;
    QPushButton* bMostra = nullptr;
    QPushButton* bSexM = nullptr;
    QPushButton* bSexF = nullptr;
    QPushButton* bPaganteSI = nullptr;
    QPushButton* bPaganteNO = nullptr;
    QPushButton* bPaganteNull = nullptr;
    QToolButton* bVerificaMail = nullptr;
    QToolButton* aLowercaseEmail = nullptr;
    // The tax-code commands bind themselves to these two by object name.
    QPushButton* bCalcolaCF = nullptr;
    QPushButton* bCalcolaCFinverso = nullptr;
    // Ticked, no note follows the computation of the tax code (not stored).
    QCheckBox* cBoxDisclaimer = nullptr;
    QPushButton* bGeneraCredenziali = nullptr;
    QPushButton* bCancellaCredenziali = nullptr;
    QToolButton* bMostraPSW = nullptr;

    SplitButton* bCaricaComune = nullptr;
    QPushButton* bAggiornaComuneAlias = nullptr;
    QCheckBox* cboxTuttiUfficio = nullptr;
    QLabel* LabelAggUfficio = nullptr;
    QLabel* LabelAggUfficioTrovati = nullptr;
    SplitButton* bMenuGrado = nullptr;
    QPushButton* bAggiornaGradoScolastico = nullptr;
    QCheckBox* cboxTuttiCodiceStato = nullptr;
    SplitButton* bMenuRuolo = nullptr;
    SplitButton* bMenuStatoIscrizione = nullptr;
    QLabel* LabelAggRuolo = nullptr;
    QLabel* LabelAggRuoloTrovati = nullptr;
    PopupComboBox* cbClasseConcorsoSIDI = nullptr;

    // Sub-tab 2: the member's name and the eight slots (index 0 = slot 1).
    QLabel* COGN_TEXT = nullptr;
    QLabel* NOME_TEXT = nullptr;
    std::array<QLabel*, 8> LabelLDES{};
    std::array<QToolButton*, 8> bCancL{};
    std::array<PopupComboBox*, 8> cbLista{};

    MemberCardActions* actions() const { return m_actions; }
    ValueMenus* menus() const { return m_menus; }
    MailingLists* lists() const { return m_lists; }
    WebCredentials* credentials() const { return m_credentials; }

    // Tab2Show: the search controls are usable, the newest list names are
    // shown and sub-tab 1 comes first.
    void Tab2Show();
    void widenShortFields();   // short fields as wide as their values

private:
    void buildTopBar(QWidget* tab);
    // The commands of sub-tab 1, by object name, before they are laid out.
    QHash<QString, QWidget*> buildCommands();
    void buildAnagrafica(QWidget* page);
    void buildListe(QWidget* page);
    // The handlers of sub-tab 1's commands and its colour marks.
    void connectCommands();
    QLineEdit* addEdit(const QString& objectName, const QString& column, bool readOnly, bool upper = false,
                       bool digits = false);
    NullableDateEdit* addDate(const QString& column);
    void applyRole(bool admin);
    void memberMoved();
    void setPasswordShown(bool shown);

    Shell* m_window;
    Tdm* m_module;
    MemberRules* m_rules;
    DataMapper* m_mapper = nullptr;
    DataMapper* m_listNames = nullptr;
    QHash<QString, QWidget*> m_fields;

    MemberCardActions* m_actions = nullptr;
    MemberCardTaxCode* m_taxCode = nullptr;
    ValueMenus* m_menus = nullptr;
    MailingLists* m_lists = nullptr;
    WebCredentials* m_credentials = nullptr;
};
