#pragma once

#include <csignal>

// While alive, SIGTERM, SIGINT and SIGHUP do not end the process: the first one that arrives
// is kept, for the owner to stop cleanly once its work cannot be left half done. Objects may
// nest; the outermost one puts the previous handlers back.
class HeldSignals
{
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

    // The signal that arrived while held (also under an outer object); 0 when none.
    static int received();
    // "SIGTERM", "SIGINT" or "SIGHUP".
    static const char *name(int signal);

private:
    struct sigaction m_previous[3] = {};
    bool m_outermost = false;
};
