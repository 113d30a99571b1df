/*
 * Checks the byte count texts of FormatoBytes and the two functions that set and clear the wait
 * cursor. The cursor test needs a GUI application, and uses a counting object to see whether
 * posted events were delivered during the calls. The default locale and the override cursor stack
 * are global, so cleanup() resets both after each test.
 */
#include "uFuncionesXE.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>

namespace {

// Counts the posted events of one type it receives.
class Contador : public QObject
{
public:
    static constexpr QEvent::Type Tipo = QEvent::User;
    int recibidos = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == Tipo)
            ++recibidos;
        return QObject::event(e);
    }
};

} // namespace

class TstUFuncionesXE : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::system());
        // Override cursors are stacked, so one restore would leave the lower ones for the next
        // test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void formatoBytes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("esperado");

        // Zero has no digits at all in the expected text, just the space and the unit.
        QTest::newRow("cero") << "C" << qint64(0) << " bytes";
        QTest::newRow("uno") << "C" << qint64(1) << "1 bytes";
        QTest::newRow("negativo") << "C" << qint64(-5) << "-5 bytes";
        // A unit starts above its size, not at it: 1024 stays in bytes, and 1025 / 1024 = 1.001
        // shows as 1 KB.
        QTest::newRow("1024 sin dividir") << "C" << qint64(1024) << "1024 bytes";
        QTest::newRow("1025") << "C" << qint64(1025) << "1 KB";
        // 1152 / 1024 = 1.125, a tie that rounds up to 1.13.
        QTest::newRow("1152 mitad hacia arriba") << "C" << qint64(1152) << "1.13 KB";
        QTest::newRow("1536 sin cero final") << "C" << qint64(1536) << "1.5 KB";
        // 1048575 / 1024 = 1023.999, which rounds to 1024 but keeps the KB chosen before rounding.
        QTest::newRow("1048575 redondea al entero") << "C" << qint64(1048575) << "1024 KB";
        QTest::newRow("1048576") << "C" << qint64(1048576) << "1024 KB";
        QTest::newRow("1048577") << "C" << qint64(1048577) << "1 MB";
        QTest::newRow("1073741824") << "C" << qint64(1073741824) << "1024 MB";
        QTest::newRow("1073741825") << "C" << qint64(1073741825) << "1 GB";
        QTest::newRow("sin separador de miles") << "C" << qint64(5000) * 1073741824 << "5000 GB";
        // GB is the largest unit here: (2^63 - 1) / 2^30 rounds to 2^33 = 8589934592.
        QTest::newRow("maximo") << "C" << std::numeric_limits<qint64>::max() << "8589934592 GB";
        QTest::newRow("es_MX punto") << "es_MX" << qint64(1536) << "1.5 KB";
        QTest::newRow("de_DE coma") << "de_DE" << qint64(1152) << "1,13 KB";
        QTest::newRow("es_ES coma") << "es_ES" << qint64(1610612736) << "1,5 GB";
    }

    void formatoBytes()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, esperado);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(FormatoBytes(bytes), esperado);
    }

    void cursorEsperaYNormal()
    {
        Contador contador;
        // Two levels, so that CursorNormal is seen to empty the whole stack and not just its top.
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));

        // No event loop runs in this test, so the event can arrive only if CursorEspera itself
        // processes the queue.
        QCoreApplication::postEvent(&contador, new QEvent(Contador::Tipo));
        CursorEspera();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCOMPARE(contador.recibidos, 1);

        QCoreApplication::postEvent(&contador, new QEvent(Contador::Tipo));
        CursorNormal();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(contador.recibidos, 2);
    }
};

QTEST_MAIN(TstUFuncionesXE)
#include "tst_uFuncionesXE.moc"
