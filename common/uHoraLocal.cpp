#include "uHoraLocal.h"

#include <algorithm>
#include <ctime>

TMomentoLocal AhoraLocal()
{
    timespec ahora{};
    ::clock_gettime(CLOCK_REALTIME, &ahora);
    std::tm local{};
    ::localtime_r(&ahora.tv_sec, &local);
    return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ahora.tv_nsec / 1000000))};
}
