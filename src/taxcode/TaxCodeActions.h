#pragma once
#include "taxcode/Municipality.h"
#include "taxcode/MunicipalityLookup.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Dataset;

// The member card's tax-code commands, on the current row of the member
// dataset (fields COGN, NOME, SESSO, NDATA, NCOM, NPROV, CF): computing the
// code ("Calcola CF"), checking its form, and filling birth date, sex and
// birth municipality back from it ("CF inverso"). Every change is saved at
// once through the member save routine given at construction. No widget is
// needed: messages go through the message service, the choice among
// municipalities of the same name through an injectable chooser.
namespace taxcode {

inline constexpr auto kMunicipalityNotFoundTitle = "FOLVA TRESK: verifica del comune di nascita";
inline constexpr auto kMunicipalityNotFoundText =
    "Nessuna corrispondenza con il comune di nascita.\n\rControlla che il comune di nascita inserito sia esatto.";
inline constexpr auto kNoteTitle = "FOLVA TRESK: calcolo del codice fiscale";
inline constexpr auto kNoteText =
    "N.B. Il C.F. calcolato è corretto dal punto di vista formale.\n\rPotrebbe però non corrispondere a quello "
    "fornito dall'Agenzia delle Entrate che lo modifica arbitrariamente nei casi di omocodia.";
inline constexpr auto kConfirmTitle = "FOLVA TRESK: richiesta di conferma";
inline constexpr auto kComuniUnavailableText = "Il database con i codici dei comuni non è disponibile.";
inline constexpr auto kChooseMunicipalityTitle = "FOLVA TRESK: scelta del comune di nascita";
// Hint of the card's check box that suppresses the note after a computation.
inline constexpr auto kDisclaimerHint =
    "Metti la spunta per non visualizzare il messaggio a fine calcolo del codice fiscale";

} // namespace taxcode

class TaxCodeActions {
public:
    // Saves the current member (posts it and writes it in one transaction).
    using SaveMember = std::function<void()>;
    // Picks the birth municipality among several of the same name; nothing
    // when the user gives up.
    using MunicipalityChooser =
        std::function<std::optional<Municipality>(const QString& name, const QList<Municipality>& candidates)>;
    // The current year, for the century of a decoded birth date.
    using CurrentYear = std::function<int()>;

    enum class Outcome {
        Stored,        // code (and birth province) written and saved
        KeptHomocode,  // the stored code is an omocodia variant of the computed one: kept
        NotStored,     // stopped with a message, or the user declined; nothing written
    };

    TaxCodeActions(Dataset& members, SaveMember save);

    void setChooser(MunicipalityChooser chooser) { m_chooser = std::move(chooser); }
    void setCurrentYear(CurrentYear year) { m_year = std::move(year); }

    // "Calcola CF": checks the mandatory data, opens the municipalities
    // database, locates the birth municipality (exact name; among several of
    // that name the one of the member's NPROV, else the user's choice), then
    // GeneraCF; after a stored code the note is shown when `showNote`.
    Outcome CalcolaCF(bool showNote = true);

    // Computes the code of the current member born in `birthPlace`; an
    // invalid result is an error and nothing is written. A different stored
    // code is replaced only after the user agrees; a stored omocodia variant
    // of the computed code is kept (with a message). Otherwise CF takes the
    // code and NPROV the municipality's province, and the member is saved.
    Outcome GeneraCF(const Municipality& birthPlace);

    // The form check of a tax code: trimmed, upper case, digits or their
    // omocodia letters where digits belong, and the right check character.
    static bool ControllaCF(const QString& text);

    // "CF inverso": opens the municipalities database and runs InsDatiDaCF.
    bool CalcolaCFinverso();

    // Decodes the current member's CF into NDATA, SESSO and, when the
    // cadastral code is in the table, NCOM and NPROV, and saves. A code that
    // fails the form check changes nothing (the user is told); a valid code
    // whose date does not exist writes no field but the member is still
    // saved. Returns whether the member was saved.
    bool InsDatiDaCF(const MunicipalityLookup& municipalities);

    // The default chooser: a list of "NAME (PROV) - CODE" in a dialog.
    static std::optional<Municipality> askMunicipality(const QString& name, const QList<Municipality>& candidates);

private:
    // OpenConnToComuni() and the rows it loaded; nothing, after telling the
    // user, when the table did not open.
    std::optional<MunicipalityList> openMunicipalities();

    Dataset& m_members;
    SaveMember m_save;
    MunicipalityChooser m_chooser;
    CurrentYear m_year;
};
