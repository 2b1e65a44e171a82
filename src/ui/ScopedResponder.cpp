/*
 * Stands in for the message service in tests: the constructor installs the object as responder and
 * the destructor puts back the one it replaced.
 */
#include "ui/ScopedResponder.h"

#include <QMessageBox>

ScopedResponder::ScopedResponder()
    : m_defaultAnswer(QMessageBox::No)
{
    m_previous = MessageService::setResponder(this);
}

ScopedResponder::~ScopedResponder()
{
    MessageService::setResponder(m_previous);
}

ScopedResponder& ScopedResponder::answer(int button)
{
    m_answers.push_back(button);
    return *this;
}

ScopedResponder& ScopedResponder::answerYes()
{
    return answer(QMessageBox::Yes);
}

ScopedResponder& ScopedResponder::answerNo()
{
    return answer(QMessageBox::No);
}

ScopedResponder& ScopedResponder::pickPath(const QString& path)
{
    m_paths.push_back(path);
    return *this;
}

QList<MsgCall> ScopedResponder::boxes() const
{
    QList<MsgCall> result;
    for (const MsgCall& c : m_calls)
        if (c.kind == MsgCall::Box)
            result.append(c);
    return result;
}

QStringList ScopedResponder::boxTexts() const
{
    QStringList result;
    for (const MsgCall& c : m_calls)
        if (c.kind == MsgCall::Box)
            result.append(c.text);
    return result;
}

int ScopedResponder::box(const MsgCall& call)
{
    m_calls.append(call);
    // Example: flags 48 gives 48 & 0x0F = 0, so Ok comes back and no queued answer is used; the
    // call is recorded first either way.
    if ((call.flags & 0x0F) == 0)
        return QMessageBox::Ok;
    // A set handler takes precedence over the queue, which it leaves untouched.
    if (m_boxHandler)
        return m_boxHandler(call);
    if (m_answers.empty())
        return m_defaultAnswer;
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QString ScopedResponder::path(const MsgCall& call)
{
    m_calls.append(call);
    if (m_paths.empty())
        return {};
    QString p = m_paths.front();
    m_paths.pop_front();
    return p;
}
