#!/usr/bin/env python3
"""Writes the workbooks the import tests read, with writers of their own (openpyxl, xlwt).

libros_prueba.py <folder>
"""
import datetime
import hashlib
import os
import shutil
import struct
import sys
import zipfile
from pathlib import Path

import openpyxl
import xlwt
from xlwt import CompoundDoc

ENCABEZADOS = ["RAZON_SOCIAL", "ciudad_municipio", "Empleados", "Exportador", "Actualizado", "Correo", "CP", "Origen"]
LARGO = "Distribuidora " + "ñ" * 290  # 304 characters: longer than the 255 of its column
FILAS = [
    ["Pañalería Güero S.A. de C.V.", "Ciudad de México", 25, True,
     datetime.datetime(2024, 3, 15, 10, 30), "ventas@guero.mx", 6600, "Feria"],
    ["Café Ñandú", "Mérida", 3, False, datetime.datetime(2023, 1, 2), "hola@nandu.mx", None, None],
    None,                                 # a gap: no row at all
    ["   ", None, None, None, None, None, None, None],  # only blanks: an empty row
    [LARGO, "Monterrey", "1,250", "Verdadero", "05/06/2022", "  compras@norte.mx ", "64000", None],
]


# Rows that cannot all go in, and empty rows of every kind: an absent one, one of blanks, one
# of cells with a format and no value (FORMATO); the last two also after the last row used.
FORMATO = "formato"
FILAS_MIXTAS = [
    ["Uno", 5, datetime.datetime(2024, 1, 2), "uno@velora.test"],
    None,
    ["   ", "  ", None, None],
    [FORMATO] * 4,
    ["Dos", "muchos", "ayer", "dos@velora.test"],  # two cells that do not convert
    ["Tres", "7", "05/06/2022", "tres@velora.test"],
    ["  ", None, None, None],
    [FORMATO] * 4,
]


def xlsx(ruta, filas, otra_hoja=True, encabezados=ENCABEZADOS):
    libro = openpyxl.Workbook()
    hoja = libro.active
    hoja.title = "Clientes"
    hoja.append(encabezados)
    for r, fila in enumerate(filas, start=2):
        for c, valor in enumerate(fila or [], start=1):
            if valor == FORMATO:
                hoja.cell(row=r, column=c).font = openpyxl.styles.Font(bold=True)
            elif valor is not None:
                hoja.cell(row=r, column=c, value=valor)
    if otra_hoja:
        libro.create_sheet("Hoja vacía")
    libro.save(ruta)


def libro_xls(filas, encabezados=ENCABEZADOS):
    libro = xlwt.Workbook(encoding="utf-8")
    hoja = libro.add_sheet("Clientes")
    fecha = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm")
    negrita = xlwt.easyxf("font: bold on")
    for c, texto in enumerate(encabezados):
        hoja.write(0, c, texto)
    for r, fila in enumerate(filas, start=1):
        for c, valor in enumerate(fila or []):
            if valor is None:
                continue
            if valor == FORMATO:
                hoja.write(r, c, None, negrita)  # a blank cell
            elif isinstance(valor, datetime.datetime):
                hoja.write(r, c, valor, fecha)
            else:
                hoja.write(r, c, valor)
    libro.add_sheet("Otra")
    return libro


def xls(ruta, filas, encabezados=ENCABEZADOS):
    libro_xls(filas, encabezados).save(str(ruta))


# --- a password-protected .xls --------------------------------------------------------------
# Excel's RC4 encryption of a BIFF8 workbook stream: FILEPASS right after BOF, then every record
# body enciphered by its position in the stream, the key renewed every 1,024 bytes; record
# headers, BOF, FILEPASS and a sheet's stream position stay readable.

SIN_CIFRAR = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


def rc4(clave, datos):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + clave[i % len(clave)]) & 255
        s[i], s[j] = s[j], s[i]
    i = j = 0
    salida = bytearray()
    for byte in datos:
        i = (i + 1) & 255
        j = (j + s[i]) & 255
        s[i], s[j] = s[j], s[i]
        salida.append(byte ^ s[(s[i] + s[j]) & 255])
    return bytes(salida)


def cifrar_biff(biff, contrasena):
    sal = os.urandom(16)
    h0 = hashlib.md5(contrasena.encode("utf-16-le")).digest()[:5]
    h1 = hashlib.md5((h0 + sal) * 16).digest()[:5]

    def clave(bloque):
        return hashlib.md5(h1 + struct.pack("<I", bloque)).digest()

    verificador = os.urandom(16)
    filepass = struct.pack("<HHH", 1, 1, 1) + sal + rc4(clave(0), verificador + hashlib.md5(verificador).digest())
    registros = []
    p = 0
    while p < len(biff):
        tipo, largo = struct.unpack_from("<HH", biff, p)
        registros.append((tipo, bytearray(biff[p + 4:p + 4 + largo])))
        p += 4 + largo
    registros.insert(1, (0x002F, bytearray(filepass)))
    for tipo, datos in registros:  # BOUNDSHEET: where its sheet begins, past the new record
        if tipo == 0x0085:
            struct.pack_into("<I", datos, 0, struct.unpack_from("<I", datos)[0] + 4 + len(filepass))
    flujo = bytearray()
    cifrables = []
    for tipo, datos in registros:
        flujo += struct.pack("<HH", tipo, len(datos))
        inicio = len(flujo) + (4 if tipo == 0x0085 else 0)
        flujo += datos
        if tipo not in SIN_CIFRAR:
            cifrables.append((inicio, len(flujo)))
    llave = bytearray()
    for bloque in range(0, len(flujo), 1024):
        llave += rc4(clave(bloque // 1024), bytes(min(1024, len(flujo) - bloque)))
    for inicio, fin in cifrables:
        for k in range(inicio, fin):
            flujo[k] ^= llave[k]
    return bytes(flujo)


def xls_cifrado(ruta):
    libro = libro_xls(FILAS)
    CompoundDoc.XlsDoc().save(str(ruta), cifrar_biff(libro.get_biff_data(), "secreto"))


# Excel itself keeps texts in a shared table, with rich runs and phonetic guides; openpyxl
# writes them inline. This package is written by hand the way Excel writes it.
COMPARTIDO = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets>'
    '<sheet name="Directorio" sheetId="1" r:id="rId7"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/hoja.xml"/>'
    '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="textos.xml"/>'
    '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="estilos.xml"/></Relationships>',
    "xl/textos.xml": '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
    '<si><t>Razon_Social</t></si><si><r><rPr><b/></rPr><t xml:space="preserve">Ferretería </t></r><r><t>Ávila</t></r>'
    '<rPh sb="0" eb="1"><t>フェ</t></rPh></si><si><t>Alta</t></si></sst>',
    "xl/estilos.xml": '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
    '<numFmts count="2"><numFmt numFmtId="165" formatCode="[Red]&quot;d&quot;0.00"/><numFmt numFmtId="166" formatCode="d/m/yy\\ h:mm"/></numFmts>'
    '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs></styleSheet>',
    "xl/worksheets/hoja.xml": '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    '<row><c t="s"><v>0</v></c><c t="s"><v>2</v></c><c><v>1</v></c></row>'
    '<row><c t="s"><v>1</v></c><c s="2"><v>0</v></c><c s="1"><v>2.5</v></c><c t="str"><f>A1</f><v>x</v></c></row>'
    '</sheetData></worksheet>',
}


def compartido(ruta, hoja=None, sin=None):
    with zipfile.ZipFile(ruta, "w", zipfile.ZIP_DEFLATED) as paquete:
        for nombre, texto in COMPARTIDO.items():
            if nombre == sin:
                continue
            if hoja and nombre == "xl/worksheets/hoja.xml":
                texto = hoja
            paquete.writestr(nombre, texto)


# Damaged inside the sheet: three good rows, then XML that stops making sense.
HOJA_DANADA = (
    '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    '<row r="1"><c t="s"><v>0</v></c></row><row r="2"><c t="s"><v>1</v></c></row><row r="3"><c t="s"><v>2</v></c></row>'
    '<row r="4"><c t="s"><v>2</v></row></sheetData></worksheet>')


def grande(ruta, filas):
    libro = openpyxl.Workbook(write_only=True)
    hoja = libro.create_sheet("Empresas")
    hoja.append(["RAZON_SOCIAL", "NUMERO_TRABAJADORES"])
    for i in range(1, filas + 1):
        hoja.append([f"Empresa {i}", i])
    libro.save(ruta)


def main():
    carpeta = Path(sys.argv[1])
    carpeta.mkdir(parents=True, exist_ok=True)
    xlsx(carpeta / "Clientes.xlsx", FILAS)
    malas = [FILAS[0], ["Tlapalería Ruiz", "Puebla", "muchos", True, None, "ruiz@tlapa.mx", None, None]]
    xlsx(carpeta / "Malo.xlsx", malas, otra_hoja=False)
    xls(carpeta / "Clientes.xls", FILAS)
    mixtas = ["RAZON_SOCIAL", "Empleados", "Actualizado", "Correo"]
    xlsx(carpeta / "Mixtas.xlsx", FILAS_MIXTAS, otra_hoja=False, encabezados=mixtas)
    xls(carpeta / "Mixtas.xls", FILAS_MIXTAS, encabezados=mixtas)
    xls_cifrado(carpeta / "Cifrado.xls")
    compartido(carpeta / "Compartido.xlsx")
    compartido(carpeta / "Danado.xlsx", HOJA_DANADA)
    # The workbook names its shared texts, but the package lacks them.
    compartido(carpeta / "SinTextos.xlsx", sin="xl/textos.xml")
    grande(carpeta / "Grande.xlsx", 5000)
    datos = (carpeta / "Clientes.xlsx").read_bytes()
    (carpeta / "Cortado.xlsx").write_bytes(datos[: len(datos) // 2])
    (carpeta / "Texto.xlsx").write_text("RAZON_SOCIAL;CIUDAD\nUna;Dos\n", encoding="utf-8")
    # An encrypted .xlsx is a compound document, as an .xls is.
    shutil.copy(carpeta / "Clientes.xls", carpeta / "Cifrado.xlsx")
    (carpeta / "Cortado.xls").write_bytes((carpeta / "Clientes.xls").read_bytes()[:1500])


if __name__ == "__main__":
    main()
