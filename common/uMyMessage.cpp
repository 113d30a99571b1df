#include "uMyMessage.h"

#include "uFormato.h"

#include <QApplication>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

TMyMessage::TestHook &testHook()
{
    static TMyMessage::TestHook hook;
    return hook;
}

// Drops namespaces and enclosing classes, but not those inside template arguments.
QString sinCalificar(const QString &nombre)
{
    int nivel = 0;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre[i];
        if (c == QLatin1Char('<') || c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char('>') || c == QLatin1Char(')'))
            --nivel;
        else if (nivel == 0 && c == QLatin1Char(':') && i + 1 < nombre.size() && nombre[i + 1] == QLatin1Char(':'))
            inicio = i + 2;
    }
    return nombre.mid(inicio);
}

} // namespace

QString NombreClase(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int estado = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &estado), &std::free);
    return sinCalificar(QString::fromUtf8(estado == 0 && demangled ? demangled.get() : mangled));
}

TMyMessage::TMyMessage(QObject *parent)
    : QObject(parent)
{
}

void TMyMessage::setTestHook(TestHook hook)
{
    testHook() = std::move(hook);
}

int TMyMessage::ShowMsg(const QString &msg, const QString &caption, int botones) const
{
    const MessageBoxRequest request = MessageBoxRequest::fromFlags(msg, caption, botones);
    if (testHook())
        return testHook()(request);
    CajaMensaje caja(request, QApplication::activeWindow());
    caja.exec();
    return caja.resultado() != 0 ? caja.resultado() : request.escapeResult;
}

void TMyMessage::ShowMsgError(const QString &msg) const
{
    ShowMsgError(msg, QGuiApplication::applicationDisplayName());
}

void TMyMessage::ShowMsgError(const QString &msg, const QString &caption) const
{
    ShowMsg(msg, caption, MB::Ok | MB::IconError);
}

void TMyMessage::ShowMsgError(const QString &formato, const QVariantList &valores) const
{
    ShowMsgError(Formato(formato, valores));
}

void TMyMessage::ShowMsgError(const QString &formato, const QVariantList &valores, const QString &caption) const
{
    ShowMsgError(Formato(formato, valores), caption);
}

void TMyMessage::ShowExcepcion(const std::exception &e, const QString &mensaje) const
{
    // Concatenated, not formatted: a '%' in the message or class name must show as is.
    ShowMsgError(mensaje + QStringLiteral("\r\n\r\nMensaje de error (sistema): \"") + QString::fromUtf8(e.what())
                 + QStringLiteral("\"\r\nClase: ") + NombreClase(e));
}

void TMyMessage::ShowExcepcion(const std::exception &e, const QString &formato, const QVariantList &valores) const
{
    ShowExcepcion(e, Formato(formato, valores));
}
