/*
 * Implements the parts of a recipient that need code: copying the person fields, checking an
 * address and lowering its letters.
 */
#include "uDatosCorreo.h"

#include "mime/MessageBuilder.h"

void TDatosCorreo::Asignar(const TDatosCorreo &otro)
{
    FNombre = otro.FNombre;
    FApellido = otro.FApellido;
    FTitulo = otro.FTitulo;
    FPuesto = otro.FPuesto;
    FRazonSocial = otro.FRazonSocial;
    FRazonComercial = otro.FRazonComercial;
    FGiro = otro.FGiro;
    SetCorreo(otro.FCorreo);
}

bool TDatosCorreo::Validar(const QString &correo)
{
    // Cheap character check first; the mailbox parser sees only what passes.
    for (const QStringView invalido : CaracteresInvalidos) {
        if (correo.contains(invalido))
            return false;
    }
    // Also refuses an empty text, no or several at signs and control characters.
    return Mime::isMailbox(correo);
}

QString TDatosCorreo::MinusculasAZ(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        // Tests the range directly, so accented capitals stay: "JOSÉ" becomes "josÉ".
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return resultado;
}
