/*
 * Generates and clears a member's web credentials (USN, PSW) from the member card. The constructor
 * connects the card's two buttons to the click handlers through Guard::wrap. Each handler checks
 * that a member exists, demands the administrator, asks for confirmation, then edits the members
 * dataset and saves through the card. Generation draws the user name and then the password; each
 * value is drawn again while MemberStore reports another member already holding it, for up to
 * kMaxDraws tries.
 */
#include "members/WebCredentials.h"

#include "members/MemberCardArea.h"
#include "members/MemberStore.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/TextRoutines.h"

#include <QPushButton>

WebCredentials::WebCredentials(MemberCardArea& card)
    : QObject(&card), m_card(card), m_random(&UiRoutines::GetRandomInt)
{
    connect(card.bGeneraCredenziali, &QPushButton::clicked, this, Guard::wrap([this] { bGeneraCredenzialiClick(); }));
    connect(card.bCancellaCredenziali, &QPushButton::clicked, this,
            Guard::wrap([this] { bCancellaCredenzialiClick(); }));
}

// Example: key 4217 gives "4217" followed by four drawn digits, such as "42170593". Key 123456789
// gives "12345678" and draws nothing.
QString WebCredentials::drawUserName(qint64 key, const RandomSource& random)
{
    QString name = QString::number(key).left(kLength);
    while (name.size() < kLength)
        name += QChar(u'0' + random(10));
    return name;
}

QString WebCredentials::drawPassword(const RandomSource& random)
{
    QString password;
    for (int i = 0; i < kLength; ++i)
        password += QChar(u'0' + random(10));
    return password;
}

QString WebCredentials::memberLabel() const
{
    const Dataset* isc = m_card.members();
    // A missing surname or name falls back to the generic label, so the prompts still read as a
    // sentence.
    if (isc->isNull(QStringLiteral("COGN")) || isc->isNull(QStringLiteral("NOME")))
        return QStringLiteral("iscritto selezionato");
    return isc->text(QStringLiteral("COGN")) + QLatin1Char(' ') + isc->text(QStringLiteral("NOME"));
}

bool WebCredentials::usedByOther(const QString& column, const QString& value, const QVariant& key) const
{
    return MemberStore(*m_card.module()).credentialUsedByOther(column, value, key);
}

void WebCredentials::bGeneraCredenzialiClick()
{
    if (!m_card.hasMember()) {
        Msg::plain(QStringLiteral("Impossibile generare le credenziali: gli iscritti non sono ancora stati inseriti."));
        return;
    }
    // The role check comes before the prompt and before any change to the record.
    m_card.window()->requireAdmin();
    if (!Msg::askDestructive(QStringLiteral("Generare nuove credenziali per %1 ?\n\r\n\r"
                                 "N.B. Eventuali credenziali già inserite verranno sovrascritte.")
                      .arg(memberLabel()),
                  QStringLiteral("Folva: conferma inserimento nuove credenziali"), MsgFlags::Question))
        return;

    Dataset* isc = m_card.members();
    // The raw key goes to the uniqueness check, and its integer form starts the user name. A null
    // or non-numeric ID stops everything before any value is drawn or edited.
    const QVariant key = isc->value(QStringLiteral("ID"));
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("L'iscritto selezionato non ha ancora un identificativo."));

    // A value is returned as soon as no other member has it in that column. If every try is taken,
    // the lambda throws instead, so the record is never edited with only one of the two values.
    auto draw = [&](const QString& column, const std::function<QString()>& make) {
        for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
            const QString value = make();
            if (!usedByOther(column, value, key))
                return value;
        }
        throw AppError(QStringLiteral("Impossibile generare credenziali univoche per %1: riprovare o inserirle "
                                      "a mano.")
                           .arg(memberLabel()),
                       QStringLiteral("Folva: generazione credenziali"));
    };
    const QString user = draw(QStringLiteral("USN"), [&] { return drawUserName(id, m_random); });
    const QString password = draw(QStringLiteral("PSW"), [&] { return drawPassword(m_random); });

    // Both columns change in a single edit and are saved together by the card.
    isc->edit();
    isc->setValue(QStringLiteral("USN"), user);
    isc->setValue(QStringLiteral("PSW"), password);
    m_card.saveMember();
}

void WebCredentials::bCancellaCredenzialiClick()
{
    if (!m_card.hasMember()) {
        Msg::plain(QStringLiteral("Impossibile cancellare le credenziali: gli iscritti non sono ancora stati inseriti."));
        return;
    }
    m_card.window()->requireAdmin();
    if (!Msg::askDestructive(QStringLiteral("Cancellare le credenziali di %1 ?").arg(memberLabel()),
                  QStringLiteral("Folva: conferma modifiche"), MsgFlags::WarningYesNo))
        return;
    Dataset* isc = m_card.members();
    isc->edit();
    // Null values empty the columns instead of writing empty strings.
    isc->setValue(QStringLiteral("USN"), QVariant());
    isc->setValue(QStringLiteral("PSW"), QVariant());
    m_card.saveMember();
}
