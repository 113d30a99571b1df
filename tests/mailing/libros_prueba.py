#!/usr/bin/env python3
"""Writes the workbooks the import tests read, with writers of their own (openpyxl, xlwt).

libros_prueba.py <folder>
"""
import datetime
import shutil
import sys
import zipfile
from pathlib import Path

import openpyxl
import xlwt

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


def xlsx(ruta, filas, otra_hoja=True):
    libro = openpyxl.Workbook()
    hoja = libro.active
    hoja.title = "Clientes"
    hoja.append(ENCABEZADOS)
    for fila in filas:
        hoja.append(fila if fila else [])
    if otra_hoja:
        libro.create_sheet("Hoja vacía")
    libro.save(ruta)


def xls(ruta):
    libro = xlwt.Workbook(encoding="utf-8")
    hoja = libro.add_sheet("Clientes")
    fecha = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm")
    for c, texto in enumerate(ENCABEZADOS):
        hoja.write(0, c, texto)
    for r, fila in enumerate(FILAS, start=1):
        for c, valor in enumerate(fila or []):
            if valor is None:
                continue
            if isinstance(valor, datetime.datetime):
                hoja.write(r, c, valor, fecha)
            else:
                hoja.write(r, c, valor)
    libro.add_sheet("Otra")
    libro.save(ruta)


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
    xls(carpeta / "Clientes.xls")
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
