// The stored password with a desktop keyring on the session bus (run by con_anillo.sh inside
// a private bus with gnome-keyring): it goes to the keyring, the store only names its entry.
#include "TempHome.h"

#include "dMailing.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "secret/ProtectedText.h"
#include "uDravikMailing.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

class TstAnilloClaves : public QObject
{
    Q_OBJECT

    static QString claveGuardada(const QString &store)
    {
        Db::Connection db;
        db.open(store);
        Db::Statement q(db, QStringLiteral("select Clave from Cuenta"));
        return q.next() ? q.text(0) : QString();
    }

private slots:
    void claveEnElAnillo()
    {
        QVERIFY2(ProtectedText::secretServiceAvailable(), "no Secret Service on the session bus");
        TempHome home;
        const QString llave = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Dravik/DravikMailing.key");
        QString store;
        QString primera;
        {
            TDravikMailing mailing;
            store = mailing.RutaConfig();
            mailing.dmMailing().Guardar({{"Correo", QStringLiteral("ventas@dravik.mx")},
                                         {"Clave", QStringLiteral("Clave del anillo ñ")}});
            primera = claveGuardada(store);
            QVERIFY2(primera.startsWith(QLatin1String("ss1:")), qPrintable(primera));
            // Stored again, the same entry is replaced rather than another one added.
            mailing.dmMailing().Guardar({{"Correo", QStringLiteral("ventas@dravik.mx")},
                                         {"Clave", QStringLiteral("Otra clave")}});
            QCOMPARE(claveGuardada(store), primera);
        }
        QVERIFY(!QFile::exists(llave));
        QFile archivo(store);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QVERIFY(!archivo.readAll().contains("Otra clave"));
        TDravikMailing otraVez;
        QCOMPARE(otraVez.CuentaCorreo().Clave(), QStringLiteral("Otra clave"));
    }
};

QTEST_GUILESS_MAIN(TstAnilloClaves)
#include "anillo_claves.moc"
