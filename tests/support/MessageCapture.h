#pragma once

#include "uCajaMensaje.h"

#include <QList>

// Records every message box the code under test would show, answering each with a fixed
// button, so tests never block on a modal box. Removes its hook on destruction.
class MessageCapture
{
public:
    explicit MessageCapture(int answer = MB::IdOk);
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    void setAnswer(int answer) { m_answer = answer; }
    int count() const { return int(m_requests.size()); }
    const MessageBoxRequest &at(int i) const { return m_requests.at(i); }
    const MessageBoxRequest &last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    QList<MessageBoxRequest> m_requests;
    int m_answer;
};
