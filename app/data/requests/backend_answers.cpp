#include "app/data/requests/backend_answers.h"

BackendAnswers& BackendAnswers::instance()
{
    static BackendAnswers answers;
    return answers;
}

void BackendAnswers::noteReply()
{
    if (!m_silent)
        return;
    m_silent = false;
    emit answeringAgain();
}

void BackendAnswers::noteNoReply()
{
    m_silent = true;
}
