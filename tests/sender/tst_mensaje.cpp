// Campaign mails as built for one recipient, read back by Python's email package.
#include "ResumenCorreo.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"

#include "uCampaigns.h"
#include "uConstructorCorreo.h"
#include "uListaTexto.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace ConstructorCorreo;

namespace {

// Builds campaign mails from merge tags, HTML with pictures and attachments, serialises them and
// compares the parsed MIME tree, headers and text with fixed expectations. The first tests call
// the text steps directly: personalisation, accents, picture references and removal of local
// images. The later ones load a campaign from a temporary fixture and run the whole build.
// Personalisation is also compared over random texts with a slow reference that replaces one tag
// at a time. Tests share no state: each makes its own folder or fixture, which must exist before
// the message is built and last until it is serialised.
const QString Uid = QStringLiteral("{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}");
const QString Para = QStringLiteral("para1@velora.test");
// Must agree with the name and address set in datosEnvio, because the From and receipt headers are
// compared with this whole string.
const QString Remitente = QStringLiteral("Ventas Dravik <ventas@velora.test>");

// The order matters: each value belongs to the tag at the same index in EtiquetasPersonalizacion,
// from [RAZON_SOCIAL] to [GIRO]. Only the name varies between tests.
TValoresPersonalizacion valores(const QString &nombre = QStringLiteral("Ana"))
{
    // Puesto as read from a null column.
    return {QStringLiteral("Dravik S.A. de C.V."), QStringLiteral("Dravik"), QStringLiteral("Lic."), nombre,
            QStringLiteral("Peña"), QString(), QStringLiteral("Comercio")};
}

// With respuestas false the reply address is a null string and the read receipt is off, which is
// how correoSinArchivos gets a mail without those headers.
TDatosEnvio datosEnvio(const Fixture::Entorno &e, bool respuestas)
{
    TDatosEnvio datos;
    datos.Nombre = QStringLiteral("Ventas Dravik");
    datos.CorreoElectronico = QStringLiteral("ventas@velora.test");
    datos.RespuestaMail = respuestas ? QStringLiteral("respuestas@velora.test") : QString();
    datos.RespuestaLectura = respuestas;
    datos.Empresa = QStringLiteral("Empresa de Prueba");
    datos.RutaCampaigns = e.dm.RutaCampaigns();
    return datos;
}

// Serialising is what reads the picture and attachment files, so they must still be on disk when
// this is called.
QJsonObject analizar(const Mime::MessageBuilder &msg)
{
    return SmtpPeer::parseBytes(msg.toBytes());
}

using namespace ResumenCorreo;

// Content types of a multipart's children.
QStringList tipos(const QJsonObject &n)
{
    // Covers direct children only; a nested multipart shows up as one entry and needs its own call
    // on the inner node.
    QStringList resultado;
    for (const QJsonValue hijo : n.value(QStringLiteral("parts")).toArray())
        resultado << campo(hijo.toObject(), "content_type");
    return resultado;
}

// The Content-ID header carries its id as <id>, while the HTML refers to it as cid:id, so the
// brackets must go before the two can be compared.
QString sinAngulos(QString id)
{
    return id.remove(u'<').remove(u'>');
}

// The picture parts of a related node: file names and Content-IDs, in order.
void imagenes(const QJsonObject &related, QStringList &archivos, QStringList &ids)
{
    const QJsonArray partes = related.value(QStringLiteral("parts")).toArray();
    // Part 0 is the HTML, so pictures start at 1. A node without parts yields an empty array and
    // leaves both lists untouched, which the rows that expect no picture rely on.
    for (qsizetype i = 1; i < partes.size(); ++i) {
        archivos << campo(partes.at(i).toObject(), "filename");
        ids << sinAngulos(campo(partes.at(i).toObject(), "content_id"));
    }
}

// A campaign made by the fixture library: one To and one CC recipient, a body file with two
// pictures, one attachment.
struct CampaignDePrueba
{
    CampaignDePrueba()
    {
        Fixture::Datos datos;
        datos.campaigns << Fixture::Campaign{QStringLiteral("Promo"), 1, 1, 0};
        hecho = Fixture::crear(e.dm, datos);
    }

    // The campaign is built on the address of e.dm, so the fixture has to outlive it; the tests
    // declare the fixture first and it is therefore destroyed last.
    std::unique_ptr<TCampaign> cargar()
    {
        auto campaign = std::make_unique<TCampaign>(&e.dm, QStringLiteral("Promo"));
        campaign->Cargar();
        // Find runs after the load and selects the recipient whose columns ValoresPersonalizacion
        // then reads. A miss ends the whole run through qFatal, since nothing after it would make
        // sense.
        if (!campaign->Find(Para))
            qFatal("no recipient row");
        return campaign;
    }

    QStringList cuerpo() const
    {
        QFile archivo(hecho.campaigns.first().cuerpo);
        if (!archivo.open(QIODevice::ReadOnly))
            qFatal("no body file");
        return ListaTexto::Lineas(QString::fromUtf8(archivo.readAll()));
    }

    Fixture::Entorno e;
    // Filled in the constructor body once e exists. It holds the paths of the created files, which
    // tests use to edit the database, read the body or delete a picture.
    Fixture::Resultado hecho;
};

} // namespace

// Merge tags replaced one at a time, each on a copy of the whole text: the way the result is defined.
namespace ReferenciaPersonalizacion {

// Strips every character up to U+0020, control characters included. QString::trimmed is no
// substitute: it would also take a no-break space and would leave some control characters. Only
// the count removed at the front is reported, because only that shifts later positions.
inline QString recortar(const QString &texto, qsizetype &quitados)
{
    qsizetype inicio = 0, fin = texto.size();
    // The inicio < fin test stops at the end of an all-blank text; the second loop then does
    // nothing, the result is empty and quitados is the full length.
    while (inicio < fin && texto.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= u' ')
        --fin;
    quitados = inicio;
    return texto.mid(inicio, fin - inicio);
}

// Returns whether the tag was found at all, even if its value leaves the text looking the same.
// Each round rebuilds the whole text, so p must be recomputed from the new string.
inline bool reemplazar(QString &texto, QStringView etiqueta, const QString &valor, bool porLineas)
{
    bool cambiado = false;
    qsizetype p = texto.indexOf(etiqueta);
    while (p >= 0) {
        // In line mode the text before the tag goes through Lineas and Texto, which normalises its
        // breaks and closes its last line. That makes the value start a new line: "Estimado
        // [NOMBRE]:" becomes "Estimado " and " Ana :". It can also change the length, so the next
        // position is counted from antes and not from p.
        const QString antes = porLineas ? ListaTexto::Texto(ListaTexto::Lineas(texto.left(p))) : texto.left(p);
        qsizetype quitados = 0;
        // The trim covers the whole text, not just the surroundings of the tag: the lines "  x
        // [NOMBRE]" and "" end up as "x " and " Ana".
        texto = recortar(antes + u' ' + valor + u' ' + texto.mid(p + etiqueta.size()) + u' ', quitados);
        cambiado = true;
        // The search resumes after the inserted value, so a value holding its own tag cannot loop.
        // With "Ana [NOMBRE]" at the start of the text it resumes at 0 + 1 + 12 - 1 = 12, just
        // past the value. A lone tag with an empty value gives three blanks, all trimmed: 0 + 1 +
        // 0 - 3 = -2. The clamp to 0 is needed because indexOf counts a negative start from the
        // end.
        p = texto.indexOf(etiqueta, std::max<qsizetype>(0, antes.size() + 1 + valor.size() - quitados));
    }
    return cambiado;
}

inline bool todas(QString &texto, const TValoresPersonalizacion &v, bool porLineas)
{
    bool cambiado = false;
    // Tags are applied in array order, each on the result of the previous ones, so a name of "Ana
    // [APELLIDO]" gets its surname filled in afterwards. The |= calls reemplazar every time; a
    // short-circuiting || would stop after the first tag found.
    for (size_t k = 0; k < EtiquetasPersonalizacion.size(); ++k)
        cambiado |= reemplazar(texto, EtiquetasPersonalizacion[k], v[k], porLineas);
    return cambiado;
}

// The result of todas can be ignored here: a subject without tags is never trimmed and comes back
// exactly as it was.
inline QString asunto(QString texto, const TValoresPersonalizacion &v)
{
    todas(texto, v, false);
    return texto;
}

inline QStringList contenido(const QStringList &lineas, const TValoresPersonalizacion &v)
{
    QString texto = ListaTexto::Texto(lineas);
    // Without a tag the original lines are returned rather than a split of the joined text, so
    // leading blanks and empty lines at the end survive.
    return todas(texto, v, true) ? ListaTexto::Lineas(texto) : lineas;
}

} // namespace ReferenciaPersonalizacion

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one, so the two must be renamed together.
class tst_Mensaje : public QObject
{
    Q_OBJECT

private slots:
    void asunto_data()
    {
        QTest::addColumn<QString>("asunto");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("solo la etiqueta") << "[NOMBRE]" << "Ana" << "Ana";
        // The value brings a blank on each side and the text keeps its own, hence two blanks
        // before Ana and one before the comma.
        QTest::newRow("un espacio a cada lado") << "Hola [NOMBRE]," << "Ana" << "Hola  Ana ,";
        QTest::newRow("otras mayúsculas") << "[nombre]" << "Ana" << "[nombre]";
        // A null column counts as empty text: the blank of the sentence plus the two around the
        // value leave three before the full stop.
        QTest::newRow("columna nula") << "Para [PUESTO]." << "Ana" << "Para   .";
        QTest::newRow("las siete columnas")
            << "[RAZON_SOCIAL]/[RAZON_COMERCIAL]/[TITULO]/[NOMBRE]/[APELLIDO]/[PUESTO]/[GIRO]" << "Ana"
            << "Dravik S.A. de C.V. / Dravik / Lic. / Ana / Peña /  / Comercio";
        // The tag inside an inserted value stays as it is, while the second tag of the original
        // text is still replaced.
        QTest::newRow("el valor trae su etiqueta")
            << "[NOMBRE] y [NOMBRE]" << "[NOMBRE] Jr" << "[NOMBRE] Jr  y  [NOMBRE] Jr";
    }

    void asunto()
    {
        QFETCH(QString, asunto);
        QFETCH(QString, nombre);
        QFETCH(QString, esperado);
        QCOMPARE(PersonalizacionAsunto(asunto, valores(nombre)), esperado);
    }

    void contenido_data()
    {
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("el valor empieza línea")
            << QStringList{"Estimado [NOMBRE]:"} << "Ana" << QStringList{"Estimado ", " Ana :"};
        // Both values open a line. " Ana  " ends in two blanks, one added with the value and one
        // that stood between the two tags.
        QTest::newRow("varias etiquetas")
            << QStringList{"<p>", "Hola [NOMBRE] [APELLIDO]", "</p>"} << "Ana"
            << QStringList{"<p>", "Hola ", " Ana  ", " Peña ", "</p>"};
        QTest::newRow("recorta todo el cuerpo")
            << QStringList{"  x [NOMBRE]", ""} << "Ana" << QStringList{"x ", " Ana"};
        // Trimming happens only together with a replacement, so the leading blanks, the empty line
        // and the tab must all stay.
        QTest::newRow("sin etiquetas queda igual")
            << QStringList{"  <p>Hola</p>", "", "\t"} << "Ana" << QStringList{"  <p>Hola</p>", "", "\t"};
        QTest::newRow("el valor trae su etiqueta")
            << QStringList{"[NOMBRE], [NOMBRE]"} << "Ana [NOMBRE]"
            << QStringList{"Ana [NOMBRE] , ", " Ana [NOMBRE]"};
    }

    void contenido()
    {
        QFETCH(QStringList, lineas);
        QFETCH(QString, nombre);
        QFETCH(QStringList, esperado);
        QCOMPARE(PersonalizacionContenido(lineas, valores(nombre)), esperado);
    }

    // The merge tags go in one pass over the text; the result is what replacing them one by
    // one on the whole text gave (kept below as the reference), also for values holding line
    // breaks, blanks at the edges or their own tag.
    void personalizacionComoAntes()
    {
        // The pieces mix the three kinds of line break, blanks and a tag without its closing
        // bracket, which must be left alone. The names add values that are empty, blank, broken
        // over lines or tags themselves.
        const QStringList piezas = {"[NOMBRE]", "[APELLIDO]", " ", "\r\n", "\n", "\r", "x", "  ", "<p>", "\t", "[NOMBRE"};
        const QStringList nombres = {"Ana", "", " ", "A\r\nB", "[NOMBRE]", "\n", "Ana [APELLIDO]"};
        // The fixed seed repeats the same cases on every run, so a failure can be reproduced.
        QRandomGenerator azar(20261218);
        for (int caso = 0; caso < 3000; ++caso) {
            QString texto;
            // Gives 0 to 11 pieces, so the empty text is tried too.
            const int largo = azar.bounded(12);
            for (int k = 0; k < largo; ++k)
                texto += piezas.at(azar.bounded(piezas.size()));
            const TValoresPersonalizacion v = valores(nombres.at(azar.bounded(nombres.size())));
            QCOMPARE(PersonalizacionAsunto(texto, v), ReferenciaPersonalizacion::asunto(texto, v));
            // Both sides receive the same split lines, so a difference can only come from the
            // replacement and not from how the text was cut.
            const QStringList lineas = ListaTexto::Lineas(texto);
            QCOMPARE(PersonalizacionContenido(lineas, v), ReferenciaPersonalizacion::contenido(lineas, v));
        }
    }

    // Accented vowels and ñ, in both cases, become entities; ü and ç pass through unchanged and
    // depend on the part's charset.
    void acentos()
    {
        QCOMPARE(CambiarAcentos({"Canción niño ü", "ÁÉÍÓÚ áéíóú Ññ ç"}),
                 QStringList({"Canci&oacute;n ni&ntilde;o ü",
                              "&Aacute;&Eacute;&Iacute;&Oacute;&Uacute; &aacute;&eacute;&iacute;&oacute;&uacute; "
                              "&Ntilde;&ntilde; ç"}));
    }

    // "%U" stands for the picture prefix, "cid:#n" for the Content-ID of the n-th picture part.
    void referenciasAImagenes_data()
    {
        QTest::addColumn<QStringList>("html");
        QTest::addColumn<QStringList>("archivos");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("dos imágenes") << QStringList{"<img src=\"%Ua.png\">", "<p><img src=\"%Ub.png\"></p>"}
                                      << QStringList{"a.png", "b.png"}
                                      << QStringList{"<img src=\"cid:#1\">", "<p><img src=\"cid:#2\"></p>"};
        // A repeated picture is attached once and both references share its Content-ID.
        QTest::newRow("la misma dos veces") << QStringList{"<img src=\"%Ua.png\"><img src=\"%Ua.png\">"}
                                            << QStringList{"a.png"}
                                            << QStringList{"<img src=\"cid:#1\"><img src=\"cid:#1\">"};
        QTest::newRow("sin comilla al final") << QStringList{"<img src=%Ua.png>"} << QStringList{}
                                              << QStringList{"<img src=%Ua.png>"};
        // A reference has to be closed by a quote on its own line; the quote in the next line must
        // not be taken as its end.
        QTest::newRow("la comilla en otra línea")
            << QStringList{"<img src=%Ua.png>", "<p class=\"x\">"} << QStringList{}
            << QStringList{"<img src=%Ua.png>", "<p class=\"x\">"};
        QTest::newRow("fuera de la carpeta") << QStringList{"<img src=\"%U../secreto.png\">"} << QStringList{}
                                             << QStringList{"<img src=\"%U../secreto.png\">"};
    }

    void referenciasAImagenes()
    {
        QFETCH(QStringList, html);
        QFETCH(QStringList, archivos);
        QFETCH(QStringList, esperado);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.path() + u'/';
        QVERIFY(QDir().mkpath(ruta + Uid + "_files"));
        // secreto.png really exists one level above the picture folder, so the row with ../ shows
        // that the path is refused, not that the file is absent.
        for (const QString &nombre : {ruta + "secreto.png", ruta + Uid + "_files/a.png", ruta + Uid + "_files/b.png"}) {
            QFile archivo(nombre);
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            archivo.write("\x89PNG");
        }
        html.replaceInStrings(QStringLiteral("%U"), Uid + "_files/");
        esperado.replaceInStrings(QStringLiteral("%U"), Uid + "_files/");

        Mime::MessageBuilder msg;
        msg.setFrom({QString(), QStringLiteral("ventas@velora.test")});
        // The return value tells whether a picture was attached. The call also rewrites html in
        // place, so the body is set only afterwards.
        QCOMPARE(ProcesarImagenes(msg, html, Uid, ruta), !archivos.isEmpty());
        msg.setHtmlBody(ListaTexto::Texto(html));

        QStringList partes;
        QStringList ids;
        // With no attachment and no plain text, the root node itself is the related part when
        // there are pictures.
        imagenes(nodo(analizar(msg), {}), partes, ids);
        QCOMPARE(partes, archivos);
        // Content-IDs are not known beforehand, so each is swapped for its position among the
        // picture parts: the first, i = 0, becomes cid:#1.
        for (qsizetype i = 0; i < ids.size(); ++i)
            html.replaceInStrings("cid:" + ids.at(i), QStringLiteral("cid:#%1").arg(i + 1));
        QCOMPARE(html, esperado);
    }

    void imagenesLocales_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QStringList>("omitidas");
        QTest::newRow("file:") << "<p>a<img src=\"file:///etc/x.png\" alt=\"\">b</p>" << "<p>ab</p>"
                               << QStringList{"file:///etc/x.png"};
        // Tag names and quote styles vary, yet the same source is reported only once.
        QTest::newRow("ruta absoluta, dos veces")
            << "<img src=\"/home/ana/x.png\"><IMG SRC='/home/ana/x.png'>" << "" << QStringList{"/home/ana/x.png"};
        QTest::newRow("ruta relativa sin comillas") << "<img src=otro_files/x.png>" << "" << QStringList{"otro_files/x.png"};
        QTest::newRow("unidad de Windows") << "<img alt=\"\" src=\"C:\\fotos\\x.png\">" << ""
                                           << QStringList{"C:\\fotos\\x.png"};
        // The quoted > does not end the tag; cutting there would leave part of the tag in the text
        // before c.
        QTest::newRow("un > entre comillas") << "<img alt=\"a>b\" src=\"/x.png\">c" << "c" << QStringList{"/x.png"};
        // The reported path has its entities decoded, so it reads as a file name.
        QTest::newRow("entidades") << "<img src=\"/fotos/jos&eacute; &amp; ana.png\">" << ""
                                   << QStringList{"/fotos/josé & ana.png"};
        // Sources that do not name a local file stay, including the one without a scheme that
        // starts with //, which must not be mistaken for an absolute path.
        const QString quedan = "<img src=\"cid:123\"><img src=\"https://velora.test/a.png\"><img src=\"http://v.test/b.gif\">"
                               "<img src=\"//cdn.velora.test/c.png\"><img src=\"data:image/png;base64,iVBO\"><img alt=\"x\">";
        QTest::newRow("web, cid, data y sin src") << quedan << quedan << QStringList{};
    }

    void imagenesLocales()
    {
        QFETCH(QString, html);
        QFETCH(QString, esperado);
        QFETCH(QStringList, omitidas);
        QStringList lineas{html};
        QCOMPARE(QuitarImagenesLocales(lineas), omitidas);
        // Compared as joined text, so the way the result is divided into lines does not matter.
        QCOMPARE(ListaTexto::Texto(lineas), ListaTexto::Texto({esperado}));
    }

    void valoresDelRenglon()
    {
        CampaignDePrueba c;
        // The column is set to null before the campaign is loaded, so the load sees it. QString
        // treats null and empty as equal, so the expected "" matches either.
        Fixture::ejecutar(c.hecho.campaigns.first().archivo,
                          QStringLiteral("update Correos set Puesto = null where Correo = '%1'").arg(Para));
        const auto campaign = c.cargar();
        const TValoresPersonalizacion esperado = {"Empresa 1 S.A. de C.V.", "Empresa 1", "Lic.", "Ana",
                                                  "Peña 1", "", "Comercio"};
        QCOMPARE(ValoresPersonalizacion(*campaign), esperado);
    }

    void correoConImagenesYAdjunto()
    {
        CampaignDePrueba c;
        const auto campaign = c.cargar();
        QStringList html = c.cuerpo();
        QStringList texto = ListaTexto::Lineas(campaign->Texto());
        Mime::MessageBuilder msg;
        // The tag values are read from the row selected in cargar, and html and texto are handed
        // over as variables of the test.
        QVERIFY(ConstruirCorreo(msg, *campaign, Para, ValoresPersonalizacion(*campaign), html, texto,
                                datosEnvio(c.e, true)));
        const QJsonObject resumen = analizar(msg);

        // mixed > related(html, pictures) + attachment; no text/plain body.
        QCOMPARE(campo(nodo(resumen, {}), "content_type"), "multipart/mixed");
        // The text/plain child is the attached .txt file, as the next two checks confirm, not an
        // alternative body.
        QCOMPARE(tipos(nodo(resumen, {})), QStringList({"multipart/related", "text/plain"}));
        QCOMPARE(campo(nodo(resumen, {1}), "disposition"), "attachment");
        QCOMPARE(campo(nodo(resumen, {1}), "filename"), "Lista de precios.txt");
        const QJsonObject related = nodo(resumen, {0});
        QCOMPARE(tipos(related), QStringList({"text/html", "image/png", "image/png"}));
        QStringList archivos;
        QStringList ids;
        imagenes(related, archivos, ids);
        QCOMPARE(archivos, QStringList({"logo.png", "banner.png"}));

        const QJsonObject parteHtml = nodo(resumen, {0, 0});
        QCOMPARE(campo(parteHtml, "charset"), "utf-8");
        const QString cuerpo = campo(parteHtml, "text");
        static const QRegularExpression referencia(QStringLiteral("src=\"cid:([^\"]+)\""));
        QStringList referidos;
        for (const QRegularExpressionMatch &m : referencia.globalMatch(cuerpo))
            referidos << m.captured(1);
        // Equal lists mean that each reference has its part, in the same order, and that no
        // picture is attached without being used.
        QCOMPARE(referidos, ids);
        QVERIFY(!cuerpo.contains("_files/"));
        // Each value starts a line here too. The surname comes from the recipient row, so its
        // &ntilde; shows that merged values get their accents converted along with the rest of the
        // body.
        QVERIFY2(cuerpo.contains("<p>Estimado \n Lic.  \n Ana  \n Pe&ntilde;a 1 :</p>"), qPrintable(cuerpo));
        QVERIFY(cuerpo.contains("canci&oacute;n del ni&ntilde;o de la campa&ntilde;a"));

        // Two blanks before the name: one from the subject and one added with the value, whose
        // trailing blank is trimmed.
        QCOMPARE(encabezado(resumen, "subject"), "Novedades para  Ana");
        QCOMPARE(encabezado(resumen, "from"), Remitente);
        QCOMPARE(encabezado(resumen, "to"), "Ana Peña 1 <para1@velora.test>");
        QCOMPARE(encabezado(resumen, "cc"), "Ana Peña 1 <cc1@velora.test>");
        QCOMPARE(encabezado(resumen, "reply-to"), "respuestas@velora.test");
        QCOMPARE(encabezado(resumen, "disposition-notification-to"), Remitente);
        QCOMPARE(encabezado(resumen, "return-receipt-to"), Remitente);
        QCOMPARE(encabezado(resumen, "organization"), "Empresa de Prueba");
        // The parser lists here whatever it found malformed, so an empty array means the structure
        // was read without complaint.
        QCOMPARE(resumen.value(QStringLiteral("defects")).toArray(), QJsonArray());
    }

    void correoSinArchivos()
    {
        CampaignDePrueba c;
        const auto campaign = c.cargar();
        // The fixture campaign comes with an attachment; left in, it would wrap the two bodies in
        // multipart/mixed.
        campaign->Attachments().clear();
        QStringList html = {"<p>Hola [NOMBRE], una canción para el niño ü</p>"};
        QStringList texto = {"Hola [NOMBRE], una canción para el niño ü"};
        Mime::MessageBuilder msg;
        // False here, with neither pictures nor attachments, against true in the previous test.
        QVERIFY(!ConstruirCorreo(msg, *campaign, Para, ValoresPersonalizacion(*campaign), html, texto,
                                 datosEnvio(c.e, false)));
        const QJsonObject resumen = analizar(msg);

        QCOMPARE(campo(nodo(resumen, {}), "content_type"), "multipart/alternative");
        QCOMPARE(tipos(nodo(resumen, {})), QStringList({"text/plain", "text/html"}));
        QCOMPARE(campo(nodo(resumen, {0}), "charset"), "utf-8");
        // The plain part keeps its accents as UTF-8 characters, while the HTML part below carries
        // entities for ó and ñ and only ü as a raw character.
        QCOMPARE(campo(nodo(resumen, {0}), "text"), "Hola \n Ana , una canción para el niño ü\n");
        QCOMPARE(campo(nodo(resumen, {1}), "charset"), "utf-8");
        QCOMPARE(campo(nodo(resumen, {1}), "text"), "<p>Hola \n Ana , una canci&oacute;n para el ni&ntilde;o ü</p>\n");
        const QJsonObject encabezados = resumen.value(QStringLiteral("header")).toObject();
        for (const char *ausente : {"reply-to", "disposition-notification-to", "return-receipt-to"})
            QVERIFY2(!encabezados.contains(QLatin1String(ausente)), ausente);
    }

    // Files are read when the message is written: a missing picture fails there, as a
    // Mime::Error the SMTP module turns into a failed send.
    void imagenFaltanteFallaAlEscribir()
    {
        CampaignDePrueba c;
        const auto campaign = c.cargar();
        // Deleted before the build, while the body still refers to it. The build stays outside the
        // try block, so an exception from it would fail the test.
        QVERIFY(QFile::remove(c.hecho.campaigns.first().imagenes.last()));
        QStringList html = c.cuerpo();
        QStringList texto;
        Mime::MessageBuilder msg;
        ConstruirCorreo(msg, *campaign, Para, ValoresPersonalizacion(*campaign), html, texto, datosEnvio(c.e, false));
        try {
            msg.toBytes();
            // Reached only if toBytes returns normally.
            QFAIL("the missing picture was not noticed");
        } catch (const Mime::Error &error) {
            QCOMPARE(error.kind(), Mime::Error::Kind::UnreadableFile);
        }
    }

    // The body file when there is one, else the stored body; one that cannot be read is an error.
    void cuerpoDelCorreo()
    {
        QTemporaryDir carpeta;
        TCorreo correo;
        correo.UID = Uid;
        correo.Body = {QStringLiteral("<p>guardado</p>")};
        // The closing slash is needed, as file paths are made by plain concatenation of folder and
        // name.
        correo.Datos.RutaCampaigns = carpeta.path() + u'/';
        const QString archivo = correo.Datos.RutaCampaigns + Uid + QStringLiteral(".html");
        QCOMPARE(CuerpoHtml(correo), correo.Body);

        QFile cuerpo(archivo);
        QVERIFY(cuerpo.open(QIODevice::WriteOnly));
        // Starts with a UTF-8 byte order mark and uses CRLF; neither may show up in the lines that
        // are read.
        cuerpo.write("\xEF\xBB\xBF<p>Canci\xC3\xB3n</p>\r\n<p>dos</p>");
        cuerpo.close();
        QCOMPARE(CuerpoHtml(correo), QStringList({"<p>Canción</p>", "<p>dos</p>"}));
        // A run's reader keeps the body until the file changes.
        TCuerpos cuerpos;
        QCOMPARE(cuerpos.Leer(correo), QStringList({"<p>Canción</p>", "<p>dos</p>"}));
        QVERIFY(cuerpo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new text is also shorter, so the file differs in size even if both writes fall on
        // the same timestamp.
        cuerpo.write("<p>tres</p>");
        cuerpo.close();
        QCOMPARE(cuerpos.Leer(correo), QStringList({"<p>tres</p>"}));

        QVERIFY(QFile::remove(archivo));
        // A directory under the body's name exists but cannot be opened as a file, so this must
        // not fall back to the stored body. The file has to be removed first to free the name.
        QVERIFY(QDir().mkdir(archivo)); // there, but no file to read
        QVERIFY_THROWS_EXCEPTION(std::exception, CuerpoHtml(correo));
        // CuerpoHtml throws for the same mail, but Preparar has to return normally, with the
        // failure in Error and no bytes to send.
        const TCorreoListo listo = Preparar(correo);
        QVERIFY(listo.Error);
        QVERIFY(listo.Bytes.isEmpty());
    }
};

// The class is declared in a .cpp, so its moc output is included below; without it the meta-object
// code would be missing at link time.
QTEST_MAIN(tst_Mensaje)
#include "tst_mensaje.moc"
