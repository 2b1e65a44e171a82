#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class MemberCardArea;

// The member's credentials on the organisation's web site (USN, PSW):
// generating new ones and clearing them from the card.
class WebCredentials : public QObject {
    Q_OBJECT
public:
    // A uniformly drawn integer from 0 to n-1.
    using RandomSource = std::function<int(int n)>;

    static constexpr int kLength = 8;

    explicit WebCredentials(MemberCardArea& card);

    // The user name: the key's decimal digits followed by random digits up
    // to 8 characters (a key of 8 or more digits gives its first 8).
    static QString drawUserName(qint64 key, const RandomSource& random);
    // The password: exactly 8 random decimal digits.
    static QString drawPassword(const RandomSource& random);

    // "Cognome Nome", or "iscritto selezionato" when either is missing.
    QString memberLabel() const;

    void bGeneraCredenzialiClick();
    void bCancellaCredenzialiClick();

    // Tests may draw from a script; the default is the system's
    // cryptographic source.
    void setRandomSource(RandomSource random) { m_random = std::move(random); }

    // How many draws are tried before giving up on a value used by another member.
    static constexpr int kMaxDraws = 50;

private:
    bool usedByOther(const QString& column, const QString& value, const QVariant& key) const;
    MemberCardArea& m_card;
    RandomSource m_random;
};
