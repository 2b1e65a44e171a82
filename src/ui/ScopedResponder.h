#pragma once
#include "ui/MessageService.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

// A scripted responder for tests: installs itself for its lifetime, records
// every request and answers from queues.
//  - Boxes with a choice (Yes/No, OK/Cancel...) take the next queued answer,
//    or the default answer (QMessageBox::No) when the queue is empty.
//    OK-only boxes (flags 0, 16, 48, 64) answer Ok and consume nothing.
//  - File and folder dialogs take the next queued path, or "" (cancelled).
class ScopedResponder : public MessageResponder {
public:
    ScopedResponder();
    ~ScopedResponder() override;
    ScopedResponder(const ScopedResponder&) = delete;
    ScopedResponder& operator=(const ScopedResponder&) = delete;

    ScopedResponder& answer(int button);       // queue QMessageBox::Yes / No / Ok / Cancel
    ScopedResponder& answerYes();
    ScopedResponder& answerNo();
    ScopedResponder& pickPath(const QString& path); // queue a file or folder choice
    void setDefaultAnswer(int button) { m_defaultAnswer = button; }
    // Optional: computes the answer of boxes with a choice from the request
    // (used instead of the queue when set).
    void setBoxHandler(std::function<int(const MsgCall&)> handler) { m_boxHandler = std::move(handler); }

    const QList<MsgCall>& calls() const { return m_calls; }
    QList<MsgCall> boxes() const;
    QStringList boxTexts() const;
    MsgCall last() const { return m_calls.isEmpty() ? MsgCall{} : m_calls.constLast(); }
    int pendingAnswers() const { return int(m_answers.size()); }
    int pendingPaths() const { return int(m_paths.size()); }
    void clear() { m_calls.clear(); }

    int box(const MsgCall& call) override;
    QString path(const MsgCall& call) override;

private:
    MessageResponder* m_previous = nullptr;
    QList<MsgCall> m_calls;
    std::deque<int> m_answers;
    std::deque<QString> m_paths;
    int m_defaultAnswer;
    std::function<int(const MsgCall&)> m_boxHandler;
};
