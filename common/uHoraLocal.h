#pragma once

#include <QDate>
#include <QTime>

// The wall clock in local time, through the C library: Qt looks at the zone file again for
// every local time, and a sending run asks several times a mail.
struct TMomentoLocal
{
    QDate fecha;
    QTime hora; // with milliseconds
};
TMomentoLocal AhoraLocal();
