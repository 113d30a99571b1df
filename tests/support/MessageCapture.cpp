/*
 * Hooks TMyMessage to store requests and return m_answer; the hook holds `this`, so destruction
 * clears it.
 */
#include "MessageCapture.h"

#include "uMyMessage.h"

MessageCapture::MessageCapture(int answer)
    : m_answer(answer)
{
    TMyMessage::setTestHook([this](const MessageBoxRequest &request) {
        m_requests << request;
        return m_answer;
    });
}

MessageCapture::~MessageCapture()
{
    TMyMessage::setTestHook({});
}
