/* Sleeps until a signal ends it: a process for the termination tests to find by name. */
#include <unistd.h>

int main(void)
{
    for (;;)
        pause();
    return 0;
}
