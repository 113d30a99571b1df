/*
 * Checks the cursor changes of TMyScreen and whether they let waiting events through. An event
 * posted to a Contador before a call shows by its count whether the call processed the queue, as
 * the tests run no event loop of their own. The override cursor stack is global to the
 * application, so cleanup() empties it after each test.
 */
#include "uMyScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

namespace {

// Counts the posted events of one type it receives.
class Contador : public QObject
{
public:
    static constexpr QEvent::Type Tipo = QEvent::User;
    int recibidos = 0;

    // The queue owns the event and deletes it after delivery, hence the bare new.
    void encolar() { QCoreApplication::postEvent(this, new QEvent(Tipo)); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == Tipo)
            ++recibidos;
        return QObject::event(e);
    }
};

// Stored as int in the test table and cast back in cursor().
enum class Metodo { Reloj, AppStart, Normal };

void llamar(const TMyScreen &pantalla, Metodo metodo)
{
    switch (metodo) {
    case Metodo::Reloj: pantalla.Reloj(); break;
    case Metodo::AppStart: pantalla.AppStart(); break;
    case Metodo::Normal: pantalla.Normal(); break;
    }
}

// -1 when no override cursor is active.
int cursorActual()
{
    // Cursor shapes are not negative, so -1 cannot be mistaken for one.
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1;
}

} // namespace

class TstUMyScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void procesaAlCrearse()
    {
        TMyScreen pantalla;
        // Event processing is on from the start, and the same value can be read as a Qt property.
        QVERIFY(pantalla.ProcesarMensajes());
        QVERIFY(pantalla.property("ProcesarMensajes").toBool());
    }

    void cursor_data()
    {
        QTest::addColumn<int>("metodo");
        QTest::addColumn<bool>("procesar");
        // Whether other override cursors were already set when the method is called.
        QTest::addColumn<bool>("habiaOtro");
        QTest::addColumn<int>("cursor");

        QTest::newRow("Reloj") << int(Metodo::Reloj) << true << false << int(Qt::WaitCursor);
        QTest::newRow("Reloj cambia el anterior") << int(Metodo::Reloj) << true << true << int(Qt::WaitCursor);
        QTest::newRow("AppStart") << int(Metodo::AppStart) << true << true << int(Qt::BusyCursor);
        QTest::newRow("Normal") << int(Metodo::Normal) << true << true << -1;
        QTest::newRow("Reloj sin procesar") << int(Metodo::Reloj) << false << false << int(Qt::WaitCursor);
        QTest::newRow("AppStart sin procesar") << int(Metodo::AppStart) << false << true << int(Qt::BusyCursor);
        QTest::newRow("Normal sin procesar") << int(Metodo::Normal) << false << true << -1;
    }

    void cursor()
    {
        QFETCH(int, metodo);
        QFETCH(bool, procesar);
        QFETCH(bool, habiaOtro);
        QFETCH(int, cursor);

        TMyScreen pantalla;
        pantalla.setProcesarMensajes(procesar);
        if (habiaOtro) {
            // Two levels tell the cases apart: replacing the top leaves the pointing hand below
            // it, while Normal must leave none at all.
            QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
            QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        }
        Contador contador;
        contador.encolar();

        llamar(pantalla, Metodo(metodo));

        QCOMPARE(cursorActual(), cursor);
        // The cursor changes either way; `procesar` decides just whether the waiting event is
        // delivered during the call.
        QCOMPARE(contador.recibidos, procesar ? 1 : 0);
        if (cursor != -1) {
            // Changed in place, not pushed: one restore undoes exactly one level.
            QGuiApplication::restoreOverrideCursor();
            QCOMPARE(cursorActual(), habiaOtro ? int(Qt::PointingHandCursor) : -1);
        }
    }

    void activarProcesaEnSeguida()
    {
        TMyScreen pantalla;
        pantalla.setProcesarMensajes(false);
        Contador contador;
        contador.encolar();
        pantalla.Reloj();
        QCOMPARE(contador.recibidos, 0);

        // Turning processing on delivers what was waiting at once, without another cursor call.
        pantalla.setProcesarMensajes(true);
        QCOMPARE(contador.recibidos, 1);
    }
};

QTEST_MAIN(TstUMyScreen)
#include "tst_uMyScreen.moc"
