#pragma once

#include "Fixtures.h"
#include "MessageCapture.h"
#include "TempHome.h"

#include "dBase.h"

#include <QTemporaryDir>

// The base data module with notifications that go nowhere.
class TestModule : public TdmBase
{
public:
    using TdmBase::TdmBase;
    void MostrarNotificacion(const QString &, const QString &, const QString &, const QDateTime &) override {}
    void MostrarNotificacion(const QString &, const QString &, const QString &) override {}
    void MostrarNotificacion(const QString &, const QString &) override {}
};

// A module on a fresh main database in a temporary home; its message boxes are recorded, not shown.
struct BasePrueba
{
    BasePrueba()
    {
        Fixtures::createMainDatabase(path);
        dm.AbrirBase(path);
    }

    // Fixed SQL that prepares the database under test.
    void exec(const QString &sql) { dm.Conexion().exec(sql); }

    TempHome home;
    MessageCapture boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Base.sdb"));
    TestModule dm;
};
