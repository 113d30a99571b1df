/*
 * Swaps one handler in for three signals while an object lives; the handler marks a static that
 * received() reads. The depth counter makes inner objects leave handlers and mark alone.
 */
#include "HeldSignals.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can only leave a mark in a plain static.
volatile std::sig_atomic_t s_received = 0;
int s_depth = 0;

extern "C" void keepSignal(int signal)
{
    if (s_received == 0)
        s_received = signal;
}

} // namespace

HeldSignals::HeldSignals()
    : m_outermost(s_depth++ == 0)
{
    if (!m_outermost)
        return;
    // Cleared before the handler goes in: clearing afterwards could wipe out a signal that had
    // just arrived.
    s_received = 0;
    struct sigaction action = {};
    action.sa_handler = keepSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &m_previous[i]);
}

HeldSignals::~HeldSignals()
{
    --s_depth;
    if (!m_outermost)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
}

int HeldSignals::received()
{
    return s_received;
}

const char *HeldSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "?";
    }
}
