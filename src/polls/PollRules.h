#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Dataset;
class Tdm;

// The rules of the poll tables that hold whoever changes them: keys and
// defaults of new polls and answers, the checks a poll and an answer pass
// before they are written, the delete of a poll with everything tied to it,
// the answers of one poll at a time with their vote total and the calculated
// percentage P of each answer, and the guard that keeps a pending answer
// from being reloaded away.
//
// The loaded answers always belong to one poll (or to none): the current
// poll of the poll list, followed whenever it changes, unless an answer is
// being typed. Their vote total is taken from the loaded rows at every load,
// and P is computed from that total only.
//
// The routines here check no role: the commands that call them do.
class PollRules : public QObject {
    Q_OBJECT
public:
    PollRules(Tdm* module, QObject* parent = nullptr);
    ~PollRules() override;

    // Attaches the rules of the polls and of the answers to their datasets
    // (they leave them with this object) and gives the poll datasets their
    // statements (PollQueries).
    void install();
    // The lists as a new session finds them (at logout).
    void resetSession();

    // -- polls ------------------------------------------------------------------
    // The first required field of the current poll that is empty ("TIT",
    // "QUE"), or an empty text when both are there.
    static QString missingPollField(const Dataset& polls);
    // The check of "Salva" on the current poll: the plain message, the focus
    // on the missing field and a silent stop when it fails.
    void checkPoll(Dataset& polls) const;
    // Saves the current poll after the checks of "Salva" (title and question;
    // start now and end in five days when missing). A failed check tells the
    // user, puts the focus on the field and keeps what was typed.
    void SavePOLL();
    // Deletes the current poll with its answers, voters, log and votes, in
    // one transaction, after the question; then reloads the lists.
    void deletePoll();

    // -- answers -------------------------------------------------------------------
    // Loads the answers of the poll with this ID (a null ID: of none). Refused
    // silently (Abort) while an answer is being typed.
    void loadAnswers(const QVariant& pollId);
    // Loads the answers of the current poll unless they are loaded already
    // or an answer is being typed.
    void syncAnswers();
    // The poll whose answers are loaded (null: none).
    QVariant answersPoll() const { return m_answersPoll; }
    // The votes of the loaded answers.
    qint64 voteTotal() const;
    static QString missingAnswerField(const Dataset& answers);   // "NUM", "RIS" or ""
    void SavePOLLRIS();

    // The share of `votes` in `total`, in percent with two decimals and a
    // decimal comma; a null text when the total is not above zero.
    static QString percentText(const QVariant& votes, qint64 total);

    // Where a failed check puts the focus (the screens set them).
    std::function<void(const QString& field)> focusPollField;
    std::function<void(const QString& field)> focusAnswerField;

Q_SIGNALS:
    // After every load of the answers (the total and P are new).
    void answersLoaded();
    // After a poll and everything tied to it were deleted.
    void pollDeleted(qint64 id);

private:
    class PollTableRules;
    class AnswerTableRules;

    // The plain message, the focus on the missing field and a silent stop,
    // when a field is missing.
    static void refuseIncomplete(const QString& missing, const QString& text,
                                 const std::function<void(const QString&)>& focus);
    // The save routine of the table after the check that there is a row.
    void save(Dataset& d, const QString& incompleteText);
    void checkAnswer(Dataset& answers) const;
    // Refuses a new answer whose poll is no longer stored; `lock` holds the
    // poll's row until the running transaction ends.
    void requirePoll(const QVariant& pollId, bool lock) const;
    void guardAnswers(Dataset& answers);
    qint64 sumVotes(const Dataset& answers) const;
    void reloadAfterDelete();

    Tdm* m_dm;
    QPointer<Dataset> m_polls;
    QPointer<Dataset> m_answers;
    QVariant m_answersPoll;
    mutable bool m_totalStale = true;
    mutable qint64 m_total = 0;
    std::unique_ptr<PollTableRules> m_pollRules;
    std::unique_ptr<AnswerTableRules> m_answerRules;
};
